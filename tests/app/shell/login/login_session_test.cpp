/*
 * Signs in against the session fixture with three prepared outcomes, a user, a cancel and a
 * failure, and checks the result the login screen gets and whether the app is logged in
 * afterwards.
 */
#include "../session/session_fixture.h"

#include <dorvo/shell/login/login_session.h>

#include <gtest/gtest.h>

namespace dorvo::shell {
namespace {

using test_session::SessionFixture;

// The login screen signs in through the app's session: its results arrive as the kit's results.
TEST(LoginSessionTest, SignsInThroughTheSessionAndKeepsItsOutcome)
{
    // `succeeds` both prepares the user to be issued and is the login state expected at the end.
    struct Case {
        const char *name;
        bool succeeds;
        std::exception_ptr error;
        ui_kit::UiResult::Type type;
        QString message;
    };
    // The text of the failure, "token endpoint down", must not reach the user; a general message
    // takes its place.
    const std::vector<Case> cases = {
        {"signed in", true, nullptr, ui_kit::UiResult::Type::success, "Login successful"},
        {"cancelled in the browser", false, std::make_exception_ptr(oidc::CancelledError()),
         ui_kit::UiResult::Type::cancel, {}},
        {"the identity server failed", false, std::make_exception_ptr(std::runtime_error("token endpoint down")),
         ui_kit::UiResult::Type::error, "An unknown error occurred during login"},
    };
    for (const Case &c : cases) {
        // A new fixture for each case, so the login of the first does not carry over into the
        // others. English fixes the message texts.
        SessionFixture f({{"language", QString("en")}});
        f.started();
        // The outcome has to be in place before login() runs, as the task is run to its end there.
        f.manager().signInError = c.error;
        if (c.succeeds)
            f.manager().signInUser = f.issuedUser();
        const std::shared_ptr<LoginSession> session = f.container.read(loginSessionProvider);
        EXPECT_EQ(session->browserSession(), f.browser.get()) << c.name;

        const ui_kit::UiResult result =
            test::runTask(session->login(QStringLiteral("ada@example.invalid"), QStringLiteral("/chat/abc")));
        EXPECT_EQ(result.type, c.type) << c.name;
        // The cancelled case expects no particular text, so only its type is compared.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(result.message, c.message) << c.name;
        }
        EXPECT_EQ(f.auth()->isLoggedIn(), c.succeeds) << c.name;
    }
}

}  // namespace
}  // namespace dorvo::shell
