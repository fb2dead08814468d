// The renderer behind the answer view, on a real TextEdit: a streamed answer ends as a whole
// render does, late results and image sizes change only their own block, overlays keep their rows
// while the answer grows, and a message's blocks are parsed once per text.
#include "cited_answer.h"

#include <dorvo/chat/answer/view/answer_renderer.h>
#include <dorvo/chat/state/thread_history.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QSet>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <memory>

namespace dorvo::chat::answer {
namespace {

// These tests hand Markdown to an AnswerRenderer bound to the QTextDocument of a TextEdit built
// from inline QML, then read back what it wrote: the document, the overlay model, the `rendered`
// signals and the parse counter. Hosts made with streaming on call flush() after each setContent
// before they look; the others look straight after setContent. Sources, formula pictures and
// highlighting arrive later, so those tests wait with test::waitUntil. Hosts made on one container
// share its state, and two tests rely on that for parsed blocks and thread sources.
const QString kRenderedAnswer = QStringLiteral(
    "# Plan\n\nThe **report** explains *pricing* and `billing` [1], see [docs](https://d.test).\n\n"
    "1. Open settings.\n2. Choose $p = q \\cdot n$.\n   - nested\n\n"
    "> quoted\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n"
    "```python\ndef total(seats):\n\n    return seats * 5\n```\n\n"
    "$$\nA = \\pi r^2\n$$\n\n![chart](https://img.test/chart.png)\n\n---\n\nThe end.");

// One TextEdit with its renderer, completed as QML would complete them.
class RendererHost {
public:
    // The container, key, streaming flag and document are all set before componentComplete(), the
    // order in which QML assigns a component's initial properties.
    explicit RendererHost(state::Container &container, const QString &key = {}, bool streaming = false)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nTextEdit { width: 600; readOnly: true; textFormat: TextEdit.RichText; "
                          "wrapMode: TextEdit.Wrap; font.pixelSize: 14 }",
                          QUrl());
        m_edit.reset(qobject_cast<QQuickItem *>(component.create()));
        renderer.setContainer(&container);
        renderer.setMessageKey(key);
        renderer.setStreaming(streaming);
        renderer.setDocument(m_edit->property("textDocument").value<QQuickTextDocument *>());
        renderer.classBegin();
        renderer.componentComplete();
    }

    QTextDocument &document() const { return *renderer.document()->textDocument(); }

