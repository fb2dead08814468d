#pragma once

#include <QJSValue>
#include <QObject>

#include <functional>

namespace dorvo::ui_kit {

/// Calls a JavaScript function and reports when its result has settled: at once for a plain value
/// (or a thrown error), when the promise settles for a thenable. Returns true when the result was
/// a thenable (the caller then shows a busy state). `owner` must belong to a JS engine.
bool callAndSettle(QObject *owner, QJSValue function, const QJSValueList &args,
                   std::function<void(bool ok, const QJSValue &value)> done);

/// Receives the outcome of one promise (its methods are handed to `then`).
class JsSettle : public QObject {
    Q_OBJECT

public:
    /// Creates the receiver; it deletes itself after the first outcome.
    explicit JsSettle(std::function<void(bool, const QJSValue &)> done, QObject *parent = nullptr);
    /// The promise was fulfilled.
    Q_INVOKABLE void resolve(const QJSValue &value);
    /// The promise was rejected.
    Q_INVOKABLE void reject(const QJSValue &error);

private:
    std::function<void(bool, const QJSValue &)> m_done;
};

}  // namespace dorvo::ui_kit
