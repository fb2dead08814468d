#pragma once

#include "dorvo/http/http_error.h"
#include "dorvo/http/interceptor.h"
#include "dorvo/http/request_options.h"
#include "dorvo/http/request_scope.h"
#include "dorvo/http/response.h"
#include "dorvo/http/streaming_response.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace dorvo::http {

/// The process-wide network access manager: created on first use on the calling (UI) thread and
/// kept for the life of the process, since short-lived managers break in-flight coroutines.
QNetworkAccessManager &sharedNetworkAccessManager();

/// The dispatch sequence of the most recent request sent by any client of the process.
std::uint64_t lastDispatchedSequence();

/// An HTTP client over Qt Network with base options and an interceptor chain.
class HttpClient {
public:
    /// A client sending through `manager` (the shared one when null).
    explicit HttpClient(BaseOptions options = {}, QNetworkAccessManager *manager = nullptr);

    /// The options every request starts from.
    const BaseOptions &baseOptions() const { return m_base; }
    /// Sets the base URL; accepts the empty text or a URL with a host, else throws
    /// std::invalid_argument ("baseUrl": "Must be a valid URL on platforms other than Web.").
    void setBaseUrl(const QString &url);
    /// Sets one base header (for example a fixed "Authorization").
    void setBaseHeader(const QByteArray &name, const QByteArray &value);
    /// Appends an interceptor to the chain.
    void addInterceptor(std::shared_ptr<Interceptor> interceptor);
    /// The interceptors in chain order.
    const std::vector<std::shared_ptr<Interceptor>> &interceptors() const { return m_interceptors; }

    /// The request with the base options applied: base URL, base headers under its own, and
    /// time-outs it leaves empty (kTimeoutOff becomes empty, that is none).
    RequestOptions compose(RequestOptions request) const;

    /// Sends a request of `scope` through the chain and completes with the response or throws
    /// HttpError (or a subclass). Once the scope has ended, the request is aborted (or never
    /// sent) and the awaiting coroutine is never resumed.
    ScopedTask<Response> send(RequestOptions request, RequestScope &scope) const;

    /// Sends a request of `scope` through the chain and completes once the headers of a
    /// successful answer have arrived; the body is then read from the result. An error status is
    /// read whole and goes through the error handlers like any failed request.
    ScopedTask<std::unique_ptr<StreamingResponse>> openStream(RequestOptions request, RequestScope &scope) const;

    /// send() without the guard, for layers that add steps of their own (reading an endpoint's
    /// result) and guard the whole with the same scope.
    QCoro::Task<Response> run(RequestOptions request, ScopeToken scope) const;

private:
    BaseOptions m_base;
    QPointer<QNetworkAccessManager> m_manager;
    std::vector<std::shared_ptr<Interceptor>> m_interceptors;
};

}  // namespace dorvo::http
