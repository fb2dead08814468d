/*
 * Checks the parts behind a copy button: the text form of its state, the control that goes from
 * idle to an outcome and back, and the hours, minutes and seconds formatter. The control is driven
 * in the order it needs, begin() first and finish(ok) after; the test then waits for it to fall
 * back to idle by itself.
 */
#include <dorvo/chat/answer/copy/copy_state.h>
#include <dorvo/chat/answer/copy/format_hms.h>
#include <dorvo/test/run_task.h>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace dorvo::chat::answer {
namespace {

using namespace std::chrono_literals;

TEST(CopyState, TextForm)
{
    EXPECT_EQ(toString(CopyState::idle), QStringLiteral("CopyState.idle"));
    EXPECT_EQ(toString(CopyState::success), QStringLiteral("CopyState.success"));
    EXPECT_EQ(toString(CopyState::error), QStringLiteral("CopyState.error"));
}

TEST(CopyControl, ShowsTheOutcomeForTwoSecondsThenIsReadyAgain)
{
    for (const bool ok : {true, false}) {
        CopyControl control;
        QSignalSpy changes(&control, &CopyControl::stateChanged);
        ASSERT_TRUE(control.begin());
        EXPECT_TRUE(control.busy());
        // Started before finish(), so the measured time cannot come out shorter than the outcome
        // was shown.
        QElapsedTimer clock;
        clock.start();
        control.finish(ok);
        EXPECT_FALSE(control.busy());
        EXPECT_EQ(control.copyState(), ok ? CopyState::success : CopyState::error);
        EXPECT_FALSE(control.begin()) << "a copy is refused while the outcome shows";
        ASSERT_TRUE(test::waitUntil([&] { return control.copyState() == CopyState::idle; }, 10s));
        EXPECT_GE(clock.elapsed(), 2000);
        // One change to the outcome and one back to idle; begin() signals none.
        EXPECT_EQ(changes.count(), 2);
        EXPECT_TRUE(control.begin());
    }
}

TEST(CopyControl, RefusesASecondCopyWhileTheFirstRuns)
{
    CopyControl control;
    ASSERT_TRUE(control.begin());
    EXPECT_FALSE(control.begin());
    // A running copy is told by busy(), not by the state, which stays idle until finish().
    EXPECT_EQ(control.copyState(), CopyState::idle);
}

struct HmsCase {
    long long milliseconds;
    const char *text;
};

class FormatHms : public ::testing::TestWithParam<HmsCase> {};

TEST_P(FormatHms, PadsEachPartToTwoDigits)
{
    EXPECT_EQ(formatHms(std::chrono::milliseconds(GetParam().milliseconds)).toStdString(), GetParam().text);
}

// Milliseconds are cut off, not rounded: 59'999 gives 59 seconds. 3'725'000 is 3725 seconds, so 1
// h, 2 min and 5 s. Hours do not wrap at 24 and may grow past two digits.
INSTANTIATE_TEST_SUITE_P(Table, FormatHms,
                         ::testing::Values(HmsCase{0, "00:00:00"}, HmsCase{999, "00:00:00"}, HmsCase{65'000, "00:01:05"},
                                           HmsCase{59'999, "00:00:59"}, HmsCase{3'725'000, "01:02:05"},
                                           HmsCase{35'999'999, "09:59:59"}, HmsCase{360'000'000, "100:00:00"}));

}  // namespace
}  // namespace dorvo::chat::answer
