/*
 * Drives the crash reporting plugin through its method channel and inspects the envelopes that
 * reach a local test backend. Scope calls such as setting the user or adding a breadcrumb send
 * nothing themselves; their data travels with the next captured event. A capture answers with an
 * event id while the upload arrives later, so the tests wait for the envelope before reading it.
 * Only a started plugin gathers or sends, and closing it empties the scope.
 */
#include <dorvo/engine/method_channel.h>
#include <dorvo/plugins/crash_reporting_plugin.h>
#include <dorvo/test/run_task.h>
#include <dorvo/test/service_backends.h>

#include <gtest/gtest.h>

#include <QTest>

namespace dorvo::plugins {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;
using nlohmann::json;

class CrashReportingPluginTest : public ::testing::Test {
protected:
    // The members, the plugin among them, are already built when this body runs, so the handlers
    // are on m_native before the two ends are joined.
    CrashReportingPluginTest() { engine::BinaryMessenger::link(m_app, m_native); }

    MethodResponse call(const QString &method, EncodableValue arguments = {})
    {
        // Runs the call until its reply is there, so successive calls in a test are handled in
        // order. The reply says nothing about whether an upload has arrived.
        return test::runTask(engine::MethodChannel(&m_app, CrashReportingPlugin::channelName).call(method, arguments));
    }

    // The limit is a parameter so that BreadcrumbRingKeepsTheNewest can fill the ring with a few
    // crumbs.
    void start(int maxBreadcrumbs = 100)
    {
        const MethodResponse started = call("start", EncodableMap{{"dsn", m_services.dsn()},
                                                                  {"release", "1.0.0+57"},
                                                                  {"environment", "prod"},
                                                                  {"maxBreadcrumbs", maxBreadcrumbs}});
        // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
        // runs on.
        ASSERT_EQ(started.result, EncodableValue(true));
    }

    // The payload of the envelope with item type `type` number `index`, once it has arrived.
    json waitForPayload(std::size_t count)
    {
        // The count starts at one: 2 waits until two envelopes are there and then reads index 1. A
        // timeout is recorded as a failure without ending the test.
        EXPECT_TRUE(test::waitUntil([&] { return m_services.envelopes().size() >= count; }));
        // Works on one copy, so the size check and the access below see the same list even if
        // another envelope arrives.
        const auto envelopes = m_services.envelopes();
        // A null json comes back when there is nothing to read, which keeps the indexing below
        // within bounds.
        if (envelopes.size() < count || envelopes[count - 1].items.empty())
            return {};
        return envelopes[count - 1].items.front().json();
    }

