/*
 * Feeds chat entry views with cards, sources and drafts. The listening models subscribe to a
 * provider chosen by a message key or thread id, copy its state into their own fields and signal
 * the change; a new key or id calls resubscribe. Stored messages take a shorter path: their
 * metadata is converted on request. Actions on the source panel go to the notifier, and the
 * visible result comes back through the subscription, not from the action itself.
 */
#include "dorvo/chat/answer/entries/entry_models.h"

#include "dorvo/chat/answer/entries/activity_cards.h"
#include "dorvo/chat/answer/entries/source_view_model.h"

#include <dorvo/chat/answer/text/thread_sources.h>
#include <dorvo/chat/state/chat_notifier.h>
#include <dorvo/chat/state/message_state.h>

#include <QHash>

#include <algorithm>

namespace dorvo::chat::answer {

namespace {

// Folds a hash into an int; equal values keep equal keys.
int foldHash(size_t hash)
{
    // XORs the upper half into the lower before cutting to 32 bits, so both halves count:
    // 0x0000000100000002 gives 3. The widening to 64 bits keeps the shift by 32 defined where
    // size_t has only 32. Different hashes can still share a key.
    return static_cast<int>(static_cast<quint64>(hash) ^ (static_cast<quint64>(hash) >> 32));
}

std::vector<AnswerSource> sourcesOf(const ChatMessageValue &message)
{
    return message.message() ? message.message()->metadata().sources() : std::vector<AnswerSource>{};
}

}  // namespace

void MessageEntryModel::setMessage(const ChatMessageValue &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

QVariant MessageEntryModel::storedToolCall() const
{
    const auto &message = m_message.message();
    // The null check must come first, since role and metadata are read through the pointer-like
    // value. A message of another role, or one without finished metadata, gives an invalid
    // variant.
    if (!message || message->role() != api::ChatMessageRole::TOOL_CALL || !message->metadata().toolCallFinished())
        return {};
    return toolCallCard(toolCallFromMetadata(*message->metadata().toolCallFinished()));
}

QVariant MessageEntryModel::storedWebSearch() const
{
    const auto &message = m_message.message();
    if (!message || message->role() != api::ChatMessageRole::WEB_SEARCH || !message->metadata().webSearchFinished())
        return {};
    return webSearchCard(webSearchFromMetadata(*message->metadata().webSearchFinished()));
}

int MessageEntryModel::contentRevealKey() const
{
    // Hashes the full text, so any edit to the content feeds a new value into the key.
    return foldHash(qHashMulti(0, m_message.role(), m_message.content()));
}

int MessageEntryModel::answerRevealKey() const
{
    const auto &message = m_message.message();
    const qint64 created = message ? message->createdAt().microsecondsSinceEpoch() : 0;
    // Only the presence of text is hashed, not the text. With role and creation time unchanged,
    // growing from "He" to "Hello" keeps the key, while going from empty to "He" changes its
    // input.
    const bool hasText = message && !message->content().empty();
    return foldHash(qHashMulti(0, m_message.role(), created, hasText));
}

QVariantList MessageEntryModel::sourceViews(shell::AppTexts *texts) const
{
    if (!texts)
        return {};
    return sourceViewList(sourcesOf(m_message), texts->localizations());
}

void ContainerView::setContainer(state::Container *container)
{
    // Setting the container that is already held stops here, which keeps the running subscription.
    if (!m_container.set(container))
        return;
    emit containerChanged();
    m_container.reattach();
}

void ContainerView::attach()
{
    // Losing the container goes through unsubscribe, so subclasses also drop the data they took
    // from it.
    if (state::Container *container = m_container.get())
        subscribe(*container);
    else
        unsubscribe();
}

void StreamActivityModel::setMessageKey(const QString &key)
{
    if (m_messageKey == key)
        return;
    m_messageKey = key;
    emit messageKeyChanged();
    resubscribe();
}

void StreamActivityModel::subscribe(state::Container &container)
{
    // Also empties both lists, so cards of the previous message cannot remain under a new key, and
    // an empty key shows none.
    unsubscribe();
    if (m_messageKey.isEmpty())
        return;
    // The callbacks hold a QPointer, which becomes null when the model is destroyed; a late call
    // then does nothing instead of touching a dead object.
    QPointer<StreamActivityModel> self(this);
    m_callsHold = container.listen(
        toolCallsProvider(m_messageKey),
        [self](ToolCallsNotifier *const &calls) {
            if (self && calls)
                self->setCalls(calls->state());
        },
        true);
    m_searchesHold = container.listen(
        webSearchesProvider(m_messageKey),
        [self](WebSearchesNotifier *const &searches) {
            if (self && searches)
                self->setSearches(searches->state());
        },
        true);
}

void StreamActivityModel::unsubscribe()
{
    m_callsHold.cancel();
    m_searchesHold.cancel();
    setCalls({});
    setSearches({});
}

void StreamActivityModel::setCalls(const std::vector<ChatToolCall> &calls)
{
    // All cards are rebuilt on each state change; setCards works out which rows really differ.
    QVariantList cards;
    for (const ChatToolCall &call : calls)
        cards.append(toolCallCard(call));
    m_toolCalls->setCards(cards);
}

void StreamActivityModel::setSearches(const std::vector<ChatWebSearch> &searches)
{
    QVariantList cards;
    for (const ChatWebSearch &search : searches)
        cards.append(webSearchCard(search));
    m_webSearches->setCards(cards);
}

void ActivityCardList::setCards(const QVariantList &cards)
{
    // Rows are matched by position, not by identity. Going from 2 cards to 3 compares rows 0 and 1
    // in place and inserts only row 2, so views keep their existing delegates.
    const qsizetype kept = std::min(cards.size(), m_cards.size());
    for (qsizetype row = 0; row < kept; ++row) {
        if (m_cards[row] == cards[row])
            continue;
        m_cards[row] = cards[row];
        const QModelIndex changed = index(static_cast<int>(row));
        emit dataChanged(changed, changed, {CardRole});
    }
    if (cards.size() > m_cards.size()) {
        // The last row is inclusive: growing from 2 cards to 5 announces rows 2 to 4. The list may
        // change only between the begin and end calls, or attached views lose track of the rows.
        beginInsertRows({}, static_cast<int>(m_cards.size()), static_cast<int>(cards.size() - 1));
        m_cards.append(cards.mid(m_cards.size()));
        endInsertRows();
        emit countChanged();
    } else if (cards.size() < m_cards.size()) {
        // The mirror case: shrinking from 5 cards to 2 announces rows 2 to 4, then cuts the tail.
        beginRemoveRows({}, static_cast<int>(cards.size()), static_cast<int>(m_cards.size() - 1));
        m_cards.resize(cards.size());
        endRemoveRows();
        emit countChanged();
    }
}

QVariant ActivityCardList::cardAt(int row) const
{
    // The range check also covers data() with an invalid index, whose row is -1.
    return row >= 0 && row < m_cards.size() ? m_cards[row] : QVariant();
}

int ActivityCardList::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, meaning one of its rows, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant ActivityCardList::data(const QModelIndex &index, int role) const
{
    return role == CardRole ? cardAt(index.row()) : QVariant();
}

QHash<int, QByteArray> ActivityCardList::roleNames() const
{
    return {{CardRole, QByteArrayLiteral("card")}};
}

void ThreadSourcesLookup::setThreadId(const QString &threadId)
{
    if (m_threadId == threadId)
        return;
    m_threadId = threadId;
    emit threadIdChanged();
    resubscribe();
}

void ThreadSourcesLookup::setTexts(shell::AppTexts *texts)
{
    if (m_texts == texts)
        return;
    // Nothing needs rebuilding here, because viewFor reads the texts afresh on each call.
    m_texts = texts;
    emit textsChanged();
}

QVariant ThreadSourcesLookup::viewFor(int citationIndex) const
{
    const std::optional<AnswerSource> source = citedSource(m_sources, citationIndex);
    if (!source || !m_texts)
        return {};
    return chatSourceViewModelOf(*source, m_texts->localizations()).toVariant();
}

void ThreadSourcesLookup::subscribe(state::Container &container)
{
    m_hold.cancel();
    // An empty thread id still subscribes, under the default key, unlike the other models here,
    // which listen to nothing without an id.
    const ThreadKey key = m_threadId.isEmpty() ? ThreadKey() : ThreadKey(m_threadId);
    QPointer<ThreadSourcesLookup> self(this);
    m_hold = container.listen(
        threadSourcesProvider(key),
        [self](ThreadSourcesNotifier *const &sources) {
            if (!self || !sources || self->m_sources == sources->state())
                return;
            // Stored before the signal, so a handler that calls viewFor already gets the new
            // sources.
            self->m_sources = sources->state();
            emit self->sourcesChanged();
        },
        true);
}

void ThreadSourcesLookup::unsubscribe()
{
    m_hold.cancel();
    if (m_sources.empty())
        return;
    m_sources.clear();
    emit sourcesChanged();
}

void ThreadOpenSources::setThreadId(const QString &threadId)
{
    if (m_threadId == threadId)
        return;
    m_threadId = threadId;
    emit threadIdChanged();
    resubscribe();
}

void ThreadOpenSources::setTexts(shell::AppTexts *texts)
{
    if (m_texts == texts)
        return;
    // Without this, the old texts object would go on triggering rebuilds of this model.
    if (m_texts)
        disconnect(m_texts, nullptr, this, nullptr);
    m_texts = texts;
    // The cached views contain translated labels, so they must be rebuilt when the texts change.
    if (m_texts)
        connect(m_texts, &shell::AppTexts::textsChanged, this, &ThreadOpenSources::rebuildViews);
    emit textsChanged();
    rebuildViews();
}

void ThreadOpenSources::clear()
{
    if (OpenSourcesNotifier *open = notifier())
        open->close();
}

void ThreadOpenSources::toggle(const ChatMessageValue &message)
{
    if (OpenSourcesNotifier *open = notifier())
        open->toggle(sourcesOf(message));
}

bool ThreadOpenSources::isShowing(const ChatMessageValue &message) const
{
    // Compares by value, so two messages with equal source lists both count as showing.
    return m_open.has_value() && *m_open == sourcesOf(message);
}

OpenSourcesNotifier *ThreadOpenSources::notifier() const
{
    return m_notifier.data();
}

void ThreadOpenSources::subscribe(state::Container &container)
{
    m_hold.cancel();
    m_notifier = nullptr;
    if (m_threadId.isEmpty()) {
        setOpen(std::nullopt);
        return;
    }
    QPointer<ThreadOpenSources> self(this);
    m_hold = container.listen(
        openSourcesProvider(m_threadId),
        [self](OpenSourcesNotifier *const &open) {
            if (!self || !open)
                return;
            // Set before setOpen, whose signal may lead a handler straight back into toggle or
            // clear.
            self->m_notifier = open;
            self->setOpen(open->state());
        },
        true);
}

void ThreadOpenSources::unsubscribe()
{
    m_hold.cancel();
    m_notifier = nullptr;
    setOpen(std::nullopt);
}

void ThreadOpenSources::setOpen(const OpenSources &open)
{
    if (m_open == open)
        return;
    m_open = open;
    rebuildViews();
}

void ThreadOpenSources::rebuildViews()
{
    // Needs both an open panel and texts; an empty list therefore does not prove that the panel is
    // closed.
    m_views = m_open && m_texts ? sourceViewList(*m_open, m_texts->localizations()) : QVariantList();
    emit sourcesChanged();
}

void ComposerDraftWriter::setDraft(const QString &text)
{
    if (!m_target)
        return;
    // An empty thread id maps to the nullopt key, so text typed outside a thread has its own
    // draft.
    const std::optional<QString> key = m_threadId.isEmpty() ? std::nullopt : std::optional(m_threadId);
    if (ComposerDraftNotifier *draft = m_target->read(composerDraftProvider(key)))
        draft->set(text);
}

}  // namespace dorvo::chat::answer

#include "dorvo/chat/answer/entries/moc_entry_models.cpp"
