/*
 * Runs the answer stream of one conversation. sendMessage writes the question and an empty answer
 * to the thread history, checks the session token and opens the stream; onStreamEvent then passes
 * what arrives to the live message, the tool and search providers or the thread list. Errors, a
 * normal end and a user's cancel meet in finishStream, which writes the live text back to the
 * history and lets go of what was kept alive. A new chat has no thread id, so its history and
 * running stream move to another notifier once the server names the thread. The shared StreamRun
 * ties the listener to the current holder.
 */
#include "dorvo/chat/state/chat_notifier.h"

#include "chat_texts.h"
#include "dorvo/chat/state/chat_settings.h"
#include "dorvo/chat/state/chat_threads.h"
#include "dorvo/chat/state/message_state.h"
#include "dorvo/chat/state/thread_history.h"

#include <dorvo/focus_rooms/focus_rooms.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/session/auth_notifier.h>

#include <QPointer>

namespace dorvo::chat {

using shell::appLogger;
using shell::LogError;

namespace detail {

/// One running answer: the conversation that holds it now (a new chat hands it to its thread
/// once), its message key and the settings it was sent with.
struct StreamRun {
    // Weak and changeable: onThreadCreated points it at the thread's notifier, so the same
    // listener goes on delivering without the stream being reopened.
    QPointer<ChatNotifier> target;
    QString messageKey;
    std::optional<api::ChatSettingsDto> settings;
    std::optional<QString> title;
    QPointer<ChatMessageNotifier> message;
    // Set by dropStream and finishStream; from then on the three callbacks below do nothing.
    bool stopped = false;

