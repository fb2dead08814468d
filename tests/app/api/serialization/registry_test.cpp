/*
 * Exercises the serializer registries directly, by C++ type, by a TypeSpec built at run time, and
 * by a serializer looked up under its wire name. Values on the TypeSpec path travel in std::any
 * and have to be cast back to the exact type. Three registries appear: a base layer, a second
 * layer that adds more types and builder factories, and a JSON one that changes how dates and
 * untyped values are shaped.
 */
#include <gtest/gtest.h>

#include <dorvo/api.h>

namespace dorvo::api {
namespace {

using Json = nlohmann::ordered_json;

TEST(Registry, TypedAndTypeSpecPathsAgree) {
  const auto& registry = apiJsonSerializers();
  const Json body = Json::parse(R"([{"id":"g","name":"G"},{"id":"h","name":"H"}])");
  const TypeSpec listOfGroups("List", {TypeSpec("GroupLightDto")});
  const std::any read = registry.deserialize(body, listOfGroups);
  // The cast refers into read instead of copying, so read has to outlive groups. It throws
  // std::bad_any_cast if the generic path built anything but this exact vector type.
  const auto& groups = std::any_cast<const std::vector<GroupLightDto>&>(read);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups, registry.deserialize<std::vector<GroupLightDto>>(body));
  EXPECT_EQ(registry.serialize(read, listOfGroups), body);

  const Json bad = Json::parse(R"([{"id":"g"}])");
  // Both stay empty if nothing is thrown. They would then still equal each other, which is why the
  // full text is compared as well.
  std::string typed, generic;
  try {
    registry.deserialize<std::vector<GroupLightDto>>(bad);
  } catch (const JsonReadError& error) {
    typed = error.what();
  }
  try {
    registry.deserialize(bad, listOfGroups);
  } catch (const JsonReadError& error) {
    generic = error.what();
  }
  EXPECT_EQ(typed, generic);
  EXPECT_EQ(typed,
            "Deserializing to 'List<GroupLightDto>' failed due to: Deserializing to 'GroupLightDto' failed due to: "
            "Tried to construct class \"GroupLightDto\" with null for non-nullable field \"name\".");
}

TEST(Registry, NullReadsAsNullAndNullMembersAsMissingKeysExceptInMaps) {
  const auto& registry = apiJsonSerializers();
  // A null body gives an empty std::any, not a SpaceDto with empty fields.
  EXPECT_FALSE(registry.deserialize(Json(nullptr), TypeSpec("SpaceDto")).has_value());
  EXPECT_FALSE(registry.deserializeNullable<SpaceDto>(Json(nullptr)).has_value());
  // A null member counts as one left out, so the result equals an object built with no setter
  // called.
  const auto resource = std::any_cast<UpdateResourceDto>(
      registry.deserialize(Json::parse(R"({"name":null})"), TypeSpec("UpdateResourceDto")));
  EXPECT_EQ(resource, UpdateResourceDto::create([](auto&) {}));
  // In a map the key itself is data, so it survives although its value is null.
  const auto map = std::any_cast<OrderedMap<JsonValue>>(registry.deserialize(
      Json::parse(R"({"a":null})"), TypeSpec("Map", {TypeSpec("String"), TypeSpec("JsonValue")})));
  ASSERT_TRUE(map.contains("a"));
}

TEST(Registry, BuilderFactoriesAnswerBothNullableFlags) {
  const auto& registry = apiSerializers();
  const TypeSpec rooms("List", {TypeSpec("FocusRoomDto")});
  EXPECT_TRUE(registry.hasBuilderFactory(rooms));
  EXPECT_TRUE(registry.hasBuilderFactory(rooms.withNullable(true)));
  EXPECT_TRUE(registry.hasBuilderFactory(TypeSpec("Set", {TypeSpec("HttpToolResponseDto")})));
  EXPECT_FALSE(apiSerializersBase().hasBuilderFactory(TypeSpec("List", {TypeSpec("SpaceDto")})))
      << "route lists join in the second layer";
  // Date has a serializer in the later layers, but that alone does not provide a builder for a
  // list of dates.
  try {
    registry.newBuilder(TypeSpec("List", {TypeSpec("Date")}));
    FAIL();
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "No builder factory for 'List<Date>'.");
  }
  EXPECT_THROW(registry.deserialize(Json::object(), TypeSpec("Nope")), std::logic_error);
  EXPECT_THROW(SerializerRegistryBuilder().add(nullptr), std::invalid_argument);
}

