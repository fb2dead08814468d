/*
 * Checks how the data of a server-sent event becomes a typed chat event. A quick reader for
 * content events is compared with the full JSON reader, and the two have to agree wherever the
 * quick one answers. Input that cannot be used turns into an ERROR event with a fixed text instead
 * of an exception, while a structured event that does not fit its class keeps its type, loses its
 * details and leaves one log message. The last test feeds whole bodies through the pipeline and
 * stops it from its own callback.
 */
#include "dorvo/chat/stream/chat_stream_decoder.h"
#include "dorvo/chat/stream/chat_stream_pipeline.h"

#include "content_event_shortcut.h"

#include <dorvo/api/model/chat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dorvo;
using api::ChatStreamEventType;
using chat::decodeChatStreamEvent;

namespace {

// Collects what the decoder logs. The sink captures this, so the object has to outlive the decode
// call it is passed to.
struct Logged {
    std::vector<QString> messages;
    chat::ChatStreamErrorLog sink()
    {
        return [this](const QString &message) { messages.push_back(message); };
    }
};

// The placeholder keeps a structured event from passing for a content event with empty content.
std::string contentOf(const api::ChatStreamEventDto &event)
{
    return event.is<api::ChatStreamEventContentDto>() ? event.get<api::ChatStreamEventContentDto>().content() : "<not content>";
}

// A valid text chunk with an unknown member holding nested arrays. The object around them adds a
// level: nested(254) is 255 deep and is read, nested(300) is 301 deep and is refused.
std::string nested(int depth)
{
    return R"({"type":"TEXT_CHUNK","content":"x","extra":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

}  // namespace

TEST(DecodeChatStreamEvent, ContentEventsAndFailuresBecomeTheirEvents)
{
    struct Case {
        const char *name;
        std::string data;
        ChatStreamEventType type;
        std::string content;
    };
    // The error text tells how far decoding came. Valid JSON that is no object gives "Invalid JSON
    // structure", and an object without a text as its type gives "Event type missing or invalid".
    // Malformed JSON, an unknown type or content that is not a text gives "Stream processing
    // error". Missing or null content counts as empty. The deep array is an array too, yet it gets
    // the last of these texts, since reading stops at the depth limit before the root's kind
    // matters.
    const std::vector<Case> cases = {
        {"text chunk", R"({"type":"TEXT_CHUNK","content":"Hello"})", ChatStreamEventType::TEXT_CHUNK, "Hello"},
        {"members in any order", R"({"content":"Hi","type":"TEXT_CHUNK"})", ChatStreamEventType::TEXT_CHUNK, "Hi"},
        {"thread created", R"({"type":"THREAD_CREATED","content":"t-1"})", ChatStreamEventType::THREAD_CREATED, "t-1"},
        {"thread title", R"({"type":"THREAD_TITLE","content":"Title"})", ChatStreamEventType::THREAD_TITLE, "Title"},
        {"end", R"({"type":"END","content":""})", ChatStreamEventType::END, ""},
        {"server error", R"({"type":"ERROR","content":"boom"})", ChatStreamEventType::ERROR, "boom"},
        {"text chunk without content", R"({"type":"TEXT_CHUNK"})", ChatStreamEventType::TEXT_CHUNK, ""},
        {"null content", R"({"type":"TEXT_CHUNK","content":null})", ChatStreamEventType::TEXT_CHUNK, ""},
        {"escapes and characters outside the BMP", R"({"type":"TEXT_CHUNK","content":"a\n\"\u00e4\ud83d\ude00"})",
         ChatStreamEventType::TEXT_CHUNK, "a\n\"\xC3\xA4\xF0\x9F\x98\x80"},
        {"JSON array", R"([{"type":"END"}])", ChatStreamEventType::ERROR, "Invalid JSON structure"},
        {"JSON number", "42", ChatStreamEventType::ERROR, "Invalid JSON structure"},
        {"JSON text", R"("END")", ChatStreamEventType::ERROR, "Invalid JSON structure"},
        {"JSON null", "null", ChatStreamEventType::ERROR, "Invalid JSON structure"},
        {"empty object", "{}", ChatStreamEventType::ERROR, "Event type missing or invalid"},
        {"null type", R"({"type":null})", ChatStreamEventType::ERROR, "Event type missing or invalid"},
        {"numeric type", R"({"type":3})", ChatStreamEventType::ERROR, "Event type missing or invalid"},
        {"unknown type", R"({"type":"PING"})", ChatStreamEventType::ERROR, "Stream processing error"},
        {"type in lower case", R"({"type":"end"})", ChatStreamEventType::ERROR, "Stream processing error"},
        {"numeric content", R"({"type":"TEXT_CHUNK","content":5})", ChatStreamEventType::ERROR, "Stream processing error"},
        {"object content", R"({"type":"TEXT_CHUNK","content":{}})", ChatStreamEventType::ERROR, "Stream processing error"},
        {"malformed JSON", R"({"type":"END")", ChatStreamEventType::ERROR, "Stream processing error"},
        {"trailing text", R"({"type":"END"} x)", ChatStreamEventType::ERROR, "Stream processing error"},
        {"unknown escape", R"({"type":"TEXT_CHUNK","content":"\q"})", ChatStreamEventType::ERROR, "Stream processing error"},
        {"empty data", "", ChatStreamEventType::ERROR, "Stream processing error"},
        {"nested as deep as the reader allows", nested(254), ChatStreamEventType::TEXT_CHUNK, "x"},
        {"nested deeper than the reader allows", nested(300), ChatStreamEventType::ERROR, "Stream processing error"},
        {"a deep array", std::string(100000, '[') + std::string(100000, ']'), ChatStreamEventType::ERROR,
         "Stream processing error"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Logged logged;
        const api::ChatStreamEventDto event = decodeChatStreamEvent(test.data, logged.sink());
        EXPECT_EQ(event.type(), test.type);
        EXPECT_EQ(contentOf(event), test.content);
        // ERROR events of this sort are not logged; the log is for structured events that do not
        // fit their class.
        EXPECT_TRUE(logged.messages.empty());
        // The shortcut for content events agrees with the JSON reader wherever it answers.
        EXPECT_EQ(chat::detail::decodeInFull(test.data, logged.sink()), event);
        // The shortcut may decline any input, so no answer is fine here. Which inputs it has to
        // take is the next test's business.
        if (const auto shortcut = chat::detail::readContentEvent(test.data)) {
            EXPECT_EQ(*shortcut, event);
        }
    }
}

