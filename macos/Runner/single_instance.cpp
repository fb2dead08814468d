/*
 * Carries a URL from a new launch to the client already running, as one line each way over a local
 * socket. The sending side, handOff(), uses blocking waits and needs no event loop, while the
 * receiving side runs from socket signals once listen() has succeeded. Both sides must agree on
 * the server name and on the two answer lines below.
 */
#include "single_instance.h"

#include <dorvo/plugins/url_inbox.h>

#include <QDir>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

namespace dorvo::runner {

Q_LOGGING_CATEGORY(lcSingleInstance, "dorvo.runner.single_instance")

namespace {

const QByteArray kAccepted = QByteArrayLiteral("ok\n");
const QByteArray kRefused = QByteArrayLiteral("refused\n");

}  // namespace

QString SingleInstance::defaultServerName()
{
    // The runtime directory belongs to the user alone (Qt checks its owner and mode), so nobody
    // else can put a socket of their own at this name and collect the redirects.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/dorvo-%1").arg(::getuid());
}

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent), m_serverName(std::move(serverName))
{
    // Must be set before listen(), which creates the socket with these access rights.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::Handoff SingleInstance::handOff(const QUrl &url, std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(static_cast<int>(timeout.count())))
        return Handoff::NoInstance;
    // Encoding leaves no raw newline inside the URL, so the one added here marks its end.
    socket.write(url.toEncoded() + '\n');
    if (!socket.waitForBytesWritten(static_cast<int>(timeout.count()))) {
        qCWarning(lcSingleInstance) << "The running client did not read the handed URL:" << socket.errorString();
        return Handoff::Failed;
    }
    // An answer may arrive in pieces; the loop ends at a full line, a timeout or a closed
    // connection.
    while (!socket.canReadLine() && socket.waitForReadyRead(static_cast<int>(timeout.count()))) {
    }
    // The accepted answer is three bytes and the read allows four, so a refusal is cut short and
    // compares unequal, as does the empty result after a timeout.
    if (socket.readLine(kAccepted.size() + 1) != kAccepted) {
        qCWarning(lcSingleInstance) << "The running client did not take the handed URL";
        return Handoff::Failed;
    }
    return Handoff::Delivered;
}

bool SingleInstance::listen()
{
    // The probe has to come before removeServer(), which would otherwise take the socket away from
    // a client that is still listening.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(500)) {
        probe.abort();
        qCInfo(lcSingleInstance) << "Another client receives the desktop's URLs";
        return false;
    }
    // Nothing answers on the name: a socket file there was left by a client that died.
    QLocalServer::removeServer(m_serverName);
    if (!m_server.listen(m_serverName)) {
        qCWarning(lcSingleInstance) << "Cannot receive URLs from later launches:" << m_server.errorString();
        return false;
    }
    return true;
}

void SingleInstance::accept()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        // Deleting the socket also cancels its timeout and read handler, as it is the context or
        // sender of both.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its line is dropped.
        QTimer::singleShot(kPeerTimeout, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // The URL and its line end.
            constexpr qsizetype kLimit = plugins::UrlInbox::kMaxUrlLength + 1;
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kLimit) {
                    qCWarning(lcSingleInstance) << "Dropping a handed URL longer than the limit";
                    socket->abort();
                }
                return;
            }
            // A line over this size comes back without its newline, which the next check detects.
            QByteArray line = socket->readLine(kLimit + 1);
            if (!line.endsWith('\n')) {
                qCWarning(lcSingleInstance) << "Dropping a handed URL longer than the limit";
                socket->abort();
                return;
            }
            line.chop(1);
            const QUrl url = QUrl::fromEncoded(line.trimmed(), QUrl::StrictMode);
            const bool accepted = plugins::UrlInbox::accepts(url);
            socket->write(accepted ? kAccepted : kRefused);
            // Closing waits for pending bytes, so the answer still goes out.
            socket->disconnectFromServer();
            if (accepted)
                emit urlReceived(url);
            else
                qCWarning(lcSingleInstance) << "Refusing a handed URL that is not the client's";
        });
    }
}

}  // namespace dorvo::runner

#include "moc_single_instance.cpp"
