/*
 * Exercises the registry that turns model objects into JSON and back. Values are read from literal
 * JSON and written again, and the dumped text is compared, which makes key order part of the
 * check. Failures are compared by message: reading wraps an error with the name of each type it
 * passes through, while malformed date-times and excessive nesting come out without that wrapping.
 * Strictness about integers, nulls and duplicates is covered with values chosen at the edges.
 */
#include <gtest/gtest.h>

#include <dorvo/api.h>

namespace dorvo::api {
namespace {

using Json = nlohmann::ordered_json;

// The tests share this one registry, which is only used through a const reference.
const SerializerRegistry& registry() { return apiJsonSerializers(); }

// Gives the message of the read error, or a fixed text when reading succeeds, so a caller can
// compare strings in either case. Only JsonReadError is caught; an exception of another kind
// leaves the helper and fails the test.
template <class T>
std::string readFailure(const char* text) {
  try {
    registry().deserialize<T>(Json::parse(text));
  } catch (const JsonReadError& error) {
    return error.what();
  }
  return "no failure";
}

TEST(ClassCodec, KeyOrderFollowsTheWireTableNotTheSetterOrder) {
  const auto event = ChatStreamEventToolCallStartedDto::create([](auto& b) {
    b.setType(ChatStreamEventType::TOOL_CALL_STARTED).setToolName("search").setToolCallName("call").setToolId("t1");
  });
  // The setters ran in the order type, toolName, toolCallName, toolId, which differs from the
  // expected keys, so an output that followed call order would fail. ordered_json keeps insertion
  // order, which makes the dump show the order of writing.
  EXPECT_EQ(registry().serialize(event).dump(),
            R"({"toolId":"t1","type":"TOOL_CALL_STARTED","toolCallName":"call","toolName":"search"})");
  const auto tool = Tool::create([](ToolBuilder& b) {
    b.setName("n").setDescription("d");
    b.inputSchema().set("type", JsonValue("object"));
  });
  EXPECT_EQ(registry().serialize(tool).dump(), R"({"name":"n","description":"d","input_schema":{"type":"object"}})");
}

TEST(ClassCodec, OptionalsAreOmittedAndNullReadsAsMissing) {
  // The unknown key x is ignored, and an explicit null for an optional counts as absent. Writing
  // the page back therefore yields neither key.
  const auto page = registry().deserialize<PagedChatThreadDto>(
      Json::parse(R"({"items":[],"hasNextPage":false,"hasPreviousPage":true,"nextPageToken":null,"x":1})"));
  EXPECT_FALSE(page.nextPageToken().has_value());
  EXPECT_EQ(registry().serialize(page).dump(), R"({"items":[],"hasNextPage":false,"hasPreviousPage":true})");
  const auto tool = registry().deserialize<Tool>(Json::parse(R"({"name":"n","description":"d","inputSchema":{"a":1}})"));
  // The camel-case key is treated as unknown, so the map stays empty and no error is raised.
  EXPECT_TRUE(tool.inputSchema().empty()) << "only input_schema is the key of the field";
  const auto finished = registry().deserialize<ToolCallFinishedMetadataDto>(Json::parse(
      R"({"toolId":"t","toolName":"n","toolCallName":"c","toolCallInput":{"q":null},"isToolCallSucceeded":true,
          "toolCallOutput":null,"toolCallError":null})"));
  EXPECT_FALSE(finished.toolCallOutput().has_value());
  // Null means absence only for a field of a class. Inside a free-form JSON map it is data, so q
  // must still be there.
  EXPECT_TRUE(finished.toolCallInput().find("q")->json().is_null()) << "maps of JSON keep null members";
}

TEST(ClassCodec, IntegersKeepAll64Bits) {
  const auto file = registry().deserialize<FocusRoomFileDto>(
      Json::parse(R"({"id":"f","name":"n","contentType":"c","myPermission":"VIEW"})"));
  EXPECT_EQ(file.id(), "f");
  const auto location = registry().deserialize<ChatStreamSourceLocationPagesDto>(Json::parse(
      R"({"type":"PAGES","pages":[-9223372036854775808,9007199254740993,9223372036854775807]})"));
  // This number is 2 to the power 53 plus 1, which a double cannot hold. A detour through floating
  // point would return 9007199254740992, so the check catches any loss of precision.
  EXPECT_EQ(location.pages()[1], 9007199254740993LL);
  EXPECT_EQ(registry().serialize(location).dump(),
            R"({"type":"PAGES","pages":[-9223372036854775808,9007199254740993,9223372036854775807]})");
  // A number written with a fraction is refused even when its value is whole, since the parser
  // stores 1.0 as floating point.
  EXPECT_NE(readFailure<ChatStreamSourceLocationPagesDto>(R"({"type":"PAGES","pages":[1.0]})").find("integer"),
            std::string::npos);
  // This is one more than the largest signed 64-bit value and must fail instead of wrapping to a
  // negative number.
  EXPECT_NE(readFailure<ChatStreamSourceLocationPagesDto>(R"({"type":"PAGES","pages":[9223372036854775808]})"),
            "no failure");
}

// Each type on the way out adds its own prefix once, outermost first. For a bad chatMode in a
// thread the text names ChatThreadDto, ChatSettingsDto and ChatMode, then the rejected NOPE. A
// missing required field is reported by the class that lacks it. If a whole nested object is
// missing, the parent's message also names the field whose nested builder threw.
TEST(ClassCodec, FailuresAreWrappedOncePerLevel) {
  const struct {
    std::function<std::string()> read;
    const char* expected;
  } cases[] = {
      {[] { return readFailure<AddressDto>(R"({"address":"a","city":"c","country":"d"})"); },
       "Deserializing to 'AddressDto' failed due to: Tried to construct class \"AddressDto\" with null for "
       "non-nullable field \"postalCode\"."},
      {[] { return readFailure<ChatThreadDto>(R"({"id":"t","title":"T","chatSettings":{"chatMode":"NOPE"}})"); },
       "Deserializing to 'ChatThreadDto' failed due to: Deserializing to 'ChatSettingsDto' failed due to: "
       "Deserializing to 'ChatMode' failed due to: NOPE"},
      {[] { return readFailure<std::vector<ChatMessageDto>>(R"([{"role":"USER","content":1}])"); },
       "Deserializing to 'List<ChatMessageDto>' failed due to: Deserializing to 'ChatMessageDto' failed due to: "
       "Deserializing to 'String' failed due to: Expected a JSON string but got number"},
      {[] { return readFailure<SpaceDto>(R"({"scope":7})"); },
       "Deserializing to 'SpaceDto' failed due to: Deserializing to 'SpaceScope' failed due to: "},
      {[] { return readFailure<ChatStreamRequestDto>(R"({"userMessage":"hi"})"); },
       "Deserializing to 'ChatStreamRequestDto' failed due to: Tried to build class \"ChatStreamRequestDto\" but "
       "nested builder for field \"chatSettings\" threw: Tried to construct class \"ChatRequestSettingsDto\" with "
       "null for non-nullable field \"chatMode\"."},
      {[] { return readFailure<ChatRequestSettingsDto>(R"({"chatMode":"AI_ONLY","selectedResourceIds":[null]})"); },
       "Deserializing to 'ChatRequestSettingsDto' failed due to: Deserializing to 'List<String>' failed due to: "
       "A list element is null"},
      {[] {
         // A null inside a set is refused as it is in a list, but the message speaks of a set
         // element and names the Set type.
         return readFailure<ChatSettingsDto>(
             R"({"chatMode":"AI_ONLY","selectedResourceIds":[],"selectedHttpTools":[null],"isWebSearchEnabled":true})");
       },
       "Deserializing to 'ChatSettingsDto' failed due to: Deserializing to 'Set<HttpToolResponseDto>' failed due to: "
       "A set element is null"},
      {[] { return readFailure<ChatThreadDto>("[]"); },
       "Deserializing to 'ChatThreadDto' failed due to: Expected a JSON object but got array"},
  };
  // Whole messages are compared, so a prefix that is doubled or left out fails here.
  for (const auto& c : cases) EXPECT_EQ(c.read(), c.expected);
}

TEST(ClassCodec, DateTimesAreUtcTexts) {
  const auto message = registry().deserialize<ChatMessageDto>(
      Json::parse(R"({"role":"USER","content":"c","createdAt":"2024-03-07T12:00:00+02:00"})"));
  // The offset is applied on reading, so noon at +02:00 is held as 10:00 UTC, and the original
  // offset does not come back when writing.
  EXPECT_EQ(message.createdAt(), DateTime::utc(2024, 3, 7, 10));
  EXPECT_EQ(registry().serialize(message).at("createdAt"), "2024-03-07T10:00:00.000Z");
  // The caller sees FormatException here, so code that catches only JsonReadError does not cover a
  // bad date-time.
  EXPECT_THROW(registry().deserialize<ChatMessageDto>(
                   Json::parse(R"({"role":"USER","content":"c","createdAt":"07.03.2024"})")),
               FormatException)
      << "a malformed date-time passes unwrapped";
  // Only createdAt is replaced; the remaining fields come from the message that was read. Setting
  // a local time is accepted, and the refusal comes when the value is written.
  const auto local = message.rebuild([](auto& b) { b.setCreatedAt(DateTime::local(2024, 1, 1)); });
  try {
    registry().serialize(local);
    FAIL();
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Must be in utc for serialization.");
  }
  // A Date is written as a plain JSON string with neither time nor zone.
  EXPECT_EQ(registry().serialize(Date(2024, 3, 7)), "2024-03-07");
  EXPECT_EQ(registry().deserialize<Date>(Json("2024-03-07")), Date(2024, 3, 7));
}

TEST(ClassCodec, DeepNestingIsRejectedBeforeReading) {
  std::string deep = R"({"toolId":"t","toolName":"n","toolCallName":"c","isToolCallSucceeded":true,"toolCallOutput":)";
  // The 300 arrays sit inside the outer object, well past the limit of 256 levels. They are placed
  // in a field that takes arbitrary JSON, so depth is the only thing wrong with the input.
  deep += std::string(300, '[') + std::string(300, ']') + "}";
  try {
    registry().deserialize<ToolCallFinishedMetadataDto>(Json::parse(deep));
    FAIL();
  } catch (const JsonReadError& error) {
    // The message has no prefix naming a type, which shows that depth is checked before any class
    // starts to read.
    EXPECT_STREQ(error.what(), "JSON nesting exceeds 256 levels");
  }
  std::string fine = R"({"toolId":"t","toolName":"n","toolCallName":"c","isToolCallSucceeded":true,"toolCallOutput":)";
  // With 200 arrays the same document stays under the limit and must be accepted, so the check
  // does not refuse nesting as such.
  fine += std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_NO_THROW(registry().deserialize<ToolCallFinishedMetadataDto>(Json::parse(fine)));
}

TEST(ClassCodec, SetsReadEqualElementsOnce) {
  const char* tool = R"({"id":"t","name":"n","description":"d","owner":{"id":"u","email":"e","role":"USER",
    "firstName":"f","lastName":"l","isActive":true},"myPermission":"VIEW","accessPermissions":{"company":"NONE"},
    "updatedAt":"2024-01-01T00:00:00.000Z","type":"LIMITED"})";
  // The same tool text is inserted twice, giving two separately read but equal objects that the
  // set must merge into one. The selectedResourceIds key is left out, which is no error for a
  // list.
  const auto settings = registry().deserialize<ChatSettingsDto>(Json::parse(
      std::string(R"({"chatMode":"AI_ONLY","isWebSearchEnabled":false,"selectedHttpTools":[)") + tool + "," + tool +
      "]}"));
  EXPECT_EQ(settings.selectedHttpTools().size(), 1u);
}

}  // namespace
}  // namespace dorvo::api
