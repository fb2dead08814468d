/*
 * Drives the analytics plugin as an app would, by method calls over a channel, and checks both the
 * answers and the HTTP requests they cause. A call enters through the app-side messenger, crosses
 * the link to the plugin on the native-side messenger, and is run until its response is there. The
 * plugin's own requests go to a local test backend, which records them and gives whatever flags
 * answer the test set last. Tests therefore set that answer before the call that loads flags, and
 * count recorded requests to tell a fresh load from a lookup in stored flags.
 */
#include <dorvo/engine/method_channel.h>
#include <dorvo/plugins/analytics_plugin.h>
#include <dorvo/test/run_task.h>
#include <dorvo/test/service_backends.h>

#include <gtest/gtest.h>

#include <QTest>

namespace dorvo::plugins {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;

// The payload is JSON text inside a JSON string, hence the escaped quotes. The plugin is expected
// to decode it, so lookups compare against a map and not against this text.
const char *const kFlags = R"({"flags": {
    "url-config": {"key": "url-config", "enabled": true, "variant": null,
                   "metadata": {"payload": "{\"help\": \"https://help.example.invalid\"}"}}}})";

class AnalyticsPluginTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the plugin is already attached to m_native when
    // the two messengers are joined. No call can reach it earlier.
    AnalyticsPluginTest() { engine::BinaryMessenger::link(m_app, m_native); }

    MethodResponse call(const QString &method, EncodableValue arguments = {})
    {
        return test::runTask(engine::MethodChannel(&m_app, AnalyticsPlugin::channelName).call(method, arguments));
    }

    // Every lookup asks for an event with sendEvent, so the request counts in the tests also show
    // that none was sent.
    MethodResponse flag(const char *key)
    {
        return call("getFeatureFlagResult", EncodableMap{{"key", key}, {"sendEvent", true}});
    }

    // ASSERT_TRUE leaves only this helper when it fails. The failure is recorded, but the calling
    // test goes on.
    void setup(const QString &key)
    {
        ASSERT_TRUE(call("setup", EncodableMap{{"apiKey", key}, {"host", m_services.postHogHost()}, {"distinctId", "d-1"}})
                        .isSuccess());
    }

    // Declaration order matters: m_services takes m_backend and m_plugin takes the address of
    // m_native. Destruction runs in reverse, so the plugin goes first, while the messengers and
    // the backend still exist.
    test::TestBackend m_backend;
    test::ServiceBackends m_services{m_backend};
    engine::BinaryMessenger m_app;
    engine::BinaryMessenger m_native;
    AnalyticsPlugin m_plugin{&m_native};
};

TEST_F(AnalyticsPluginTest, SetupLoadsFlagsAndLookupWaitsForThem)
{
    m_services.setFlagsAnswer(200, kFlags);
    setup("phc_test");
    // Asked right after the set-up: the answer waits for the load that the set-up started.
    const MethodResponse result = flag("url-config");
    ASSERT_TRUE(result.isSuccess());
    // The whole map is compared, so an extra or missing entry fails too. The variant is present as
    // null, not left out.
    EXPECT_EQ(result.result, EncodableValue(EncodableMap{{"key", "url-config"},
                                                         {"enabled", true},
                                                         {"variant", nullptr},
                                                         {"payload", EncodableMap{{"help", "https://help.example.invalid"}}}}));
    // With flags loaded, a name that is not among them gives a null result.
    EXPECT_EQ(flag("unknown-flag").result, EncodableValue());

    const auto requests = m_backend.requests();
    ASSERT_EQ(requests.size(), 1u);  // a flag lookup with sendEvent sends no capture event
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/flags?v=2");
    const auto body = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(body["api_key"], "phc_test");
    EXPECT_EQ(body["distinct_id"], "d-1");
}

