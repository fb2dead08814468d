#pragma once

#include "dorvo/chat/stream/chat_stream_client.h"
#include "dorvo/chat/stream/chat_stream_pipeline.h"

#include <dorvo/http/http_client.h>

#include <QCoroTask>
#include <QObject>

#include <memory>

namespace dorvo::chat::detail {

/// One answer stream: its request (owned by a RequestScope of its own), the body's pipeline and
/// the listener. Held by the subscription and, while the request runs, by the reading coroutine.
class ChatStreamConnection : public std::enable_shared_from_this<ChatStreamConnection> {
public:
    /// Subscribes to the handle's reason channel and sends the request on the next turn of the
    /// event loop, so that nothing reaches the listener before the caller has its subscription.
    static std::shared_ptr<ChatStreamConnection> start(const api::ApiClient &apiClient,
                                                       std::shared_ptr<ChatStreamCancelHandle> cancelHandle,
                                                       const api::ChatStreamRequestDto &request,
                                                       ChatStreamListener listener, ChatStreamOptions options);
    ~ChatStreamConnection();
    ChatStreamConnection(const ChatStreamConnection &) = delete;
    ChatStreamConnection &operator=(const ChatStreamConnection &) = delete;

    /// The listener left: nothing reaches it any more, and a request that still runs is cancelled
    /// through the handle ("listener cancelled stream").
    void listenerLeft();

private:
    struct Private {};

public:
    ChatStreamConnection(Private, std::shared_ptr<http::HttpClient> http, std::shared_ptr<ChatStreamCancelHandle> handle,
                         http::RequestOptions options, ChatStreamListener listener, ChatStreamOptions streamOptions);

private:
    static QCoro::Task<void> read(std::shared_ptr<ChatStreamConnection> self);
    void begin();
    void onReason(const std::optional<QString> &reason);
    void deliverEvent(api::ChatStreamEventDto &&event);
    void finish(std::exception_ptr error);
    bool over() const { return m_finished || m_cancelling || !m_listening; }
    void releaseListenerLater();

    std::shared_ptr<http::HttpClient> m_http;
    std::shared_ptr<ChatStreamCancelHandle> m_handle;
    http::RequestOptions m_options;
    ChatStreamListener m_listener;
    ChatStreamPipeline m_pipeline;
    std::unique_ptr<http::RequestScope> m_scope;
    // Context of the work posted to later turns of the loop: it dies with the connection.
    std::unique_ptr<QObject> m_context;
    bool m_listening = true;
    bool m_cancelling = false;
    bool m_finished = false;
};

}  // namespace dorvo::chat::detail
