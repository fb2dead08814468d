#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace dorvo::ui_kit {

/// What the presenter does with a toast that arrives while another one is visible.
enum class SnacksBehavior { queue, replace, ignore };
/// "SnacksBehavior." followed by the value name.
QString toString(SnacksBehavior behavior);

/// The look of a toast card: success and info share the default colours, error is `danger`.
enum class ToastKind { success, error, info };

/// The button of a toast: its label and what pressing it runs (after the toast is closed).
struct ToastAction {
    QString label;
    std::function<void()> onPressed;
};

/// Everything a toast card shows.
struct ToastCard {
    QString message;
    ToastKind kind = ToastKind::info;
    std::optional<ToastAction> action;
    /// A close button is shown (persistent toasts).
    bool showClose = false;
};

/// How long a toast stays: none (until closed) when persistent, else 6 s with an action, 3 s without.
std::optional<std::chrono::milliseconds> toastDuration(bool persist, bool hasAction);

/// The overlay that draws toasts. It calls `ToastPresenter::dismissed(id)` once a toast is gone
/// (timed out, swiped away or closed), after its exit animation.
class ToastOverlay {
public:
    virtual ~ToastOverlay() = default;
    /// Shows the card at the bottom centre; closes it after `duration` unless that is none.
    virtual void present(int id, const ToastCard &card, std::optional<std::chrono::milliseconds> duration) = 0;
    /// Starts the exit of a shown toast (its close handle).
    virtual void close(int id) = 0;
};

/// Shows at most one toast at a time and decides what happens to toasts that arrive meanwhile.
class ToastPresenter : public QObject {
    Q_OBJECT

public:
    /// The presenter draws through `overlay`, which must outlive it.
    explicit ToastPresenter(ToastOverlay *overlay, QObject *parent = nullptr);
    ~ToastPresenter() override;

    /// Shows a card; the future completes when this toast has closed (at once when dropped).
    QFuture<void> show(const ToastCard &card, std::optional<std::chrono::milliseconds> duration,
                       SnacksBehavior behavior);
    /// Shows the next queued toast when none is showing.
    void showNext();
    /// The overlay reports that toast `id` is gone.
    void dismissed(int id);
    /// Runs the close handle of the visible toast, if any.
    void closeCurrent();
    /// Id of the toast that currently counts as visible (0 when none).
    int currentId() const { return m_currentId; }
    /// Whether a toast counts as visible.
    bool showing() const { return m_showing; }
    /// Number of toasts waiting in the queue.
    std::size_t queued() const { return m_queue.size(); }

private:
    using Promise = std::shared_ptr<QPromise<void>>;
    void showNow(int id, const ToastCard &card, std::optional<std::chrono::milliseconds> duration,
                 const Promise &promise);

    ToastOverlay *m_overlay;
    std::deque<std::function<void()>> m_queue;
    std::map<int, Promise> m_open;
    bool m_showing = false;
    int m_currentId = 0;
    int m_nextId = 0;
    // A replacement waits one turn of the event loop; a newer one supersedes it.
    int m_pendingReplaceId = 0;
    Promise m_pendingReplacePromise;
};

/// A success toast (default colours, replaces the visible one).
QFuture<void> showSuccessToast(ToastPresenter &presenter, const QString &message,
                               std::optional<ToastAction> action = {}, bool persist = false);
/// An error toast (background `danger`, replaces the visible one).
QFuture<void> showErrorToast(ToastPresenter &presenter, const QString &message,
                             std::optional<ToastAction> action = {}, bool persist = false);
/// An info toast (default colours, dropped while another toast is visible).
QFuture<void> showInfoToast(ToastPresenter &presenter, const QString &message,
                            std::optional<ToastAction> action = {}, bool persist = false);

}  // namespace dorvo::ui_kit
