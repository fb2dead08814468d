#pragma once

#include "dorvo/http/response.h"

#include <QByteArray>
#include <QCoroTask>

#include <memory>
#include <optional>

class QNetworkReply;

namespace dorvo::http {

namespace detail {
class ReplyWatch;
class ReplyPump;
}  // namespace detail

/// A successful response whose body is read piece by piece as it arrives (server-sent events).
/// Destroying it cancels the request.
class StreamingResponse {
public:
    /// Takes over a reply whose headers have arrived with a status from 200 to 299.
    StreamingResponse(Response head, QNetworkReply *reply, std::unique_ptr<detail::ReplyWatch> watch,
                      std::unique_ptr<detail::ReplyPump> pump);
    ~StreamingResponse();
    StreamingResponse(const StreamingResponse &) = delete;
    StreamingResponse &operator=(const StreamingResponse &) = delete;

    /// Status, headers and options of the response; its data stays empty.
    const Response &head() const { return m_head; }
    /// The next piece of the body, or nothing once the body has ended. Throws HttpError when the
    /// connection breaks, the receive time-out passes or the request is cancelled.
    QCoro::Task<std::optional<QByteArray>> next();
    /// Cancels the request; a waiting next() then fails with the kind cancelled.
    void cancel();

private:
    Response m_head;
    QNetworkReply *m_reply;
    std::unique_ptr<detail::ReplyWatch> m_watch;
    std::unique_ptr<detail::ReplyPump> m_pump;
    bool m_cancelled = false;
};

}  // namespace dorvo::http
