#include "chat_stream_connection.h"

#include <dorvo/api/client/api_client.h>
#include <dorvo/api/serialization/chat_codecs.h>
#include <dorvo/api/serialization/registry.h>
#include <dorvo/shell/app_logger.h>

#include <QTimer>

namespace dorvo::chat::detail {

namespace {

http::RequestOptions streamRequest(const api::ChatStreamRequestDto &request)
{
    http::RequestOptions options;
    options.method = "POST";
    options.path = QStringLiteral("/chat");
    options.headers.set("Accept", "text/event-stream");
    options.headers.set("Cache-Control", "no-cache");
    options.headers.set("Content-Type", "application/json");
    options.body = api::apiJsonSerializers().serialize(request);
    // The assistant may think or call tools for minutes without a byte; the connect time-out
    // stays the client's.
    options.receiveTimeout = http::kTimeoutOff;
    return options;
}

void logDecodeFailure(const QString &message)
{
    shell::appLogger().error(message);
}

}  // namespace

ChatStreamConnection::ChatStreamConnection(Private, std::shared_ptr<http::HttpClient> http,
                                           std::shared_ptr<ChatStreamCancelHandle> handle, http::RequestOptions options,
                                           ChatStreamListener listener, ChatStreamOptions streamOptions)
    : m_http(std::move(http))
    , m_handle(std::move(handle))
    , m_options(std::move(options))
    , m_listener(std::move(listener))
    , m_pipeline(
          streamOptions, [this](api::ChatStreamEventDto &&event) { deliverEvent(std::move(event)); }, &logDecodeFailure)
    , m_scope(std::make_unique<http::RequestScope>())
    , m_context(std::make_unique<QObject>())
{
}

ChatStreamConnection::~ChatStreamConnection() = default;

std::shared_ptr<ChatStreamConnection> ChatStreamConnection::start(const api::ApiClient &apiClient,
                                                                  std::shared_ptr<ChatStreamCancelHandle> cancelHandle,
                                                                  const api::ChatStreamRequestDto &request,
                                                                  ChatStreamListener listener, ChatStreamOptions options)
{
    if (!cancelHandle)
        cancelHandle = std::make_shared<ChatStreamCancelHandle>();
    auto connection = std::make_shared<ChatStreamConnection>(Private{}, apiClient.httpClient(), cancelHandle,
                                                             streamRequest(request), std::move(listener), options);
    std::weak_ptr<ChatStreamConnection> weak = connection;
    cancelHandle->listen([weak](const std::optional<QString> &reason) {
        if (auto self = weak.lock())
            self->onReason(reason);
    });
    QTimer::singleShot(0, connection->m_context.get(), [weak] {
        if (auto self = weak.lock())
            self->begin();
    });
    return connection;
}

void ChatStreamConnection::begin()
{
    if (over())
        return;
    [[maybe_unused]] auto running = read(shared_from_this());
}

QCoro::Task<void> ChatStreamConnection::read(std::shared_ptr<ChatStreamConnection> self)
{
    // Once the scope ends (cancel, listener gone) no await below resumes: this frame is freed
    // with whatever it holds.
    std::exception_ptr failure;
    try {
        const std::unique_ptr<http::StreamingResponse> response =
            co_await self->m_http->openStream(self->m_options, *self->m_scope);
        for (;;) {
            const std::optional<QByteArray> piece = co_await response->next();
            if (self->over())
                co_return;
            if (!piece)
                break;
            self->m_pipeline.feed(std::string_view(piece->constData(), static_cast<std::size_t>(piece->size())));
            if (self->over())
                co_return;
        }
        self->m_pipeline.finish();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self->over())
        self->finish(failure);
}

void ChatStreamConnection::deliverEvent(api::ChatStreamEventDto &&event)
{
    if (over())
        return;
    // The listener may drop its subscription, and with it this connection, while it runs.
    const auto keep = shared_from_this();
    if (m_listener.onEvent)
        m_listener.onEvent(event);
    if (over())
        m_pipeline.stop();
}

void ChatStreamConnection::onReason(const std::optional<QString> &reason)
{
    if (m_finished || m_cancelling)
        return;
    m_cancelling = true;
    m_pipeline.stop();
    // Ending the scope aborts the reply on a later turn; the reading coroutine is never resumed.
    m_scope.reset();
    if (!m_listening)
        return;
    // The same error the HTTP client gives a cancelled request, with the reason as its cause.
    const http::HttpError error(http::ErrorKind::Cancelled, m_http->compose(m_options), std::nullopt,
                                reason.value_or(QStringLiteral("SSE cancelled")).toStdString(),
                                "The request was cancelled.");
    QTimer::singleShot(0, m_context.get(), [this, failure = std::make_exception_ptr(error)] {
        m_cancelling = false;
        finish(failure);
    });
}

void ChatStreamConnection::listenerLeft()
{
    if (!m_listening)
        return;
    const auto keep = shared_from_this();
    m_listening = false;
    m_pipeline.stop();
    if (!m_finished)
        m_handle->cancel(QStringLiteral("listener cancelled stream"));
    // Whatever the handle did (it may have been cancelled before), nothing of the request stays.
    m_scope.reset();
    m_handle->listen({});
    releaseListenerLater();
}

void ChatStreamConnection::finish(std::exception_ptr error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_pipeline.stop();
    m_scope.reset();
    m_handle->listen({});
    const auto keep = shared_from_this();
    if (m_listening && error && m_listener.onError)
        m_listener.onError(error);
    if (m_listening && m_listener.onDone)
        m_listener.onDone();
    releaseListenerLater();
}

void ChatStreamConnection::releaseListenerLater()
{
    // Not now: this may run inside one of the listener's own callbacks.
    QTimer::singleShot(0, m_context.get(), [this] { m_listener = {}; });
}

}  // namespace dorvo::chat::detail
