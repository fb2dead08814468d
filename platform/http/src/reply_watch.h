#pragma once

#include "dorvo/http/http_error.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <optional>

namespace dorvo::http::detail {

/// The time-outs of one reply, empty where there is none.
struct TimeoutLimits {
    std::optional<std::chrono::milliseconds> connect;
    std::optional<std::chrono::milliseconds> send;
    std::optional<std::chrono::milliseconds> receive;
};

/// Enforces the time-outs of one reply from the reply's own signals, whatever proxy or TLS route
/// it takes, and remembers which one aborted it.
///
/// Connect: from the start until the first of requestSent or upload progress (Qt 6.4 emits
/// requestSent after the first 16 KiB of a large body, so it cannot mark the end of sending).
/// Send: silence between upload progress signals until the final one. Receive: starts at the
/// later of requestSent and the final upload progress; every sign of the answer restarts it.
///
/// Qt 6.4 emits neither requestSent nor upload progress for a request without a body. Over TLS
/// the end of the handshake (encrypted) stands in for requestSent, and a connect time-out is only
/// reported when a new connection was being opened (socketStartedConnecting; a reused connection
/// has no connect phase). Over plain http nothing marks the connection, so there the receive
/// time-out covers the whole wait from the start.
class ReplyWatch : public QObject {
    Q_OBJECT
public:
    /// Watches `reply`; `hasBody` tells whether a body follows the request head.
    ReplyWatch(QNetworkReply *reply, TimeoutLimits limits, bool hasBody);

    /// Why the reply was aborted by a time-out, if it was.
    std::optional<ErrorKind> abortReason() const { return m_abortReason; }

private:
    void abortWith(ErrorKind kind);
    void onRequestSent();
    void onConnectTimerExpired();
    void onUploadProgress(qint64 sent, qint64 total);
    void onAnswer();
    void leaveConnecting();
    void startReceivingWhenSent();
    static void restart(QTimer &timer, const std::optional<std::chrono::milliseconds> &limit);

    QPointer<QNetworkReply> m_reply;
    TimeoutLimits m_limits;
    QTimer m_connectTimer;
    QTimer m_sendTimer;
    QTimer m_receiveTimer;
    bool m_connecting = true;
    bool m_opensConnection = false;
    bool m_requestSent = false;
    bool m_bodySent;
    bool m_receiving = false;
    std::optional<ErrorKind> m_abortReason;
};

/// Lets one coroutine wait for the next sign of life of a reply (headers, body bytes, the end).
///
/// QCoro's signal awaiter queues one resumption per emission, and a reply emits several signals
/// in a row; a second queued resumption would run after its awaiter is gone. Here every burst of
/// signals wakes the waiter once, on the next turn of the event loop.
class ReplyPump : public QObject {
    Q_OBJECT
public:
    explicit ReplyPump(QNetworkReply *reply);

    /// Awaitable: resumes after the reply's next signal.
    struct Next {
        ReplyPump *pump;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { pump->m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    /// Waits for the next change: headers arrived, body bytes are available, or the reply finished.
    Next next() { return Next{this}; }
    /// Forgets the waiting coroutine: its owner is going away and must not be resumed.
    void forget() { m_waiter = {}; }

private:
    void poke();

    std::coroutine_handle<> m_waiter;
    bool m_wakePending = false;
};

}  // namespace dorvo::http::detail
