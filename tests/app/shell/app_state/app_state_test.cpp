/*
 * Checks the providers for connectivity, the user agent text and the details of the signed-in
 * user. Most connectivity and user agent tests override the platform with a fake that counts its
 * calls and lets the test push changes; one test links two in-process messengers and runs the
 * plugins over them instead. Answers arrive asynchronously, so tests hold or listen to a provider
 * and let waitUntil or runTask turn the event loop until the value is there. The last test takes
 * one user through sign-in, token refresh, renaming and sign-out, and counts what listeners of the
 * details hear.
 */
#include "sample_user.h"
#include "session/session_fixture.h"
#include <dorvo/api.h>
#include <dorvo/engine/binary_messenger.h>
#include <dorvo/plugins/connectivity_plugin.h>
#include <dorvo/plugins/device_info_plugin.h>
#include <dorvo/plugins/package_info_plugin.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/current_user.h>
#include <dorvo/shell/session/current_user_details.h>
#include <dorvo/state/container.h>
#include <dorvo/state/errors.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCoroTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace dorvo::shell {
namespace {

using K = ConnectionKind;

/// Platform answers set by the test; connectivity changes are pushed with `change`.
class FakePlatformInfo final : public PlatformInfo {
public:
    QCoro::Task<ConnectionKinds> checkConnectivity() override
    {
        // Counted before the suspension, so a test can see that a check has begun while its answer
        // is still outstanding.
        ++checks;
        // Answers on a later turn, as the channel does.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        // Read after the sleep, so the answer is whatever the test has set by then.
        co_return initialKinds;
    }
    std::shared_ptr<void> watchConnectivity(std::function<void(ConnectionKinds)> onChange,
                                            std::function<void(std::exception_ptr)> onError) override
    {
        m_onChange = std::move(onChange);
        m_onError = std::move(onError);
        ++watchers;
        // The token holds a null pointer, yet its deleter still runs when the last owner lets go.
        // The count therefore falls by one per released watch. The deleter uses this object, so
        // the fake must outlive its tokens.
        return std::shared_ptr<void>(nullptr, [this](void *) { --watchers; });
    }
    QCoro::Task<api::PackageInfo> packageInfo() override
    {
        ++packageCalls;
        // Thrown inside a coroutine, the exception travels in the task and reaches whoever awaits
        // it, not the caller of the function.
        if (packageFails)
            throw std::runtime_error("no package information");
        co_return package;
    }
    QCoro::Task<DeviceInfo> deviceInfo() override
    {
        ++deviceCalls;
        co_return device;
    }

    // Runs the stored callback before returning. It may be used only after watchConnectivity,
    // since calling an empty std::function throws.
    void change(ConnectionKinds kinds) { m_onChange(std::move(kinds)); }
    void fail() { m_onError(std::make_exception_ptr(std::runtime_error("monitor gone"))); }

