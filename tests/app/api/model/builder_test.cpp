/*
 * Pins down the contract between the API values and their builders. A value is made by create or
 * build and can be turned back into a builder by toBuilder or rebuild. A builder either still
 * holds a finished value or has been unpacked into fields, which decides whether build returns the
 * same object or a new one. Nested builders are built along with the outer one, so a missing field
 * deep inside comes back as a chain of messages. The last tests cover one-of wrappers and base
 * views over variants.
 */
#include <gtest/gtest.h>

#include <dorvo/api.h>

namespace dorvo::api {
namespace {

UserDto sampleUser() {
  return UserDto::create([](UserDtoBuilder& b) {
    b.setId("user-1").setEmail("ada@example.com").setRole(UserRole::ADMIN);
    b.setFirstName("Ada").setLastName("Lovelace").setIsActive(true);
  });
}

// Every scalar field of a focus room; owner and the nested permissions are left to the caller.
void fillFocusRoomScalars(FocusRoomDtoBuilder& b) {
  b.setId("room-1").setTitle("Legal").setDescription("Contracts").setInstructions("Be formal.");
  b.setIsFavorite(false).setMyPermission(AccessPermission::OWNER);
}

TEST(BuilderStates, HoldingBuilderReturnsTheSameObjectUntilTouched) {
  const UpdateResourceDto value = UpdateResourceDto::create([](auto& b) { b.setName("a"); });
  UpdateResourceDtoBuilder builder = value.toBuilder();
  EXPECT_TRUE(builder.build().identical(value)) << "toBuilder then build gives the value back";
  EXPECT_TRUE(builder.build().identical(value)) << "building twice gives the same object";
  EXPECT_TRUE(value.rebuild([](auto&) {}).identical(value)) << "an untouched rebuild is the value itself";

  EXPECT_EQ(builder.name(), std::optional<std::string>("a"));  // a getter unpacks the builder
  // The getter alone, with no setter called, ends the shortcut: this build makes a new object that
  // is equal to value but not identical.
  const UpdateResourceDto rebuilt = builder.build();
  EXPECT_FALSE(rebuilt.identical(value));
  EXPECT_EQ(rebuilt, value);
  EXPECT_TRUE(builder.build().identical(rebuilt)) << "after a build the builder holds the new value";
}

TEST(BuilderStates, ReplaceAndUpdate) {
  const GroupLightDto first = GroupLightDto::create([](auto& b) { b.setId("g1").setName("One"); });
  const GroupLightDto second = GroupLightDto::create([](auto& b) { b.setId("g2").setName("Two"); });
  GroupLightDtoBuilder builder;
  builder.setName("ignored");
  builder.replace(first);
  EXPECT_TRUE(builder.build().identical(first));
  // A replace inside update works on the same builder, so second takes over the id as well as the
  // name; the later setName changes just the name and g2 stays.
  builder.update([&](GroupLightDtoBuilder& b) { b.replace(second); });
  EXPECT_TRUE(builder.build().identical(second));
  EXPECT_EQ(builder.setName("Renamed").build().id(), "g2");
}

TEST(BuilderStates, NestedEditsCountWhenTheOuterBuilderIsBuilt) {
  const auto address = AddressDto::create([](auto& b) {
    b.setAddress("Street 1").setPostalCode("10115").setCity("Berlin").setCountry("DE");
  });
  const auto billing = BillingInformationDto::create([&](BillingInformationDtoBuilder& b) {
    b.setName("A").setCompanyName("B").setInvoiceEmail("c@example.com").setTaxId("DE1");
    b.setAddress(address);
  });
  BillingInformationDtoBuilder builder = billing.toBuilder();
  // address() gives access to the nested builder itself, so the edit stays in builder without a
  // setAddress call and is picked up by the next build.
  builder.address().setCity("Hamburg");
  const auto changed = builder.build();
  EXPECT_EQ(changed.address().city(), "Hamburg");
  EXPECT_EQ(billing.address().city(), "Berlin") << "values never change";
  EXPECT_NE(changed, billing);
}

TEST(BuilderStates, CollectionsAndHasSlot) {
  FocusRoomDtoBuilder builder;
  fillFocusRoomScalars(builder);
  builder.setOwner(sampleUser());
  builder.accessPermissions().setCompany(AccessPermission::NONE);
  // hasFiles tells whether the slot is filled, not whether the list has entries: false here, but
  // true for the builder made from the finished room below, whose list is just as empty.
  EXPECT_FALSE(builder.hasFiles());
  EXPECT_FALSE(builder.lastUsedAt().has_value());
  const FocusRoomDto room = builder.build();
  EXPECT_TRUE(room.files().empty()) << "an untouched required list builds empty";
  EXPECT_FALSE(room.lastUsedAt().has_value());

  FocusRoomDtoBuilder again = room.toBuilder();
  EXPECT_TRUE(again.hasFiles());
  again.files().push_back(FocusRoomFileDto::create([](auto& b) {
    b.setId("f1").setName("a.pdf").setContentType("application/pdf").setMyPermission(AccessPermission::VIEW);
  }));
  EXPECT_EQ(again.build().files().size(), 1u);
}

struct FailureCase {
  const char* name;
  std::function<void(FocusRoomDtoBuilder&)> fill;
  const char* expected;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class BuildFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(BuildFailures, ReportsThePartText) {
  FocusRoomDtoBuilder builder;
  GetParam().fill(builder);
  try {
    builder.build();
    FAIL() << "build succeeded";
  } catch (const std::exception& error) {
    // Both error types arrive here as std::exception, and the whole text is compared, so a changed
    // class name, field name or order of checks fails the case.
    EXPECT_STREQ(error.what(), GetParam().expected);
  }
}

constexpr const char* kOwnerFails =
    "Tried to build class \"FocusRoomDto\" but nested builder for field \"owner\" threw: "
    "Tried to construct class \"UserDto\" with null for non-nullable field \"id\".";

// The cases also fix the order of checks: nested builders come before the room's own fields, and
// owner before accessPermissions. With the owner empty and the room id null, the error names the
// owner. The case names become test name suffixes, so they must be unique and use letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(
    FocusRoom, BuildFailures,
    testing::Values(
        FailureCase{"untouchedOwner", fillFocusRoomScalars, kOwnerFails},
        FailureCase{"idMissingToo",
                    [](FocusRoomDtoBuilder& b) {
                      fillFocusRoomScalars(b);
                      b.setId(std::nullopt);
                    },
                    kOwnerFails},
        FailureCase{"missingTitle",
                    [](FocusRoomDtoBuilder& b) {
                      fillFocusRoomScalars(b);
                      b.setOwner(sampleUser());
                      b.accessPermissions().setCompany(AccessPermission::VIEW);
                      b.setTitle(std::nullopt);
                    },
                    "Tried to construct class \"FocusRoomDto\" with null for non-nullable field \"title\"."},
        FailureCase{"nestedBeforeEarlierMissingField",
                    [](FocusRoomDtoBuilder& b) {
                      fillFocusRoomScalars(b);
                      b.setOwner(sampleUser());
                      // accessPermissions was left untouched as well, and its missing company is
                      // reported ahead of the null myPermission.
                      b.setMyPermission(std::nullopt);
                    },
                    "Tried to build class \"FocusRoomDto\" but nested builder for field \"accessPermissions\" "
                    "threw: Tried to construct class \"AccessPermissionDto\" with null for non-nullable field "
                    "\"company\"."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildFailure, ErrorTypesAndSlotsSurviveAFailedBuild) {
  FocusRoomDtoBuilder builder;
  fillFocusRoomScalars(builder);
  EXPECT_THROW(builder.build(), NestedBuilderError);
  EXPECT_TRUE(builder.hasOwner()) << "the failed attempt left the empty owner builder in its slot";
  // The scalars set before the failed build are still there, so filling owner and company is
  // enough.
  builder.owner().replace(sampleUser());
  builder.accessPermissions().setCompany(AccessPermission::EDIT);
  EXPECT_EQ(builder.build().owner().id(), "user-1") << "filling the slots lets the next build succeed";

  UserDtoBuilder user;
  EXPECT_THROW(user.build(), MissingRequiredFieldError);
}

TEST(BuildFailure, NestedErrorsChainThroughEveryLevel) {
  ChatThreadDtoBuilder thread;
  thread.setId("t1").setTitle("T").setCreatedAt(DateTime::utc(2024, 1, 1)).setUpdatedAt(DateTime::utc(2024, 1, 2));
  thread.chatSettings().setChatMode(ChatMode::AI_ONLY).setIsWebSearchEnabled(false);
  // Merely reaching into the optional focusRoom creates its builder, so the room is now built too
  // and fails on its empty owner.
  thread.chatSettings().focusRoom().setId("room-1");
  try {
    thread.build();
    FAIL() << "build succeeded";
  } catch (const NestedBuilderError& error) {
    EXPECT_STREQ(error.what(),
                 "Tried to build class \"ChatThreadDto\" but nested builder for field \"chatSettings\" threw: "
                 "Tried to build class \"ChatSettingsDto\" but nested builder for field \"focusRoom\" threw: "
                 "Tried to build class \"FocusRoomDto\" but nested builder for field \"owner\" threw: "
                 "Tried to construct class \"UserDto\" with null for non-nullable field \"id\".");
  }
  // Emptying the slot takes the half-filled room out again; the same thread builder then succeeds
  // with the settings made earlier.
  thread.chatSettings().clearFocusRoom();
  EXPECT_FALSE(thread.build().chatSettings().focusRoom().has_value());
}

TEST(BuilderStates, AllOptionalClassBuildsEmpty) {
  const auto value = UpdateResourceDto::create([](auto&) {});
  EXPECT_FALSE(value.name().has_value());
  EXPECT_FALSE(value.parentId().has_value());
}

TEST(OneOfValues, WrappersHoldTheirMemberAndIndex) {
  const auto limited = HttpToolLimitedDto::create([](HttpToolLimitedDtoBuilder& b) {
    b.setId("t1").setName("Search").setDescription("d").setOwner(sampleUser());
    b.setMyPermission(AccessPermission::VIEW).setUpdatedAt(DateTime::utc(2024, 1, 1)).setType("LIMITED");
    b.accessPermissions().setCompany(AccessPermission::VIEW);
  });
  const auto wrapper = HttpToolResponseDto::of(limited);
  EXPECT_EQ(wrapper.oneOf().index(), 1);
  EXPECT_TRUE(wrapper.is<HttpToolLimitedDto>());
  EXPECT_TRUE(wrapper.get<HttpToolLimitedDto>().identical(limited));
  // Asking for another variant throws instead of converting, while a type outside the member list
  // is refused already when wrapping: UserDto is no member of this one-of.
  EXPECT_THROW(wrapper.get<HttpToolFullDto>(), std::bad_cast);
  EXPECT_THROW(OneOfValue::of(HttpToolResponseDto::memberTypes(), sampleUser()), std::invalid_argument);
  EXPECT_THROW(HttpToolResponseDtoBuilder().build(), MissingRequiredFieldError);
}

TEST(Bases, ViewTheirVariantsAndDefaultClass) {
  const auto folder = ResourceFolderDto::create([](ResourceFolderDtoBuilder& b) {
    b.setIsFolder(true).setId("f1").setName("Docs").setType(ResourceType::FOLDER);
    b.setCreatedAt(DateTime::utc(2024, 1, 1)).setUpdatedAt(DateTime::utc(2024, 1, 2));
  });
  // The base view still reports the folder's class name; toDefault gives a plain value of the
  // common part, printed under a class name of its own.
  const ResourceDto base = folder;
  EXPECT_EQ(base.id(), "f1");
  EXPECT_EQ(base.className(), "ResourceFolderDto");
  const DefaultResourceDto plain = base.toDefault();
  EXPECT_EQ(DefaultResourceDto::kClassName, "$ResourceDto");
  EXPECT_EQ(plain.name(), "Docs");
  // The 15 characters are the 12 of $ResourceDto, a blank, the brace and the line break.
  EXPECT_EQ(plain.toString().substr(0, 15), "$ResourceDto {\n");
  EXPECT_THROW(DefaultResourceDtoBuilder().build(), MissingRequiredFieldError);
}

}  // namespace
}  // namespace dorvo::api
