/*
 * Checks the parser that turns a flags answer into flags looked up by name, using literal
 * documents and no network. Two document shapes are covered, one with an object per flag and one
 * with values and payloads in separate objects, and both give the same kind of result. Input of
 * neither shape gives no value at all, which callers can tell apart from a set of flags.
 */
#include <dorvo/plugins/feature_flags.h>

#include <gtest/gtest.h>

namespace dorvo::plugins {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

TEST(FeatureFlagsParseTest, ReadsFlagsEndpointAnswer)
{
    // Each entry covers one variation: null, given and absent variants, and payloads that hold an
    // object, null, nothing, plain words or a list.
    const auto flags = parseFeatureFlags(R"({
        "flags": {
            "url-config": {"key": "url-config", "enabled": true, "variant": null,
                           "metadata": {"id": 1, "payload": "{\"help\": \"https://help.example.invalid\", \"n\": 3}"}},
            "layout": {"key": "layout", "enabled": true, "variant": "compact", "metadata": {"payload": null}},
            "off": {"key": "off", "enabled": false, "metadata": {}},
            "texty": {"enabled": true, "metadata": {"payload": "just words"}},
            "listy": {"enabled": true, "metadata": {"payload": "[1, 2.5, true, null]"}}
        },
        "errorsWhileComputingFlags": false})");
    ASSERT_TRUE(flags.has_value());
    // All five entries count, so a disabled flag is kept in the result and not dropped.
    ASSERT_EQ(flags->size(), 5);
    const FeatureFlag url = flags->value("url-config");
    EXPECT_TRUE(url.enabled);
    // A null variant reads as an empty string.
    EXPECT_TRUE(url.variant.isEmpty());
    EXPECT_EQ(url.payload, EncodableValue(EncodableMap{{"help", "https://help.example.invalid"}, {"n", 3}}));
    EXPECT_EQ(flags->value("layout").variant, QStringLiteral("compact"));
    EXPECT_TRUE(flags->value("layout").payload.isNull());
    EXPECT_FALSE(flags->value("off").enabled);
    // A payload that is not JSON text stays the text it is.
    EXPECT_EQ(flags->value("texty").payload, EncodableValue("just words"));
    // Element types survive decoding: 1 stays an integer, 2.5 a floating-point number, and null
    // becomes a null value.
    EXPECT_EQ(flags->value("listy").payload, EncodableValue(EncodableList{1, 2.5, true, nullptr}));
}

TEST(FeatureFlagsParseTest, ReadsDecideAnswer)
{
    // Here a flag's value is a boolean or a string. A string means enabled with that variant, so
    // "wide" gives enabled as true and variant as "wide". Payloads are matched to flags by name.
    const auto flags = parseFeatureFlags(R"({
        "featureFlags": {"mail-config": true, "layout": "wide", "off": false},
        "featureFlagPayloads": {"mail-config": "{\"support\": \"help@example.invalid\"}"}})");
    ASSERT_TRUE(flags.has_value());
    EXPECT_TRUE(flags->value("mail-config").enabled);
    EXPECT_EQ(flags->value("mail-config").payload, EncodableValue(EncodableMap{{"support", "help@example.invalid"}}));
    EXPECT_TRUE(flags->value("layout").enabled);
    EXPECT_EQ(flags->value("layout").variant, QStringLiteral("wide"));
    EXPECT_FALSE(flags->value("off").enabled);
}

TEST(FeatureFlagsParseTest, RefusesWhatIsNotAFlagsDocument)
{
    // Valid JSON is not enough: a list at the top, an object without flags, and flags given as a
    // list are refused just like text that does not parse.
    for (const char *body : {"", "not json", "[]", R"({"detail": "invalid api key"})", R"({"flags": []})"})
        EXPECT_FALSE(parseFeatureFlags(body).has_value()) << body;
}

}  // namespace
}  // namespace dorvo::plugins
