/*
 * Writes an answer's text into a text document and keeps the document and its overlay list in step
 * with text, style, sources and width. The setters store a value and then render at once, start a
 * timer or rebuild. renderNow parses the text and passes the changed blocks to m_answer, which
 * writes them through the functions from makeBuilders; its changed signal then refreshes the
 * overlays. rebuild throws m_answer away and starts over, and nothing is written before
 * componentComplete. Formula pictures and code colours arrive later and are put into the finished
 * text in place.
 */
#include "dorvo/chat/answer/view/answer_renderer.h"

#include "answer_parse_cache.h"
#include "answer_services.h"

#include <dorvo/chat/answer/text/answer_rendering.h>
#include <dorvo/chat/answer/text/citation_tags.h>
#include <dorvo/chat/answer/text/thread_sources.h>
#include <dorvo/highlight/highlight_theme.h>
#include <dorvo/highlight/highlighter.h>
#include <dorvo/highlight/languages.h>
#include <dorvo/state/container.h>
#include <dorvo/texmath/tex_math_image.h>
#include <dorvo/texmath/tex_math_renderer.h>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>

#include <algorithm>
#include <deque>

namespace dorvo::chat::answer {

namespace {

// Sizes are in logical pixels. Pictures are drawn with kPictureScale device pixels to each of
// them, so a chip 24 high takes 48 rows, and every format size is the picture's size divided by
// that scale.
constexpr int kChipHeight = 24;
constexpr int kChipGap = 2;
constexpr int kCodePadding = 16;
constexpr qreal kPictureScale = 2;
// The chip's number marks its characters, so a hovered chip is found again.
constexpr int kChipProperty = QTextFormat::UserProperty + 4;
// A transparent picture used for the answer's images: the format gives it the image's size, which
// keeps the room free in the text, and an overlay row reports the place.
const QString kBlankResource = QStringLiteral("answer:blank");
// Marks a block that holds a picture taller than its text (an image or a formula): its lines
// must grow with it, so a chip does not pin their height.
constexpr int kTallPictureProperty = QTextFormat::UserProperty + 7;

// A chip is taller than a line of text; pinning the block's lines to the text's own height keeps
// a line with a chip as high as the others (the chip reaches a little into the space between
// lines instead).
void pinLineHeight(QTextCursor &cursor, const QTextCharFormat &base, const QFont &documentFont)
{
    QTextBlockFormat block = cursor.blockFormat();
    if (block.boolProperty(kTallPictureProperty))
        return;
    // The run's font may leave the family or size open; resolving it against the document's font
    // fills the gaps before measuring.
    const QFontMetricsF metrics(base.font().resolve(documentFont));
    const qreal natural = qCeil(metrics.ascent() + metrics.descent() + std::max<qreal>(metrics.leading(), 0));
    // A pinned height is only ever raised. With 20 pinned, a run that needs 18 changes nothing and
    // one that needs 24 pins the block to 24.
    if (block.lineHeightType() == QTextBlockFormat::FixedHeight && block.lineHeight() >= natural)
        return;
    block.setLineHeight(natural, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(block);
}

// A chip belongs to the words it cites: the space before it becomes a no-break space, so a
// narrow column never starts a line with a chip.
void keepWithPrecedingWord(QTextCursor &cursor)
{
    // There must be a space before the cursor and a visible character before that. At the start of
    // a block, or after several spaces, the text stays as it is.
    if (cursor.positionInBlock() < 2 || cursor.document()->characterAt(cursor.position() - 1) != QLatin1Char(' ')
        || cursor.document()->characterAt(cursor.position() - 2).isSpace())
        return;
    // A copy does the selecting, so the caller's cursor keeps no selection. One character replaces
    // another, so that cursor still stands behind the space.
    QTextCursor space(cursor);
    space.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    space.insertText(QString(QChar::Nbsp));
}

// Reads the number back from the link that makeBuilders gives a chip: "cite:12" becomes 12, while
// an ordinary link or "cite:" without digits gives nothing.
std::optional<int> chipNumberOf(const QString &link)
{
    if (!link.startsWith(QLatin1String("cite:")))
        return std::nullopt;
    bool ok = false;
    const int number = link.mid(5).toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

bool isWebsite(const AnswerSource &source)
{
    return source.is<api::ChatStreamSourceWebsiteDto>();
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The fragments of the element `key` in the blocks that [from, to) touches, in document order.
std::vector<QTextFragment> fragmentsOf(const QTextDocument &document, const QString &key, int from, int to)
{
    std::vector<QTextFragment> fragments;
    // Whole blocks are searched, beginning with the one that contains `from`, so a fragment lying
    // before `from` in that block is returned too.
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().property(markdown::kAnswerKeyProperty).toString() == key)
                fragments.push_back(it.fragment());
    return fragments;
}

}  // namespace

// A labelled equation's typeset result, and the pictures drawn of it for the last few widths (a
// window dragged back and forth does not draw it again each time).
struct AnswerRenderer::LabelledFormula {
    static constexpr std::size_t kWidths = 3;
    texmath::TexMathResult result;
    // Kept so that a redraw for another width uses the same type size as the first picture.
    qreal pixelsPerEm = 0;
    qreal box = -1;                               // the width it is shown at now
    std::deque<std::pair<int, QImage>> pictures;  // width in device pixels → picture
};

void AnswerViewCounters::noteWholeParse(const QString &messageKey)
{
    // Messages without a key would all be counted as one.
    if (messageKey.isEmpty())
        return;
    // Keys are made anew for every loaded history: old ones only take room.
    if (wholeParsesByKey.size() >= 4096)
        wholeParsesByKey.clear();
    // A key's first parse counts as 1, since a missing entry starts at zero. The maximum outlives
    // the clearing above, while the single counts start again.
    maxWholeParsesPerKey = std::max(maxWholeParsesPerKey, ++wholeParsesByKey[messageKey]);
}

AnswerViewCounters &answerViewCounters()
{
    static AnswerViewCounters counters;
    return counters;
}

AnswerRenderer::AnswerRenderer(QObject *parent)
    : QObject(parent)
    , m_incremental(answerParseOptions())
    , m_overlays(new AnswerOverlayModel(this))
    , m_container([this] { attachSources(); })
{
    // The three timers are single shots that gather many triggers into one run. This one lets
    // streamed text through about once per frame at 60 Hz.
    m_frame.setSingleShot(true);
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, &AnswerRenderer::renderNow);
    // Several colours change together with the theme: one rewrite for all of them.
    m_restyle.setSingleShot(true);
    // With no delay it fires when control is back in the event loop, after the running code has
    // set all its colours.
    m_restyle.setInterval(0);
    connect(&m_restyle, &QTimer::timeout, this, &AnswerRenderer::rebuild);
    // While the width changes (a window dragged wider) labelled equations wait until it settles.
    m_relabel.setSingleShot(true);
    // Starting a running timer begins its wait anew, so the 100 ms count from the last change of
    // width.
    m_relabel.setInterval(100);
    connect(&m_relabel, &QTimer::timeout, this, &AnswerRenderer::redrawLabelledFormulas);
}

AnswerRenderer::~AnswerRenderer() = default;

void AnswerRenderer::componentComplete()
{
    // Set first, because attachSources and rebuild both return without it. Values set earlier were
    // only stored; the rebuild below reads them all for the first rendering.
    m_complete = true;
    m_container.complete(this);
    rebuild();
}

void AnswerRenderer::setDocument(QQuickTextDocument *document)
{
    if (m_quickDocument == document)
        return;
    m_quickDocument = document;
    emit documentChanged();
    // Before completion the document is only remembered. rebuild also moves the layout connection
    // from the old document to the new one.
    if (m_complete)
        rebuild();
}

void AnswerRenderer::setContent(const QString &content)
{
    if (m_content == content)
        return;
    m_content = content;
    emit contentChanged();
    // Without m_answer the text just waits in m_content, which the next successful rebuild
    // renders.
    if (!m_answer)
        return;
    // A finished answer shows at once (its height counts for the list); a streaming one waits
    // for the next frame and takes the newest text then.
    if (m_streaming && m_rendered) {
        // A running timer is left alone, as restarting it with every piece would put the rendering
        // off for as long as text keeps coming. Pieces at 0, 5 and 10 ms give one rendering at
        // about 16 ms.
        if (!m_frame.isActive())
            m_frame.start();
    } else {
        renderNow();
    }
}

void AnswerRenderer::setThreadId(const QString &threadId)
{
    if (m_threadId == threadId)
        return;
    m_threadId = threadId;
    emit threadIdChanged();
    attachSources();
}

// Nothing is rendered here. The key only names the text in the parse cache and the counters, so it
// takes effect with the next rendering and should be set before the content it belongs to.
void AnswerRenderer::setMessageKey(const QString &messageKey)
{
    if (m_messageKey == messageKey)
        return;
    m_messageKey = messageKey;
    emit messageKeyChanged();
}

void AnswerRenderer::setStreaming(bool streaming)
{
    if (m_streaming == streaming)
        return;
    m_streaming = streaming;
    emit streamingChanged();
    // The end of streaming does not wait for the frame timer: renderNow takes the newest text and
    // goes the way of a finished answer. The last block no longer counts as open, so its code can
    // be highlighted.
    if (!streaming && m_answer) {
        renderNow();
        requestLateResults();
    }
}

#define DORVO_STYLE_SETTER(name, member, type)  \
    void AnswerRenderer::name(type value)       \
    {                                           \
        if (member == value)                    \
            return;                             \
        member = value;                         \
        emit styleChanged();                    \
        styleChange();                          \
    }
DORVO_STYLE_SETTER(setTextColor, m_textColor, const QColor &)
DORVO_STYLE_SETTER(setSecondaryTextColor, m_secondaryTextColor, const QColor &)
DORVO_STYLE_SETTER(setLinkColor, m_linkColor, const QColor &)
DORVO_STYLE_SETTER(setCodeBackground, m_codeBackground, const QColor &)
DORVO_STYLE_SETTER(setBorderColor, m_borderColor, const QColor &)
DORVO_STYLE_SETTER(setDark, m_dark, bool)
DORVO_STYLE_SETTER(setFontPixelSize, m_fontPixelSize, int)
DORVO_STYLE_SETTER(setCodeFontFamily, m_codeFontFamily, const QString &)
DORVO_STYLE_SETTER(setTextFontFamily, m_textFontFamily, const QString &)
DORVO_STYLE_SETTER(setIconFontFamily, m_iconFontFamily, const QString &)
#undef DORVO_STYLE_SETTER

void AnswerRenderer::styleChange()
{
    // Without a rendered answer there is nothing to restyle, and rebuild reads the style members
    // afresh anyway.
    if (m_complete && m_answer)
        m_restyle.start();
}

void AnswerRenderer::setContainer(state::Container *container)
{
    if (!m_container.set(container))
        return;
    emit containerChanged();
    m_container.reattach();
}

// Follows the sources of the current thread in the current container. It runs again when either
// changes, so it first lets go of the earlier notifier; otherwise changes in the old thread would
// still overwrite m_sources.
void AnswerRenderer::attachSources()
{
    if (!m_complete)
        return;
    disconnect(m_sourcesConnection);
    m_sourcesHold = {};
    std::vector<AnswerSource> sources;
    if (state::Container *container = m_container.get()) {
        const ThreadKey key = m_threadId.isEmpty() ? ThreadKey() : ThreadKey(m_threadId);
        // The hold is taken before the notifier is read, and stays in a member for as long as the
        // connection below is used.
        m_sourcesHold = container->hold(threadSourcesProvider(key));
        ThreadSourcesNotifier *notifier = container->read(threadSourcesProvider(key));
        sources = notifier->state();
        m_sourcesConnection = connect(notifier, &ThreadSourcesNotifier::stateChanged, this, [this, notifier] {
            m_sources = notifier->state();
            // Tags that found no source (or another one) are written again. A thread's sources
            // grow with every answer streaming into it; an older answer whose tags all resolve
            // as before keeps its document.
            if (m_answer && citationsResolveOtherwise())
                rebuild();
        });
    }
    // The sizes are compared first because this form of std::equal reads as many elements from the
    // second list as the first one has. An equal list leaves the document untouched; without a
    // container the list is empty, which counts as a change if there were sources before.
    if (sources.size() == m_sources.size()
        && std::equal(sources.begin(), sources.end(), m_sources.begin(), [](const auto &a, const auto &b) { return a == b; }))
        return;
    m_sources = std::move(sources);
    if (m_answer)
        rebuild();
}

// Looks up each number cited in the document again and compares the result with the one noted when
// its tag was written. A tag noted without a source differs as soon as a source is found for it,
// while new sources that no tag cites make no difference.
bool AnswerRenderer::citationsResolveOtherwise() const
{
    return std::any_of(m_citations.begin(), m_citations.end(),
                       [this](const auto &cited) { return citedSource(m_sources, cited.first) != cited.second; });
}

// Starts the document over from the current members. Both pending timers are stopped because this
// rewrite already includes what they would do. It may also end without an answer, when the
// document is gone or the component is incomplete; the other methods test m_answer or m_document
// for that.
void AnswerRenderer::rebuild()
{
    m_frame.stop();
    m_restyle.stop();
    QTextDocument *document = m_quickDocument ? m_quickDocument->textDocument() : nullptr;
    if (document != m_document) {
        if (m_document)
            disconnect(m_document->documentLayout(), nullptr, this, nullptr);
        m_document = document;
        if (m_document) {
            // The view's width decides where every overlay sits.
            connect(m_document->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
                // The size also changes in height with every line that is added. Only another
                // width than the one the labelled equations were drawn for starts their redraw.
                if (m_document && !m_labelled.isEmpty() && m_document->textWidth() != m_labelledTextWidth)
                    m_relabel.start();
                // Growth in height is handled by onDocumentChanged. A new width can move every
                // line, so the overlays are measured again from block 0.
                if (m_document && m_document->textWidth() != m_layoutWidth) {
                    m_overlayDirtyFrom = 0;
                    updateOverlays();
                }
            });
        }
    }
    // The old writer goes before its document is emptied. The names of chip and formula pictures
    // are forgotten as well, since those pictures carry the old colours and would otherwise be
    // reused. m_highlights stays: it holds spans without colours, which applyHighlight turns into
    // formats for the current theme.
    m_answer.reset();
    m_citations.clear();
    m_chipResources.clear();
    m_formulaImages.clear();
    // The pictures are drawn again in the new style (the typesetter's cache has the formulas).
    m_formulasWanted.clear();
    m_labelled.clear();
    m_relabel.stop();
    if (!m_document || !m_complete)
        return;
    // Clearing a QTextDocument also drops its resources, so the blank picture has to be added
    // again.
    m_document->clear();
    m_document->addResource(QTextDocument::ImageResource, QUrl(kBlankResource), QImage(1, 1, QImage::Format_ARGB32_Premultiplied));
    {
        QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        m_document->addResource(QTextDocument::ImageResource, QUrl(kBlankResource), blank);
    }
    markdown::AnswerStyle style;
    style.secondaryText = m_secondaryTextColor;
    style.link = m_linkColor;
    // Background and border are faint versions of the text colour, 6 and 15 percent opaque, so
    // they follow it into a dark or a light theme.
    style.codeBackground = withAlpha(m_textColor, 0.06);
    style.border = withAlpha(m_textColor, 0.15);
    style.monospaceFamily = m_codeFontFamily;
    style.fontPixelSize = m_fontPixelSize;
    m_answer = std::make_unique<markdown::AnswerDocument>(m_document, makeBuilders(), style, answerParseOptions());
    // Connected before the first rendering below, whose change signal must already reach the
    // overlays.
    connect(m_answer.get(), &markdown::AnswerDocument::changed, this, &AnswerRenderer::onDocumentChanged);
    // Removes the rows measured in the old text. With m_rendered false, renderNow then writes
    // every block, even while the answer is streaming.
    m_overlays->replaceFrom(0, {});
    m_rendered = false;
    renderNow();
}

// The one place where text is parsed and written. A pending frame is cancelled, because this call
// already takes the newest content.
void AnswerRenderer::renderNow()
{
    m_frame.stop();
    if (!m_answer)
        return;
    AnswerViewCounters &counters = answerViewCounters();
    const int parsesBefore = m_incremental.parses();
    // A finished answer is parsed whole (or found in the cache); a streaming one by its growth.
    if (!m_rendered || !m_streaming) {
        m_rendered = true;
        renderFromCacheOrWhole();
    } else {
        // `keep` is the number of leading blocks that stay as they are. With six blocks and keep
        // 5, only the sixth is written again, and the earlier ones keep their text, pictures and
        // layout.
        const std::size_t keep = m_incremental.update(m_content);
        const auto &blocks = m_incremental.blocks();
        m_answer->renderTail(keep, std::vector<markdown::TopBlock>(blocks.begin() + static_cast<std::ptrdiff_t>(keep), blocks.end()));
        // Storing each streamed state means that a stream ending with this same text finds its
        // blocks in the cache instead of being parsed once more, provided the message has a key.
        answerParseCache().put(m_messageKey, m_content, blocks);
    }
    // Only the difference is added, as the parser's own count runs on over the life of this
    // renderer.
    counters.parses += m_incremental.parses() - parsesBefore;
    if (!m_streaming)
        requestLateResults();
}

// Writes all blocks, from the cache if it has exactly this text. Either way m_incremental ends up
// holding the text and its blocks, so later streamed growth can go on from there.
void AnswerRenderer::renderFromCacheOrWhole()
{
    const std::vector<markdown::TopBlock> *cached = answerParseCache().find(m_messageKey, m_content);
    if (cached != nullptr) {
        m_incremental.reset(m_content, *cached);
    } else {
        m_incremental.replace(m_content);
        answerViewCounters().noteWholeParse(m_messageKey);
        answerParseCache().put(m_messageKey, m_content, m_incremental.blocks());
    }
    m_answer->renderTail(0, m_incremental.blocks());
}

// Lets a caller have the newest text in the document now. If no frame is pending, the document is
// already up to date and nothing happens.
void AnswerRenderer::flush()
{
    if (m_frame.isActive())
        renderNow();
}

// Makes the functions that m_answer calls while it writes. They use this object's members at the
// time of writing, except for the link colour, which is copied: a new one reaches the text through
// the rebuild that every style setter asks for.
markdown::AnswerBuilders AnswerRenderer::makeBuilders()
{
    markdown::AnswerBuilders builders;
    const QColor link = m_linkColor;
    builders.link = [link](const QString &url, const QTextCharFormat &base) {
        QTextCharFormat format = base;
        format.setAnchor(true);
        format.setAnchorHref(url);
        format.setForeground(link);
        format.setFontUnderline(true);
        format.setUnderlineColor(link);
        return format;
    };
    auto writeTag = citationTagBuilder(
        [this] { return m_sources; },
        [this](QTextCursor &cursor, const AnswerSource &source, std::int64_t number, const QTextCharFormat &base) {
            const int n = static_cast<int>(number);
            QTextImageFormat format;
            format.merge(base);
            // The run's format comes first, so the chip takes over its font; the properties set
            // afterwards turn it into a picture and win over the run's own.
            format.setObjectType(QTextFormat::ImageObject);
            format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            format.setAnchor(true);
            // The link serves hovering: setHoveredLink gets it back and reads the number from it.
            // The two properties below must be set before setChipPicture, which picks the picture
            // by them.
            format.setAnchorHref(QStringLiteral("cite:") + QString::number(n));
            format.setProperty(kChipProperty, n);
            format.setProperty(kChipProperty + 1, isWebsite(source));
            // Qt draws a list item's marker from the top of its first line, which a lifted chip
            // would move up: in lists the chip keeps its plain picture. A block whose lines grow
            // anyway has no use for the lift either.
            const bool lifted = cursor.block().textList() == nullptr && !cursor.blockFormat().boolProperty(kTallPictureProperty);
            setChipPicture(format, lifted);
            // This looks at the character just before the cursor, so it has to run before the chip
            // is inserted.
            keepWithPrecedingWord(cursor);
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
            pinLineHeight(cursor, base, m_document->defaultFont());
        });
    builders.citationTag = [this, writeTag = std::move(writeTag)](QTextCursor &cursor, const QString &numberText,
                                                                   const QTextCharFormat &base) {
        const int number = citationNumber(numberText);
        // Noted even when no source is found; that is how citationsResolveOtherwise can tell later
        // that the tag has to be written again. A number cited several times has one entry.
        m_citations.insert_or_assign(number, citedSource(m_sources, number));
        writeTag(cursor, numberText, base);
    };
    builders.codeBlock = [this](QTextCursor &cursor, const markdown::CodeBlock &code) {
        writeCode(cursor, code);
        return true;
    };
    builders.image = [this](QTextCursor &cursor, const markdown::Image &image, const QTextCharFormat &base) {
        // For an image whose size is not yet known the lookup gives an invalid size, which
        // imageBox turns into a square of 160. setImageSize corrects it later.
        const QSizeF box = imageBox(m_imageSizes.value(image.url));
        QTextImageFormat format;
        format.merge(base);
        format.setObjectType(QTextFormat::ImageObject);
        format.setName(kBlankResource);
        format.setWidth(box.width());
        format.setHeight(box.height());
        // The address marks the character, so that resizeImages and overlaysOfBlock can find it
        // again.
        format.setProperty(markdown::kAnswerImageProperty, image.url);
        format.setToolTip(image.alt);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
        letLinesGrow(cursor);
    };
    builders.formula = [this](QTextCursor &cursor, const markdown::Formula &formula, const QTextCharFormat &base) {
        // Qt Quick draws a picture that stands alone on its line at the line's start, ignoring
        // the centred block of a display formula; a no-break space on either side gives the line
        // text of its own, and Qt then places the picture where the layout put it.
        const auto pad = [&cursor, &base, &formula] {
            if (formula.display)
                cursor.insertText(QString(QChar::Nbsp), base);
        };
        pad();
        writeFormula(cursor, formula, base);
        pad();
        letLinesGrow(cursor);
    };
    return builders;
}

void AnswerRenderer::writeFormula(QTextCursor &cursor, const markdown::Formula &formula, const QTextCharFormat &base)
{
    // Once the picture exists, a formula written again, for example in a streamed last block, goes
    // straight in as a picture without showing its source first.
    if (m_formulaImages.contains(formula.key)) {
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), formulaFormat(formula.key, base));
        return;
    }
    // Until the picture is there the TeX shows as written.
    QTextCharFormat format = base;
    format.setFontFamilies({m_codeFontFamily});
    format.setForeground(m_secondaryTextColor);
    // The key marks the source text as this formula's, which is how replaceFormulaSources finds it
    // when the picture is ready.
    format.setProperty(markdown::kAnswerKeyProperty, formula.key);
    cursor.insertText(formula.tex, format);
    // Each key is requested once until the next rebuild, however often the formula occurs or its
    // block is rewritten. A formula that failed is therefore not tried again before then.
    if (!m_formulasWanted.contains(formula.key)) {
        m_formulasWanted.insert(formula.key);
        const QString key = formula.key;
        // Display formulas are set 15 percent larger: at a font size of 20 pixels, an em is 23
        // pixels.
        const qreal pixelsPerEm = m_fontPixelSize * (formula.display ? 1.15 : 1.0);
        answerTexMath().render(formula.tex, formula.display, this,
                               [this, key, pixelsPerEm](const texmath::TexMathResult &result) {
                                   if (!result.ok() || !m_document || !m_answer)
                                       return;  // the source stays
                                   QImage picture;
                                   // A labelled equation is drawn to the width of its line, so its
                                   // result is kept for redrawing. Other formulas do not depend on
                                   // the width and need only their picture.
                                   if (texmath::texMathHasLabel(result)) {
                                       auto labelled = std::make_shared<LabelledFormula>();
                                       labelled->result = result;
                                       labelled->pixelsPerEm = pixelsPerEm;
                                       m_labelled.insert(key, labelled);
                                       m_labelledTextWidth = m_document->textWidth();
                                       picture = labelledPicture(*labelled, labelBoxWidth(key));
                                   } else {
                                       const QImage image = texmath::texMathImage(result, pixelsPerEm, m_textColor, kPictureScale);
                                       if (!image.isNull())
                                           picture = formulaPicture(image, result.ascentEm * pixelsPerEm);
                                   }
                                   if (!showFormula(key, picture))
                                       return;
                                   // All places that show the source are exchanged. Places written
                                   // from now on find the picture in m_formulaImages.
                                   m_answer->editInPlace(key, [this, key](QTextCursor &, int from, int to) {
                                       replaceFormulaSources(key, from, to);
                                   });
                               });
    }
}

