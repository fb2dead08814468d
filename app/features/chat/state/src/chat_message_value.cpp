/*
 * Turns the held chat message into plain Qt values for the views; role, content and source count
 * become an empty string or zero while no message is held.
 */
#include "dorvo/chat/state/chat_message_value.h"

namespace dorvo::chat {

QString ChatMessageValue::role() const
{
    if (!m_message)
        return {};
    const auto name = api::name(m_message->role());
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString ChatMessageValue::content() const
{
    return m_message ? QString::fromStdString(m_message->content()) : QString();
}

int ChatMessageValue::sourceCount() const
{
    return m_message ? static_cast<int>(m_message->metadata().sources().size()) : 0;
}

}  // namespace dorvo::chat

#include "dorvo/chat/state/moc_chat_message_value.cpp"
