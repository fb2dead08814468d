/*
 * Runs chat-stream bodies through a UTF-8 check, a line splitter and an event parser chained by
 * callbacks, and compares the events and the error text that come out. The table tests go through
 * parseEverywhere, which repeats a body with different cuts, so a stage that loses its state
 * between two feeds shows up as a difference. Bodies at the full size limit go through parse once,
 * because repeating them for each cut would take quadratic time. Other tests feed the parser by
 * hand to see what it holds while a line is still open.
 */
#include "dorvo/chat/stream/line_splitter.h"
#include "dorvo/chat/stream/sse_event_parser.h"
#include "dorvo/chat/stream/utf8_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace dorvo::chat;

namespace {

/// What the text stages make of a body: the data of each event, and the failure that ended it.
struct Parsed {
    std::vector<std::string> events;
    // Empty when the body ran to its end without an exception.
    std::optional<std::string> error;
    // Compares both fields, so a test that expects a failure also checks which events came before
    // it.
    friend bool operator==(const Parsed &, const Parsed &) = default;
};

// Found by GoogleTest through the argument's namespace, so a failed comparison prints the events
// and the error in readable form.
std::ostream &operator<<(std::ostream &out, const Parsed &parsed)
{
    out << "events [";
    for (const auto &event : parsed.events)
        out << '"' << event << "\" ";
    return out << "] error " << parsed.error.value_or("none");
}

/// Feeds `body` cut at `cuts` (ascending byte positions) through UTF-8 check, line splitter and
/// parser, as the stream does.
Parsed parse(const std::string &body, const std::vector<std::size_t> &cuts = {},
             std::optional<qint64> limit = kChatStreamMaxEventSize)
{
    Parsed parsed;
    Utf8Check utf8;
    LineSplitter lines;
    // The three stages are local, so no half-read character, open line or pending event passes
    // from one parse to the next.
    SseEventParser parser(ChatStreamOptions{limit});
    const auto onEvent = [&](std::string_view data) { parsed.events.emplace_back(data); };
    // A part may be just a piece of a line; `ends` tells the parser whether the line is complete
    // with it.
    const auto onLine = [&](std::string_view part, bool ends) { parser.feed(part, ends, onEvent); };
    try {
        std::size_t from = 0;
        std::vector<std::size_t> ends = cuts;
        // The end of the body is the last cut, so no cuts means one feed of everything, and an
        // empty body still makes one empty feed.
        ends.push_back(body.size());
        for (const std::size_t to : ends) {
            utf8.feed(std::string_view(body).substr(from, to - from), [&](std::string_view text) { lines.feed(text, onLine); });
            from = to;
        }
        // The finish calls follow the direction of the data. The UTF-8 check goes first so that a
        // character cut off at the end throws before the last line is flushed as an event. After
        // that the splitter hands over a line without terminator, and the parser emits what it
        // still holds, as for a body ending in "data: b".
        utf8.finish();
        lines.finish(onLine);
        parser.finish(onEvent);
    } catch (const std::exception &error) {
        // Events collected before the exception stay in the result.
        parsed.error = error.what();
    }
    return parsed;
}

/// The body whole, cut once at every byte position, and byte by byte: the same result each time.
Parsed parseEverywhere(const std::string &body, std::optional<qint64> limit = kChatStreamMaxEventSize)
{
    const Parsed whole = parse(body, {}, limit);
    // Positions 0 and size are left out because they would only add an empty feed. A body of n
    // bytes is parsed about n times here, so callers should keep it short.
    for (std::size_t cut = 1; cut < body.size(); ++cut)
        EXPECT_EQ(parse(body, {cut}, limit), whole) << "cut at byte " << cut;
    // For a body of 4 bytes this becomes {1, 2, 3}, four feeds of one byte each.
    std::vector<std::size_t> every;
    for (std::size_t cut = 1; cut < body.size(); ++cut)
        every.push_back(cut);
    EXPECT_EQ(parse(body, every, limit), whole) << "byte by byte";
    return whole;
}

// U+FEFF in UTF-8. It takes three bytes, so the cuts also fall inside it.
const std::string kBom = "\xEF\xBB\xBF";

struct Case {
    const char *name;
    std::string body;
    std::vector<std::string> events;
};

}  // namespace

