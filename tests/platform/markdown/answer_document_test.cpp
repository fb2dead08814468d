#include <dorvo/markdown/answer_document.h>

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace dorvo::markdown {
namespace {

const QString kSample = QStringLiteral(
    "# Setting up\n"
    "Intro with **bold**, *emphasis*, ~~gone~~, `code` and a [link](https://example.test/a) [1].\n"
    "A lazy second line.\n"
    "\n"
    "Sub heading\n"
    "-----------\n"
    "\n"
    "1. first\n"
    "2. second with $x^2$\n"
    "   - nested [2]\n"
    "   - [x] done task\n"
    "\n"
    "3. loose third\n"
    "\n"
    "> quoted *text*\n"
    "continued lazily\n"
    "\n"
    "| Name | Value |\n"
    "|:-----|------:|\n"
    "| a | $5 |\n"
    "| b | ![pic](https://example.test/p.png) |\n"
    "\n"
    "---\n"
    "\n"
    "```python\n"
    "print('hi')\n"
    "\n"
    "x = [3]\n"
    "```\n"
    "\n"
    "$$\n"
    "\\int_0^1 x\\,dx\n"
    "$$\n"    "\n"
    "- item with $$a^2$$ displayed and text after\n"
    "- $$b$$\n"
    "2. numbered $$c$$\n"
    "\n"
    "***\n"
    "Last words  \n"
    "after a hard break, and [shortcut] that a later definition turns into a link.\n"
    "\n"
    "[shortcut]: https://example.test/s 'Single quotes'\n");

ParseOptions documentBracketTags()
{
    ParseOptions options;
    options.findTags = [](QStringView run) {
        std::vector<InlineTag> tags;
        for (qsizetype i = 0; i < run.size(); ++i) {
            if (run.at(i) != QLatin1Char('['))
                continue;
            qsizetype j = i + 1;
            while (j < run.size() && run.at(j).isDigit())
                ++j;
            if (j > i + 1 && j < run.size() && run.at(j) == QLatin1Char(']'))
                tags.push_back({i, j + 1, run.mid(i + 1, j - i - 1).toString()});
        }
        return tags;
    };
    return options;
}

QString renderFromScratch(const QString &markdown)
{
    QTextDocument document;
    AnswerDocument answer(&document, defaultAnswerBuilders({}), {}, documentBracketTags());
    answer.render(markdown);
    return dumpDocument(document);
}

// Streaming: every prefix rendered on top of the previous one looks exactly like the prefix
// rendered into an empty document (setext underlines, lazy lines, loose lists, tables that gain
// their delimiter row, fences that close, formulas that close, a definition that changes a block
// far before it).
TEST(AnswerDocument, RenderingChunkByChunkEqualsRenderingFromScratch)
{
    for (const int step : {1, 7}) {
        QTextDocument document;
        AnswerDocument answer(&document, defaultAnswerBuilders({}), {}, documentBracketTags());
        for (qsizetype n = 0; n <= kSample.size(); n += step) {
            const QString prefix = kSample.left(n);
            answer.render(prefix);
            ASSERT_EQ(dumpDocument(document).toStdString(), renderFromScratch(prefix).toStdString()) << "prefix of " << n << " characters";
        }
        answer.render(kSample);
        EXPECT_EQ(dumpDocument(document).toStdString(), renderFromScratch(kSample).toStdString());
    }
}

TEST(AnswerDocument, ShrinkingAndChangedTextsAlsoMatchAFreshRender)
{
    QTextDocument document;
    AnswerDocument answer(&document, defaultAnswerBuilders({}), {}, documentBracketTags());
    answer.render(kSample);
    // Normalising a longer text can change lines before the end (an empty line between two
    // lines of links disappears once the second line gets more words).
    const QString changed = QStringLiteral("[a](https://a.test)\n[b](https://b.test) and more\n\n```\ncode\n```");
    answer.render(changed);
    EXPECT_EQ(dumpDocument(document).toStdString(), renderFromScratch(changed).toStdString());
    answer.render(QStringLiteral("short"));
    EXPECT_EQ(dumpDocument(document).toStdString(), renderFromScratch(QStringLiteral("short")).toStdString());
    answer.render(QString());
    EXPECT_EQ(dumpDocument(document).toStdString(), renderFromScratch(QString()).toStdString());
}

TEST(AnswerDocument, OnlyTheOpenLastBlockIsWrittenAgainWhileStreaming)
{
    QTextDocument document;
    AnswerDocument answer(&document, defaultAnswerBuilders({}), {}, documentBracketTags());
    answer.render(QStringLiteral("# Title\n\nFirst paragraph.\n\n| a |\n|---|\n| 1 |\n\nThe last one grows"));
    EXPECT_EQ(answer.lastWrittenBlocks(), 4);
    const QTextBlock title = document.firstBlock();
    const int lastStart = document.lastBlock().position();
    // The document reports (and its layout redoes) only the changed range; a document tells only
    // once it has a layout, as a view's has.
    document.documentLayout();
    int firstChanged = -1;
    QObject::connect(&document, &QTextDocument::contentsChange, [&](int position, int, int) {
        if (firstChanged < 0 || position < firstChanged)
            firstChanged = position;
    });
    answer.render(QStringLiteral("# Title\n\nFirst paragraph.\n\n| a |\n|---|\n| 1 |\n\nThe last one grows and grows"));
    EXPECT_EQ(answer.lastWrittenBlocks(), 1);
    // From the last block's opening break on (its format is set again there).
    EXPECT_GE(firstChanged, lastStart - 1);
    // The finished blocks are the very same blocks of the document, not copies.
    EXPECT_EQ(document.firstBlock(), title);
    EXPECT_EQ(document.firstBlock().text(), QStringLiteral("Title"));
    answer.render(QStringLiteral("# Title\n\nFirst paragraph.\n\n| a |\n|---|\n| 1 |\n\nThe last one grows and grows"));
    EXPECT_EQ(answer.lastWrittenBlocks(), 0);
}

TEST(AnswerDocument, BuildersReceiveEveryElementWithItsSource)
{
    QStringList calls;
    AnswerBuilders builders = defaultAnswerBuilders({});
    builders.link = [&](const QString &url, const QTextCharFormat &base) {
        calls << QStringLiteral("link ") + url;
        return base;
    };
    builders.citationTag = [&](QTextCursor &cursor, const QString &number, const QTextCharFormat &) {
        calls << QStringLiteral("tag ") + number;
        cursor.insertText(QStringLiteral("<chip>"));
    };
    builders.codeBlock = [&](QTextCursor &cursor, const CodeBlock &code) {
        calls << QStringLiteral("code ") + code.language + QLatin1Char('|') + code.code + QLatin1Char('|')
                + (code.key == codeBlockKey(code.language, code.code) ? QStringLiteral("key") : QStringLiteral("no key"));
        cursor.insertText(QStringLiteral("<code>"));
        return false;
    };
    builders.image = [&](QTextCursor &, const Image &image, const QTextCharFormat &) {
        calls << QStringLiteral("image ") + image.url + QLatin1Char('|') + image.alt;
    };
    builders.formula = [&](QTextCursor &, const Formula &formula, const QTextCharFormat &) {
        calls << QStringLiteral("formula ") + formula.tex + (formula.display ? QStringLiteral(" display") : QString());
    };
    QTextDocument document;
    AnswerDocument answer(&document, builders, {}, documentBracketTags());
    answer.render(QStringLiteral("See [docs](https://example.test) [12] and $a+b$.\n\n![chart](https://example.test/c.png)\n\n"
                                 "```js\nlet a;\n```\n\n$$E=mc^2$$\n\nend"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("link https://example.test"), QStringLiteral("tag 12"),
                                  QStringLiteral("formula a+b"), QStringLiteral("image https://example.test/c.png|chart"),
                                  QStringLiteral("code js|let a;|key"), QStringLiteral("formula E=mc^2 display")}));
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("See docs <chip> and")));
    // The display formula's builder wrote nothing: its centred block stays empty.
    EXPECT_TRUE(document.toPlainText().endsWith(QStringLiteral("<code>\n\nend")));
}