TEST(DecodeChatStreamEvent, TheShortcutTakesTheUsualShapesAndLeavesTheRestToTheJsonReader)
{
    const std::vector<std::string> taken = {
        R"({"type":"TEXT_CHUNK","content":"Hello"})",
        R"( { "content" : "a\"b\\c\/\b\f\n\r\t\u00e4\ud83d\ude00" , "type" : "END" } )",
        R"({"type":"TEXT_CHUNK","content":null,"note":"x"})",
        R"({"type":"ERROR","content":"a","content":"b"})",
        R"({"\u0074ype":"THREAD_TITLE","content":"\u00FC"})",
    };
    for (const std::string &data : taken) {
        SCOPED_TRACE(data);
        const auto shortcut = chat::detail::readContentEvent(data);
        ASSERT_TRUE(shortcut.has_value());
        // Being quick is no licence to differ: for the repeated content, for example, both readers
        // must settle on the same value.
        EXPECT_EQ(*shortcut, chat::detail::decodeInFull(data, {}));
    }
    const std::vector<std::string> left = {
        "{}", R"({"type":"SOURCES","sources":[]})", R"({"type":"TEXT_CHUNK","content":5})",
        R"({"type":"TEXT_CHUNK","content":"a\q"})", R"({"type":"TEXT_CHUNK","content":"\ud800"})",
        "{\"type\":\"TEXT_CHUNK\",\"content\":\"a\tb\"}", R"({"type":"TEXT_CHUNK","type":null})",
        R"({"type":"TEXT_CHUNK","content":"a"} x)", R"({"type":"PING"})", R"([1])",
    };
    for (const std::string &data : left) {
        SCOPED_TRACE(data);
        EXPECT_FALSE(chat::detail::readContentEvent(data).has_value());
    }
    // Malformed UTF-8 inside a text is the JSON reader's to refuse.
    EXPECT_EQ(contentOf(decodeChatStreamEvent("{\"type\":\"TEXT_CHUNK\",\"content\":\"\xC0\xAF\"}")), "Stream processing error");
}

