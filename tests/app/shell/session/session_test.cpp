#include "session_fixture.h"

#include <gtest/gtest.h>

namespace dorvo::shell {
namespace {

using test_session::SessionFixture;

TEST(SessionTest, RestoresTheStoredUserAtStart)
{
    SessionFixture f;
    f.prepare = [&](fakes::FakeUserManager &fake) { fake.storedUser = f.issuedUser(); };
    test::runTask(f.store->write(fakes::kStoredUserKey, QStringLiteral("stored")));
    AuthNotifier *auth = f.started();
    EXPECT_TRUE(auth->state().isTokenValid(f.now));
    ASSERT_TRUE(auth->state().userDetails);
    EXPECT_EQ(auth->state().userDetails->id(), "u1");
}

}  // namespace
}  // namespace dorvo::shell