bool AnswerRenderer::showFormula(const QString &key, const QImage &picture)
{
    // A picture that could not be drawn changes nothing: what is in the text stays, and the caller
    // skips its edit.
    if (picture.isNull())
        return false;
    // The document draws the resource into the place the format gives: both are the padded picture.
    m_formulaImages.insert(key, picture);
    m_document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("answer:") + key), picture);
    return true;
}

QImage AnswerRenderer::labelledPicture(LabelledFormula &formula, qreal box)
{
    // Noted before drawing, so redrawLabelledFormulas compares with the last width tried, even if
    // no picture came of it.
    formula.box = box;
    // Pictures are told apart by whole device pixels: boxes of 300.1 and 300.2 both come to 600
    // and share one.
    const int pixels = qRound(box * kPictureScale);
    for (const auto &[width, picture] : formula.pictures)
        if (width == pixels)
            return picture;
    const QImage image = texmath::texMathImage(formula.result, formula.pixelsPerEm, m_textColor, kPictureScale, box);
    if (image.isNull())
        return {};
    QImage picture = formulaPicture(image, formula.result.ascentEm * formula.pixelsPerEm);
    // New pictures go to the front, and a fourth width pushes out the one drawn longest ago.
    // Reusing a picture does not move it.
    formula.pictures.emplace_front(pixels, picture);
    if (formula.pictures.size() > LabelledFormula::kWidths)
        formula.pictures.pop_back();
    return picture;
}