TEST_F(AnalyticsPluginTest, ReloadFetchesAgainAndKeepsLastGoodFlagsOnFailure)
{
    m_services.setFlagsAnswer(200, kFlags);
    setup("phc_test");
    ASSERT_TRUE(flag("url-config").isSuccess());

    // The new payload differs from the one in kFlags, which lets the next lookup tell reloaded
    // flags from the old ones. The entry also has no key or variant.
    m_services.setFlagsAnswer(200, R"({"flags": {"url-config": {"enabled": true, "metadata": {"payload": "{\"help\": \"https://new.example.invalid\"}"}}}})");
    ASSERT_TRUE(call("reloadFeatureFlags").isSuccess());
    MethodResponse answer = flag("url-config");
    const auto *map = answer.result.getIf<EncodableMap>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(*map->find("payload"), EncodableValue(EncodableMap{{"help", "https://new.example.invalid"}}));

    // From here a reload fails. The lookup after it must still give the payload of the last
    // successful load, not null.
    m_services.setFlagsAnswer(500, R"({"detail": "down"})");
    const MethodResponse failed = call("reloadFeatureFlags");
    EXPECT_TRUE(failed.isError());
    EXPECT_EQ(failed.code, QStringLiteral("flags-unavailable"));
    answer = flag("url-config");
    // The pointer is fetched again because answer was just given a new value.
    map = answer.result.getIf<EncodableMap>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(*map->find("payload"), EncodableValue(EncodableMap{{"help", "https://new.example.invalid"}}));
    // Three loads: the set-up, the reload that worked and the one that got status 500. The three
    // lookups add none.
    EXPECT_EQ(m_backend.requests().size(), 3u);
}

TEST_F(AnalyticsPluginTest, NoKeyMeansNoRequest)
{
    // A good answer is ready, so a request sent by mistake would load flags and show up in the
    // lookup as well as in the count.
    m_services.setFlagsAnswer(200, kFlags);
    // An empty key does not make the set-up itself fail; it leaves lookups null and reloads
    // answered with an error.
    setup(QString());
    EXPECT_EQ(flag("url-config").result, EncodableValue());
    EXPECT_TRUE(call("reloadFeatureFlags").isError());
    // A host that is not http(s) is refused the same way.
    ASSERT_TRUE(call("setup", EncodableMap{{"apiKey", "phc_test"}, {"host", "file:///etc"}}).isSuccess());
    EXPECT_TRUE(call("reloadFeatureFlags").isError());
    // Leaves time for a late request to arrive, since an empty list checked at once would prove
    // little.
    QTest::qWait(100);
    EXPECT_TRUE(m_backend.requests().empty());
}

TEST_F(AnalyticsPluginTest, DisabledItForgetsItsFlagsAndContactsNobody)
{
    m_services.setFlagsAnswer(200, kFlags);
    setup("phc_test");
    // Besides proving that a flag was there to forget, this lookup waits for the set-up's load, so
    // disable is not called in the middle of it.
    ASSERT_NE(flag("url-config").result, EncodableValue());
    ASSERT_TRUE(call("disable").isSuccess());
    EXPECT_EQ(flag("url-config").result, EncodableValue());
    EXPECT_TRUE(call("reloadFeatureFlags").isError());
    QTest::qWait(100);
    EXPECT_EQ(m_backend.requests().size(), 1u);  // the set-up's load only
}

TEST_F(AnalyticsPluginTest, ConcurrentReloadsShareOneRequest)
{
    m_services.setFlagsAnswer(200, kFlags);
    setup("phc_test");
    // Both calls are made before either is waited for. Running the first to its end before making
    // the second would allow two separate reloads, giving three requests with the set-up's load.
    auto first = engine::MethodChannel(&m_app, AnalyticsPlugin::channelName).call("reloadFeatureFlags");
    auto second = engine::MethodChannel(&m_app, AnalyticsPlugin::channelName).call("reloadFeatureFlags");
    EXPECT_TRUE(test::runTask(std::move(first)).isSuccess());
    EXPECT_TRUE(test::runTask(std::move(second)).isSuccess());
    // The set-up's load and at most one reload; both reload calls were answered.
    EXPECT_LE(m_backend.requests().size(), 2u);
}

}  // namespace
}  // namespace dorvo::plugins