// A result that arrives later (a formula's picture, highlighted code) is applied in place to the
// blocks that hold its key: the blocks before and after them keep their layout, and the
// document ends up as a render from scratch with the result at hand.
TEST(AnswerDocument, InPlaceEditsTouchOnlyTheBlocksHoldingTheKey)
{
    QHash<QString, QString> pictures;
    AnswerBuilders builders = defaultAnswerBuilders({});
    builders.formula = [&](QTextCursor &cursor, const Formula &formula, const QTextCharFormat &format) {
        QTextCharFormat marked = format;
        marked.setProperty(kAnswerKeyProperty, formula.key);
        cursor.insertText(pictures.value(formula.key, formula.tex), marked);
    };
    const QString text = QStringLiteral("Intro\n\nArea: $\\pi r^2$ here\n\nMiddle\n\nAgain $\\pi r^2$.\n\n```\ncode\n```\n\nOutro");
    const QString key = formulaKey(QStringLiteral("\\pi r^2"), false);
    QTextDocument document;
    AnswerDocument answer(&document, builders);
    answer.render(text);
    const QTextBlock middle = document.findBlock(answer.blockRange(2).first + 1);
    const QTextBlock outro = document.lastBlock();
    QList<int> changed;
    QObject::connect(&answer, &AnswerDocument::changed, [&](int first) { changed.append(first); });

    pictures.insert(key, QStringLiteral("<p>"));
    answer.editInPlace(key, [&](QTextCursor &cursor, int from, int to) {
        for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().property(kAnswerKeyProperty).toString() != key)
                    continue;
                cursor.setPosition(it.fragment().position());
                cursor.setPosition(it.fragment().position() + it.fragment().length(), QTextCursor::KeepAnchor);
                cursor.insertText(QStringLiteral("<p>"), it.fragment().charFormat());
                break;
            }
        }
    });
    EXPECT_EQ(answer.lastWrittenBlocks(), 2);
    EXPECT_EQ(changed, QList<int>{1});
    // The untouched blocks are the same objects, so they were not laid out again.
    EXPECT_EQ(document.findBlock(answer.blockRange(2).first + 1), middle);
    EXPECT_EQ(document.lastBlock(), outro);
    QTextDocument fresh;
    AnswerDocument scratch(&fresh, builders);
    scratch.render(text);
    EXPECT_EQ(dumpDocument(document), dumpDocument(fresh));
    // The ranges moved with the shorter text: streaming on after the edit still matches.
    answer.render(text + QStringLiteral(" and more"));
    scratch.render(text + QStringLiteral(" and more"));
    EXPECT_EQ(dumpDocument(document), dumpDocument(fresh));

    answer.editInPlace(QStringLiteral("tex:unknown"), [](QTextCursor &, int, int) { ADD_FAILURE(); });
    EXPECT_EQ(answer.lastWrittenBlocks(), 0);
}

