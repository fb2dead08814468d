/*
 * Parses short Markdown texts and checks the events that come back, mostly through a one-line
 * string form instead of event by event. inlineForm walks the top-level blocks in order and wraps
 * each kind of inline content in its own marker, so an expected value shows both the text and how
 * it was classified. The tag test passes a tag finder in the options, while the other tests parse
 * with the defaults. The last two tests are about cost and robustness: a long line of prices has a
 * time limit, and an answer is parsed at every length from empty to complete.
 */
#include <dorvo/markdown/markdown_events.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

namespace dorvo::markdown {
namespace {

// A compact text form of the inline events, "F(..)" for formulas, "T(..)" for tags.
QString inlineForm(const std::vector<TopBlock> &blocks)
{
    QString out;
    for (const TopBlock &block : blocks) {
        for (const Event &event : block) {
            // A code block has its content on its enter event and not in text events: text is the
            // language and extra is the code. A fence marked cpp around "int a;" therefore gives
            // "CODE(cpp|int a;)", and a fence without a language leaves the part before the bar
            // empty.
            if (event.type == Event::Type::EnterBlock && event.kind == std::uint8_t(BlockKind::Code))
                out += QStringLiteral("CODE(") + event.text + QLatin1Char('|') + event.extra + QLatin1Char(')');
            if (event.type != Event::Type::Text)
                continue;
            switch (static_cast<TextKind>(event.kind)) {
            case TextKind::Normal: out += event.text; break;
            case TextKind::Code: out += QStringLiteral("C(") + event.text + QLatin1Char(')'); break;
            case TextKind::Formula:
                // A value of 1 marks a display formula, so "$$x^2$$" gives "D(x^2)" and "$e$"
                // gives "F(e)".
                out += (event.value == 1 ? QStringLiteral("D(") : QStringLiteral("F(")) + event.text + QLatin1Char(')');
                break;
            case TextKind::Image: out += QStringLiteral("I(") + event.text + QLatin1Char('|') + event.extra + QLatin1Char(')'); break;
            case TextKind::Tag: out += QStringLiteral("T(") + event.text + QLatin1Char(')'); break;
            case TextKind::HardBreak: out += QStringLiteral("<br>"); break;
            case TextKind::SoftBreak: out += QLatin1Char('~'); break;
            }
        }
        // The slash ends a top-level block, not a paragraph or cell inside one. Two paragraphs
        // give two slashes, while the cells of a table run together with a single slash at the
        // end.
        out += QLatin1Char('/');
    }
    return out;
}

ParseOptions bracketTags()
{
    ParseOptions options;
    options.findTags = [](QStringView run) {
        std::vector<InlineTag> tags;
        // At least one digit is required between the brackets, so "[see" or "[x]" is no tag. The
        // end offset is exclusive: in "See [1]" the tag runs from 4 to 7 and carries the text "1".
        static const QRegularExpression tag(QStringLiteral("\\[(\\d+)\\]"));
        for (auto it = tag.globalMatch(run); it.hasNext();) {
            const auto match = it.next();
            tags.push_back({match.capturedStart(), match.capturedEnd(), match.captured(1)});
        }
        return tags;
    };
    return options;
}

struct FormulaCase {
    const char *markdown;
    const char *expected;
};

TEST(MarkdownParser, FormulasNeedTightDelimitersAndNoDigitAfterTheClosingOne)
{
    // An opening "$" must not be followed by a space, and a closing one must not have a space
    // before it or a digit after it. In "$5 and $10" the second "$" follows a space, so nothing
    // closes and both prices stay text. In "$x$5" the closer is refused because of the 5.
    const FormulaCase cases[] = {
        {"It costs $5 and $10", "It costs $5 and $10/"},
        {"Euler: $e^{i\\pi}+1=0$.", "Euler: F(e^{i\\pi}+1=0)./"},
        {"$ x$ stays", "$ x$ stays/"},
        {"$x $ stays", "$x $ stays/"},
        {"$x$5 stays", "$x$5 stays/"},
        // The opener keeps looking for a closer that may close, as in pandoc.
        {"$5 and $x$", "F(5 and $x)/"},
        {"$ x$ and $y$", "$ x$ and F(y)/"},
        {"prices $5, $10 and $20 today", "prices $5, $10 and $20 today/"},
        {"$1, $2, $3 and $x$ here", "F(1, $2, $3 and $x) here/"},
        {"| $5 | $x$ |\n|---|---|\n| $6 | $10 |", "$5F(x)$6$10/"},
        {"$$x^2$$ and $$ y $$", "D(x^2) and D(y)/"},
        {"$$\nx^2\n$$", "D(x^2)/"},
        {"`$x$` is code", "C($x$) is code/"},
        {"a \\$x$ b", "a $x$ b/"},
        {"**$a$** and $b$", "F(a) and F(b)/"},
        // md4c ends a formula whose opening "$" an autolink took: the text stays as written.
        {"ftp://a.test$n $y$", "ftp://a.test$n $y$/"},
        {"$^$\n\nftp://a.test$n $y$", "F(^)/ftp://a.test$n $y$/"},
    };
    for (const FormulaCase &c : cases)
        EXPECT_EQ(inlineForm(parseMarkdown(QString::fromUtf8(c.markdown))), QString::fromUtf8(c.expected)) << c.markdown;
}

TEST(MarkdownParser, TagsAreFoundInTextButNeverInCodeOrLinks)
{
    const FormulaCase cases[] = {
        {"See [1] and [2].", "See T(1) and T(2)./"},
        {"`[3]` is code", "C([3]) is code/"},
        {"```\n[4]\n```", "CODE(|[4])/"},
        {"    [5] indented code", "CODE(|[5] indented code)/"},
        {"[see [6]](https://example.test)", "see [6]/"},
        {"*[7]* in emphasis", "T(7) in emphasis/"},
    };
    for (const FormulaCase &c : cases)
        EXPECT_EQ(inlineForm(parseMarkdown(QString::fromUtf8(c.markdown), bracketTags())), QString::fromUtf8(c.expected))
            << c.markdown;
}

TEST(MarkdownParser, RawHtmlIsTextAndEntitiesAreDecoded)
{
    EXPECT_EQ(inlineForm(parseMarkdown(QStringLiteral("<b>bold</b> &amp; &#x41; &unknownname;"))),
              QStringLiteral("<b>bold</b> & A &unknownname;/"));
    // The line ends inside the HTML block arrive as soft breaks, hence the two "~" in the expected
    // text.
    EXPECT_EQ(inlineForm(parseMarkdown(QStringLiteral("<div>\nblock\n</div>"))), QStringLiteral("<div>~block~</div>/"));
}

TEST(MarkdownParser, ImagesCarryUrlAndAlternativeText)
{
    // Emphasis inside the alternative text is flattened: "a *cat*" is reported as "a cat".
    EXPECT_EQ(inlineForm(parseMarkdown(QStringLiteral("![a *cat*](https://example.test/cat.png) seen"))),
              QStringLiteral("I(https://example.test/cat.png|a cat) seen/"));
}

TEST(MarkdownParser, TopLevelBlocksAreSplit)
{
    const auto blocks = parseMarkdown(QStringLiteral("# Title\n\npara\n\n- a\n- b\n\n| x | y |\n|---|--:|\n| 1 | 2 |\n\n```cpp\nint a;\n```"));
    ASSERT_EQ(blocks.size(), 5U);
    // The first event of a top block is the one that enters it, so its kind tells what the block
    // is; for a heading, value is the level.
    EXPECT_EQ(blocks[0].front().kind, std::uint8_t(BlockKind::Heading));
    EXPECT_EQ(blocks[0].front().value, 1);
    EXPECT_EQ(blocks[2].front().kind, std::uint8_t(BlockKind::BulletList));
    EXPECT_EQ(blocks[3].front().kind, std::uint8_t(BlockKind::Table));
    EXPECT_EQ(inlineForm({blocks[4]}), QStringLiteral("CODE(cpp|int a;)/"));
}

// A link cut off in the middle of its URL is what a half-streamed answer looks like; md4c 0.4.8
// reads past the given length there unless the text is NUL-terminated (the fuzz target checks the
// reads under AddressSanitizer; here every prefix must parse to plain text without harm).
// A line of prices is settled in one more parse, not one parse per price.
TEST(MarkdownParser, ManyPricesStayTextQuickly)
{
    QString prices;
    for (int i = 1; i <= 2000; ++i)
        prices += QStringLiteral("$%1, ").arg(i);
    QElapsedTimer timer;
    timer.start();
    // The paragraph loses its trailing space, so the expected text is trimmed too. No formula
    // forms because each later "$" has a space before it.
    EXPECT_EQ(inlineForm(parseMarkdown(prices)), prices.trimmed() + QLatin1Char('/'));
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(MarkdownParser, TruncatedLinksParseAsText)
{
    const QString answer = QStringLiteral("Read [the guide](https://example.test/guide \"Guide\") and ![img](https://x");
    // The results are dropped on purpose: this loop can fail only by crashing or hanging. It
    // starts with the empty text and ends with the whole answer.
    for (qsizetype n = 0; n <= answer.size(); ++n)
        parseMarkdown(answer.left(n));
    EXPECT_EQ(inlineForm(parseMarkdown(QStringLiteral("[a](https://x"))), QStringLiteral("[a](https://x/"));
    EXPECT_EQ(inlineForm(parseMarkdown(QStringLiteral("[a]("))), QStringLiteral("[a](/"));
}

}  // namespace
}  // namespace dorvo::markdown