    // Members are destroyed in reverse order: the TextEdit goes first with its text document, then
    // the engine, and the renderer last. The renderer's destructor therefore runs when its
    // document is already gone.
    AnswerRenderer renderer;

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickItem> m_edit;
};

TEST(AnswerRenderer, AStreamedAnswerEndsAsAWholeRenderOfTheSameText)
{
    state::Container container;
    RendererHost streamed(container, {}, true);
    // The text grows by 5 characters a step, starting from the empty text. A whole render is
    // compared at every twelfth step (0, 60, 120 and so on), so cuts in the middle of a construct
    // are covered too.
    for (qsizetype n = 0; n <= kRenderedAnswer.size(); n += 5) {
        streamed.renderer.setContent(kRenderedAnswer.left(n));
        streamed.renderer.flush();
        if (n % 60 == 0) {
            RendererHost whole(container);
            whole.renderer.setContent(kRenderedAnswer.left(n));
            ASSERT_EQ(markdown::dumpDocument(streamed.document()), markdown::dumpDocument(whole.document())) << n;
        }
    }
    // The loop can stop up to 4 characters short of the end, so the full text is set once more. No
    // flush() follows setStreaming(false): ending the stream must itself leave the document
    // complete.
    streamed.renderer.setContent(kRenderedAnswer);
    streamed.renderer.setStreaming(false);
    RendererHost whole(container);
    whole.renderer.setContent(kRenderedAnswer);
    EXPECT_EQ(markdown::dumpDocument(streamed.document()), markdown::dumpDocument(whole.document()));
    // One code block and one image lie over the text, in document order.
    const auto &items = streamed.renderer.overlays()->items();
    // The table, the quote and the display formula add no overlay, which is why two items are
    // expected from this text.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, AnswerOverlay::Kind::Code);
    EXPECT_EQ(items[0].language, QStringLiteral("python"));
    // The overlay's code keeps the blank line and the indentation but has neither the fence lines
    // nor the newline before the closing fence.
    EXPECT_EQ(items[0].code, QStringLiteral("def total(seats):\n\n    return seats * 5"));
    EXPECT_EQ(items[1].kind, AnswerOverlay::Kind::Image);
    // No setImageSize call was made for this picture, so it still has the 160 by 160 box of an
    // unknown size.
    EXPECT_EQ(items[1].rect.size(), QSizeF(160, 160));
    EXPECT_LT(items[0].rect.bottom(), items[1].rect.top());
}

TEST(AnswerRenderer, ALoadedImageResizesOnlyItsPlaceAndMovesWhatFollows)
{
    state::Container container;
    RendererHost host(container);
    const QString url = QStringLiteral("https://img.test/a.png");
    host.renderer.setContent(QStringLiteral("Before\n\n![a](") + url + QStringLiteral(")\n\nAfter"));
    // These handles are compared after every resize to show that the text blocks around the
    // picture were not replaced.
    const QTextBlock before = host.document().firstBlock();
    const QTextBlock after = host.document().lastBlock();
    // Taken while the picture still has its 160 high box. It is not updated in the loop, so every
    // later shift is measured from this first layout.
    const qreal afterY = host.document().documentLayout()->blockBoundingRect(after).y();
    QSignalSpy rendered(&host.renderer, &AnswerRenderer::rendered);

    // Table of natural sizes and the box each is shown in.
    const struct {
        // 1000 by 400 is scaled down to a width of 500, giving 500 by 200. 300 by 120 fits and
        // stays. 50 by 20 is raised to the least box of 140 by 80, without keeping its
        // proportions. 200 by 900 stays, so the height is not capped at 500 as the width is.
        QSize natural;
        QSizeF box;
    } sizes[] = {{{1000, 400}, {500, 200}}, {{300, 120}, {300, 120}}, {{50, 20}, {140, 80}}, {{200, 900}, {200, 900}}};
    for (const auto &size : sizes) {
        host.renderer.setImageSize(url, size.natural.width(), size.natural.height());
        const auto &items = host.renderer.overlays()->items();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].rect.size(), size.box) << size.natural.width();
        // The signal's first argument is the index of the first block rewritten: "Before" is 0,
        // the picture 1. Taking the last signal off the spy also requires each resize to emit one,
        // without any waiting.
        EXPECT_EQ(rendered.takeLast().at(0).toInt(), 1);
        // The block after the picture moved by the change of height; the text blocks are the same.
        EXPECT_NEAR(host.document().documentLayout()->blockBoundingRect(after).y() - afterY, size.box.height() - 160, 1);
        // For the four sizes the expected shifts just checked are 40, -40, -80 and 740.
        EXPECT_EQ(host.document().firstBlock(), before);
        EXPECT_EQ(host.document().lastBlock(), after);
    }
    EXPECT_EQ(AnswerRenderer::imageBox({}), QSizeF(160, 160));
}

TEST(AnswerRenderer, OverlayRowsLiveOnWhileTheAnswerGrowsBelowThem)
{
    state::Container container;
    RendererHost host(container, {}, true);
    QString text = QStringLiteral("```js\nlet a = 1\n```\n\nText");
    host.renderer.setContent(text);
    host.renderer.flush();
    AnswerOverlayModel *model = host.renderer.overlays();
    ASSERT_EQ(model->rowCount(), 1);
    // The spies start after the first row exists, so they count only what the growing text causes.
    // Views create and destroy delegates on these signals; a removed row would lose its delegate's
    // state.
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 20; ++i) {
        text += QStringLiteral(" more");
        host.renderer.setContent(text);
        host.renderer.flush();
    }
    // A second fence, this one without a language, must add its own row and leave the first in
    // place.
    host.renderer.setContent(text + QStringLiteral("\n\n```\nsecond\n```"));
    host.renderer.flush();
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->items()[1].code, QStringLiteral("second"));
}

