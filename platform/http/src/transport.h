#pragma once

#include "dorvo/http/http_error.h"
#include "dorvo/http/request_options.h"
#include "dorvo/http/request_scope.h"
#include "dorvo/http/response.h"
#include "dorvo/http/streaming_response.h"
#include "reply_watch.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

namespace dorvo::http::detail {

/// What follows the head of a request: bytes (none for an empty array) or a multipart form
/// whose files are read from disk while it is sent.
struct Payload {
    QByteArray bytes;
    std::unique_ptr<QHttpMultiPart> multipart;
};

/// One request on the wire, whatever its body and however its answer is read: the one place
/// that starts a reply, ties it to its scope, enforces its time-outs and names its failure.
class Exchange {
public:
    /// Starts the request. Throws HttpError: cancelled when the scope has already ended, unknown
    /// when the URL or the body cannot be used.
    Exchange(QNetworkAccessManager &manager, const RequestOptions &options, Payload payload, const ScopeToken &scope);
    /// Aborts a reply that is still running.
    ~Exchange();
    Exchange(const Exchange &) = delete;
    Exchange &operator=(const Exchange &) = delete;

    QNetworkReply &reply() const { return *m_reply; }
    const RequestOptions &options() const { return m_options; }

    /// Waits for the next sign of the reply: headers, body bytes or its end.
    ReplyPump::Next next() { return m_pump->next(); }
    /// Waits until the status line has arrived or the reply has ended.
    QCoro::Task<void> untilHeaders();
    /// Waits until the reply has ended.
    QCoro::Task<void> untilFinished();
    /// Aborts the reply on the next turn of the event loop; it then fails as cancelled.
    void cancel();

    /// Why the reply cannot give a usable answer, if so: a time-out, a cancel (our own, the
    /// scope's end), a refused certificate or a broken connection. A reply still running with no
    /// such reason has none.
    std::optional<HttpError> failure() const;
    /// Status, headers and body of a finished reply; throws its failure, or a bad response for a
    /// status outside 200 to 299 (keeping the response), or unknown for an unreadable JSON body.
    Response read() const;
    /// Status and headers of a reply whose status line has arrived; data stays empty.
    Response head() const;

private:
    RequestOptions m_options;
    ScopeToken m_scope;
    QNetworkReply *m_reply = nullptr;
    ReplyWatch *m_watch = nullptr;  // child of the reply
    ReplyPump *m_pump = nullptr;    // child of the reply
    bool m_cancelled = false;
};

/// Sends one request and reads its whole answer; throws HttpError on every failure.
QCoro::Task<Response> transmit(QPointer<QNetworkAccessManager> manager, RequestOptions options, ScopeToken scope);

/// Sends one request and completes once a 2xx status line has arrived; any other outcome throws
/// HttpError like transmit (an error answer is read whole first).
QCoro::Task<std::unique_ptr<StreamingResponse>> openStreamTransport(QPointer<QNetworkAccessManager> manager,
                                                                    RequestOptions options, ScopeToken scope);

}  // namespace dorvo::http::detail
