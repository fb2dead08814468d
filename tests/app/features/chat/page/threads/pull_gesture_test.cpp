// The touchpad's pull at the top of a list (the kit's pull to refresh): what pulls, what passes on
// to the list, and the pull a gesture ends with.
#include <dorvo/test/run_task.h>
#include <dorvo/ui_kit/pull_gesture.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using dorvo::ui_kit::PullGesture;

struct Wheel {
    QPoint pixels;
    QPoint angle;
    Qt::ScrollPhase phase;
};

// A list that counts the wheel events that reach it.
class ListProbe : public QQuickItem {
public:
    int reached = 0;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        ++reached;
        event->ignore();
    }
};

void send(QQuickItem &list, const Wheel &wheel)
{
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), wheel.pixels, wheel.angle, Qt::NoButton, Qt::NoModifier,
                      wheel.phase, false);
    QCoreApplication::sendEvent(&list, &event);
}

class PullGestureTest : public ::testing::Test {
protected:
    ListProbe list;
    PullGesture gesture;
    void SetUp() override
    {
        list.setProperty("atYBeginning", true);
        gesture.setTarget(&list);
    }
};

TEST_F(PullGestureTest, ATouchpadScrollTowardsTheTopPullsAndTheLiftReportsIt)
{
    QSignalSpy released(&gesture, &PullGesture::released);
    send(list, {{0, 0}, {0, 0}, Qt::ScrollBegin});
    for (int i = 0; i < 5; ++i)
        send(list, {{0, 20}, {0, 160}, Qt::ScrollUpdate});
    EXPECT_DOUBLE_EQ(gesture.pull(), 100);
    send(list, {{0, -30}, {0, -240}, Qt::ScrollUpdate});
    EXPECT_DOUBLE_EQ(gesture.pull(), 70) << "scrolling back lessens the pull";
    send(list, {{0, 0}, {0, 0}, Qt::ScrollEnd});
    ASSERT_EQ(released.count(), 1);
    EXPECT_DOUBLE_EQ(released.at(0).at(0).toDouble(), 70);
    EXPECT_DOUBLE_EQ(gesture.pull(), 0);
    EXPECT_EQ(list.reached, 1) << "only the gesture's start reached the list; the pull did not scroll it";
}

TEST_F(PullGestureTest, APauseEndsAGestureWhoseLiftIsNotReported)
{
    QSignalSpy released(&gesture, &PullGesture::released);
    send(list, {{0, 90}, {0, 720}, Qt::NoScrollPhase});
    EXPECT_DOUBLE_EQ(gesture.pull(), 90);
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return released.count() == 1; }, std::chrono::seconds(2)));
    EXPECT_DOUBLE_EQ(released.at(0).at(0).toDouble(), 90);
}

TEST_F(PullGestureTest, WhatDoesNotPull)
{
    QSignalSpy released(&gesture, &PullGesture::released);
    QSignalSpy pulls(&gesture, &PullGesture::pullChanged);
    // A mouse wheel's notch at the top.
    send(list, {{0, 0}, {0, 120}, Qt::NoScrollPhase});
    // A touchpad scroll away from the top.
    send(list, {{0, -40}, {0, -320}, Qt::ScrollUpdate});
    // Momentum after the fingers lifted.
    send(list, {{0, 40}, {0, 320}, Qt::ScrollMomentum});
    // A list that is not at its top scrolls as usual.
    list.setProperty("atYBeginning", false);
    send(list, {{0, 40}, {0, 320}, Qt::ScrollUpdate});
    // Switched off (while a refresh runs).
    list.setProperty("atYBeginning", true);
    gesture.setEnabled(false);
    send(list, {{0, 40}, {0, 320}, Qt::ScrollUpdate});
    EXPECT_EQ(pulls.count(), 0);
    EXPECT_EQ(released.count(), 0);
    EXPECT_EQ(list.reached, 5) << "each of them scrolls the list as usual";
}

}  // namespace