// Measures the room for a labelled equation on its line; 0 means that no usable width is known.
// All places with the same key share one picture, so the first one in the document decides for
// them.
qreal AnswerRenderer::labelBoxWidth(const QString &key) const
{
    if (!m_document || m_document->textWidth() <= 0)
        return 0;
    const std::vector<QTextFragment> fragments = fragmentsOf(*m_document, key, 0, m_document->characterCount());
    if (fragments.empty())
        return 0;
    const QTextFragment &fragment = fragments.front();
    const QTextBlock block = m_document->findBlock(fragment.position());
    m_document->documentLayout()->blockBoundingRect(block);  // lays the block out
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return 0;
    // The line's width is what the block has (margins, indents and list markers taken off); the
    // no-break spaces on either side of the formula share it.
    QTextCursor before(m_document);
    // A cursor without a selection has the format of the character before it, here the no-break
    // space, whose width is needed next.
    before.setPosition(fragment.position());
    const QFontMetricsF metrics(before.charFormat().font().resolve(m_document->defaultFont()));
    // With a line of 600 and no-break spaces 4 wide, 600 - 8 - 1 leaves 591. The one pixel less
    // keeps the three parts from filling the line completely.
    const qreal box = layout->lineAt(0).width() - 2 * metrics.horizontalAdvance(QChar::Nbsp) - 1;
    return box > 0 && box < 100000 ? box : 0;
}