TEST(AnswerRenderer, AMessagesBlocksAreParsedOncePerText)
{
    state::Container container;
    // The counter is shared by all tests in the process, so only differences from this value mean
    // anything.
    const int start = answerViewCounters().parses;
    {
        // This host is destroyed before the next one is made, so the parsed blocks have to outlive
        // the renderer that parsed them.
        RendererHost first(container, QStringLiteral("message-1"));
        first.renderer.setContent(kRenderedAnswer);
    }
    EXPECT_EQ(answerViewCounters().parses, start + 1);
    {
        // Scrolled back into view: the same text under the same key is not parsed again.
        RendererHost again(container, QStringLiteral("message-1"));
        again.renderer.setContent(kRenderedAnswer);
        EXPECT_FALSE(again.document().isEmpty());
    }
    EXPECT_EQ(answerViewCounters().parses, start + 1);
    {
        // The key alone is not enough for reuse: other text under the same key costs one more
        // parse.
        RendererHost changed(container, QStringLiteral("message-1"));
        changed.renderer.setContent(kRenderedAnswer + QStringLiteral(" Edited."));
    }
    EXPECT_EQ(answerViewCounters().parses, start + 2);
}

TEST(AnswerRenderer, NewSourcesInTheThreadRewriteOnlyAnswersWhoseTagsTheyResolveOtherwise)
{
    state::Container container;
    // Held for the whole test, on the same provider that putAnswerCitingWebsites writes to.
    const state::Subscription history = container.hold(threadHistoryProvider(std::nullopt));
    testing::putAnswerCitingWebsites(container, QStringLiteral("first"), {1});
    RendererHost host(container, QStringLiteral("answer"));
    host.renderer.setContent(QStringLiteral("Fact one [1], fact two [2]."));
    ASSERT_TRUE(test::waitUntil([&] { return host.renderer.chipPosition(1) >= 0; }));
    EXPECT_LT(host.renderer.chipPosition(2), 0) << "a tag without a source shows nothing";
    // QTextDocument raises its revision on every edit, so an equal number later means the document
    // was not touched at all.
    const int revision = host.document().revision();

    // Another answer of the thread brings a source of a number this answer does not cite, and
    // one of a number it cites that the first answer's source still answers first.
    testing::putAnswerCitingWebsites(container, QStringLiteral("second"), {3, 1});
    // The condition never holds, so this simply gives a late rewrite 100 ms to show itself. The
    // result is ignored because a timeout is the expected outcome.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(host.document().revision(), revision) << "nothing this answer shows has changed";

    testing::putAnswerCitingWebsites(container, QStringLiteral("third"), {2});
    ASSERT_TRUE(test::waitUntil([&] { return host.renderer.chipPosition(2) >= 0; }))
        << "the tag that found no source before is written again";
    EXPECT_GE(host.renderer.chipPosition(1), 0);
}

