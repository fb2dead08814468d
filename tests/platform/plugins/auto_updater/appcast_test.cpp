/*
 * Checks the pure parts of the updater: comparing versions, deciding whether a feed item is newer
 * than the running build, reading a feed, and filtering links. The parts build on each other,
 * since picking the newest item relies on the version order and the items come from the feed
 * reader. Everything works on literal input, without network or plugin.
 */
#include <dorvo/plugins/appcast.h>
#include <dorvo/test/service_backends.h>

#include <gtest/gtest.h>

namespace dorvo::plugins {
namespace {

TEST(VersionCompareTest, OrdersDottedNumbersAndSuffixes)
{
    struct Case {
        const char *a;
        const char *b;
        // The exact result for a against b: -1 when a is older, 0 when equal, 1 when newer.
        int expected;
    };
    // Parts compare as numbers, so 1.2 is older than 1.10 because 2 is less than 10, though text
    // order would say otherwise. Missing parts count as zero, which makes 1.0 equal to 1.0.0 and
    // an empty string equal to 0. A suffix puts a version before the plain one, and surrounding
    // spaces are ignored.
    const Case cases[] = {
        {"1.0.0", "1.0.0", 0},  {"1.0", "1.0.0", 0},     {"1.2", "1.10", -1},   {"1.10", "1.9", 1},
        {"2.0.0", "1.99.99", 1}, {"1.0.1", "1.0", 1},    {"57", "58", -1},      {"100", "99", 1},
        {"1.0b1", "1.0", -1},   {"1.0b2", "1.0b1", 1},   {"1.0-beta", "1.0", -1}, {"  1.4.0 ", "1.4", 0},
        {"", "0", 0},           {"1.0.0.1", "1.0.0", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must flip the sign, so each row also covers the opposite order.
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(VersionCompareTest, NewerByVersionThenByBuild)
{
    struct Case {
        const char *build;
        const char *shortVersion;
        bool newer;
    };
    // Running 1.4.0 build 57.
    const Case cases[] = {
        {"58", "1.4.0", true},   // same version, later build
        {"57", "1.4.0", false},  // the same release
        {"56", "1.4.0", false},  // an older build of it
        {"10", "1.5.0", true},   // a newer version with a restarted build number
        {"99", "1.3.9", false},  // an older version with a higher build number
        {"1.4.1", "", true},     // only sparkle:version, holding the version
        {"1.4", "", false},
    };
    // The short version decides first and the build only breaks a tie: 1.5.0 with build 10 is
    // newer than 1.4.0 with build 57. When the short version is empty, the item's version is
    // compared with the running version, not the build. Thus 1.4.1 is newer than 1.4.0, although
    // it would lose against 57, and 1.4 is merely equal.
    for (const Case &c : cases) {
        AppcastItem item;
        item.version = QString::fromUtf8(c.build);
        item.shortVersion = QString::fromUtf8(c.shortVersion);
        EXPECT_EQ(isNewerThan(item, QStringLiteral("1.4.0"), QStringLiteral("57")), c.newer)
            << c.shortVersion << "+" << c.build;
    }
}

TEST(AppcastParseTest, ReadsItemsAndPicksTheNewest)
{
    // The newest release stands in the middle, so taking the first or last item would fail. Its
    // 1.10.0 also sorts before 1.9.2 as text, so the choice must use the numeric order.
    const std::string document = test::ServiceBackends::appcastDocument({{"57", "1.4.0"}, {"61", "1.10.0"}, {"59", "1.9.2"}});
    const AppcastParseResult feed = parseAppcast(QByteArray::fromStdString(document));
    ASSERT_TRUE(feed.error.isEmpty()) << feed.error.toStdString();
    ASSERT_EQ(feed.items.size(), 3);
    const AppcastItem *newest = newestItem(feed.items);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->version, QStringLiteral("61"));
    EXPECT_EQ(newest->shortVersion, QStringLiteral("1.10.0"));
    EXPECT_EQ(newest->title, QStringLiteral("Version 1.10.0"));
    EXPECT_EQ(newest->downloadPage, QUrl(QStringLiteral("https://downloads.example.invalid/dorvo-ai/1.10.0")));
    // HTML release notes arrive as plain text.
    EXPECT_TRUE(newest->releaseNotes.contains(QStringLiteral("What's new in 1.10.0")));
    EXPECT_TRUE(newest->releaseNotes.contains(QStringLiteral("Faster answers")));
    EXPECT_FALSE(newest->releaseNotes.contains(u'<'));
}

TEST(AppcastParseTest, ReadsSparkleAttributesOnTheEnclosure)
{
    // Version and short version are attributes of the enclosure here, not elements of the item.
    // The second item has neither.
    const QByteArray document = R"(<?xml version="1.0"?>
<rss xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle" version="2.0"><channel>
  <item>
    <title>dorvo AI 2.0</title>
    <sparkle:releaseNotesLink>https://downloads.example.invalid/notes/2.0.html</sparkle:releaseNotesLink>
    <enclosure url="https://downloads.example.invalid/dorvo-2.0.dmg" sparkle:version="80" sparkle:shortVersionString="2.0"/>
  </item>
  <item><title>no version at all</title></item>
</channel></rss>)";
    const AppcastParseResult feed = parseAppcast(document);
    ASSERT_TRUE(feed.error.isEmpty());
    // Two items went in and one comes out: an item without a version is skipped and does not make
    // the feed an error.
    ASSERT_EQ(feed.items.size(), 1);
    EXPECT_EQ(feed.items[0].version, QStringLiteral("80"));
    EXPECT_EQ(feed.items[0].shortVersion, QStringLiteral("2.0"));
    // The item has no link element, so the download page comes from the enclosure's url.
    EXPECT_EQ(feed.items[0].downloadPage, QUrl(QStringLiteral("https://downloads.example.invalid/dorvo-2.0.dmg")));
    EXPECT_EQ(feed.items[0].releaseNotesLink, QUrl(QStringLiteral("https://downloads.example.invalid/notes/2.0.html")));
}

TEST(AppcastParseTest, ReportsDocumentsItCannotRead)
{
    // The flag says whether an error is expected. Well-formed markup with a root other than rss is
    // an error, as is XML that breaks off. A proper feed without items is not; it just gives an
    // empty list.
    const std::pair<const char *, bool> cases[] = {
        {"", true},
        {"<html><body>Not found</body></html>", true},
        {"<rss><channel><item><title>cut off", true},
        {"{\"json\": true}", true},
        {"<rss version=\"2.0\"><channel><title>empty</title></channel></rss>", false},
    };
    for (const auto &[document, isError] : cases) {
        const AppcastParseResult feed = parseAppcast(document);
        EXPECT_EQ(!feed.error.isEmpty(), isError) << document;
        EXPECT_TRUE(feed.items.isEmpty()) << document;
    }
}

TEST(LinkFilterTest, OnlyWebLinksOpen)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://downloads.example.invalid/x", true}, {"http://downloads.example.invalid/x", true},
        {"HTTPS://downloads.example.invalid/x", true},  {"file:///usr/bin/sh", false},
        {"javascript:alert(1)", false},                 {"mailto:a@example.invalid", false},
        {"ftp://downloads.example.invalid/x", false},   {"smb://host/share", false},
        {"", false},                                    {"https:///no-host", false},
    };
    for (const auto &[link, openable] : cases)
        EXPECT_EQ(isOpenableLink(QUrl(QString::fromUtf8(link))), openable) << link;
}

}  // namespace
}  // namespace dorvo::plugins
