#include <dorvo/engine/binary_messenger.h>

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
        answered = true;
        if (!sender || !onReply)
            return;
        later(sender.data(), [onReply = onReply, reply] { onReply(reply); });
    }

    ~State()
    {
        if (!answered)
            answer(QByteArray());
    }
};

BinaryReply::BinaryReply(BinaryMessenger *sender, BinaryReplyHandler onReply)
    : state_(std::make_shared<State>())
{
    state_->sender = sender;
    state_->onReply = std::move(onReply);
}

void BinaryReply::operator()(const QByteArray &reply) const
{
    if (!state_)
        return;
    if (state_->answered) {
        qCWarning(lcEngine) << "A channel message was answered twice; the second answer is dropped";
        return;
    }
    state_->answer(reply);
}

bool BinaryReply::answered() const
{
    return state_ && state_->answered;
}

BinaryMessenger::BinaryMessenger(QObject *parent) : QObject(parent) {}

BinaryMessenger::~BinaryMessenger() = default;

void BinaryMessenger::link(BinaryMessenger &first, BinaryMessenger &second)
{
    first.peer_ = &second;
    second.peer_ = &first;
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
    if (!onOwnThread("send"))
        return;
    QPointer<BinaryMessenger> self(this);
    QPointer<BinaryMessenger> peer(peer_);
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
    const BinaryMessageHandler handler = handlers_.value(channel);
    BinaryReply reply(sender.data(), onReply);
    if (!handler) {
        reply(QByteArray());
        return;
    }
    try {
        handler(message, reply);
    } catch (const std::exception &error) {
        qCCritical(lcEngine) << "Handler of channel" << channel << "threw:" << error.what();
    } catch (...) {
        qCCritical(lcEngine) << "Handler of channel" << channel << "threw";
    }
}

void BinaryMessenger::setMessageHandler(const QString &channel, BinaryMessageHandler handler)
{
    if (!onOwnThread("setMessageHandler"))
        return;
    if (handler)
        handlers_.insert(channel, std::move(handler));
    else
        handlers_.remove(channel);
}

bool BinaryMessenger::hasMessageHandler(const QString &channel) const
{
    return handlers_.contains(channel);
}

}  // namespace dorvo::engine