    // The order of these members matters: the services take the backend and the plugin takes
    // m_native, so each is built after what it uses and destroyed before it.
    test::TestBackend m_backend;
    test::ServiceBackends m_services{m_backend};
    engine::BinaryMessenger m_app;
    engine::BinaryMessenger m_native;
    CrashReportingPlugin m_plugin{&m_native};
};

TEST_F(CrashReportingPluginTest, SendsNothingAndKeepsNothingUntilStarted)
{
    // Before the start a capture still succeeds as a call but answers null instead of an event id.
    EXPECT_EQ(call("captureEvent", EncodableMap{{"message", "boom"}}).result, EncodableValue());
    EXPECT_TRUE(call("addBreadcrumb", EncodableMap{{"message", "early crumb"}}).isSuccess());
    EXPECT_TRUE(call("setUser", EncodableMap{{"id", "u1"}, {"email", "a@example.invalid"}}).isSuccess());
    EXPECT_EQ(call("captureFeedback", EncodableMap{{"message", "broken"}}).result, EncodableValue());
    EXPECT_TRUE(call("addNavigationBreadcrumb", EncodableMap{{"to", "/chat"}}).isSuccess());
    EXPECT_EQ(call("isEnabled").result, EncodableValue(false));
    // An invalid DSN leaves it off as well.
    EXPECT_EQ(call("start", EncodableMap{{"dsn", "not a dsn"}}).result, EncodableValue(false));
    EXPECT_EQ(call("captureEvent", EncodableMap{{"message", "boom"}}).result, EncodableValue());
    // Nothing can signal that a request did not happen, so this gives a stray one 100 ms to show
    // up.
    QTest::qWait(100);
    // Looks at every request the backend recorded and not just at parsed envelopes, so traffic in
    // another form would count too.
    EXPECT_TRUE(m_backend.requests().empty());

    // Nothing of the calls before the start went into the scope.
    start();
    // The first event after the start would carry the user and the early crumb if the calls above
    // had been stored.
    call("captureEvent", EncodableMap{{"message", "after start"}});
    const json payload = waitForPayload(1);
    EXPECT_FALSE(payload.contains("user"));
    EXPECT_FALSE(payload.contains("breadcrumbs"));
    // The backend records a request only after its route has run: wait for that too.
    EXPECT_TRUE(test::waitUntil([&] { return !m_backend.requests().empty(); }));
    // One capture, one request: neither the earlier events nor the feedback were queued and sent
    // on start.
    EXPECT_EQ(m_backend.requests().size(), 1u);
}

TEST_F(CrashReportingPluginTest, EnvelopeCarriesEventScopeAndAuth)
{
    start();
    call("setUser", EncodableMap{{"id", "user-7"}, {"email", "ada@example.invalid"}, {"name", "Ada Lovelace"}});
    // Timestamps go in as milliseconds since the epoch and come out as UTC text, as checked
    // further down.
    call("addBreadcrumb", EncodableMap{{"message", "Opened chat"},
                                       {"category", "log"},
                                       {"type", "debug"},
                                       {"level", "info"},
                                       {"timestamp", qint64(1797000000000)},
                                       {"data", EncodableMap{{"error", "timeout"}}}});
    call("addNavigationBreadcrumb", EncodableMap{{"from", "/chat"}, {"to", "/settings"}, {"action", "push"}});
    // Fills each field the plugin maps, with a different value for each, so that a mix-up of two
    // fields shows in the checks.
    const MethodResponse captured = call(
        "captureEvent",
        EncodableMap{{"message", "Request failed"},
                     {"level", "error"},
                     {"logger", "dorvo.app"},
                     {"exceptionType", "ApiException"},
                     {"exception", "HTTP 500"},
                     {"stackTrace", "#0 main"},
                     {"timestamp", qint64(1797000001234)},
                     {"response", EncodableMap{{"method", "GET"},
                                               {"path", "/api/v1/chats"},
                                               {"statusCode", 500},
                                               {"headers", EncodableMap{{"Content-Type", "application/json"},
                                                                        {"X-Request-Id", "r-1"}}},
                                               {"bodySize", 42}}}});
    ASSERT_TRUE(captured.isSuccess());
    const QString *eventId = captured.result.getIf<QString>();
    // getIf gives null when the result is not a string, so this must hold before the id is read.
    ASSERT_NE(eventId, nullptr);
    // The length of a UUID written in hexadecimal without dashes.
    EXPECT_EQ(eventId->size(), 32);

    ASSERT_TRUE(test::waitUntil([&] { return !m_services.envelopes().empty(); }));
    const test::ReceivedEnvelope envelope = m_services.envelopes().front();
    EXPECT_EQ(envelope.path, "/api/42/envelope/");
    EXPECT_EQ(envelope.contentType, "application/x-sentry-envelope");
    // The parts are searched one by one, which leaves their order and any further fields in the
    // header open.
    EXPECT_NE(envelope.auth.find("Sentry "), std::string::npos);
    EXPECT_NE(envelope.auth.find("sentry_version=7"), std::string::npos);
    EXPECT_NE(envelope.auth.find("sentry_key=public-key"), std::string::npos);
    // The id in the envelope header, the one in the event and the one returned to the caller must
    // agree. The default passed to value() turns a missing key into a failed comparison instead of
    // an exception.
    EXPECT_EQ(envelope.header.value("event_id", ""), eventId->toStdString());
    EXPECT_EQ(envelope.header.value("dsn", ""), m_services.dsn().toStdString());
    EXPECT_TRUE(envelope.header.contains("sent_at"));
    ASSERT_EQ(envelope.items.size(), 1u);
    EXPECT_EQ(envelope.items[0].header.value("type", ""), "event");
    // The declared length counts the payload's bytes; a reader that cuts items by length would go
    // wrong if it differed.
    EXPECT_EQ(envelope.items[0].header.value("length", 0u), envelope.items[0].payload.size());

    const json event = envelope.items[0].json();
    EXPECT_EQ(event["event_id"], eventId->toStdString());
    EXPECT_EQ(event["message"]["formatted"], "Request failed");
    EXPECT_EQ(event["level"], "error");
    EXPECT_EQ(event["logger"], "dorvo.app");
    // The input ended in 1234 ms, so one second and the fraction .234 must survive; rounding to
    // whole seconds would fail here.
    EXPECT_EQ(event["timestamp"], "2026-12-11T14:40:01.234Z");
    EXPECT_EQ(event["exception"]["values"][0]["type"], "ApiException");
    EXPECT_EQ(event["exception"]["values"][0]["value"], "HTTP 500");
    EXPECT_EQ(event["extra"]["stack_trace"], "#0 main");
    EXPECT_EQ(event["release"], "1.0.0+57");
    EXPECT_EQ(event["environment"], "prod");
    // The caller's name is sent under the key username.
    EXPECT_EQ(event["user"], (json{{"id", "user-7"}, {"email", "ada@example.invalid"}, {"username", "Ada Lovelace"}}));
    // The response argument is split in two: its method and path describe the request, while
    // status, headers and body size go into the response context below.
    EXPECT_EQ(event["request"], (json{{"method", "GET"}, {"url", "/api/v1/chats"}}));
    EXPECT_EQ(event["contexts"]["response"],
              (json{{"status_code", 500},
                    {"body_size", 42},
                    {"headers", {{"Content-Type", "application/json"}, {"X-Request-Id", "r-1"}}}}));

    const json crumbs = event["breadcrumbs"]["values"];
    // Both kinds of breadcrumb share one list, in the order they were added.
    ASSERT_EQ(crumbs.size(), 2u);
    EXPECT_EQ(crumbs[0]["message"], "Opened chat");
    EXPECT_EQ(crumbs[0]["category"], "log");
    EXPECT_EQ(crumbs[0]["type"], "debug");
    EXPECT_EQ(crumbs[0]["timestamp"], "2026-12-11T14:40:00.000Z");
    EXPECT_EQ(crumbs[0]["data"], (json{{"error", "timeout"}}));
    EXPECT_EQ(crumbs[1]["category"], "navigation");
    // The navigation call's action is sent as state, next to from and to.
    EXPECT_EQ(crumbs[1]["data"], (json{{"from", "/chat"}, {"to", "/settings"}, {"state", "push"}}));
}

TEST_F(CrashReportingPluginTest, SecretsNeverLeaveTheProcess)
{
    start();
    // Covers two places at once: a URL with a query in the message, and a bearer token inside the
    // nested data map.
    call("addBreadcrumb", EncodableMap{{"message", "GET https://api.example.invalid/files?access_token=crumbsecret"},
                                       {"data", EncodableMap{{"error", "Authorization: Bearer datasecret.x"}}}});
    // One secret sits in a query and the other in a fragment; both parts have to be cut from the
    // route.
    call("addNavigationBreadcrumb", EncodableMap{{"from", "/login?code=navsecret"}, {"to", "/chat#state=fragsecret"}});
    // Puts a different marker into each text field and header. The header names vary in case, such
    // as authorization and SET-COOKIE, so the filter must compare them without regard to case.
    call("captureEvent",
         EncodableMap{{"message", "Failed https://api.example.invalid/me?token=msgsecret with Bearer tokensecret"},
                      {"exception", "callback https://id.example.invalid/cb?code=excsecret&state=1"},
                      {"response", EncodableMap{{"method", "POST"},
                                                {"path", "/api/v1/token?refresh_token=pathsecret"},
                                                {"statusCode", 401},
                                                {"headers", EncodableMap{{"authorization", "Bearer hdrsecret"},
                                                                         {"Cookie", "sid=cookiesecret"},
                                                                         {"SET-COOKIE", "sid=setsecret"},
                                                                         {"Proxy-Authorization", "Basic proxysecret"},
                                                                         {"WWW-Authenticate", "Bearer"}}}}}});
    ASSERT_TRUE(test::waitUntil([&] { return !m_services.envelopes().empty() && !m_backend.requests().empty(); }));
    // Searches the raw body instead of chosen fields, so a marker is found wherever in the
    // envelope it ends up.
    const std::string body = m_backend.requests().front().body;
    for (const char *secret : {"crumbsecret", "datasecret", "navsecret", "fragsecret", "msgsecret", "tokensecret",
                               "excsecret", "pathsecret", "hdrsecret", "cookiesecret", "setsecret", "proxysecret"}) {
        // Since every marker is distinct, the printed one tells which input leaked.
        EXPECT_EQ(body.find(secret), std::string::npos) << secret;
    }
    const json event = m_services.envelopes().front().items.front().json();
    // The URL loses its whole query, while the bearer token is replaced, so the rest of the
    // sentence stays readable.
    EXPECT_EQ(event["message"]["formatted"], "Failed https://api.example.invalid/me with Bearer [Filtered]");
    EXPECT_EQ(event["request"]["url"], "/api/v1/token");
    // Of five headers one remains: WWW-Authenticate names a scheme here and carries no credential.
    EXPECT_EQ(event["contexts"]["response"]["headers"], (json{{"WWW-Authenticate", "Bearer"}}));
    // Index 1 is the navigation crumb, added second. Its routes keep the path and lose what
    // follows the question mark or the hash.
    EXPECT_EQ(event["breadcrumbs"]["values"][1]["data"], (json{{"from", "/login"}, {"to", "/chat"}}));
}

TEST_F(CrashReportingPluginTest, BreadcrumbRingKeepsTheNewest)
{
    // Room for three: adding crumbs 1 to 5 pushes out 1 and 2 and leaves 3, 4 and 5, oldest first.
    start(3);
    for (int i = 1; i <= 5; ++i)
        call("addBreadcrumb", EncodableMap{{"message", QStringLiteral("crumb %1").arg(i)}});
    call("captureEvent", EncodableMap{{"message", "first"}});
    // A second event shows that sending does not empty the ring.
    call("captureEvent", EncodableMap{{"message", "second"}});
    const json first = waitForPayload(1);
    const json second = waitForPayload(2);
    // Both events must hold the same crumbs, so it does not matter which of the two arrived first.
    for (const json &event : {first, second}) {
        const json crumbs = event["breadcrumbs"]["values"];
        ASSERT_EQ(crumbs.size(), 3u);
        EXPECT_EQ(crumbs[0]["message"], "crumb 3");
        EXPECT_EQ(crumbs[2]["message"], "crumb 5");
    }
}

TEST_F(CrashReportingPluginTest, FeedbackGoesAsFeedbackItem)
{
    start();
    call("setUser", EncodableMap{{"id", "user-7"}});
    // A message of blanks alone counts as empty and is answered with null, like a capture while
    // stopped.
    EXPECT_EQ(call("captureFeedback", EncodableMap{{"message", "   "}}).result, EncodableValue());
    const MethodResponse sent = call("captureFeedback", EncodableMap{{"message", "The page went blank"},
                                                                      {"email", "ada@example.invalid"},
                                                                      {"name", "Ada"},
                                                                      {"associatedEventId", "abc123"}});
    ASSERT_NE(sent.result.getIf<QString>(), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !m_services.envelopes().empty(); }));
    const test::ReceivedEnvelope envelope = m_services.envelopes().front();
    ASSERT_EQ(envelope.items.size(), 1u);
    EXPECT_EQ(envelope.items[0].header["type"], "feedback");
    const json payload = envelope.items[0].json();
    EXPECT_EQ(payload["type"], "feedback");
    // Two keys change on the way: email becomes contact_email and associatedEventId becomes
    // associated_event_id.
    EXPECT_EQ(payload["contexts"]["feedback"], (json{{"message", "The page went blank"},
                                                     {"contact_email", "ada@example.invalid"},
                                                     {"name", "Ada"},
                                                     {"associated_event_id", "abc123"}}));
    // Feedback carries the user from the scope as well, apart from the contact details typed into
    // it.
    EXPECT_EQ(payload["user"]["id"], "user-7");
    EXPECT_EQ(m_services.envelopes().size(), 1u);  // the blank message sent nothing
}

