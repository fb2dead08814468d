#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace dorvo::ui_kit {

/// Calls a JavaScript function and reports once when its outcome is known: at once for a plain
/// value or a thrown error, and for a thenable when it calls the one function given to its
/// `then`. A thenable is a state operation's QmlTask or a JS promise; neither is ever asked to
/// reject (QCoro's QmlTask cannot), so a failure arrives as a value: a UiResult whose type is
/// error. `ok` is false for a thrown error and for such a failure. Returns true when the outcome
/// comes later (the caller then shows a busy state). `owner` must belong to a JS engine; when it
/// is destroyed first, `done` is never called.
bool callAndSettle(QObject *owner, QJSValue function, const QJSValueList &args,
                   std::function<void(bool ok, const QJSValue &value)> done);

/// The text to log for an outcome: a UiResult's message, else the value as text (an error's message).
QString outcomeText(const QJSValue &value);

/// Receives the outcome of one thenable (its `settle` is handed to `then`). The JS engine owns it:
/// the thenable may call it after its owner died (calling a method of a deleted QObject from JS
/// crashes Qt 6.4), so it outlives the owner and reports only while the owner lives.
class JsSettle : public QObject {
    Q_OBJECT

public:
    /// Creates the receiver for `owner`; `done` runs at most once.
    JsSettle(std::function<void(bool, const QJSValue &)> done, QObject *owner);
    /// The thenable settled with `value`.
    Q_INVOKABLE void settle(const QJSValue &value);

private:
    std::function<void(bool, const QJSValue &)> m_done;
    QPointer<QObject> m_owner;
};

/// Runs an action from QML one at a time: `busy` is true while its outcome is pending (see
/// callAndSettle) and turns false on every path; `run()` is ignored meanwhile. Buttons and tappable
/// entries hold one as a child, so a destroyed entry is never called back.
class AsyncActionRunner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The action; may return a QmlTask or a promise that resolves (with a UiResult).
    Q_PROPERTY(QJSValue action READ action WRITE setAction NOTIFY actionChanged)
    /// True while the action's outcome is pending.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    /// Creates an idle runner without action.
    explicit AsyncActionRunner(QObject *parent = nullptr);

    /// The action.
    QJSValue action() const { return m_action; }
    /// Sets the action.
    void setAction(const QJSValue &action);
    /// Whether an outcome is pending.
    bool busy() const { return m_busy; }

    /// Runs the action unless it is running or missing.
    Q_INVOKABLE void run();

signals:
    /// The action changed.
    void actionChanged();
    /// The busy flag changed.
    void busyChanged();
    /// The action's outcome: `ok` as callAndSettle reports it, and the value it settled with.
    void settled(bool ok, const QJSValue &value);

private:
    void setBusy(bool busy);

    QJSValue m_action;
    bool m_running = false;
    bool m_busy = false;
};

}  // namespace dorvo::ui_kit
