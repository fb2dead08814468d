/*
 * Drives the remote configuration's notifier over a fake analytics client and checks the state it
 * publishes, the records it logs and the notifications it sends. A payload set on the client
 * travels through loadRemoteConfig or reloadRemoteConfig into a URL group and a mail group, each
 * with its own built-in defaults. A small fixture ties client, provider container and notifier
 * together and collects log records from the process-wide logger. The last two tests leave the
 * notifier aside and pin down the value types themselves: text and JSON forms, equality, hashes
 * and the default addresses.
 */
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/remote_config.h>
#include <dorvo/shell/services/service_fakes.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

namespace dorvo::shell {
namespace {

using nlohmann::json;

// Leaves the error and stack trace out, so that a whole expected log can be written as a plain
// list and compared in one step through the defaulted equality.
struct LoggedLine {
    LogLevel level;
    QString message;
    bool operator==(const LoggedLine &) const = default;
};

// A configuration over a fake analytics client whose flags the test sets, and the records the
// application logger receives meanwhile.
struct RemoteConfigFixture {
    // The container's initialiser reads analytics, which works because members are built in the
    // order of their declaration and analytics is declared first.
    RemoteConfigFixture() : analytics(std::make_shared<FakeAnalyticsClient>()), container({analyticsClientProvider.overrideWithValue(analytics)})
    {
        // Setup is finished before the listener is added, so whatever it may log is not part of
        // the records a test compares.
        test::runTask(analytics->setup(analyticsConfigFrom(QStringLiteral("key"), QStringLiteral("http://127.0.0.1:9"))));
        // Added before the notifier is read, so a record logged while the provider builds its
        // first state would be caught too.
        listener = appLogger().addListener([this](const LogRecord &record) {
            logged.push_back({record.level, record.message});
            withTrace.push_back(record.stackTrace.has_value() && record.error.has_value());
        });
        // The connection comes after this first read, so building the initial state does not count
        // as a notification.
        notifier = container.read(configProvider);
        QObject::connect(notifier, &state::NotifierBase::stateChanged, [this] { ++notifications; });
    }
    // The logger outlives the fixture and the listener writes through this; without the removal, a
    // record from a later test would go to a destroyed object.
    ~RemoteConfigFixture() { appLogger().removeListener(listener); }

    void setPayload(const char *key, json payload)
    {
        FeatureFlagResult result;
        result.key = QString::fromLatin1(key);
        result.enabled = true;
        result.payload = std::move(payload);
        // Stored under the same key that the result carries, in the client the container already
        // uses, so a payload can be set at any point before a load.
        analytics->flags.insert(result.key, result);
    }
    // Reads the notifier's state at the time of the call; a test that wants to compare with an
    // earlier state has to copy it first.
    const ConfigModel &config() const { return notifier->state(); }

