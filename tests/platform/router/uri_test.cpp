/*
 * Checks how URIs are split, decoded, encoded and built. Parsing leaves the parts escaped, and
 * decoding happens in the query lookups and the decode helper. The last test joins both directions
 * by parsing a location that the builders wrote.
 */
#include "dorvo/router/uri.h"

#include <gtest/gtest.h>

using namespace dorvo::router;

namespace {

// The expected parts are in escaped form: /chat/fr/a%2Fb keeps its %2F, so an escaped slash is not
// mistaken for a segment boundary.
struct ParseCase {
    const char *text;
    const char *scheme;
    const char *host;
    const char *path;
    const char *query;
};

TEST(UriTest, SplitsLocationsAndDeepLinksIntoTheirParts)
{
    // One slash decides the setup links: three give an empty host and the path /setup, two give
    // the host setup and an empty path. In 1abc:x the digit comes first, which no scheme allows,
    // so the whole text is a path.
    const ParseCase cases[] = {
        {"/knowledge?id=a%20b", "", "", "/knowledge", "id=a%20b"},
        {"ai.dorvo.app.setup:///setup?deployment=x", "ai.dorvo.app.setup", "", "/setup", "deployment=x"},
        {"ai.dorvo.app.setup://setup?x=1", "ai.dorvo.app.setup", "setup", "", "x=1"},
        {"https://user@example.com:8080/a/b?c=d#frag", "https", "example.com", "/a/b", "c=d"},
        {"//evil.example/path", "", "evil.example", "/path", ""},
        {"relative/path", "", "", "relative/path", ""},
        // A colon after the first slash belongs to the path, not to a scheme.
        {"/chat/fr/a:b", "", "", "/chat/fr/a:b", ""},
        {"1abc:x", "", "", "1abc:x", ""},
        {"/chat/fr/a%2Fb", "", "", "/chat/fr/a%2Fb", ""},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Uri> uri = Uri::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(uri);
        EXPECT_EQ(uri->scheme(), QString::fromUtf8(c.scheme));
        EXPECT_EQ(uri->host(), QString::fromUtf8(c.host));
        EXPECT_EQ(uri->path(), QString::fromUtf8(c.path));
        EXPECT_EQ(uri->query(), QString::fromUtf8(c.query));
        // User, port and fragment have no column of their own; this round trip is what shows they
        // are kept.
        EXPECT_EQ(uri->toString(), QString::fromUtf8(c.text));
    }
}

TEST(UriTest, RefusesMalformedEscapes)
{
    // In order: an escape cut short in the path, non-hex digits in the query, a bare percent sign,
    // and a bad escape in the host.
    for (const char *text : {"/a%2", "/a?b=%zz", "/%", "//ho%st/a"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Uri::parse(QString::fromUtf8(text)));
    }
}

TEST(UriTest, QueryValuesAreDecodedAndAbsentKeysAreNone)
{
    const Uri uri = *Uri::parse(QStringLiteral("/p?a=1&b=x+y&c=%2B%26&d&a=2&e=&%C3%A9=%C3%BC"));
    EXPECT_EQ(uri.queryValue(QStringLiteral("a")), QStringLiteral("1"));  // the first of two
    EXPECT_EQ(uri.queryValue(QStringLiteral("b")), QStringLiteral("x y"));
    // Splitting at & has to come before unescaping, or the %26 would end the value early.
    EXPECT_EQ(uri.queryValue(QStringLiteral("c")), QStringLiteral("+&"));
    // A key without an equals sign counts as present with an empty value, like e= below; only a
    // key that never occurs gives nullopt.
    EXPECT_EQ(uri.queryValue(QStringLiteral("d")), QString());
    EXPECT_EQ(uri.queryValue(QStringLiteral("e")), QString());
    EXPECT_EQ(uri.queryValue(QStringLiteral("é")), QStringLiteral("ü"));
    EXPECT_EQ(uri.queryValue(QStringLiteral("missing")), std::nullopt);
    // Both entries for a are counted, although lookup returns just the first.
    EXPECT_EQ(uri.queryItems().size(), 7);
}

TEST(UriTest, EncodesPathAndQueryComponents)
{
    struct Case {
        QString text;
        QString component;
        QString query;
    };
    // The two forms differ in the space (%20 against +) and in the marks !*'(), which only the
    // query form escapes. Other text is escaped byte by byte in UTF-8, so ü becomes %C3%BC.
    const Case cases[] = {
        {QStringLiteral("thread 1"), QStringLiteral("thread%201"), QStringLiteral("thread+1")},
        {QStringLiteral("a/b"), QStringLiteral("a%2Fb"), QStringLiteral("a%2Fb")},
        {QStringLiteral("x+y&z=?#%"), QStringLiteral("x%2By%26z%3D%3F%23%25"), QStringLiteral("x%2By%26z%3D%3F%23%25")},
        {QStringLiteral("-_.~!*'()"), QStringLiteral("-_.~!*'()"), QStringLiteral("-_.~%21%2A%27%28%29")},
        {QStringLiteral("Grüße"), QStringLiteral("Gr%C3%BC%C3%9Fe"), QStringLiteral("Gr%C3%BC%C3%9Fe")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(encodeComponent(c.text), c.component);
        EXPECT_EQ(encodeQueryComponent(c.text), c.query);
        EXPECT_EQ(decodeComponent(c.component), c.text);
        // The flag turns + into a space. A real plus was written as %2B, so it survives.
        EXPECT_EQ(decodeComponent(c.query, true), c.text);
    }
    // Without form decoding a plus stays a plus.
    EXPECT_EQ(decodeComponent(QStringLiteral("a+b")), QStringLiteral("a+b"));
    EXPECT_EQ(decodeComponent(QStringLiteral("a%2")), std::nullopt);
}

TEST(UriTest, BuildsLocationsFromPathPatternsAndPresentQueryParameters)
{
    // Parameters without a value are dropped, and when none remain there is no question mark
    // either.
    EXPECT_EQ(buildLocation(QStringLiteral("/login"), {{QStringLiteral("email"), std::nullopt},
                                                       {QStringLiteral("redirect-url"), std::nullopt}}),
              QStringLiteral("/login"));
    EXPECT_EQ(buildLocation(QStringLiteral("/login"),
                            {{QStringLiteral("email"), QStringLiteral("a+b@x.org")},
                             {QStringLiteral("redirect-url"), QStringLiteral("/knowledge?id=f 1")}}),
              QStringLiteral("/login?email=a%2Bb%40x.org&redirect-url=%2Fknowledge%3Fid%3Df+1"));
    // An empty string is still a value, so the key is written.
    EXPECT_EQ(buildLocation(QStringLiteral("/chat"), {{QStringLiteral("id"), QString()}}), QStringLiteral("/chat?id="));

    const QString room = fillPath(QStringLiteral("/chat/fr/:frId"), {{QStringLiteral("frId"), QStringLiteral("a/b c")}});
    EXPECT_EQ(room, QStringLiteral("/chat/fr/a%2Fb%20c"));
    // A parameter that is not supplied leaves its placeholder in the path instead of failing.
    EXPECT_EQ(fillPath(QStringLiteral("/knowledge/file/:fileId"), {}), QStringLiteral("/knowledge/file/:fileId"));

    // What a location builder writes, the parser reads back.
    const Uri back = *Uri::parse(buildLocation(room, {{QStringLiteral("id"), QStringLiteral("t 1&2")}}));
    EXPECT_EQ(back.path(), room);
    EXPECT_EQ(back.queryValue(QStringLiteral("id")), QStringLiteral("t 1&2"));
}

}  // namespace
