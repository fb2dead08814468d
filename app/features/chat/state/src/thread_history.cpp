/*
 * Loads a thread's messages through the API and keeps them as an ordered list of key and message
 * pairs that can also be changed locally. One notifier makes the request, a second gives each
 * fetched message a key and holds the list, and a third picks a single message out of it by key.
 * Writes go through current() first, which waits for the load and tells whether the notifier still
 * exists.
 */
#include "dorvo/chat/state/thread_history.h"

#include "dorvo/chat/state/message_state.h"

#include <dorvo/api/client/endpoints/chat.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>

#include <QUuid>

#include <algorithm>

namespace dorvo::chat {

using shell::appLogger;

QString newMessageKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A known key keeps its place and only its message changes; a new key goes to the end. With keys
// a, b, c, putting b leaves the order as it is, while putting d gives a, b, c, d.
void ChatHistory::put(const QString &key, const api::ChatMessageDto &message)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&key](const Entry &e) { return e.first == key; });
    if (found != m_entries.end())
        found->second = message;
    else
        m_entries.emplace_back(key, message);
}

std::optional<api::ChatMessageDto> ChatHistory::find(const QString &key) const
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&key](const Entry &e) { return e.first == key; });
    return found != m_entries.end() ? std::optional(found->second) : std::nullopt;
}

QStringList ChatHistory::keys() const
{
    QStringList keys;
    keys.reserve(static_cast<qsizetype>(m_entries.size()));
    for (const auto &entry : m_entries)
        keys.append(entry.first);
    return keys;
}

QCoro::Task<std::vector<api::ChatMessageDto>> ThreadHistoryFetchNotifier::load(state::Ref ref)
{
    if (!m_threadId) {
        // Checked so that loading again does not take a second handle while one is open.
        if (!m_keepAlive.isOpen())
            m_keepAlive = ref.keepAlive();
        co_return std::vector<api::ChatMessageDto>{};
    }
    try {
        // The local shared pointer keeps the client alive while the coroutine is suspended, as the
        // API object is created from a plain reference to it.
        const std::shared_ptr<api::ApiClient> client = ref.watch(shell::apiClientProvider);
        const auto response =
            co_await api::ChatApi::create(*client).getChatThreadHistory(m_scope, m_threadId->toStdString());
        // A response without data counts as an empty history, not as a failure.
        co_return response.data.value_or(std::vector<api::ChatMessageDto>{});
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Failed to load chat thread history"), shell::LogError(error),
                          shell::StackTrace{QStringLiteral("dorvo::chat::ThreadHistoryFetchNotifier::load")});
        // Passed on after logging, so that the history load awaiting this result fails too instead
        // of showing an empty thread.
        throw;
    }
}

QStringList ThreadHistoryNotifier::keys() const
{
    const auto &value = state().valueOrNull();
    return value ? value->keys() : QStringList();
}

QCoro::Task<ChatHistory> ThreadHistoryNotifier::load(state::Ref ref)
{
    // A thread without an id, or one whose reply is streaming, starts from an empty list and makes
    // no request.
    const bool streaming = m_threadId && ref.read(streamingThreadIdsProvider)->contains(*m_threadId);
    if (!m_threadId || streaming) {
        appLogger().debug(QStringLiteral("Skipping API fetch for chat history map for thread: ") +
                          m_threadId.value_or(QStringLiteral("null")));
        co_return ChatHistory{};
    }
    ThreadHistoryFetchNotifier *fetch = ref.watch(threadHistoryFetchProvider(m_threadId));
    const std::vector<api::ChatMessageDto> messages = co_await fetch->future();
    // Keys are made afresh on each load, so a key kept from an earlier load no longer finds its
    // message after a reload.
    ChatHistory history;
    for (const auto &message : messages)
        history.put(newMessageKey(), message);
    co_return history;
}

// Gives writers a history to start from. An empty optional means the notifier is gone and the
// caller must stop without touching members; an empty history may also mean that the load failed,
// and writing can go on.
QCoro::Task<std::optional<ChatHistory>> ThreadHistoryNotifier::current()
{
    // Taken before the wait, because the notifier may be destroyed while the coroutine is
    // suspended and the token can still be tested then.
    const state::AliveToken alive = aliveToken();
    try {
        ChatHistory history = co_await future();
        if (!alive)
            co_return std::nullopt;
        co_return history;
    } catch (const state::DisposedError &) {
        co_return std::nullopt;
    } catch (const std::exception &) {
        // The load failed; the chat view shows that with a retry, and a write starts afresh.
        if (!alive)
            co_return std::nullopt;
        co_return ChatHistory{};
    }
}

// Key and message are taken by value because the coroutine may resume after the caller's own
// objects are gone.
QCoro::Task<void> ThreadHistoryNotifier::put(QString key, api::ChatMessageDto message)
{
    std::optional<ChatHistory> history = co_await current();
    if (!history)
        co_return;
    history->put(key, message);
    setData(std::move(*history));
}

// The loaded messages are not used: the wait lets a running load settle before its result is
// replaced, and shows whether the notifier still exists.
QCoro::Task<void> ThreadHistoryNotifier::copyHistoryToNewThread(ChatHistory history)
{
    // The awaited value goes into a local first: g++ 12 mishandles a co_await inside a condition.
    const std::optional<ChatHistory> loaded = co_await current();
    if (!loaded)
        co_return;
    appLogger().debug(QStringLiteral("Copying chat messages into a new local chat history map"));
    setData(std::move(history));
}

QCoro::Task<void> ThreadHistoryNotifier::reset()
{
    const std::optional<ChatHistory> loaded = co_await current();
    if (!loaded)
        co_return;
    setData(ChatHistory{});
    m_keepAlive.close();
}

// Repeated calls share one handle until reset() closes it, after which the next call takes a new
// one.
void ThreadHistoryNotifier::keepAlive()
{
    if (!m_keepAlive.isOpen())
        m_keepAlive = ref().keepAlive();
}

std::optional<api::ChatMessageDto> HistoryMessageNotifier::build()
{
    // Copied into a local so that the selector holds its own key and does not reach back into this
    // object.
    const QString key = m_key.messageKey;
    return ref().watch(threadHistoryProvider(m_key.threadId),
                       [key](ThreadHistoryNotifier *const &history) -> std::optional<api::ChatMessageDto> {
                           const auto &value = history->state().valueOrNull();
                           return value ? value->find(key) : std::nullopt;
                       });
}

// The size is passed along with the data, so the role name need not end in a null byte.
QString HistoryMessageNotifier::role() const
{
    return state() ? QString::fromUtf8(api::name(state()->role()).data(),
                                       static_cast<qsizetype>(api::name(state()->role()).size()))
                   : QString();
}

QString HistoryMessageNotifier::content() const
{
    return state() ? QString::fromStdString(state()->content()) : QString();
}

int HistoryMessageNotifier::sourceCount() const
{
    return state() ? static_cast<int>(state()->metadata().sources().size()) : 0;
}

const state::NotifierProviderFamily<ThreadHistoryFetchNotifier, ThreadKey> threadHistoryFetchProvider(
    QStringLiteral("threadHistoryFetchProvider"));
const state::NotifierProviderFamily<ThreadHistoryNotifier, ThreadKey> threadHistoryProvider(
    QStringLiteral("threadHistoryProvider"));
const state::NotifierProviderFamily<HistoryMessageNotifier, HistoryMessageKey> historyMessageProvider(
    QStringLiteral("historyMessageProvider"));

}  // namespace dorvo::chat

#include "dorvo/chat/state/moc_thread_history.cpp"
