/*
 * Carries a stream of events over a binary messenger, with both ends sharing one channel name. The
 * listening end sends "listen" and "cancel" as method calls; the sending end answers them in a
 * method call handler and gives its stream handler a sink for the events. Events travel back as
 * plain messages holding success or error envelopes, and an empty message marks the end of the
 * stream.
 */
#include <dorvo/engine/event_channel.h>

#include <dorvo/engine/method_channel.h>

#include "engine_logging.h"

namespace dorvo::engine {

namespace {

const QString kListen = QStringLiteral("listen");
const QString kCancel = QStringLiteral("cancel");

// No error from the stream handler counts as success, so a missing onListen or onCancel also
// answers the call with success.
void answer(const MethodResult &result, const std::optional<StreamError> &error)
{
    if (error)
        result.error(error->code, error->message, error->details);
    else
        result.success();
}

}  // namespace

// Copies of a sink share the m_ended flag through its shared pointer, so ending one copy silences
// the others too.
EventSink::EventSink(BinaryMessenger *messenger, QString channel)
    : m_messenger(messenger), m_channel(std::move(channel)), m_ended(std::make_shared<bool>(false))
{
}

void EventSink::send(const QByteArray &envelope) const
{
    // Events sent after the end, or once the messenger is gone, are dropped without a warning.
    if (*m_ended || !m_messenger)
        return;
    m_messenger->send(m_channel, envelope);
}

void EventSink::success(const EncodableValue &event) const
{
    send(StandardMethodCodec::encodeSuccessEnvelope(event));
}

void EventSink::error(const QString &code, const QString &message, const EncodableValue &details) const
{
    send(StandardMethodCodec::encodeErrorEnvelope(code, message, details));
}

void EventSink::endOfStream() const
{
    // The empty message has to go out before the flag is set, because send drops everything
    // afterwards. A second call therefore sends nothing.
    send(QByteArray());
    *m_ended = true;
}

EventChannel::EventChannel(BinaryMessenger *messenger, QString name)
    : m_messenger(messenger), m_name(std::move(name))
{
}

void EventChannel::setStreamHandler(std::optional<StreamHandler> handler) const
{
    const MethodChannel methods(m_messenger.data(), m_name);
    if (!handler) {
        methods.setMethodCallHandler({});
        return;
    }
    // The sink of the current listener; a new "listen" ends the previous subscription's sink.
    auto current = std::make_shared<std::optional<EventSink>>();
    // The handler captures copies and not this, so the channel object may be a temporary. The
    // current sink sits behind a shared pointer, so copies of the handler see the same
    // subscription.
    methods.setMethodCallHandler([messenger = m_messenger, channel = m_name, handler = *handler,
                                  current](const MethodCall &call, const MethodResult &result) {
        if (call.method == kListen) {
            // A "listen" during a running subscription cancels that one first: two in a row give
            // onListen, onCancel, onListen.
            if (*current && handler.onCancel)
                handler.onCancel({});
            // The sink is in place before onListen runs, so the stream handler may send its first
            // events from inside that call, ahead of the answer to "listen".
            current->emplace(EventSink(messenger.data(), channel));
            answer(result, handler.onListen ? handler.onListen(call.arguments, **current) : std::nullopt);
        } else if (call.method == kCancel) {
            if (!*current) {
                result.error(QStringLiteral("error"), QStringLiteral("No active stream to cancel"));
                return;
            }
            // Silence the old sink: events after a cancel must not reach a new listener.
            *(*current)->m_ended = true;
            // Cleared before onCancel runs and whatever it returns, so a second "cancel" gets the
            // "No active stream" error.
            current->reset();
            answer(result, handler.onCancel ? handler.onCancel(call.arguments) : std::nullopt);
        } else {
            result.notImplemented();
        }
    });
}

void EventChannel::listen(const EncodableValue &arguments, StreamCallbacks callbacks) const
{
    if (!m_messenger)
        return;
    auto shared = std::make_shared<StreamCallbacks>(std::move(callbacks));
    QPointer<BinaryMessenger> messenger = m_messenger;
    const QString channel = m_name;
    // Installed before "listen" is sent, since the other end may send events before it answers.
    m_messenger->setMessageHandler(channel, [shared, messenger, channel](const QByteArray &message, BinaryReply reply) {
        reply(QByteArray());
        // The handler is removed before onDone runs, so onDone may listen on the same channel
        // again without losing its new handler.
        if (message.isEmpty()) {
            if (messenger)
                messenger->setMessageHandler(channel, {});
            if (shared->onDone)
                shared->onDone();
            return;
        }
        // An envelope that can't be decoded comes back as an error response, so it reaches onError
        // like an error the sender reported.
        const MethodResponse envelope = StandardMethodCodec::decodeEnvelope(message);
        if (envelope.isSuccess()) {
            if (shared->onEvent)
                shared->onEvent(envelope.result);
        } else if (shared->onError) {
            shared->onError(envelope);
        }
    });
    MethodChannel(m_messenger.data(), m_name)
        .invokeMethod(kListen, arguments, [shared, messenger, channel](const MethodResponse &response) {
            if (response.isSuccess())
                return;
            qCWarning(lcEngine) << "Listening on" << channel << "was refused:" << response.code << response.message;
            if (messenger)
                messenger->setMessageHandler(channel, {});
            // onError is given an error in either case: a "not implemented" answer, as from a
            // channel without a stream handler, is replaced by one.
            if (shared->onError)
                shared->onError(response.isError() ? response
                                                   : MethodResponse::error(QStringLiteral("error"),
                                                                           QStringLiteral("No stream handler")));
        });
}

void EventChannel::cancel(const EncodableValue &arguments) const
{
    if (!m_messenger)
        return;
    // Removing the handler first keeps events still on their way from reaching the callbacks.
    // onDone isn't called for a cancel, and the answer to it is ignored.
    m_messenger->setMessageHandler(m_name, {});
    MethodChannel(m_messenger.data(), m_name).invokeMethod(kCancel, arguments);
}

}  // namespace dorvo::engine