TEST(SseEventParser, EdgeCasesGiveTheSameEventsHoweverTheBodyIsCut)
{
    // Terminators decide several cases: in "a\n\rdata: b" the LF ends the line and the CR is an
    // empty line that closes the event, while CR LF counts once. A line of spaces is not empty, so
    // the data on both sides of it joins to "a\nb". Where a hex escape is followed by a letter
    // such as "a", the literal is split, or the letter would be read as another hex digit.
    const std::vector<Case> cases = {
        {"plain events", "data: a\n\ndata: b\n\n", {"a", "b"}},
        {"byte-order mark before the first field", kBom + "data: a\n\n", {"a"}},
        {"byte-order mark on a later line is part of the field name", "data: a\n\n" + kBom + "data: b\n\n", {"a"}},
        {"byte-order mark as leading white space of a value", "data:" + kBom + "b\n\n", {"b"}},
        {"byte-order mark alone on the first line is an empty line", kBom + "\ndata: a\n\n", {"a"}},
        {"several spaces before the value", "data:    a\n\n", {"a"}},
        {"a tab before the value", "data:\ta\n\n", {"a"}},
        {"Unicode white space before the value", "data: \xC2\xA0\xE2\x80\x83\xE3\x80\x80\xE2\x80\xAF" "a\n\n", {"a"}},
        {"trailing white space stays", "data: a  \n\n", {"a  "}},
        {"data without a colon adds an empty line", "data\n\n", {""}},
        {"an empty value after the colon", "data:\n\n", {""}},
        {"two data lines join with a line feed", "data: a\ndata: b\n\n", {"a\nb"}},
        {"an empty data line between two", "data: a\ndata\ndata: b\n\n", {"a\n\nb"}},
        {"only the first colon splits", "data: a: b\n\n", {"a: b"}},
        {"comments and empty lines give nothing", ": hello\n\n\n: again\ndata: a\n\n\n", {"a"}},
        {"event and id lines alone give nothing", "event: x\nid: 1\n\n", {}},
        {"event and id around data", "event: x\ndata: a\nid: 7\n\n", {"a"}},
        {"unknown fields are ignored", "retry: 10\nfoo: bar\ndata: a\n\n", {"a"}},
        {"a line of spaces does not end an event", "data: a\n   \ndata: b\n\n", {"a\nb"}},
        {"a field name with a space in front is not data", " data: a\n\ndata: b\n\n", {"b"}},
        {"a field name in capitals is not data", "DATA: a\nData: b\ndata: c\n\n", {"c"}},
        {"a longer field name is not data", "datas: a\ndata2: b\nda: c\n\n", {}},
        {"last event without the closing empty line", "data: a\n\ndata: b", {"a", "b"}},
        {"last line ends with a terminator but no empty line", "data: a\n", {"a"}},
        {"CRLF terminators", "data: a\r\ndata: b\r\n\r\ndata: c\r\n\r\n", {"a\nb", "c"}},
        {"CR terminators", "data: a\rdata: b\r\rdata: c\r\r", {"a\nb", "c"}},
        {"mixed terminators", "data: a\r\n\ndata: b\n\r\n", {"a", "b"}},
        {"CR then LF is one terminator, LF then CR two", "data: a\n\rdata: b\r\n\r\n", {"a", "b"}},
        {"characters outside the BMP", "data: \xF0\x9F\x98\x80 \xE2\x82\xAC\n\n", {"\xF0\x9F\x98\x80 \xE2\x82\xAC"}},
        {"empty body", "", {}},
        {"only a comment without terminator", ": c", {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // The expected error is empty too, so a case fails if its events are right but the body
        // ended with an exception.
        EXPECT_EQ(parseEverywhere(test.body), (Parsed{test.events, std::nullopt}));
    }
}

TEST(SseEventParser, DispatchEmitsPendingLinesOnceAndNothingWithoutThem)
{
    SseEventParser parser;
    // Without a data line there is no event at all, which differs from the event with empty text
    // that a bare "data" line gives.
    EXPECT_EQ(parser.dispatch(), std::nullopt);
    parser.parseLine("data: a", [](std::string_view) { FAIL() << "no event before the empty line"; });
    parser.parseLine("data", [](std::string_view) {});
    // "data: a" and the bare "data" are two lines, "a" and "", joined by a line feed to "a\n".
    EXPECT_EQ(parser.dispatch(), (SseEvent{"a\n"}));
    EXPECT_EQ(parser.dispatch(), std::nullopt);
    EXPECT_EQ(parser.pendingSize(), 0);
}

TEST(Utf8Check, MalformedAndTruncatedInputFailsWhereverTheBodyIsCut)
{
    // The overlong forms all spell "/" (U+002F) in more bytes than needed, the surrogate is
    // U+D800, and F4 90 80 80 would be U+110000, one past the last code point. The last two cases
    // are valid as far as they go and can fail only when the body ends.
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"stray continuation byte", "data: \x80\n\n"},
        {"overlong two-byte form", "data: \xC0\xAF\n\n"},
        {"overlong three-byte form", "data: \xE0\x80\xAF\n\n"},
        {"overlong four-byte form", "data: \xF0\x80\x80\xAF\n\n"},
        {"encoded surrogate", "data: \xED\xA0\x80\n\n"},
        {"above U+10FFFF", "data: \xF4\x90\x80\x80\n\n"},
        {"byte that never occurs", "data: \xFF\n\n"},
        {"lead byte followed by ASCII", "data: \xE2\x82" "a\n\n"},
        {"sequence cut off at the end of the body", "data: a\n\ndata: \xE2\x82"},
        {"lone lead byte at the end of the body", "data: a\n\n\xF0"},
    };
    for (const auto &[name, body] : cases) {
        SCOPED_TRACE(name);
        const Parsed parsed = parseEverywhere(body);
        // Has to stop the test here, because the next line dereferences the error.
        ASSERT_TRUE(parsed.error.has_value());
        EXPECT_NE(parsed.error->find("UTF-8"), std::string::npos) << *parsed.error;
    }
    // Events before the fault still arrive, however the body is cut; the fault ends the body.
    EXPECT_EQ(parseEverywhere("data: a\n\ndata: \xE2\x82").events, std::vector<std::string>{"a"});
    // The first four bytes form a whole character and the fifth is a stray continuation byte, so
    // the fault lies on the line before "data: b" and that event must not appear.
    EXPECT_EQ(parseEverywhere("data: a\n\n\xF0\x9F\x98\x80\x80" "data: b\n\n").events, std::vector<std::string>{"a"});
}

