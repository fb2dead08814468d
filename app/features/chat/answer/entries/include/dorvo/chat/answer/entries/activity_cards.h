#pragma once

#include <dorvo/api/model/chat.h>
#include <dorvo/chat/state/message_state.h>

#include <QString>
#include <QVariantMap>

#include <optional>

namespace dorvo::chat::answer {

/// A finished tool call as the thread's history stored it ("toolId" is not kept).
ChatToolCall toolCallFromMetadata(const api::ToolCallFinishedMetadataDto &metadata);
/// A finished web search as the thread's history stored it.
ChatWebSearch webSearchFromMetadata(const api::WebSearchFinishedMetadataDto &metadata);

/// Finished, and it did not succeed or reported an error (a missing outcome without an error is
/// not a failure).
bool toolCallFailed(const ChatToolCall &call);
/// Finished, and it did not succeed.
bool webSearchFailed(const ChatWebSearch &search);

/// The call's input as indented JSON (two blanks a level, members in order); none without input.
std::optional<QString> formatToolCallInput(const ChatToolCall &call);
/// The call's output: objects and arrays as indented JSON, any other value as its text; none
/// without output.
std::optional<QString> formatToolCallOutput(const ChatToolCall &call);

/// The host a result row shows: the link's host without a leading "www.", or the trimmed address
/// when it has no host.
QString displayHost(const QString &url);

/// What a tool-call card shows: title, finished, failed, error (the error's wire name or ""),
/// input and output (text, or null when there is none).
QVariantMap toolCallCard(const ChatToolCall &call);
/// What a web-search card shows: finished, failed, isFetch, requestText, results (maps of title,
/// url, faviconUrl and host).
QVariantMap webSearchCard(const ChatWebSearch &search);

}  // namespace dorvo::chat::answer
