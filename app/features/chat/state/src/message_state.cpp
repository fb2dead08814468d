/*
 * Holds the live state of chat replies while they stream. Text goes into a plain string buffer and
 * is announced at most once per tick of the frame clock, while changes to the whole message or its
 * sources are announced at once. The stored message may lag behind the buffer until message()
 * folds the text in. The tool call, web search and id notifiers copy their state, change the copy
 * and set it back.
 */
#include "dorvo/chat/state/message_state.h"

#include <algorithm>
#include <utility>

namespace dorvo::chat {

// The four empty fields, from success to error, are filled when the finished event replaces the
// whole entry.
ChatToolCall ChatToolCall::started(const api::ChatStreamEventToolCallStartedDto &event)
{
    return {event.toolName(), event.toolCallName(), false, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

ChatToolCall ChatToolCall::finished(const api::ChatStreamEventToolCallFinishedDto &event)
{
    return {event.toolName(),       event.toolCallName(),   true, event.isToolCallSucceeded(),
            event.toolCallInput(), event.toolCallOutput(), event.toolCallError()};
}

ChatWebSearch ChatWebSearch::started(const api::ChatStreamEventWebSearchStartedDto &event)
{
    return {event.webSearchCallId(), event.webSearchRequest(), false, std::nullopt, {}};
}

ChatWebSearch ChatWebSearch::finished(const api::ChatStreamEventWebSearchFinishedDto &event)
{
    return {event.webSearchCallId(), event.webSearchRequest(), true, event.isWebSearchSucceeded(),
            event.webSearchResult().websites()};
}

ChatMessageNotifier::ChatMessageNotifier(QString messageKey, std::shared_ptr<FrameClock> clock)
    : m_key(std::move(messageKey)), m_clock(std::move(clock))
{
}

ChatMessageNotifier::~ChatMessageNotifier() = default;

// Only the first build takes the handle, so a later one does not reopen what clear() has closed.
void ChatMessageNotifier::onBuild()
{
    // A streamed message outlives its last reader until the stream's end clears it.
    if (!std::exchange(m_built, true))
        m_keepAlive = ref().keepAlive();
}

// Folding the buffer in is put off until someone asks for the whole message, so three appended
// chunks followed by one call cost one rebuild, not three. The cached message is updated even
// though the method is const.
std::optional<api::ChatMessageDto> ChatMessageNotifier::message() const
{
    if (m_message && m_textAhead) {
        m_message = m_message->rebuild([this](api::ChatMessageDtoBuilder &b) { b.setContent(m_buffer); });
        m_textAhead = false;
    }
    return m_message;
}

// Reads the buffer, so the text is current without a rebuild. Decoding all of it, not chunk by
// chunk, lets a UTF-8 character split between two chunks come out whole once both have arrived.
QString ChatMessageNotifier::contentText() const
{
    return m_message ? QString::fromStdString(m_buffer) : QString();
}

int ChatMessageNotifier::sourceCount() const
{
    return m_message ? static_cast<int>(m_message->metadata().sources().size()) : 0;
}

void ChatMessageNotifier::set(const api::ChatMessageDto &message)
{
    m_message = message;
    m_buffer = message.content();
    // The buffer now equals the message content, so message() has nothing to fold in.
    m_textAhead = false;
    announce();
}

void ChatMessageNotifier::setContent(std::string text)
{
    // Before set() and after clear() there is no message for the text to belong to, so it is
    // dropped.
    if (!m_message)
        return;
    m_buffer = std::move(text);
    textChanged();
}

void ChatMessageNotifier::appendContent(std::string_view chunk)
{
    if (!m_message || chunk.empty())
        return;
    m_buffer.append(chunk);
    textChanged();
}

void ChatMessageNotifier::setSources(const std::vector<api::ChatStreamEventSourcesDtoAllOfSources> &sources)
{
    if (!m_message)
        return;
    message();  // carries the buffered text over first
    // Incoming sources go after those already held, with no check for duplicates: two held and
    // three incoming give five.
    m_message = m_message->rebuild([&sources](api::ChatMessageDtoBuilder &b) {
        auto &all = b.metadata().sources();
        all.insert(all.end(), sources.begin(), sources.end());
    });
    announce();
}

void ChatMessageNotifier::clear()
{
    // Remembered before the reset so that clearing an already empty notifier emits nothing.
    const bool had = m_message.has_value();
    m_message.reset();
    m_buffer.clear();
    // clear() on a string usually keeps its capacity; this asks for the memory of a long reply to
    // be given back.
    m_buffer.shrink_to_fit();
    m_textAhead = false;
    if (had)
        announce();
    // Closed last, since this handle is what holds the notifier once its readers have gone.
    m_keepAlive.close();
}

// Marks the text as changed and makes sure one frame is on its way. Ten chunks between two ticks
// make one request and one stateChanged. If set() or setSources() announces in the meantime, the
// callback finds nothing unannounced and stays silent.
void ChatMessageNotifier::textChanged()
{
    m_textAhead = true;
    m_unannounced = true;
    if (m_frameRequested)
        return;
    m_frameRequested = true;
    m_clock->requestFrame(this, [this] {
        // Reset before announcing, so that text added by a slot reacting to the signal can request
        // another frame.
        m_frameRequested = false;
        if (m_unannounced)
            announce();
    });
}

void ChatMessageNotifier::announce()
{
    m_unannounced = false;
    emit stateChanged();
}

void ToolCallsNotifier::started(const api::ChatStreamEventToolCallStartedDto &event)
{
    holdOn();
    auto calls = state();
    calls.push_back(ChatToolCall::started(event));
    setState(std::move(calls));
}

// Matches by name among the calls still running, taking the earliest. With two running calls of
// the same name, the first finished event completes the first entry and the second event the
// other. An event with no running match leaves the state alone.
void ToolCallsNotifier::finished(const api::ChatStreamEventToolCallFinishedDto &event)
{
    holdOn();
    auto calls = state();
    const auto running = std::find_if(calls.begin(), calls.end(), [&event](const ChatToolCall &call) {
        return !call.isFinished && call.toolCallName == event.toolCallName();
    });
    if (running == calls.end())
        return;
    *running = ChatToolCall::finished(event);
    setState(std::move(calls));
}

// Searches are matched by id, so a repeated start refreshes the running entry instead of adding a
// second one. A start that arrives after the finish is ignored, which keeps the results from being
// wiped.
void WebSearchesNotifier::started(const api::ChatStreamEventWebSearchStartedDto &event)
{
    holdOn();
    auto searches = state();
    const auto same = std::find_if(searches.begin(), searches.end(), [&event](const ChatWebSearch &search) {
        return search.webSearchCallId == event.webSearchCallId();
    });
    if (same == searches.end())
        searches.push_back(ChatWebSearch::started(event));
    else if (!same->isFinished)
        *same = ChatWebSearch::started(event);
    else
        return;
    setState(std::move(searches));
}

// A finish without a known start still adds an entry, unlike for tool calls, and a repeated finish
// overwrites the earlier result.
void WebSearchesNotifier::finished(const api::ChatStreamEventWebSearchFinishedDto &event)
{
    holdOn();
    auto searches = state();
    const auto same = std::find_if(searches.begin(), searches.end(), [&event](const ChatWebSearch &search) {
        return search.webSearchCallId == event.webSearchCallId();
    });
    if (same == searches.end())
        searches.push_back(ChatWebSearch::finished(event));
    else
        *same = ChatWebSearch::finished(event);
    setState(std::move(searches));
}

void IdSetNotifier::add(const QString &id)
{
    QSet<QString> ids = state();
    ids.insert(id);
    setState(std::move(ids));
}

void IdSetNotifier::remove(const QString &id)
{
    QSet<QString> ids = state();
    ids.remove(id);
    setState(std::move(ids));
}

const state::NotifierProviderFamily<ChatMessageNotifier, QString> chatMessageProvider(
    QStringLiteral("chatMessageProvider"), [](state::Ref ref, const QString &key) {
        return std::make_unique<ChatMessageNotifier>(key, ref.read(frameClockProvider));
    });

const state::NotifierProviderFamily<ToolCallsNotifier, QString> toolCallsProvider(
    QStringLiteral("toolCallsProvider"), [](state::Ref, const QString &) { return std::make_unique<ToolCallsNotifier>(); });

const state::NotifierProviderFamily<WebSearchesNotifier, QString> webSearchesProvider(
    QStringLiteral("webSearchesProvider"),
    [](state::Ref, const QString &) { return std::make_unique<WebSearchesNotifier>(); });

const state::NotifierProvider<IdSetNotifier> streamingThreadIdsProvider(
    QStringLiteral("streamingThreadIdsProvider"), [](state::Ref) { return std::make_unique<IdSetNotifier>(); },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::chat

#include "dorvo/chat/state/moc_message_state.cpp"