TEST(Utf8Check, CountsUtf16Units)
{
    EXPECT_EQ(utf16Length(""), 0);
    EXPECT_EQ(utf16Length("abc"), 3);
    // Two and three bytes of UTF-8 each make one unit, so 5 bytes count as 2.
    EXPECT_EQ(utf16Length("\xC3\xA4\xE2\x82\xAC"), 2);     // U+00E4, U+20AC
    EXPECT_EQ(utf16Length("\xF0\x9F\x98\x80" "a"), 3);    // U+1F600 is a surrogate pair
}

TEST(SseEventParser, LimitCountsUtf16UnitsAndPassesExactlyTheLimit)
{
    const std::string sizeError = "SSE event exceeded 262144 bytes";
    const std::string grin = "\xF0\x9F\x98\x80";  // two units
    // 131072 characters of two units each give exactly 262144 units, in 524288 bytes. A count of
    // bytes would reject this text and a count of characters would let twice as much through.
    std::string astral;
    for (int i = 0; i < 131072; ++i)
        astral += grin;
    const std::vector<std::pair<const char *, std::string>> exact = {
        {"ASCII", std::string(262144, 'a')},
        {"outside the BMP", astral},
        {"BMP characters of three bytes", [] {
             std::string text;
             for (int i = 0; i < 262144; ++i)
                 text += "\xE2\x82\xAC";
             return text;
         }()},
    };
    for (const auto &[name, data] : exact) {
        SCOPED_TRACE(name);
        EXPECT_EQ(parse("data: " + data + "\n\n"), (Parsed{{data}, std::nullopt}));
        // One more unit makes 262145. The event is dropped whole, not delivered cut to the limit.
        const Parsed over = parse("data: " + data + "a\n\n");
        EXPECT_TRUE(over.events.empty());
        EXPECT_EQ(over.error, sizeError);
    }
    // One astral character too many is two units over, the limit counts the lines together (not
    // the separators), and each event starts from zero.
    EXPECT_EQ(parse("data: " + astral + grin + "\n\n").error, sizeError);
    // Two halves fill the limit exactly. The line feed that joins them makes the delivered text
    // 262145 units long, and it still passes.
    const std::string half(131072, 'a');
    EXPECT_EQ(parse("data: " + half + "\ndata: " + half + "\n\n").events.size(), 1u);
    EXPECT_EQ(parse("data: " + half + "\ndata: " + half + "b\n\n").error, sizeError);
    EXPECT_EQ(parse("data: " + half + half + "\n\ndata: " + half + half + "\n\n").events.size(), 2u);
    // Leading white space is not data.
    EXPECT_EQ(parse("data:      " + std::string(262144, 'a') + "\n\n").events.size(), 1u);
    // Without a limit nothing fails.
    EXPECT_EQ(parse("data: " + std::string(300000, 'a') + "\n\n", {}, std::nullopt).events.size(), 1u);
}