    // The callbacks share ownership of the run, so it can outlive the notifier that started it,
    // while that notifier is held only weakly through target.
    ChatStreamListener listener(std::shared_ptr<StreamRun> self)
    {
        ChatStreamListener listener;
        listener.onEvent = [self](const api::ChatStreamEventDto &event) {
            if (!self->stopped && self->target)
                self->target->onStreamEvent(self, event);
        };
        // The exception's text is not passed on: the state gets hasError without an errorMessage,
        // whereas an ERROR event brings its own text. A QCoro task starts at once and goes on when
        // its handle is dropped, so nothing has to await it here.
        listener.onError = [self](std::exception_ptr) {
            if (!self->stopped && self->target)
                [[maybe_unused]] auto running = self->target->finishStream(self->settings, true);
        };
        // After an END event the run is already stopped, so this finishes only a stream that
        // closes without one.
        listener.onDone = [self] {
            if (!self->stopped && self->target)
                [[maybe_unused]] auto running = self->target->finishStream(self->settings);
        };
        return listener;
    }
};

}  // namespace detail

namespace {

QString orNull(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

// The pointer comes by value so that the coroutine frame has its own copy. A notifier that is
// already gone counts as having no valid token.
QCoro::Task<bool> ensureSessionToken(QPointer<shell::AuthNotifier> auth)
{
    if (!auth)
        co_return false;
    co_return co_await auth->ensureValidToken();
}

api::ChatMessageDto newMessage(api::ChatMessageRole role, const std::string &content, const api::DateTime &now)
{
    return api::ChatMessageDto::create([&](api::ChatMessageDtoBuilder &b) {
        b.setRole(role);
        b.setContent(content);
        b.setCreatedAt(now);
        b.metadata().setSources(std::vector<api::ChatStreamEventSourcesDtoAllOfSources>{});
    });
}

// The thread list is loaded only where a view shows it; without it the thread map keeps what
// the stream tells about a thread, so a lookup finds it without asking the server.
ChatThreadPaginationNotifier *liveThreadList(state::Container &container)
{
    return container.exists(chatThreadPaginationProvider) ? container.read(chatThreadPaginationProvider) : nullptr;
}

// Null when no history exists for the thread, so callers copy or release only one that is already
// there.
ThreadHistoryNotifier *liveHistory(state::Container &container, const ThreadKey &threadId)
{
    return container.exists(threadHistoryProvider(threadId)) ? container.read(threadHistoryProvider(threadId)) : nullptr;
}

}  // namespace

QString ChatState::toString() const
{
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("ChatState(chatThreadId: ") + orNull(chatThreadId) + QStringLiteral(", newChatThreadId: ") +
           orNull(newChatThreadId) + QStringLiteral(", currentMessageId: ") + orNull(currentMessageId) +
           QStringLiteral(", isStreaming: ") + flag(isStreaming) + QStringLiteral(", hasError: ") + flag(hasError) +
           QStringLiteral(", errorMessage: ") + orNull(errorMessage) + QLatin1Char(')');
}

size_t qHash(const ChatState &state, size_t seed)
{
    // An absent text is hashed as the single character U+FFFF, so nullopt and an empty string give
    // different input.
    const auto part = [](const std::optional<QString> &text) { return text ? *text : QString(QChar(0xFFFF)); };
    return qHashMulti(seed, QStringLiteral("ChatState"), part(state.chatThreadId), part(state.newChatThreadId),
                      part(state.currentMessageId), state.isStreaming, state.hasError, part(state.errorMessage));
}

const state::Provider<ChatStreamOpener> chatStreamOpenerProvider(
    QStringLiteral("chatStreamOpenerProvider"), [](state::Ref) -> ChatStreamOpener { return &ChatStreamClient::openStream; },
    state::Lifetime::KeepAlive);

const state::Provider<ChatTokenCheck> chatTokenCheckProvider(
    QStringLiteral("chatTokenCheckProvider"),
    [](state::Ref ref) -> ChatTokenCheck {
        // Held weakly, because the returned check may be called long after this read;
        // ensureSessionToken answers false if the notifier has gone by then.
        QPointer<shell::AuthNotifier> auth = ref.read(shell::authProvider);
        return [auth] { return ensureSessionToken(auth); };
    },
    state::Lifetime::KeepAlive);

ChatNotifier::ChatNotifier(std::optional<QString> threadId) : m_threadId(std::move(threadId)) {}

ChatNotifier::~ChatNotifier() = default;

ChatState ChatNotifier::build()
{
    try {
        m_apiClient = ref().watch(shell::apiClientProvider);
    } catch (const std::exception &) {
        // Not ready (no user agent yet): a send then fails; the next client rebuilds this one.
        m_apiClient.reset();
    }
    // Disposal drops the stream without writing to the history or setting state, which only
    // finishStream does.
    ref().onDispose([this] { dropStream(QStringLiteral("disposed")); });
    ChatState created;
    created.chatThreadId = m_threadId;
    return created;
}

// Keeps this notifier alive while its answer runs. A hold that is already open is left as it is,
// so a single close() ends it.
void ChatNotifier::holdOn()
{
    if (!m_keepAlive.isOpen())
        m_keepAlive = ref().keepAlive();
}

// Ends the stream for disposal. The run is stopped first, so callbacks set off by the cancels
// below are ignored, and each member is emptied before its cancel is called, so a nested call
// finds nothing left to cancel.
void ChatNotifier::dropStream(const QString &reason)
{
    if (m_run) {
        m_run->stopped = true;
        if (m_run->message)
            m_run->message->clear();
        m_run.reset();
    }
    // The reason goes first: the subscription's own cancel would otherwise name the listener.
    if (auto handle = std::exchange(m_cancelHandle, nullptr))
        handle->cancel(reason);
    if (auto subscription = std::exchange(m_subscription, nullptr))
        subscription->cancel();
    m_keepAlive.close();
}

// Gives true only once the stream is open; false covers an answer already running, a stop, a
// missing token, a failure and the notifier going away. The parameters are values because they
// must last across the awaits.
QCoro::Task<bool> ChatNotifier::sendMessage(QString text, std::optional<QString> focusRoomId)
{
    const state::AliveToken alive = aliveToken();
    // A copy taken before the first suspension: settings changed while the answer runs affect
    // neither this request nor what finishStream is given.
    const api::ChatSettingsDto settings =
        ref().read(chatSettingsProvider(ChatKey{focusRoomId, m_threadId}))->settings();
    if (state().isStreaming) {
        appLogger().warning(QStringLiteral("Attempted to send message while already streaming"));
        co_return false;
    }
    // The question itself stays out of the log: debug records become crash-report breadcrumbs.
    appLogger().debug(QStringLiteral("Sending message: ") + QString::number(text.size()) +
                      QStringLiteral(" characters with settings ") + QString::fromStdString(settings.toString()));
    // Created before the stream so that cancelStreaming can already reach it while the token check
    // runs; the opener gets the same handle later.
    auto handle = std::make_shared<ChatStreamCancelHandle>();
    m_cancelHandle = handle;
    holdOn();
    QPointer<ThreadHistoryNotifier> history = ref().read(threadHistoryProvider(m_threadId));
    // finishStream looks this history up again by thread id and releases it.
    history->keepAlive();

    const QString userKey = newMessageKey();
    const QString assistantKey = newMessageKey();
    ChatState streaming = state();
    streaming.currentMessageId = assistantKey;
    streaming.isStreaming = true;
    streaming.hasError = false;
    streaming.newChatThreadId.reset();
    streaming.errorMessage.reset();
    // Published before the first co_await, so a second send that arrives during the history writes
    // is turned away by the isStreaming check above.
    setState(streaming);

    const api::ChatMessageDto assistant = newMessage(api::ChatMessageRole::ASSISTANT, {}, localNow());
    // Question and answer are written one after the other so that they enter the history in this
    // order. Either the notifier or the history may be gone after a suspension, hence the checks.
    co_await history->put(userKey, newMessage(api::ChatMessageRole::USER, text.toStdString(), localNow()));
    if (!alive || !history)
        co_return false;
    co_await history->put(assistantKey, assistant);
    if (!alive)
        co_return false;

    auto run = std::make_shared<detail::StreamRun>();
    run->target = this;
    run->messageKey = assistantKey;
    run->settings = settings;
    run->message = ref().read(chatMessageProvider(assistantKey));
    // Text chunks go to this live message rather than to the history; finishStream copies the
    // complete text back.
    run->message->set(assistant);
    // From here on a cancel or disposal can stop this send: both set run->stopped, which is read
    // after the token check.
    m_run = run;

    // C++ does not allow co_await in a catch handler, so the handler only notes the outcome and
    // finishStream is awaited after the try block.
    bool failed = false;
    bool tokenMissing = false;
    try {
        const auto request = api::ChatStreamRequestDto::create([&](api::ChatStreamRequestDtoBuilder &b) {
            b.setUserMessage(text.toStdString());
            // Without an id the request starts a new chat, whose id comes back with a
            // THREAD_CREATED event.
            if (m_threadId)
                b.setChatThreadId(m_threadId->toStdString());
            b.setChatSettings(requestSettingsFromChatSettings(settings));
        });
        const ChatTokenCheck tokenCheck = ref().read(chatTokenCheckProvider);
        const bool valid = co_await tokenCheck();
        // Whoever stopped the run has already cleaned up, so finishStream is not called a second
        // time.
        if (!alive || run->stopped)
            co_return false;
        if (!valid) {
            tokenMissing = true;
        } else {
            // Thrown so that a missing client takes the same path as any other failure to open the
            // stream; build leaves the client empty when it is not ready.
            if (!m_apiClient)
                throw std::runtime_error("The session has no API client.");
            const ChatStreamOpener open = ref().read(chatStreamOpenerProvider);
            m_subscription = open(*m_apiClient, handle, request, run->listener(run));
            co_return true;
        }
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Failed to send message"), LogError(error), detail::stackOf("ChatNotifier::sendMessage"));
        failed = true;
    }
    if (!alive)
        co_return false;
    // Neither call passes settings, so finishStream does not invalidate the focus rooms for a
    // stream that did not open.
    if (tokenMissing) {
        appLogger().warning(QStringLiteral("Failed to acquire valid access token for chat stream request."));
        co_await finishStream(std::nullopt, true, QStringLiteral("Session expired. Please log in again."));
    } else if (failed) {
        co_await finishStream(std::nullopt, true);
    }
    co_return false;
}

void ChatNotifier::onStreamEvent(std::shared_ptr<detail::StreamRun> run, const api::ChatStreamEventDto &event)
{
    const QString &key = run->messageKey;
    // Gives an empty string when the event holds another type; a mismatched TEXT_CHUNK then
    // appends nothing and a mismatched THREAD_CREATED is skipped.
    const auto content = [&event] {
        return event.is<api::ChatStreamEventContentDto>() ? event.get<api::ChatStreamEventContentDto>().content()
                                                          : std::string();
    };
    switch (event.type()) {
    case api::ChatStreamEventType::SOURCES:
        if (event.is<api::ChatStreamEventSourcesDto>() && run->message) {
            run->message->setSources(event.get<api::ChatStreamEventSourcesDto>().sources());
            // Sources are written through to the history as soon as they arrive, without waiting
            // for the end of the answer.
            if (auto message = run->message->message())
                [[maybe_unused]] auto running = ref().read(threadHistoryProvider(m_threadId))->put(key, *message);
        }
        break;
    case api::ChatStreamEventType::TOOL_CALL_STARTED:
        if (event.is<api::ChatStreamEventToolCallStartedDto>())
            ref().read(toolCallsProvider(key))->started(event.get<api::ChatStreamEventToolCallStartedDto>());
        break;
    case api::ChatStreamEventType::TOOL_CALL_FINISHED:
        if (event.is<api::ChatStreamEventToolCallFinishedDto>())
            ref().read(toolCallsProvider(key))->finished(event.get<api::ChatStreamEventToolCallFinishedDto>());
        break;
    case api::ChatStreamEventType::WEB_SEARCH_STARTED:
        if (event.is<api::ChatStreamEventWebSearchStartedDto>())
            ref().read(webSearchesProvider(key))->started(event.get<api::ChatStreamEventWebSearchStartedDto>());
        break;
    case api::ChatStreamEventType::WEB_SEARCH_FINISHED:
        if (event.is<api::ChatStreamEventWebSearchFinishedDto>())
            ref().read(webSearchesProvider(key))->finished(event.get<api::ChatStreamEventWebSearchFinishedDto>());
        break;
    case api::ChatStreamEventType::TEXT_CHUNK:
        if (run->message)
            run->message->appendContent(content());
        break;
    case api::ChatStreamEventType::ERROR: {
        // Finishing stops the run at once, so events that follow the error are ignored.
        [[maybe_unused]] auto running = finishStream(run->settings, true, QString::fromStdString(content()));
        break;
    }
    case api::ChatStreamEventType::THREAD_TITLE: {
        const QString title = QString::fromStdString(content());
        // The title may come before the thread has an id; the run keeps it and onThreadCreated
        // uses it.
        run->title = title;
        if (m_threadId) {
            // The false keeps the change local, since the title came from the server. updateTitle
            // also changes the thread map, so the map is set directly only without a live list.
            if (auto *list = liveThreadList(ref().container()))
                [[maybe_unused]] auto running = list->updateTitle(*m_threadId, title, false);
            else
                ref().read(chatThreadMapProvider)->setTitle(*m_threadId, title);
        }
        break;
    }
    case api::ChatStreamEventType::THREAD_CREATED: {
        const QString id = QString::fromStdString(content());
        // A conversation that already has its thread ignores the event, as it does an empty id.
        if (!id.isEmpty() && !m_threadId)
            [[maybe_unused]] auto running = onThreadCreated(run, id);
        break;
    }
    case api::ChatStreamEventType::END: {
        [[maybe_unused]] auto running = finishStream(run->settings);
        break;
    }
    }
}

// Moves a new chat to its thread in a fixed order: enter the thread, copy the history, reset the
// new chat's history, then hand over the stream. Until that last step run->target is still this
// notifier, so events arriving during the awaits are handled here.
QCoro::Task<void> ChatNotifier::onThreadCreated(std::shared_ptr<detail::StreamRun> run, QString newThreadId)
{
    // The container and this notifier can both go away while the copies are awaited, so each is
    // checked after a suspension before it is used.
    QPointer<state::Container> container = &ref().container();
    const QPointer<ChatNotifier> self = this;
    const api::DateTime now = localNow();
    const auto thread = api::ChatThreadDto::create([&](api::ChatThreadDtoBuilder &b) {
        b.setId(newThreadId.toStdString());
        b.setTitle(run->title.value_or(QString()).toStdString());
        b.setChatSettings(run->settings.value_or(defaultChatSettings()));
        b.setCreatedAt(now);
        b.setUpdatedAt(now);
    });
    // addThread marks the id as streaming itself; without a live list the mark and the map entry
    // are both made here.
    if (auto *list = liveThreadList(*container)) {
        list->addThread(thread);
    } else {
        container->read(streamingThreadIdsProvider)->add(newThreadId);
        container->read(chatThreadMapProvider)->put(thread);
    }

    QPointer<ThreadHistoryNotifier> newChatHistory = liveHistory(*container, std::nullopt);
    // A history that is not loaded has nothing to copy; the thread's history is then used as it
    // is.
    if (newChatHistory && newChatHistory->state().hasValue())
        co_await container->read(threadHistoryProvider(newThreadId))->copyHistoryToNewThread(*newChatHistory->state().valueOrNull());
    if (!container)
        co_return;
    // Released by finishStream of the notifier that takes the stream over, or below if the run has
    // stopped meanwhile.
    container->read(threadHistoryProvider(newThreadId))->keepAlive();
    if (newChatHistory)
        co_await newChatHistory->reset();
    if (!container)
        co_return;

    ChatNotifier *threadNotifier = container->read(chatNotifierProvider(newThreadId));
    if (run->stopped) {
        // The answer ended while the conversation moved: nothing is left to hand over.
        container->read(streamingThreadIdsProvider)->remove(newThreadId);
        container->read(threadHistoryProvider(newThreadId))->release();
    } else if (self) {
        // Handle and subscription leave this notifier, so its own disposal can no longer cancel
        // the stream.
        threadNotifier->adoptStream(run->messageKey, std::exchange(m_cancelHandle, nullptr),
                                    std::exchange(m_subscription, nullptr), run);
        run->target = threadNotifier;
    }
    if (!self)
        co_return;
    // Let go without setting stopped, because the run goes on under its new holder.
    m_run.reset();
    m_keepAlive.close();
    ChatState handedOver = state();
    handedOver.newChatThreadId = newThreadId;
    setState(handedOver);
}

// Takes over a stream in mid-answer. The message key stays the same, so finishStream here finds
// the live message, tool calls and searches that were filled before the move.
void ChatNotifier::adoptStream(QString messageKey, std::shared_ptr<ChatStreamCancelHandle> cancelHandle,
                               std::unique_ptr<ChatStreamSubscription> subscription,
                               std::shared_ptr<detail::StreamRun> run)
{
    m_cancelHandle = std::move(cancelHandle);
    m_subscription = std::move(subscription);
    m_run = std::move(run);
    holdOn();
    ChatState adopted = state();
    adopted.currentMessageId = messageKey;
    adopted.isStreaming = true;
    setState(adopted);
}

// The settings serve only to decide whether the focus rooms are refreshed; a cancel or a failed
// send leaves them out. The run is detached and stopped before the first suspension, so late
// callbacks cannot start a second finish.
QCoro::Task<void> ChatNotifier::finishStream(std::optional<api::ChatSettingsDto> settings, bool hasError,
                                             std::optional<QString> errorMessage)
{
    if (!mounted())
        co_return;
    appLogger().debug(QStringLiteral("Finishing stream for target: ") + orNull(state().chatThreadId));
    const state::AliveToken alive = aliveToken();
    // Whatever the stream still reports after this belongs to a finished answer.
    std::shared_ptr<detail::StreamRun> run = std::exchange(m_run, nullptr);
    if (run)
        run->stopped = true;
    state::Container &container = ref().container();
    const std::optional<QString> key = state().currentMessageId;
    const std::optional<QString> threadId = state().chatThreadId;
    if (key) {
        QPointer<ChatMessageNotifier> message = container.read(chatMessageProvider(*key));
        // The text reaches the history before the live copy is cleared, and the message is checked
        // again because it may go away during the write.
        if (auto held = message->message()) {
            co_await container.read(threadHistoryProvider(threadId))->put(*key, *held);
            if (!alive)
                co_return;
            if (message)
                message->clear();
        }
        container.read(toolCallsProvider(*key))->release();
        container.read(webSearchesProvider(*key))->release();
    }
    if (threadId) {
        container.read(streamingThreadIdsProvider)->remove(*threadId);
        // A failed answer does not move the thread up. A cancelled one does, because
        // cancelStreaming passes no error.
        if (!hasError) {
            if (auto *list = liveThreadList(container))
                list->bumpThread(*threadId);
            else
                container.read(chatThreadMapProvider)->bump(*threadId);
        }
    }
    if (auto *history = liveHistory(container, threadId))
        history->release();
    // Only an answer sent with a focus room makes the room list load anew.
    if (settings && settings->focusRoom())
        container.invalidate(focus_rooms::focusRoomsProvider);
    m_cancelHandle.reset();
    if (auto subscription = std::exchange(m_subscription, nullptr))
        subscription->cancel();
    m_keepAlive.close();

    ChatState finished = state();
    finished.currentMessageId.reset();
    finished.isStreaming = false;
    finished.hasError = hasError;
    // Overwritten even when absent, so the text of an earlier error does not stay.
    finished.errorMessage = std::move(errorMessage);
    setState(finished);
}

// Does nothing unless an answer is running. The handle is cancelled before finishStream cancels
// the subscription, so the user's reason arrives first; an exception from it is only logged, so
// that the finish still takes place.
void ChatNotifier::cancelStreaming()
{
    if (!mounted() || !state().isStreaming || !state().currentMessageId)
        return;
    appLogger().debug(QStringLiteral("User cancelled streaming request: ") + *state().currentMessageId);
    try {
        if (m_cancelHandle)
            m_cancelHandle->cancel(QStringLiteral("user_cancelled"));
    } catch (const std::exception &error) {
        appLogger().debug(QStringLiteral("Error cancelling stream"), LogError(error));
    }
    [[maybe_unused]] auto running = finishStream();
}

// A draft with text keeps its notifier alive, so it is still there when the view has gone;
// clearing the text gives up that hold.
void ComposerDraftNotifier::set(const QString &text)
{
    setState(text);
    if (text.isEmpty())
        m_keepAlive.close();
    else if (!m_keepAlive.isOpen())
        m_keepAlive = ref().keepAlive();
}

// Keyed by thread id; the entry for nullopt is the new chat, which hands its stream to the entry
// of the created thread.
const state::NotifierProviderFamily<ChatNotifier, std::optional<QString>> chatNotifierProvider(
    QStringLiteral("chatNotifierProvider"));

const state::NotifierProviderFamily<ComposerDraftNotifier, std::optional<QString>> composerDraftProvider(
    QStringLiteral("composerDraftProvider"),
    [](state::Ref, const std::optional<QString> &) { return std::make_unique<ComposerDraftNotifier>(); });

}  // namespace dorvo::chat

#include "dorvo/chat/state/moc_chat_handles.cpp"
#include "dorvo/chat/state/moc_chat_notifier.cpp"
