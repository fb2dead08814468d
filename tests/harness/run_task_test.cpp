/*
 * Runs small coroutines through runTask and checks its three outcomes: the returned value, the
 * rethrown exception and TaskTimedOut.
 */
#include <dorvo/test/run_task.h>

#include <QCoroTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QCoro::Task<int> answerAfter(std::chrono::milliseconds delay, int value)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    co_return value;
}

QCoro::Task<void> failAfterAWait()
{
    // Suspending first moves the throw to a resumption, after the initial call has already
    // returned a task.
    co_await answerAfter(std::chrono::milliseconds(1), 0);
    throw std::runtime_error("boom");
}

}  // namespace

TEST(RunTask, ReturnsTheValueOfATaskThatWaits)
{
    EXPECT_EQ(dorvo::test::runTask(answerAfter(std::chrono::milliseconds(10), 42)), 42);
}

TEST(RunTask, RethrowsWhatTheTaskThrows)
{
    EXPECT_THROW(dorvo::test::runTask(failAfterAWait()), std::runtime_error);
}

TEST(RunTask, GivesUpAfterTheTimeOut)
{
    // The 50 ms limit runs out long before the 5 s timer.
    EXPECT_THROW(dorvo::test::runTask(answerAfter(std::chrono::seconds(5), 1), std::chrono::milliseconds(50)),
                 dorvo::test::TaskTimedOut);
}
