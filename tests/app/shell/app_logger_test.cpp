#include "fake_crash_reporter.h"

#include <dorvo/http/http_error.h>
#include <dorvo/shell/api_logger_adapter.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/crash_reporting.h>
#include <dorvo/shell/log_redaction.h>

#include <gtest/gtest.h>

namespace dorvo::shell {
namespace {

using fakes::FakeCrashReporter;

// A logger whose printed output and records are kept for the test.
struct LoggerFixture {
    explicit LoggerFixture(bool printing = false)
        : logger(printing, [this](const QString &lines) { printed += lines; })
    {
        logger.addListener([this](const LogRecord &record) { records.push_back(record); });
    }
    QString printed;
    std::vector<LogRecord> records;
    AppLogger logger;
};

http::HttpError failedRequest(std::optional<int> status)
{
    http::RequestOptions options;
    options.method = "POST";
    options.baseUrl = "https://api.example.invalid/api/v1";
    options.path = "/users/me?access_token=abc";
    options.query = {{"token", std::string("secret-query")}};
    options.headers.set("Authorization", "Bearer request-token");
    options.body = nlohmann::ordered_json{{"password", "hunter2"}};
    if (!status)
        return http::HttpError(http::ErrorKind::ConnectionError, options);
    http::Response response;
    response.options = options;
    response.statusCode = status;
    response.headers.add("Content-Type", "application/json");
    response.headers.add("Set-Cookie", "session=s1");
    response.headers.add("set-cookie", "other=s2");
    response.headers.add("Authorization", "Bearer echoed");
    response.headers.add("Cookie", "c=1");
    response.headers.add("X-Trace", "a");
    response.headers.add("x-trace", "b");
    response.data = nlohmann::ordered_json{{"messageKey", "boom"}, {"detail", "private body text"}};
    return http::HttpError(http::ErrorKind::BadResponse, options, response);
}

TEST(AppLoggerTest, LevelValuesAndCrashReportingLevels)
{
    struct Case {
        LogLevel level;
        int value;
        std::optional<CrashLevel> crash;
    };
    for (const Case &c : std::vector<Case>{{LogLevel::All, 0, CrashLevel::Debug},
                                           {LogLevel::Trace, 1000, CrashLevel::Debug},
                                           {LogLevel::Debug, 2000, CrashLevel::Debug},
                                           {LogLevel::Info, 3000, CrashLevel::Info},
                                           {LogLevel::Warning, 4000, CrashLevel::Warning},
                                           {LogLevel::Error, 5000, CrashLevel::Error},
                                           {LogLevel::Fatal, 6000, CrashLevel::Fatal},
                                           {LogLevel::Off, 10000, std::nullopt}}) {
        EXPECT_EQ(levelValue(c.level), c.value) << levelName(c.level).toStdString();
        EXPECT_EQ(crashReportingLevelFor(c.level), c.crash) << levelName(c.level).toStdString();
    }
}

TEST(AppLoggerTest, MisusesThrowAndReachNobody)
{
    LoggerFixture f(true);
    EXPECT_THROW(f.logger.error("x", StackTrace{"#0 main"}), LoggerMisuseError);
    EXPECT_THROW(f.logger.log(LogLevel::All, "x"), LoggerMisuseError);
    EXPECT_THROW(f.logger.log(LogLevel::Off, "x"), LoggerMisuseError);
    EXPECT_TRUE(f.records.empty());
    EXPECT_TRUE(f.printed.isEmpty());
}

TEST(AppLoggerTest, ListenersGetEveryRecordWhateverTheFilterDecides)
{
    for (bool printing : {false, true}) {
        LoggerFixture f(printing);
        int secondListener = 0;
        f.logger.addListener([&](const LogRecord &) { ++secondListener; });
        const int throwing = f.logger.addListener([](const LogRecord &) { throw std::runtime_error("listener"); });
        f.logger.trace("t");
        f.logger.debug("d");
        f.logger.info("i");
        f.logger.warning("w");
        f.logger.error("e", LogError(QString("cause")), StackTrace{"#0 here"});
        f.logger.fatal("f");
        ASSERT_EQ(f.records.size(), 6u);
        EXPECT_EQ(secondListener, 6);
        EXPECT_EQ(f.records[0].level, LogLevel::Trace);
        EXPECT_EQ(f.records[4].error->message(), "cause");
        EXPECT_EQ(f.records[4].stackTrace->text, "#0 here");
        EXPECT_TRUE(f.records[5].time.isValid());
        // Released builds print nothing at all; a printing build prints every record.
        EXPECT_EQ(f.printed.isEmpty(), !printing);
        if (printing) {
            EXPECT_TRUE(f.printed.contains("WARNING"));
            EXPECT_TRUE(f.printed.contains("error: text: cause"));
        }
        f.logger.removeListener(throwing);
    }
}

TEST(AppLoggerTest, RecordsNeverCarrySecrets)
{
    struct Case {
        const char *in;
        const char *out;
    };
    const std::vector<Case> cases = {
        {"GET https://api.example.invalid/files?token=abc&x=1 failed", "GET https://api.example.invalid/files failed"},
        {"see http://h.invalid/p#access_token=xyz", "see http://h.invalid/p"},
        {"Authorization: Bearer eyJabc.def.ghi", "Authorization: Bearer ****"},
        {"refresh_token=r123&scope=openid", "refresh_token=****&scope=openid"},
        {R"(body {"password": "hunter2"})", R"(body {"password": "****"})"},
        {"id eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl end", "id **** end"},
        {"going to /login?redirect-url=/chat", "going to /login?redirect-url=/chat"},
        {"Restored 3 tasks from database.", "Restored 3 tasks from database."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(redactForLog(c.in), c.out) << c.in;

    LoggerFixture f;
    f.logger.info("GET https://api.example.invalid/x?code=1", LogError(QString("Bearer abcdef")),
                  StackTrace{"at https://h.invalid/y?z=1"});
    EXPECT_EQ(f.records[0].message, "GET https://api.example.invalid/x");
    EXPECT_EQ(f.records[0].error->message(), "Bearer ****");
    EXPECT_EQ(f.records[0].stackTrace->text, "at https://h.invalid/y");
}

TEST(AppLoggerTest, FailedRequestKeepsMethodPathStatusAndSafeHeadersOnly)
{
    const FailedRequest request = FailedRequest::from(failedRequest(500));
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/v1/users/me");
    EXPECT_EQ(request.statusCode, 500);
    EXPECT_EQ(request.headers, (std::map<QString, QString>{{"content-type", "application/json"}, {"x-trace", "a,b"}}));
    EXPECT_GT(request.bodySize.value_or(0), 0);

    const FailedRequest unanswered = FailedRequest::from(failedRequest(std::nullopt));
    EXPECT_EQ(unanswered.statusCode, std::nullopt);
    EXPECT_TRUE(unanswered.headers.empty());
    EXPECT_EQ(unanswered.bodySize, std::nullopt);
}

TEST(ForwardLogTest, LevelsBecomeEventsBreadcrumbsOrNothing)
{
    struct Case {
        LogLevel level;
        int events;
        int breadcrumbs;
    };
    for (const Case &c : std::vector<Case>{{LogLevel::Trace, 0, 0},
                                           {LogLevel::Debug, 0, 1},
                                           {LogLevel::Info, 0, 1},
                                           {LogLevel::Warning, 0, 1},
                                           {LogLevel::Error, 1, 0},
                                           {LogLevel::Fatal, 1, 0}}) {
        FakeCrashReporter reporter;
        LogRecord record{c.level, "m", std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc()};
        forwardLogToCrashReporting(record, &reporter);
        EXPECT_EQ(int(reporter.events.size()), c.events) << levelName(c.level).toStdString();
        EXPECT_EQ(int(reporter.breadcrumbs.size()), c.breadcrumbs) << levelName(c.level).toStdString();
        if (!reporter.breadcrumbs.empty()) {
            const Breadcrumb &crumb = reporter.breadcrumbs[0];
            EXPECT_EQ(crumb.category, "log");
            EXPECT_EQ(crumb.type, "debug");
            EXPECT_EQ(crumb.level, crashReportingLevelFor(c.level));
            EXPECT_EQ(crumb.timestamp, record.time);
            EXPECT_TRUE(crumb.data.empty());  // neither error nor stack trace
        }
        if (!reporter.events.empty()) {
            EXPECT_EQ(reporter.events[0].level, crashReportingLevelFor(c.level));
            EXPECT_EQ(reporter.events[0].logger, kCrashLoggerName);
            EXPECT_EQ(reporter.events[0].timestamp, record.time);
        }
    }
}

TEST(ForwardLogTest, ErrorEventsCarryTheFailedRequestOnlyForHttpErrors)
{
    FakeCrashReporter reporter;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    forwardLogToCrashReporting({LogLevel::Error, "request failed", LogError(failedRequest(500)), StackTrace{"#0 call"}, now},
                               &reporter);
    forwardLogToCrashReporting({LogLevel::Error, "no answer", LogError(failedRequest(std::nullopt)), std::nullopt, now},
                               &reporter);
    forwardLogToCrashReporting({LogLevel::Error, "other", LogError(std::runtime_error("disk full")), std::nullopt, now},
                               &reporter);
    ASSERT_EQ(reporter.events.size(), 3u);

    const CrashEvent &http = reporter.events[0];
    ASSERT_TRUE(http.response);
    EXPECT_EQ(http.response->statusCode, 500);
    EXPECT_EQ(http.response->headers.count("content-type"), 1u);
    EXPECT_EQ(http.response->headers.count("set-cookie"), 0u);
    EXPECT_EQ(http.response->headers.count("authorization"), 0u);
    EXPECT_EQ(http.response->headers.count("cookie"), 0u);
    EXPECT_EQ(http.stackTrace->text, "#0 call");
    EXPECT_EQ(http.throwable->type(), "dorvo::http::HttpError");

    ASSERT_TRUE(reporter.events[1].response);
    EXPECT_EQ(reporter.events[1].response->statusCode, std::nullopt);
    EXPECT_TRUE(reporter.events[1].response->headers.empty());

    EXPECT_FALSE(reporter.events[2].response);
    EXPECT_EQ(reporter.events[2].throwable->message(), "disk full");

    // Nothing of the request's secrets or bodies reaches any field of any event.
    for (const CrashEvent &event : reporter.events) {
        QString all = event.message + event.throwable->toString() + (event.stackTrace ? event.stackTrace->text : "");
        if (event.response) {
            all += event.response->path;
            for (const auto &[name, value] : event.response->headers)
                all += name + value;
        }
        for (const char *secret : {"request-token", "echoed", "session=", "c=1", "hunter2", "private body", "secret-query",
                                   "access_token"})
            EXPECT_FALSE(all.contains(secret)) << secret << " in " << all.toStdString();
    }
}

TEST(ForwardLogTest, BreadcrumbDataHoldsErrorAndStackTraceWhenPresent)
{
    FakeCrashReporter reporter;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    forwardLogToCrashReporting({LogLevel::Warning, "w", LogError(QString("e")), StackTrace{"s"}, now}, &reporter);
    forwardLogToCrashReporting({LogLevel::Info, "i", std::nullopt, StackTrace{"s"}, now}, &reporter);
    ASSERT_EQ(reporter.breadcrumbs.size(), 2u);
    EXPECT_EQ(reporter.breadcrumbs[0].data,
              (std::map<QString, QString>{{kBreadcrumbErrorKey, "text: e"}, {kBreadcrumbStackTraceKey, "s"}}));
    EXPECT_EQ(reporter.breadcrumbs[1].data, (std::map<QString, QString>{{kBreadcrumbStackTraceKey, "s"}}));
}

TEST(ForwardLogTest, NothingIsSentWhileCrashReportingDoesNotRun)
{
    // As on premise: crash reporting never started.
    FakeCrashReporter reporter(false);
    for (LogLevel level : {LogLevel::Trace, LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Fatal})
        forwardLogToCrashReporting({level, "m", LogError(failedRequest(500)), std::nullopt, QDateTime::currentDateTimeUtc()},
                                   &reporter);
    EXPECT_TRUE(reporter.empty());
    forwardLogToCrashReporting({LogLevel::Error, "m", std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc()}, nullptr);
}

TEST(ForwardLogTest, TheProcessLoggerForwardsFromItsFirstRecord)
{
    // First use of the process's logger in this test process: it announces itself.
    auto reporter = std::make_shared<FakeCrashReporter>();
    setAppCrashReporter(reporter);
    appLogger().error("after start", LogError(std::runtime_error("boom")));
    ASSERT_EQ(reporter->breadcrumbs.size(), 1u);
    EXPECT_EQ(reporter->breadcrumbs[0].message, "Logger initialized");
    EXPECT_EQ(reporter->breadcrumbs[0].level, CrashLevel::Info);
    ASSERT_EQ(reporter->events.size(), 1u);
    EXPECT_EQ(reporter->events[0].message, "after start");

    reporter->running = false;  // closed
    appLogger().error("after close");
    EXPECT_EQ(reporter->events.size(), 1u);
    setAppCrashReporter(nullptr);
}

TEST(ForwardLogTest, TheApiClientsLoggerWritesThroughTheAppLogger)
{
    LoggerFixture f;
    ApiLoggerAdapter adapter(f.logger);
    const http::HttpError error = failedRequest(503);
    adapter.error("QtNetwork: failed", &error);
    adapter.error("Connection Error Detected");
    ASSERT_EQ(f.records.size(), 2u);
    EXPECT_EQ(f.records[0].level, LogLevel::Error);
    ASSERT_TRUE(f.records[0].error && f.records[0].error->failedRequest());
    EXPECT_EQ(f.records[0].error->failedRequest()->statusCode, 503);
    EXPECT_FALSE(f.records[1].error);
}

}  // namespace
}  // namespace dorvo::shell
