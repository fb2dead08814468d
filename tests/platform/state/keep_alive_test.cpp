#include "dorvo/state/state.h"
#include "dorvo/test/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>

using namespace dorvo::state;
using namespace std::chrono_literals;

namespace {

int g_keepAliveBuilds = 0;
QStringList g_keepAliveLog;

void nextKeepAliveTurn()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Each build is kept for 300 ms from its start.
const ProviderFamily<int, QString> keptItemFamily("keptItemFamily", [](Ref ref, const QString &key) {
    keepProviderAlive(ref, 300ms);
    ref.onDispose([key] { g_keepAliveLog << QStringLiteral("disposed ") + key; });
    return ++g_keepAliveBuilds;
});

class KeepAliveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_keepAliveBuilds = 0;
        g_keepAliveLog.clear();
    }
};

TEST_F(KeepAliveTest, KeepProviderAliveKeepsAFamilyMemberForTheDuration)
{
    // Kept 300 ms: read again after 150 ms (no readers between) it keeps its value; read again
    // after 375 ms it is computed anew.
    Container container;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(container.read(keptItemFamily("x")), 1);
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return clock.elapsed() >= 150; }));
    if (clock.elapsed() >= 290)
        GTEST_SKIP() << "the event loop stalled past the keep-alive; timing not measurable";
    EXPECT_EQ(container.read(keptItemFamily("x")), 1);
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return clock.elapsed() >= 375; }));
    EXPECT_FALSE(container.exists(keptItemFamily("x")));
    EXPECT_EQ(container.read(keptItemFamily("x")), 2);
}

TEST_F(KeepAliveTest, AHolderOutlastsTheKeepAlive)
{
    Container container;
    auto hold = container.hold(keptItemFamily("y"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return clock.elapsed() >= 350; }));
    EXPECT_TRUE(container.exists(keptItemFamily("y")));
    hold.cancel();
    nextKeepAliveTurn();
    EXPECT_FALSE(container.exists(keptItemFamily("y"))) << "the keep-alive has run out: disposed at once";
}

TEST_F(KeepAliveTest, EachBuildIsKeptForTheFullDurationFromItsStart)
{
    // A rebuild disposes the old build early; its timer is cancelled and must not cut the new
    // build's time short.
    Container container;
    QElapsedTimer clock;
    clock.start();
    container.read(keptItemFamily("w"));
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return clock.elapsed() >= 100; }));
    container.invalidate(keptItemFamily("w"));
    QElapsedTimer sinceRebuild;
    sinceRebuild.start();
    EXPECT_EQ(container.read(keptItemFamily("w")), 2);
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !container.exists(keptItemFamily("w")); }, 2s));
    EXPECT_GE(sinceRebuild.elapsed(), 295);
    EXPECT_EQ(g_keepAliveLog, (QStringList{QStringLiteral("disposed w"), QStringLiteral("disposed w")}));
}

TEST_F(KeepAliveTest, DestroyingTheContainerEndsAKeptProviderOnce)
{
    {
        Container container;
        container.read(keptItemFamily("z"));
    }
    EXPECT_EQ(g_keepAliveLog, QStringList{QStringLiteral("disposed z")});
    // Its timer must not fire into the dead element (a crash under the sanitizers).
    QElapsedTimer clock;
    clock.start();
    dorvo::test::waitUntil([&] { return clock.elapsed() >= 350; });
    EXPECT_EQ(g_keepAliveLog, QStringList{QStringLiteral("disposed z")});
}

}  // namespace
