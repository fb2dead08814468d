#include "routing_fixture.h"

#include <dorvo/knowledge/kb_navigation.h>

#include <gtest/gtest.h>

namespace dorvo::shell {
namespace {

using knowledge::KbNavigationNotifier;
using knowledge::kbNavigationProvider;
using test_routing::RoutingFixture;

QStringList history(RoutingFixture &f) { return f.container().read(kbNavigationProvider)->history(); }
int position(RoutingFixture &f) { return f.container().read(kbNavigationProvider)->currentIndex(); }

TEST(KnowledgeHistoryTest, FollowsLocationsFromTheFirstVisitOn)
{
    RoutingFixture f({.loggedIn = true});
    f.go(QStringLiteral("/chat"));
    EXPECT_FALSE(f.container().exists(kbNavigationProvider));
    // No knowledge view holds the history yet: the locations are recorded all the same.
    f.go(QStringLiteral("/knowledge"));
    f.go(QStringLiteral("/knowledge?id=A"));
    f.go(QStringLiteral("/chat"));
    f.go(QStringLiteral("/knowledge?id=B"));
    f.go(QStringLiteral("/knowledge?id=A"));
    EXPECT_EQ(history(f), (QStringList{"space-1", "A", "B"}));
    EXPECT_EQ(position(f), 1);
    // An empty id is the personal space.
    f.go(QStringLiteral("/knowledge?id="));
    EXPECT_EQ(history(f), (QStringList{"space-1", "A", "B"}));
    EXPECT_EQ(position(f), 0);
}

TEST(KnowledgeHistoryTest, TheBrowsersOwnMovesAreNotRecordedAgain)
{
    RoutingFixture f({.loggedIn = true});
    f.go(QStringLiteral("/knowledge?id=A"));
    f.go(QStringLiteral("/knowledge?id=B"));
    KbNavigationNotifier *navigation = f.container().read(kbNavigationProvider);
    navigation->openFolder(QStringLiteral("A"));
    test_routing::settle();
    EXPECT_EQ(f.location(), "/knowledge?id=A");
    EXPECT_EQ(history(f), (QStringList{"A", "B", "A"}));
    EXPECT_EQ(position(f), 2);
    // Back to the first A: followed as a location, it would jump to the last A.
    navigation->goBack();
    test_routing::settle();
    navigation->goBack();
    test_routing::settle();
    EXPECT_EQ(f.location(), "/knowledge?id=A");
    EXPECT_EQ(history(f), (QStringList{"A", "B", "A"}));
    EXPECT_EQ(position(f), 0);
    // A location the browser did not go to itself is followed again.
    f.go(QStringLiteral("/knowledge?id=C"));
    EXPECT_EQ(history(f), (QStringList{"A", "B", "A", "C"}));
    EXPECT_EQ(position(f), 3);
}

}  // namespace
}  // namespace dorvo::shell
