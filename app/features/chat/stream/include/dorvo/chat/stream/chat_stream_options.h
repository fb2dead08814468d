#pragma once

#include <QtGlobal>

#include <optional>

namespace dorvo::chat {

/// The most data one event may carry, in UTF-16 code units of its data lines.
inline constexpr qint64 kChatStreamMaxEventSize = 262144;

struct ChatStreamOptions {
    /// No value: no limit.
    std::optional<qint64> maxEventSize;
};

}  // namespace dorvo::chat