void AnswerRenderer::redrawLabelledFormulas()
{
    if (!m_document || !m_answer)
        return;
    // Noted before the edits: they change the document's size, and with the width already recorded
    // that does not start the timer again.
    m_labelledTextWidth = m_document->textWidth();
    // The loop runs over a copy of the keys and holds each formula by its own pointer, so neither
    // depends on the map while the text is edited.
    const QList<QString> keys = m_labelled.keys();
    for (const QString &key : keys) {
        const std::shared_ptr<LabelledFormula> formula = m_labelled.value(key);
        if (!formula)
            continue;
        const qreal box = labelBoxWidth(key);
        // Half a logical pixel is one device pixel, and less than that is not worth a new picture.
        // The order matters: the picture is drawn and stored only if the width has changed.
        if (qAbs(box - formula->box) < 0.5 || !showFormula(key, labelledPicture(*formula, box)))
            continue;
        m_answer->editInPlace(key, [this, key](QTextCursor &, int from, int to) { resizeFormulaPictures(key, from, to); });
    }
}

void AnswerRenderer::resizeFormulaPictures(const QString &key, int from, int to)
{
    // The places are collected before any format is set, because setting formats can split or join
    // the fragments being walked. Equal formulas side by side form one fragment, so each of its
    // characters becomes a place of its own.
    std::vector<std::pair<int, QTextImageFormat>> places;
    for (const QTextFragment &fragment : fragmentsOf(*m_document, key, from, to))
        if (fragment.charFormat().isImageFormat())
            for (int i = 0; i < fragment.length(); ++i)
                places.emplace_back(fragment.position() + i, fragment.charFormat().toImageFormat());
    const QImage picture = m_formulaImages.value(key);
    QTextCursor cursor(m_document);
    for (auto &[position, format] : places) {
        // The document uses the sizes in the format, so they must follow the new picture. One 1182
        // device pixels wide is shown 591 wide.
        format.setWidth(picture.width() / kPictureScale);
        format.setHeight(picture.height() / kPictureScale);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

QTextImageFormat AnswerRenderer::formulaFormat(const QString &key, const QTextCharFormat &base) const
{
    const QImage image = m_formulaImages.value(key);
    QTextImageFormat format;
    format.merge(base);
    format.setObjectType(QTextFormat::ImageObject);
    format.setName(QStringLiteral("answer:") + key);
    format.setWidth(image.width() / kPictureScale);
    format.setHeight(image.height() / kPictureScale);
    format.setProperty(markdown::kAnswerKeyProperty, key);
    // The picture is padded so that, centred on the middle of the x-height as Qt places it,
    // its own baseline meets the text's (see formulaPicture).
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    // Family and size must be the same as in formulaPicture, since Qt places the picture by the
    // x-height of this font and the padding was worked out for it.
    if (!m_textFontFamily.isEmpty())
        format.setFontFamilies({m_textFontFamily});
    format.setProperty(QTextFormat::FontPixelSize, m_fontPixelSize);
    return format;
}

// Adds transparent rows above or below a formula so that its baseline falls on the text's.
// `ascent` is the part above the baseline in logical pixels.
QImage AnswerRenderer::formulaPicture(const QImage &image, qreal ascent) const
{
    // Qt gives a middle-aligned picture of height h the ascent (h + x/2) / 2 for the x-height x
    // of its format's font; padding makes ascent minus descent equal x/2.
    QTextCharFormat probe;
    if (!m_textFontFamily.isEmpty())
        probe.setFontFamilies({m_textFontFamily});
    probe.setProperty(QTextFormat::FontPixelSize, m_fontPixelSize);
    const qreal halfX = QFontMetrics(probe.font()).xHeight() / 2.0;
    const qreal height = image.height() / kPictureScale;
    const qreal descent = height - ascent;
    const qreal difference = ascent - descent;
    // Only one side is padded. With half an x-height of 4, a formula 10 above and 10 below its
    // baseline gets 8 device rows on top and becomes 14 to 10. One with 18 above and 2 below gets
    // 24 rows at the bottom and becomes 18 to 14. Both then differ by 4.
    const int top = difference < halfX ? qRound((halfX - difference) * kPictureScale) : 0;
    const int bottom = difference > halfX ? qRound((difference - halfX) * kPictureScale) : 0;
    QImage padded(image.width(), image.height() + top + bottom, QImage::Format_ARGB32_Premultiplied);
    // Gives the painter logical coordinates, which is why the offset below is divided by the scale
    // again.
    padded.setDevicePixelRatio(kPictureScale);
    padded.fill(Qt::transparent);
    QPainter painter(&padded);
    painter.drawImage(QPointF(0, top / kPictureScale), image);
    painter.end();
    return padded;
}

// Writes a code block as a frame of its own. The top margin leaves room for the header, and the
// key and language stored in the frame format let applyHighlight's callers and overlaysOfBlock
// find it again.
void AnswerRenderer::writeCode(QTextCursor &cursor, const markdown::CodeBlock &code)
{
    QTextFrameFormat frame;
    frame.setPadding(kCodePadding);
    frame.setTopMargin(codeHeaderHeight());
    frame.setLeftMargin(code.indent);
    frame.setBottomMargin(10);
    frame.setProperty(markdown::kAnswerKeyProperty, code.key);
    frame.setProperty(markdown::kAnswerCodeBlockProperty, code.language);
    QTextFrame *inserted = cursor.insertFrame(frame);
    QTextCharFormat text;
    text.setFontFamilies({m_codeFontFamily});
    text.setProperty(QTextFormat::FontPixelSize, m_fontPixelSize - 1);
    // The cursor now stands in the frame's first paragraph. A plain block format keeps indents and
    // line heights of the surrounding text out of the code.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(text);
    cursor.insertText(code.code, text);
    // Known spans are applied at once, so a rebuild or a rewritten block does not lose its
    // colours. Otherwise the code is only put on the list here, and requestLateResults decides
    // when to ask for it.
    if (m_highlights.contains(code.key))
        applyHighlight(inserted, code.key);
    else if (highlight::isHighlightedLanguage(highlight::normalizedLanguage(code.language)))
        m_highlightsWanted.insert(code.key, {code.language, code.code});
    // The caller goes on writing behind the code: from the last place in the frame, the next block
    // is the one after it.
    cursor = inserted->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
}

void AnswerRenderer::applyHighlight(QTextFrame *frame, const QString &key)
{
    // The spans count from the start of the code, which is the frame's first position.
    const int base = frame->firstPosition();
    QTextCursor cursor(frame->document());
    for (const QTextLayout::FormatRange &range : highlight::highlightFormats(m_highlights.value(key), m_dark)) {
        cursor.setPosition(base + range.start);
        // A span must not reach past the frame, or it would colour the text that follows.
        cursor.setPosition(std::min(base + range.start + range.length, frame->lastPosition()), QTextCursor::KeepAnchor);
        // Merging changes only what the span sets, so the code font and its size remain.
        cursor.mergeCharFormat(range.format);
    }
}

// Sends the code waiting in m_highlightsWanted to the highlighter. It is called for finished
// answers only; as long as a last block is open, its code would stay on the list.
void AnswerRenderer::requestLateResults()
{
    if (m_highlightsWanted.isEmpty() || !m_answer)
        return;
    const auto &blocks = m_answer->blocks();
    for (auto it = m_highlightsWanted.begin(); it != m_highlightsWanted.end();) {
        const QString key = it.key();
        // The code of the open last block still grows: it is highlighted once it is finished.
        bool open = false;
        if (m_streaming && !blocks.empty()) {
            // The whole last block is searched, because the code may be nested in it, for example
            // in a list item.
            for (const markdown::Event &event : blocks.back()) {
                if (event.type == markdown::Event::Type::EnterBlock && event.kind == std::uint8_t(markdown::BlockKind::Code)
                    && markdown::codeBlockKey(event.text, event.extra) == key)
                    open = true;
            }
        }
        if (open) {
            ++it;
            continue;
        }
        // Language and code are copied out of the entry, which the next line erases.
        const auto [language, code] = it.value();
        it = m_highlightsWanted.erase(it);
        // Each code is asked for once, even across rebuilds. If it was written again while the
        // answer is still on its way, nothing is lost: the result is applied to whatever frames
        // have the key by then.
        if (m_highlightsAsked.contains(key))
            continue;
        m_highlightsAsked.insert(key);
        answerHighlighter().highlight(language, code, this, [this, key](const highlight::HighlightResult &result) {
            if (!result.ok || !m_answer)
                return;  // shown unstyled
            // Stored before the edit, because applyHighlight reads the spans from here.
            m_highlights.insert(key, result.spans);
            m_answer->editInPlace(key, [this, key](QTextCursor &, int from, int to) {
                // The same code can occur more than once, so every frame in the range that has the
                // key is coloured.
                for (QTextFrame *frame : m_document->rootFrame()->childFrames()) {
                    if (frame->firstPosition() >= from && frame->firstPosition() < to
                        && frame->frameFormat().property(markdown::kAnswerKeyProperty).toString() == key)
                        applyHighlight(frame, key);
                }
            });
        });
    }
}

void AnswerRenderer::replaceFormulaSources(const QString &key, int from, int to)
{
    // Positions first, then the edits from the end, so earlier positions stay valid.
    std::vector<std::pair<int, int>> sources;
    // Picture fragments are left out: they have the same key but are already done.
    for (const QTextFragment &fragment : fragmentsOf(*m_document, key, from, to))
        if (!fragment.charFormat().isImageFormat())
            sources.emplace_back(fragment.position(), fragment.length());
    QTextCursor cursor(m_document);
    // The parsed text gives the length of one source, which is needed to count the formulas in a
    // fragment. If the key is not found, the text is empty and each fragment counts as one
    // formula.
    const QString tex = [&] {
        for (const markdown::TopBlock &block : m_answer->blocks())
            for (const markdown::Event &event : block)
                if (event.type == markdown::Event::Type::Text && event.kind == std::uint8_t(markdown::TextKind::Formula)
                    && markdown::formulaKey(event.text, event.value == 1) == key)
                    return event.text;
        return QString();
    }();
    for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        QTextCharFormat base = cursor.charFormat();
        // What writeFormula added for the source, its key, colour and code font, is taken off
        // again, so that the picture gets only the format of the text around it.
        base.clearProperty(markdown::kAnswerKeyProperty);
        base.clearForeground();
        base.clearProperty(QTextFormat::FontFamilies);
        // Adjacent equal formulas share one fragment: one picture each.
        const int count = tex.isEmpty() ? 1 : std::max(1, static_cast<int>(it->second / tex.size()));
        const QTextImageFormat format = formulaFormat(key, base);
        // Inserting replaces the selected source, and each placeholder character shows the picture
        // once.
        cursor.insertText(QString(count, QChar::ObjectReplacementCharacter), format);
    }
}

void AnswerRenderer::letLinesGrow(QTextCursor &cursor)
{
    // A block with a picture taller than its text lets its lines grow again, and its chips lose
    // the lift that only a pinned line needs.
    QTextBlockFormat blockFormat = cursor.blockFormat();
    // The mark means that the work below is done. It also makes pinLineHeight leave this block
    // alone and gives chips written into it later the plain picture.
    if (blockFormat.boolProperty(kTallPictureProperty))
        return;
    blockFormat.setProperty(kTallPictureProperty, true);
    blockFormat.setLineHeight(0, QTextBlockFormat::SingleHeight);
    cursor.setBlockFormat(blockFormat);
    const QTextBlock block = cursor.block();
    QTextCursor chip(m_document);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        QTextImageFormat format = fragment.charFormat().toImageFormat();
        // Only chips with the lift need another picture; those in lists never had it.
        if (!format.hasProperty(kChipProperty) || !format.boolProperty(kChipProperty + 2))
            continue;
        setChipPicture(format, false);
        chip.setPosition(fragment.position());
        chip.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        chip.setCharFormat(format);
    }
}

