/*
 * Sends method calls over a named channel of a binary messenger and answers incoming ones. A call
 * is encoded by the standard method codec and its reply decoded into a response, which reaches the
 * caller through a callback or by awaiting a coroutine. On the receiving end a handler gets the
 * decoded call with a result object, whose methods each encode one kind of answer and pass it to
 * the messenger's reply.
 */
#include <dorvo/engine/error_hook.h>
#include <dorvo/engine/method_channel.h>

#include "engine_logging.h"
#include "response_waiter.h"

#include <QCoroSignal>

#include <exception>
#include <memory>

namespace dorvo::engine {

void MethodResult::success(const EncodableValue &result) const
{
    m_reply(StandardMethodCodec::encodeSuccessEnvelope(result));
}

void MethodResult::error(const QString &code, const QString &message, const EncodableValue &details) const
{
    m_reply(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void MethodResult::notImplemented(const QString &message) const
{
    m_reply(StandardMethodCodec::encodeNotImplementedEnvelope(message));
}

MethodChannel::MethodChannel(BinaryMessenger *messenger, QString name)
    : m_messenger(messenger), m_name(std::move(name))
{
}

void MethodChannel::invokeMethod(const QString &method, const EncodableValue &arguments,
                                 MethodResponseHandler onResponse) const
{
    // Without a messenger onResponse is never called; a caller that must have an answer has to
    // check first, as call does.
    if (!m_messenger) {
        qCWarning(lcEngine) << "Method" << method << "on channel" << m_name << "has no messenger";
        return;
    }
    const QByteArray message = StandardMethodCodec::encodeMethodCall({method, arguments});
    // Without a callback the message is sent with no reply handler, so an error answer goes
    // unseen.
    if (!onResponse) {
        m_messenger->send(m_name, message);
        return;
    }
    m_messenger->send(m_name, message, [onResponse = std::move(onResponse)](const QByteArray &reply) {
        onResponse(StandardMethodCodec::decodeEnvelope(reply));
    });
}

// Failures to deliver come back as a "channel-closed" error response, so the awaiting code handles
// them like an error from the other end.
QCoro::Task<MethodResponse> MethodChannel::call(QString method, EncodableValue arguments) const
{
    // Copies: the channel object may be gone by the time the answer arrives.
    const QPointer<BinaryMessenger> messenger = m_messenger;
    const QString channel = m_name;
    // Shared with the response callback, so an answer that arrives late still finds a live object.
    auto waiter = std::make_shared<detail::ResponseWaiter>();
    if (!messenger) {
        co_return MethodResponse::error(QStringLiteral("channel-closed"),
                                        QStringLiteral("No messenger for channel %1").arg(channel));
    }
    // If the messenger is destroyed first, this answers in its place, or the coroutine would wait
    // forever. The lambda takes a plain pointer because a shared one would keep the waiter alive
    // as long as the messenger; the connection ends with the waiter, its context object.
    QObject::connect(messenger.data(), &QObject::destroyed, waiter.get(), [waiter = waiter.get(), channel] {
        waiter->complete(MethodResponse::error(QStringLiteral("channel-closed"),
                                               QStringLiteral("Channel %1 closed before answering").arg(channel)));
    });
    MethodChannel(messenger.data(), channel)
        .invokeMethod(method, arguments, [waiter](const MethodResponse &response) { waiter->complete(response); });
    // The answer may already have come during invokeMethod. The signal is emitted only once, so
    // awaiting it now would never resume.
    if (!waiter->done())
        co_await qCoro(waiter.get(), &detail::ResponseWaiter::completed);
    co_return waiter->response();
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const
{
    if (!m_messenger)
        return;
    // An empty handler unregisters the channel instead of being wrapped in a lambda that would
    // call it.
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    m_messenger->setMessageHandler(
        m_name, [channel = m_name, handler = std::move(handler)](const QByteArray &message, BinaryReply reply) {
            QString reason;
            const std::optional<MethodCall> call = StandardMethodCodec::decodeMethodCall(message, &reason);
            // The reply moves into the result before the decoding is checked, so an undecodable
            // call is answered through it too.
            MethodResult result(std::move(reply));
            if (!call) {
                qCWarning(lcEngine) << "Undecodable call on channel" << channel << ":" << reason;
                result.error(QString::fromLatin1(kBadMessageErrorCode),
                             QStringLiteral("Undecodable method call: %1").arg(reason));
                return;
            }
            try {
                handler(*call, result);
            } catch (const std::exception &error) {
                // The uncaught-error hook comes first; the exception is logged here only if the
                // hook doesn't take it.
                if (!reportUncaughtError(std::current_exception(),
                                         QStringLiteral("method %1 on channel %2").arg(call->method, channel)))
                    qCCritical(lcEngine) << "Method" << call->method << "on channel" << channel
                                         << "threw:" << error.what();
                // A handler may throw after it has answered. Only an unanswered call gets the
                // exception's text as its error, so the caller isn't left waiting and no second
                // reply is sent.
                if (!result.answered())
                    result.error(QStringLiteral("error"), QString::fromUtf8(error.what()));
            }
        });
}

}  // namespace dorvo::engine

#include "moc_response_waiter.cpp"
