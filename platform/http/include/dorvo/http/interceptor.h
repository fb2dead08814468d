#pragma once

#include "dorvo/http/http_error.h"
#include "dorvo/http/request_options.h"
#include "dorvo/http/response.h"

#include <QCoroTask>

#include <optional>

namespace dorvo::http {

/// The outcome of a request handler: go on with the (possibly changed) options, or reject.
struct RequestStep {
    RequestOptions options;
    HttpErrorPtr rejection;  ///< set: fail the request at once, no further handler runs

    static RequestStep next(RequestOptions options) { return {std::move(options), nullptr}; }
    static RequestStep reject(HttpErrorPtr error) { return {{}, std::move(error)}; }
};

/// The outcome of a response handler: go on with the response, or reject it with an error.
struct ResponseStep {
    std::optional<Response> response;
    HttpErrorPtr rejection;

    static ResponseStep next(Response response) { return {std::move(response), nullptr}; }
    static ResponseStep reject(HttpErrorPtr error) { return {std::nullopt, std::move(error)}; }
};

/// The outcome of an error handler: hand the error on to the next handler, or reject with it
/// (no later handler runs and the caller receives that error).
struct ErrorStep {
    HttpErrorPtr error;
    bool stop = false;

    static ErrorStep next(HttpErrorPtr error) { return {std::move(error), false}; }
    static ErrorStep reject(HttpErrorPtr error) { return {std::move(error), true}; }
};

/// One link of a client's interceptor chain. Request handlers run in chain order before the
/// request is sent; response and error handlers run in the same order afterwards.
class Interceptor {
public:
    virtual ~Interceptor() = default;
    /// Sees every request before it is sent; the default passes it on unchanged.
    virtual QCoro::Task<RequestStep> onRequest(RequestOptions options);
    /// Sees every successful response; the default passes it on unchanged.
    virtual QCoro::Task<ResponseStep> onResponse(Response response);
    /// Sees every failure that no earlier handler rejected; the default passes it on.
    virtual QCoro::Task<ErrorStep> onError(HttpErrorPtr error);
};

}  // namespace dorvo::http
