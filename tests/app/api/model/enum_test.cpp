/*
 * Checks the mapping between enum constants and their wire texts, and the conversions between the
 * two permission enums. A template walks the traits tables of an enum and goes both ways through
 * name and valueOf, so the round-trip test only lists types. The remaining tests pin what that
 * loop cannot show: how unknown texts fail, how permissions rank, and which levels collapse when
 * converted.
 */
#include <gtest/gtest.h>

#include <dorvo/api.h>

namespace dorvo::api {
namespace {

// Every constant of an enum is named by its wire text and read back from it.
template <class E>
void expectWireNamesRoundTrip() {
  // kNames and kValues are parallel arrays: index i must mean the same constant in both. The loop
  // is bounded by kNames alone, so kValues has to be at least as long.
  const auto& names = EnumTraits<E>::kNames;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const E constant = EnumTraits<E>::kValues[i];
    EXPECT_EQ(name(constant), names[i]);
    // Two constants sharing one wire text would fail here, because a lookup can return only one of
    // them.
    EXPECT_EQ(valueOf<E>(names[i]), constant);
  }
}

// The type is the only argument, so an enum is covered only once it has a line in this list.
TEST(Enums, EveryConstantRoundTripsThroughItsWireText) {
  expectWireNamesRoundTrip<AccessPermission>();
  expectWireNamesRoundTrip<GrantedAccessPermission>();
  expectWireNamesRoundTrip<UserRole>();
  expectWireNamesRoundTrip<AudioResourceTranscriptStatus>();
  expectWireNamesRoundTrip<ChatMessageRole>();
  expectWireNamesRoundTrip<ChatMode>();
  expectWireNamesRoundTrip<ChatStreamEventType>();
  expectWireNamesRoundTrip<ChatStreamSourceType>();
  expectWireNamesRoundTrip<ChatStreamSourceLocationType>();
  expectWireNamesRoundTrip<FileResourceIndexingStatus>();
  expectWireNamesRoundTrip<HttpToolAuthenticationType>();
  expectWireNamesRoundTrip<MCPToolCallError>();
  expectWireNamesRoundTrip<OnlineMeetingRecordingJobStatus>();
  expectWireNamesRoundTrip<PaymentMethodType>();
  expectWireNamesRoundTrip<ResourceType>();
  expectWireNamesRoundTrip<ResourceAncestorType>();
  expectWireNamesRoundTrip<SpaceScope>();
  expectWireNamesRoundTrip<Interval>();
  expectWireNamesRoundTrip<SubscriptionInterval>();
  expectWireNamesRoundTrip<SubscriptionPlan>();
  expectWireNamesRoundTrip<SubscriptionStatus>();
  expectWireNamesRoundTrip<SubscriptionNextPeriodType>();
}

// Matching is case-sensitive and does not trim spaces, and the exception text is the rejected
// input itself, even when that is empty. Similar enums stay separate: QUARTERLY is unknown to
// Interval but valid for SubscriptionInterval, and NONE is refused for GrantedAccessPermission
// although AccessPermission has it.
TEST(Enums, ValueOfIsExactAndRaisesTheGivenText) {
  const struct {
    std::function<void()> read;
    const char* message;
  } failures[] = {
      {[] { valueOf<AccessPermission>("manage"); }, "manage"},
      {[] { valueOf<AccessPermission>(""); }, ""},
      {[] { valueOf<ResourceType>(" FOLDER"); }, " FOLDER"},
      {[] { valueOf<ResourceType>("FOLDER "); }, "FOLDER "},
      {[] { valueOf<Interval>("QUARTERLY"); }, "QUARTERLY"},
      {[] { valueOf<GrantedAccessPermission>("NONE"); }, "NONE"},
      {[] { chatStreamEventTypeFromWire("text_chunk"); }, "text_chunk"},
      {[] { resourceTypeFromWire("SPACE"); }, "SPACE"},
  };
  for (const auto& f : failures) {
    try {
      f.read();
      // This failure is not fatal, so the remaining entries still run after one that did not
      // throw.
      ADD_FAILURE() << "no error for " << f.message;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), f.message);
    }
  }
  EXPECT_EQ(valueOf<AccessPermission>("MANAGE"), AccessPermission::MANAGE);
  EXPECT_EQ(valueOf<SubscriptionInterval>("QUARTERLY"), SubscriptionInterval::QUARTERLY);
  EXPECT_EQ(chatStreamEventTypeFromWire("TEXT_CHUNK"), ChatStreamEventType::TEXT_CHUNK);
  EXPECT_EQ(resourceTypeFromWire("FOLDER"), ResourceType::FOLDER);
  EXPECT_EQ(valueOf<SubscriptionStatus>("TRIALING"), SubscriptionStatus::TRIALING);
  EXPECT_EQ(valueOf<SubscriptionStatus>("CANCELED"), SubscriptionStatus::CANCELED);
}

TEST(Enums, AccessPermissionRanksAndGrantedLevels) {
  // isAtLeast includes equality and isBelow is strict, so for EDIT against EDIT the first holds
  // and the second does not.
  EXPECT_TRUE(isAtLeast(AccessPermission::OWNER, AccessPermission::MANAGE));
  EXPECT_TRUE(isBelow(AccessPermission::NONE, AccessPermission::VIEW));
  EXPECT_TRUE(isAtLeast(AccessPermission::EDIT, AccessPermission::EDIT));
  EXPECT_FALSE(isBelow(AccessPermission::EDIT, AccessPermission::EDIT));
  // The granted enum has fewer levels, so the ends are folded inwards: NONE becomes VIEW and OWNER
  // becomes MANAGE. Converting there and back therefore does not restore these two; OWNER would
  // come back as MANAGE.
  const std::pair<AccessPermission, GrantedAccessPermission> grants[] = {
      {AccessPermission::NONE, GrantedAccessPermission::VIEW},   {AccessPermission::VIEW, GrantedAccessPermission::VIEW},
      {AccessPermission::EDIT, GrantedAccessPermission::EDIT},   {AccessPermission::MANAGE, GrantedAccessPermission::MANAGE},
      {AccessPermission::OWNER, GrantedAccessPermission::MANAGE}};
  for (const auto& [permission, granted] : grants) EXPECT_EQ(toGrantedAccessPermission(permission), granted);
  EXPECT_EQ(toAccessPermission(GrantedAccessPermission::EDIT), AccessPermission::EDIT);
  EXPECT_EQ(toAccessPermission(GrantedAccessPermission::VIEW), AccessPermission::VIEW);
  EXPECT_EQ(toAccessPermission(GrantedAccessPermission::MANAGE), AccessPermission::MANAGE);
}

}  // namespace
}  // namespace dorvo::api
