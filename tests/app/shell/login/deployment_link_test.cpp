/*
 * Follows a deployment link from its text to the stored servers. applyDeploymentFromLink() decodes
 * the link and returns the route to go to, the offer reaches the pending deployment on a later
 * turn of the event loop, and confirm() or refuse() then decides whether anything is stored. The
 * fixture supplies the store, the container and the collected log that the tests compare against.
 * Events have to be processed between following a link and looking at its offer.
 */
#include <dorvo/shell/app_constants.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/login/deployment_link.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>

namespace dorvo::shell {
namespace {

// Counts the calls, so that a test can tell one switch-off after confirming from none after
// refusing.
class CountingHostedServices final : public HostedServices {
public:
    void switchOff() override { ++switchOffs; }
    int switchOffs = 0;
};

// The app's container over an in-memory store, with the log of the test collected.
class DeploymentLinkTest : public ::testing::Test {
protected:
    // The stored language is English because the tests compare message texts word for word.
    DeploymentLinkTest()
        : store(std::make_shared<MemoryPreferencesStore>(PreferenceMap{{"language", QString("en")}})),
          hosted(std::make_shared<CountingHostedServices>()),
          container({preferencesCacheProvider.overrideWithValue(test::runTask(PreferencesCache::load(store))),
                     hostedServicesProvider.overrideWithValue(std::shared_ptr<HostedServices>(hosted))})
    {
        // The listener keeps `this`, so the destructor has to remove it before `records` is
        // destroyed.
        listener = appLogger().addListener([this](const LogRecord &record) { records.push_back(record); });
        pending = container.read(pendingDeploymentProvider);
        settings = container.read(appSettingsProvider);
    }
    ~DeploymentLinkTest() override { appLogger().removeListener(listener); }

    // What the router hands over: the JSON text percent-encoded once more than it decoded.
    static QString linkValue(const QByteArray &json) { return QString::fromLatin1(QUrl::toPercentEncoding(json)); }

    // Follows a link as the set-up route does and lets the offer arrive.
    QString follow(const std::optional<QString> &value)
    {
        const QString target = applyDeploymentFromLink(*pending, value);
        // Without this turn the caller would still see the state from before the link.
        QCoreApplication::processEvents();
        return target;
    }

    // Filtering by level lets a test count warnings without being disturbed by other records; the
    // order of logging is kept.
    std::vector<QString> messages(LogLevel level) const
    {
        std::vector<QString> found;
        for (const LogRecord &record : records) {
            if (record.level == level)
                found.push_back(record.message);
        }
        return found;
    }

