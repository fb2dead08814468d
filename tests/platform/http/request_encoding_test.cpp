/*
 * Pins down how queries, path segments and base URLs become the text of a request URL, and which
 * defaults and JSON content types the HTTP layer knows, all without sending a request. Queries and
 * path segments follow different rules: a space is a plus sign in a query but %20 in a path. Most
 * tests run a table of inputs, so a new edge case is one more row.
 */
#include "dorvo/http/http_client.h"
#include "dorvo/http/request_options.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace dorvo::http;

TEST(QueryEncoding, WritesPairsInOrderWithFormEncoding)
{
    struct Case {
        Query query;
        const char *expected;
    };
    // A list repeats its key for each element, so an empty list writes nothing and leaves no stray
    // separator (a=1&b=2), whereas an empty string still writes its key. Non-ASCII text is encoded
    // from its UTF-8 bytes: ä gives %C3%A4.
    const Case cases[] = {
        {{}, ""},
        {{{"sort", std::string("-updatedAt")}, {"pageSize", std::int64_t{20}}}, "sort=-updatedAt&pageSize=20"},
        {{{"q", std::string("a b+c&d=e/ä")}}, "q=a+b%2Bc%26d%3De%2F%C3%A4"},
        {{{"inline", true}, {"other", false}}, "inline=true&other=false"},
        {{{"typeIn", std::vector<std::string>{"FOLDER", "FILE"}}}, "typeIn=FOLDER&typeIn=FILE"},
        {{{"a", std::string("1")}, {"typeIn", std::vector<std::string>{}}, {"b", std::string("2")}}, "a=1&b=2"},
        {{{"nameContains", std::string()}}, "nameContains="},
        {{{"key with space", std::string("v")}}, "key+with+space=v"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(encodeQuery(c.query).toStdString(), c.expected);
}

TEST(PathSegments, StayOneSegment)
{
    // A segment of just one or two dots would be resolved away as a relative step, so there the
    // dots are escaped. In "../x" they can stay, because the encoded slash already makes the whole
    // an ordinary segment.
    const std::pair<const char *, const char *> cases[] = {
        {"abc-123_x.y~z", "abc-123_x.y~z"},
        {"../x", "..%2Fx"},
        {"..", "%2E%2E"},
        {".", "%2E"},
        {"a/b", "a%2Fb"},
        {"a?b#c", "a%3Fb%23c"},
        {"100%", "100%25"},
        {"a b", "a%20b"},
        {"ü", "%C3%BC"},
    };
    for (const auto &[raw, encoded] : cases)
        EXPECT_EQ(encodePathSegment(raw).toStdString(), encoded) << raw;
}

TEST(RequestUrl, JoinsBaseUrlAndPathAsText)
{
    RequestOptions options;
    // The base has a path of its own. Resolving "/chat/threads" against it as a URL reference
    // would drop "/v1"; joining as text keeps it.
    options.baseUrl = "https://api.example.com/v1";
    options.path = "/chat/threads";
    options.query = {{"pageSize", std::int64_t{20}}};
    EXPECT_EQ(options.url().toStdString(), "https://api.example.com/v1/chat/threads?pageSize=20");
}

TEST(BaseUrl, AcceptsEmptyOrUrlWithHostOnly)
{
    HttpClient client;
    EXPECT_NO_THROW(client.setBaseUrl(""));
    EXPECT_NO_THROW(client.setBaseUrl("https://api.example.com/v1"));
    // In turn these are plain text, a path without scheme or host, and a scheme without a host.
    for (const char *bad : {"not a url", "/relative/path", "https://"}) {
        try {
            client.setBaseUrl(bad);
            // Non-fatal, so the remaining values are still tried.
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument &error) {
            EXPECT_NE(std::string(error.what()).find("baseUrl"), std::string::npos);
            EXPECT_NE(std::string(error.what()).find("Must be a valid URL on platforms other than Web."),
                      std::string::npos);
        }
    }
    // A rejected value leaves the last accepted base URL in place.
    EXPECT_EQ(client.baseOptions().baseUrl.toStdString(), "https://api.example.com/v1");
}

TEST(BaseOptions, DefaultsToFixedTimeoutsAndNoRedirects)
{
    const BaseOptions options;
    EXPECT_EQ(options.connectTimeout, std::chrono::seconds(15));
    EXPECT_EQ(options.receiveTimeout, std::chrono::seconds(30));
    // An empty optional means that no send time-out is set by default.
    EXPECT_FALSE(options.sendTimeout.has_value());
    EXPECT_FALSE(options.followRedirects);
    EXPECT_TRUE(options.headers.empty());
}

TEST(ContentTypes, RecognisesJson)
{
    // Parameters and letter case do not matter, and a "+json" suffix counts as JSON.
    for (const char *json : {"application/json", "application/json; charset=utf-8", "text/json", "application/problem+json",
                             "Application/JSON"})
        EXPECT_TRUE(isJsonContentType(json)) << json;
    // "application/jsonp" shows that a matching prefix is not enough.
    for (const char *other : {"text/plain", "", "application/jsonp", "text/html; charset=utf-8"})
        EXPECT_FALSE(isJsonContentType(other)) << other;
}
