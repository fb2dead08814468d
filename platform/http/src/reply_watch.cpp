#include "reply_watch.h"

#include <algorithm>

namespace dorvo::http::detail {

ReplyWatch::ReplyWatch(QNetworkReply *reply, std::optional<std::chrono::milliseconds> connectTimeout,
                       std::optional<std::chrono::milliseconds> sendTimeout,
                       std::optional<std::chrono::milliseconds> receiveTimeout, QObject *owner)
    : m_reply(reply)
    , m_receiveTimeout(receiveTimeout)
{
    for (QTimer *timer : {&m_connectTimer, &m_sendTimer, &m_receiveTimer, &m_probeTimer})
        timer->setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &ReplyWatch::probeConnection);
    connect(&m_probeTimer, &QTimer::timeout, this, [this] { abortWith(ErrorKind::ConnectTimeout); });
    connect(&m_sendTimer, &QTimer::timeout, this, [this] { abortWith(ErrorKind::SendTimeout); });
    connect(&m_receiveTimer, &QTimer::timeout, this, [this] { abortWith(ErrorKind::ReceiveTimeout); });
    if (connectTimeout) {
        m_connectTimer.start(*connectTimeout);
        m_probeTimer.setInterval(std::clamp(*connectTimeout, std::chrono::milliseconds(100),
                                            std::chrono::milliseconds(2000)));
    }
    if (sendTimeout)
        m_sendTimer.start(*sendTimeout);
    if (receiveTimeout)
        m_receiveTimer.start(*receiveTimeout);

    connect(reply, &QNetworkReply::encrypted, this, [this] { m_connectTimer.stop(); });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        // Body bytes flowing means the connection stands.
        if (sent > 0)
            m_connectTimer.stop();
        if (sent == total)
            m_sendTimer.stop();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::onActivity);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::onActivity);
    connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::onActivity);
    connect(reply, &QNetworkReply::finished, this, [this] {
        for (QTimer *timer : {&m_connectTimer, &m_sendTimer, &m_receiveTimer, &m_probeTimer})
            timer->stop();
    });
    if (owner)
        connect(owner, &QObject::destroyed, this, [this] { abortWith(ErrorKind::Cancelled); });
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

void ReplyWatch::onActivity()
{
    m_connectTimer.stop();
    m_probeTimer.stop();
    m_sendTimer.stop();
    if (m_receiveTimeout)
        m_receiveTimer.start(*m_receiveTimeout);
}

void ReplyWatch::probeConnection()
{
    if (!m_reply || m_probe)
        return;
    const QUrl url = m_reply->url();
    m_probe = new QTcpSocket(this);
    connect(m_probe, &QTcpSocket::connected, this, [this] {
        // The server takes connections: what is left is waiting for the answer.
        m_probeTimer.stop();
        m_probe->abort();
    });
    connect(m_probe, &QTcpSocket::errorOccurred, this, [this] {
        if (m_probeTimer.isActive()) {
            m_probeTimer.stop();
            abortWith(ErrorKind::ConnectTimeout);
        }
    });
    m_probeTimer.start();
    m_probe->connectToHost(url.host(), static_cast<quint16>(url.port(url.scheme() == "https" ? 443 : 80)));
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
