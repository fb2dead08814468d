/*
 * Takes a request from the caller's options to a response, an open stream or a thrown HttpError.
 * The client fills gaps in the options from its base options, then hands a copied chain to a
 * coroutine that runs the request handlers, the transport and finally either the response or the
 * error handlers. Plain and streamed requests share the first and last of these steps and differ
 * in how the answer is read. What the caller awaits is guarded by its scope, and the same scope's
 * token goes down to the transport.
 */
#include "dorvo/http/http_client.h"

#include "transport.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QUrl>

#include <atomic>
#include <stdexcept>

namespace dorvo::http {

namespace {

// Holds the last number given out. It is incremented before use, so the first request gets 1 and 0
// means that none has started.
std::atomic<std::uint64_t> g_sequence{0};

// What a running request keeps of its client. The interceptors are co-owned, while the manager is
// only watched: the pointer turns null if the manager is destroyed first.
struct Chain {
    QPointer<QNetworkAccessManager> manager;
    std::vector<std::shared_ptr<Interceptor>> interceptors;
};

// Request handlers in chain order; a rejection fails the request before anything is sent, and
// no error handler sees it.
QCoro::Task<RequestOptions> runRequestHandlers(const Chain &chain, RequestOptions options)
{
    // The number is taken before the first handler runs, so a request held up in a handler keeps
    // its early place in the order.
    options.sequence = ++g_sequence;
    for (const auto &interceptor : chain.interceptors) {
        RequestStep step = co_await interceptor->onRequest(std::move(options));
        if (step.rejection)
            step.rejection->raise();
        options = std::move(step.options);
    }
    co_return options;
}

// Error handlers in chain order until one rejects; always ends by throwing the resulting error.
QCoro::Task<void> raiseThroughErrorHandlers(const Chain &chain, HttpErrorPtr error)
{
    for (const auto &interceptor : chain.interceptors) {
        ErrorStep step = co_await interceptor->onError(error);
        // The handler's error is taken over before the stop flag is read, so a rejecting handler
        // decides what the caller receives.
        error = std::move(step.error);
        if (step.stop)
            break;
    }
    error->raise();
}

QCoro::Task<Response> runChain(Chain chain, RequestOptions options, ScopeToken scope)
{
    // This stands outside the try block below, which is why a rejected request skips the error
    // handlers.
    options = co_await runRequestHandlers(chain, std::move(options));

    HttpErrorPtr error;
    std::optional<Response> response;
    try {
        response = co_await detail::transmit(chain.manager, options, scope);
    } catch (const HttpError &failure) {
        // Nobody waits for the request of an ended scope: the error handlers have nothing to tell.
        if (!scope->alive())
            throw;
        // A co_await is not allowed inside a catch block, so the error is kept and its handlers
        // run further down. clone() preserves the derived type, which a copy made through the base
        // reference would cut off.
        error = failure.clone();
    }

    if (response) {
        // Each handler gets what the one before it returned. A rejection here is thrown directly
        // to the caller, past the error handlers.
        for (const auto &interceptor : chain.interceptors) {
            ResponseStep step = co_await interceptor->onResponse(std::move(*response));
            if (step.rejection)
                step.rejection->raise();
            response = std::move(step.response);
        }
        co_return std::move(*response);
    }

    co_await raiseThroughErrorHandlers(chain, std::move(error));
    // The call above ends by throwing; this line only closes a path that would otherwise leave the
    // coroutine without a value.
    throw std::logic_error("unreachable");
}

QCoro::Task<std::unique_ptr<StreamingResponse>> runStreamChain(Chain chain, RequestOptions options,
                                                              ScopeToken scope)
{
    options = co_await runRequestHandlers(chain, std::move(options));

    HttpErrorPtr error;
    std::unique_ptr<StreamingResponse> stream;
    try {
        stream = co_await detail::openStreamTransport(chain.manager, options, scope);
    } catch (const HttpError &failure) {
        if (!scope->alive())
            throw;
        error = failure.clone();
    }
    if (stream) {
        for (const auto &interceptor : chain.interceptors) {
            // Handlers see a copy of the head and their returned response is not used: they can
            // refuse a stream but not alter it. After a rejection the unwinding destroys the
            // stream, which cancels the request.
            ResponseStep step = co_await interceptor->onResponse(stream->head());
            if (step.rejection)
                step.rejection->raise();
        }
        co_return stream;
    }
    co_await raiseThroughErrorHandlers(chain, std::move(error));
    throw std::logic_error("unreachable");
}

}  // namespace

std::uint64_t lastDispatchedSequence()
{
    return g_sequence.load();
}

QNetworkAccessManager &sharedNetworkAccessManager()
{
    // The manager is a child of the application object and dies with it. The QPointer then reads
    // as null, so a later call creates a new manager instead of returning a dangling one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *manager;
}

HttpClient::HttpClient(BaseOptions options, QNetworkAccessManager *manager)
    : m_base(std::move(options))
    , m_manager(manager ? manager : &sharedNetworkAccessManager())
{
}

void HttpClient::setBaseUrl(const QString &url)
{
    if (!url.isEmpty()) {
        // A text such as "/v1" parses as a valid relative URL, so the host is checked as well.
        // Throwing before the assignment leaves the previous base URL in place.
        const QUrl parsed(url, QUrl::StrictMode);
        if (!parsed.isValid() || parsed.host().isEmpty())
            throw std::invalid_argument("Invalid argument (baseUrl): Must be a valid URL on platforms other than Web.");
    }
    m_base.baseUrl = url;
}

void HttpClient::setBaseHeader(const QByteArray &name, const QByteArray &value)
{
    m_base.headers.set(name, value);
}

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor)
{
    m_interceptors.push_back(std::move(interceptor));
}

RequestOptions HttpClient::compose(RequestOptions request) const
{
    if (request.baseUrl.isEmpty())
        request.baseUrl = m_base.baseUrl;
    Headers merged = m_base.headers;
    // Base headers go in first, so the request's own value wins under the same name.
    for (const auto &[name, value] : request.headers.entries())
        merged.set(name, value);
    request.headers = std::move(merged);
    // With a base of 30 s, an empty value becomes 30 s, 5 s stays 5 s, and kTimeoutOff becomes
    // empty, which means no time-out from here on.
    const auto inherit = [](std::optional<std::chrono::milliseconds> &own,
                             const std::optional<std::chrono::milliseconds> &base) {
        if (!own)
            own = base;
        else if (*own == kTimeoutOff)
            own.reset();
    };
    inherit(request.connectTimeout, m_base.connectTimeout);
    inherit(request.receiveTimeout, m_base.receiveTimeout);
    inherit(request.sendTimeout, m_base.sendTimeout);
    // The client's setting replaces whatever the request carried.
    request.followRedirects = m_base.followRedirects;
    return request;
}

// The options are composed during this call, not when the task is awaited, so later changes to the
// base options do not reach this request.
QCoro::Task<Response> HttpClient::run(RequestOptions request, ScopeToken scope) const
{
    // The chain is copied so that a client dropped while the request runs does not take the
    // request's interceptors with it.
    return runChain(Chain{m_manager, m_interceptors}, compose(std::move(request)), std::move(scope));
}

ScopedTask<Response> HttpClient::send(RequestOptions request, RequestScope &scope) const
{
    return scope.guard(run(std::move(request), scope.token()));
}

ScopedTask<std::unique_ptr<StreamingResponse>> HttpClient::openStream(RequestOptions request, RequestScope &scope) const
{
    return scope.guard(runStreamChain(Chain{m_manager, m_interceptors}, compose(std::move(request)), scope.token()));
}

}  // namespace dorvo::http
