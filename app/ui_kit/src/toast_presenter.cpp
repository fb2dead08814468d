/*
 * Decides which toast is on the overlay and when the next one comes in. show gives each toast an
 * id and a promise, then shows, queues or drops it according to the behaviour asked for. showNow
 * marks it as current and passes it to the overlay, which has to report its end through dismissed
 * with the same id. That call finishes the future the caller holds, frees the place and starts the
 * next queued toast.
 */
#include "toast_presenter.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcToasts, "dorvo.ui_kit.toasts")

namespace dorvo::ui_kit {

QString toString(SnacksBehavior behavior)
{
    switch (behavior) {
    case SnacksBehavior::queue: return QStringLiteral("SnacksBehavior.queue");
    case SnacksBehavior::replace: return QStringLiteral("SnacksBehavior.replace");
    case SnacksBehavior::ignore: return QStringLiteral("SnacksBehavior.ignore");
    }
    return {};
}

// No value means no time limit. persist wins over the action, so a persistent toast with an action
// has no limit either.
std::optional<std::chrono::milliseconds> toastDuration(bool persist, bool hasAction)
{
    using namespace std::chrono_literals;
    if (persist)
        return std::nullopt;
    return hasAction ? 6000ms : 3000ms;
}

ToastPresenter::ToastPresenter(ToastOverlay *overlay, QObject *parent)
    : QObject(parent), m_overlay(overlay)
{
}

ToastPresenter::~ToastPresenter()
{
    // Nobody will report these toasts as gone any more: let their waiters go.
    for (auto &[id, promise] : m_open)
        promise->finish();
    if (m_pendingReplacePromise)
        m_pendingReplacePromise->finish();
}

QFuture<void> ToastPresenter::show(const ToastCard &card,
                                   std::optional<std::chrono::milliseconds> duration,
                                   SnacksBehavior behavior)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    const int id = ++m_nextId;

    switch (behavior) {
    case SnacksBehavior::ignore:
        // The dropped toast's future is already finished when the caller gets it.
        if (m_showing) {
            qCInfo(lcToasts, "A SnackBar is already shown. Ignoring this one.");
            promise->finish();
            return future;
        }
        showNow(id, card, duration, promise);
        return future;
    case SnacksBehavior::queue:
        m_queue.push_back([this, id, card, duration, promise] { showNow(id, card, duration, promise); });
        if (!m_showing)
            showNext();
        return future;
    case SnacksBehavior::replace:
        // The queued closures hold the last references to their promises. Destroying an unfinished
        // QPromise cancels its future, so those waiters end as cancelled.
        m_queue.clear();
        if (m_showing && m_currentId != 0) {
            m_overlay->close(m_currentId);
            // Only the newest replacement comes in; an older one still waiting is dropped.
            if (m_pendingReplacePromise)
                m_pendingReplacePromise->finish();
            m_pendingReplaceId = id;
            m_pendingReplacePromise = promise;
            // The replacement waits for the next turn of the event loop, and the id check lets
            // only the newest through. If 5 is showing and 6 and 7 arrive in the same turn, 7
            // finishes the promise of 6, and the timer of 6 then finds 7 pending and returns.
            QTimer::singleShot(0, this, [this, id, card, duration, promise] {
                if (m_pendingReplaceId != id)
                    return;
                m_pendingReplaceId = 0;
                m_pendingReplacePromise.reset();
                showNow(id, card, duration, promise);
            });
            return future;
        }
        showNow(id, card, duration, promise);
        return future;
    }
    return future;
}

void ToastPresenter::showNow(int id, const ToastCard &card,
                             std::optional<std::chrono::milliseconds> duration, const Promise &promise)
{
    // The state is recorded before the overlay is called, so an overlay that reports back at once
    // finds the toast in place.
    m_showing = true;
    m_currentId = id;
    m_open[id] = promise;
    m_overlay->present(id, card, duration);
}

void ToastPresenter::showNext()
{
    if (m_showing || m_queue.empty())
        return;
    auto action = std::move(m_queue.front());
    // Taken off the queue before it runs, so a call back into the presenter does not meet it
    // again.
    m_queue.pop_front();
    action();
}

void ToastPresenter::dismissed(int id)
{
    // A replaced toast may report its end after its successor has come in. The id check then
    // leaves the successor current, while the old promise is still found in m_open and finished.
    if (m_currentId == id) {
        m_showing = false;
        m_currentId = 0;
    }
    if (auto it = m_open.find(id); it != m_open.end()) {
        it->second->finish();
        m_open.erase(it);
    }
    showNext();
}

// This only asks the overlay; the toast stays current until dismissed arrives.
void ToastPresenter::closeCurrent()
{
    if (m_currentId != 0)
        m_overlay->close(m_currentId);
}

namespace {

QFuture<void> showToast(ToastPresenter &presenter, ToastKind kind, const QString &message,
                        std::optional<ToastAction> action, bool persist, SnacksBehavior behavior)
{
    // Read before action is moved into the card, since its content must not be relied on
    // afterwards.
    const bool hasAction = action.has_value();
    ToastCard card{message, kind, std::move(action), persist};
    return presenter.show(card, toastDuration(persist, hasAction), behavior);
}

}  // namespace

// Success and error toasts push out the one showing and empty the queue.
QFuture<void> showSuccessToast(ToastPresenter &presenter, const QString &message,
                               std::optional<ToastAction> action, bool persist)
{
    return showToast(presenter, ToastKind::success, message, std::move(action), persist,
                     SnacksBehavior::replace);
}

QFuture<void> showErrorToast(ToastPresenter &presenter, const QString &message,
                             std::optional<ToastAction> action, bool persist)
{
    return showToast(presenter, ToastKind::error, message, std::move(action), persist,
                     SnacksBehavior::replace);
}

// An info toast gives way instead: it is dropped while another toast is showing.
QFuture<void> showInfoToast(ToastPresenter &presenter, const QString &message,
                            std::optional<ToastAction> action, bool persist)
{
    return showToast(presenter, ToastKind::info, message, std::move(action), persist,
                     SnacksBehavior::ignore);
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_toast_presenter.cpp"