    ConnectionKinds initialKinds{K::Wifi};
    api::PackageInfo package{QStringLiteral("1.4.0"), QStringLiteral("57")};
    DeviceInfo device{QStringLiteral("linux"), std::nullopt};
    bool packageFails = false;
    int checks = 0;
    int watchers = 0;
    int packageCalls = 0;
    int deviceCalls = 0;

private:
    std::function<void(ConnectionKinds)> m_onChange;
    std::function<void(std::exception_ptr)> m_onError;
};

struct AppStateFixture {
    // The platform is declared first so that it exists when the override is built, and is
    // destroyed after the container and the watches held there.
    AppStateFixture() : platform(std::make_shared<FakePlatformInfo>()), container({platformInfoProvider.overrideWithValue(platform)}) {}
    std::shared_ptr<FakePlatformInfo> platform;
    state::Container container;
};

TEST(ConnectivityTest, AnyNoneMeansOffline)
{
    struct Case {
        ConnectionKinds kinds;
        bool online;
    };
    // One None outweighs the other kinds: Wifi with None is offline, while Other alone is online.
    for (const Case &c : {Case{{K::Wifi, K::None}, false}, Case{{K::None}, false}, Case{{K::Ethernet, K::Vpn}, true},
                          Case{{K::Other}, true}, Case{{K::Mobile}, true}}) {
        AppStateFixture f;
        f.platform->initialKinds = c.kinds;
        // The hold keeps the source running between the reads below; without a reader the monitor
        // is released, as TheMonitorIsReleasedWithItsLastReader shows.
        auto hold = f.container.hold(hasConnectivityProvider);
        ASSERT_TRUE(test::waitUntil([&] { return f.container.read(connectivityProvider).hasValue(); }));
        EXPECT_EQ(f.container.read(hasConnectivityProvider), c.online) << c.kinds.size();
    }
}

TEST(ConnectivityTest, StreamsTheImmediateCheckThenEachChange)
{
    AppStateFixture f;
    std::vector<bool> seen;
    auto sub = f.container.listen(connectivityProvider, [&](const state::AsyncValue<ConnectionKinds> &value) {
        // Loading states are skipped, so the list records settled answers alone.
        if (value.hasValue() && !value.isLoading())
            seen.push_back(hasConnectivity(*value.valueOrNull()));
    });
    // Before the first answer the list is not known: reading the flag is an error.
    EXPECT_THROW(f.container.read(hasConnectivityProvider), state::NotReadyError);
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(f.platform->checks, 1);
    f.platform->change({K::Wifi, K::None});
    f.platform->change({K::Ethernet, K::Vpn});
    // No wait is needed, because a pushed change reaches the listener before change() returns. The
    // first true comes from the initial Wifi check, the false from Wifi with None, the last true
    // from Ethernet with Vpn.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(f.container.read(hasConnectivityProvider));

    // A failing monitor reaches the flag's readers.
    f.platform->fail();
    EXPECT_THROW(f.container.read(hasConnectivityProvider), std::runtime_error);
}

TEST(ConnectivityTest, AChangeBeforeTheCheckAnswersWins)
{
    AppStateFixture f;
    f.platform->initialKinds = {K::None};
    auto hold = f.container.hold(connectivityProvider);
    // The subscription is made before the check; a change that comes first is newer news.
    f.platform->change({K::Ethernet});
    ASSERT_TRUE(test::waitUntil([&] { return f.platform->checks == 1; }));
    // The count above shows only that the check has started. The fake answers after 20 ms, so 60
    // ms leave room for the stale None to arrive; if it replaced the pushed Ethernet, the flag
    // would read false.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(test::waitUntil([&] { return clock.elapsed() >= 60; }));
    EXPECT_TRUE(f.container.read(hasConnectivityProvider));
}

TEST(ConnectivityTest, TheMonitorIsReleasedWithItsLastReader)
{
    AppStateFixture f;
    {
        auto hold = f.container.hold(connectivityProvider);
        // Holding the provider is enough to start the watch at once.
        EXPECT_EQ(f.platform->watchers, 1);
    }
    // The release may take a turn of the event loop after the hold ends, hence the wait.
    ASSERT_TRUE(test::waitUntil([&] { return f.platform->watchers == 0; }));
}

TEST(UserAgentTest, TextFollowsTheDeviceKind)
{
    struct Case {
        DeviceInfo device;
        QString expected;
    };
    // The version part joins version and build number with a plus, here 1.4.0+57 from the fake's
    // defaults. Without device details the text says "Unknown Device"; with Mac details it gives
    // model and architecture.
    for (const Case &c :
         {Case{{QStringLiteral("linux"), std::nullopt}, QStringLiteral("dorvo AI/1.4.0+57 (Unknown Device)")},
          Case{{QStringLiteral("macos"), api::MacDeviceInfo{QStringLiteral("MacBookPro18,3"), QStringLiteral("arm64")}},
               QStringLiteral("dorvo AI/1.4.0+57 (macOS MacBookPro18,3; arm64)")}}) {
        AppStateFixture f;
        f.platform->device = c.device;
        EXPECT_EQ(test::runTask(f.container.future(userAgentProvider)), c.expected);
    }
}

TEST(UserAgentTest, PackageAndDeviceAreAskedOnceAndAFailureFailsTheUserAgent)
{
    AppStateFixture f;
    test::runTask(f.container.future(userAgentProvider));
    test::runTask(f.container.future(userAgentProvider));
    test::runTask(f.container.future(packageInfoProvider));
    // Three requests led to one call of each kind: the user agent and the package provider share a
    // single package answer, and it is kept between requests.
    EXPECT_EQ(f.platform->packageCalls, 1);
    EXPECT_EQ(f.platform->deviceCalls, 1);

    // A second container is needed, because the first already keeps a successful package answer.
    AppStateFixture failing;
    failing.platform->packageFails = true;
    EXPECT_THROW(test::runTask(failing.container.future(userAgentProvider)), std::runtime_error);
}

TEST(PlatformChannelsTest, TheProvidersReadThePluginsOverTheirChannels)
{
    engine::BinaryMessenger app;
    engine::BinaryMessenger native;
    // Joins the two ends, so the provider side on one and the plugins on the other exchange
    // channel messages within this process.
    engine::BinaryMessenger::link(app, native);

    class Source final : public plugins::ConnectivitySource {
    public:
        QStringList currentKinds() const override { return kinds; }
        void setOnChange(std::function<void()> onChange) override { changed = std::move(onChange); }
        QStringList kinds{QStringLiteral("ethernet"), QStringLiteral("vpn")};
        std::function<void()> changed;
    };
    auto owned = std::make_unique<Source>();
    // The plugin takes ownership on the next line; this pointer stays usable as long as the plugin
    // keeps its source.
    Source *source = owned.get();
    plugins::ConnectivityPlugin connectivity(&native, std::move(owned));
    plugins::PackageInfoPlugin package(&native, QStringLiteral("2.0.1"), QStringLiteral("314"));
    plugins::DeviceInfoPlugin device(&native);

    // Created after the messengers and plugins, so it is destroyed before them.
    state::Container container(
        {platformInfoProvider.overrideWithValue(std::make_shared<ChannelPlatformInfo>(&app))});
    // Not macOS information on this machine.
    EXPECT_EQ(test::runTask(container.future(userAgentProvider)), QStringLiteral("dorvo AI/2.0.1+314 (Unknown Device)"));

    auto hold = container.hold(hasConnectivityProvider);
    ASSERT_TRUE(test::waitUntil([&] { return container.read(connectivityProvider).hasValue(); }));
    // The channel carries the kinds as text; they come out as enum values in the same order.
    EXPECT_EQ(*container.read(connectivityProvider).valueOrNull(), (ConnectionKinds{K::Ethernet, K::Vpn}));
    source->kinds = {QStringLiteral("wifi"), QStringLiteral("none")};
    // The callback carries no data, so the new kinds must be in place before it is called.
    source->changed();
    ASSERT_TRUE(test::waitUntil([&] { return !container.read(hasConnectivityProvider); }));
}

api::UserDetailsDto user(const std::string &id, const std::string &first)
{
    return dorvo::test::sampleUser(id, first);
}

TEST(CurrentUserDetailsTest, FollowsTheUserDetailsButNotTheToken)
{
    test_session::SessionFixture f;
    AuthNotifier *auth = f.started();
    int notified = 0;
    auto sub = f.container.listen(currentUserDetailsProvider, [&](CurrentUserDetailsNotifier *) { ++notified; });
    auto ids = f.container.listen(currentUserIdProvider, [](const std::optional<QString> &) {});
    auto details = [&] { return f.container.read(currentUserDetailsProvider)->state(); };
    EXPECT_EQ(details(), std::nullopt);

    f.manager().signInUser = f.issuedUser(QStringLiteral("1"));
    ASSERT_EQ(test::runTask(auth->login()).type(), api::UiResponseType::success);
    ASSERT_TRUE(test::waitUntil([&] { return details().has_value(); }));
    EXPECT_EQ(details()->id(), "u1");
    EXPECT_EQ(f.container.read(currentUserIdProvider), QStringLiteral("u1"));
    // How often signing in notifies is left open, at least once; the checks below compare with
    // this count.
    const int afterSignIn = notified;
    EXPECT_GE(afterSignIn, 1);

    // A token refresh alone (the same details come back): nobody hears of it.
    f.now = f.now.addSecs(3600);
    f.manager().refreshUser = f.issuedUser(QStringLiteral("2"));
    ASSERT_TRUE(test::runTask(auth->ensureValidToken()));
    // The new token proves that a refresh took place. Without that, the unchanged count below
    // would show nothing.
    EXPECT_EQ(auth->state().accessToken, QStringLiteral("access-2"));
    // Settling before the count gives a late notification the chance to show up.
    f.settle();
    EXPECT_EQ(f.container.read(currentUserDetailsProvider)->state()->id(), "u1");
    EXPECT_EQ(notified, afterSignIn);

    // A new name is a change of the details.
    auth->updateUserDetails(user("u1", "Augusta"));
    ASSERT_TRUE(test::waitUntil([&] { return details() && details()->firstName() == "Augusta"; }));
    EXPECT_EQ(notified, afterSignIn + 1);

    // Signing out.
    test::runTask(auth->logout());
    ASSERT_TRUE(test::waitUntil([&] { return !details().has_value(); }));
    // Signing out has to clear the id and the access token as well as the details.
    EXPECT_EQ(f.container.read(currentUserIdProvider), std::nullopt);
    EXPECT_EQ(f.container.read(currentAccessTokenProvider), std::nullopt);
}

}  // namespace
}  // namespace dorvo::shell
