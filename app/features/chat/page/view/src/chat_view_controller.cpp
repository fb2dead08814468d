/*
 * Turns state changes of one conversation and of its focus room into navigation, a log entry or a
 * toast. It keeps a subscription for each; every property setter renews those that depend on it,
 * and none is made until componentComplete has run and a container is present. The conversation
 * listener compares each new state with the remembered one, so it reacts to transitions and not to
 * values that merely persist. Route changes go through goLater, which leaves the running listener
 * first.
 */
#include "dorvo/chat/page/chat_view_controller.h"

#include <dorvo/api/client/api_exception.h>
#include <dorvo/chat/state/thread_history.h>
#include <dorvo/focus_rooms/focus_rooms.h>
#include <dorvo/router/router_provider.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/routing/app_routes.h>
#include <dorvo/shell/texts.h>
#include <dorvo/ui_kit/toast_service.h>

#include <QQmlEngine>
#include <QTimer>

#include <exception>
#include <memory>

namespace dorvo::chat {

namespace {

std::optional<QString> idOrNone(const QString &id)
{
    // An empty id becomes nullopt, the provider key of the new chat; an id such as "t1" stays as
    // it is.
    return id.isEmpty() ? std::nullopt : std::optional(id);
}

// Only a room that is gone or no longer shared sends the user away; any other failure may pass.
bool isRoomGone(const std::exception_ptr &error)
{
    // An exception_ptr reveals its type only by being rethrown and caught. The pointer must not be
    // null, so the caller asks hasError() first.
    try {
        std::rethrow_exception(error);
    } catch (const api::NotFoundApiException &) {
        return true;
    } catch (const api::InsufficientPermissionException &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Goes on the next turn: this runs inside a state change or a route change, and going at once
// would replace the page whose listener is still running.
void goLater(QPointer<state::Container> container, QString location, std::function<void(const std::exception &)> onError)
{
    // The container is the timer's context, not the controller: the move still happens when the
    // view is destroyed in the meantime, and is dropped when the container is.
    QTimer::singleShot(0, container, [container, location, onError] {
        if (!container)
            return;
        try {
            container->read(router::routerProvider)->go(location);
        } catch (const std::exception &error) {
            onError(error);
        }
    });
}

}  // namespace

ChatViewController::ChatViewController(QObject *parent) : QObject(parent) {}

ChatViewController::~ChatViewController() = default;

void ChatViewController::setContainer(state::Container *container)
{
    if (m_container == container)
        return;
    m_container = container;
    emit containerChanged();
    listenToChat();
    listenToFocusRoom();
}

void ChatViewController::setThreadId(const QString &threadId)
{
    if (m_threadId == threadId)
        return;
    m_threadId = threadId;
    emit threadIdChanged();
    listenToChat();
}

void ChatViewController::setFocusRoomId(const QString &focusRoomId)
{
    if (m_focusRoomId == focusRoomId)
        return;
    m_focusRoomId = focusRoomId;
    emit focusRoomIdChanged();
    listenToFocusRoom();
}

void ChatViewController::componentComplete()
{
    // Set before the listen calls below, which return early without it. Setters that run while QML
    // is still assigning properties therefore only store their values.
    m_complete = true;
    if (!m_container) {
        if (QQmlEngine *engine = qmlEngine(this))
            m_container = state::Container::forEngine(engine);
    }
    listenToChat();
    listenToFocusRoom();
}

void ChatViewController::composerSizeChanged(double width, double height)
{
    shell::appLogger().debug(QStringLiteral("Chat input area size changed: Size(%1, %2)")
                                 .arg(width, 0, 'f', 1)
                                 .arg(height, 0, 'f', 1));
}

void ChatViewController::retryHistory()
{
    // A new chat has no thread whose history could be fetched.
    if (m_container && !m_threadId.isEmpty())
        m_container->invalidate(threadHistoryFetchProvider(ThreadKey(m_threadId)));
}

void ChatViewController::listenToChat()
{
    // The old subscription and its remembered state go first, even when no new one follows.
    // Otherwise the next conversation would be compared with the previous one's last state.
    m_chat.cancel();
    m_lastState.reset();
    if (!m_complete || !m_container)
        return;
    m_chat = m_container->listen(chatNotifierProvider(idOrNone(m_threadId)),
                                 [this](ChatNotifier *const &chat) { onChatState(chat->state()); });
    // The baseline for onChatState: an error or a created thread already present now counts as
    // seen. A conversation opened with hasError true shows no toast until the flag drops and rises
    // again.
    m_lastState = m_container->read(chatNotifierProvider(idOrNone(m_threadId)))->state();
}

void ChatViewController::listenToFocusRoom()
{
    m_focusRoom.cancel();
    if (!m_complete || !m_container || m_focusRoomId.isEmpty())
        return;
    m_focusRoom = m_container->listen(focus_rooms::focusRoomByIdProvider(m_focusRoomId),
                                      [this](focus_rooms::FocusRoomByIdNotifier *const &room) {
                                          if (room->state().hasError() && isRoomGone(room->state().error()))
                                              leaveGoneFocusRoom();
                                      });
}

void ChatViewController::onChatState(const ChatState &state)
{
    // The new state is stored before any return, so each call is compared with the one directly
    // before it. Without a baseline there is no transition to judge.
    const std::optional<ChatState> previous = std::exchange(m_lastState, state);
    if (!previous)
        return;
    // Moves once: when newChatThreadId goes from none to "t1". Later states that still carry "t1"
    // find it in the previous state too.
    if (m_threadId.isEmpty() && !previous->newChatThreadId && state.newChatThreadId)
        moveToCreatedThread(*state.newChatThreadId);
    if (!previous->hasError && state.hasError) {
        shell::appLogger().error(QStringLiteral("Chat service error: ") + state.errorMessage.value_or(QString()));
        const QString text = m_container->read(shell::currentTextsProvider)->localizations()->chatTransmissionError();
        [[maybe_unused]] auto shown = ui_kit::showErrorToast(ui_kit::ToastService::shared()->presenter(), text);
    }
}

void ChatViewController::moveToCreatedThread(const QString &newThreadId)
{
    const QString failure = QStringLiteral("ChatContent: Failed to preload new chat thread ") + newThreadId;
    const shell::StackTrace stack{QStringLiteral("dorvo::chat::ChatViewController::moveToCreatedThread")};
    auto logFailure = [failure, stack](const std::exception &error) {
        shell::appLogger().error(failure, shell::LogError(error), stack);
    };
    // The hold keeps the history that the conversation copied to the new thread while the pages
    // change; it outlives this view, which the move replaces.
    auto history = std::make_shared<state::Subscription>();
    QPointer<state::Container> container = m_container;
    // If taking the hold throws, no move is scheduled; the failure is only logged.
    try {
        *history = container->hold(threadHistoryProvider(ThreadKey(newThreadId)));
        // A chat started inside a focus room stays under that room's route.
        const QString location = m_focusRoomId.isEmpty()
                                     ? shell::ChatRoute{newThreadId}.location()
                                     : shell::FocusRoomChatRoute{m_focusRoomId, newThreadId}.location();
        goLater(container, location, logFailure);
    } catch (const std::exception &error) {
        logFailure(error);
    }
    // The lambda shares ownership of the hold, which keeps it alive after this function returns.
    // It is released after 500 ms whether or not the move succeeded.
    QTimer::singleShot(kCreatedThreadKeepAliveMs, container, [history] { history->cancel(); });
}

void ChatViewController::leaveGoneFocusRoom()
{
    // The route carries no thread id, so the user leaves both the room and its conversation.
    goLater(m_container, shell::ChatRoute{}.location(), [](const std::exception &error) {
        shell::appLogger().error(QStringLiteral("Failed to leave the focus room"), shell::LogError(error));
    });
}

}  // namespace dorvo::chat

#include "dorvo/chat/page/moc_chat_view_controller.cpp"