TEST(DecodeChatStreamEvent, StructuredEventsBecomeTheirClasses)
{
    // Shared by all five decodes, so the one check at the end of the test covers them together.
    Logged logged;
    const auto sources = decodeChatStreamEvent(
        R"({"sources":[{"citationIndex":1,"type":"WEBSITE","website":{"title":"Example","url":"https://example.com","faviconUrl":"https://example.com/f.ico"}}],"type":"SOURCES"})",
        logged.sink());
    // An assertion rather than an expectation, because the get on the next line needs the event to
    // be of this class.
    ASSERT_TRUE(sources.is<api::ChatStreamEventSourcesDto>());
    EXPECT_EQ(sources.get<api::ChatStreamEventSourcesDto>().sources().size(), 1u);

    const auto started = decodeChatStreamEvent(
        R"({"type":"TOOL_CALL_STARTED","toolId":"tool-1","toolCallName":"lookup","toolName":"Lookup"})", logged.sink());
    ASSERT_TRUE(started.is<api::ChatStreamEventToolCallStartedDto>());
    EXPECT_EQ(started.get<api::ChatStreamEventToolCallStartedDto>().toolName(), "Lookup");

    // Success and an error kind are given together. The decoder takes both as they come and does
    // not weigh one against the other.
    const auto finished = decodeChatStreamEvent(
        R"({"type":"TOOL_CALL_FINISHED","toolId":"tool-1","toolCallOutput":{"ok":true},"isToolCallSucceeded":true,"toolCallName":"lookup","toolCallInput":{"q":"x"},"toolName":"Lookup","toolCallError":"UNKNOWN_ERROR"})",
        logged.sink());
    ASSERT_TRUE(finished.is<api::ChatStreamEventToolCallFinishedDto>());
    EXPECT_TRUE(finished.get<api::ChatStreamEventToolCallFinishedDto>().isToolCallSucceeded());

    const auto searchStarted = decodeChatStreamEvent(
        R"({"type":"WEB_SEARCH_STARTED","webSearchCallId":"ws-1","webSearchRequest":{"url":"https://example.com","type":"FETCH"}})",
        logged.sink());
    ASSERT_TRUE(searchStarted.is<api::ChatStreamEventWebSearchStartedDto>());

    const auto searchFinished = decodeChatStreamEvent(
        R"({"isWebSearchSucceeded":false,"type":"WEB_SEARCH_FINISHED","webSearchCallId":"ws-1","webSearchRequest":{"query":"q","type":"SEARCH"},"webSearchResult":{"websites":[]}})",
        logged.sink());
    ASSERT_TRUE(searchFinished.is<api::ChatStreamEventWebSearchFinishedDto>());
    EXPECT_TRUE(logged.messages.empty());
}

