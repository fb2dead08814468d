#pragma once

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/standard_codec.h>

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

namespace dorvo::engine {

/// The answer of a method-call handler. Copies share one answer: the first call counts. A result
/// that is never answered goes back as "not implemented" once the last copy is gone.
class MethodResult {
public:
    /// A result answering through `reply`.
    explicit MethodResult(BinaryReply reply) : m_reply(std::move(reply)) {}

    /// Answers with success and `result`.
    void success(const EncodableValue &result = {}) const;
    /// Answers with an error.
    void error(const QString &code, const QString &message = {}, const EncodableValue &details = {}) const;
    /// Answers that the method is not implemented, with an optional reason.
    void notImplemented(const QString &message = {}) const;
    /// Whether an answer has been given.
    bool answered() const { return m_reply.answered(); }

private:
    BinaryReply m_reply;
};

/// Handles the calls arriving on a method channel.
using MethodCallHandler = std::function<void(const MethodCall &call, MethodResult result)>;
/// Receives the answer to an invoked method.
using MethodResponseHandler = std::function<void(const MethodResponse &response)>;

/// A named channel of method calls on one messenger end, with the standard method codec. It holds
/// no state of its own: the handler lives on the messenger, so the channel object may be a
/// temporary.
class MethodChannel {
public:
    /// The channel `name` on `messenger`.
    MethodChannel(BinaryMessenger *messenger, QString name);

    /// The channel's name.
    const QString &name() const { return m_name; }

    /// Calls `method` on the other end; `onResponse`, when given, gets the answer later.
    void invokeMethod(const QString &method, const EncodableValue &arguments = {},
                      MethodResponseHandler onResponse = {}) const;
    /// Calls `method` and completes with the answer; a messenger that goes away first completes
    /// the call with an error.
    QCoro::Task<MethodResponse> call(QString method, EncodableValue arguments = {}) const;
    /// Sets (or, with an empty handler, removes) the handler of calls from the other end. Calls
    /// that do not decode are answered with a "bad-message" error without reaching the handler.
    void setMethodCallHandler(MethodCallHandler handler) const;

private:
    QPointer<BinaryMessenger> m_messenger;
    QString m_name;
};

}  // namespace dorvo::engine
