// The rooms used last (with their nulls-last order), the plain tool list, and the rows and
// toggling of the composer's tool menu.
#include "lookup_fixtures.h"

#include <dorvo/api/client/api_client.h>
#include <dorvo/api/serialization/focus_rooms_tools_codecs.h>
#include <dorvo/api/serialization/registry.h>
#include <dorvo/chat/sources/selected_tools.h>
#include <dorvo/focus_rooms/focus_rooms.h>
#include <dorvo/focus_rooms/http_tools.h>
#include <dorvo/focus_rooms/recent_focus_rooms.h>
#include <dorvo/focus_rooms/views/focus_room_views.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/session/current_user_details.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace dorvo::focus_rooms {
namespace {

using namespace test::fixtures;

// A room that was never used has no "lastUsedAt" key at all, rather than one set to null.
Json room(const std::string &id, std::optional<std::string> lastUsedAt)
{
    Json value = {{"id", id},
                  {"title", "Room " + id},
                  {"description", ""},
                  {"instructions", "Be brief."},
                  {"owner", user()},
                  {"files", Json::array()},
                  {"isFavorite", false},
                  {"myPermission", "OWNER"},
                  {"accessPermissions", noAccess()}};
    if (lastUsedAt)
        value["lastUsedAt"] = *lastUsedAt;
    return value;
}

// Takes the same way as a server answer, from JSON through the deserializer to the model, so the
// tests need no second way to build a tool.
HttpToolModel toolModel(const std::string &id, const std::string &name)
{
    return HttpToolModel::fromResponse(api::apiJsonSerializers().deserialize<api::HttpToolResponseDto>(tool(id, name)));
}

// Keeps order and duplicates, so a comparison of ids also checks where a tool stands and how often
// it occurs.
std::vector<std::string> idsOf(const std::vector<HttpToolModel> &tools)
{
    std::vector<std::string> ids;
    for (const auto &t : tools)
        ids.push_back(t.id());
    return ids;
}

// The direction turns round the order of two present values but not the place of an absent one. A
// comparison that merely negated its result for descending order would move the absent values to
// the front.
TEST(CompareNullsLastTest, AbsentValuesGoLastInBothDirections)
{
    const auto at = [](int day) { return std::optional(api::DateTime::utc(2024, 3, day)); };
    const std::optional<api::DateTime> none;
    struct Case {
        const char *name;
        std::optional<api::DateTime> a, b;
        bool descending;
        // As in a sort comparison: negative puts `a` first, positive puts `b` first, 0 leaves them
        // equal.
        int sign;
    };
    const std::vector<Case> cases = {
        {"both absent", none, none, false, 0},
        {"both absent, descending", none, none, true, 0},
        {"a absent", none, at(1), false, 1},
        {"a absent, descending", none, at(1), true, 1},
        {"b absent", at(1), none, false, -1},
        {"b absent, descending", at(1), none, true, -1},
        {"earlier first ascending", at(1), at(2), false, -1},
        {"later first descending", at(1), at(2), true, 1},
        {"equal", at(3), at(3), true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int result = compareNullsLast(c.a, c.b, c.descending);
        // Reduces the result to -1, 0 or 1, so the test does not depend on its size: 5 gives 1 - 0
        // = 1, and -3 gives 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

class RecentRoomsTest : public ::testing::Test {
protected:
    // Declared before the container, so it is still there while the container is being destroyed.
    test::CoreApiBackend backend;
    // A function rather than a stored list, so that a test can build further containers with the
    // same client and user.
    std::vector<state::Override> overrides()
    {
        return {
            shell::apiClientProvider.overrideWith([this](state::Ref) {
                return api::createTokenApiClient({backend.baseUrl(), QStringLiteral("test-agent")}, {}, QStringLiteral("token"));
            }),
            shell::currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u1"))),
        };
    }
    // Calls a member function while the fixture is still being built. This works because the
    // function touches no later member, and the backend is read only when the client is created.
    state::Container container{overrides()};

    // Takes the container as a parameter, which hides the fixture's own, so that a test can pass a
    // fresh one. The subscription lasts until the ids have been copied out.
    static QStringList recentIds(state::Container &container, int count)
    {
        auto hold = container.hold(recentFocusRoomsProvider(count));
        auto *recent = container.read(recentFocusRoomsProvider(count));
        EXPECT_TRUE(test::waitUntil([recent] { return !recent->isLoading(); }));
        QStringList ids;
        for (const auto &room : recent->rooms())
            ids.append(room.toMap().value(QStringLiteral("id")).toString());
        return ids;
    }
};

TEST_F(RecentRoomsTest, TheRoomsUsedLastComeFirstAndNeverUsedOnesOnlyFillUp)
{
    struct Case {
        const char *name;
        Json rooms;
        int count;
        QStringList expected;
    };
    // In "never used stay out" the order by last use is U (March), V (February), N (never), and a
    // count of 2 cuts off N although the server listed it first. With just N and U there is room
    // for both, so N fills the second place. Fewer rooms than the count give a shorter list, not
    // an error.
    const std::vector<Case> cases = {
        {"used A, B, C in that order", Json::array({room("A", "2024-03-01T10:00:00.000Z"), room("B", "2024-03-02T10:00:00.000Z"),
                                                    room("C", "2024-03-03T10:00:00.000Z")}), 2, {"C", "B"}},
        {"never used fill up", Json::array({room("N", std::nullopt), room("U", "2024-03-01T10:00:00.000Z")}), 2, {"U", "N"}},
        {"never used stay out", Json::array({room("N", std::nullopt), room("U", "2024-03-01T10:00:00.000Z"),
                                             room("V", "2024-02-01T10:00:00.000Z")}), 2, {"U", "V"}},
        {"one room", Json::array({room("only", std::nullopt)}), 2, {"only"}},
        {"no rooms", Json::array(), 2, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.setResponse("GET", "/focus-rooms", answer(200, c.rooms));
        // A new container for each case, because one that had already loaded the rooms could
        // answer with the list of the case before.
        state::Container fresh{overrides()};
        EXPECT_EQ(recentIds(fresh, c.count), c.expected);
    }
}

TEST_F(RecentRoomsTest, ANewRoomListRecomputesTheRecentRooms)
{
    backend.setResponse("GET", "/focus-rooms", answer(200, Json::array({room("A", "2024-03-01T10:00:00.000Z")})));
    auto hold = container.hold(recentFocusRoomsProvider(2));
    auto *recent = container.read(recentFocusRoomsProvider(2));
    ASSERT_TRUE(test::waitUntil([recent] { return !recent->isLoading() && recent->rooms().size() == 1; }));
    // Set before the reload, so that the next request is sure to find the second room.
    backend.setResponse("GET", "/focus-rooms", answer(200, Json::array({room("A", "2024-03-01T10:00:00.000Z"),
                                                                        room("B", "2024-03-05T10:00:00.000Z")})));
    recent->reloadRooms();
    // The size is part of the condition because the old list, with loading not yet begun, would
    // satisfy the first half at once.
    ASSERT_TRUE(test::waitUntil([recent] { return !recent->isLoading() && recent->rooms().size() == 2; }));
    // B was used on 5 March and A on 1 March, so B moves ahead although the server lists it
    // second.
    EXPECT_EQ(recent->rooms().front().toMap().value(QStringLiteral("id")).toString(), QStringLiteral("B"));
}

TEST(ToolMenuRowsTest, MissingSelectedToolsComeFirstAndTheSearchMatchesNamesOnly)
{
    const auto weather = toolModel("w", "Weather");
    const auto crm = toolModel("c", "CRM lookup");  // its description, "Does CRM lookup", mentions no weather
    // Never passed as an available tool, which is what makes it missing when it is selected.
    const auto gone = toolModel("g", "Gone tool");
    struct Case {
        const char *name;
        std::vector<HttpToolModel> selected;
        QString search;
        std::vector<std::string> ids;
        std::vector<bool> missing;
        std::vector<bool> ticked;
    };
    // With weather and gone selected, the rows are g, c, w: g leads because the available list
    // lacks it, and it is still ticked. The selection does not move c and w, it only ticks w. The
    // search applies to missing tools as well, so "zzz" hides g even though it is selected.
    const std::vector<Case> cases = {
        {"nothing selected", {}, {}, {"c", "w"}, {false, false}, {false, false}},
        {"one selected", {weather}, {}, {"c", "w"}, {false, false}, {false, true}},
        {"a deleted tool first", {weather, gone}, {}, {"g", "c", "w"}, {true, false, false}, {true, false, true}},
        {"search is case-blind", {}, QStringLiteral("WEA"), {"w"}, {false}, {false}},
        {"description is not searched", {}, QStringLiteral("does"), {}, {}, {}},
        {"nothing matches", {gone}, QStringLiteral("zzz"), {}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = toolMenuRows(c.selected, {crm, weather}, c.search);
        std::vector<std::string> ids;
        std::vector<bool> missing, ticked;
        // Splits the rows into three lists, so a failure shows whether order, missing or ticked is
        // wrong.
        for (const auto &row : rows) {
            ids.push_back(row.tool.id());
            missing.push_back(row.missing);
            ticked.push_back(row.selected);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(ticked, c.ticked);
    }
}

TEST(ToolMenuRowsTest, TickingAppendsAndClearingRemovesEveryCopy)
{
    const auto a = toolModel("a", "A");
    const auto b = toolModel("b", "B");
    // A tool that is not yet selected goes to the end, so the order of selection is kept.
    EXPECT_EQ(idsOf(toggledSelection({a}, b)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(idsOf(toggledSelection({a, b}, a)), (std::vector<std::string>{"b"}));
    // Both copies of a go in one step. If only the first were removed, the tool would still be
    // selected after the user cleared it.
    EXPECT_EQ(idsOf(toggledSelection({a, b, a}, a)), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(toggledSelection({}, a).size() == 1);
}

TEST_F(RecentRoomsTest, TheToolMenuWritesTheSelectionIntoTheConversation)
{
    backend.setResponse("GET", "/http-tools", answer(200, Json::array({tool("w", "Weather"), tool("c", "crm")})));
    // The controller is given no key in this test; its selection is expected under the key with
    // both parts absent.
    const chat::ChatKey key{std::nullopt, std::nullopt};
    // Held for the whole test, since the selection written by one toggle is read again after later
    // steps.
    auto settingsHold = container.hold(chat::chatSettingsProvider(key));
    ToolSelectionController controller;
    controller.setContainer(&container);
    ASSERT_TRUE(test::waitUntil([&controller] { return !controller.loading(); }));
    // Must stop the test on another size, because the rows are indexed below.
    ASSERT_EQ(controller.rows().size(), 2);
    // Sorted by name in lower case.
    EXPECT_EQ(controller.rows()[0].toMap().value(QStringLiteral("id")).toString(), QStringLiteral("c"));

    controller.toggle(QStringLiteral("w"));
    // Lets queued events run before the result is read, here and after the second toggle.
    QCoreApplication::processEvents();
    EXPECT_EQ(idsOf(container.read(chat::selectedToolsProvider(key))), (std::vector<std::string>{"w"}));
    // Row 1 is the weather tool, since "crm" sorts before "weather".
    EXPECT_TRUE(controller.rows()[1].toMap().value(QStringLiteral("selected")).toBool());

    // The tool disappears from the server: it stays selected, first and missing, and can be cleared.
    backend.setResponse("GET", "/http-tools", answer(200, Json::array({tool("c", "crm")})));
    controller.retry();
    // There are two rows before and after the reload, so the size alone would not show that the
    // new list has arrived. The missing mark on the first row does.
    ASSERT_TRUE(test::waitUntil([&controller] { return controller.rows().size() == 2 &&
                                                       controller.rows()[0].toMap().value(QStringLiteral("missing")).toBool(); }));
    controller.toggle(QStringLiteral("w"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(container.read(chat::selectedToolsProvider(key)).empty());
    // The row for w existed only because the tool was selected. Once cleared, it is in neither
    // list and cannot be ticked again.
    EXPECT_EQ(controller.rows().size(), 1);

    controller.setSearchText(QStringLiteral("nothing like it"));
    EXPECT_TRUE(controller.rows().isEmpty());
    // No rows because of the search must not look like a list that is still on its way.
    EXPECT_FALSE(controller.loading());
}

TEST_F(RecentRoomsTest, AFailedToolListIsShownAsAnErrorAndRetried)
{
    backend.setResponse("GET", "/http-tools", rawAnswer(500, R"({"messageKey":"internal"})"));
    ToolSelectionController controller;
    controller.setContainer(&container);
    ASSERT_TRUE(test::waitUntil([&controller] { return controller.hasError(); }));
    // A failed load counts as finished, so the error does not appear together with the loading
    // state.
    EXPECT_FALSE(controller.loading());
    // The good answer has to be set before the retry, or the retry could run into the 500 again.
    backend.setResponse("GET", "/http-tools", answer(200, Json::array({tool("c", "crm")})));
    controller.retry();
    // Success must clear the error as well as fill the rows, so both are awaited together.
    ASSERT_TRUE(test::waitUntil([&controller] { return !controller.hasError() && controller.rows().size() == 1; }));
}

}  // namespace
}  // namespace dorvo::focus_rooms