TEST(DecodeChatStreamEvent, EventsThatDoNotFitTheirClassAreLoggedWithoutTheirData)
{
    struct Case {
        const char *name;
        std::string data;
        const char *logPrefix;
        // Chooses the expected substitute: an event with an empty list of sources, or else a
        // content event that keeps the original type and has empty content.
        bool sourcesEvent;
        ChatStreamEventType type;
    };
    // Each case puts the word SECRET into the part that fails or beside it, so that a log message
    // quoting the input can be found by searching for that word.
    const std::vector<Case> cases = {
        {"source of an unknown kind",
         R"({"type":"SOURCES","sources":[{"citationIndex":1,"type":"SECRET-KIND","note":"SECRET-TEXT"}]})",
         "SSE Sources parse error: ", true, ChatStreamEventType::SOURCES},
        {"sources that are no list", R"({"type":"SOURCES","sources":"SECRET-TEXT"})", "SSE Sources parse error: ", true,
         ChatStreamEventType::SOURCES},
        {"tool call without its name", R"({"type":"TOOL_CALL_STARTED","toolId":"SECRET-TEXT"})",
         "SSE ToolCallStarted parse error: ", false, ChatStreamEventType::TOOL_CALL_STARTED},
        {"tool call with an unknown error kind",
         R"({"type":"TOOL_CALL_FINISHED","toolId":"t","isToolCallSucceeded":false,"toolCallName":"n","toolCallInput":{},"toolName":"n","toolCallError":"SECRET-KIND"})",
         "SSE ToolCallFinished parse error: ", false, ChatStreamEventType::TOOL_CALL_FINISHED},
        {"web search with an unknown request kind",
         R"({"type":"WEB_SEARCH_STARTED","webSearchCallId":"w","webSearchRequest":{"type":"SECRET-KIND"}})",
         "SSE WebSearchStarted parse error: ", false, ChatStreamEventType::WEB_SEARCH_STARTED},
        {"web search result missing", R"({"type":"WEB_SEARCH_FINISHED","webSearchCallId":"SECRET-TEXT"})",
         "SSE WebSearchFinished parse error: ", false, ChatStreamEventType::WEB_SEARCH_FINISHED},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Logged logged;
        const api::ChatStreamEventDto event = decodeChatStreamEvent(test.data, logged.sink());
        // The type survives the failure; the event does not become an ERROR.
        EXPECT_EQ(event.type(), test.type);
        if (test.sourcesEvent) {
            ASSERT_TRUE(event.is<api::ChatStreamEventSourcesDto>());
            EXPECT_TRUE(event.get<api::ChatStreamEventSourcesDto>().sources().empty());
        } else {
            // A content event of the tool or web-search type, which the conversation ignores.
            EXPECT_EQ(contentOf(event), "");
        }
        ASSERT_EQ(logged.messages.size(), 1u);
        EXPECT_TRUE(logged.messages[0].startsWith(QLatin1String(test.logPrefix))) << logged.messages[0].toStdString();
        // Something has to follow the prefix. "SSE Sources parse error: " has 25 characters, so
        // its message needs at least 26.
        EXPECT_GT(logged.messages[0].size(), qsizetype(std::strlen(test.logPrefix)));
        // Messages may say what went wrong but must not repeat values from the event, not even an
        // unknown kind, which a parser's own error text might quote.
        EXPECT_FALSE(logged.messages[0].contains(QStringLiteral("SECRET"))) << logged.messages[0].toStdString();
    }
}

TEST(ChatStreamPipeline, DecodesEveryEventOfABodyAndStopsWhenAsked)
{
    std::vector<api::ChatStreamEventDto> events;
    chat::ChatStreamPipeline pipeline(chat::ChatStreamOptions{chat::kChatStreamMaxEventSize},
                                      [&](api::ChatStreamEventDto &&event) {
                                          // Runs during feed, so stop is called while the pipeline
                                          // is still working through the piece it was given.
                                          events.push_back(std::move(event));
                                          if (events.size() == 3)
                                              pipeline.stop();
                                      });
    // Three events in a single piece, the first closed by CRLF line ends and the others by LF. Two
    // of them are unusable and still count as events, so {} is the third and triggers the stop.
    pipeline.feed("data: {\"type\":\"THREAD_CREATED\",\"content\":\"t\"}\r\n\r\ndata: [1]\n\ndata: {}\n\n");
    // Arrives after the stop and must be ignored, although it is a good event; finish must not
    // bring it back either.
    pipeline.feed("data: {\"type\":\"END\"}\n\n");
    pipeline.finish();
    // A count of 4 would mean that END got through after the stop.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(contentOf(events[0]), "t");
    EXPECT_EQ(contentOf(events[1]), "Invalid JSON structure");
    EXPECT_EQ(contentOf(events[2]), "Event type missing or invalid");
}
