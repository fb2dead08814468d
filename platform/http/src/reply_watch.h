#pragma once

#include "dorvo/http/http_error.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <optional>

namespace dorvo::http::detail {

/// Enforces the time-outs of one reply and remembers why it was aborted.
///
/// Qt Network reports neither when the connection stands nor when the request has been written,
/// so the phases are inferred: the receive time-out measures silence from the start (any byte of
/// the answer restarts it); when the connect time-out runs out before any answer, a probe
/// connection to the same host tells a server that cannot be reached (connect time-out) from one
/// that is merely slow to answer (left to the receive time-out).
class ReplyWatch : public QObject {
    Q_OBJECT
public:
    ReplyWatch(QNetworkReply *reply, std::optional<std::chrono::milliseconds> connectTimeout,
               std::optional<std::chrono::milliseconds> sendTimeout,
               std::optional<std::chrono::milliseconds> receiveTimeout, QObject *owner);

    /// Why the reply was aborted by us, if it was.
    std::optional<ErrorKind> abortReason() const { return m_abortReason; }

private:
    void abortWith(ErrorKind kind);
    void onActivity();
    void probeConnection();

    QPointer<QNetworkReply> m_reply;
    QTimer m_connectTimer;
    QTimer m_sendTimer;
    QTimer m_receiveTimer;
    QTimer m_probeTimer;
    QTcpSocket *m_probe = nullptr;
    std::optional<std::chrono::milliseconds> m_receiveTimeout;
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

private:
    void poke();

    std::coroutine_handle<> m_waiter;
    bool m_wakePending = false;
};

}  // namespace dorvo::http::detail
