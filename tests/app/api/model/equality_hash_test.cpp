/*
 * Fixes what makes two model values equal and what their hash codes must satisfy. Values are built
 * through the builders, compared, and where they are equal their hashes are compared too. Lists
 * compare by position, while sets, maps and JSON objects ignore order. Two classes also have
 * literal hash values pinned, so a change to the hashing scheme shows up even if it stays
 * consistent with equality.
 */
#include <gtest/gtest.h>

#include <dorvo/api.h>

#include "test_values.h"

namespace dorvo::api {
namespace {

ChatSettingsDto settings(std::vector<std::string> resourceIds, std::vector<HttpToolResponseDto> tools) {
  return ChatSettingsDto::create([&](ChatSettingsDtoBuilder& b) {
    b.setChatMode(ChatMode::SELECTION).setIsWebSearchEnabled(true).setSelectedResourceIds(resourceIds);
    // Tools go in one at a time through the nested set, so a repeated tool is dropped, while the
    // resource ids above form a list that keeps duplicates.
    for (const auto& tool : tools) b.selectedHttpTools().insert(tool);
  });
}

TEST(Equality, ExactClassCounts) {
  const auto group = GroupLightDto::create([](auto& b) { b.setId("x").setName("Same"); });
  const auto groupAgain = GroupLightDto::create([](auto& b) { b.setId("x").setName("Same"); });
  const auto space = SpaceLightDto::create([](auto& b) { b.setId("x").setName("Same"); });
  EXPECT_EQ(group, groupAgain);
  EXPECT_EQ(group.hashCode(), groupAgain.hashCode());
  // Comparing the payload pointers lets two unrelated classes meet in one call. Id and name match
  // on both sides, so only the class can make them differ.
  EXPECT_FALSE(detail::payloadEquals(group.payload().get(), space.payload().get()))
      << "a value of another class with equal fields is not equal";
}

TEST(Equality, SetsByMembershipListsByOrder) {
  const auto a = test_values::fullTool("a");
  const auto b = test_values::fullTool("b");
  const struct {
    const char* name;
    ChatSettingsDto left;
    ChatSettingsDto right;
    bool equal;
  } cases[] = {
      {"tools in another order", settings({"r1"}, {a, b}), settings({"r1"}, {b, a}), true},
      {"same tool twice is held once", settings({}, {a, a}), settings({}, {a}), true},
      {"ids in another order", settings({"r1", "r2"}, {}), settings({"r2", "r1"}, {}), false},
      {"one more id", settings({"r1"}, {}), settings({"r1", "r1"}, {}), false},
      {"another tool", settings({}, {a}), settings({}, {b}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.left == c.right, c.equal) << c.name;
    // Hashes are checked only for equal pairs, since unequal values are allowed to collide.
    if (c.equal) {
      EXPECT_EQ(c.left.hashCode(), c.right.hashCode()) << c.name;
    }
  }
  EXPECT_EQ(settings({}, {a, a}).selectedHttpTools().size(), 1u);
}

TEST(Equality, MapsAndJsonIgnoreOrderDateTimesKeepTheUtcFlag) {
  EXPECT_EQ((OrderedMap<std::string>{{"a", "1"}, {"b", "2"}}), (OrderedMap<std::string>{{"b", "2"}, {"a", "1"}}));
  EXPECT_NE((OrderedMap<std::string>{{"a", "1"}}), (OrderedMap<std::string>{{"a", "2"}}));
  // ordered_json keeps members in the order they were parsed, so left and right really differ in
  // storage. Equality and hash must both ignore that, at the nested level as well.
  const JsonValue left(nlohmann::ordered_json::parse(R"({"a":1,"b":[1,{"x":true,"y":null}]})"));
  const JsonValue right(nlohmann::ordered_json::parse(R"({"b":[1,{"y":null,"x":true}],"a":1})"));
  EXPECT_EQ(left, right);
  EXPECT_EQ(left.hashCode(), right.hashCode());
  // Swapping array elements, unlike object members, makes a different value.
  EXPECT_NE(left, JsonValue(nlohmann::ordered_json::parse(R"({"a":1,"b":[{"x":true,"y":null},1]})")));
  const auto instant = DateTime::utc(2024, 1, 1, 12);
  EXPECT_EQ(instant, DateTime::fromMicrosecondsSinceEpoch(instant.microsecondsSinceEpoch(), true));
  // The flag takes part in equality, so this holds even where the machine's own zone is UTC.
  EXPECT_NE(instant, instant.toLocal()) << "same instant, different UTC flag";
}

TEST(Equality, OptionalAbsentEqualsOnlyAbsent) {
  const auto none = UpdateResourceDto::create([](auto&) {});
  // An empty name is a present value, which keeps it distinct from a name that was never set.
  const auto named = UpdateResourceDto::create([](auto& b) { b.setName(""); });
  EXPECT_NE(none, named);
  EXPECT_EQ(none, UpdateResourceDto::create([](auto&) {}));
}

// Both classes hold a single boolean and yield the same number for the same flag, so the class
// does not influence the hash even though it decides equality.
TEST(HashCode, BooleanOnlyClassesHashToTheGivenValues) {
  const struct {
    bool flag;
    int expected;
  } cases[] = {{true, 357361987}, {false, 196793886}};
  for (const auto& c : cases) {
    EXPECT_EQ(EuTaxIdValidationResponseDto::create([&](auto& b) { b.setIsTaxIdValid(c.flag); }).hashCode(),
              c.expected);
    EXPECT_EQ(UpdateActivationStatusOfUserDto::create([&](auto& b) { b.setIsActive(c.flag); }).hashCode(),
              c.expected);
  }
}

TEST(HashCode, StaysWithin29BitsAndFollowsTheFields) {
  const auto tool = test_values::fullTool("a", {{"X-Key", "secret"}});
  EXPECT_GE(tool.hashCode(), 0);
  // The bound is 2 to the power 29, or 536870912, so the largest permitted hash is 536870911.
  EXPECT_LT(tool.hashCode(), 1 << 29);
  EXPECT_EQ(tool.hashCode(), test_values::fullTool("a", {{"X-Key", "secret"}}).hashCode());
  // Only a header value differs here, which shows that map values feed the hash along with the
  // keys.
  EXPECT_NE(tool.hashCode(), test_values::fullTool("a", {{"X-Key", "other"}}).hashCode());
  const auto index0 = PagedResourceDtoItemsInner::memberTypes();
  EXPECT_EQ(index0.members.size(), 2u);
}

}  // namespace
}  // namespace dorvo::api
