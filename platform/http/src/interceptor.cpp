/*
 * Gives every handler a pass-through default, so an interceptor overrides only the steps it needs
 * and the chain continues through the others.
 */
#include "dorvo/http/interceptor.h"

namespace dorvo::http {

QCoro::Task<RequestStep> Interceptor::onRequest(RequestOptions options)
{
    co_return RequestStep::next(std::move(options));
}

QCoro::Task<ResponseStep> Interceptor::onResponse(Response response)
{
    co_return ResponseStep::next(std::move(response));
}

QCoro::Task<ErrorStep> Interceptor::onError(HttpErrorPtr error)
{
    co_return ErrorStep::next(std::move(error));
}

}  // namespace dorvo::http
