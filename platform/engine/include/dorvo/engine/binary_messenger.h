#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace dorvo::engine {

class BinaryMessenger;

/// Receives the answer to a sent message; an empty answer means "not implemented".
using BinaryReplyHandler = std::function<void(const QByteArray &reply)>;

/// The way back to a message's sender. Copies share one answer: the first one counts, later ones
/// are ignored. A message that is never answered is answered empty when the last copy goes, so
/// the sender is never left waiting.
class BinaryReply {
public:
    /// A reply that goes nowhere (for messages sent without a reply handler).
    BinaryReply() = default;
    /// A reply delivered to `onReply` on `sender`'s thread, in a later turn of its event loop.
    BinaryReply(BinaryMessenger *sender, BinaryReplyHandler onReply);

    /// Sends the answer; only the first call on any copy has an effect.
    void operator()(const QByteArray &reply) const;
    /// Whether an answer has been sent through any copy.
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

/// Handles the messages of one channel; it must answer through `reply` (now or later).
using BinaryMessageHandler = std::function<void(const QByteArray &message, BinaryReply reply)>;

/// One end of the engine's channels. Two ends are linked: what one sends reaches the handler that
/// the other end set for the channel, so App and the native side can each handle calls on the
/// same channel name. Delivery is always queued to a later turn of the event loop and carries
/// only bytes, so neither side ever holds the other's objects. UI thread only.
class BinaryMessenger : public QObject {
    Q_OBJECT
public:
    /// An end that is not linked yet; its messages are answered "not implemented".
    explicit BinaryMessenger(QObject *parent = nullptr);
    ~BinaryMessenger() override;

    /// Links two ends to each other (replacing earlier links of either).
    static void link(BinaryMessenger &first, BinaryMessenger &second);

    /// Sends `message` to the other end's handler of `channel`; `onReply` gets its answer, or an
    /// empty answer when the other end has no handler there.
    void send(const QString &channel, const QByteArray &message, BinaryReplyHandler onReply = {});
    /// Sets (or, with an empty handler, removes) this end's handler for `channel`.
    void setMessageHandler(const QString &channel, BinaryMessageHandler handler);
    /// Whether this end has a handler for `channel`.
    bool hasMessageHandler(const QString &channel) const;

private:
    void dispatch(const QString &channel, const QByteArray &message,
                  const QPointer<BinaryMessenger> &sender, const BinaryReplyHandler &onReply);
    bool onOwnThread(const char *operation) const;

    QPointer<BinaryMessenger> m_peer;
    QHash<QString, BinaryMessageHandler> m_handlers;
};

}  // namespace dorvo::engine
