/*
 * Pins down the two forms in which an answer written in Markdown reaches the clipboard: plain text
 * and HTML. Most of it is tables that give a Markdown input and the exact output expected, blanks
 * and line breaks included. A last test feeds the plain text renderer its visits by hand, without
 * a parser, and so shows the raw buffer before the clean-up that markdownToPlainText does. A
 * change to a rule usually touches several rows, since lists, links and spacing affect each other.
 */
#include <dorvo/chat/answer/copy/plain_text.h>

#include <gtest/gtest.h>

namespace dorvo::chat::answer {
namespace {

struct Case {
    const char *name;
    const char *markdown;
    const char *plain;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class PlainText : public ::testing::TestWithParam<Case> {};

// Compares the whole output, so a stray blank or line break fails a row as much as a wrong word
// does.
TEST_P(PlainText, FollowsTheRulesOfTheCopy)
{
    const Case &c = GetParam();
    EXPECT_EQ(markdownToPlainText(QString::fromUtf8(c.markdown)).toStdString(), c.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlainText,
    ::testing::Values(
        Case{"paragraphs", "First line\nsecond line\n\nNext paragraph", "First line\nsecond line\n\nNext paragraph"},
        Case{"crlf", "a\r\nb\r\n\r\nc\rd", "a\nb\n\nc\nd"},
        Case{"hard_break", "a  \nb", "a\nb"},
        Case{"heading", "# Title\n\nText\n\n### Sub\nMore", "Title\n\nText\n\nSub\n\nMore"},
        Case{"emphasis", "Some **bold**, *italic* and `a<b` code", "Some bold, italic and a<b code"},
        Case{"bullets", "- a\n- b\n* c", "- a\n- b\n\n- c"},
        Case{"loose_list", "- a\n\n- b", "- a\n- b"},
        Case{"ordered_counts_from_one", "3. x\n4. y\n10. z", "1. x\n2. y\n3. z"},
        Case{"nested", "- a\n  - b\n  - c\n- d", "- a\n  - b\n  - c\n\n- d"},
        Case{"nested_ordered_in_bullets", "1. one\n   - x\n     1. deep\n2. two",
             "1. one\n  - x\n    1. deep\n\n2. two"},
        Case{"item_with_two_paragraphs", "- first\n\n  second\n- next", "- first\nsecond\n- next"},
        Case{"item_with_code", "- run\n\n  ```\n  make\n  ```\n- done", "- run\nmake\n\n- done"},
        Case{"task_list", "- [ ] open\n- [x] done\n- plain", "- [ ] open\n- [x] done\n- plain"},
        Case{"table", "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |", "a | b | \n1 | 2 | \n3 | 4 |"},
        Case{"table_after_text", "Data:\n\n| k |\n|---|\n| v |\n\nEnd", "Data:\n\nk | \nv | \n\nEnd"},
        Case{"fenced_code", "Before\n\n```js\nlet a = 1;\nlet b = a < 2;\n```\n\nAfter",
             "Before\n\nlet a = 1;\nlet b = a < 2;\n\nAfter"},
        Case{"link_with_other_text", "See [the site](https://example.com/a).", "See the site (https://example.com/a)."},
        Case{"link_text_equals_url", "[https://example.com](https://example.com)", "https://example.com"},
        Case{"autolink_url", "Go to https://example.com now", "Go to https://example.com now"},
        Case{"autolink_www", "Visit www.example.com", "Visit www.example.com (http://www.example.com)"},
        Case{"autolink_mail", "Write to a@b.de", "Write to a@b.de (mailto:a@b.de)"},
        Case{"angle_autolink", "<https://x.test/p>", "https://x.test/p"},
        Case{"image", "![Chart](https://x.test/c.png)", "[Image: Chart] (https://x.test/c.png)"},
        Case{"image_without_alt", "![](https://x.test/c.png)", "[Image: image] (https://x.test/c.png)"},
        Case{"image_without_source", "![Chart]()", "[Image: Chart]"},
        Case{"image_in_link", "[![logo](https://x.test/l.png)](https://x.test)",
             "[Image: logo] (https://x.test/l.png) (https://x.test)"},
        Case{"footnotes", "Fact[^src] and more[^2].\n\n[^2]: Second.\n[^src]: First note.",
             "Fact[1] and more[2].\n\n1. First note.\n2. Second."},
        Case{"unused_footnote_is_dropped", "Text\n\n[^x]: never cited", "Text"},
        Case{"blockquote", "> Quoted\n> text\n\nAfter", "» Quoted\ntext\n\nAfter"},
        Case{"rule", "a\n\n---\n\nb", "a\n\n---\n\nb"},
        Case{"strike_through", "~~old~~ new and ~gone~", "old new and gone"},
        Case{"inline_html_kept_as_written", "a <b>bold</b> <span>word</span>", "a <b>bold</b> <span>word</span>"},
        Case{"html_block_kept_as_written", "<div>\nraw\n</div>\n\ntext", "<div>\nraw\n</div>\ntext"},
        Case{"entities", "AT&amp;T &lt;tag&gt; &quot;q&quot; &#39;s&#39;", "AT&T <tag> \"q\" 's'"},
        Case{"escaped_entity_is_decoded_twice", "&amp;lt;b&amp;gt; &amp;amp;", "<b> &"},
        Case{"many_breaks_collapse", "a\n\n\n\n\nb", "a\n\nb"},
        Case{"surrounding_white_space", "  \n\n  text  \n\n", "text"},
        Case{"empty", "", ""}));

// The same idea as Case, with the HTML in place of the plain text.
struct HtmlCase {
    const char *name;
    const char *markdown;
    const char *html;
};

void PrintTo(const HtmlCase &c, std::ostream *out)
{
    *out << c.name;
}

class Html : public ::testing::TestWithParam<HtmlCase> {};

// The result is compared as text and not as a document, so the order of attributes and the line
// breaks between tags count too.
TEST_P(Html, IsTheRichFormOfTheAnswer)
{
    const HtmlCase &c = GetParam();
    EXPECT_EQ(markdownToHtml(QString::fromUtf8(c.markdown)).toStdString(), c.html);
}

// Special characters in text are escaped, quotes included, while HTML written in the answer passes
// through unchanged. Strike-through, autolinks, tables and task lists work besides the basic
// Markdown. An empty answer gives a single line break here, whereas the plain text form gives an
// empty string.
INSTANTIATE_TEST_SUITE_P(
    Table, Html,
    ::testing::Values(
        HtmlCase{"text_is_escaped", "1 < 2 & \"3\"", "<p>1 &lt; 2 &amp; &quot;3&quot;</p>\n"},
        HtmlCase{"inline_html_kept", "a <b>bold</b>", "<p>a <b>bold</b></p>\n"},
        HtmlCase{"strike_through", "~~x~~", "<p><del>x</del></p>\n"},
        HtmlCase{"autolinks", "www.x.test a@b.de",
                 "<p><a href=\"http://www.x.test\">www.x.test</a> <a href=\"mailto:a@b.de\">a@b.de</a></p>\n"},
        HtmlCase{"table", "| a |\n|---|\n| 1 |",
                 "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>1</td>\n</tr>\n</tbody>\n"
                 "</table>\n"},
        HtmlCase{"task_list", "- [x] done",
                 "<ul>\n<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> done</li>\n</ul>\n"},
        HtmlCase{"fenced_code", "```js\nx < 1\n```", "<pre><code class=\"language-js\">x &lt; 1\n</code></pre>\n"},
        HtmlCase{"empty", "", "\n"}));

TEST(Html, HasTheFootnotesAfterTheText)
{
    const QString html = markdownToHtml(QStringLiteral("Fact[^a].\n\n[^a]: Note."));
    // The attributes that follow href are left open, so the check holds on to the start of the
    // tag.
    EXPECT_TRUE(html.contains(QStringLiteral("<sup class=\"footnote-ref\"><a href=\"#fn-a\""))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<section class=\"footnotes\""))) << html.toStdString();
    // The section with the notes has to be the last thing in the output.
    EXPECT_TRUE(html.endsWith(QStringLiteral("</section>\n"))) << html.toStdString();
}

// The order of the calls is that of a walk through a document: start, content, end, with inner
// elements closed before outer ones.
TEST(PlainTextRenderer, WritesWhatTheVisitsSay)
{
    // The rules themselves, without a parser: an ordered list inside a bullet list, a link whose
    // text differs from its target, a table cell.
    PlainTextRenderer renderer;
    renderer.visitElementStart(QStringLiteral("ul"), {});
    renderer.visitElementStart(QStringLiteral("li"), {});
    renderer.visitText(QStringLiteral("top"));
    // A list that starts inside an open item moves to a new line and is indented by two blanks.
    renderer.visitElementStart(QStringLiteral("ol"), {});
    renderer.visitElementStart(QStringLiteral("li"), {});
    renderer.visitElementStart(QStringLiteral("a"), {{QStringLiteral("href"), QStringLiteral("https://x.test")}});
    renderer.visitText(QStringLiteral("link"));
    renderer.visitElementEnd(QStringLiteral("a"), {{QStringLiteral("href"), QStringLiteral("https://x.test")}},
                             QStringLiteral("link"));
    renderer.visitElementEnd(QStringLiteral("li"), {}, {});
    // An empty item still takes a number, which gives the line "  2. ".
    renderer.visitElementStart(QStringLiteral("li"), {});
    renderer.visitElementEnd(QStringLiteral("li"), {}, {});
    renderer.visitElementEnd(QStringLiteral("ol"), {}, {});
    renderer.visitElementEnd(QStringLiteral("li"), {}, {});
    renderer.visitElementEnd(QStringLiteral("ul"), {}, {});
    // A cell end writes its separator even with no table around it, so the renderer does not check
    // how elements are nested.
    renderer.visitElementEnd(QStringLiteral("td"), {}, {});
    renderer.visitElementEnd(QStringLiteral("section"), {}, {});
    // The run of line breaks and the one at the end are still here: collapsing and trimming are
    // not part of the renderer's own buffer.
    EXPECT_EQ(renderer.buffer().toStdString(), "- top\n  1. link (https://x.test)\n  2. \n\n\n | \n");
}

}  // namespace
}  // namespace dorvo::chat::answer