TEST(AnswerRenderer, FormulasAndHighlightingArriveLaterInTheirOwnBlock)
{
    state::Container container;
    RendererHost host(container);
    host.renderer.setContent(QStringLiteral("Intro\n\nArea $\\pi r^2$ here.\n\n```python\nprint(1)\n```\n\nOutro"));
    QTextDocument &document = host.document();
    const QTextBlock intro = document.firstBlock();
    const QTextBlock outro = document.lastBlock();
    // Until its picture is ready, a formula stands in the text as its TeX source.
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("\\pi r^2")));
    // The keyword gets a colour of its own once the highlighting is in.
    const auto coloured = [&document] {
        // The fenced code is the first child frame of the root frame. value(0) gives null when
        // there is none, which counts as not coloured yet.
        QTextFrame *code = document.rootFrame()->childFrames().value(0);
        if (!code)
            return false;
        for (QTextBlock block = document.findBlock(code->firstPosition());
             block.isValid() && block.position() < code->lastPosition(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush))
                    return true;
        }
        return false;
    };
    // Created after setContent, so the first render is not among the signals counted.
    QSignalSpy rendered(&host.renderer, &AnswerRenderer::rendered);
    // The formula's picture may be re-rendered too, so two signals alone do not mean both arrived.
    ASSERT_TRUE(test::waitUntil([&] { return rendered.count() >= 2 && coloured(); }, std::chrono::seconds(30)));
    QSet<int> firsts;
    for (const QList<QVariant> &call : rendered)
        firsts.insert(call.at(0).toInt());
    // Top-level blocks count from 0: the paragraph with the formula is 1 and the code is 2. A 0 or
    // 3 here would mean that "Intro" or "Outro" had been rewritten.
    EXPECT_EQ(firsts, (QSet<int>{1, 2}));
    EXPECT_EQ(document.firstBlock(), intro);
    EXPECT_EQ(document.lastBlock(), outro);
    EXPECT_FALSE(document.toPlainText().contains(QStringLiteral("\\pi")));
    // Qt stores an inline image as this one character, so its presence shows that a picture took
    // the place of the TeX.
    EXPECT_TRUE(document.toPlainText().contains(QChar::ObjectReplacementCharacter));
}

// A formula's picture is drawn at the size its place in the text has (not stretched), and a new
// theme draws it again in the new colour instead of leaving the TeX as written.
TEST(AnswerRenderer, FormulaPicturesFitTheirPlaceAndSurviveANewTheme)
{
    state::Container container;
    RendererHost host(container);
    host.renderer.setContent(QStringLiteral("Area $\\pi r^2$ here and $$\\sum_{i=1}^n i$$"));
    QTextDocument &document = host.document();
    const auto pictures = [&document] {
        std::vector<QTextImageFormat> found;
        for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    found.push_back(it.fragment().charFormat().toImageFormat());
        return found;
    };
    // Both pictures are there, drawn in `ink`.
    const auto drawnIn = [&](const QColor &ink) {
        const auto found = pictures();
        // Only fully opaque pixels are compared, as the smoothed edges of the glyphs are
        // translucent. A picture whose resource is missing has height 0, so it yields false and
        // the wait goes on.
        return found.size() == 2 && std::all_of(found.begin(), found.end(), [&](const QTextImageFormat &format) {
                   const QImage image = document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
                   for (int y = 0; y < image.height(); ++y)
                       for (int x = 0; x < image.width(); ++x)
                           if (qAlpha(image.pixel(x, y)) == 255 && QColor(image.pixel(x, y)).rgb() == ink.rgb())
                               return true;
                   return false;
               });
    };
    // A failing ASSERT leaves only this lambda, not the test that calls it.
    const auto checkSizes = [&] {
        for (const QTextImageFormat &format : pictures()) {
            const QImage image = document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
            ASSERT_FALSE(image.isNull()) << format.name().toStdString();
            // The image has device pixels and the format logical ones: an image 80 pixels wide at
            // a ratio of 2 needs a format width of 40.
            EXPECT_DOUBLE_EQ(image.width() / image.devicePixelRatio(), format.width());
            EXPECT_DOUBLE_EQ(image.height() / image.devicePixelRatio(), format.height());
        }
    };
    // No text colour has been set yet, so this is the renderer's default.
    ASSERT_TRUE(test::waitUntil([&] { return drawnIn(QColor(0x21, 0x23, 0x24)); }, std::chrono::seconds(30)));
    checkSizes();

    host.renderer.setTextColor(QColor(0xf0, 0xf0, 0xf0));
    // Both pictures must carry the new colour at once; one redrawn formula is not enough to end
    // the wait.
    ASSERT_TRUE(test::waitUntil([&] { return drawnIn(QColor(0xf0, 0xf0, 0xf0)); }, std::chrono::seconds(10)))
        << document.toPlainText().toStdString();
    EXPECT_FALSE(document.toPlainText().contains(QStringLiteral("\\pi")));
    checkSizes();
}

}  // namespace
}  // namespace dorvo::chat::answer
