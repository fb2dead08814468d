#include "dorvo/highlight/highlight_span.h"

#include <gtest/gtest.h>

using namespace dorvo::highlight;

TEST(HighlightSpans, ReadsNestedSpansAndEntities)
{
    const QString code = QStringLiteral("a = `<${b}>` & 'ü'");
    const QString html = QStringLiteral(
        "a = <span class=\"hljs-string\">`&lt;<span class=\"hljs-subst\">${b}</span>&gt;`</span> &amp; "
        "<span class=\"hljs-string\">&#x27;ü&#x27;</span>");
    const std::optional<HighlightSpans> spans = spansFromHtml(html, code);
    ASSERT_TRUE(spans.has_value());
    const HighlightSpans expected = {
        {4, 8, QStringLiteral("hljs-string"), 0},
        {6, 4, QStringLiteral("hljs-subst"), 1},
        {15, 3, QStringLiteral("hljs-string"), 0},
    };
    EXPECT_EQ(*spans, expected);
    EXPECT_EQ(spansToHtml(*spans, code), html);
}

// Offsets count UTF-16 code units, as QString and QTextCursor do: a character outside the
// Basic Multilingual Plane takes two.
TEST(HighlightSpans, OffsetsCountUtf16Units)
{
    const QString code = QStringLiteral("\"😀\" x");
    const QString html = QStringLiteral("<span class=\"hljs-string\">&quot;😀&quot;</span> x");
    const std::optional<HighlightSpans> spans = spansFromHtml(html, code);
    ASSERT_TRUE(spans.has_value());
    ASSERT_EQ(spans->size(), 1);
    EXPECT_EQ(spans->first().offset, 0);
    EXPECT_EQ(spans->first().length, 4);
    EXPECT_EQ(spansToHtml(*spans, code), html);
}

// Empty spans and spans that share their start with the span around them keep their nesting.
TEST(HighlightSpans, KeepsEmptyAndCoincidentSpans)
{
    const QString code = QStringLiteral("ab");
    const QString html = QStringLiteral(
        "<span class=\"hljs-a\"><span class=\"hljs-b\">a</span><span class=\"hljs-c\"></span></span>b");
    const std::optional<HighlightSpans> spans = spansFromHtml(html, code);
    ASSERT_TRUE(spans.has_value());
    const HighlightSpans expected = {
        {0, 1, QStringLiteral("hljs-a"), 0},
        {0, 1, QStringLiteral("hljs-b"), 1},
        {1, 0, QStringLiteral("hljs-c"), 1},
    };
    EXPECT_EQ(*spans, expected);
    EXPECT_EQ(spansToHtml(*spans, code), html);
}

// HTML that is not highlight.js's output for this code gives no spans, never offsets past it.
TEST(HighlightSpans, RefusesHtmlThatDoesNotFitTheCode)
{
    const struct {
        const char *html;
        const char *code;
    } cases[] = {
        {"abc", "ab"},                                          // longer than the code
        {"ab", "abc"},                                          // shorter
        {"a<b>c</b>", "ac"},                                    // another element
        {"<span class=\"hljs-x\">a", "a"},                      // not closed
        {"a</span>", "a"},                                      // closed but never opened
        {"&nbsp;", "\xc2\xa0"},                                  // an entity highlight.js never writes
        {"&amp", "&"},                                          // a cut entity
        {"<span class=\"hljs-x\"", "a"},                        // a cut tag
        {"x", "y"},                                             // other text
    };
    for (const auto &c : cases)
        EXPECT_FALSE(spansFromHtml(QString::fromUtf8(c.html), QString::fromUtf8(c.code)).has_value()) << c.html;
}

TEST(HighlightSpans, ScopeOfClasses)
{
    const struct {
        const char *classes;
        const char *scope;
    } cases[] = {
        {"hljs-keyword", "keyword"},
        {"hljs-title function_", "title.function"},
        {"hljs-title class_ inherited__", "title.class.inherited"},
        {"hljs-char escape_", "char.escape"},
        {"hljs-built_in", "built_in"},
        {"language-css", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scopeOfClasses(QString::fromUtf8(c.classes)), QString::fromUtf8(c.scope)) << c.classes;
}