// Where Qt lays out what follows a table or a nested list: a rule after a table spans the text
// width below the table (not beside its last row), and a bullet list inside a numbered item is
// indented by one list level more than the item.
TEST(AnswerDocument, RulesAfterTablesAndNestedBulletsSitWhereTheyBelong)
{
    struct Case {
        const char *name;
        const char *markdown;
    };
    const Case cases[] = {
        {"rule after a table", "| a | b |\n|---|---|\n| 1 | 2 |\n\n---\n\nafter"},
        {"rule after a table in a list item", "- item\n\n  | a |\n  |---|\n  | 1 |\n\n---\n\nafter"},
    };
    for (const Case &c : cases) {
        QTextDocument document;
        AnswerDocument answer(&document, defaultAnswerBuilders({}));
        answer.render(QString::fromUtf8(c.markdown));
        document.setTextWidth(600);
        QAbstractTextDocumentLayout *layout = document.documentLayout();
        qreal tableRight = -1;
        for (QTextFrame *frame : document.rootFrame()->childFrames())
            tableRight = layout->frameBoundingRect(frame).right();
        ASSERT_GT(tableRight, 0) << c.name;
        int rules = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (!block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
                continue;
            ++rules;
            const QRectF box = layout->blockBoundingRect(block);
            EXPECT_LT(box.left(), tableRight) << c.name << ": the rule starts at the left, not beside the table";
            EXPECT_GT(box.width(), 500) << c.name << ": the rule spans the text width";
            EXPECT_LE(box.right(), 600) << c.name;
        }
        EXPECT_EQ(rules, 1) << c.name;
    }

    QTextDocument document;
    const AnswerStyle style;
    AnswerDocument answer(&document, defaultAnswerBuilders(style), style);
    answer.render(QStringLiteral("1. first\n   - nested\n2. second"));
    document.setTextWidth(600);
    const QTextBlock nested = document.findBlock(document.toPlainText().indexOf(QStringLiteral("nested")));
    ASSERT_TRUE(nested.isValid() && nested.textList() != nullptr);
    const qreal textStart = document.documentLayout()->blockBoundingRect(nested).left() + nested.layout()->lineAt(0).x();
    const qreal margin = document.documentMargin();
    EXPECT_NEAR(textStart - margin, 2 * style.listIndent, 1.0) << "two list levels in";
}

TEST(AnswerDocument, ScheduledTextsRenderOncePerFrame)
{
    QTextDocument document;
    AnswerDocument answer(&document, defaultAnswerBuilders({}));
    answer.setMarkdown(QStringLiteral("one"));
    answer.setMarkdown(QStringLiteral("one two"));
    EXPECT_TRUE(document.isEmpty());
    answer.flush();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("one two"));
    answer.setMarkdown(QStringLiteral("one two three"));
    answer.render(QStringLiteral("newest"));
    answer.flush();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("newest"));
}

}  // namespace
}  // namespace dorvo::markdown
