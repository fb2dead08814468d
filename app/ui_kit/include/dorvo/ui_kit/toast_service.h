#pragma once

#include "dorvo/ui_kit/toast_presenter.h"
#include "dorvo/ui_kit/result_handler.h"

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace dorvo::ui_kit {

/// The client's one toast presenter with the overlay that QML's toast layer draws. C++ code
/// reaches it through `shared()`, QML as the singleton `Toasts`.
class ToastService : public QObject, public ToastOverlay {
    Q_OBJECT
    QML_NAMED_ELEMENT(Toasts)
    QML_SINGLETON
    /// Number of toast layers drawing the toasts; without one a closed toast is gone at once.
    Q_PROPERTY(int layers READ layers NOTIFY layersChanged)

public:
    /// Creates a service with its own presenter. There is no default constructor on purpose: Qt 6.4
    /// builds a default-constructible QML singleton itself and never asks `create()`, so the views'
    /// `Toasts` would be another service than `shared()` and no toast from C++ would reach them.
    explicit ToastService(QObject *parent);
    ~ToastService() override;

    /// The process-wide service.
    static ToastService *shared();
    /// The QML singleton factory: hands out the process-wide service.
    static ToastService *create(QQmlEngine *, QJSEngine *);

    /// The presenter that decides which toast shows.
    ToastPresenter &presenter() { return m_presenter; }
    /// Number of attached toast layers.
    int layers() const { return m_layers; }

    /// A success toast; `options` may hold actionLabel, action (function) and persist.
    Q_INVOKABLE void showSuccessToast(const QString &message, const QJSValue &options = {});
    /// An error toast; options as for `showSuccessToast`.
    Q_INVOKABLE void showErrorToast(const QString &message, const QJSValue &options = {});
    /// An info toast; options as for `showSuccessToast`.
    Q_INVOKABLE void showInfoToast(const QString &message, const QJSValue &options = {});
    /// Shows {type: "success"|"error"|"cancel", message, actionLabel, action, persist} as a toast.
    Q_INVOKABLE void handleUiResponse(const QJSValue &result);

    /// A toast layer starts drawing the toasts.
    Q_INVOKABLE void attachLayer();
    /// A toast layer goes away.
    Q_INVOKABLE void detachLayer();
    /// The layer reports that a toast has left the screen (after its exit animation).
    Q_INVOKABLE void dismissed(int id);
    /// The layer's close button or swipe asks to close a toast.
    Q_INVOKABLE void requestClose(int id);
    /// The layer's action button was pressed: closes the visible toast, then runs the action.
    Q_INVOKABLE void pressAction(int id);

    void present(int id, const ToastCard &card, std::optional<std::chrono::milliseconds> duration) override;
    void close(int id) override;

signals:
    /// A toast should appear; kind is "success", "error" or "info".
    void presented(int id, const QString &message, const QString &kind, const QString &actionLabel,
                   bool showClose);
    /// A toast should start its exit animation and then report `dismissed`.
    void closeRequested(int id);
    /// The number of layers changed.
    void layersChanged();

private:
    std::optional<ToastAction> actionFrom(const QJSValue &options) const;
    static bool persistFrom(const QJSValue &options);

    ToastPresenter m_presenter;
    QHash<int, std::function<void()>> m_actions;
    QHash<int, QTimer *> m_timers;
    int m_layers = 0;
};

}  // namespace dorvo::ui_kit
