/*
 * Checks the rewriting an answer's Markdown goes through before it is rendered. A table of inputs
 * and results covers the single rules: link titles, reference links, lines made of links only, and
 * white space at the ends. Two tests put a time limit on long inputs, and one compares the
 * links-only rule with a regular expression run by Qt. The function under test takes a whole text
 * and returns a whole text, so the tests depend on no shared state or order.
 */
#include <dorvo/chat/answer/text/normalize_answer_markdown.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

namespace dorvo::chat {
namespace {

struct Case {
    const char *name;
    const char16_t *input;
    const char16_t *expected;
};

TEST(NormalizeAnswerMarkdown, RewritesWhatTheRendererCannotRead)
{
    // Some results come from two rules together. Removing a definition leaves its line end behind,
    // so "[unused]" in the middle of a text turns into an empty line, whereas behind the last
    // paragraph the leftover line breaks are trimmed away. In the case of three lines only the
    // breaks between them double; the spaces around "[c](z)" stay.
    const Case cases[] = {
        {"link title in double quotes", u"See [docs](https://d.test/a \"The docs\") now.", u"See [docs](https://d.test/a) now."},
        {"link title in single quotes", u"See [docs](https://d.test/a 'The docs') now.", u"See [docs](https://d.test/a) now."},
        {"image title", u"![chart](https://d.test/c.png \"Chart\")", u"![chart](https://d.test/c.png)"},
        {"image title in single quotes is not an image rule, but the link rule takes it",
         u"![chart](https://d.test/c.png 'Chart')", u"![chart](https://d.test/c.png)"},
        {"title after a non-breaking space (ECMAScript white space)", u"[a](https://d.test\u00A0\"T\")", u"[a](https://d.test)"},
        {"reference link, label without regard to case, definition removed",
         u"See [the docs][Docs].\n\n[docs]: https://d.test \"Doc\"", u"See [the docs](https://d.test)."},
        {"reference without definition stays", u"Keep [this][nowhere] as it is.", u"Keep [this][nowhere] as it is."},
        {"a later definition replaces an earlier one", u"[x][k]\n[k]: https://one.test\n[k]: https://two.test",
         u"[x](https://two.test)"},
        {"a definition is removed even when nothing refers to it", u"Text\n[unused]: https://u.test\nmore",
         u"Text\n\nmore"},
        {"a definition must start its line", u"see [a]: https://x.test", u"see [a]: https://x.test"},
        {"lines start after a carriage return too (ECMAScript multi-line)",
         u"text\r[d]: https://d.test\r\nmore [x][d]", u"text\r\nmore [x](https://d.test)"},
        {"two lines of links only are separated", u"[a](https://a.test)\n[b](https://b.test)",
         u"[a](https://a.test)\n\n[b](https://b.test)"},
        {"three such lines, several links a line", u"[a](x) [b](y)\n  [c](z)  \n[d](w)", u"[a](x) [b](y)\n\n  [c](z)  \n\n[d](w)"},
        {"a line with a link and words gets no empty line", u"[a](https://a.test) and text\n[b](https://b.test)",
         u"[a](https://a.test) and text\n[b](https://b.test)"},
        {"images are not lines of links", u"![a](x)\n![b](y)", u"![a](x)\n![b](y)"},
        {"white space at both ends is removed", u" \n\u00A0\u3000Hello\u2028 \n\uFEFF", u"Hello"},
        {"an empty answer stays empty", u"", u""},
    };
    // EXPECT goes on after a failure, so one run reports every broken row by its name.
    for (const Case &c : cases)
        EXPECT_EQ(normalizeAnswerMarkdown(QString::fromUtf16(c.input)), QString::fromUtf16(c.expected)) << c.name;
}

QString adjacentLinks(int count)
{
    QString line;
    // Both %1 places take the same number, so each link has its own label and target.
    for (int i = 0; i < count; ++i)
        line += QStringLiteral("[link %1](https://example.test/page/%1)").arg(i);
    return line;
}

// A backtracking engine needs exponential time on such a line (minutes at about thirty links).
TEST(NormalizeAnswerMarkdown, ALineOfTwoHundredAdjacentLinksIsFast)
{
    const QString line = adjacentLinks(200);
    QElapsedTimer timer;
    timer.start();
    // Both lines consist of links only, so exactly one empty line is put between them.
    EXPECT_EQ(normalizeAnswerMarkdown(line + QStringLiteral("\n[z](https://z.test)")),
              line + QStringLiteral("\n\n[z](https://z.test)"));
    // Words after the last link make the first line ordinary text, and nothing changes.
    EXPECT_EQ(normalizeAnswerMarkdown(line + QStringLiteral(" and words\n[z](https://z.test)")),
              line + QStringLiteral(" and words\n[z](https://z.test)"));
    // The extra ")" still counts as links only, since a target may contain parentheses: the last
    // one is read as ".../page/199)".
    EXPECT_EQ(normalizeAnswerMarkdown(line + QStringLiteral(")\n[z](https://z.test)")),
              line + QStringLiteral(")\n\n[z](https://z.test)"));
    // Generous for a loaded machine; the backtracking form does not end in minutes.
    EXPECT_LT(timer.elapsed(), 2000);
}

// The same verdicts as the rule's own expression, run by a backtracking engine on lines short
// enough for it.
TEST(NormalizeAnswerMarkdown, LinesOfLinksAreJudgedAsTheBacktrackingExpressionDoes)
{
    // The ECMAScript white space is spelt out because `\s` in QRegularExpression covers a
    // different set; it leaves out U+FEFF, for one.
    const QString space = QStringLiteral("[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]");
    // Drops the opening "[" of the class above and puts "[^" in its place, so the two sets are
    // exact complements.
    const QString nonSpace = QStringLiteral("[^") + space.mid(1);
    // A target may contain ")" and "[", so "[a](b)[c](d)" matches as two links or as one with the
    // target "b)[c](d". Such choices multiply with each further link, which is why the lines below
    // are short.
    const QRegularExpression rule(QStringLiteral("^%1*(\\[([^\\]]+)\\]\\((%2+)\\)%1*)+%1*$").arg(space, nonSpace));
    // An invalid expression matches nothing, and every line would then be judged as text. ASSERT
    // stops the test before that.
    ASSERT_TRUE(rule.isValid());
    const QStringList lines{
        adjacentLinks(3),
        adjacentLinks(4) + QStringLiteral(" x"),
        QStringLiteral("[a](b) [c](d)"),
        QStringLiteral("[a](b)[c](d e)"),
        QStringLiteral("[a](b))"),
        QStringLiteral("[a](b(c))"),
        QStringLiteral("[a]((b)"),
        QStringLiteral("[a](b)\u00A0[c](d)"),
        QStringLiteral("[](b)"),
        QStringLiteral("[a]()"),
        QStringLiteral("[a](b)[c]"),
        QStringLiteral("[[a](b)"),
        QStringLiteral("[a]](b)"),
        QStringLiteral("[a\n](b)"),
        QStringLiteral("text"),
    };
    for (const QString &line : lines) {
        // The second line is always a lone link, so an empty line in the result depends on `line`
        // alone. "[a](b(c))" passes with the target "b(c)", while "[a](b)[c](d e)" does not, as a
        // target has no white space.
        const bool linksOnly = rule.match(line).hasMatch();
        const QString expected = linksOnly ? line + QStringLiteral("\n\n[z](y)") : line + QStringLiteral("\n[z](y)");
        if (line.contains(QLatin1Char('\n')))
            continue;  // split into two lines by the rule itself
        EXPECT_EQ(normalizeAnswerMarkdown(line + QStringLiteral("\n[z](y)")), expected) << line.toStdString();
    }
}

TEST(NormalizeAnswerMarkdown, ManyLinesThatLookLikeDefinitionsStayLinear)
{
    // No line has a closing bracket. A label search that runs across line ends and starts anew at
    // each "[" would read the rest of the text 5000 times.
    QString text;
    for (int i = 0; i < 5000; ++i)
        text += QStringLiteral("[not a definition %1\n").arg(i);
    QElapsedTimer timer;
    timer.start();
    // Only the line break after the last line goes, as white space at the end.
    EXPECT_EQ(normalizeAnswerMarkdown(text), text.trimmed());
    EXPECT_LT(timer.elapsed(), 2000);
}

}  // namespace
}  // namespace dorvo::chat
