#include "reply_watch.h"

namespace dorvo::http::detail {

ReplyWatch::ReplyWatch(QNetworkReply *reply, TimeoutLimits limits, bool hasBody)
    : m_reply(reply)
    , m_limits(limits)
    , m_bodySent(!hasBody)
{
    for (QTimer *timer : {&m_connectTimer, &m_sendTimer, &m_receiveTimer}) {
        timer->setSingleShot(true);
        // Coarse timers fire up to 5 % early; a time-out is a promise about a duration.
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_connectTimer, &QTimer::timeout, this, &ReplyWatch::onConnectTimerExpired);
    connect(&m_sendTimer, &QTimer::timeout, this, [this] { abortWith(ErrorKind::SendTimeout); });
    connect(&m_receiveTimer, &QTimer::timeout, this, [this] { abortWith(ErrorKind::ReceiveTimeout); });
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] { m_opensConnection = true; });
    connect(reply, &QNetworkReply::requestSent, this, &ReplyWatch::onRequestSent);
    if (!hasBody) {
        if (reply->url().scheme() == QLatin1String("https") && m_limits.connect) {
            // The head goes out right after the handshake.
            connect(reply, &QNetworkReply::encrypted, this, &ReplyWatch::onRequestSent);
        } else {
            m_connecting = false;
            m_requestSent = true;
            startReceivingWhenSent();
        }
    }
    if (m_connecting)
        restart(m_connectTimer, m_limits.connect);

    connect(reply, &QNetworkReply::uploadProgress, this, &ReplyWatch::onUploadProgress);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::onAnswer);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::onAnswer);
    connect(reply, &QNetworkReply::finished, this, [this] {
        for (QTimer *timer : {&m_connectTimer, &m_sendTimer, &m_receiveTimer})
            timer->stop();
    });
}

void ReplyWatch::restart(QTimer &timer, const std::optional<std::chrono::milliseconds> &limit)
{
    if (limit)
        timer.start(*limit);
}

void ReplyWatch::abortWith(ErrorKind kind)
{
    if (m_abortReason || !m_reply || m_reply->isFinished())
        return;
    m_abortReason = kind;
    // Queued: aborting finishes the reply at once, which resumes the awaiting coroutine, which
    // destroys this watch while its own slot is still running.
    QMetaObject::invokeMethod(m_reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
}

void ReplyWatch::onConnectTimerExpired()
{
    if (m_bodySent && !m_opensConnection) {
        // A request without a body on a reused TLS connection: no handshake to wait for, and
        // nothing else to tell that it went out. What is left is waiting for the answer.
        leaveConnecting();
        m_requestSent = true;
        startReceivingWhenSent();
        return;
    }
    abortWith(ErrorKind::ConnectTimeout);
}

void ReplyWatch::leaveConnecting()
{
    if (!m_connecting)
        return;
    m_connecting = false;
    m_connectTimer.stop();
    if (!m_bodySent)
        restart(m_sendTimer, m_limits.send);
}

void ReplyWatch::onRequestSent()
{
    m_requestSent = true;
    leaveConnecting();
    startReceivingWhenSent();
}

void ReplyWatch::onUploadProgress(qint64 sent, qint64 total)
{
    if (sent <= 0 || m_bodySent)
        return;
    leaveConnecting();
    if (total > 0 && sent >= total) {
        m_bodySent = true;
        m_sendTimer.stop();
        startReceivingWhenSent();
    } else {
        restart(m_sendTimer, m_limits.send);
    }
}

void ReplyWatch::startReceivingWhenSent()
{
    if (m_receiving || !m_requestSent || !m_bodySent)
        return;
    m_receiving = true;
    restart(m_receiveTimer, m_limits.receive);
}

void ReplyWatch::onAnswer()
{
    // The server may answer before the body is through (an early error status): from here on
    // only the answer's silence counts.
    m_connecting = false;
    m_connectTimer.stop();
    m_sendTimer.stop();
    m_receiving = true;
    restart(m_receiveTimer, m_limits.receive);
}

ReplyPump::ReplyPump(QNetworkReply *reply)
{
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyPump::poke);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyPump::poke);
    connect(reply, &QNetworkReply::finished, this, &ReplyPump::poke);
}

void ReplyPump::poke()
{
    if (m_wakePending || !m_waiter)
        return;
    m_wakePending = true;
    // Queued with this pump as context: if the pump is gone by then, nothing runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_wakePending = false;
            if (auto waiter = std::exchange(m_waiter, {}))
                waiter.resume();
        },
        Qt::QueuedConnection);
}

}  // namespace dorvo::http::detail

#include "moc_reply_watch.cpp"
