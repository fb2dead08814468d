/*
 * Presents a conversation's history to QML as a flat list with the newest message in row 0, while
 * Impl keeps its rows oldest first. Container, thread and placeholder changes lead to attach() and
 * subscribe(), which drops the old holds before listening to the thread's history and chat state.
 * A new history goes through apply() and the answer being streamed through followStreamedKey();
 * rows that already exist are brought up to date by refresh(). While m_atNewest is false,
 * refresh() marks changed rows stale, and setAtNewest(true) catches them up. Counters of built,
 * updated and laid-out rows are kept alongside and logged on request.
 */
#include "dorvo/chat/page/messages/chat_message_list_model.h"

#include <dorvo/chat/state/chat_message_value.h>
#include <dorvo/chat/state/chat_notifier.h>
#include <dorvo/chat/state/chat_threads.h>
#include <dorvo/chat/state/message_state.h>
#include <dorvo/chat/state/thread_history.h>
#include <dorvo/shell/app_logger.h>

#include <dorvo/chat/answer/view/answer_renderer.h>

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace dorvo::chat {

namespace {

// Off unless asked for (QT_LOGGING_RULES="dorvo.chat.messages.counters.info=true"): a measurement
// of a long thread in the running application reads the counters from these lines.
Q_LOGGING_CATEGORY(lcCounters, "dorvo.chat.messages.counters", QtWarningMsg)

/// What a row shows: a message (or none) and whether it came from the stream.
struct Shown {
    ChatMessageValue value;
    bool streaming = false;

    bool sameAs(const Shown &other) const
    {
        if (streaming != other.streaming)
            return false;
        const auto &a = value.message();
        const auto &b = other.value.message();
        // Past this check an empty `a` means that both are empty: they count as equal and `*b` is
        // not read.
        if (a.has_value() != b.has_value())
            return false;
        // Messages share their data: an unchanged entry is the same payload, found without
        // comparing texts.
        return !a || a->identical(*b) || *a == *b;
    }
};

/// The history under the loading skeleton: a question and its answer, twice.
ChatHistory sampleHistory()
{
    const std::string question = "How do I request time off, and who approves it?";
    const std::string answer =
        "Requests go through the team calendar: pick the days, add a short note and send it. Your team lead "
        "approves it, usually within two working days. Longer absences also need a word with HR.";
    const api::DateTime now = localNow();
    const auto message = [&now](api::ChatMessageRole role, const std::string &text) {
        return api::ChatMessageDto::create([&](api::ChatMessageDtoBuilder &b) {
            b.setRole(role);
            b.setContent(text);
            b.setCreatedAt(now);
            b.metadata().setSources(std::vector<api::ChatStreamEventSourcesDtoAllOfSources>{});
        });
    };
    ChatHistory history;
    // The keys are fixed, so applying the sample again over itself keeps the four rows instead of
    // replacing them.
    history.put(QStringLiteral("1"), message(api::ChatMessageRole::USER, question));
    history.put(QStringLiteral("2"), message(api::ChatMessageRole::ASSISTANT, answer));
    history.put(QStringLiteral("3"), message(api::ChatMessageRole::USER, question));
    history.put(QStringLiteral("4"), message(api::ChatMessageRole::ASSISTANT, answer));
    return history;
}

// An empty id stands for no thread and becomes nullopt, so the providers are not asked for a
// thread whose id is "".
ThreadKey threadKeyOf(const QString &threadId)
{
    return threadId.isEmpty() ? std::nullopt : std::optional(threadId);
}

}  // namespace

// Rows, positions and history describe the same sequence: rows[i].key is the key of history entry
// i, and positions maps that key back to i. apply() is the one place that changes the three, and
// it restores the match before it returns.
struct ChatMessageListModel::Impl {
    struct Row {
        QString key;
        Shown shown;
        bool stale = false;  // the current message differs from the shown one (held back while away)
    };

    explicit Impl(ChatMessageListModel *owner) : q(owner) {}

    // Converts between history order and view order: with 5 rows, position 4 (the newest) is view
    // row 0 and position 0 is view row 4. `position` must be below rows.size(), or the unsigned
    // subtraction wraps. The result depends on the present size, so it has to be taken before rows
    // are cut or added.
    int viewRow(std::size_t position) const { return static_cast<int>(rows.size() - 1 - position); }

    /// What the row at `position` would show now.
    Shown current(std::size_t position) const
    {
        // The streamed message wins over the history entry of the same key. Until the notifier has
        // a message, and again once currentKey has moved on, the row falls back to the history.
        const QString &key = rows[position].key;
        if (streamed && currentKey == key && streamed->hasMessage())
            return {ChatMessageValue(streamed->message()), true};
        return {ChatMessageValue(history.entries()[position].second), false};
    }

    /// Brings the row at `position` up to date, unless it is held back while the reader is away.
    void refresh(std::size_t position)
    {
        Row &row = rows[position];
        Shown now = current(position);
        // Content that has returned to what is shown needs no update, so an earlier stale mark is
        // dropped as well.
        if (now.sameAs(row.shown)) {
            row.stale = false;
            return;
        }
        // The row keeps its old content while the reader is away, so data() goes on returning what
        // the view has already laid out. Just the mark is stored; the content is computed afresh
        // when setAtNewest(true) calls this again.
        if (!q->m_atNewest) {
            row.stale = true;
            return;
        }
        // The new content is stored before dataChanged goes out, because views answer that signal
        // by reading data().
        row.shown = std::move(now);
        row.stale = false;
        const QModelIndex index = q->index(viewRow(position));
        ++q->m_rowUpdates;
        emit q->dataChanged(index, index, {MessageRole, IsStreamingRole});
        emit q->countersChanged();
    }

    void refreshKey(const std::optional<QString> &key)
    {
        if (!key)
            return;
        // A streamed key may not have a row yet. Nothing is lost then: apply() fills the row
        // through current(), which already knows currentKey.
        const auto found = positions.constFind(*key);
        if (found != positions.cend())
            refresh(static_cast<std::size_t>(*found));
    }

    /// Follows a new history: the rows from the first differing key on are removed and the new
    /// ones inserted (a reloaded history has new keys throughout); the rows before it are kept
    /// and updated in place.
    void apply(const ChatHistory &next)
    {
        // Only a common prefix is kept, so a key missing in the middle replaces all that follows
        // it. Going from keys 1, 2, 3 to 1, 3 gives common = 1: rows 2 and 3 are removed and 3 is
        // inserted anew.
        const auto &entries = next.entries();
        std::size_t common = 0;
        while (common < rows.size() && common < entries.size() && rows[common].key == entries[common].first)
            ++common;
        const int before = static_cast<int>(rows.size());
        if (common < rows.size()) {
            // The tail of the history is the top of the view. With 5 rows and common = 3,
            // positions 3 and 4 are view rows 1 and 0, so the range is 0 to viewRow(3) = 1. It is
            // computed while rows still has its old size.
            q->beginRemoveRows(QModelIndex(), 0, viewRow(common));
            for (std::size_t i = common; i < rows.size(); ++i)
                positions.remove(rows[i].key);
            rows.resize(common);
            q->endRemoveRows();
        }
        // The history is replaced after the differing rows are gone and before any refresh, since
        // current() reads the entry at the row's own position. At this point rows holds just the
        // common prefix, which matches what the view has been told.
        history = next;
        for (std::size_t i = 0; i < common; ++i)
            refresh(i);
        if (common < entries.size()) {
            const int added = static_cast<int>(entries.size() - common);
            q->beginInsertRows(QModelIndex(), 0, added - 1);
            for (std::size_t i = common; i < entries.size(); ++i) {
                positions.insert(entries[i].first, static_cast<int>(i));
                // The row goes in with empty content first because current() looks up its key in
                // rows. New rows get their content even while the reader is away; holding back
                // applies to rows already shown.
                rows.push_back(Row{entries[i].first, {}, false});
                rows.back().shown = current(i);
            }
            q->endInsertRows();
        }
        // Compares the sizes before and after, so replacing 4 rows by 4 others emits no
        // countChanged.
        if (static_cast<int>(rows.size()) != before)
            emit q->countChanged();
    }

    // Makes `key` the row that shows the live message, or none with nullopt. currentKey changes
    // before the rows are refreshed, so the previous row returns to its history entry and the new
    // one takes up the streamed message.
    void followStreamedKey(const std::optional<QString> &key)
    {
        if (key == currentKey)
            return;
        const std::optional<QString> previous = currentKey;
        currentKey = key;
        // The old subscription is dropped before the next one is made, so the previous notifier no
        // longer triggers refreshes. Without a key or a container, both stay empty.
        streamedHold = {};
        streamed = nullptr;
        if (key && q->m_container) {
            streamedHold = q->m_container->listen(chatMessageProvider(*key),
                                                  [this](ChatMessageNotifier *const &) { refreshKey(currentKey); });
            streamed = q->m_container->read(chatMessageProvider(*key));
        }
        refreshKey(previous);
        refreshKey(currentKey);
    }

    /// Logs the counters once they have been still for a moment.
    void logCountersLater()
    {
        if (!lcCounters().isInfoEnabled())
            return;
        if (!counterLog) {
            counterLog = std::make_unique<QTimer>();
            counterLog->setSingleShot(true);
            counterLog->setInterval(250);
            QObject::connect(counterLog.get(), &QTimer::timeout, q, [this] { logCounters(); });
        }
        // Starting a running timer begins its interval again, so a burst gives one line: signals
        // at 0, 100 and 200 ms are logged at about 450 ms.
        counterLog->start();
    }

    void logCounters() const
    {
        // The parse and block figures come from the answer views' own counters, which
        // resetCounters() does not touch.
        const auto &answers = answer::answerViewCounters();
        qCInfo(lcCounters).noquote().nospace()
                << "message list counters: rows=" << rows.size() << " built=" << q->m_rowBuilds
                << " maxBuildsPerKey=" << q->m_maxBuildsPerKey << " oldestBuiltRow=" << oldestBuiltRow
                << " updates=" << q->m_rowUpdates << " finishedLayouts=" << q->m_rowLayouts
                << " atNewest=" << q->m_atNewest << " streaming=" << q->m_isStreaming
                << " parses=" << answers.parses << " maxWholeParsesPerKey=" << answers.maxWholeParsesPerKey
                << " blocksWritten=" << answers.layouts;
    }

    ChatMessageListModel *q;
    std::unique_ptr<QTimer> counterLog;
    int oldestBuiltRow = -1;         // the highest row index built since the counters were reset
    std::vector<Row> rows;           // in the history's order: the newest is last
    // Stores history positions rather than view rows, so that a newer message at the end does not
    // shift the entries of the older ones.
    QHash<QString, int> positions;   // key -> index into rows
    ChatHistory history;             // what the rows follow, entry i under rows[i].key
    std::optional<QString> currentKey;
    // Becomes null if the notifier is destroyed, and current() then uses the history.
    QPointer<ChatMessageNotifier> streamed;
    state::Subscription historyHold;
    state::Subscription chatHold;
    state::Subscription streamedHold;
};

ChatMessageListModel::ChatMessageListModel(QObject *parent) : QAbstractListModel(parent), m_d(std::make_unique<Impl>(this))
{
    // The four signals share one handler because each of them changes a figure in the log line.
    for (const auto signal : {&ChatMessageListModel::countersChanged, &ChatMessageListModel::atNewestChanged,
                              &ChatMessageListModel::countChanged, &ChatMessageListModel::isStreamingChanged})
        connect(this, signal, this, [this] { m_d->logCountersLater(); });
}

ChatMessageListModel::~ChatMessageListModel()
{
    // The holds go first: their disposal must not call back into a half-destroyed model.
    m_d->streamedHold = {};
    m_d->chatHold = {};
    m_d->historyHold = {};
}

void ChatMessageListModel::setContainer(state::Container *container)
{
    if (!m_container.set(container))
        return;
    emit containerChanged();
    m_container.reattach();
}

void ChatMessageListModel::setThreadId(const QString &threadId)
{
    // The early return keeps a repeated write of the same id from dropping the subscriptions and
    // loading anew.
    if (m_threadId == threadId)
        return;
    m_threadId = threadId;
    emit threadIdChanged();
    m_container.reattach();
}

void ChatMessageListModel::setPlaceholder(bool placeholder)
{
    if (m_placeholder == placeholder)
        return;
    m_placeholder = placeholder;
    emit placeholderChanged();
    m_container.reattach();
}

void ChatMessageListModel::setAtNewest(bool atNewest)
{
    if (m_atNewest == atNewest)
        return;
    // The flag is set before the loop because refresh() reads it; otherwise the rows would just be
    // marked stale again.
    m_atNewest = atNewest;
    emit atNewestChanged();
    if (!atNewest)
        return;
    for (std::size_t i = 0; i < m_d->rows.size(); ++i) {
        if (m_d->rows[i].stale)
            m_d->refresh(i);
    }
}

void ChatMessageListModel::componentComplete()
{
    m_container.complete(this);
}

void ChatMessageListModel::attach()
{
    // QML calls this (completion, property writes): an exception unwinding through the engine's
    // frames would leave its notifier lists pointing into the dead stack.
    try {
        subscribe();
    } catch (const std::exception &error) {
        // Ends whatever was subscribed before the exception, so no half-made set of holds keeps
        // feeding the model. The rows are not cleared.
        m_d->followStreamedKey(std::nullopt);
        m_d->chatHold = {};
        m_d->historyHold = {};
        shell::appLogger().error(QStringLiteral("Could not follow the chat history"), shell::LogError(error));
    }
}

void ChatMessageListModel::subscribe()
{
    // The streamed key is cleared first, so that `currentKey` of the old conversation cannot
    // affect the rows built for the new one.
    m_d->followStreamedKey(std::nullopt);
    m_d->chatHold = {};
    m_d->historyHold = {};
    if (m_placeholder) {
        m_d->apply(sampleHistory());
        setLoaded(true);
    } else if (!m_container) {
        m_d->apply(ChatHistory{});
        setLoaded(false);
    } else {
        // Cleared before listening, so that a callback running during listen() can set it to true
        // without being overwritten. After that it stays true until the next subscribe(), even if
        // a later state has no value and empties the rows.
        setLoaded(false);
        m_d->historyHold = m_container->listen(
            threadHistoryProvider(threadKeyOf(m_threadId)),
            [this](ThreadHistoryNotifier *const &history) {
                const auto &value = history->state().valueOrNull();
                m_d->apply(value ? *value : ChatHistory{});
                // A failed load leaves the rows empty; they are no less "shown".
                if (value || history->hasError())
                    setLoaded(true);
            },
            true);
    }
    if (!m_container) {
        // Without a container no chat state can arrive to end the streaming flag, so it is reset
        // here.
        if (std::exchange(m_isStreaming, false))
            emit isStreamingChanged();
        return;
    }
    m_d->chatHold = m_container->listen(
        chatNotifierProvider(threadKeyOf(m_threadId)),
        [this](ChatNotifier *const &chat) {
            const ChatState &state = chat->state();
            // The sample rows are finished messages whatever the conversation does.
            if (!m_placeholder)
                m_d->followStreamedKey(state.isStreaming ? state.currentMessageId : std::nullopt);
            // std::exchange stores the new flag and returns the old one, so the signal goes out
            // just on a real change and its handlers already read the new value.
            if (std::exchange(m_isStreaming, state.isStreaming) != state.isStreaming)
                emit isStreamingChanged();
        },
        true);
}

void ChatMessageListModel::setLoaded(bool loaded)
{
    if (std::exchange(m_loaded, loaded) != loaded)
        emit loadedChanged();
}

int ChatMessageListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a question about the children of a row, and a flat list has none.
    return parent.isValid() ? 0 : static_cast<int>(m_d->rows.size());
}

