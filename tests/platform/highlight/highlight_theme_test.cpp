#include "dorvo/highlight/highlight_theme.h"

#include <gtest/gtest.h>

using namespace dorvo::highlight;

namespace {

QColor colourOf(const HighlightTheme &theme, const char *scope)
{
    return theme.format(QString::fromLatin1(scope)).foreground().color();
}

}  // namespace

// Dark+ and Light+ give the main kinds of tokens their own colours, and different colours in
// the two themes.
TEST(HighlightTheme, MainScopesDifferWithinAndBetweenThemes)
{
    const HighlightTheme &dark = HighlightTheme::forDark(true);
    const HighlightTheme &light = HighlightTheme::forDark(false);
    EXPECT_TRUE(dark.isDark());
    EXPECT_FALSE(light.isDark());
    for (const char *scope : {"keyword", "string", "comment", "number", "title.function", "type"}) {
        SCOPED_TRACE(scope);
        EXPECT_TRUE(colourOf(dark, scope).isValid());
        EXPECT_TRUE(colourOf(light, scope).isValid());
        EXPECT_NE(colourOf(dark, scope), colourOf(light, scope));
    }
    for (const HighlightTheme *theme : {&dark, &light}) {
        EXPECT_NE(colourOf(*theme, "keyword"), colourOf(*theme, "string"));
        EXPECT_NE(colourOf(*theme, "keyword"), colourOf(*theme, "comment"));
        EXPECT_NE(colourOf(*theme, "string"), colourOf(*theme, "comment"));
    }
    // The colours the themes are known by.
    EXPECT_EQ(colourOf(dark, "keyword"), QColor(0x56, 0x9C, 0xD6));
    EXPECT_EQ(colourOf(dark, "string"), QColor(0xCE, 0x91, 0x78));
    EXPECT_EQ(colourOf(dark, "comment"), QColor(0x6A, 0x99, 0x55));
    EXPECT_EQ(colourOf(light, "keyword"), QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(colourOf(light, "string"), QColor(0xA3, 0x15, 0x15));
    EXPECT_EQ(colourOf(light, "comment"), QColor(0x00, 0x80, 0x00));
    EXPECT_NE(dark.foreground(), light.foreground());
    EXPECT_NE(dark.background(), light.background());
}

TEST(HighlightTheme, ScopesFallBackToTheirParents)
{
    const HighlightTheme &dark = HighlightTheme::forDark(true);
    EXPECT_EQ(colourOf(dark, "title.function.invoke"), colourOf(dark, "title.function"));
    EXPECT_EQ(colourOf(dark, "title.class.inherited"), colourOf(dark, "title.class"));
    EXPECT_NE(colourOf(dark, "title.class"), colourOf(dark, "title.function"));
    EXPECT_TRUE(dark.format(QStringLiteral("operator")).properties().isEmpty());
    EXPECT_TRUE(dark.format(QString()).properties().isEmpty());
}

// Ranges do not overlap; a nested scope gets its own colour and keeps its parent's elsewhere;
// a scope without colour inherits the colour around it; embedded-language markers and uncoloured
// scopes give no range.
TEST(HighlightTheme, FormatsFlattenNestedSpans)
{
    // `a${b}c` + x: string [0,7) holding subst [2,6); operator [8,9) uncoloured; an embedded
    // language around the whole with a keyword [10,13) inside it.
    const HighlightSpans spans = {
        {0, 13, QStringLiteral("language-javascript"), 0},
        {0, 7, QStringLiteral("hljs-string"), 1},
        {2, 4, QStringLiteral("hljs-subst"), 2},
        {3, 1, QStringLiteral("hljs-operator"), 3},
        {8, 1, QStringLiteral("hljs-operator"), 1},
        {10, 3, QStringLiteral("hljs-keyword"), 1},
    };
    for (const bool isDark : {true, false}) {
        SCOPED_TRACE(isDark ? "dark" : "light");
        const HighlightTheme &theme = HighlightTheme::forDark(isDark);
        const QList<QTextLayout::FormatRange> ranges = highlightFormats(spans, isDark);
        const auto colour = [&](const char *scope) { return colourOf(theme, scope); };
        ASSERT_EQ(ranges.size(), 4);
        EXPECT_EQ(ranges[0].start, 0);
        EXPECT_EQ(ranges[0].length, 2);
        EXPECT_EQ(ranges[0].format.foreground().color(), colour("string"));
        // subst [2,6), its uncoloured operator included.
        EXPECT_EQ(ranges[1].start, 2);
        EXPECT_EQ(ranges[1].length, 4);
        EXPECT_EQ(ranges[1].format.foreground().color(), colour("subst"));
        EXPECT_EQ(ranges[2].start, 6);
        EXPECT_EQ(ranges[2].length, 1);
        EXPECT_EQ(ranges[2].format.foreground().color(), colour("string"));
        EXPECT_EQ(ranges[3].start, 10);
        EXPECT_EQ(ranges[3].length, 3);
        EXPECT_EQ(ranges[3].format.foreground().color(), colour("keyword"));
        for (qsizetype i = 1; i < ranges.size(); ++i)
            EXPECT_GE(ranges[i].start, ranges[i - 1].start + ranges[i - 1].length);
    }
}

// Bold and italic scopes merge with the colour of the scope around them.
TEST(HighlightTheme, StylesMergeWithTheEnclosingColour)
{
    const HighlightSpans spans = {
        {0, 5, QStringLiteral("hljs-string"), 0},
        {1, 3, QStringLiteral("hljs-strong"), 1},
    };
    const QList<QTextLayout::FormatRange> ranges = highlightFormats(spans, false);
    ASSERT_EQ(ranges.size(), 3);
    EXPECT_EQ(ranges[1].start, 1);
    EXPECT_EQ(ranges[1].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(ranges[1].format.foreground().color(), colourOf(HighlightTheme::forDark(false), "string"));
    EXPECT_TRUE(highlightFormats({}, true).isEmpty());
}
