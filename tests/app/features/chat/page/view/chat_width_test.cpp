/*
 * Checks how wide the chat column is laid out, how dragging an edge changes the wanted width, and
 * when that width reaches the preferences store. Table cases cover the plain layout function and
 * single drag steps; the other tests read chatWidthProvider from a PageFixture and compare the
 * notifier's width with what the fixture's store and cache recorded. The save tests run in real
 * time against a 200 ms wait, so their pauses are chosen to fall clearly before or after it.
 */
#include "page_fixture.h"

#include <dorvo/chat/page/chat_width.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace dorvo::chat::testing {
namespace {

struct LayoutCase {
    // Printed when a case fails; the test itself is named by its index, since googletest names
    // cannot hold spaces.
    const char *name;
    double available;
    double stored;
    ChatColumnLayout expected;
};

class ChatColumnLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ChatColumnLayoutTest, ColumnFollowsTheAvailableWidth)
{
    const LayoutCase &c = GetParam();
    EXPECT_EQ(chatColumnLayout(c.available, c.stored), c.expected) << c.name;
}

// The table pins 800 as the least width and 48 as the space kept free beside the column. Slots
// appear from 800 + 48 = 848 on, and the column is then at most the available width less 48, so
// 1200 stored in 1000 gives 952. Below 848 the stored width has no say.
INSTANTIATE_TEST_SUITE_P(
    Widths, ChatColumnLayoutTest,
    ::testing::Values(LayoutCase{"exactly 848 shows slots and 800", 848, 800, {true, 800}},
                      LayoutCase{"847 fills the whole width", 847, 800, {false, 847}},
                      LayoutCase{"847 ignores a wide stored width", 847, 1200, {false, 847}},
                      LayoutCase{"stored 1200 in 1000 shows 952", 1000, 1200, {true, 952}},
                      LayoutCase{"stored 1200 in 1400 shows 1200", 1400, 1200, {true, 1200}},
                      LayoutCase{"a stored width below 800 shows 800", 1400, 600, {true, 800}}),
    [](const auto &info) { return std::to_string(info.index); });

double storedWidth(const PageFixture &f)
{
    const auto it = f.store->values().find(QStringLiteral("chatWidth"));
    // -1 stands for no entry, as no real width is negative; an entry of another type than double
    // makes std::get throw.
    return it == f.store->values().end() ? -1 : std::get<double>(it->second);
}

int widthWrites(const PageFixture &f)
{
    int count = 0;
    for (const auto &write : f.store->writes())
        count += write.key == QStringLiteral("chatWidth") ? 1 : 0;
    return count;
}

TEST(ChatWidthNotifierTest, StartsFromTheStoredWidthOr800)
{
    PageFixture stored(shell::PreferenceMap{{QStringLiteral("chatWidth"), 1000.0}});
    EXPECT_EQ(stored.container.read(chatWidthProvider)->width(), 1000);

    PageFixture absent;
    EXPECT_EQ(absent.container.read(chatWidthProvider)->width(), 800);
}

TEST(ChatWidthNotifierTest, UnreadableStoredWidthFallsBackTo800WithAWarning)
{
    // Has to exist before the read below, or the warning would be logged with nobody listening.
    LogCapture log;
    PageFixture f(shell::PreferenceMap{{QStringLiteral("chatWidth"), QStringLiteral("wide")}});
    EXPECT_EQ(f.container.read(chatWidthProvider)->width(), 800);
    bool warned = false;
    for (const auto &record : log.records)
        warned = warned || (record.level == shell::LogLevel::Warning && record.message.contains(QStringLiteral("chat width")));
    EXPECT_TRUE(warned);
}

struct DragCase {
    const char *name;
    double start;
    double delta;
    bool left;
    double maxWidth;
    double expected;
};

class ChatWidthDragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(ChatWidthDragTest, OneStepMovesBothEdges)
{
    const DragCase &c = GetParam();
    PageFixture f(shell::PreferenceMap{{QStringLiteral("chatWidth"), c.start}});
    ChatWidthNotifier *width = f.container.read(chatWidthProvider);
    width->dragBy(c.delta, c.left, c.maxWidth);
    EXPECT_EQ(width->width(), c.expected) << c.name;
    // A save is due only if the limited width differs from the start, so the cases that stay at a
    // limit also show that no wait begins.
    EXPECT_EQ(width->savePending(), c.expected != c.start) << c.name;
}

// The width changes by twice the delta because both edges move, and the left handle counts the
// other way: 900 with delta 10 gives 920 on the right and 880 on the left. The result is then held
// between 800 and maxWidth, so 1340 + 20 = 1360 becomes 1352.
INSTANTIATE_TEST_SUITE_P(
    Steps, ChatWidthDragTest,
    ::testing::Values(DragCase{"right handle outward", 900, 10, false, 1352, 920},
                      DragCase{"left handle outward", 900, -10, true, 1352, 920},
                      DragCase{"right handle inward", 900, -10, false, 1352, 880},
                      DragCase{"left handle inward", 900, 10, true, 1352, 880},
                      DragCase{"stops at the available width", 1340, 10, false, 1352, 1352},
                      DragCase{"stops at 800", 810, -10, false, 1352, 800},
                      DragCase{"at 800 dragging inward changes nothing", 800, 10, true, 1352, 800},
                      DragCase{"at the limit dragging outward changes nothing", 1352, 5, false, 1352, 1352}),
    [](const auto &info) { return std::to_string(info.index); });

TEST(ChatWidthNotifierTest, ADragIsStoredOnce200MsAfterItsLastStep)
{
    PageFixture f;
    ChatWidthNotifier *width = f.container.read(chatWidthProvider);
    // Five steps of 10 add 20 each, from 800 to 900, and the 50 ms between them is too short for
    // the 200 ms wait to run out.
    for (int i = 0; i < 5; ++i) {
        width->dragBy(10, false, 2000);
        ChatFixture::pause(50ms);
    }
    EXPECT_EQ(width->width(), 900);
    EXPECT_EQ(widthWrites(f), 0);  // every step restarted the wait

    // About 150 ms have passed since the last step after this, still short of 200.
    ChatFixture::pause(100ms);
    EXPECT_EQ(widthWrites(f), 0);
    ASSERT_TRUE(test::waitUntil([&] { return widthWrites(f) > 0; }, 1s));
    // Longer than another full wait, so a second write would show up here.
    ChatFixture::pause(300ms);
    EXPECT_EQ(widthWrites(f), 1);
    EXPECT_EQ(storedWidth(f), 900);
    EXPECT_EQ(f.cache->getDouble(QStringLiteral("chatWidth")), 900);
}

TEST(ChatWidthNotifierTest, ADragThatChangesNothingStoresNothing)
{
    PageFixture f;
    ChatWidthNotifier *width = f.container.read(chatWidthProvider);
    // Both steps point inward, the second because the left handle runs the other way, so 800 - 60
    // is raised back to 800 each time.
    width->dragBy(-30, false, 2000);
    width->dragBy(30, true, 2000);
    ChatFixture::pause(400ms);
    EXPECT_EQ(width->width(), 800);
    EXPECT_EQ(widthWrites(f), 0);
}

TEST(ChatWidthNotifierTest, DisposalDropsAPendingSave)
{
    auto f = std::make_unique<PageFixture>();
    // A shared reference keeps the record of writes readable once the fixture is gone.
    const auto store = f->store;
    f->container.read(chatWidthProvider)->dragBy(10, false, 2000);
    // The fixture's destructor runs the event loop for 100 ms before its container dies. That is
    // less than the 200 ms wait, so the save is still pending at that moment.
    f.reset();
    ChatFixture::pause(400ms);
    for (const auto &write : store->writes())
        EXPECT_NE(write.key, QStringLiteral("chatWidth"));
}

}  // namespace
}  // namespace dorvo::chat::testing
