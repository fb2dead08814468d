#include "dorvo/chat/threads/recent_threads_controller.h"

#include <dorvo/http/http_error.h>
#include <dorvo/state/errors.h>
#include <dorvo/state/qml_operation.h>
#include <dorvo/ui_kit/result_handler.h>

#include <QQmlEngine>
#include <QVariantMap>

#include <algorithm>

namespace dorvo::chat {

std::chrono::milliseconds RecentThreadsController::retryDelayAfter(int failures, std::chrono::milliseconds first,
                                                                   std::chrono::milliseconds max)
{
    if (failures <= 0)
        return std::chrono::milliseconds{0};
    std::chrono::milliseconds delay = first;
    for (int i = 1; i < failures && delay < max; ++i)
        delay *= 2;
    return std::min(delay, max);
}

RecentThreadsController::RecentThreadsController(QObject *parent) : QObject(parent)
{
    m_retryTimer.setSingleShot(true);
    // A promised wait: the default coarse timer may fire up to 5 % early.
    m_retryTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_retryTimer, &QTimer::timeout, this, &RecentThreadsController::scheduleCheck);
}

RecentThreadsController::~RecentThreadsController()
{
    disconnect(m_listConnection);
}

void RecentThreadsController::setContainer(state::Container *container)
{
    if (!m_container.set(container))
        return;
    emit containerChanged();
    m_container.reattach();
}

void RecentThreadsController::componentComplete()
{
    m_container.complete(this);
}

void RecentThreadsController::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds max)
{
    m_firstRetryDelay = first;
    m_maxRetryDelay = max;
}

void RecentThreadsController::attach()
{
    disconnect(m_listConnection);
    m_hold = {};
    m_list = nullptr;
    if (m_container) {
        m_hold = m_container->hold(chatThreadPaginationProvider);
        m_list = m_container->read(chatThreadPaginationProvider);
        m_listConnection = connect(m_list, &ChatThreadPaginationNotifier::stateChanged, this,
                                   &RecentThreadsController::onListChanged);
    }
    emit listChanged();
    onListChanged();
}

QVariant RecentThreadsController::loadError() const
{
    if (m_phase != QLatin1String("error") || !m_list)
        return {};
    QString family = QStringLiteral("other");
    try {
        std::rethrow_exception(m_list->state().error());
    } catch (const http::HttpError &) {
        // The server's refusals and the transport's failures alike.
        family = QStringLiteral("network");
    } catch (...) {
    }
    return QVariantMap{{QStringLiteral("family"), family}, {QStringLiteral("message"), m_list->errorMessage()}};
}

void RecentThreadsController::onListChanged()
{
    QString phase = QStringLiteral("loading");
    if (m_list && !m_list->isLoading()) {
        if (m_list->hasError())
            phase = QStringLiteral("error");
        else if (m_list->hasValue())
            phase = m_list->state().valueOrNull()->items.empty() ? QStringLiteral("empty") : QStringLiteral("loaded");
    }
    // A reload empties the rows, so those of the new first page animate in again.
    m_model->update(phase == QLatin1String("loaded") ? m_list->state().valueOrNull()->items
                                                     : std::vector<api::ChatThreadDto>{});
    if (phase != m_phase) {
        m_phase = phase;
        emit phaseChanged();
    }
    scheduleCheck();
}

void RecentThreadsController::setContentFits(bool fits)
{
    if (m_contentFits == fits)
        return;
    m_contentFits = fits;
    emit contentFitsChanged();
    scheduleCheck();
}

void RecentThreadsController::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    emit viewChanged();
}

void RecentThreadsController::scheduleCheck()
{
    // After the view has drawn what changed: one check for everything that changed in a turn.
    if (m_checkScheduled)
        return;
    m_checkScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_checkScheduled = false;
        afterFrame();
    });
}

