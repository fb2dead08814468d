/*
 * Checks how JSON is read into types whose concrete member has to be picked while reading, and
 * into base types that have further variants. A table of cases feeds one parameterized test, which
 * sends a type name and a JSON body through readWriteTyped and compares the chosen member, its
 * index and the written keys, or the end of the error text. Some types in the table pick the
 * member by the value of "type", others try the members and accept a single match. A separate test
 * reads base types, which yield a default class named with a leading "$" and write the base's keys
 * without those of the variant.
 */
#include <gtest/gtest.h>

#include <dorvo/api.h>
#include <dorvo/api/testing/typed_dispatch.h>

namespace dorvo::api {
namespace {

using Json = nlohmann::ordered_json;

const char* kUser = R"({"id":"u","email":"e","role":"USER","firstName":"f","lastName":"l","isActive":true})";

// The body is the same for each type, so "type" alone decides the outcome: FULL reads as
// HttpToolFullDto, LIMITED as HttpToolLimitedDto, and lower-case full is refused. The argument is
// spliced in as it is, so it must not need JSON escaping.
std::string tool(const char* type) {
  return std::string(R"({"id":"t","name":"n","description":"d","owner":)") + kUser +
         R"(,"myPermission":"VIEW","accessPermissions":{"company":"NONE"},"updatedAt":"2024-01-01T00:00:00.000Z",)"
         R"("url":"https://x","authenticationType":"NO_AUTH","headers":{"A":"1"},"type":")" +
         type + "\"}";
}

// The text must end with its closing brace: the itemBoth case cuts off that last character to
// append another key.
std::string file() {
  return R"({"id":"f","name":"a.pdf","type":"FILE","createdAt":"2024-01-01T00:00:00.000Z",)"
         R"("updatedAt":"2024-01-02T00:00:00.000Z","size":3,"indexingStatus":"INDEXED","contentType":"application/pdf"})";
}

// Carries isFolder but none of size, indexingStatus and contentType, so the file member does not
// match as well.
std::string folder() {
  return R"({"id":"d","name":"Docs","type":"FOLDER","createdAt":"2024-01-01T00:00:00.000Z",)"
         R"("updatedAt":"2024-01-02T00:00:00.000Z","isFolder":true})";
}

// A row that names a member expects success and leaves failure null. A row without one expects a
// JsonReadError and must set failure, because the test builds a std::string from it.
struct Case {
  const char* name;
  const char* type;
  std::string json;
  const char* member;  // nullptr: reading fails
  // Position of the member in its wrapper, counted from 0; failing rows put 0 here and it is not
  // compared.
  int index;
  const char* failure;  // the end of the failure text
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Case; failures then show the case name instead of the raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class OneOfReading : public testing::TestWithParam<Case> {};

TEST_P(OneOfReading, ChoosesTheMemberOrFails) {
  const Case& c = GetParam();
  if (c.member != nullptr) {
    const auto result = api_testing::readWriteTyped(c.type, Json::parse(c.json));
    EXPECT_EQ(result.member, c.member);
    EXPECT_EQ(result.index, c.index);
    EXPECT_TRUE(result.equalAfterReread);
    EXPECT_EQ(result.written.contains("oneOf") || result.written.contains("$"), false)
        << "a wrapper writes its member's own keys and nothing else";
    // Without this return a row that succeeds would run on into the failure check, where its
    // failure text is null.
    return;
  }
  try {
    api_testing::readWriteTyped(c.type, Json::parse(c.json));
    // FAIL records the failure and returns rather than throwing a JsonReadError, so the handler
    // below does not mistake it for the expected error.
    FAIL() << "reading succeeded";
  } catch (const JsonReadError& error) {
    const std::string text = error.what();
    const std::string expected = c.failure;
    // Guards the unsigned subtraction below: a shorter text would wrap around and make substr
    // throw std::out_of_range.
    ASSERT_GE(text.size(), expected.size()) << text;
    // The cause stands at the end, after any "Deserializing to ..." prefixes, so the tail is
    // enough. For "discriminator value: TEAM" the last 25 characters are compared.
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << text;
  }
}

// Ends in a blank on purpose of the suffix match: with no "type" key the message has nothing after
// the blank.
const char* kNoDisc = "Couldn't deserialize oneOf for the discriminator value: ";

// The "item" and "stream" rows have no deciding key, so overlap matters. In itemBoth, a file with
// "isFolder":false added still fits the folder member, since the presence of the key is enough. In
// itemUnknownStatus the status DONE spoils the file member and the missing isFolder spoils the
// folder one. In streamContent the sources member matches too, although the body has no sources
// and another type. The lambda turns each row's name into the test's name, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Wrappers, OneOfReading,
    testing::Values(
        Case{"toolFull", "HttpToolResponseDto", tool("FULL"), "HttpToolFullDto", 0, nullptr},
        Case{"toolLimited", "HttpToolResponseDto", tool("LIMITED"), "HttpToolLimitedDto", 1, nullptr},
        Case{"toolLowerCase", "HttpToolResponseDto", tool("full"), nullptr, 0,
             "Couldn't deserialize oneOf for the discriminator value: full"},
        Case{"toolWithoutType", "HttpToolResponseDto", R"({"id":"t"})", nullptr, 0, kNoDisc},
        Case{"ownerGroup", "OwnerResponseDto", R"({"type":"GROUP","group":{"id":"g","name":"G"}})", "OwnerGroupDto",
             0, nullptr},
        Case{"ownerUser", "OwnerResponseDto", std::string(R"({"type":"USER","user":)") + kUser + "}", "OwnerUserDto",
             1, nullptr},
        Case{"ownerOther", "OwnerResponseDto", R"({"type":"TEAM"})", nullptr, 0, "discriminator value: TEAM"},
        Case{"renewal", "SubscriptionNextPeriodResponse",
             R"({"type":"RENEWAL","plan":"STARTER","interval":"MONTHLY","numberOfSeats":3,"nextPeriodStartsAt":"2024-01-01T00:00:00.000Z"})",
             "Renewal", 2, nullptr},
        Case{"noSubscription", "SubscriptionNextPeriodResponse", R"({"type":"NO_SUBSCRIPTION"})", "NoSubscription", 1,
             nullptr},
        Case{"typeNotText", "SubscriptionNextPeriodResponse", R"({"type":3})", nullptr, 0,
             "Expected a JSON string but got number"},
        Case{"webFetch", "WebSearchRequestResponseDto", R"({"url":"https://x","type":"FETCH"})",
             "WebSearchRequestFetchDto", 0, nullptr},
        Case{"webSearch", "WebSearchRequestResponseDto", R"({"query":"q","type":"SEARCH"})",
             "WebSearchRequestSearchDto", 1, nullptr},
        Case{"locationTimespan", "ChatStreamSourceFileResourceDtoAllOfLocation",
             R"({"endMillisecond":9,"type":"TIMESPAN","startMillisecond":1})", "ChatStreamSourceLocationTimespanDto",
             1, nullptr},
        Case{"locationUnknown", "ChatStreamSourceFileResourceDtoAllOfLocation", R"({"type":"LINES"})", nullptr, 0,
             "discriminator value: LINES"},
        Case{"itemFile", "PagedResourceDtoItemsInner", file(), "ResourceFileDto", 0, nullptr},
        Case{"itemFolder", "PagedResourceDtoItemsInner", folder(), "ResourceFolderDto", 1, nullptr},
        Case{"itemBoth", "PagedResourceDtoItemsInner",
             file().substr(0, file().size() - 1) + R"(,"isFolder":false})", nullptr, 0,
             "more than one match found: [ResourceFileDto, ResourceFolderDto]"},
        Case{"itemNeither", "PagedResourceDtoItemsInner", R"({"id":"x"})", nullptr, 0,
             "failed to deserialize to any of the provided types: OneOf<ResourceFileDto, ResourceFolderDto>"},
        Case{"itemUnknownStatus", "PagedResourceDtoItemsInner",
             R"({"id":"f","name":"a","type":"FILE","createdAt":"2024-01-01T00:00:00.000Z","updatedAt":"2024-01-01T00:00:00.000Z","size":3,"indexingStatus":"DONE","contentType":"x"})",
             nullptr, 0, "failed to deserialize to any of the provided types: OneOf<ResourceFileDto, ResourceFolderDto>"},
        Case{"detailsFolder", "GetResourceDetails200Response",
             R"({"id":"d","name":"Docs","type":"FOLDER","pathAncestors":[],"myPermission":"EDIT","createdAt":"2024-01-01T00:00:00.000Z","updatedAt":"2024-01-01T00:00:00.000Z","isFolder":true})",
             "ResourceFolderDetailsDto", 1, nullptr},
        Case{"sourceWebsite", "ChatStreamEventSourcesDtoAllOfSources",
             R"({"citationIndex":1,"type":"WEBSITE","website":{"title":"t","url":"u","faviconUrl":"f"}})",
             "ChatStreamSourceWebsiteDto", 1, nullptr},
        Case{"streamSources", "CreateChatStream200ResponseInner", R"({"type":"SOURCES","sources":[]})",
             "ChatStreamEventSourcesDto", 1, nullptr},
        Case{"streamContent", "CreateChatStream200ResponseInner", R"({"type":"TEXT_CHUNK","content":"hi"})", nullptr,
             0, "more than one match found: [ChatStreamEventContentDto, ChatStreamEventSourcesDto]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys come out in the order of the class, not of the input: the ChatStreamSourceDto row reads
// type first and writes citationIndex first. A missing pathAncestors is written as an empty list,
// as the ResourceDetailsDto row shows.
TEST(Bases, ReadAsTheDefaultClassAndWriteTheBaseKeysOnly) {
  const struct {
    const char* base;
    std::string json;
    const char* yields;
    const char* written;
  } cases[] = {
      {"ResourceDto", file(), "$ResourceDto",
       R"({"id":"f","name":"a.pdf","type":"FILE","createdAt":"2024-01-01T00:00:00.000Z","updatedAt":"2024-01-02T00:00:00.000Z"})"},
      {"ChatStreamEventDto", R"({"type":"END","content":"x"})", "$ChatStreamEventDto", R"({"type":"END"})"},
      {"ChatStreamSourceDto", R"({"type":"WEBSITE","citationIndex":2,"website":{}})", "$ChatStreamSourceDto",
       R"({"citationIndex":2,"type":"WEBSITE"})"},
      {"ChatStreamSourceLocationDto", R"({"type":"PAGES","pages":[1]})", "$ChatStreamSourceLocationDto",
       R"({"type":"PAGES"})"},
      {"ResourceDetailsDto",
       R"({"isFolder":true,"id":"d","name":"n","type":"FOLDER","myPermission":"OWNER","createdAt":"2024-01-01T00:00:00.000Z","updatedAt":"2024-01-01T00:00:00.000Z"})",
       "$ResourceDetailsDto",
       R"({"id":"d","name":"n","type":"FOLDER","pathAncestors":[],"myPermission":"OWNER","createdAt":"2024-01-01T00:00:00.000Z","updatedAt":"2024-01-01T00:00:00.000Z"})"},
  };
  for (const auto& c : cases) {
    const auto result = api_testing::readWriteTyped(c.base, Json::parse(c.json));
    EXPECT_EQ(result.yields, c.yields);
    // Comparing the dumped text checks the key order as well as the values.
    EXPECT_EQ(result.written.dump(), c.written) << c.base;
  }
  // The message nests from the outside in: the base that was asked for, then the default class
  // being built, then the first required field that is missing, here name after the given id.
  try {
    apiJsonSerializers().deserialize<ResourceDto>(Json::parse(R"({"id":"x"})"));
    FAIL();
  } catch (const JsonReadError& error) {
    EXPECT_STREQ(error.what(),
                 "Deserializing to 'ResourceDto' failed due to: Deserializing to '$ResourceDto' failed due to: "
                 "Tried to construct class \"$ResourceDto\" with null for non-nullable field \"name\".");
  }
  // Writing a variant through its base writes the base's keys only.
  const auto item = apiJsonSerializers().deserialize<ResourceFileDto>(Json::parse(file()));
  // Of the eight keys in file(), id, name, type, createdAt and updatedAt remain; size,
  // indexingStatus and contentType are dropped.
  EXPECT_EQ(apiJsonSerializers().serialize(ResourceDto(item)).size(), 5u);
}

}  // namespace
}  // namespace dorvo::api
