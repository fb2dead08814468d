#pragma once

#include <dorvo/api/model/chat.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/qml_base.h>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>
#include <vector>

namespace dorvo::chat {

/// A thread id, or none for the new chat.
using ThreadKey = std::optional<QString>;

/// The messages of one conversation under their client-made keys, in insertion order: a put
/// under a known key replaces the message in place, a new key goes to the end.
class ChatHistory {
public:
    using Entry = std::pair<QString, api::ChatMessageDto>;

    /// Sets the message under `key`.
    void put(const QString &key, const api::ChatMessageDto &message);
    /// The message under `key`, or none.
    std::optional<api::ChatMessageDto> find(const QString &key) const;
    /// The keys in order.
    QStringList keys() const;
    const std::vector<Entry> &entries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    bool operator==(const ChatHistory &) const = default;

private:
    std::vector<Entry> m_entries;
};

/// The messages of a thread as the server keeps them (the new chat: none, and it stays alive).
/// A failure is logged as "Failed to load chat thread history" and passed on.
class ThreadHistoryFetchNotifier : public state::AsyncNotifier<std::vector<api::ChatMessageDto>> {
public:
    explicit ThreadHistoryFetchNotifier(ThreadKey threadId) : m_threadId(std::move(threadId)) {}

protected:
    QCoro::Task<std::vector<api::ChatMessageDto>> load(state::Ref ref) override;

private:
    ThreadKey m_threadId;
    http::RequestScope m_scope;
    state::KeepAliveLink m_keepAlive;
};

/// A conversation's history on the client: loaded once from the server (keys made anew), then
/// written by the chat as the user sends and the answer streams. The new chat, and a thread that
/// a running stream created, start empty instead of asking the server. Every write waits for the
/// current map; a failed load counts as an empty one, so the user's exchange is not lost.
class ThreadHistoryNotifier : public DORVO_QML_BASE(dorvo::state::AsyncNotifierBase, state::AsyncNotifier<ChatHistory>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through ThreadHistoryHandle")
    /// The message keys in order (empty while loading).
    Q_PROPERTY(QStringList keys READ keys NOTIFY stateChanged)

public:
    explicit ThreadHistoryNotifier(ThreadKey threadId) : m_threadId(std::move(threadId)) {}

    /// The message keys in order.
    QStringList keys() const;
    /// Sets the message under `key`.
    QCoro::Task<void> put(QString key, api::ChatMessageDto message);
    /// Replaces the history by a copy of `history` (the new chat's exchange moving to its thread).
    QCoro::Task<void> copyHistoryToNewThread(ChatHistory history);
    /// Empties the history and drops the keep-alive.
    QCoro::Task<void> reset();
    /// Keeps the history alive (once).
    void keepAlive();
    /// Drops the keep-alive.
    void release() { m_keepAlive.close(); }

protected:
    QCoro::Task<ChatHistory> load(state::Ref ref) override;

private:
    QCoro::Task<std::optional<ChatHistory>> current();

    ThreadKey m_threadId;
    state::KeepAliveLink m_keepAlive;
};

/// The key of one message in one conversation.
struct HistoryMessageKey {
    ThreadKey threadId;
    QString messageKey;
    bool operator==(const HistoryMessageKey &) const = default;
};
inline size_t qHash(const HistoryMessageKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.threadId.value_or(QString()), key.threadId.has_value(), key.messageKey);
}

/// One message of a conversation's history; it changes only when that entry changes.
class HistoryMessageNotifier : public DORVO_QML_BASE(dorvo::state::NotifierBase,
                                                     state::Notifier<std::optional<api::ChatMessageDto>>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through HistoryMessageHandle")
    /// True while the history holds the message.
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY stateChanged)
    /// "USER", "ASSISTANT" or another role's wire value; empty without a message.
    Q_PROPERTY(QString role READ role NOTIFY stateChanged)
    /// The message's text.
    Q_PROPERTY(QString content READ content NOTIFY stateChanged)
    /// How many sources the message cites.
    Q_PROPERTY(int sourceCount READ sourceCount NOTIFY stateChanged)

public:
    explicit HistoryMessageNotifier(HistoryMessageKey key) : m_key(std::move(key)) {}
    bool hasMessage() const { return state().has_value(); }
    QString role() const;
    QString content() const;
    int sourceCount() const;

protected:
    std::optional<api::ChatMessageDto> build() override;

private:
    HistoryMessageKey m_key;
};

/// The server's messages of each thread.
extern const state::NotifierProviderFamily<ThreadHistoryFetchNotifier, ThreadKey> threadHistoryFetchProvider;
/// The history of each conversation.
extern const state::NotifierProviderFamily<ThreadHistoryNotifier, ThreadKey> threadHistoryProvider;
/// One message of a conversation.
extern const state::NotifierProviderFamily<HistoryMessageNotifier, HistoryMessageKey> historyMessageProvider;

/// A new random message key (UUID version 4, text form without braces).
QString newMessageKey();

}  // namespace dorvo::chat
