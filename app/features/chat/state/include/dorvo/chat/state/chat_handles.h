#pragma once

#include "dorvo/chat/state/chat_notifier.h"
#include "dorvo/chat/state/chat_settings.h"
#include "dorvo/chat/state/chat_threads.h"
#include "dorvo/chat/state/message_state.h"
#include "dorvo/chat/state/thread_history.h"

#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace dorvo::chat {

namespace detail {
inline std::optional<QString> idOrNone(const QString &id)
{
    return id.isEmpty() ? std::nullopt : std::optional(id);
}
}  // namespace detail

/// A view's hold on one conversation; without a threadId it holds the new chat.
class ChatHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierFamilyHandle<ChatNotifier, std::optional<QString>>) {
    Q_OBJECT
    QML_ELEMENT
    /// The conversation.
    Q_PROPERTY(dorvo::chat::ChatNotifier *notifier READ notifier NOTIFY notifierChanged)
    /// The thread, or empty for the new chat.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY keyChanged)

public:
    explicit ChatHandle(QObject *parent = nullptr) : NotifierFamilyHandle(chatNotifierProvider, parent)
    {
        setKey(std::nullopt);
    }
    QString threadId() const { return key().value_or(QString()); }
    void setThreadId(const QString &threadId) { setKey(detail::idOrNone(threadId)); }
};

/// A view's hold on the thread list.
class ChatThreadListHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierHandle<ChatThreadPaginationNotifier>) {
    Q_OBJECT
    QML_ELEMENT
    /// The thread list.
    Q_PROPERTY(dorvo::chat::ChatThreadPaginationNotifier *notifier READ notifier NOTIFY notifierChanged)

public:
    explicit ChatThreadListHandle(QObject *parent = nullptr) : NotifierHandle(chatThreadPaginationProvider, parent) {}
};

/// A view's hold on the settings of one conversation.
class ChatSettingsHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierFamilyHandle<ChatSettingsNotifier, ChatKey>) {
    Q_OBJECT
    QML_ELEMENT
    /// The conversation's settings.
    Q_PROPERTY(dorvo::chat::ChatSettingsNotifier *notifier READ notifier NOTIFY notifierChanged)
    /// The thread, or empty for the new chat.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY keyChanged)
    /// The page's focus room, or empty.
    Q_PROPERTY(QString focusRoomId READ focusRoomId WRITE setFocusRoomId NOTIFY keyChanged)

public:
    explicit ChatSettingsHandle(QObject *parent = nullptr) : NotifierFamilyHandle(chatSettingsProvider, parent)
    {
        setKey(ChatKey{});
    }
    QString threadId() const { return key().threadId.value_or(QString()); }
    void setThreadId(const QString &threadId) { setKey(ChatKey{key().focusRoomId, detail::idOrNone(threadId)}); }
    QString focusRoomId() const { return key().focusRoomId.value_or(QString()); }
    void setFocusRoomId(const QString &focusRoomId) { setKey(ChatKey{detail::idOrNone(focusRoomId), key().threadId}); }
};

/// A view's hold on a conversation's history (its message keys, loading and error).
class ThreadHistoryHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierFamilyHandle<ThreadHistoryNotifier, ThreadKey>) {
    Q_OBJECT
    QML_ELEMENT
    /// The history.
    Q_PROPERTY(dorvo::chat::ThreadHistoryNotifier *notifier READ notifier NOTIFY notifierChanged)
    /// The thread, or empty for the new chat.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY keyChanged)

public:
    explicit ThreadHistoryHandle(QObject *parent = nullptr) : NotifierFamilyHandle(threadHistoryProvider, parent)
    {
        setKey(std::nullopt);
    }
    QString threadId() const { return key().value_or(QString()); }
    void setThreadId(const QString &threadId) { setKey(detail::idOrNone(threadId)); }
};

/// A message row's hold on one message of a conversation's history.
class HistoryMessageHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase,
                            state::NotifierFamilyHandle<HistoryMessageNotifier, HistoryMessageKey>) {
    Q_OBJECT
    QML_ELEMENT
    /// The message.
    Q_PROPERTY(dorvo::chat::HistoryMessageNotifier *notifier READ notifier NOTIFY notifierChanged)
    /// The thread, or empty for the new chat.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY keyChanged)
    /// The message key.
    Q_PROPERTY(QString messageKey READ messageKey WRITE setMessageKey NOTIFY keyChanged)

public:
    explicit HistoryMessageHandle(QObject *parent = nullptr) : NotifierFamilyHandle(historyMessageProvider, parent) {}
    QString threadId() const { return key().threadId.value_or(QString()); }
    void setThreadId(const QString &threadId) { setKey(HistoryMessageKey{detail::idOrNone(threadId), key().messageKey}); }
    QString messageKey() const { return key().messageKey; }
    void setMessageKey(const QString &messageKey) { setKey(HistoryMessageKey{key().threadId, messageKey}); }
};

/// A view's hold on the answer being streamed under a message key.
class ChatMessageHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierFamilyHandle<ChatMessageNotifier, QString>) {
    Q_OBJECT
    QML_ELEMENT
    /// The streamed message.
    Q_PROPERTY(dorvo::chat::ChatMessageNotifier *notifier READ notifier NOTIFY notifierChanged)
    /// The message key.
    Q_PROPERTY(QString messageKey READ key WRITE setKey NOTIFY keyChanged)

public:
    explicit ChatMessageHandle(QObject *parent = nullptr) : NotifierFamilyHandle(chatMessageProvider, parent) {}
};

}  // namespace dorvo::chat
