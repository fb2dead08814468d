#include "js_settle.h"
#include "result_handler.h"

#include <QJSEngine>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAsyncAction, "dorvo.ui_kit.async")

namespace dorvo::ui_kit {

namespace {

// A failure travels as a value: a UiResult of type error. Anything else counts as done.
bool succeeded(const QJSValue &value)
{
    const QVariant variant = value.toVariant();
    if (variant.metaType() == QMetaType::fromType<UiResult>())
        return variant.value<UiResult>().type != UiResult::Type::error;
    return true;
}

}  // namespace

QString outcomeText(const QJSValue &value)
{
    const QVariant variant = value.toVariant();
    if (variant.metaType() == QMetaType::fromType<UiResult>())
        return variant.value<UiResult>().message;
    return value.toString();
}

JsSettle::JsSettle(std::function<void(bool, const QJSValue &)> done, QObject *owner)
    : m_done(std::move(done)), m_owner(owner)
{
}

void JsSettle::settle(const QJSValue &value)
{
    // Never deleted here: a second call would then reach a dead object. The engine collects it.
    auto done = std::exchange(m_done, nullptr);
    if (done && m_owner)
        done(succeeded(value), value);
}

bool callAndSettle(QObject *owner, QJSValue function, const QJSValueList &args,
                   std::function<void(bool ok, const QJSValue &value)> done)
{
    QJSEngine *engine = qjsEngine(owner);
    QJSValue result = function.call(args);
    if (result.isError()) {
        done(false, result);
        return false;
    }
    const QJSValue then = result.isObject() || result.isVariant() ? result.property(QStringLiteral("then")) : QJSValue();
    if (!engine || !then.isCallable()) {
        done(succeeded(result), result);
        return false;
    }
    // Without a parent, so the engine owns it; an outcome that arrives after the owner died finds
    // nobody to report to.
    const QJSValue wrapper = engine->newQObject(new JsSettle(std::move(done), owner));
    // The handler is bound to the receiver: a bare method reference does not keep its object
    // alive, and the collector would delete the receiver while the outcome is still pending.
    const QJSValue settle = wrapper.property(QStringLiteral("settle"));
    then.callWithInstance(result, {settle.property(QStringLiteral("bind")).callWithInstance(settle, {wrapper})});
    return true;
}

AsyncActionRunner::AsyncActionRunner(QObject *parent) : QObject(parent) {}

void AsyncActionRunner::setAction(const QJSValue &action)
{
    m_action = action;
    emit actionChanged();
}

void AsyncActionRunner::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void AsyncActionRunner::run()
{
    if (m_running || !m_action.isCallable())
        return;
    m_running = true;
    const bool pending = callAndSettle(this, m_action, {}, [this](bool ok, const QJSValue &value) {
        m_running = false;
        setBusy(false);
        if (!ok)
            qCWarning(lcAsyncAction).noquote() << "Action failed:" << outcomeText(value);
        emit settled(ok, value);
    });
    // Busy only while an outcome is pending: a button that flicked to disabled for a synchronous
    // action would lose the keyboard focus.
    if (pending && m_running)
        setBusy(true);
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_js_settle.cpp"