QVariant ChatMessageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    // Reads the stored content, not current(), so a held-back row stays as shown. The row number
    // is mirrored as in viewRow().
    const auto &row = m_d->rows[m_d->rows.size() - 1 - static_cast<std::size_t>(index.row())];
    switch (role) {
    case MessageKeyRole:
        return row.key;
    case MessageRole:
        return QVariant::fromValue(row.shown.value);
    case IsStreamingRole:
        return row.shown.streaming;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatMessageListModel::roleNames() const
{
    return {{MessageKeyRole, "messageKey"}, {MessageRole, "message"}, {IsStreamingRole, "isStreaming"}};
}

// Gives the view row of a key, or -1 if it has no row; keyAt() is the reverse and returns an empty
// string outside the list.
int ChatMessageListModel::indexOfKey(const QString &key) const
{
    const auto found = m_d->positions.constFind(key);
    return found == m_d->positions.cend() ? -1 : m_d->viewRow(static_cast<std::size_t>(*found));
}

QString ChatMessageListModel::keyAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return m_d->rows[m_d->rows.size() - 1 - static_cast<std::size_t>(row)].key;
}

void ChatMessageListModel::noteRowBuilt(const QString &key)
{
    ++m_rowBuilds;
    // A key seen for the first time starts at 0 in the hash. Building "a" twice and "b" once gives
    // 3 builds and a maximum of 2 per key.
    m_maxBuildsPerKey = std::max(m_maxBuildsPerKey, ++m_buildsPerKey[key]);
    // The index is the one at build time and is not moved when newer rows come in. An unknown key
    // yields -1, which leaves the maximum as it is.
    m_d->oldestBuiltRow = std::max(m_d->oldestBuiltRow, indexOfKey(key));
    emit countersChanged();
}

void ChatMessageListModel::noteRowLaidOut(const QString &key)
{
    Q_UNUSED(key);
    ++m_rowLayouts;
    emit countersChanged();
}

void ChatMessageListModel::resetCounters()
{
    m_rowBuilds = 0;
    m_rowUpdates = 0;
    m_rowLayouts = 0;
    m_maxBuildsPerKey = 0;
    m_d->oldestBuiltRow = -1;
    m_buildsPerKey.clear();
    emit countersChanged();
}

}  // namespace dorvo::chat

#include "dorvo/chat/page/messages/moc_chat_message_list_model.cpp"
