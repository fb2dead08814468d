/*
 * Checks how sentryAuthProvider turns the signed-in user into the user of crash reporting.
 * SentrySessionFixture changes the session through its auth notifier, the provider follows inside
 * the container, and the fake reporter keeps the users it was sent in order. The provider reacts
 * asynchronously, so the first test waits for the reporter's list or the provider's value before
 * it compares.
 */
#include "session/session_fixture.h"

#include <dorvo/api.h>
#include <dorvo/shell/current_user.h>
#include <dorvo/shell/session/current_user_details.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <gtest/gtest.h>

namespace dorvo::shell {
namespace {

using fakes::FakeCrashReporter;

api::UserDetailsDto user(const std::string &id, const std::string &first, const std::string &last)
{
    return dorvo::test::sampleUser(id, first, last);
}

// The session's user is set through its details (a sign-in's result); none signs out.
struct SentrySessionFixture : test_session::SessionFixture {
    explicit SentrySessionFixture(bool running = true) : test_session::SessionFixture({}, running) { started(); }
    bool sentryAuth() { return test::runTask(container.future(sentryAuthProvider)); }
    void signIn(std::optional<api::UserDetailsDto> details)
    {
        if (details)
            auth()->updateUserDetails(std::move(*details));
        else
            test::runTask(auth()->logout());
    }
};

TEST(SentryAuthTest, FollowsTheSignedInUser)
{
    SentrySessionFixture f;
    // Keeps the provider in use for the whole test, so it follows a change of user between the
    // reads as well.
    auto hold = f.container.hold(sentryAuthProvider);
    EXPECT_FALSE(f.sentryAuth());
    EXPECT_TRUE(f.reporter->users.empty());

    f.signIn(user("u1", "Ada", "Lovelace"));
    ASSERT_TRUE(test::waitUntil([&] { return !f.reporter->users.empty(); }));
    EXPECT_TRUE(f.sentryAuth());
    EXPECT_EQ(f.reporter->users.back(), (CrashUser{"u1", "u1@example.invalid", "Ada Lovelace"}));

    // A changed name and another user each replace the crash-reporting user.
    f.signIn(user("u1", "Ada", "King"));
    ASSERT_TRUE(test::waitUntil([&] { return f.reporter->users.size() == 2; }));
    EXPECT_EQ(f.reporter->users.back().name, "Ada King");
    f.signIn(user("u2", "Grace", ""));
    ASSERT_TRUE(test::waitUntil([&] { return f.reporter->users.size() == 3; }));
    EXPECT_EQ(f.reporter->users.back(), (CrashUser{"u2", "u2@example.invalid", "Grace"}));

    // Signing out yields false and leaves the last user in place.
    f.signIn(std::nullopt);
    // A missing value doesn't equal false, so this waits for a settled, actual false.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto value = f.container.read(sentryAuthProvider);
        return !value.isLoading() && value.valueOrNull() == false;
    }));
    EXPECT_EQ(f.reporter->users.size(), 3u);
}

TEST(SentryAuthTest, NoUserIsSentWhileCrashReportingDoesNotRun)
{
    SentrySessionFixture f(false);
    f.signIn(user("u1", "Ada", "Lovelace"));
    // True although nothing is sent: the result tells whether a user is signed in, not whether the
    // reporter received one.
    EXPECT_TRUE(f.sentryAuth());
    EXPECT_TRUE(f.reporter->empty());
}

TEST(SentryAuthTest, NamesAreTrimmed)
{
    struct Case {
        std::string first;
        std::string last;
        QString name;
    };
    // The joined name is trimmed, not its parts: " Ada " and " L " lose their outer spaces but
    // keep the three between them. With one part empty, the trim takes the joining space away, and
    // two empty parts give an empty name.
    for (const Case &c : std::vector<Case>{{"Ada", "", "Ada"}, {"", "Lovelace", "Lovelace"}, {" Ada ", " L ", "Ada   L"}, {"", "", ""}})
        EXPECT_EQ(crashUserOf(user("u", c.first, c.last)).name, c.name) << c.first << "|" << c.last;
}

}  // namespace
}  // namespace dorvo::shell