qreal AnswerRenderer::chipLift() const
{
    // Qt centres a middle-aligned picture a quarter of the x-height above the baseline; a line
    // pinned to the text's height has its baseline at four fifths of it. The chip's middle
    // belongs in the middle of the line, so that it reaches as far into the space above the
    // line as into the space below it.
    QTextCharFormat probe;
    if (!m_textFontFamily.isEmpty())
        probe.setFontFamilies({m_textFontFamily});
    probe.setProperty(QTextFormat::FontPixelSize, m_fontPixelSize);
    const QFontMetricsF metrics(probe.font());
    const qreal line = qCeil(metrics.ascent() + metrics.descent() + std::max<qreal>(metrics.leading(), 0));
    // The middle of the line lies 0.8 - 0.5 = 0.3 of its height above the baseline, and Qt already
    // accounts for a quarter of the x-height. A line of 20 with an x-height of 8 needs a lift of 6
    // - 2 = 4; it is never negative.
    return std::max<qreal>(0, 0.3 * line - metrics.xHeight() / 4.0);
}

// Gives a chip's format the right picture and size. It reads the number from kChipProperty and the
// icon flag from the property after it, so both must be set. The lift is stored in the one after
// that, so that later redraws can keep it.
void AnswerRenderer::setChipPicture(QTextImageFormat &format, bool lifted)
{
    const int number = format.intProperty(kChipProperty);
    // chipResource draws the picture if it is missing, so the lookup in the next line finds one.
    const QString name = chipResource(number, format.boolProperty(kChipProperty + 1), number == m_hoveredChip, lifted);
    const QImage image = m_document->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
    format.setName(name);
    format.setWidth(image.width() / kPictureScale);
    format.setHeight(image.height() / kPictureScale);
    format.setProperty(kChipProperty + 2, lifted);
}

