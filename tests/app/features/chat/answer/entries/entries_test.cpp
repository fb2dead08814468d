/*
 * Checks what message entries show for sources, tool calls and web searches, plus the state of the
 * open sources panel and the keys that restart a reveal, by calling the C++ models directly with
 * no QML scene. Stored data mostly starts as JSON in wire form, is parsed into the typed values by
 * fromJson, then passes through the view model or card function whose fields or variant map are
 * compared. Cases that need odd combinations fill the call struct by hand instead. The tests share
 * nothing but the two constant sets of texts, so they can run in any order.
 */
#include "entries_test_data.h"

#include <dorvo/chat/answer/entries/activity_cards.h>
#include <dorvo/chat/answer/entries/entry_models.h>
#include <dorvo/chat/answer/entries/open_sources.h>
#include <dorvo/chat/answer/entries/source_view_model.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/container.h>

#include <gtest/gtest.h>

#include <memory>

namespace dorvo::chat::answer::testing {
namespace {

// Goes through the JSON parser instead of filling the struct, so a source in a test has the shape
// that stored metadata gives it.
AnswerSource source(const json &value)
{
    return fromJson<AnswerSource>(value);
}

// The static keeps the looked-up texts alive for the rest of the run. Returning a reference into a
// local result would leave it dangling after the call.
const shell::AppLocalizations &english()
{
    static const auto texts = shell::lookupAppLocalizations(QStringLiteral("en"));
    return *texts;
}

const shell::AppLocalizations &german()
{
    static const auto texts = shell::lookupAppLocalizations(QStringLiteral("de"));
    return *texts;
}

TEST(SourceViewModel, AFileShowsOneLinePerPlaceInTheLanguageAndViewsTheFile)
{
    // Timespans are given in milliseconds: 61000 is 61 seconds, shown as 00:01:01, and 3725000 is
    // 3600 + 120 + 5 seconds, shown as 01:02:05. The end at 360000000 is exactly 100 hours and
    // pins that hours neither wrap at 24 nor are cut to two digits.
    const AnswerSource file = source(fileSourceJson(
        3, "f-7", "Handbook.pdf", json::array({pagesJson({2, 5, 9}), timespanJson(0, 61000), timespanJson(3725000, 360000000)})));

    const ChatSourceViewModel en = chatSourceViewModelOf(file, english());
    EXPECT_EQ(en.kind, ChatSourceViewModel::Kind::fileResource);
    EXPECT_EQ(en.citationIndex, 3);
    EXPECT_EQ(en.title, QStringLiteral("Handbook.pdf"));
    EXPECT_EQ(en.detailLines, (QStringList{QStringLiteral("Pages: 2, 5, 9"), QStringLiteral("Timespan: 00:00:00 - 00:01:01"),
                                           QStringLiteral("Timespan: 01:02:05 - 100:00:00")}));
    ASSERT_TRUE(en.sourceAction.has_value());
    EXPECT_EQ(en.sourceAction->kind, ChatSourceAction::Kind::viewFile);
    EXPECT_EQ(en.sourceAction->label, QStringLiteral("View file"));
    EXPECT_EQ(en.sourceAction->target, QStringLiteral("f-7"));
    // A file leaves the icon unset, while the website test below expects kWebsite.
    EXPECT_FALSE(en.referenceIcon.has_value());

    // The same source is formatted again with other texts: labels change, while page numbers and
    // times keep their form.
    const ChatSourceViewModel de = chatSourceViewModelOf(file, german());
    EXPECT_EQ(de.detailLines.first(), QStringLiteral("Seiten: 2, 5, 9"));
    EXPECT_EQ(de.detailLines.at(1), QStringLiteral("Zeitraum: 00:00:00 - 00:01:01"));
    EXPECT_EQ(de.sourceAction->label, QStringLiteral("Datei anzeigen"));

    // Without any places the list has to be empty, not hold a line with a bare label.
    EXPECT_TRUE(chatSourceViewModelOf(source(fileSourceJson(1, "f", "Empty.txt")), english()).detailLines.isEmpty());
}

TEST(SourceViewModel, AWebsiteShowsItsAddressOpensItAndCarriesTheWebsiteIcon)
{
    // The query string is part of the address on purpose: both the detail line and the action
    // target must carry it unshortened.
    const ChatSourceViewModel model =
        chatSourceViewModelOf(source(webSourceJson(2, "Docs", "https://docs.example.test/a?b=1")), german());
    EXPECT_EQ(model.kind, ChatSourceViewModel::Kind::webSource);
    EXPECT_EQ(model.citationIndex, 2);
    EXPECT_EQ(model.title, QStringLiteral("Docs"));
    EXPECT_EQ(model.detailLines, QStringList{QStringLiteral("https://docs.example.test/a?b=1")});
    ASSERT_TRUE(model.sourceAction.has_value());
    EXPECT_EQ(model.sourceAction->kind, ChatSourceAction::Kind::openWebsite);
    EXPECT_EQ(model.sourceAction->label, QStringLiteral("Webseite öffnen"));
    EXPECT_EQ(model.sourceAction->target, QStringLiteral("https://docs.example.test/a?b=1"));
    EXPECT_EQ(model.referenceIcon, source_icons::kWebsite);

    // In the variant map the enums travel as their names, so renaming an enumerator's text breaks
    // whoever compares these strings, even though the C++ checks above still pass.
    const QVariantMap map = model.toVariant();
    EXPECT_EQ(map.value(QStringLiteral("kind")).toString(), QStringLiteral("webSource"));
    EXPECT_EQ(map.value(QStringLiteral("actionKind")).toString(), QStringLiteral("openWebsite"));
    EXPECT_EQ(map.value(QStringLiteral("referenceIcon")).toInt(), source_icons::kWebsite);
    EXPECT_TRUE(model.toString().startsWith(QStringLiteral("ChatSourceViewModel.webSource(citationIndex: 2, title: Docs, ")));
}

api::JsonValue jsonValue(const json &value)
{
    return api::JsonValue(value);
}

TEST(ToolCallCard, RequestAndResponseAreIndentedJsonOrTheOutputsText)
{
    ChatToolCall call;
    call.toolName = "Weather";
    call.toolCallName = "forecast";
    call.isFinished = true;
    // A finished call without recorded input or output yields no text at all, which is different
    // from an empty string.
    EXPECT_FALSE(formatToolCallInput(call).has_value());
    EXPECT_FALSE(formatToolCallOutput(call).has_value());

    // The keys are deliberately out of alphabetical order. A formatter that went through a sorting
    // map would print alpha first and fail here.
    call.input = api::OrderedMap<api::JsonValue>{{"zeta", jsonValue(1)}, {"alpha", jsonValue(json{{"b", true}})}};
    EXPECT_EQ(formatToolCallInput(call), QStringLiteral("{\n  \"zeta\": 1,\n  \"alpha\": {\n    \"b\": true\n  }\n}"));

    struct Case {
        json output;
        QString shown;
    };
    // A text output is shown bare, without JSON quotes, and a number or boolean stays on one line.
    // Arrays and objects are spread over lines with an indent of two spaces.
    const std::vector<Case> cases{
        {json("Sunny, 21 °C"), QStringLiteral("Sunny, 21 °C")},
        {json(42), QStringLiteral("42")},
        {json(false), QStringLiteral("false")},
        {json::array({1, "two"}), QStringLiteral("[\n  1,\n  \"two\"\n]")},
        {json{{"temp", 21}}, QStringLiteral("{\n  \"temp\": 21\n}")},
    };
    for (const Case &c : cases) {
        call.output = jsonValue(c.output);
        EXPECT_EQ(formatToolCallOutput(call), c.shown) << c.output.dump();
    }
}

TEST(ToolCallCard, FailedMeansFinishedWithoutSuccessOrWithAnError)
{
    struct Case {
        bool finished;
        std::optional<bool> succeeded;
        std::optional<api::MCPToolCallError> error;
        bool failed;
    };
    // The first case has both signs of failure but is still running, so it does not count as
    // failed. An absent success flag on a finished call is no failure either; it takes an explicit
    // false or an error, and the error wins over a reported success.
    const std::vector<Case> cases{
        {false, false, api::MCPToolCallError::CONNECTION_ERROR, false},
        {true, true, std::nullopt, false},
        {true, std::nullopt, std::nullopt, false},
        {true, false, std::nullopt, true},
        {true, true, api::MCPToolCallError::TOOL_EXECUTION_ERROR, true},
    };
    for (const Case &c : cases) {
        ChatToolCall call;
        call.isFinished = c.finished;
        call.isSucceeded = c.succeeded;
        call.error = c.error;
        EXPECT_EQ(toolCallFailed(call), c.failed) << c.finished << " " << c.succeeded.value_or(-1) << " " << c.error.has_value();
    }
}

TEST(ToolCallCard, AStoredCallKeepsEverythingButTheToolIdAndShowsItsError)
{
    // Success is true although an error is present, so the card below has to derive its failed
    // state from the error. The error name is parsed to an enumerator here and must come back as
    // the same text in the card.
    const auto metadata = fromJson<api::ToolCallFinishedMetadataDto>(
        toolCallMetadataJson(true, json{{"ok", false}}, "TOOL_EXECUTION_ERROR"));
    const ChatToolCall call = toolCallFromMetadata(metadata);
    EXPECT_EQ(call.toolName, "Weather");
    EXPECT_EQ(call.toolCallName, "forecast");
    EXPECT_TRUE(call.isFinished);
    EXPECT_EQ(call.isSucceeded, true);
    EXPECT_EQ(call.error, api::MCPToolCallError::TOOL_EXECUTION_ERROR);

    const QVariantMap card = toolCallCard(call);
    EXPECT_EQ(card.value(QStringLiteral("title")).toString(), QStringLiteral("Weather • forecast"));
    EXPECT_TRUE(card.value(QStringLiteral("failed")).toBool()) << "an error fails a call that reports success";
    EXPECT_EQ(card.value(QStringLiteral("error")).toString(), QStringLiteral("TOOL_EXECUTION_ERROR"));
    EXPECT_EQ(card.value(QStringLiteral("input")).toString(), QStringLiteral("{\n  \"city\": \"Berlin\",\n  \"days\": 2\n}"));
    EXPECT_EQ(card.value(QStringLiteral("output")).toString(), QStringLiteral("{\n  \"ok\": false\n}"));

    // A JSON null as output must leave the card's output null instead of showing the word "null".
    // The check also holds when the key is absent, since QVariantMap::value then returns an
    // invalid variant.
    const QVariantMap quiet = toolCallCard(toolCallFromMetadata(
        fromJson<api::ToolCallFinishedMetadataDto>(toolCallMetadataJson(true, json(nullptr)))));
    EXPECT_FALSE(quiet.value(QStringLiteral("failed")).toBool());
    EXPECT_TRUE(quiet.value(QStringLiteral("output")).isNull());
    EXPECT_EQ(quiet.value(QStringLiteral("error")).toString(), QString());
}

TEST(WebSearchCard, DisplayHostDropsWwwAndFallsBackToTheTrimmedText)
{
    struct Case {
        QString url;
        QString host;
    };
    const std::vector<Case> cases{
        {QStringLiteral("https://www.example.test/page"), QStringLiteral("example.test")},
        {QStringLiteral("https://news.example.test"), QStringLiteral("news.example.test")},
        {QStringLiteral("example.org/path"), QStringLiteral("example.org")},
        {QStringLiteral("  javascript:alert(1) "), QStringLiteral("javascript:alert(1)")},
        {QStringLiteral("   "), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(displayHost(c.url), c.host) << c.url.toStdString();
}

TEST(WebSearchCard, AStoredSearchShowsItsKindRequestAndResults)
{
    // The first site has neither title nor icon, yet its host must still be derived from the
    // address.
    const json sites = json::array({{{"title", ""}, {"url", "https://www.example.test/a"}, {"faviconUrl", ""}},
                                    {{"title", "B"}, {"url", "https://b.example.test"}, {"faviconUrl", "https://b.example.test/f.ico"}}});
    const ChatWebSearch search = webSearchFromMetadata(fromJson<api::WebSearchFinishedMetadataDto>(
        webSearchMetadataJson(true, json{{"type", "SEARCH"}, {"query", "weather berlin"}}, sites)));
    const QVariantMap card = webSearchCard(search);
    EXPECT_TRUE(card.value(QStringLiteral("finished")).toBool());
    EXPECT_FALSE(card.value(QStringLiteral("failed")).toBool());
    EXPECT_FALSE(card.value(QStringLiteral("isFetch")).toBool());
    EXPECT_EQ(card.value(QStringLiteral("requestText")).toString(), QStringLiteral("weather berlin"));
    const QVariantList results = card.value(QStringLiteral("results")).toList();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].toMap().value(QStringLiteral("host")).toString(), QStringLiteral("example.test"));
    EXPECT_EQ(results[1].toMap().value(QStringLiteral("faviconUrl")).toString(), QStringLiteral("https://b.example.test/f.ico"));

    // A fetch has an address in place of a query, and that address becomes the request text. The
    // search is marked as failed although it carries sites, so results alone do not make it a
    // success.
    const ChatWebSearch fetch = webSearchFromMetadata(fromJson<api::WebSearchFinishedMetadataDto>(
        webSearchMetadataJson(false, json{{"type", "FETCH"}, {"url", "https://x.test"}}, sites)));
    const QVariantMap fetchCard = webSearchCard(fetch);
    EXPECT_TRUE(fetchCard.value(QStringLiteral("isFetch")).toBool());
    EXPECT_EQ(fetchCard.value(QStringLiteral("requestText")).toString(), QStringLiteral("https://x.test"));
    EXPECT_TRUE(fetchCard.value(QStringLiteral("failed")).toBool());
}

TEST(OpenSources, TheSameAnswerClosesThePanelAnotherSwitchesIt)
{
    state::Container container;
    const auto member = openSourcesProvider(QStringLiteral("t1"));
    // The hold stays in scope as long as the notifier pointer is used. Being declared after the
    // container, it is also released before the container is destroyed.
    auto hold = container.hold(member);
    OpenSourcesNotifier *open = container.read(member);
    const std::vector<AnswerSource> first{source(webSourceJson(1, "A", "https://a.test"))};
    const std::vector<AnswerSource> second{source(webSourceJson(1, "B", "https://b.test")),
                                           source(fileSourceJson(2, "f", "F.pdf"))};
    // No value means the panel is closed; an open panel holds the list it shows.
    EXPECT_FALSE(open->state().has_value());
    open->toggle(first);
    ASSERT_TRUE(open->state().has_value());
    EXPECT_EQ(*open->state(), first);
    // Toggling with a different list replaces the content in one step, with no closed state in
    // between; the next toggle with that same list closes the panel.
    open->toggle(second);
    EXPECT_EQ(*open->state(), second);
    open->toggle(second);
    EXPECT_FALSE(open->state().has_value());
    // An equal list, not the same object, counts as the same answer.
    open->toggle(std::vector<AnswerSource>{source(webSourceJson(1, "A", "https://a.test"))});
    // The panel was opened by a separately built list, so it closes here only if the lists are
    // compared by content.
    open->toggle(first);
    EXPECT_FALSE(open->state().has_value());
}

// The parameter hides the function of the same name, hence the qualified call.
ChatMessageValue value(const json &message)
{
    return ChatMessageValue(testing::message(message));
}

TEST(MessageEntryModel, AnAnswersRevealKeyChangesOnlyWhenItsFirstTextArrives)
{
    // One model receives successive snapshots of a streamed answer: empty, "Hel", then the longer
    // text with sources. The key may change at the first step but not at the second, otherwise the
    // reveal would start over with each chunk.
    MessageEntryModel entry;
    entry.setMessage(value(messageJson("ASSISTANT", "")));
    const int empty = entry.answerRevealKey();
    entry.setMessage(value(messageJson("ASSISTANT", "Hel")));
    const int first = entry.answerRevealKey();
    entry.setMessage(value(messageJson("ASSISTANT", "Hello, world", json{{"sources", json::array({webSourceJson(1, "A", "https://a.test")})}})));
    EXPECT_NE(empty, first);
    EXPECT_EQ(first, entry.answerRevealKey()) << "later chunks and the end of the stream keep the key";
    EXPECT_TRUE(entry.hasSources());

    // The model made in the lambda is gone before the next one exists. Equal keys from both show
    // that the key depends on the message and not on the model instance, so a recreated entry
    // keeps it.
    const int question = [] {
        MessageEntryModel q;
        q.setMessage(value(messageJson("USER", "Hi")));
        return q.contentRevealKey();
    }();
    MessageEntryModel other;
    other.setMessage(value(messageJson("USER", "Hi")));
    EXPECT_EQ(other.contentRevealKey(), question);
    // Unlike an answer, a question's key follows its whole text: growing from "Hi" to "Hi there"
    // is enough to change it.
    other.setMessage(value(messageJson("USER", "Hi there")));
    EXPECT_NE(other.contentRevealKey(), question);
    // Role and text match the snapshot behind the first key, which leaves the creation time to
    // tell the two answers apart.
    other.setMessage(value(messageJson("ASSISTANT", "Hel", json::object(), "2024-03-07T11:00:00.000Z")));
    EXPECT_NE(other.answerRevealKey(), first) << "another answer (another creation time) has another key";
}

TEST(MessageEntryModel, StoredCardsNeedTheirRoleAndTheirMetadata)
{
    struct Case {
        std::string role;
        json metadata;
        bool toolCall;
        bool webSearch;
    };
    const json call = {{"toolCallFinished", toolCallMetadataJson(true, json("done"))}};
    const json search = {{"webSearchFinished", webSearchMetadataJson(true, json{{"type", "SEARCH"}, {"query", "q"}}, json::array())}};
    // Besides the two matching pairs, the cases cover the right role with no metadata, the right
    // role with the other kind's metadata, and the right metadata under an ordinary answer. None
    // of those may produce a card.
    const std::vector<Case> cases{
        {"TOOL_CALL", call, true, false},
        {"TOOL_CALL", json::object(), false, false},
        {"TOOL_CALL", search, false, false},
        {"WEB_SEARCH", search, false, true},
        {"WEB_SEARCH", json::object(), false, false},
        {"ASSISTANT", call, false, false},
    };
    for (const Case &c : cases) {
        MessageEntryModel entry;
        entry.setMessage(value(messageJson(c.role, "", c.metadata)));
        // Both getters are asked in each case, so a match for one kind also proves that the other
        // stays invalid.
        EXPECT_EQ(entry.storedToolCall().isValid(), c.toolCall) << c.role << c.metadata.dump();
        EXPECT_EQ(entry.storedWebSearch().isValid(), c.webSearch) << c.role << c.metadata.dump();
    }
}

}  // namespace
}  // namespace dorvo::chat::answer::testing
