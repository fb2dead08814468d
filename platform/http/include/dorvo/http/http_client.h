#pragma once

#include "dorvo/http/http_error.h"
#include "dorvo/http/interceptor.h"
#include "dorvo/http/request_options.h"
#include "dorvo/http/response.h"
#include "dorvo/http/streaming_response.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <vector>

class QNetworkAccessManager;
class QObject;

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

    /// Options for `path` with the base options applied; the request's own fields are left empty.
    RequestOptions compose(RequestOptions request) const;

    /// Sends a request through the chain and completes with the response or throws HttpError
    /// (or a subclass). When `owner` is given the request is cancelled once the owner is destroyed.
    QCoro::Task<Response> send(RequestOptions request, QObject *owner = nullptr) const;

    /// Sends a request through the chain and completes once the headers of a successful answer
    /// have arrived; the body is then read from the result. An error status is read whole and
    /// goes through the error handlers like any failed request.
    QCoro::Task<std::unique_ptr<StreamingResponse>> openStream(RequestOptions request, QObject *owner = nullptr) const;

private:
    BaseOptions m_base;
    QPointer<QNetworkAccessManager> m_manager;
    std::vector<std::shared_ptr<Interceptor>> m_interceptors;
};

}  // namespace dorvo::http
