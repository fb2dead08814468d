/*
 * Forwards crash events, breadcrumbs and user changes to a CrashReportingClient while m_running is
 * set. The flag comes from the client's answer in start; close and shutDown clear it, and reports
 * are dropped from then on. The logger-facing methods are plain functions: they convert their
 * argument to the client's type and start a coroutine that nobody awaits. Starting, closing and
 * user feedback are awaited instead, and let exceptions reach the caller.
 */
#include "dorvo/shell/services/channel_crash_reporter.h"

namespace dorvo::shell {

namespace {

// The logger's calls cannot wait: each one runs on its own and ends with the messenger at the
// latest. Failures are not logged, since a log line would come straight back here.
QCoro::Task<void> sendEvent(std::shared_ptr<CrashReportingClient> client, CrashReportEvent event)
{
    // The parameters are taken by value, so the coroutine frame keeps the client and the event
    // alive after the caller has returned.
    try {
        co_await client->captureEvent(std::move(event));
    } catch (...) {
    }
}

QCoro::Task<void> sendBreadcrumb(std::shared_ptr<CrashReportingClient> client, CrashBreadcrumb breadcrumb)
{
    try {
        co_await client->addBreadcrumb(std::move(breadcrumb));
    } catch (...) {
    }
}

QCoro::Task<void> sendUser(std::shared_ptr<CrashReportingClient> client, CrashReportUser user)
{
    try {
        co_await client->setUser(std::move(user));
    } catch (...) {
    }
}

QCoro::Task<void> sendClose(std::shared_ptr<CrashReportingClient> client)
{
    try {
        co_await client->close();
    } catch (...) {
    }
}

}  // namespace

ChannelCrashReporter::ChannelCrashReporter(std::shared_ptr<CrashReportingClient> client) : m_client(std::move(client))
{
}

QCoro::Task<bool> ChannelCrashReporter::start(CrashReportingOptions options)
{
    // The flag changes only once the client has answered; if the call throws, it keeps its earlier
    // value.
    m_running = co_await m_client->start(std::move(options));
    co_return m_running;
}

QCoro::Task<void> ChannelCrashReporter::close()
{
    // Cleared before the wait, so that whatever is reported while the client is closing is
    // dropped.
    m_running = false;
    co_await m_client->close();
}

void ChannelCrashReporter::shutDown()
{
    // Unlike close, this returns without waiting for the client's answer, and a failure to close
    // is swallowed in sendClose.
    m_running = false;
    (void)sendClose(m_client);
}

CrashReportEvent ChannelCrashReporter::toReportEvent(const CrashEvent &event)
{
    CrashReportEvent report;
    report.message = event.message;
    report.level = crashLevelName(event.level);
    report.logger = event.logger;
    if (event.throwable) {
        report.exceptionType = event.throwable->type();
        report.exception = event.throwable->message();
    }
    if (event.stackTrace)
        report.stackTrace = event.stackTrace->text;
    report.timestamp = event.timestamp;
    if (event.response) {
        CrashResponseContext context;
        context.method = event.response->method;
        context.path = event.response->path;
        // An unknown status code or body size is passed on as 0, so an unknown size and an empty
        // body look the same to the receiver.
        context.statusCode = event.response->statusCode.value_or(0);
        for (const auto &[name, value] : event.response->headers)
            context.headers.insert(name, value);
        context.bodySize = event.response->bodySize.value_or(0);
        report.response = context;
    }
    return report;
}

CrashBreadcrumb ChannelCrashReporter::toReportBreadcrumb(const Breadcrumb &breadcrumb)
{
    CrashBreadcrumb report;
    report.message = breadcrumb.message;
    report.category = breadcrumb.category;
    report.type = breadcrumb.type;
    report.level = crashLevelName(breadcrumb.level);
    report.timestamp = breadcrumb.timestamp;
    for (const auto &[key, value] : breadcrumb.data)
        report.data.insert(key, value);
    return report;
}

void ChannelCrashReporter::captureEvent(const CrashEvent &event)
{
    // The conversion runs before this call returns, so the event reference need not outlive it,
    // and nothing is converted while reporting is off.
    if (m_running)
        sendEvent(m_client, toReportEvent(event));
}

void ChannelCrashReporter::addBreadcrumb(const Breadcrumb &breadcrumb)
{
    if (m_running)
        sendBreadcrumb(m_client, toReportBreadcrumb(breadcrumb));
}

void ChannelCrashReporter::setUser(const CrashUser &user)
{
    if (m_running)
        sendUser(m_client, CrashReportUser{user.id, user.email, user.name});
}

QCoro::Task<void> ChannelCrashReporter::captureUserFeedback(UserFeedback feedback)
{
    // Feedback given while reporting is off is dropped without an error; the awaiting caller sees
    // a normal completion.
    if (!m_running)
        co_return;
    co_await m_client->captureFeedback(
        CrashFeedback{feedback.message, feedback.email.value_or(QString()), feedback.name.value_or(QString()), {}});
}

}  // namespace dorvo::shell