    // The order of these members matters: the container's overrides use `store` and `hosted`, so
    // both have to be declared, and thereby constructed, before it.
    std::shared_ptr<MemoryPreferencesStore> store;
    std::shared_ptr<CountingHostedServices> hosted;
    state::Container container;
    PendingDeploymentNotifier *pending = nullptr;
    AppSettings *settings = nullptr;
    std::vector<LogRecord> records;
    int listener = 0;
};

// Both a missing and an unreadable value must leave the user at the login page with one warning,
// no offer and nothing written.
TEST_F(DeploymentLinkTest, UnreadableLinksLogAWarningOfferNothingAndLeadToLogin)
{
    struct Case {
        const char *name;
        std::optional<QString> value;
        const char *warning;
    };
    // The warnings are compared whole, so the decoding message has to end after its colon and
    // space, without the cause. The array and the string are valid JSON but no object. In the
    // percent cases the text skips linkValue(): in "50%" the sign is followed by a quote and a
    // brace, in "x%4" by one digit and a quote, so neither is a two-digit hex escape.
    const std::vector<Case> cases = {
        {"no value", std::nullopt, "No deployment config provided in URL"},
        {"an empty value", QString(), "No deployment config provided in URL"},
        {"not JSON", linkValue("not json"), "Failed to decode deployment config from URL: "},
        {"a JSON array", linkValue(R"([{"apiBaseUrl": "https://a.example.invalid"}])"), "Failed to decode deployment config from URL: "},
        {"a JSON string", linkValue(R"("https://a.example.invalid")"), "Failed to decode deployment config from URL: "},
        {"an issuer that is a number", linkValue(R"({"authIssuer": 42})"), "Failed to decode deployment config from URL: "},
        // Encoded once only, with a "%" that is no escape.
        {"a lone percent sign", QString::fromUtf8(R"({"authClientId": "50%"})"), "Failed to decode deployment config from URL: "},
        {"a percent sign before one digit", QString::fromUtf8(R"({"authClientId": "x%4"})"), "Failed to decode deployment config from URL: "},
    };
    // Watches across the whole loop, so a single case that announces new servers fails the test.
    QSignalSpy announced(settings, &AppSettings::serverConfigAboutToChange);
    for (const Case &c : cases) {
        // Each case must log exactly one warning of its own, so the records of the case before are
        // dropped.
        records.clear();
        EXPECT_EQ(follow(c.value), "/login") << c.name;
        EXPECT_FALSE(pending->pending()) << c.name;
        const std::vector<QString> warnings = messages(LogLevel::Warning);
        // Stops the test here if there is no warning, as the next line reads the first one.
        ASSERT_EQ(warnings.size(), 1u) << c.name;
        EXPECT_EQ(warnings[0], QString::fromLatin1(c.warning)) << c.name;
    }
    EXPECT_EQ(announced.count(), 0);
    EXPECT_TRUE(store->writes().empty());
}

TEST_F(DeploymentLinkTest, TheLinksServersWaitForConfirmationAndAreThenStored)
{
    const QString api = QStringLiteral("https://onprem.example.invalid/api");
    // Called directly and not through follow(), which would process events and hide the moment
    // before the offer arrives.
    EXPECT_EQ(applyDeploymentFromLink(*pending, linkValue(R"({"apiBaseUrl": "https://onprem.example.invalid/api"})")),
              "/login");
    // Offered on the next turn, after the router's redirect; nothing is stored before the answer.
    EXPECT_FALSE(pending->pending());
    QCoreApplication::processEvents();
    ASSERT_TRUE(pending->pending());
    EXPECT_EQ(pending->apiBaseUrl(), api);
    // The link names only the API URL, so the issuer and the client id are filled in from the
    // production constants.
    EXPECT_EQ(pending->authIssuer(), AppConstants::production().authIssuer());
    EXPECT_EQ(pending->authClientId(), AppConstants::production().authClientId());
    EXPECT_TRUE(store->writes().empty());
    EXPECT_EQ(settings->apiBaseUrl(), AppConstants::production().apiBaseUrl());

    const ui_kit::UiResult result = test::runTask(pending->confirm());
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.message, "Configuration saved successfully");
    EXPECT_FALSE(pending->pending());
    // The API URL together with the built-in client id and issuer.
    EXPECT_EQ(store->values(), (PreferenceMap{{"language", QString("en")},
                                              {"apiBaseUrl", api},
                                              {"authClientId", AppConstants::production().authClientId()},
                                              {"authIssuer", AppConstants::production().authIssuer()}}));
    EXPECT_TRUE(settings->isOnPremise());
    // Confirming servers other than the built-in ones switches the hosted services off, and does
    // so once.
    EXPECT_EQ(hosted->switchOffs, 1);
    const std::vector<QString> infos = messages(LogLevel::Info);
    ASSERT_EQ(infos.size(), 1u);
    // Only the start and the API URL are checked, which leaves the rest of the line free to
    // change.
    EXPECT_TRUE(infos[0].startsWith("Deployment config set from URL: DeploymentConfig(authClientId: ")) << infos[0].toStdString();
    EXPECT_TRUE(infos[0].contains(api));
}

TEST_F(DeploymentLinkTest, RefusingStoresNothingAndANewerLinkReplacesTheOffer)
{
    QSignalSpy announced(settings, &AppSettings::serverConfigAboutToChange);
    follow(linkValue(R"({"apiBaseUrl": "https://first.example.invalid"})"));
    // The first offer is still unanswered here; the second takes its place and is the one left to
    // answer.
    follow(linkValue(R"({"apiBaseUrl": "https://second.example.invalid"})"));
    ASSERT_TRUE(pending->pending());
    EXPECT_EQ(pending->apiBaseUrl(), "https://second.example.invalid");
    pending->refuse();
    EXPECT_FALSE(pending->pending());
    // After a refusal there is no offer to confirm, so confirm() reports a cancel and neither
    // announces nor writes anything.
    EXPECT_EQ(test::runTask(pending->confirm()).type, ui_kit::UiResult::Type::cancel);
    EXPECT_EQ(announced.count(), 0);
    EXPECT_TRUE(store->writes().empty());
    EXPECT_EQ(hosted->switchOffs, 0);
}

TEST_F(DeploymentLinkTest, DecodingOnceMoreAndTheHttpsRule)
{
    struct Case {
        const char *name;
        QString value;
        bool offered;
        QString clientId;
    };
    // With linkValue() the "%" of "acme 100%" travels as "%25" and comes back as "%". Without it
    // the JSON text itself is decoded: "%41" is the letter A, so "a%41b" becomes "aAb". A plus
    // sign is not read as a space, as it would be in form data.
    const std::vector<Case> cases = {
        {"encoded twice", linkValue(R"({"authClientId": "acme 100%", "apiBaseUrl": "https://a.example.invalid"})"), true,
         "acme 100%"},
        {"encoded once, an escape in the JSON text is resolved",
         QString::fromUtf8(R"({"authClientId": "a%41b", "apiBaseUrl": "https://a.example.invalid"})"), true, "aAb"},
        {"a plus sign stays", QString::fromUtf8(R"({"authClientId": "a+b", "apiBaseUrl": "https://a.example.invalid"})"),
         true, "a+b"},
        {"UTF-8 bytes", linkValue(R"({"authClientId": "Büro", "apiBaseUrl": "https://a.example.invalid"})"), true, "Büro"},
        {"http on this machine",
         linkValue(R"({"authClientId": "local", "apiBaseUrl": "http://127.0.0.1:8080/api", "authIssuer": "http://localhost:8081"})"),
         true, "local"},
        {"an http API URL", linkValue(R"({"authClientId": "x", "apiBaseUrl": "http://api.example.invalid"})"), false, {}},
        {"an http issuer", linkValue(R"({"authClientId": "x", "authIssuer": "http://id.example.invalid"})"), false, {}},
    };
    for (const Case &c : cases) {
        // Drops the offer of the case before. Otherwise the first refused http link would still
        // find the offer from the local one, and pending() would be true.
        pending->refuse();
        records.clear();
        EXPECT_EQ(follow(c.value), "/login") << c.name;
        EXPECT_EQ(pending->pending(), c.offered) << c.name;
        if (c.offered) {
            EXPECT_EQ(pending->authClientId(), c.clientId) << c.name;
            EXPECT_TRUE(messages(LogLevel::Warning).empty()) << c.name;
        } else {
            // A refused link was readable, so its warning differs from the one for a decoding
            // failure.
            const std::vector<QString> warnings = messages(LogLevel::Warning);
            ASSERT_EQ(warnings.size(), 1u) << c.name;
            EXPECT_TRUE(warnings[0].startsWith("Refused deployment config from URL")) << warnings[0].toStdString();
        }
    }
    // No case was confirmed, so even the accepted links must not have written anything.
    EXPECT_TRUE(store->writes().empty());
}

}  // namespace
}  // namespace dorvo::shell