void RecentThreadsController::afterFrame()
{
    if (!m_list)
        return;
    if (m_phase == QLatin1String("loading")) {
        // The rows of the coming first page animate in again.
        setAnimatedCount(0);
        return;
    }
    if (m_phase == QLatin1String("error") || !m_list->hasValue())
        return;
    // A list view lays out new rows once per frame: done now, its content height (and so
    // contentFits) tells whether the rows that just arrived fill it.
    if (m_view && m_view->metaObject()->indexOfMethod("forceLayout()") >= 0)
        QMetaObject::invokeMethod(m_view, "forceLayout");
    const ChatThreadPaginationState &state = *m_list->state().valueOrNull();
    // While a failed page waits for its next try the rows stay as they are, so a rebuild that
    // the failure caused does not ask again at once.
    const bool waiting = m_retryTimer.isActive();
    if (m_contentFits && !state.hasReachedMax && !state.isLoadingMore && !m_requesting && !waiting) {
        [[maybe_unused]] auto running = loadNextPage();
        return;
    }
    if (!state.isLoadingMore)
        setAnimatedCount(static_cast<int>(state.items.size()));
}

void RecentThreadsController::scrolledNearEnd()
{
    if (!m_list || m_phase != QLatin1String("loaded") || m_requesting)
        return;
    const ChatThreadPaginationState &state = *m_list->state().valueOrNull();
    if (state.isLoadingMore || state.hasReachedMax)
        return;
    [[maybe_unused]] auto running = loadNextPage();
}

QCoro::Task<void> RecentThreadsController::loadNextPage()
{
    QPointer<RecentThreadsController> self(this);
    QPointer<ChatThreadPaginationNotifier> list = m_list;
    const std::optional<QString> tokenBefore = list->state().valueOrNull()->nextPageToken;
    m_requesting = true;
    co_await list->loadMore();
    if (!self)
        co_return;
    m_requesting = false;
    if (!list || list != m_list || !list->hasValue() || list->isLoading())
        co_return;
    const ChatThreadPaginationState &state = *list->state().valueOrNull();
    // A failed page leaves the token as it was; so does a server that hands out the same token
    // again, which would make the list ask for the same page forever.
    const bool progressed = state.hasReachedMax || state.nextPageToken != tokenBefore;
    if (progressed) {
        m_failures = 0;
        m_retryTimer.stop();
        setRetryDelay(std::chrono::milliseconds{0});
    } else {
        ++m_failures;
        const auto delay = retryDelayAfter(m_failures, m_firstRetryDelay, m_maxRetryDelay);
        setRetryDelay(delay);
        m_retryTimer.start(delay);
    }
    scheduleCheck();
}

QCoro::QmlTask RecentThreadsController::refresh()
{
    return state::qmlOperation(this, reload());
}

QCoro::Task<ui_kit::UiResult> RecentThreadsController::reload()
{
    if (!m_container || !m_list)
        co_return ui_kit::UiResult::cancelled();
    QPointer<ChatThreadPaginationNotifier> list = m_list;
    m_failures = 0;
    m_retryTimer.stop();
    setRetryDelay(std::chrono::milliseconds{0});
    m_container->invalidate(chatThreadPaginationProvider);
    // Reading a dirty provider builds it at once, so the wait below sees the new load.
    m_container->read(chatThreadPaginationProvider);
    try {
        co_await list->future();
    } catch (const std::exception &) {
        // The list shows its error state; the pull itself has nothing to report.
    }
    co_return ui_kit::UiResult::success();
}

void RecentThreadsController::setAnimatedCount(int count)
{
    if (m_animatedCount == count)
        return;
    m_animatedCount = count;
    emit animatedCountChanged();
}

void RecentThreadsController::setRetryDelay(std::chrono::milliseconds delay)
{
    if (m_retryDelay == delay)
        return;
    m_retryDelay = delay;
    emit retryDelayChanged();
}

}  // namespace dorvo::chat

#include "dorvo/chat/threads/moc_recent_threads_controller.cpp"
