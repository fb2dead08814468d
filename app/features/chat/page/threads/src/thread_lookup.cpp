/*
 * Follows one thread in the state container and answers the view's questions from that notifier's
 * current state, without a copy of its own. A changed container or id leads through the slot to
 * attach, which swaps hold, notifier and connection together. Separately, a coroutine can empty
 * the history of a conversation that ended with an error.
 */
#include "dorvo/chat/threads/thread_lookup.h"

#include <dorvo/chat/state/chat_notifier.h>
#include <dorvo/chat/state/thread_history.h>
#include <dorvo/state/qml_operation.h>
#include <dorvo/ui_kit/result_handler.h>

#include <QVariantMap>

namespace dorvo::chat {

ThreadLookup::ThreadLookup(QObject *parent) : QObject(parent) {}

ThreadLookup::~ThreadLookup()
{
    disconnect(m_connection);
}

void ThreadLookup::setContainer(state::Container *container)
{
    if (!m_container.set(container))
        return;
    emit containerChanged();
    m_container.reattach();
}

void ThreadLookup::setThreadId(const QString &threadId)
{
    if (m_threadId == threadId)
        return;
    m_threadId = threadId;
    emit threadIdChanged();
    m_container.reattach();
}

void ThreadLookup::componentComplete()
{
    m_container.complete(this);
}

// Runs as the slot's callback. The old connection goes first, so a notifier that is no longer
// followed cannot emit changed here.
void ThreadLookup::attach()
{
    disconnect(m_connection);
    m_notifier = nullptr;
    state::Subscription previous = std::move(m_hold);  // let go only after the new hold is taken
    if (m_container && !m_threadId.isEmpty()) {
        const auto member = chatThreadProvider(m_threadId);
        m_hold = m_container->hold(member);
        m_notifier = m_container->read(member);
        m_connection = connect(m_notifier, &state::NotifierBase::stateChanged, this, &ThreadLookup::changed);
    }
    // Sent even when nothing is held, so that bindings drop the previous thread's values.
    emit changed();
}

// Empty both when there is no value yet and when the lookup finished without finding a thread;
// hasValue tells the two apart.
std::optional<api::ChatThreadDto> ThreadLookup::value() const
{
    if (!m_notifier || !m_notifier->hasValue())
        return std::nullopt;
    return *m_notifier->state().valueOrNull();
}

bool ThreadLookup::loading() const
{
    return m_notifier && m_notifier->isLoading();
}

bool ThreadLookup::failed() const
{
    // An error that is still present during a new load does not count as failed, so failed and
    // loading are never true together.
    return m_notifier && m_notifier->hasError() && !m_notifier->isLoading();
}

bool ThreadLookup::hasValue() const
{
    return m_notifier && m_notifier->hasValue();
}

bool ThreadLookup::found() const
{
    return value().has_value();
}

QString ThreadLookup::title() const
{
    const auto thread = value();
    return thread ? QString::fromStdString(thread->title()) : QString();
}

QVariantMap ThreadLookup::thread() const
{
    const auto thread = value();
    if (!thread)
        return {};
    const auto &room = thread->chatSettings().focusRoom();
    return {{QStringLiteral("id"), QString::fromStdString(thread->id())},
            {QStringLiteral("title"), QString::fromStdString(thread->title())},
            {QStringLiteral("focusRoomId"), room ? QString::fromStdString(room->id()) : QString()}};
}

QCoro::QmlTask ThreadLookup::resetFailedConversation(const QString &threadId)
{
    // An empty id becomes nullopt, the key of the new chat.
    return state::qmlOperation(this, resetIfFailed(threadId.isEmpty() ? std::nullopt : std::optional(threadId)));
}

// The id is taken by value because the coroutine may outlive the caller's string. Nothing to reset
// counts as success, so the caller can go on either way.
QCoro::Task<ui_kit::UiResult> ThreadLookup::resetIfFailed(std::optional<QString> threadId)
{
    state::Container *container = m_container;
    // Only a conversation that lives can have failed; reading one that does not would create it.
    if (!container || !container->exists(chatNotifierProvider(threadId)))
        co_return ui_kit::UiResult::success();
    if (!container->read(chatNotifierProvider(threadId))->hasError())
        co_return ui_kit::UiResult::success();
    QPointer<ThreadHistoryNotifier> history = container->read(threadHistoryProvider(threadId));
    // The history is held while it is emptied: the new chat's view takes it over afterwards.
    state::Subscription hold = container->hold(threadHistoryProvider(threadId));
    // The hold is a local of the coroutine, so it lasts across this wait and ends when the
    // coroutine does.
    co_await history->reset();
    co_return ui_kit::UiResult::success();
}

}  // namespace dorvo::chat

#include "dorvo/chat/threads/moc_thread_lookup.cpp"
