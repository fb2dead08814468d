#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>

namespace dorvo::runner {

/// Makes the first running client the one that URLs from the desktop reach: it listens on a local
/// socket only its user can open, and a later launch with such a URL hands the URL over and ends.
///
/// The wire form is the URL's encoded text and a newline; the listener answers "ok" and a newline
/// once it took the URL. Only URLs the inbox accepts (its two schemes, bounded length) are taken.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    /// How handing a URL to a running instance went.
    enum class Handoff {
        Delivered,   ///< a running instance took the URL
        NoInstance,  ///< nothing listens: this launch is the first
        Failed,      ///< an instance listens but did not take the URL in time
    };

    /// How long a peer may take to send its URL before the listener drops it.
    static constexpr std::chrono::milliseconds kPeerTimeout{5000};

    /// "<user's runtime directory>/dorvo-<uid>": private to the user, one per user.
    static QString defaultServerName();

    /// A single-instance guard on the socket `serverName` (a name or a full path).
    explicit SingleInstance(QString serverName, QObject *parent = nullptr);

    /// Hands `url` to the instance listening on the socket, waiting at most `timeout` for its
    /// answer. Blocks: meant for the start of a launch, before the event loop runs.
    Handoff handOff(const QUrl &url, std::chrono::milliseconds timeout = std::chrono::seconds(3));
    /// Starts listening, replacing a stale socket left by a client that died. False when another
    /// instance already listens or the socket cannot be made.
    bool listen();
    /// The socket's full path while listening.
    QString fullServerName() const { return m_server.fullServerName(); }

signals:
    /// A later launch handed over `url` (already checked by the inbox's rules).
    void urlReceived(const QUrl &url);

private:
    void accept();

    QString m_serverName;
    QLocalServer m_server;
};

}  // namespace dorvo::runner
