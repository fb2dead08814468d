/*
 * Connects script callers with the presenter and acts as its overlay. Calls from script are read
 * into native values and go to the presenter, which comes back through present and close. Those
 * emit signals for the attached layers, and after closeRequested someone has to call dismissed, or
 * the presenter keeps the toast as current. Timers and actions are kept by toast id until then.
 * With no layer attached, close arranges the dismissal itself.
 */
#include "toast_service.h"

#include <QQmlEngine>

#include <type_traits>

namespace dorvo::ui_kit {

ToastService::ToastService(QObject *parent) : QObject(parent), m_presenter(this) {}

ToastService::~ToastService() = default;

ToastService *ToastService::shared()
{
    // Created at the first call and kept for the whole run, with no parent that would delete it.
    static ToastService *service = new ToastService(nullptr);
    return service;
}

static_assert(!std::is_default_constructible_v<ToastService>,
              "the QML singleton must come from create(), which hands out the shared service");

ToastService *ToastService::create(QQmlEngine *, QJSEngine *)
{
    ToastService *service = shared();
    // Without this the engine could delete the service along with itself, while shared() went on
    // handing out the pointer.
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

// Needs both a string label and a callable action. Otherwise the toast has no action, which also
// shortens its time from 6000 to 3000 ms.
std::optional<ToastAction> ToastService::actionFrom(const QJSValue &options) const
{
    if (!options.isObject())
        return std::nullopt;
    const QJSValue label = options.property(QStringLiteral("actionLabel"));
    const QJSValue callback = options.property(QStringLiteral("action"));
    if (!label.isString() || !callback.isCallable())
        return std::nullopt;
    return ToastAction{label.toString(), [callback]() mutable { callback.call(); }};
}

// Follows script truthiness, so persist: 1 counts as true here, while handleUiResponse accepts
// only a real boolean.
bool ToastService::persistFrom(const QJSValue &options)
{
    return options.isObject() && options.property(QStringLiteral("persist")).toBool();
}

void ToastService::showSuccessToast(const QString &message, const QJSValue &options)
{
    ui_kit::showSuccessToast(m_presenter, message, actionFrom(options), persistFrom(options));
}

void ToastService::showErrorToast(const QString &message, const QJSValue &options)
{
    ui_kit::showErrorToast(m_presenter, message, actionFrom(options), persistFrom(options));
}

void ToastService::showInfoToast(const QString &message, const QJSValue &options)
{
    ui_kit::showInfoToast(m_presenter, message, actionFrom(options), persistFrom(options));
}

void ToastService::handleUiResponse(const QJSValue &result)
{
    UiResult model;
    const QString type = result.property(QStringLiteral("type")).toString();
    // A missing or unknown type ends as cancel and so as an info toast.
    model.type = type == QLatin1String("success") ? UiResult::Type::success
                 : type == QLatin1String("error") ? UiResult::Type::error
                                                  : UiResult::Type::cancel;
    model.message = result.property(QStringLiteral("message")).toString();
    model.action = actionFrom(result);
    const QJSValue persist = result.property(QStringLiteral("persist"));
    if (persist.isBool())
        model.persist = persist.toBool();
    ui_kit::handleUiResponse(m_presenter, model);
}

void ToastService::attachLayer()
{
    ++m_layers;
    emit layersChanged();
}

void ToastService::detachLayer()
{
    // Stops at 0, so a surplus detach cannot hide a layer attached later from the check in close.
    m_layers = std::max(0, m_layers - 1);
    emit layersChanged();
}

void ToastService::present(int id, const ToastCard &card, std::optional<std::chrono::milliseconds> duration)
{
    // The presented signal carries only the label; pressAction finds the callback by id.
    if (card.action)
        m_actions.insert(id, card.action->onPressed);
    if (duration) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(*duration);
        connect(timer, &QTimer::timeout, this, [this, id] { close(id); });
        m_timers.insert(id, timer);
        timer->start();
    }
    const QString kind = card.kind == ToastKind::success ? QStringLiteral("success")
                         : card.kind == ToastKind::error ? QStringLiteral("error")
                                                         : QStringLiteral("info");
    emit presented(id, card.message, kind, card.action ? card.action->label : QString(), card.showClose);
}

void ToastService::close(int id)
{
    // Taking the timer out of the map means a second close finds none. It is deleted later because
    // this may be running from its own timeout.
    if (QTimer *timer = m_timers.take(id))
        timer->deleteLater();
    // Posted rather than called directly, because ToastPresenter::show can be the caller and has
    // yet to record its replacement.
    if (m_layers == 0) {
        // Nothing animates the exit: the toast is gone now.
        QTimer::singleShot(0, this, [this, id] { dismissed(id); });
        return;
    }
    emit closeRequested(id);
}

void ToastService::dismissed(int id)
{
    // Needed here too, for a toast that goes away without passing through close.
    if (QTimer *timer = m_timers.take(id))
        timer->deleteLater();
    m_actions.remove(id);
    // Comes last, since the presenter may present the next toast from within this call.
    m_presenter.dismissed(id);
}

void ToastService::requestClose(int id) { close(id); }

void ToastService::pressAction(int id)
{
    // Copied first, because closing leads to dismissed, which removes the entry. An unknown id
    // gives an empty function, hence the check below.
    const std::function<void()> action = m_actions.value(id);
    m_presenter.closeCurrent();
    if (action)
        action();
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_toast_service.cpp"
