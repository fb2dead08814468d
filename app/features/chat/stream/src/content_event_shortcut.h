#pragma once

#include "dorvo/chat/stream/chat_stream_decoder.h"

#include <dorvo/api/model/chat.h>

#include <optional>
#include <string_view>

namespace dorvo::chat::detail {

/// The content event that `data` stands for, when it is a flat JSON object of text (or null)
/// members whose "type" names a content event ("END", "ERROR", "TEXT_CHUNK", "THREAD_CREATED",
/// "THREAD_TITLE"): nearly every event of an answer. Nothing for any other shape; the full JSON
/// reading decides those. Where it answers, it answers as the full reading does (the fuzz target
/// compares the two on every input). `data` must be valid UTF-8.
std::optional<api::ChatStreamEventDto> readContentEvent(std::string_view data);

/// decodeChatStreamEvent without the shortcut: every event through the JSON reader.
api::ChatStreamEventDto decodeInFull(std::string_view data, const ChatStreamErrorLog &log);

/// decodeChatStreamEvent for data that is known to be valid UTF-8 (the event parser's output).
api::ChatStreamEventDto decodeValidUtf8(std::string_view data, const ChatStreamErrorLog &log);

}  // namespace dorvo::chat::detail
