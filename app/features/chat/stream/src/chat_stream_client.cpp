// Placeholder until the stream lands: the conversation state builds against this interface.
#include "dorvo/chat/stream/chat_stream_client.h"

#include <stdexcept>

namespace dorvo::chat {

void ChatStreamCancelHandle::cancel(std::optional<QString> reason)
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_reason = std::move(reason);
    if (auto listener = std::exchange(m_listener, {}))
        listener(m_reason);
}

void ChatStreamCancelHandle::listen(std::function<void(const std::optional<QString> &)> listener)
{
    if (m_cancelled) {
        if (listener)
            listener(m_reason);
        return;
    }
    m_listener = std::move(listener);
}

std::unique_ptr<ChatStreamSubscription> ChatStreamClient::openStream(const api::ApiClient &,
                                                                     std::shared_ptr<ChatStreamCancelHandle>,
                                                                     const api::ChatStreamRequestDto &,
                                                                     ChatStreamListener)
{
    throw std::logic_error("The chat stream is not built yet.");
}

}  // namespace dorvo::chat