TEST(SseEventParser, LimitHoldsWhereverTheBodyIsCut)
{
    // A small limit keeps the cut-everywhere check quick; the rule is the same.
    const std::string body = "data: ab\xF0\x9F\x98\x80\ndata: c\n\ndata: abcde\xF0\x9F\x98\x80\n\n";
    // The first event counts 2 + 2 + 1 = 5 units and passes, though its data takes 7 bytes. The
    // second counts 5 + 2 = 7 and fails.
    const Parsed parsed = parseEverywhere(body, 6);
    EXPECT_EQ(parsed.events, std::vector<std::string>{"ab\xF0\x9F\x98\x80\nc"});
    EXPECT_EQ(parsed.error, "SSE event exceeded 6 bytes");
}

TEST(SseEventParser, AnEndlessDataLineFailsOnceItPassesTheLimitWithoutGrowing)
{
    Utf8Check utf8;
    LineSplitter lines;
    SseEventParser parser(ChatStreamOptions{kChatStreamMaxEventSize});
    const auto onLine = [&](std::string_view part, bool ends) { parser.feed(part, ends, [](std::string_view) {}); };
    // Four pieces of 65536 make exactly 262144, so the fifth is the one that throws.
    const std::string piece(64 * 1024, 'x');
    std::size_t fed = 0;
    std::size_t mostHeld = 0;
    bool failed = false;
    utf8.feed("data: ", [&](std::string_view text) { lines.feed(text, onLine); });
    try {
        while (fed < 10u * 1024 * 1024) {
            utf8.feed(piece, [&](std::string_view text) { lines.feed(text, onLine); });
            // Reached only when the feed did not throw, so `fed` leaves out the piece that failed.
            fed += piece.size();
            mostHeld = std::max(mostHeld, parser.pendingBytes());
        }
    } catch (const SseStateError &error) {
        failed = true;
        EXPECT_STREQ(error.what(), "SSE event exceeded 262144 bytes");
    }
    EXPECT_TRUE(failed);
    // It fails with the piece that passes the limit, long before the 10 MB are in.
    EXPECT_LE(fed, 262144u);
    EXPECT_LE(mostHeld, 262144u);
    EXPECT_LE(parser.pendingBytes(), 262144u);
}

TEST(SseEventParser, CommentsAndOtherFieldsAreNotKept)
{
    SseEventParser parser(ChatStreamOptions{kChatStreamMaxEventSize});
    const std::string piece(64 * 1024, 'x');
    const auto none = [](std::string_view) { FAIL() << "no event expected"; };
    // "datum: " shares its first three letters with "data", so a parser that decides on the field
    // before it has the whole name would keep this line.
    for (const char *start : {":", "event: ", "id: ", "retry: ", "datum: "}) {
        SCOPED_TRACE(start);
        parser.feed(start, false, none);
        for (int i = 0; i < 160; ++i)  // 10 MiB on one line
            parser.feed(piece, false, none);
        // Ends the open line, so the next start is read as a new line by the same parser.
        parser.feed({}, true, none);
        EXPECT_EQ(parser.pendingBytes(), 0u);
    }
}

TEST(SseEventParser, AFloodOfEmptyDataLinesFails)
{
    // Separators are not data, so the line count keeps such an event bounded.
    std::string body;
    // The data adds up to 0 units here; what passes the limit is the number of lines, 262145
    // against 262144.
    for (int i = 0; i < 262145; ++i)
        body += "data\n";
    EXPECT_EQ(parse(body).error, "SSE event exceeded 262144 bytes");
}
