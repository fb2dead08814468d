/*
 * Exercises the account side of the settings against canned backend answers and a fake desktop:
 * the lockout decision, the company's admins, the reactivation and support mails, the group and
 * space lists and the password link. Most fixture tests set an answer, run a task or load a
 * provider, and then compare what came out as opened links, toasts and error records. When an
 * answer changes within a test, the provider must be invalidated after it, or the earlier result
 * could be read again. Desktop services, logger and toast service are shared by the whole process,
 * so what SetUp registers TearDown has to remove.
 */
#include "account_fixture.h"
#include "../desktop/fake_desktop_services.h"

#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/remote_config.h>
#include <dorvo/shell/settings/account_session.h>
#include <dorvo/shell/settings/company_users.h>
#include <dorvo/shell/settings/lockout.h>
#include <dorvo/shell/settings/memberships.h>
#include <dorvo/shell/settings/support_mails.h>
#include <dorvo/shell/texts.h>
#include <dorvo/ui_kit/toast_service.h>

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace dorvo::shell {
namespace {

using test::AccountFixture;
using test::companyUserJson;
using test::jsonAnswer;

// The stand-in core API and a fake desktop, with the toasts and log records of one test.
class SettingsFixture : public ::testing::Test {
protected:
    // The order matters. The backend is cleared after the sign-in, so that a test can count its
    // own requests from zero, and the log listener is added last, so that records from signing in
    // do not appear among the test's.
    void SetUp() override
    {
        desktop = std::make_shared<fakes::FakeDesktopServices>();
        setDesktopServices(desktop);
        fixture.signIn(test::userDetails("Ada", "Lovelace"));
        fixture.backend().clear();
        m_listener = appLogger().addListener([this](const LogRecord &record) { records.push_back(record); });
        QObject::connect(ui_kit::ToastService::shared(), &ui_kit::ToastService::presented, &m_context,
                         [this](int, const QString &message, const QString &kind) {
                             toasts.append(kind + QLatin1Char(':') + message);
                         });
    }
    // Takes the listener out first, since its lambda captures this and must not outlive the
    // fixture. The toast is closed and the event loop run so that nothing of this test shows up in
    // the next.
    void TearDown() override
    {
        appLogger().removeListener(m_listener);
        setDesktopServices(nullptr);
        ui_kit::ToastService::shared()->presenter().closeCurrent();
        QCoreApplication::processEvents();
    }

    // The toasts shown so far; the visible one is closed so the next one shows at once.
    QStringList takeToasts()
    {
        QCoreApplication::processEvents();
        // The copy is taken before the visible toast is closed. A toast presented during the
        // closing is not in the returned list and is cleared with the others, so the next call
        // starts from an empty list.
        const QStringList shown = toasts;
        ui_kit::ToastService::shared()->presenter().closeCurrent();
        QCoreApplication::processEvents();
        toasts.clear();
        return shown;
    }

    QStringList errorLines() const
    {
        // records holds every level, so the errors are picked out here. They keep their order of
        // arrival, which the tests that compare the whole list rely on.
        QStringList lines;
        for (const LogRecord &record : records) {
            if (record.level == LogLevel::Error)
                lines.append(record.message);
        }
        return lines;
    }

    // mounted tells whether the view that asked for the mail is still there. It is passed as a
    // function, so the mail code can ask at the moment it matters, after a wait. The context
    // points at the fixture's container and must not outlive it.
    MailContext mailContext(const QString &language, bool mounted = true)
    {
        return MailContext{&fixture.container(), lookupAppLocalizations(language), [mounted] { return mounted; }};
    }

    void answerCompanyUsers(const nlohmann::json &users)
    {
        // Replaces only the canned answer. A provider that has already loaded the users needs an
        // invalidation as well before it asks again.
        fixture.backend().setResponse("GET", "/companies/me/users", jsonAnswer(users));
    }

    AccountFixture fixture;
    std::shared_ptr<fakes::FakeDesktopServices> desktop;
    std::vector<LogRecord> records;
    QStringList toasts;

private:
    // Declared after toasts and so destroyed before it: the connection that appends to the list
    // ends while the list still exists.
    QObject m_context;
    int m_listener = 0;
};

TEST(LockoutTest, DecidesByTheUsersStateUnlessOnTheSubscriptionPage)
{
    // The two users differ only in the last argument, so a different outcome for the same path can
    // come only from the active state.
    const auto active = test::userDetails("Ada", "Lovelace", true);
    const auto inactive = test::userDetails("Ada", "Lovelace", false);
    struct Case {
        std::optional<api::UserDetailsDto> user;
        QString path;
        LockoutType expected;
    };
    // Missing user details never lock anyone out, whatever the path. An inactive user is locked
    // out on "/chat" and "/settings/personal" but not on "/settings/subscription", so that page
    // stays within reach.
    const std::vector<Case> cases = {
        {std::nullopt, QStringLiteral("/chat"), LockoutType::none},
        {std::nullopt, QStringLiteral("/settings/subscription"), LockoutType::none},
        {active, QStringLiteral("/chat"), LockoutType::none},
        {inactive, QStringLiteral("/chat"), LockoutType::userInactive},
        {inactive, QStringLiteral("/settings/personal"), LockoutType::userInactive},
        {inactive, QStringLiteral("/settings/subscription"), LockoutType::none},
        // Only the exact path is exempt.
        {inactive, QStringLiteral("/settings/subscription/plans"), LockoutType::userInactive},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(decideLockout(c.user, c.path), c.expected) << c.path.toStdString() << " signed in: " << c.user.has_value();
    }
    EXPECT_EQ(toString(LockoutType::none), QStringLiteral("LockoutType.none"));
    EXPECT_EQ(toString(LockoutType::userInactive), QStringLiteral("LockoutType.userInactive"));
}

TEST(LockoutTest, TheInactiveUsersContentInBothLanguages)
{
    // lockoutContentFor needs an action for the button, but this test reads only the content and
    // never runs it. The co_return is what makes the empty lambda a coroutine.
    const auto noAction = []() -> QCoro::Task<void> { co_return; };
    // For none there is no content at all, so a caller has to check the optional before using it.
    EXPECT_FALSE(lockoutContentFor(LockoutType::none, *lookupAppLocalizations(QStringLiteral("en")), noAction));

    const auto english = lockoutContentFor(LockoutType::userInactive, *lookupAppLocalizations(QStringLiteral("en")), noAction);
    ASSERT_TRUE(english);
    EXPECT_EQ(english->title, QStringLiteral("Oh no, your subscription is inactive!"));
    // Only the opening is compared, so the rest of the message can be reworded without touching
    // this test.
    EXPECT_TRUE(english->message.startsWith(QStringLiteral("Happy to see you again!")));
    EXPECT_EQ(english->primary.label, QStringLiteral("Contact team admin"));
    EXPECT_EQ(english->primary.icon, 0xEAE5);
    // This lockout offers a single button; the secondary one stays empty.
    EXPECT_FALSE(english->secondary);

    const auto german = lockoutContentFor(LockoutType::userInactive, *lookupAppLocalizations(QStringLiteral("de")), noAction);
    ASSERT_TRUE(german);
    EXPECT_EQ(german->title, QStringLiteral("Oh nein, dein Abonnement ist inaktiv!"));
    EXPECT_EQ(german->primary.label, QStringLiteral("Team-Administrator kontaktieren"));
}

TEST_F(SettingsFixture, AdminsAreTheCompanyUsersWithTheAdminRoleInTheListsNameOrder)
{
    // The two Bobs, one of them without a last name, pin down the order, and Ann has to drop out
    // as a plain user. By display name "Bob" comes before "Bob Abel" and "Zoe Zimmer", which gives
    // the ids 3, 4, 1.
    answerCompanyUsers({companyUserJson("1", "Zoe", "Zimmer", "ADMIN", "zoe@example.invalid"),
                        companyUserJson("2", "Ann", "Arndt", "USER", "ann@example.invalid"),
                        companyUserJson("3", "Bob", "", "ADMIN", "bob@example.invalid"),
                        companyUserJson("4", "Bob", "Abel", "ADMIN", "abel@example.invalid")});
    const auto admins = test::runTask(fixture.container().future(companyAdminsProvider));
    std::vector<std::string> ids;
    for (const auto &admin : admins)
        ids.push_back(admin.id());
    // "Bob" sorts before "Bob Abel": the display name has no trailing blank.
    EXPECT_EQ(ids, (std::vector<std::string>{"3", "4", "1"}));
    // The admins are filtered from one load of the company users, so a single request is expected.
    // ASSERT guards the index 0 read on the next line.
    ASSERT_EQ(fixture.backend().requests().size(), 1u);
    EXPECT_EQ(fixture.backend().requests()[0].header("Authorization"), "Bearer access-1");
}

TEST_F(SettingsFixture, AdminsFailWhenTheCompanyUsersCannotBeLoaded)
{
    fixture.backend().setResponse("GET", "/companies/me/users", jsonAnswer({{"code", "INTERNAL"}}, 500));
    // EXPECT_THROW checks only the type. The inner catch therefore compares the message and
    // rethrows the same exception with a bare throw; without the rethrow the macro would report
    // that nothing was thrown.
    EXPECT_THROW(
        {
            try {
                test::runTask(fixture.container().future(companyAdminsProvider));
            } catch (const std::runtime_error &error) {
                EXPECT_STREQ(error.what(), "Failed to fetch company users");
                throw;
            }
        },
        std::runtime_error);
    // Checks only that the record is among the errors, so other records may accompany it.
    EXPECT_TRUE(errorLines().contains(QStringLiteral("Failed to fetch company users")));
}

TEST_F(SettingsFixture, ReactivationMailGoesToEveryAdminJoinedByCommas)
{
    answerCompanyUsers({companyUserJson("1", "Zoe", "Zimmer", "ADMIN", "zoe@example.invalid"),
                        companyUserJson("2", "Ann", "Arndt", "USER", "ann@example.invalid"),
                        companyUserJson("3", "Bob", "Brandt", "ADMIN", "bob@example.invalid")});
    test::runTask(requestReactivationMail(mailContext(QStringLiteral("en"))));
    ASSERT_EQ(desktop->opened.size(), 1);
    const QUrl mail(desktop->opened[0]);
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    // Bob comes before Zoe although the answer lists Zoe first: the addresses follow the name
    // order of the admin list. Ann is left out as a plain user.
    EXPECT_EQ(mail.path(), QStringLiteral("bob@example.invalid,zoe@example.invalid"));
    // Compares the raw text after the first question mark, because the encoding itself is under
    // test. A blank must be %20, a comma %2C and a line feed %0A, so the greeting with its empty
    // line reads "Hello%2C%0A%0A".
    EXPECT_EQ(desktop->opened[0].section(QLatin1Char('?'), 1),
              QStringLiteral("subject=Account%20Reactivation%20Request&body=Hello%2C%0A%0AI%20would%20like%20to%20request%20"
                             "reactivation%20of%20my%20dorvo%20AI%20account.%20Please%20let%20me%20know%20the%20necessary%20"
                             "steps%20to%20proceed.%0A%0AThank%20you."));
    EXPECT_TRUE(takeToasts().isEmpty());
    EXPECT_TRUE(errorLines().isEmpty());
}

TEST_F(SettingsFixture, ReactivationMailFailuresEndInTheErrorToast)
{
    const QString englishToast =
        QStringLiteral("error:An error occurred while trying to open your email client. Please contact your team admin manually.");
    const QString germanToast = QStringLiteral(
        "error:Beim Versuch, deinen E-Mail-Client zu öffnen, ist ein Fehler aufgetreten. Bitte kontaktiere deinen "
        "Team-Administrator manuell.");
    const nlohmann::json oneAdmin = {companyUserJson("1", "Zoe", "Zimmer", "ADMIN", "zoe@example.invalid")};
    struct Case {
        const char *name;
        nlohmann::json users;
        QString language;
        bool opens;
        bool throws;
        bool mounted;
        int mails;
        QStringList toasts;
        QStringList errors;
    };
    // mails counts the links that reached the desktop: 0 when there is nobody to write to, 1 when
    // the desktop refused or threw. In the last row the desktop would refuse too, but the view is
    // gone once the admins have arrived, so no link is handed over and neither a toast nor a
    // record follows.
    const std::vector<Case> cases = {
        {"no admins", {companyUserJson("2", "Ann", "Arndt", "USER", "ann@example.invalid")}, "en", true, false, true, 0,
         {englishToast}, {"No admins found to contact for reactivation"}},
        {"admins without addresses", {companyUserJson("1", "Zoe", "Zimmer", "ADMIN", "")}, "de", true, false, true, 0,
         {germanToast}, {"No admins found to contact for reactivation"}},
        {"no mail program", oneAdmin, "de", false, false, true, 1, {germanToast},
         {"Could not launch email client. (Missing email app?)"}},
        {"platform error", oneAdmin, "en", true, true, true, 1, {englishToast},
         {"Error launching email client: platform failure"}},
        {"view gone before the admins arrived", oneAdmin, "en", false, false, false, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture, so the records and links of the row before have to go, or
        // they would be counted again.
        records.clear();
        desktop->opened.clear();
        desktop->openSucceeds = c.opens;
        desktop->openThrows = c.throws;
        answerCompanyUsers(c.users);
        // The new answer alone is not enough. If the users of the row before were still held, "no
        // mail program" would meet Zoe without an address and end in the text about missing
        // admins.
        fixture.container().invalidate(companyUsersProvider);
        test::runTask(requestReactivationMail(mailContext(c.language, c.mounted)));
        EXPECT_EQ(desktop->opened.size(), c.mails);
        EXPECT_EQ(takeToasts(), c.toasts);
        EXPECT_EQ(errorLines(), c.errors);
    }
}

TEST_F(SettingsFixture, ReactivationMailPassesOnAFailureToLoadTheCompanyUsersWithoutAToast)
{
    fixture.backend().setResponse("GET", "/companies/me/users", jsonAnswer({{"code", "INTERNAL"}}, 500));
    // Unlike the failures in the table above, a failed load is not turned into a toast: the
    // exception passes through to the caller, who has to deal with it.
    EXPECT_THROW(test::runTask(requestReactivationMail(mailContext(QStringLiteral("en")))), std::runtime_error);
    EXPECT_TRUE(desktop->opened.isEmpty());
    EXPECT_TRUE(takeToasts().isEmpty());
}

TEST_F(SettingsFixture, SupportMailGoesToTheConfiguredSupportAddress)
{
    // The address is taken from the defaults and not spelled out, so the test follows a change of
    // configuration. The ASSERT keeps an empty address from making the comparisons below
    // meaningless.
    const QString support = MailConfigModel::defaults().support;
    ASSERT_FALSE(support.isEmpty());
    test::runTask(supportRequestMail(mailContext(QStringLiteral("en"))));
    ASSERT_EQ(desktop->opened.size(), 1);
    // The empty body parameter stays in the link. The blank in the subject must be %20, since a
    // mailto link takes a plus sign literally.
    EXPECT_EQ(desktop->opened[0], QStringLiteral("mailto:") + support + QStringLiteral("?subject=Support%20request&body="));

    // Failures name the address; in German "Bitte kontaktiere die <address> manuell.".
    desktop->openSucceeds = false;
    test::runTask(supportRequestMail(mailContext(QStringLiteral("de"))));
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("error:Beim Versuch deinen E-Mail-Client zu öffnen, ist ein Fehler "
                                                       "aufgetreten. Bitte kontaktiere die ")
                                        + support + QStringLiteral(" manuell.")});
    // openSucceeds is still false from the step before; the exception leads to a different log
    // text, which carries the platform's own message.
    desktop->openThrows = true;
    test::runTask(supportRequestMail(mailContext(QStringLiteral("en"))));
    EXPECT_EQ(takeToasts(), QStringList{QStringLiteral("error:An error occurred while trying to open your email client. "
                                                       "Please contact ")
                                        + support + QStringLiteral(" manually.")});
    // One record for each call, in call order: the refusal, then the exception. The first call was
    // made in German, yet its record is English, so log texts do not follow the user's language.
    EXPECT_EQ(errorLines(), (QStringList{QStringLiteral("Could not launch email client. (Missing email app?)"),
                                         QStringLiteral("Error launching email client: platform failure")}));

    // A view that is gone hears nothing of a refused mail.
    records.clear();
    // With throwing switched off the desktop would refuse the mail again, as openSucceeds is still
    // false. Only the missing view explains why no toast and no record appear.
    desktop->openThrows = false;
    test::runTask(supportRequestMail(mailContext(QStringLiteral("en"), false)));
    EXPECT_TRUE(takeToasts().isEmpty());
    EXPECT_TRUE(errorLines().isEmpty());
}

// Waits for the notifier's current build and returns its names, or throws its failure.
template <typename N>
QStringList loadedNames(state::Container &container, const state::NotifierProvider<N> &provider)
{
    // The raw pointer is used again after the wait, so callers keep a hold on the provider for the
    // whole test. names() is read only after future() has finished, since before that it could
    // show an earlier state.
    N *notifier = container.read(provider);
    test::runTask(notifier->future());
    return notifier->names();
}

TEST_F(SettingsFixture, GroupsAreEmptyWithoutABodyAndFailWithTheirOwnText)
{
    auto hold = fixture.container().hold(userGroupsProvider);
    // A default CannedResponse has no body. That counts as a user without groups, not as a
    // failure.
    fixture.backend().setResponse("GET", "/users/me/groups", test::CannedResponse());
    EXPECT_EQ(loadedNames(fixture.container(), userGroupsProvider), QStringList());

    fixture.backend().setResponse("GET", "/users/me/groups",
                                  jsonAnswer({test::groupJson("g2", "Sales"), test::groupJson("g1", "Admins")}));
    fixture.container().invalidate(userGroupsProvider);
    // The groups keep the order of the answer, "Sales" before "Admins", unlike the spaces, which
    // are sorted.
    EXPECT_EQ(loadedNames(fixture.container(), userGroupsProvider), (QStringList{"Sales", "Admins"}));

    fixture.backend().setResponse("GET", "/users/me/groups", jsonAnswer({{"code", "INTERNAL"}}, 500));
    fixture.container().invalidate(userGroupsProvider);
    EXPECT_THROW(loadedNames(fixture.container(), userGroupsProvider), std::runtime_error);
    // The failure arrives twice: as the exception from the awaited future, and as a text on the
    // notifier that can be read without catching anything.
    EXPECT_EQ(fixture.container().read(userGroupsProvider)->errorMessage(), QStringLiteral("Failed to fetch user groups"));
    EXPECT_TRUE(errorLines().contains(QStringLiteral("Failed to fetch user groups")));
}

TEST_F(SettingsFixture, SpacesAreSortedByTheirLowerCasedNames)
{
    auto hold = fixture.container().hold(spacesProvider);
    fixture.backend().setResponse("GET", "/spaces",
                                  jsonAnswer({test::spaceJson("1", "beta"), test::spaceJson("2", "Gamma"),
                                              test::spaceJson("3", "alpha"), test::spaceJson("4", "Alpha2")}));
    // A comparison by character code would put capitals first and give Alpha2, Gamma, alpha, beta.
    // Lower-casing serves only the comparison: the names come back as they were written, and
    // "alpha" precedes "Alpha2" as the shorter of the two.
    EXPECT_EQ(loadedNames(fixture.container(), spacesProvider), (QStringList{"alpha", "Alpha2", "beta", "Gamma"}));
    fixture.backend().setResponse("GET", "/spaces", test::CannedResponse());
    fixture.container().invalidate(spacesProvider);
    EXPECT_EQ(loadedNames(fixture.container(), spacesProvider), QStringList());
}

TEST(PasswordChangeUrlTest, TheAddressIsPercentEncodedIntoTheLoginHint)
{
    struct Case {
        QString email;
        QString hint;
    };
    // Left raw, these characters would change the link: & would start another parameter, # would
    // cut off the rest as a fragment, and + can be read as a blank. The ö becomes its two UTF-8
    // bytes, %C3%B6.
    const std::vector<Case> cases = {
        {QStringLiteral("ada@example.com"), QStringLiteral("ada%40example.com")},
        {QStringLiteral("a+tag@example.com"), QStringLiteral("a%2Btag%40example.com")},
        {QStringLiteral("a&id=x#y@example.com"), QStringLiteral("a%26id%3Dx%23y%40example.com")},
        {QStringLiteral("jörg@example.com"), QStringLiteral("j%C3%B6rg%40example.com")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(passwordChangeUrl(QStringLiteral("https://id.example.com"), c.email),
                  QStringLiteral("https://id.example.com/ui/console/users/me?id=security&login_hint=") + c.hint);
    }
}

TEST_F(SettingsFixture, ChangePasswordHandsTheEncodedAddressToTheBrowserUnchanged)
{
    // The address holds both a plus sign and an ampersand, and it is set before the session is
    // completed, so the session finds it in the container.
    fixture.auth()->updateUserDetails(test::userDetails("Ada", "Lovelace", true, "a+b&c@example.com"));
    AccountSession session;
    session.setContainer(&fixture.container());
    session.componentComplete();
    AppTexts texts(lookupAppLocalizations(QStringLiteral("en")));
    EXPECT_TRUE(session.openPasswordChange(&texts, &session));
    // The link must come through with its encoding intact: neither decoded back to + and & nor
    // encoded a second time, which would turn %2B into %252B.
    EXPECT_EQ(desktop->opened, QStringList{QStringLiteral(
                                   "https://id.example.invalid/ui/console/users/me?id=security&login_hint=a%2Bb%26c%40example.com")});
    // Looks at the same link from the receiving side. Only id and login_hint may be found; a raw &
    // in the address would have added a third parameter.
    const QUrlQuery query(QUrl(desktop->opened[0]).query());
    EXPECT_EQ(query.queryItems().size(), 2);
}

}  // namespace
}  // namespace dorvo::shell
