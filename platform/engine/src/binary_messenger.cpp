/*
 * Carries byte messages between two linked ends through the Qt event loop. A send is queued on the
 * sender, then dispatched to the peer's handler for the channel, and the answer is queued back on
 * the sender, so neither a handler nor a reply callback runs inside the send that caused it. The
 * copies of a reply share one state, which lets the first answer win and supplies an empty one
 * when nobody answers. Sending and setting handlers are accepted only on the thread the messenger
 * lives on.
 */
#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/error_hook.h>

#include "engine_logging.h"

#include <QThread>

#include <exception>

Q_LOGGING_CATEGORY(lcEngine, "dorvo.engine")

namespace dorvo::engine {

namespace {

// Runs `work` in a later turn of `context`'s event loop; dropped if `context` is gone by then.
template <typename Work>
void later(QObject *context, Work work)
{
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

}  // namespace

struct BinaryReply::State {
    QPointer<BinaryMessenger> sender;
    BinaryReplyHandler onReply;
    bool answered = false;

    void answer(const QByteArray &reply)
    {
        // Set even when nobody is left to tell, so the destructor does not try to answer again.
        answered = true;
        if (!sender || !onReply)
            return;
        // The callback and the bytes are copied because this state may be gone before the queued
        // call runs, and is when the destructor answers.
        later(sender.data(), [onReply = onReply, reply] { onReply(reply); });
    }

    ~State()
    {
        if (!answered)
            answer(QByteArray());
    }
};

BinaryReply::BinaryReply(BinaryMessenger *sender, BinaryReplyHandler onReply)
    : m_state(std::make_shared<State>())
{
    m_state->sender = sender;
    m_state->onReply = std::move(onReply);
}

void BinaryReply::operator()(const QByteArray &reply) const
{
    if (!m_state)
        return;
    if (m_state->answered) {
        qCWarning(lcEngine) << "A channel message was answered twice; the second answer is dropped";
        return;
    }
    m_state->answer(reply);
}

bool BinaryReply::answered() const
{
    return m_state && m_state->answered;
}

BinaryMessenger::BinaryMessenger(QObject *parent) : QObject(parent) {}

BinaryMessenger::~BinaryMessenger() = default;

void BinaryMessenger::link(BinaryMessenger &first, BinaryMessenger &second)
{
    first.m_peer = &second;
    second.m_peer = &first;
}

bool BinaryMessenger::onOwnThread(const char *operation) const
{
    if (QThread::currentThread() == thread())
        return true;
    qCCritical(lcEngine) << "BinaryMessenger::" << operation << "called off the UI thread; ignored";
    return false;
}

void BinaryMessenger::send(const QString &channel, const QByteArray &message, BinaryReplyHandler onReply)
{
    // A refused send is dropped whole: onReply is not called.
    if (!onOwnThread("send"))
        return;
    QPointer<BinaryMessenger> self(this);
    // The peer is fixed here, so linking again before the queued turn does not redirect the
    // message. Either end may be destroyed in between, hence the guarded pointers.
    QPointer<BinaryMessenger> peer(m_peer);
    later(this, [self, peer, channel, message, onReply = std::move(onReply)] {
        if (!peer) {
            if (onReply)
                onReply(QByteArray());
            return;
        }
        peer->dispatch(channel, message, self, onReply);
    });
}

void BinaryMessenger::dispatch(const QString &channel, const QByteArray &message,
                               const QPointer<BinaryMessenger> &sender, const BinaryReplyHandler &onReply)
{
    // A copy: the handler may replace or remove itself while it runs.
    const BinaryMessageHandler handler = m_handlers.value(channel);
    // Made before the handler is looked at, so a handler that returns or throws without answering
    // or keeping a copy still yields an empty answer when this one goes out of scope.
    BinaryReply reply(sender.data(), onReply);
    if (!handler) {
        reply(QByteArray());
        return;
    }
    // Exceptions stop here because they must not travel through Qt's event loop, which is what
    // called dispatch.
    try {
        handler(message, reply);
    } catch (const std::exception &error) {
        if (!reportUncaughtError(std::current_exception(), QStringLiteral("channel ") + channel))
            qCCritical(lcEngine) << "Handler of channel" << channel << "threw:" << error.what();
    } catch (...) {
        if (!reportUncaughtError(std::current_exception(), QStringLiteral("channel ") + channel))
            qCCritical(lcEngine) << "Handler of channel" << channel << "threw";
    }
}

void BinaryMessenger::setMessageHandler(const QString &channel, BinaryMessageHandler handler)
{
    if (!onOwnThread("setMessageHandler"))
        return;
    // An empty handler is not stored, so hasMessageHandler can go by the key alone.
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool BinaryMessenger::hasMessageHandler(const QString &channel) const
{
    return m_handlers.contains(channel);
}

}  // namespace dorvo::engine

#include "dorvo/engine/moc_binary_messenger.cpp"
