/*
 * Checks the deployment settings as a plain value: equality and hash, the JSON form, reading with
 * fallbacks, and the text form that hides secrets. A shared sample gives each of the seven fields
 * its own value, so that a mix-up between fields shows. Reading completes a partial JSON object
 * from the production constants, and the last test examines those constants themselves, so it
 * depends on the settings the build was made with.
 */
#include <dorvo/shell/app_constants.h>
#include <dorvo/shell/deployment_config.h>

#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dorvo::shell {
namespace {

// The values follow the constructor's order: client id, issuer, API URL, Sentry DSN, PostHog key,
// PostHog host, Stripe key. TextFormMasksTheThreeSecrets searches for "secretkey" and the start of
// the DSN's user part, so both must stay recognizable here.
DeploymentConfig sample()
{
    return DeploymentConfig("client", "https://id.example.invalid", "https://api.example.invalid/v1",
                            "https://0123456789abcdef0123456789abcdef@crash.example.invalid/42", "phc_secretkey",
                            "https://flags.example.invalid", "pk_live_secretkey");
}

TEST(DeploymentConfigTest, EachFieldTakesPartInEqualityAndHash)
{
    // One changed field per row: every one of the seven must make the records differ.
    const std::vector<std::pair<const char *, std::function<DeploymentConfig(const DeploymentConfig &)>>> changes = {
        {"authClientId", [](const DeploymentConfig &c) { return DeploymentConfig("other", c.authIssuer(), c.apiBaseUrl(), c.sentryDsn(), c.postHogApiKey(), c.postHogHost(), c.stripePublishableKey()); }},
        {"authIssuer", [](const DeploymentConfig &c) { return DeploymentConfig(c.authClientId(), "other", c.apiBaseUrl(), c.sentryDsn(), c.postHogApiKey(), c.postHogHost(), c.stripePublishableKey()); }},
        {"apiBaseUrl", [](const DeploymentConfig &c) { return DeploymentConfig(c.authClientId(), c.authIssuer(), "other", c.sentryDsn(), c.postHogApiKey(), c.postHogHost(), c.stripePublishableKey()); }},
        {"sentryDsn", [](const DeploymentConfig &c) { return DeploymentConfig(c.authClientId(), c.authIssuer(), c.apiBaseUrl(), "other", c.postHogApiKey(), c.postHogHost(), c.stripePublishableKey()); }},
        {"postHogApiKey", [](const DeploymentConfig &c) { return DeploymentConfig(c.authClientId(), c.authIssuer(), c.apiBaseUrl(), c.sentryDsn(), "other", c.postHogHost(), c.stripePublishableKey()); }},
        {"postHogHost", [](const DeploymentConfig &c) { return DeploymentConfig(c.authClientId(), c.authIssuer(), c.apiBaseUrl(), c.sentryDsn(), c.postHogApiKey(), "other", c.stripePublishableKey()); }},
        {"stripePublishableKey", [](const DeploymentConfig &c) { return DeploymentConfig(c.authClientId(), c.authIssuer(), c.apiBaseUrl(), c.sentryDsn(), c.postHogApiKey(), c.postHogHost(), "other"); }},
    };
    const DeploymentConfig base = sample();
    EXPECT_EQ(base, sample());
    // Equal records have to hash alike to work as keys, in QHash through qHash and in the standard
    // containers through std::hash.
    EXPECT_EQ(qHash(base), qHash(sample()));
    EXPECT_EQ(std::hash<DeploymentConfig>{}(base), std::hash<DeploymentConfig>{}(sample()));
    for (const auto &[field, change] : changes) {
        const DeploymentConfig other = change(base);
        EXPECT_NE(base, other) << field;
        // Equality rules alone would allow two different records to share a hash. This asks for
        // more, so that a field left out of the hash is noticed.
        EXPECT_NE(qHash(base), qHash(other)) << field;
    }
}

TEST(DeploymentConfigTest, HashFollowsFieldOrder)
{
    // Swapping two values between fields must not give the same hash.
    const DeploymentConfig a("x", "y", "", "", "", "", "");
    const DeploymentConfig b("y", "x", "", "", "", "", "");
    // Combining the field hashes with plain XOR would make these two equal, since "x" and "y"
    // merely trade places.
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(DeploymentConfigTest, JsonWritesSevenKeysInFieldOrderAndReadsBack)
{
    // ordered_json keeps keys in the order they were inserted, so the list below shows the order
    // in which toJson writes.
    const nlohmann::ordered_json json = sample().toJson();
    std::vector<std::string> keys;
    for (const auto &[key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"authClientId", "authIssuer", "apiBaseUrl", "sentryDsn",
                                              "postHogApiKey", "postHogHost", "stripePublishableKey"}));
    // The text is parsed into a plain json object, which sorts its keys; reading must therefore
    // find fields by name and not by position.
    EXPECT_EQ(DeploymentConfig::fromJson(nlohmann::json::parse(json.dump())), sample());
}

TEST(DeploymentConfigTest, ReadingAnySubsetFallsBackToProduction)
{
    const DeploymentConfig &production = AppConstants::production();
    struct Case {
        const char *json;
        DeploymentConfig expected;
    };
    // An absent key and a null both mean the production value. A given empty string is a value of
    // its own and is kept, as the postHogHost row shows, and an unknown key is ignored.
    const std::vector<Case> cases = {
        {R"({})", production},
        {R"({"apiBaseUrl": "https://onprem.example.invalid/api"})",
         DeploymentConfig(production.authClientId(), production.authIssuer(), "https://onprem.example.invalid/api",
                          production.sentryDsn(), production.postHogApiKey(), production.postHogHost(),
                          production.stripePublishableKey())},
        {R"({"authIssuer": null, "authClientId": "c"})",
         DeploymentConfig("c", production.authIssuer(), production.apiBaseUrl(), production.sentryDsn(),
                          production.postHogApiKey(), production.postHogHost(), production.stripePublishableKey())},
        {R"({"postHogHost": "", "unknownKey": 5})",
         DeploymentConfig(production.authClientId(), production.authIssuer(), production.apiBaseUrl(),
                          production.sentryDsn(), production.postHogApiKey(), "", production.stripePublishableKey())},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeploymentConfig::fromJson(nlohmann::json::parse(c.json)), c.expected) << c.json;
}

TEST(DeploymentConfigTest, ValuesOfAnotherTypeAreReadingErrors)
{
    // Unlike null, a value of another type gets no fallback, and neither does a document that is
    // not an object, such as the list or the bare text.
    for (const char *json : {R"({"apiBaseUrl": 5})", R"({"sentryDsn": true})", R"({"authIssuer": ["a"]})",
                             R"({"postHogApiKey": {"a": 1}})", R"([])", R"("text")"}) {
        // All six texts are valid JSON, so the error comes from fromJson and not from the parser.
        EXPECT_THROW(DeploymentConfig::fromJson(nlohmann::json::parse(json)), DeploymentConfigError) << json;
    }
}

TEST(DeploymentConfigTest, TextFormMasksTheThreeSecrets)
{
    const QString text = sample().toString();
    // The mask has a fixed length whatever it hides, and it covers the whole DSN, host included.
    EXPECT_EQ(text, "DeploymentConfig(authClientId: client, authIssuer: https://id.example.invalid, "
                    "apiBaseUrl: https://api.example.invalid/v1, sentryDsn: ****, postHogApiKey: ****, "
                    "postHogHost: https://flags.example.invalid, stripePublishableKey: ****)");
    EXPECT_FALSE(text.contains("secretkey"));
    EXPECT_FALSE(text.contains("0123456789abcdef"));
}

TEST(DeploymentConfigTest, BuiltInDefaultsReachNoRealHostAndLeaveTheServicesOff)
{
    // The build's default settings: every URL under the reserved ".invalid" domain, every secret empty.
    const DeploymentConfig &production = AppConstants::production();
    // The check is on the parsed host, so a text without one fails too.
    for (const QString &url : {production.authIssuer(), production.apiBaseUrl(), production.postHogHost(),
                               AppConstants::developmentAuthIssuer(), AppConstants::developmentApiBaseUrl()}) {
        EXPECT_TRUE(QUrl(url).host().endsWith(".invalid")) << url.toStdString();
    }
    EXPECT_TRUE(production.sentryDsn().isEmpty());
    EXPECT_TRUE(production.postHogApiKey().isEmpty());
    EXPECT_TRUE(production.stripePublishableKey().isEmpty());
    // Development values must differ from production, because the settings tests expect a stored
    // development URL to count as a custom server.
    EXPECT_NE(production.authIssuer(), AppConstants::developmentAuthIssuer());
    EXPECT_NE(production.authClientId(), AppConstants::developmentAuthClientId());
    EXPECT_NE(production.apiBaseUrl(), AppConstants::developmentApiBaseUrl());
}

}  // namespace
}  // namespace dorvo::shell
