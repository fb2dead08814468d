#include <dorvo/plugins/sentry_client.h>

#include <gtest/gtest.h>

namespace dorvo::plugins {
namespace {

TEST(SentryDsnTest, ParsesKeyHostAndProject)
{
    struct Case {
        const char *dsn;
        const char *envelopeUrl;  // nullptr: not a DSN
        const char *key;
    };
    const Case cases[] = {
        {"https://abc123@o1.ingest.example.invalid/4507", "https://o1.ingest.example.invalid/api/4507/envelope/", "abc123"},
        {"http://k@127.0.0.1:9000/42", "http://127.0.0.1:9000/api/42/envelope/", "k"},
        {"https://k:secret@host.example.invalid/prefix/path/7/", "https://host.example.invalid/prefix/path/api/7/envelope/", "k"},
        {"", nullptr, nullptr},
        {"https://host.example.invalid/42", nullptr, nullptr},       // no public key
        {"https://k@host.example.invalid/", nullptr, nullptr},       // no project
        {"ftp://k@host.example.invalid/42", nullptr, nullptr},       // not http(s)
        {"k@host.example.invalid/42", nullptr, nullptr},             // no scheme
    };
    for (const Case &c : cases) {
        const auto dsn = SentryDsn::parse(QString::fromUtf8(c.dsn));
        if (!c.envelopeUrl) {
            EXPECT_FALSE(dsn.has_value()) << c.dsn;
            continue;
        }
        ASSERT_TRUE(dsn.has_value()) << c.dsn;
        EXPECT_EQ(dsn->envelopeUrl().toString(), QString::fromUtf8(c.envelopeUrl)) << c.dsn;
        EXPECT_EQ(dsn->publicKey, QString::fromUtf8(c.key));
        // The written-out DSN never repeats a secret key.
        EXPECT_FALSE(dsn->toString().contains(QStringLiteral("secret"))) << c.dsn;
    }
}

TEST(SentryScrubTest, DropsQueriesAndCredentialsFromText)
{
    const std::pair<const char *, const char *> cases[] = {
        {"GET https://a.example.invalid/x?token=1&b=2 failed", "GET https://a.example.invalid/x failed"},
        {"see http://a.example.invalid/p#access_token=t", "see http://a.example.invalid/p"},
        {"Authorization: Bearer eyJ.abc.def", "Authorization: Bearer [Filtered]"},
        {"authorization: basic dXNlcjpwYXNz here", "authorization: basic [Filtered] here"},
        {"Basic settings loaded", "Basic settings loaded"},
        {"plain message? with a question", "plain message? with a question"},
        {"/relative/path?x=1 stays as text", "/relative/path?x=1 stays as text"},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(scrubText(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;

    EXPECT_EQ(scrubPath(QStringLiteral("/api/v1/files?token=1")), QStringLiteral("/api/v1/files"));
    EXPECT_EQ(scrubPath(QStringLiteral("/chat#frag")), QStringLiteral("/chat"));
    EXPECT_EQ(scrubPath(QStringLiteral("/plain")), QStringLiteral("/plain"));
}

TEST(SentryScrubTest, DropsCredentialHeadersInAnyCase)
{
    const QMap<QString, QString> headers{{QStringLiteral("AUTHORIZATION"), QStringLiteral("x")},
                                         {QStringLiteral("cookie"), QStringLiteral("x")},
                                         {QStringLiteral("Set-Cookie"), QStringLiteral("x")},
                                         {QStringLiteral("proxy-authorization"), QStringLiteral("x")},
                                         {QStringLiteral("Content-Length"), QStringLiteral("12")}};
    EXPECT_EQ(scrubHeaders(headers), (QMap<QString, QString>{{QStringLiteral("Content-Length"), QStringLiteral("12")}}));
}

}  // namespace
}  // namespace dorvo::plugins
