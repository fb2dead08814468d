#include "session/session_fixture.h"

#include <dorvo/api.h>
#include <dorvo/api/client/endpoints.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/state/container.h>
#include <dorvo/test/core_api_backend.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace dorvo::shell {
namespace {

using test::CannedResponse;
using test::CoreApiBackend;

/// The owner of the requests these tests send; kept past the application object's end on purpose.
http::RequestScope &scope()
{
    static auto *owner = new http::RequestScope;
    return *owner;
}

using test_session::kUserAgent;

// The session over the first stand-in backend, signed in as "u1" with the access token "access-1"
// from the token store, and crash reporting as the test says.
struct ApiClientsFixture : test_session::SessionFixture {
    explicit ApiClientsFixture(bool crashReporting = false) : SessionFixture({}, crashReporting)
    {
        prepare = [this](fakes::FakeUserManager &fake) { fake.storedUser = issuedUser(QStringLiteral("1")); };
        test::runTask(store->write(fakes::kStoredUserKey, QStringLiteral("stored")));
        started();
        backend.clear();
    }

    std::shared_ptr<api::ApiClient> client()
    {
        // The user agent arrives on a later turn; the client exists once it has.
        std::shared_ptr<api::ApiClient> made;
        EXPECT_TRUE(test::waitUntil([&] {
            try {
                made = container.read(apiClientProvider);
            } catch (const api::UserAgentNotReady &) {
            }
            return made != nullptr;
        }));
        return made;
    }

    test::CoreApiBackend &first = backend;
    CoreApiBackend second;
};

TEST(ApiClientProviderTest, SendsTheUserAgentAndTheSessionTokenToTheSettingsBaseUrl)
{
    ApiClientsFixture f;
    auto hold = f.container.hold(apiClientProvider);
    const auto client = f.client();
    ASSERT_TRUE(client);
    test::runTask(api::createUsersApi(*client).getMe(scope()));
    ASSERT_EQ(f.first.requests().size(), 1u);
    EXPECT_EQ(f.first.requests()[0].header("User-Agent"), kUserAgent.toStdString());
    EXPECT_EQ(f.first.requests()[0].header("Authorization"), "Bearer access-1");
}

TEST(ApiClientProviderTest, ANewBaseUrlOrUserRebuildsTheClientButATokenRefreshDoesNot)
{
    ApiClientsFixture f;
    auto hold = f.container.hold(apiClientProvider);
    const auto original = f.client();
    ASSERT_TRUE(original);

    // A refresh: same client (also after the changes have settled), and the next request
    // carries the new token.
    f.now = f.now.addSecs(3600);
    f.manager().refreshUser = f.issuedUser(QStringLiteral("2"));
    EXPECT_TRUE(test::runTask(f.auth()->ensureValidToken()));
    f.settle();
    EXPECT_EQ(f.container.read(apiClientProvider), original);
    test::runTask(api::createUsersApi(*original).getMe(scope()));
    EXPECT_EQ(f.first.requests().back().header("Authorization"), "Bearer access-2");

    // An on-premise address set in the settings: a new client that talks to the new server.
    const auto onFirst = f.first.requests().size();
    f.container.read(appSettingsProvider)->setString(QStringLiteral("apiBaseUrl"), f.second.baseUrl());
    const auto moved = f.container.read(apiClientProvider);
    EXPECT_NE(moved, original);
    test::runTask(api::createUsersApi(*moved).getMe(scope()));
    EXPECT_EQ(f.second.requests().size(), 1u);
    EXPECT_EQ(f.first.requests().size(), onFirst);

    // Another user signs in (the session's own calls go to the new server as well).
    f.second.setResponse("GET", "/users/me", test_session::ok(test_session::userJson("u2")));
    f.second.setResponse("GET", "/spaces/private", test_session::ok(test_session::privateSpaceJson()));
    f.manager().signInUser = f.issuedUser(QStringLiteral("3"));
    EXPECT_EQ(test::runTask(f.auth()->login()).type(), api::UiResponseType::success);
    EXPECT_TRUE(test::waitUntil([&] { return f.container.read(apiClientProvider) != moved; }));
}

TEST(ApiClientProviderTest, ATokenClientSendsItsOwnTokenWithoutTheSession)
{
    ApiClientsFixture f;
    test::runTask(f.auth()->logout());
    std::shared_ptr<api::ApiClient> client;
    ASSERT_TRUE(test::waitUntil([&] {
        try {
            client = f.container.read(tokenApiClientProvider(QStringLiteral("fresh")));
        } catch (const api::UserAgentNotReady &) {
        }
        return client != nullptr;
    }));
    auto hold = f.container.hold(tokenApiClientProvider(QStringLiteral("fresh")));
    EXPECT_EQ(f.container.read(tokenApiClientProvider(QStringLiteral("fresh"))), client);
    test::runTask(api::createUsersApi(*client).getMe(scope()));
    EXPECT_EQ(f.first.requests().back().header("Authorization"), "Bearer fresh");
    EXPECT_EQ(f.first.requests().back().header("User-Agent"), kUserAgent.toStdString());
}

TEST(ApiClientProviderTest, FailedRequestsReachCrashReportingOnlyWhileItRuns)
{
    for (const bool running : {true, false}) {
        ApiClientsFixture f(running);
        CannedResponse failure;
        failure.status = 503;
        failure.body = R"({"messageKey":"operation_failed"})";
        f.first.setResponse("GET", "/users/me", failure);
        auto hold = f.container.hold(apiClientProvider);
        const auto client = f.client();
        ASSERT_TRUE(client);
        EXPECT_THROW(test::runTask(api::createUsersApi(*client).getMe(scope())), api::ApiException);
        if (!running) {
            EXPECT_TRUE(f.reporter->events.empty());
            continue;
        }
        ASSERT_EQ(f.reporter->events.size(), 1u);
        const std::optional<FailedRequest> &request = f.reporter->events[0].response;
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, QStringLiteral("GET"));
        EXPECT_TRUE(request->path.endsWith(QStringLiteral("/users/me")));
        EXPECT_EQ(request->statusCode, 503);
        EXPECT_EQ(request->headers.at(QStringLiteral("content-type")), QStringLiteral("application/json"));
    }
}

