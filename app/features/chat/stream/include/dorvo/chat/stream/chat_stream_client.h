#pragma once

#include <dorvo/api/model/chat.h>
#include <dorvo/chat/stream/chat_stream_options.h>

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace dorvo::api {
class ApiClient;
}  // namespace dorvo::api

namespace dorvo::chat {

/// Owned by the conversation that sent the message. Cancelling puts one reason into the channel
/// that the running connection listens to, which aborts its request.
class ChatStreamCancelHandle {
public:
    ChatStreamCancelHandle() = default;
    ChatStreamCancelHandle(const ChatStreamCancelHandle &) = delete;
    ChatStreamCancelHandle &operator=(const ChatStreamCancelHandle &) = delete;

    /// The first call marks the handle cancelled and passes `reason` on; later calls do nothing.
    /// Reasons used: "user_cancelled", "disposed", "listener cancelled stream".
    void cancel(std::optional<QString> reason = std::nullopt);
    bool cancelled() const { return m_cancelled; }

    /// The reason channel: `listener` is called at most once, with the first reason (at once when
    /// the handle is already cancelled). Replaces an earlier listener; an empty one unsubscribes.
    void listen(std::function<void(const std::optional<QString> &)> listener);

private:
    bool m_cancelled = false;
    std::optional<QString> m_reason;
    std::function<void(const std::optional<QString> &)> m_listener;
};

/// What the owner of a stream hears. Every callback runs on the UI thread's event loop, never
/// inside openStream. The stream ends exactly once: onDone after the last event, or onError
/// followed by onDone. Callbacks may cancel or destroy the subscription; nothing follows then.
struct ChatStreamListener {
    std::function<void(const api::ChatStreamEventDto &)> onEvent;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
};

/// The listener's hold on one stream.
class ChatStreamSubscription {
public:
    virtual ~ChatStreamSubscription() = default;
    /// The listener leaves: no callback runs any more, and the handle is cancelled with
    /// "listener cancelled stream", which aborts a request that still runs. Destroying the
    /// subscription does the same.
    virtual void cancel() = 0;
};

/// Posts one question to "/chat" through the session's client (its interceptors apply) and reads
/// the answer as server-sent events of at most kChatStreamMaxEventSize units each.
class ChatStreamClient {
public:
    static std::unique_ptr<ChatStreamSubscription> openStream(const api::ApiClient &apiClient,
                                                              std::shared_ptr<ChatStreamCancelHandle> cancelHandle,
                                                              const api::ChatStreamRequestDto &request,
                                                              ChatStreamListener listener);
};

}  // namespace dorvo::chat
