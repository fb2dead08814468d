#pragma once

#include <dorvo/api/model/chat.h>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace dorvo::chat {

/// One message as a message entry shows it: a copy of the message (cheap, the message shares its
/// data) that a list row can keep while the message itself changes.
class ChatMessageValue {
    Q_GADGET
    QML_VALUE_TYPE(chatMessageValue)
    /// False for the empty value (no message under the key).
    Q_PROPERTY(bool hasMessage READ hasMessage CONSTANT)
    /// "USER", "ASSISTANT" or another role's wire value; empty without a message.
    Q_PROPERTY(QString role READ role CONSTANT)
    /// The message's markdown text.
    Q_PROPERTY(QString content READ content CONSTANT)
    /// How many sources the message cites.
    Q_PROPERTY(int sourceCount READ sourceCount CONSTANT)

public:
    ChatMessageValue() = default;
    explicit ChatMessageValue(std::optional<api::ChatMessageDto> message) : m_message(std::move(message)) {}

    bool hasMessage() const { return m_message.has_value(); }
    QString role() const;
    QString content() const;
    int sourceCount() const;
    const std::optional<api::ChatMessageDto> &message() const { return m_message; }

    friend bool operator==(const ChatMessageValue &a, const ChatMessageValue &b) { return a.m_message == b.m_message; }

private:
    std::optional<api::ChatMessageDto> m_message;
};

}  // namespace dorvo::chat
