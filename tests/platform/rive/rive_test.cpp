#include <dorvo/rive/rive.h>
#include <dorvo/test/run_task.h>

#include <gtest/gtest.h>

namespace dorvo::rive {
namespace {

TEST(RiveTest, InitializesOnceAndLaterCallsFindItReady)
{
    // The start-up may reach it before any view exists: nothing is initialised yet then.
    EXPECT_FALSE(isInitialized());
    test::runTask(initialize());
    EXPECT_TRUE(isInitialized());
    // A second start-up path (another window, a test) gets the same outcome without an error.
    test::runTask(initialize());
    EXPECT_TRUE(isInitialized());
}

}  // namespace
}  // namespace dorvo::rive
