#pragma once

#include <dorvo/api/model/chat.h>

#include <QString>

#include <functional>
#include <string_view>

namespace dorvo::chat {

/// Where the decoder reports an event that did not fit its class, at error level. The texts name
/// the event kind and the reading failure, never the event's data.
using ChatStreamErrorLog = std::function<void(const QString &message)>;

/// The event that one server-sent event's data (UTF-8 JSON) stands for. Never fails: data that
/// is no JSON object, lacks a text "type", names an unknown type, nests deeper than the API's
/// reader accepts or carries a non-text "content" becomes an "ERROR" event; a sources, tool or
/// web-search event that does not fit its class is reported to `log`.
api::ChatStreamEventDto decodeChatStreamEvent(std::string_view data, const ChatStreamErrorLog &log = {});

}  // namespace dorvo::chat
