#pragma once

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/standard_codec.h>

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace dorvo::engine {

/// Where a stream's producer puts its events. Copies share one stream: after `endOfStream`
/// nothing more is sent.
class EventSink {
public:
    /// Sends one event.
    void success(const EncodableValue &event) const;
    /// Sends an error event; the stream stays open.
    void error(const QString &code, const QString &message = {}, const EncodableValue &details = {}) const;
    /// Ends the stream.
    void endOfStream() const;

private:
    friend class EventChannel;
    EventSink(BinaryMessenger *messenger, QString channel);
    void send(const QByteArray &envelope) const;

    QPointer<BinaryMessenger> m_messenger;
    QString m_channel;
    std::shared_ptr<bool> m_ended;
};

/// An error with which a producer refuses to start or stop a stream.
struct StreamError {
    QString code;
    QString message;
    EncodableValue details;
};

/// The producer's side of an event channel.
struct StreamHandler {
    /// A listener subscribed with `arguments`; events go to `sink`. Returns an error to refuse.
    std::function<std::optional<StreamError>(const EncodableValue &arguments, EventSink sink)> onListen;
    /// The listener went away; stop producing. Returns an error when stopping failed.
    std::function<std::optional<StreamError>(const EncodableValue &arguments)> onCancel;
};

/// The listener's callbacks; each may be empty.
struct StreamCallbacks {
    /// One event.
    std::function<void(const EncodableValue &event)> onEvent;
    /// An error event, or the producer's refusal to start (then the stream is over).
    std::function<void(const MethodResponse &error)> onError;
    /// The producer ended the stream.
    std::function<void()> onDone;
};

/// A stream of events over a named channel: the listener calls "listen" and "cancel" as methods,
/// the producer answers with events in success or error envelopes and an empty message at the
/// end. Like MethodChannel it holds no state; handlers live on the messenger ends.
class EventChannel {
public:
    /// The channel `name` on `messenger`.
    EventChannel(BinaryMessenger *messenger, QString name);

    /// Producer side: sets (or, with an empty handler, removes) the stream handler.
    void setStreamHandler(std::optional<StreamHandler> handler) const;
    /// Listener side: subscribes; events arrive through `callbacks` until cancelled or ended.
    void listen(const EncodableValue &arguments, StreamCallbacks callbacks) const;
    /// Listener side: unsubscribes; events still in flight are dropped.
    void cancel(const EncodableValue &arguments = {}) const;

private:
    QPointer<BinaryMessenger> m_messenger;
    QString m_name;
};

}  // namespace dorvo::engine
