// The composer's source button (label and warning), where its menus open, and the providers
// derived from a conversation's settings (selected tools, web search).
#include "lookup_fixtures.h"

#include <dorvo/api/client/api_client.h>
#include <dorvo/api/client/api_exception.h>
#include <dorvo/api/serialization/focus_rooms_tools_codecs.h>
#include <dorvo/api/serialization/registry.h>
#include <dorvo/chat/sources/anchored_popup.h>
#include <dorvo/chat/sources/selected_tools.h>
#include <dorvo/chat/sources/source_button_model.h>
#include <dorvo/chat/state/chat_settings.h>
#include <dorvo/http/http_error.h>
#include <dorvo/http/request_options.h>
#include <dorvo/knowledge/lookups/resource_lookups.h>
#include <dorvo/knowledge/private_space.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/session/current_user_details.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <gtest/gtest.h>

namespace dorvo::chat {
namespace {

using namespace test::fixtures;
using Mode = api::ChatMode;
using Status = api::FileResourceIndexingStatus;
using Name = state::AsyncValue<std::optional<QString>>;
using Indexing = state::AsyncValue<std::optional<Status>>;

// Wraps a 404 API exception in an exception_ptr, the form in which the AsyncValue error states in
// these tests carry a failure. The exception needs an HTTP error as its source, so one with blank
// request options is built first. The table also has a plain runtime_error row, so the model has
// to tell this exception from other failures.
std::exception_ptr notFoundError()
{
    const http::HttpError source(http::ErrorKind::BadResponse, http::RequestOptions{});
    return std::make_exception_ptr(api::NotFoundApiException(source, 404));
}

// Runs one table of mode, name lookup and indexing lookup through sourceButtonModel. The name
// lookup decides the label and the not-found warning, and the indexing status decides the
// not-indexed warning, which wins when both apply. The expected labels are literal English texts,
// so changing a label's wording breaks this test. The expected warnings are read from the same
// localizations and follow a change.
TEST(SourceButtonModelTest, LabelAndWarningFollowModeNameAndIndexing)
{
    const auto en = shell::lookupAppLocalizations(QStringLiteral("en"));
    const auto de = shell::lookupAppLocalizations(QStringLiteral("de"));
    const QString notIndexed = en->sourceNotIndexedWarning();
    const QString notFound = en->sourceNotFoundWarning();
    // One row of the table. The expected warning also stands for the expected warn flag, so a row
    // cannot ask for a flag without a text.
    struct Case {
        const char *name;
        SourceButtonInput input;
        QString label;
        QString warning;  // empty: no warning
        bool loading;
    };
    // Takes the two lookups by value and moves them on, so the constants below can be passed for
    // many rows. With false for the second argument, a selection has no id to look up and keeps
    // the generic label.
    const auto input = [](Mode mode, bool first, Name name, Indexing status) {
        return SourceButtonInput{mode, first, std::move(name), std::move(status)};
    };
    // A finished lookup without a value, which is not the same as loading(). Both give the label
    // "Document Selection", but only loading() sets the model's loading flag.
    const Name none = Name::data(std::nullopt);
    const Indexing noStatus = Indexing::data(std::nullopt);
    // PROCESSING, ERROR_UNKNOWN and ENQUEUED all warn, while INDEXED and an absent status do not.
    // For example, a loaded name "Memo.txt" with PROCESSING keeps its name as the label and adds
    // the not-indexed warning. A 404 on the name turns the label into "Unknown", but a
    // runtime_error leaves the generic label and gives no warning.
    const std::vector<Case> cases = {
        {"all sources", input(Mode::KNOWLEDGEBASE_ACCESSIBLE_TO_USER, false, none, noStatus), QStringLiteral("All sources"), {}, false},
        {"ai only", input(Mode::AI_ONLY, false, none, noStatus), QStringLiteral("AI knowledge"), {}, false},
        {"named teamspace", input(Mode::SELECTION, true, Name::data(QStringLiteral("Legal")), noStatus), QStringLiteral("Legal"), {}, false},
        {"selection without ids", input(Mode::SELECTION, false, none, noStatus), QStringLiteral("Document Selection"), {}, false},
        {"name loading", input(Mode::SELECTION, true, Name::loading(), noStatus), QStringLiteral("Document Selection"), {}, true},
        {"no details", input(Mode::SELECTION, true, none, noStatus), QStringLiteral("Document Selection"), {}, false},
        {"source gone", input(Mode::SELECTION, true, Name::error(notFoundError()), noStatus), QStringLiteral("Unknown"), notFound, false},
        {"other failure", input(Mode::SELECTION, true, Name::error(std::make_exception_ptr(std::runtime_error("x"))), noStatus),
         QStringLiteral("Document Selection"), {}, false},
        {"document being processed", input(Mode::SELECTION, true, Name::data(QStringLiteral("Memo.txt")), Indexing::data(Status::PROCESSING)),
         QStringLiteral("Memo.txt"), notIndexed, false},
        {"document failed to index", input(Mode::SELECTION, true, Name::data(QStringLiteral("Memo.txt")), Indexing::data(Status::ERROR_UNKNOWN)),
         QStringLiteral("Memo.txt"), notIndexed, false},
        {"indexed document", input(Mode::SELECTION, true, Name::data(QStringLiteral("Memo.txt")), Indexing::data(Status::INDEXED)),
         QStringLiteral("Memo.txt"), {}, false},
        {"gone and not indexed says not indexed", input(Mode::SELECTION, true, Name::error(notFoundError()), Indexing::data(Status::ENQUEUED)),
         QStringLiteral("Unknown"), notIndexed, false},
        // The mode decides the label even when a stale selection is still looked up.
        {"ai only while a lookup loads", input(Mode::AI_ONLY, true, Name::loading(), noStatus), QStringLiteral("AI knowledge"), {}, false},
    };
    // The trace names the row in a failure message, since the expectations are the same lines for
    // all rows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SourceButtonModel model = sourceButtonModel(*en, c.input);
        EXPECT_EQ(model.label, c.label);
        EXPECT_EQ(model.warn, !c.warning.isEmpty());
        EXPECT_EQ(model.warning, c.warning);
        EXPECT_EQ(model.loading, c.loading);
    }
    // The language comes from the localizations passed in: the same inputs give German labels here
    // while the loop above got English ones.
    EXPECT_EQ(sourceButtonModel(*de, input(Mode::AI_ONLY, false, none, noStatus)).label, QStringLiteral("KI-Wissen"));
    EXPECT_EQ(sourceButtonModel(*de, input(Mode::SELECTION, true, Name::error(notFoundError()), noStatus)).label,
              QStringLiteral("Unbekannt"));
}

// The anchor lies 8 above the button's top edge, here 700 - 8 = 692. The wide layout anchors at
// the button's right edge, 600 + 120 = 720, and forces the menu to the left. The compact one
// anchors at the left edge, 600, and leaves the side to the automatic placement.
TEST(AnchoredPopupTest, MenusHangAboveTheButtonOnTheSideTheLayoutAsks)
{
    using ui_kit::CustomCtxMenuExpansion;
    const QRectF button(600, 700, 120, 40);
    const MenuAnchor wide = menuAnchorFor(button, false);
    EXPECT_EQ(wide.anchor, QPointF(720, 692));
    EXPECT_EQ(wide.placement, CustomCtxMenuExpansion::forceLeft);
    const MenuAnchor compact = menuAnchorFor(button, true);
    EXPECT_EQ(compact.anchor, QPointF(600, 692));
    EXPECT_EQ(compact.placement, CustomCtxMenuExpansion::auto_);
}

// Checks the card's final rectangle for anchors near the window's edges. In the first row the
// anchor is (720, 692), so a card 480 wide starts at 720 - 480 = 240. Its height is the content's
// 300 plus 12, and its top is 692 - 312 = 380.
TEST(AnchoredPopupTest, TheCardStaysInsideTheWindowWithItsMargin)
{
    // Rectangles are x, y, width and height. The content height leaves out the 12 that the card
    // adds, so the card's expected height is larger than contentHeight wherever the room suffices.
    struct Case {
        const char *name;
        QRectF button;
        bool compact;
        double maxWidth;
        double contentHeight;
        QSizeF window;
        QRectF card;
    };
    // The limits in numbers: near the right edge, 700 + 480 passes 900 - 12 = 888, so the left
    // edge becomes 888 - 480 = 408. In the narrow window the width is 320 - 24 = 296 and the left
    // edge 12. For the low button the room is 142 - 12 = 130, less than the 612 wanted. At the
    // bottom, 899 - 8 = 891 is past 888, so the card ends at 888 and starts at 776.
    const std::vector<Case> cases = {
        // Wide: the card's right edge at the button's right edge, its bottom 8 above the button.
        {"wide, room enough", {600, 700, 120, 40}, false, 480, 300, {1400, 900}, {240, 380, 480, 312}},
        // Two rows: the card's left edge at the button's left edge.
        {"compact, room enough", {100, 700, 120, 40}, true, 480, 300, {900, 900}, {100, 380, 480, 312}},
        {"tool menu is narrower", {100, 700, 40, 40}, true, 320, 100, {900, 900}, {100, 580, 320, 112}},
        // Near the right edge a card that opens to the right is pushed back 12 inside the window.
        {"compact near the right edge", {700, 700, 120, 40}, true, 480, 300, {900, 900}, {408, 380, 480, 312}},
        // Near the left edge a card that opens to the left is pushed right to the margin.
        {"wide near the left edge", {20, 700, 120, 40}, false, 480, 300, {1400, 900}, {12, 380, 480, 312}},
        // A narrow window limits the width to the window less 24.
        {"narrow window", {100, 700, 120, 40}, true, 480, 300, {320, 900}, {12, 380, 296, 312}},
        // Little room above the button: the card is as high as the room and its content scrolls.
        {"low button", {600, 150, 120, 40}, false, 480, 600, {1400, 900}, {240, 12, 480, 130}},
        // A button near the bottom edge: the card's bottom keeps 12 from the window's edge.
        {"button at the bottom", {600, 899, 120, 40}, false, 480, 100, {1400, 900}, {240, 776, 480, 112}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Anchor and rectangle are computed in two steps, so a wrong anchor shows here as well.
        // The empty margins mean no safe area, which leaves the plain margin of 12.
        const QRectF card = anchoredPopupRect(menuAnchorFor(c.button, c.compact), c.window, QMarginsF(), c.maxWidth,
                                              c.contentHeight);
        EXPECT_EQ(card, c.card);
    }
    // A safe area moves the margins inward.
    const QRectF inset = anchoredPopupRect(menuAnchorFor({20, 700, 120, 40}, false), {1400, 900},
                                           QMarginsF(30, 40, 0, 0), 480, 300);
    // The safe area's 30 on the left and the margin of 12 add up. The same button without a safe
    // area gives 12 in the table above.
    EXPECT_EQ(inset.left(), 42);
}

// Gives the derived-provider tests a container wired to a local backend. Member order matters: the
// client override reads the backend's address, and members are destroyed in reverse, so the holds
// go first, then the container, then the backend.
class DerivedProvidersTest : public ::testing::Test {
protected:
    test::CoreApiBackend backend;
    state::Container container{{
        shell::apiClientProvider.overrideWith([this](state::Ref) {
            return api::createTokenApiClient({backend.baseUrl(), QStringLiteral("test-agent")}, {}, QStringLiteral("token"));
        }),
        shell::currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u1"))),
        knowledge::privateSpaceIdProvider.overrideWithValue(QStringLiteral("personal-1")),
    }};
    // The settings and the providers derived from them are looked up by this same key. Another key
    // would address another conversation's settings.
    const ChatKey key{};
    // Keeps the subscriptions until the test's end, so a provider read once is still held when the
    // test changes the settings and reads it again.
    std::vector<state::Subscription> holds;

    // Takes the hold before the read, so the notifier is held before its pointer is handed out.
    // The pointer belongs to the container, and each call adds a further hold.
    ChatSettingsNotifier *settings()
    {
        holds.push_back(container.hold(chatSettingsProvider(key)));
        return container.read(chatSettingsProvider(key));
    }
    // Sends the fixture's JSON through the API serializers and the response conversion instead of
    // filling a model by hand. The full flag goes into the JSON and comes back as isFull().
    static focus_rooms::HttpToolModel toolModel(const std::string &id, const std::string &name, bool full = true)
    {
        return focus_rooms::HttpToolModel::fromResponse(
            api::apiJsonSerializers().deserialize<api::HttpToolResponseDto>(tool(id, name, full)));
    }
    static std::vector<std::string> idsOf(const std::vector<focus_rooms::HttpToolModel> &tools)
    {
        std::vector<std::string> ids;
        for (const auto &t : tools)
            ids.push_back(t.id());
        return ids;
    }
};

// Selects "b" before "a", so sorting by id or by name would be noticed. One tool is full and the
// other is not, which shows that this detail survives the way through the settings.
TEST_F(DerivedProvidersTest, SelectedToolsFollowTheSettingsInTheirOrder)
{
    ChatSettingsNotifier *chat = settings();
    holds.push_back(container.hold(selectedToolsProvider(key)));
    EXPECT_TRUE(container.read(selectedToolsProvider(key)).empty());

    setSelectedTools(*chat, {toolModel("b", "Beta"), toolModel("a", "Alpha", false)});
    QCoreApplication::processEvents();
    const auto selected = container.read(selectedToolsProvider(key));
    EXPECT_EQ(idsOf(selected), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(selected[0].isFull());
    EXPECT_FALSE(selected[1].isFull());
    EXPECT_EQ(container.read(selectedToolResponsesProvider(key)).size(), 2u);
}

// Counts the notifications of the derived tool collection. Web search and source mode live in the
// same settings object, so their changes must be filtered out before listeners hear of them.
TEST_F(DerivedProvidersTest, ToolsChangeOnlyWithTheirCollection)
{
    ChatSettingsNotifier *chat = settings();
    setSelectedTools(*chat, {toolModel("a", "Alpha")});
    int changes = 0;
    // The subscription is kept in a variable so that the counter goes on listening through all the
    // steps below.
    auto listening = container.listen(selectedToolResponsesProvider(key),
                                      std::function<void(const api::OrderedSet<api::HttpToolResponseDto> &)>(
                                          [&changes](const auto &) { ++changes; }));
    // Reads the collection once before the first change, so a value to compare with exists. The
    // later reads likewise come before the counter is checked.
    container.read(selectedToolResponsesProvider(key));
    toggleWebSearch(*chat);
    chat->updateSourcesFromView(QStringLiteral("AI_ONLY"), QVariant());
    QCoreApplication::processEvents();
    container.read(selectedToolResponsesProvider(key));
    EXPECT_EQ(changes, 0);
    // Going from one tool to none is a real change of the collection and must be reported exactly
    // once, which also proves that the listener was working during the zero count above.
    setSelectedTools(*chat, {});
    QCoreApplication::processEvents();
    container.read(selectedToolResponsesProvider(key));
    EXPECT_EQ(changes, 1);
}

// Starts from settings that already hold a tool and a document, so a toggle that resets its
// neighbours would show in the comparisons.
TEST_F(DerivedProvidersTest, WebSearchTogglesAndTwiceReturnsToTheStart)
{
    ChatSettingsNotifier *chat = settings();
    holds.push_back(container.hold(webSearchEnabledProvider(key)));
    setSelectedTools(*chat, {toolModel("a", "Alpha")});
    chat->updateSourcesFromView(QString(), QVariant(QStringList{QStringLiteral("doc-1")}));
    // A value of its own, taken before the first toggle, against which both later states are
    // compared.
    const api::ChatSettingsDto before = chat->settings();
    EXPECT_FALSE(container.read(webSearchEnabledProvider(key)));

    toggleWebSearch(*chat);
    EXPECT_TRUE(container.read(webSearchEnabledProvider(key)));
    // Nothing else of the settings moved.
    EXPECT_EQ(chat->settings().rebuild([](api::ChatSettingsDtoBuilder &b) { b.setIsWebSearchEnabled(false); }), before);

    toggleWebSearch(*chat);
    EXPECT_FALSE(container.read(webSearchEnabledProvider(key)));
    EXPECT_EQ(chat->settings(), before);
}

}  // namespace
}  // namespace dorvo::chat
