// One focus room by id, the list of rooms, and the tool model read from the server's one-of.
#include <dorvo/api/client/api_client.h>
#include <dorvo/api/client/api_exception.h>
#include <dorvo/api/serialization/focus_rooms_tools_codecs.h>
#include <dorvo/api/serialization/registry.h>
#include <dorvo/focus_rooms/focus_rooms.h>
#include <dorvo/focus_rooms/http_tool_model.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/state/container.h>
#include <dorvo/test/core_api_backend.h>
#include <dorvo/test/run_task.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace dorvo::focus_rooms {
namespace {

using json = nlohmann::ordered_json;

// The user object nested as owner in both the room and the tool answers.
json owner()
{
    return {{"id", "u1"},         {"email", "u1@example.invalid"}, {"role", "USER"},
            {"firstName", "Ada"}, {"lastName", "Lovelace"},        {"isActive", true},
            {"accessibleSpaces", json::array()}, {"groups", json::array()}};
}

json room(const std::string &id, const std::string &title)
{
    return {{"id", id},
            {"title", title},
            {"description", ""},
            {"instructions", "Be brief."},
            {"owner", owner()},
            {"files", json::array()},
            {"isFavorite", false},
            {"myPermission", "OWNER"},
            {"accessPermissions", {{"groups", json::array()}, {"users", json::array()}, {"company", "NONE"}}}};
}

// Only "FULL" gets an address, an authentication type and headers. Other types keep just the
// common fields, which is what leaves the model without a configuration.
json tool(const std::string &type)
{
    json value = {{"type", type},
                  {"id", "tool-1"},
                  {"name", "Weather"},
                  {"description", "Forecasts"},
                  {"owner", owner()},
                  {"myPermission", "EDIT"},
                  {"accessPermissions", {{"groups", json::array()}, {"users", json::array()}, {"company", "NONE"}}},
                  {"updatedAt", "2024-03-07T10:00:00.000Z"}};
    if (type == "FULL") {
        value["url"] = "https://tools.example.invalid/weather";
        value["authenticationType"] = "NO_AUTH";
        // X-Region stands before Accept on purpose: the ordered JSON type keeps this order, while
        // sorting by key would put Accept first, and a test checks which header comes first.
        value["headers"] = {{"X-Region", "eu"}, {"Accept", "application/json"}};
    }
    return value;
}

// The body is sent as given, so a test can also answer with an empty string, which is not valid
// JSON.
test::CannedResponse answer(int status, std::string body)
{
    test::CannedResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// Collects log records for as long as it lives. The listener captures `this`, so an instance must
// stay where it was built and must not be copied.
struct Records {
    Records()
    {
        id = shell::appLogger().addListener([this](const shell::LogRecord &record) { all.push_back(record); });
    }
    // The logger is shared and outlives the test, so a listener left behind would write into a
    // destroyed object.
    ~Records() { shell::appLogger().removeListener(id); }
    bool has(const QString &message) const
    {
        // Level and full text must both match; the same message logged as a warning does not
        // count.
        return std::any_of(all.begin(), all.end(), [&](const auto &r) { return r.level == shell::LogLevel::Error && r.message == message; });
    }
    std::vector<shell::LogRecord> all;
    int id = 0;
};

class FocusRoomsTest : public ::testing::Test {
protected:
    // Declared before the container, so it is built first and destroyed last. The client override
    // reads its base URL through `this`.
    test::CoreApiBackend backend;
    state::Container container{{shell::apiClientProvider.overrideWith([this](state::Ref) {
        return api::createTokenApiClient({backend.baseUrl(), QStringLiteral("test-agent")}, {}, QStringLiteral("token"));
    })}};

    // Waits until loading is over, whether it ended with a value or an error, so tests of both
    // outcomes can use it. The subscription goes out through `hold` and lives as long as the
    // caller's variable, because the returned raw pointer is used after this call.
    FocusRoomByIdNotifier *roomById(const QString &id, state::Subscription &hold)
    {
        hold = container.hold(focusRoomByIdProvider(id));
        auto *room = container.read(focusRoomByIdProvider(id));
        EXPECT_TRUE(test::waitUntil([room] { return !room->isLoading(); }));
        return room;
    }
};

TEST_F(FocusRoomsTest, ARoomIsLoadedByItsId)
{
    backend.setResponse("GET", "/focus-rooms/{focusRoomId}", answer(200, room("fr1", "Legal").dump()));
    state::Subscription hold;
    auto *loaded = roomById(QStringLiteral("fr1"), hold);
    ASSERT_TRUE(loaded->state().valueOrNull());
    EXPECT_EQ(loaded->state().valueOrNull()->title(), "Legal");
    // The response is registered under the path template, while the recorded request shows the
    // real path, which proves that the id was filled in.
    EXPECT_EQ(backend.requests().back().path, "/focus-rooms/fr1");
}

TEST_F(FocusRoomsTest, AnApiErrorIsPassedOnAsItIs)
{
    Records records;
    backend.setResponse("GET", "/focus-rooms/{focusRoomId}", answer(404, R"({"messageKey":"not_found"})"));
    state::Subscription hold;
    auto *missing = roomById(QStringLiteral("gone"), hold);
    ASSERT_TRUE(missing->hasError());
    // The state holds an exception_ptr, and rethrowing it is the way to see its type. The test
    // fails if the error was wrapped in a more general one.
    EXPECT_THROW(std::rethrow_exception(missing->state().error()), api::NotFoundApiException);
    EXPECT_TRUE(records.has(QStringLiteral("API error while retrieving focus room by ID: gone")));
}

TEST_F(FocusRoomsTest, AnyOtherFailureIsFailedToLoadFocusRoom)
{
    // One failure comes from the transport and one from a successful status with nothing to
    // decode. Both must end in the same message.
    for (const auto &response : {test::CannedResponse::droppedConnection(), answer(200, "")}) {
        // Made anew in each round, so the second round cannot pass on a record logged in the
        // first.
        Records records;
        // Both rounds share one container and the provider is looked up by id, so a round needs an
        // id of its own to start a load of its own.
        const QString id = QStringLiteral("fr-") + QString::number(backend.requests().size());
        backend.setResponse("GET", "/focus-rooms/{focusRoomId}", response);
        state::Subscription hold;
        auto *failed = roomById(id, hold);
        ASSERT_TRUE(failed->hasError());
        // The message for the user leaves out the id, which appears only in the log record.
        EXPECT_EQ(failed->errorMessage(), QStringLiteral("Failed to load focus room"));
        EXPECT_TRUE(records.has(QStringLiteral("Error when retrieving focus room by ID: ") + id));
    }
}

TEST_F(FocusRoomsTest, TheListLoadsAgainWhenInvalidated)
{
    backend.setResponse("GET", "/focus-rooms", answer(200, json::array({room("a", "A"), room("b", "B")}).dump()));
    auto hold = container.hold(focusRoomsProvider);
    auto *rooms = container.read(focusRoomsProvider);
    ASSERT_TRUE(test::waitUntil([rooms] { return rooms->hasValue() && !rooms->isLoading(); }));
    EXPECT_EQ(rooms->state().valueOrNull()->size(), 2u);
    // Must be in place before the invalidation, or the reload could still get the two rooms. An
    // empty body counts as an empty list here, while for a single room it is a failure.
    backend.setResponse("GET", "/focus-rooms", answer(200, ""));
    container.invalidate(focusRoomsProvider);
    // Waiting for a value without loading is not enough, since the old list of two rooms could
    // satisfy that at once. The check for an empty list tells the new value from the old.
    ASSERT_TRUE(test::waitUntil([rooms] { return rooms->hasValue() && !rooms->isLoading() && rooms->state().valueOrNull()->empty(); }));
}

TEST(HttpToolModelTest, TheFullVariantCarriesItsAddressAndACopyOfItsHeaders)
{
    // Goes through the real deserializer, so the choice of variant from the "type" field is tested
    // along with the model.
    const auto response = api::apiJsonSerializers().deserialize<api::HttpToolResponseDto>(tool("FULL"));
    const HttpToolModel model = HttpToolModel::fromResponse(response);
    EXPECT_TRUE(model.isFull());
    EXPECT_EQ(model.id(), "tool-1");
    EXPECT_EQ(model.name(), "Weather");
    EXPECT_EQ(model.description(), "Forecasts");
    EXPECT_EQ(model.myPermission(), api::AccessPermission::EDIT);
    // The model also keeps the whole answer, equal to the one it was made from.
    EXPECT_EQ(model.response(), response);
    ASSERT_TRUE(model.configuration());
    EXPECT_EQ(model.configuration()->url, "https://tools.example.invalid/weather");
    ASSERT_EQ(model.configuration()->headers.size(), 2u);
    EXPECT_EQ(*model.configuration()->headers.find("X-Region"), "eu");
    EXPECT_EQ(model.configuration()->headers.begin()->first, "X-Region");  // the answer's order
}

TEST(HttpToolModelTest, TheLimitedVariantHasNoConfiguration)
{
    const auto response = api::apiJsonSerializers().deserialize<api::HttpToolResponseDto>(tool("LIMITED"));
    const HttpToolModel model = HttpToolModel::fromResponse(response);
    EXPECT_FALSE(model.isFull());
    EXPECT_FALSE(model.configuration());
    // The common fields can be read in this variant too; only the configuration is absent.
    EXPECT_EQ(model.name(), "Weather");
}

TEST(HttpToolModelTest, AnotherMemberTypeIsAFormatError)
{
    // A one-of whose member list is not the tool's own: the model knows neither variant.
    static const api::OneOfTypes other{"HttpToolResponseDto", {"FocusRoomDto"}};
    const auto stranger = api::apiJsonSerializers().deserialize<api::FocusRoomDto>(room("fr", "Room"));
    // Built by hand instead of from JSON, so that a room can sit where a tool belongs. Index 0
    // picks "FocusRoomDto" from the list above, and that name turns up in the error text.
    const auto response = api::HttpToolResponseDto::create(
        [&](api::HttpToolResponseDtoBuilder &b) { b.setOneOf(api::OneOfValue(other, 0, stranger.payload())); });
    try {
        HttpToolModel::fromResponse(response);
        // Reached only if the conversion returned normally, so a missing exception fails the test
        // instead of passing unnoticed.
        FAIL() << "no error";
    } catch (const api::FormatException &error) {
        EXPECT_STREQ(error.what(), "Unknown tool type inside oneOf: FocusRoomDto");
    }
}

}  // namespace
}  // namespace dorvo::focus_rooms