TEST_F(CrashReportingPluginTest, CloseStopsSendingAndForgetsTheScope)
{
    start();
    call("setUser", EncodableMap{{"id", "user-7"}});
    call("addBreadcrumb", EncodableMap{{"message", "before close"}});
    // Closes with a user and a crumb in the scope, so that the restart below can show whether they
    // were kept.
    call("close");
    EXPECT_EQ(call("isEnabled").result, EncodableValue(false));
    EXPECT_EQ(call("captureEvent", EncodableMap{{"message", "while closed"}}).result, EncodableValue());
    QTest::qWait(100);
    EXPECT_TRUE(m_backend.requests().empty());

    // The same plugin object can be started again after a close.
    start();
    call("setUser", {});  // null clears as well
    call("captureEvent", EncodableMap{{"message", "after restart"}});
    const json event = waitForPayload(1);
    EXPECT_FALSE(event.contains("user"));
    // No crumb was added since the restart, so the missing list shows that closing emptied the
    // ring.
    EXPECT_FALSE(event.contains("breadcrumbs"));
}

TEST_F(CrashReportingPluginTest, UnknownMethodIsNotImplemented)
{
    // A method the plugin does not know gets its own kind of reply, distinct from a success with a
    // null result.
    EXPECT_TRUE(call("startSessionReplay").isNotImplemented());
}

}  // namespace
}  // namespace dorvo::plugins
