#include "dorvo/http/streaming_response.h"

#include "dorvo/http/http_error.h"
#include "transport.h"

#include <QNetworkReply>

namespace dorvo::http {

namespace {

// A free function holding the exchange: a reader may still be waiting when the response is
// dropped, and it must then wake to the cancel rather than to a destroyed object.
QCoro::Task<std::optional<QByteArray>> readNext(std::shared_ptr<detail::Exchange> exchange)
{
    for (;;) {
        QNetworkReply &reply = exchange->reply();
        if (reply.bytesAvailable() > 0)
            co_return reply.readAll();
        if (auto error = exchange->failure())
            throw *error;
        if (reply.isFinished())
            co_return std::nullopt;
        co_await exchange->next();
    }
}

}  // namespace

StreamingResponse::StreamingResponse(Response head, std::shared_ptr<detail::Exchange> exchange,
                                     ScopeToken scope)
    : m_head(std::move(head))
    , m_exchange(std::move(exchange))
    , m_scope(std::move(scope))
{
}

StreamingResponse::~StreamingResponse()
{
    m_exchange->cancel();
}

void StreamingResponse::cancel()
{
    m_exchange->cancel();
}

ScopedTask<std::optional<QByteArray>> StreamingResponse::next()
{
    return ScopedTask<std::optional<QByteArray>>(readNext(m_exchange), m_scope);
}

}  // namespace dorvo::http
