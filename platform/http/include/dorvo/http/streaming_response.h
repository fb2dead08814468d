#pragma once

#include "dorvo/http/request_scope.h"
#include "dorvo/http/response.h"

#include <QByteArray>
#include <QCoroTask>

#include <memory>
#include <optional>

namespace dorvo::http {

namespace detail {
class Exchange;
}  // namespace detail

/// A successful response whose body is read piece by piece as it arrives (server-sent events).
/// Destroying it cancels the request; so does the end of the scope it was opened in.
class StreamingResponse {
public:
    /// Takes over an exchange whose status line (200 to 299) has arrived.
    StreamingResponse(Response head, std::shared_ptr<detail::Exchange> exchange, ScopeToken scope);
    ~StreamingResponse();
    StreamingResponse(const StreamingResponse &) = delete;
    StreamingResponse &operator=(const StreamingResponse &) = delete;

    /// Status, headers and options of the response; its data stays empty.
    const Response &head() const { return m_head; }
    /// The next piece of the body, or nothing once the body has ended. Throws HttpError when the
    /// connection breaks, the receive time-out passes or the request is cancelled; never resumes
    /// its awaiter once the scope has ended.
    ScopedTask<std::optional<QByteArray>> next();
    /// Cancels the request; a waiting next() then fails with the kind cancelled.
    void cancel();

private:
    Response m_head;
    std::shared_ptr<detail::Exchange> m_exchange;
    ScopeToken m_scope;
};

}  // namespace dorvo::http
