/*
 * Turns a cancel request or the loss of a subscription into the end of a running connection. The
 * connection listens on the shared handle, which carries one reason to it, and the returned
 * subscription keeps the connection alive. The two routes meet when the listener leaves: the
 * connection then cancels the handle, which calls back into that same connection.
 */
#include "dorvo/chat/stream/chat_stream_client.h"

#include "chat_stream_connection.h"

namespace dorvo::chat {

void ChatStreamCancelHandle::cancel(std::optional<QString> reason)
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    // Kept even when nobody listens yet, so that a later listen() can still deliver it.
    m_reason = std::move(reason);
    // Taken out first: the listener may subscribe anew or drop the handle's last owner.
    if (auto listener = std::exchange(m_listener, {}))
        listener(m_reason);
}

void ChatStreamCancelHandle::listen(std::function<void(const std::optional<QString> &)> listener)
{
    // A cancelled handle stores no listener: the reason is delivered here and can't be delivered
    // again.
    if (m_cancelled) {
        m_listener = {};
        if (listener)
            listener(m_reason);
        return;
    }
    m_listener = std::move(listener);
}

namespace {

class Subscription final : public ChatStreamSubscription {
public:
    explicit Subscription(std::shared_ptr<detail::ChatStreamConnection> connection)
        : m_connection(std::move(connection))
    {
    }
    ~Subscription() override { Subscription::cancel(); }

    void cancel() override
    {
        // Emptying the member first makes a repeated or nested cancel, including the one from the
        // destructor, find null and do nothing.
        if (auto connection = std::exchange(m_connection, {}))
            connection->listenerLeft();
    }

private:
    std::shared_ptr<detail::ChatStreamConnection> m_connection;
};

}  // namespace

std::unique_ptr<ChatStreamSubscription> ChatStreamClient::openStream(const api::ApiClient &apiClient,
                                                                     std::shared_ptr<ChatStreamCancelHandle> cancelHandle,
                                                                     const api::ChatStreamRequestDto &request,
                                                                     ChatStreamListener listener)
{
    auto connection = detail::ChatStreamConnection::start(apiClient, std::move(cancelHandle), request,
                                                          std::move(listener),
                                                          ChatStreamOptions{kChatStreamMaxEventSize});
    return std::make_unique<Subscription>(std::move(connection));
}

}  // namespace dorvo::chat