// With an empty TypeSpec the output has to name its own type. The JSON registry puts the name
// under "$" and an enum's value under the empty key, while apiSerializers writes a flat list: the
// name first, then keys and values in turn.
TEST(Registry, LayersAndUntypedShaping) {
  const auto value = GroupLightDto::create([](auto& b) { b.setId("g").setName("G"); });
  EXPECT_EQ(apiJsonSerializers().serialize(std::any(value), TypeSpec()).dump(), R"({"$":"GroupLightDto","id":"g","name":"G"})");
  EXPECT_EQ(apiJsonSerializers().serialize(std::any(SpaceScope::TEAM), TypeSpec()).dump(),
            R"({"$":"SpaceScope","":"TEAM"})");
  EXPECT_EQ(apiSerializers().serialize(std::any(value), TypeSpec()).dump(), R"(["GroupLightDto","id","g","name","G"])");
  const auto back = std::any_cast<GroupLightDto>(
      apiJsonSerializers().deserialize(Json::parse(R"({"$":"GroupLightDto","id":"g","name":"G"})"), TypeSpec()));
  EXPECT_EQ(back, value);
  // With neither a TypeSpec nor a "$" key nothing tells which class to build.
  EXPECT_THROW(apiJsonSerializers().deserialize(Json::parse(R"({"id":"g"})"), TypeSpec()), std::invalid_argument);

  const auto instant = DateTime::utc(2024, 3, 7, 10);
  // For this instant the number is 1709805600000000; the JSON registry writes the same instant as
  // ISO text with milliseconds.
  EXPECT_EQ(apiSerializersBase().serialize(std::any(instant), TypeSpec("DateTime")), instant.microsecondsSinceEpoch())
      << "the first layer's standard date-time serializer writes microseconds";
  EXPECT_EQ(apiJsonSerializers().serialize(std::any(instant), TypeSpec("DateTime")), "2024-03-07T10:00:00.000Z");
  EXPECT_EQ(apiJsonSerializers().serialize(std::any(Date(2024, 3, 7)), TypeSpec("Date")), "2024-03-07");
  EXPECT_EQ(apiSerializersBase().serializerForWireName("Date"), nullptr);
  ASSERT_NE(apiSerializers().serializerForWireName("$ResourceDto"), nullptr);
  ASSERT_NE(apiSerializers().serializerForWireName("ResourceDto"), nullptr);
  EXPECT_EQ(apiSerializersBase().serializerForWireName("ResourceDto"), nullptr);
}

TEST(Registry, SerializeWithAndDeserializeWith) {
  const auto& registry = apiJsonSerializers();
  const auto serializer = registry.serializerForWireName("ChatStreamEventSourcesDto");
  // The serializer is dereferenced below, so a missing one has to end the test here.
  ASSERT_NE(serializer, nullptr);
  const auto event = std::any_cast<ChatStreamEventSourcesDto>(
      registry.deserializeWith(*serializer, Json::parse(R"({"type":"SOURCES","sources":[]})")));
  EXPECT_EQ(event.type(), ChatStreamEventType::SOURCES);
  // The input had type first; writing follows the serializer's own key order and puts sources
  // first.
  EXPECT_EQ(registry.serializeWith(*serializer, event).dump(), R"({"sources":[],"type":"SOURCES"})");
}

}  // namespace
}  // namespace dorvo::api