QString AnswerRenderer::chipResource(int number, bool withIcon, bool hovered, bool lifted)
{
    // The name holds what can differ between chips of one style: "answer:chip/3/1/0/1" is number 3
    // with icon, not hovered and lifted. Colours and fonts are not part of it, which is why
    // rebuild has to clear m_chipResources.
    const QString name =
        QStringLiteral("answer:chip/%1/%2/%3/%4").arg(number).arg(int(withIcon)).arg(int(hovered)).arg(int(lifted));
    if (m_chipResources.contains(name))
        return name;
    QFont font;
    if (!m_textFontFamily.isEmpty())
        font.setFamilies({m_textFontFamily});
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    const QString text = QString::number(number);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
    // With an icon the width is margin, icon, gap, number and margin. Without one it is at least
    // the height: a number 7 wide would need 19 and gets a round chip of 24, while one 15 wide
    // gets 27.
    const qreal chipWidth = withIcon ? 6 + 16 + 2 + textWidth + 6 : std::max<qreal>(kChipHeight, textWidth + 12);
    // Transparent rows below the chip lift it onto the middle of its line (see chipLift).
    const qreal below = lifted ? 2 * chipLift() : 0;
    const QSize size(qCeil((chipWidth + 2 * kChipGap) * kPictureScale), qCeil((kChipHeight + below) * kPictureScale));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kPictureScale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The gap on either side is part of the picture and keeps neighbouring chips and words apart.
    const QRectF chip(kChipGap, 0, chipWidth, kChipHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(m_textColor, 0.1));
    painter.drawRoundedRect(chip, kChipHeight / 2.0, kChipHeight / 2.0);
    const QColor ink = hovered ? m_textColor : m_secondaryTextColor;
    painter.setPen(ink);
    painter.setFont(font);
    if (withIcon) {
        QFont icons;
        icons.setFamilies({m_iconFontFamily});
        icons.setPixelSize(16);
        painter.setFont(icons);
        // The icon, 16 high, has 4 above and below it in the chip. The number starts at 24, behind
        // margin, icon and gap.
        painter.drawText(QRectF(chip.left() + 6, 4, 16, 16), Qt::AlignCenter, QString(QChar(char16_t(0xEB54))));
        painter.setFont(font);
        painter.drawText(QRectF(chip.left() + 24, 0, textWidth + 1, kChipHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
    } else {
        painter.drawText(chip, Qt::AlignCenter, text);
    }
    painter.end();
    m_document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    m_chipResources.insert(name);
    return name;
}

void AnswerRenderer::setHoveredLink(const QString &link)
{
    // Links that are not chips, and the end of hovering, give -1, which stands for no chip.
    const int number = chipNumberOf(link).value_or(-1);
    if (number == m_hoveredChip)
        return;
    const int previous = m_hoveredChip;
    // Changed before the redraw, because setChipPicture compares each number with it: the old chip
    // then gets its normal picture and the new one the hovered picture.
    m_hoveredChip = number;
    if (previous >= 0)
        restyleChips(previous);
    if (number >= 0)
        restyleChips(number);
}

void AnswerRenderer::restyleChips(int number)
{
    if (!m_document)
        return;
    QTextCursor cursor(m_document);
    // The whole document is searched, as one source can be cited in many places and all its chips
    // change together.
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(kChipProperty) || format.intProperty(kChipProperty) != number)
                continue;
            QTextImageFormat image = format.toImageFormat();
            // The lift is kept as it was. Hovering changes only the colour of the chip, not its
            // size, so the lines do not move.
            setChipPicture(image, image.boolProperty(kChipProperty + 2));
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

QSizeF AnswerRenderer::imageBox(QSizeF natural)
{
    if (!natural.isValid() || natural.isEmpty())
        return {160, 160};
    // Scaled down to fit 500 px, never enlarged; the box is 140 to 500 px wide, at least 80 high.
    const qreal scale = std::min<qreal>(1.0, 500.0 / natural.width());
    const QSizeF shown = natural * scale;
    return {std::clamp<qreal>(shown.width(), 140, 500), std::max<qreal>(shown.height(), 80)};
}

void AnswerRenderer::setImageSize(const QString &url, int width, int height)
{
    const QSizeF size(width, height);
    if (m_imageSizes.value(url) == size)
        return;
    // The size is kept even without an answer, and images written later start with the right box.
    m_imageSizes.insert(url, size);
    if (m_answer)
        m_answer->editInPlace(url, [this, url](QTextCursor &, int from, int to) { resizeImages(url, from, to); });
}

void AnswerRenderer::resizeImages(const QString &url, int from, int to)
{
    const QSizeF box = imageBox(m_imageSizes.value(url));
    QTextCursor cursor(m_document);
    for (QTextBlock block = m_document->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.property(markdown::kAnswerImageProperty).toString() != url)
                continue;
            QTextImageFormat image = format.toImageFormat();
            image.setWidth(box.width());
            image.setHeight(box.height());
            cursor.setPosition(fragment.position());
            // The same image several times in a row is one fragment, and the format reaches all of
            // its characters.
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

// Works out where the picture at a position is drawn, in document coordinates. An empty rectangle
// means that there is no picture there or its block has no line yet.
QRectF AnswerRenderer::objectRect(int position) const
{
    if (!m_document || position < 0 || position >= m_document->characterCount())
        return {};
    const QTextBlock block = m_document->findBlock(position);
    QTextLayout *layout = block.layout();
    if (layout == nullptr)
        return {};
    const int inBlock = position - block.position();
    QTextCursor cursor(m_document);
    cursor.setPosition(position);
    // With the character selected, charFormat describes exactly this one and not the character
    // before it.
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat format = cursor.charFormat();
    if (!format.isImageFormat())
        return {};
    const QTextImageFormat image = format.toImageFormat();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        return {};
    const QRectF blockRect = m_document->documentLayout()->blockBoundingRect(block);
    // Lines are measured within the block's layout, so the difference between the two corners
    // moves them to their place in the document.
    const QPointF origin = blockRect.topLeft() - layout->boundingRect().topLeft();
    const qreal x = origin.x() + line.cursorToX(inBlock);
    const qreal height = image.height();
    // Relative to the top of the line: a picture normally stands on the baseline. The
    // middle-aligned case follows the rule given in formulaPicture. With a line ascent of 16, a
    // height of 32 and half an x-height of 4, its top lies at 16 - 18 = -2, a little above the
    // line.
    qreal top = line.ascent() - height;
    if (image.verticalAlignment() == QTextCharFormat::AlignMiddle) {
        const qreal halfX = QFontMetrics(image.font()).xHeight() / 2.0;
        top = line.ascent() - (height + halfX) / 2.0;
    }
    // A chip's picture carries transparent rows below the chip itself.
    const qreal visible = format.hasProperty(kChipProperty) ? std::min<qreal>(height, kChipHeight) : height;
    return {x, origin.y() + line.y() + top, image.width(), visible};
}

// Gives the first chip with this number, or -1 if there is none, for which objectRect returns an
// empty rectangle.
int AnswerRenderer::chipPosition(int number) const
{
    if (!m_document)
        return -1;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.hasProperty(kChipProperty) && format.intProperty(kChipProperty) == number)
                return it.fragment().position();
        }
    }
    return -1;
}

