#include "js_settle.h"

#include <QJSEngine>

namespace dorvo::ui_kit {

JsSettle::JsSettle(std::function<void(bool, const QJSValue &)> done, QObject *parent)
    : QObject(parent), m_done(std::move(done))
{
}

void JsSettle::resolve(const QJSValue &value)
{
    if (auto done = std::exchange(m_done, nullptr))
        done(true, value);
    deleteLater();
}

void JsSettle::reject(const QJSValue &error)
{
    if (auto done = std::exchange(m_done, nullptr))
        done(false, error);
    deleteLater();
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
    const QJSValue then = result.isObject() ? result.property(QStringLiteral("then")) : QJSValue();
    if (!engine || !then.isCallable()) {
        done(true, result);
        return false;
    }
    // Parented to the owner: the receiver stays ours and goes away with the owner, so a promise
    // that settles after the owner died finds nobody to report to.
    auto *settle = new JsSettle(std::move(done), owner);
    const QJSValue wrapper = engine->newQObject(settle);
    then.callWithInstance(result, {wrapper.property(QStringLiteral("resolve")),
                                   wrapper.property(QStringLiteral("reject"))});
    return true;
}

}  // namespace dorvo::ui_kit