TEST(ToUiResultTest, TheKitTakesTheClientsResultsInTheChosenLanguage)
{
    const api::LocalizedMessage message = [](const api::MessageContext &context) {
        return context.english ? QStringLiteral("Saved") : QStringLiteral("Gespeichert");
    };
    struct Case {
        api::UiResponseType type;
        ui_kit::UiResult::Type expected;
    };
    for (const Case &c : {Case{api::UiResponseType::success, ui_kit::UiResult::Type::success},
                          Case{api::UiResponseType::error, ui_kit::UiResult::Type::error},
                          Case{api::UiResponseType::cancel, ui_kit::UiResult::Type::cancel}}) {
        const api::UiResponseModel model(c.type, message, std::nullopt, nullptr, true);
        const ui_kit::UiResult english = toUiResult(model, api::MessageContext::English());
        EXPECT_EQ(english.type, c.expected);
        EXPECT_EQ(english.message, QStringLiteral("Saved"));
        EXPECT_EQ(english.persist, true);
        EXPECT_EQ(toUiResult(model, api::MessageContext::German()).message, QStringLiteral("Gespeichert"));
    }

    bool pressed = false;
    auto action = std::make_shared<api::UiResponseAction>();
    action->label = QStringLiteral("Retry");
    action->onPressed = [&pressed]() -> QCoro::Task<void> {
        pressed = true;
        co_return;
    };
    // Found by argument-dependent lookup, as the kit's result handler calls it.
    const ui_kit::UiResult withAction = toUiResult(api::UiResponseModel(api::UiResponseType::error, message, std::nullopt, action));
    ASSERT_TRUE(withAction.action);
    EXPECT_EQ(withAction.actionLabel(), QStringLiteral("Retry"));
    withAction.action->onPressed();
    EXPECT_TRUE(pressed);
}

}  // namespace
}  // namespace dorvo::shell