void AnswerRenderer::onDocumentChanged(int first)
{
    answerViewCounters().layouts += m_answer ? m_answer->lastWrittenBlocks() : 0;
    // Several changes may gather before the overlays are measured, and the lowest block counts:
    // after 5, a change from 3 on gives 3. A negative value means that nothing is waiting.
    m_overlayDirtyFrom = m_overlayDirtyFrom < 0 ? first : std::min(m_overlayDirtyFrom, first);
    updateOverlays();
    // Sent last, so receivers find the overlays matching the new text.
    emit rendered(first);
}

void AnswerRenderer::updateOverlays()
{
    if (m_overlayDirtyFrom < 0 || !m_answer || !m_document)
        return;
    const int first = m_overlayDirtyFrom;
    // This and the width are set before measuring, because asking for positions can finish the
    // layout and report a new size. The handler in rebuild then sees a known width and does not
    // start a second pass.
    m_overlayDirtyFrom = -1;
    m_layoutWidth = m_document->textWidth();
    // Blocks before the first written one kept their layout and their overlays' places.
    std::vector<AnswerOverlay> items;
    const int count = static_cast<int>(m_answer->blocks().size());
    // Going through the blocks in order gives the sorted list that replaceFrom relies on.
    for (int block = first; block < count; ++block) {
        std::vector<AnswerOverlay> own = overlaysOfBlock(block);
        items.insert(items.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    // Called even with an empty list, since overlays of blocks that are gone must be removed.
    m_overlays->replaceFrom(first, std::move(items));
}

// Measures the overlays of one top block, code first and then images. Positions come from the
// document's layout, so m_answer must already have written the block.
std::vector<AnswerOverlay> AnswerRenderer::overlaysOfBlock(int topBlock) const
{
    std::vector<AnswerOverlay> items;
    const markdown::TopBlock &events = m_answer->blocks()[static_cast<std::size_t>(topBlock)];
    bool hasCode = false;
    bool hasImage = false;
    for (const markdown::Event &event : events) {
        hasCode |= event.type == markdown::Event::Type::EnterBlock && event.kind == std::uint8_t(markdown::BlockKind::Code);
        hasImage |= event.type == markdown::Event::Type::Text && event.kind == std::uint8_t(markdown::TextKind::Image);
    }
    // The parsed events tell whether there is anything to measure, so plain text blocks cost no
    // search through frames or characters.
    if (!hasCode && !hasImage)
        return items;
    const auto [from, to] = m_answer->blockRange(static_cast<std::size_t>(topBlock));
    QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    if (hasCode) {
        for (QTextFrame *frame : m_document->rootFrame()->childFrames()) {
            // The frames of the whole document are listed; those that start outside this block
            // belong to others.
            if (frame->firstPosition() < from || frame->firstPosition() >= to)
                continue;
            const QTextFrameFormat format = frame->frameFormat();
            if (!format.hasProperty(markdown::kAnswerCodeBlockProperty))
                continue;
            const QRectF box = layout->frameBoundingRect(frame);
            AnswerOverlay item;
            item.kind = AnswerOverlay::Kind::Code;
            item.key = format.property(markdown::kAnswerKeyProperty).toString();
            item.language = format.property(markdown::kAnswerCodeBlockProperty).toString();
            QTextCursor code(m_document);
            code.setPosition(frame->firstPosition());
            code.setPosition(frame->lastPosition(), QTextCursor::KeepAnchor);
            // toPlainText turns Qt's paragraph separators into ordinary line breaks, so the
            // overlay has the code as plain text.
            item.code = code.selection().toPlainText();
            // Qt's frame rectangle takes in the margins; the header stands in the top one.
            item.rect = QRectF(box.x() + format.leftMargin(), box.y(), box.width() - format.leftMargin() - format.rightMargin(),
                               box.height() - format.bottomMargin());
            item.topBlock = topBlock;
            items.push_back(std::move(item));
        }
    }
    if (hasImage) {
        for (QTextBlock block = m_document->findBlock(from); block.isValid() && block.position() < to; block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QString url = fragment.charFormat().property(markdown::kAnswerImageProperty).toString();
                if (url.isEmpty())
                    continue;
                // Equal images in a row share a fragment but lie in different places, so each
                // character gets its own row. They have the same key, and only their order tells
                // them apart.
                for (int i = 0; i < fragment.length(); ++i) {
                    AnswerOverlay item;
                    item.kind = AnswerOverlay::Kind::Image;
                    item.key = url;
                    item.rect = objectRect(fragment.position() + i);
                    item.topBlock = topBlock;
                    items.push_back(std::move(item));
                }
            }
        }
    }
    return items;
}

}  // namespace dorvo::chat::answer

#include "dorvo/chat/answer/view/moc_answer_renderer.cpp"