    std::shared_ptr<FakeAnalyticsClient> analytics;
    state::Container container;
    ConfigNotifier *notifier = nullptr;
    int listener = 0;
    int notifications = 0;
    // Runs in parallel with withTrace: entry i of both comes from the same record, so clear
    // neither alone if the other is to be read by index afterwards.
    std::vector<LoggedLine> logged;
    std::vector<bool> withTrace;
};

TEST(RemoteConfigTest, PayloadsAreAppliedPerGroupWithTheirFallbacks)
{
    const UrlConfigModel urlDefaults = UrlConfigModel::defaults();
    const MailConfigModel mailDefaults = MailConfigModel::defaults();
    UrlConfigModel onlyHelp = urlDefaults;
    onlyHelp.help = QStringLiteral("https://help.example.invalid");

    struct Case {
        const char *name;
        // An absent flag differs from an empty object: json::object() is a valid payload that
        // yields the defaults silently, while none is logged as an unexpected payload of type
        // null.
        std::optional<json> url;   // none: the flag is not there
        std::optional<json> mail;
        UrlConfigModel expectedUrl;
        MailConfigModel expectedMail;
        // The complete log in order, URL group before mail group; an empty list demands that
        // nothing was logged.
        std::vector<LoggedLine> expectedLog;
    };
    const std::vector<Case> cases = {
        {"partial url payload", json{{"help", "https://help.example.invalid"}}, json::object(), onlyHelp, mailDefaults, {}},
        {"null keys take defaults", json{{"help", nullptr}}, json{{"office", nullptr}}, urlDefaults, mailDefaults, {}},
        {"text payload", json("https://help.example.invalid"), json::object(), urlDefaults, mailDefaults,
         {{LogLevel::Warning, "Unexpected payload type for URL config: string"}}},
        {"list payload", json::object(), json::array({1}), urlDefaults, mailDefaults,
         {{LogLevel::Warning, "Unexpected payload type for MAIL config: array"}}},
        {"number for support", json::object(), json{{"office", "o@example.invalid"}, {"support", 5}}, urlDefaults,
         mailDefaults, {{LogLevel::Error, "Failed to parse MAIL config from Map"}}},
        {"number for a link", json{{"imprint", 1.5}}, json{{"support", "s@example.invalid"}}, urlDefaults,
         MailConfigModel{mailDefaults.office, "s@example.invalid"}, {{LogLevel::Error, "Failed to parse URL config from Map"}}},
        {"no flags", std::nullopt, std::nullopt, urlDefaults, mailDefaults,
         {{LogLevel::Warning, "Unexpected payload type for URL config: null"},
          {LogLevel::Warning, "Unexpected payload type for MAIL config: null"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so neither flags nor records nor loaded values carry over from
        // the case before.
        RemoteConfigFixture f;
        if (c.url)
            f.setPayload("url-config", *c.url);
        if (c.mail)
            f.setPayload("mail-config", *c.mail);
        test::runTask(f.notifier->loadRemoteConfig());
        EXPECT_EQ(f.config().urlConfig->value(), c.expectedUrl) << f.config().urlConfig->value().toString().toStdString();
        EXPECT_EQ(f.config().mailConfig->value(), c.expectedMail);
        // The key belongs to the entry and has to survive every fallback of the value.
        EXPECT_EQ(f.config().urlConfig->key(), QStringLiteral("url-config"));
        EXPECT_EQ(f.config().mailConfig->key(), QStringLiteral("mail-config"));
        EXPECT_EQ(f.logged, c.expectedLog);
        // Parse failures carry the error and where it was caught.
        for (std::size_t i = 0; i < f.logged.size(); ++i) {
            if (f.logged[i].level == LogLevel::Error) {
                EXPECT_TRUE(f.withTrace[i]);
            }
        }
    }
}

TEST(RemoteConfigTest, OnlyAChangedGroupIsReplacedAndAnEqualReloadNotifiesNobody)
{
    RemoteConfigFixture f;
    f.setPayload("url-config", json{{"help", "https://help.example.invalid"}});
    f.setPayload("mail-config", json::object());
    // Keeps the entry itself, not its value. The empty mail payload resolves to the defaults the
    // group already holds, so the load has to leave this entry in place and replace the URL entry
    // alone.
    const auto mailBefore = f.config().mailConfig;
    test::runTask(f.notifier->loadRemoteConfig());
    EXPECT_EQ(f.notifications, 1);
    EXPECT_EQ(f.config().mailConfig, mailBefore) << "the mail group's entry stays the same object";

    // A copy, because a reference into the notifier's state would be compared with itself after
    // the reload.
    const ConfigModel before = f.config();
    test::runTask(f.notifier->reloadRemoteConfig());
    EXPECT_EQ(f.analytics->reloads, 1);
    // Still the one notification from the first load: the reload did reach the client, but the
    // same payload produced an equal value.
    EXPECT_EQ(f.notifications, 1);
    EXPECT_EQ(f.config(), before);
    EXPECT_EQ(f.config().urlConfig, before.urlConfig);
}

TEST(RemoteConfigTest, FailuresAreLoggedAndKeepTheLastGoodValues)
{
    {
        // A failed URL lookup stops before the mail group is asked.
        RemoteConfigFixture f;
        f.analytics->failLookup = true;
        test::runTask(f.notifier->loadRemoteConfig());
        EXPECT_EQ(f.analytics->asked, QStringList{QStringLiteral("url-config")});
        EXPECT_EQ(f.logged, (std::vector<LoggedLine>{{LogLevel::Error, "Failed to load remote config"}}));
        EXPECT_EQ(f.config().urlConfig->value(), UrlConfigModel::defaults());
        EXPECT_EQ(f.notifications, 0);
    }
    {
        RemoteConfigFixture f;
        f.setPayload("url-config", json{{"help", "https://help.example.invalid"}});
        test::runTask(f.notifier->loadRemoteConfig());
        // Drops the records of the successful load, so the comparison below sees those of the
        // reload alone.
        f.logged.clear();
        f.analytics->failReload = true;
        test::runTask(f.notifier->reloadRemoteConfig());
        EXPECT_EQ(f.logged, (std::vector<LoggedLine>{{LogLevel::Error, "Failed to reload remote config"}}));
        EXPECT_EQ(f.config().urlConfig->value().help, QStringLiteral("https://help.example.invalid"));
    }
    {
        // No analytics client at all (on premise): each group warns and keeps its defaults.
        state::Container container({analyticsClientProvider.overrideWithValue(nullptr)});
        std::vector<QString> messages;
        const int id = appLogger().addListener([&](const LogRecord &record) { messages.push_back(record.message); });
        test::runTask(container.read(configProvider)->loadRemoteConfig());
        // Removed before the expectation and before messages goes out of scope, since the listener
        // holds a reference to it.
        appLogger().removeListener(id);
        EXPECT_EQ(messages, (std::vector<QString>{"Unexpected payload type for URL config: null",
                                                  "Unexpected payload type for MAIL config: null"}));
    }
}

TEST(RemoteConfigModelTest, TextJsonEqualityAndHashForms)
{
    const MailConfigModel mail{QStringLiteral("o@example.invalid"), QStringLiteral("s@example.invalid")};
    EXPECT_EQ(mail.toString(), QStringLiteral("MailConfigModel(office: o@example.invalid, support: s@example.invalid)"));
    EXPECT_EQ(mail.toJson().dump(), R"({"office":"o@example.invalid","support":"s@example.invalid"})");
    // Goes through text and back, so the dumped form itself is shown to be enough to rebuild the
    // value.
    EXPECT_EQ(MailConfigModel::fromJson(json::parse(mail.toJson().dump())), mail);

    // Nine different texts, so that two fields mixed up in any of the forms below would show.
    UrlConfigModel url{"h", "i", "ia", "p", "pa", "t", "ta", "as", "ps"};
    EXPECT_EQ(url.toString(), QStringLiteral("UrlConfigModel(help: h, imprint: i, imprintApp: ia, privacyPolicy: p, "
                                             "privacyPolicyApp: pa, termsAndConditions: t, termsAndConditionsApp: ta, "
                                             "appStore: as, playStore: ps)"));
    // The keys appear in field order, with appStore near the end; a plain nlohmann::json would
    // sort them by name and put it first.
    EXPECT_EQ(url.toJson().dump(),
              R"({"help":"h","imprint":"i","imprintApp":"ia","privacyPolicy":"p","privacyPolicyApp":"pa",)"
              R"("termsAndConditions":"t","termsAndConditionsApp":"ta","appStore":"as","playStore":"ps"})");
    EXPECT_EQ(UrlConfigModel::fromJson(json::parse(url.toJson().dump())), url);

    // Equal values hash alike; a swap of two fields is another value.
    UrlConfigModel swapped = url;
    std::swap(swapped.imprint, swapped.imprintApp);
    EXPECT_NE(swapped, url);
    EXPECT_EQ(qHash(UrlConfigModel(url)), qHash(url));
    // Different hashes are not promised for unequal values in general; this holds the hash to
    // depending on which field a text is in, not just on the set of texts.
    EXPECT_NE(qHash(swapped), qHash(url));
    // QSet needs both qHash and equality to agree before it drops the second copy.
    EXPECT_EQ(QSet<MailConfigModel>({mail, mail}).size(), 1);

    // Entries count by identity: two defaults hold equal values but are different configurations.
    const ConfigModel a = ConfigModel::defaults();
    const ConfigModel b = ConfigModel::defaults();
    EXPECT_EQ(a.urlConfig->value(), b.urlConfig->value());
    EXPECT_NE(a, b);
    // A copied configuration shares its entries with the source, which is why it is equal where a
    // second call of defaults() is not.
    EXPECT_EQ(a, ConfigModel(a));
    EXPECT_EQ(qHash(a), qHash(ConfigModel(a)));
    EXPECT_TRUE(a.toString().startsWith(QStringLiteral("ConfigModel(urlConfig: RemoteConfigEntry(key: url-config, value: UrlConfigModel(help: ")));
}

TEST(RemoteConfigModelTest, BuiltInDefaultsNameNoRealHost)
{
    const UrlConfigModel url = UrlConfigModel::defaults();
    EXPECT_TRUE(url.help.endsWith(QStringLiteral("/help")));
    EXPECT_TRUE(url.privacyPolicyApp.endsWith(QStringLiteral("/legal/app-privacy-policy")));
    // Lists the nine links by hand, so a field added to UrlConfigModel has to be added here to be
    // checked.
    for (const QString &link : {url.help, url.imprint, url.imprintApp, url.privacyPolicy, url.privacyPolicyApp,
                                url.termsAndConditions, url.termsAndConditionsApp, url.appStore, url.playStore}) {
        const QUrl parsed(link);
        EXPECT_EQ(parsed.scheme(), QStringLiteral("https")) << link.toStdString();
        // The top-level domain .invalid is reserved and does not resolve, so a build that still
        // runs on its defaults cannot reach somebody's real site.
        EXPECT_TRUE(parsed.host().endsWith(QStringLiteral(".invalid"))) << link.toStdString();
    }
    const MailConfigModel mail = MailConfigModel::defaults();
    EXPECT_TRUE(mail.office.endsWith(QStringLiteral("@dorvo.invalid")));
    EXPECT_TRUE(mail.support.endsWith(QStringLiteral("@dorvo.invalid")));
}

}  // namespace
}  // namespace dorvo::shell
