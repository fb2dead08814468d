#pragma once

#include "dorvo/chat/answer/view/answer_overlays.h"
#include "dorvo/chat/answer/view/incremental_answer.h"

#include <dorvo/chat/answer/text/answer_sources.h>
#include <dorvo/highlight/highlight_span.h>
#include <dorvo/markdown/answer_document.h>
#include <dorvo/state/element.h>
#include <dorvo/state/qml_container_slot.h>

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickTextDocument>
#include <QRectF>
#include <QSet>
#include <QTextLayout>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <optional>

namespace dorvo::chat::answer {

/// Counts of the work all answer views did, for benchmarks and tests.
struct AnswerViewCounters {
    /// Texts normalised and parsed (whole texts and streamed tails).
    int parses = 0;
    /// Top-level blocks written into a document (each is laid out again).
    int layouts = 0;
    /// Whole parses of a finished answer's text (no parsed blocks were kept for it), by message
    /// key; it forgets every key past a few thousand, the most of them stays.
    QHash<QString, int> wholeParsesByKey;
    /// The most whole parses of one message key.
    int maxWholeParsesPerKey = 0;

    void noteWholeParse(const QString &messageKey);
};
/// The process's counters.
AnswerViewCounters &answerViewCounters();

/// The answer's markdown drawn into the document of the view's TextEdit, edited in place: while
/// the answer streams only its last top-level block is written again (at most once per frame);
/// citation chips, formulas and image places are inline images of the document; code blocks and
/// images get overlays (`overlays`) that the view lays over the text. Highlighting and formulas
/// arrive later and land in their own block. A message's parsed blocks are kept by its key, so
/// a view that scrolls back in reuses them.
class AnswerRenderer : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The TextEdit's document (its `textDocument`).
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    /// The answer's markdown as the assistant wrote it.
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    /// The thread whose sources the citation tags resolve against; empty for the new chat.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY threadIdChanged)
    /// The message's key: parsed blocks are kept under it.
    Q_PROPERTY(QString messageKey READ messageKey WRITE setMessageKey NOTIFY messageKeyChanged)
    /// True while the answer streams in: renders are spread over frames, and code is highlighted
    /// once its block is finished.
    Q_PROPERTY(bool streaming READ streaming WRITE setStreaming NOTIFY streamingChanged)
    /// Colours, fonts and whether the theme is dark; a change writes the answer again.
    Q_PROPERTY(QColor textColor MEMBER m_textColor WRITE setTextColor NOTIFY styleChanged)
    Q_PROPERTY(QColor secondaryTextColor MEMBER m_secondaryTextColor WRITE setSecondaryTextColor NOTIFY styleChanged)
    Q_PROPERTY(QColor linkColor MEMBER m_linkColor WRITE setLinkColor NOTIFY styleChanged)
    Q_PROPERTY(QColor codeBackground MEMBER m_codeBackground WRITE setCodeBackground NOTIFY styleChanged)
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor WRITE setBorderColor NOTIFY styleChanged)
    Q_PROPERTY(bool dark MEMBER m_dark WRITE setDark NOTIFY styleChanged)
    Q_PROPERTY(int fontPixelSize MEMBER m_fontPixelSize WRITE setFontPixelSize NOTIFY styleChanged)
    Q_PROPERTY(QString codeFontFamily MEMBER m_codeFontFamily WRITE setCodeFontFamily NOTIFY styleChanged)
    Q_PROPERTY(QString textFontFamily MEMBER m_textFontFamily WRITE setTextFontFamily NOTIFY styleChanged)
    Q_PROPERTY(QString iconFontFamily MEMBER m_iconFontFamily WRITE setIconFontFamily NOTIFY styleChanged)
    /// Height of a code block's header (its label and copy button), kept free above the code.
    Q_PROPERTY(int codeHeaderHeight READ codeHeaderHeight CONSTANT)
    /// The code blocks and images to lay over the text.
    Q_PROPERTY(dorvo::chat::answer::AnswerOverlayModel *overlays READ overlays CONSTANT)
    /// The container whose thread sources the tags use; by default the engine's.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)

public:
    explicit AnswerRenderer(QObject *parent = nullptr);
    ~AnswerRenderer() override;

    QQuickTextDocument *document() const { return m_quickDocument; }
    void setDocument(QQuickTextDocument *document);
    QString content() const { return m_content; }
    void setContent(const QString &content);
    QString threadId() const { return m_threadId; }
    void setThreadId(const QString &threadId);
    QString messageKey() const { return m_messageKey; }
    void setMessageKey(const QString &messageKey);
    bool streaming() const { return m_streaming; }
    void setStreaming(bool streaming);
    void setTextColor(const QColor &color);
    void setSecondaryTextColor(const QColor &color);
    void setLinkColor(const QColor &color);
    void setCodeBackground(const QColor &color);
    void setBorderColor(const QColor &color);
    void setDark(bool dark);
    void setFontPixelSize(int size);
    void setCodeFontFamily(const QString &family);
    void setTextFontFamily(const QString &family);
    void setIconFontFamily(const QString &family);
    static int codeHeaderHeight() { return 36; }
    AnswerOverlayModel *overlays() const { return m_overlays; }
    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);

    /// The rectangle, in document coordinates, of the inline picture (chip, formula, image place)
    /// at `position`; an empty rectangle when there is none.
    Q_INVOKABLE QRectF objectRect(int position) const;
    /// The document position of the first chip of citation `number`; -1 when none is shown.
    Q_INVOKABLE int chipPosition(int number) const;
    /// The link under the pointer ("cite:N" shows that chip hovered); empty when none.
    Q_INVOKABLE void setHoveredLink(const QString &link);
    /// The size of the picture at `url` once it loaded: its place in the text takes the size the
    /// picture is shown at.
    Q_INVOKABLE void setImageSize(const QString &url, int width, int height);
    /// Renders a text that waits for the next frame now (tests, measurements).
    Q_INVOKABLE void flush();

    /// The size an image of `natural` size is shown at (unknown: the 160 px box).
    static QSizeF imageBox(QSizeF natural);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void documentChanged();
    void contentChanged();
    void threadIdChanged();
    void messageKeyChanged();
    void streamingChanged();
    void styleChanged();
    void containerChanged();
    /// The document was written (a render or a late result), from top-level block `first` on.
    void rendered(int first);

private:
    markdown::AnswerBuilders makeBuilders();
    void rebuild();
    bool citationsResolveOtherwise() const;
    void renderNow();
    void renderFromCacheOrWhole();
    void styleChange();
    void attachSources();
    void onDocumentChanged(int first);
    void updateOverlays();
    std::vector<AnswerOverlay> overlaysOfBlock(int topBlock) const;
    void requestLateResults();

    QString chipResource(int number, bool withIcon, bool hovered, bool lifted);
    void setChipPicture(QTextImageFormat &format, bool lifted);
    qreal chipLift() const;
    void letLinesGrow(QTextCursor &cursor);
    struct LabelledFormula;
    void writeFormula(QTextCursor &cursor, const markdown::Formula &formula, const QTextCharFormat &base);
    bool showFormula(const QString &key, const QImage &picture);
    QImage labelledPicture(LabelledFormula &formula, qreal box);
    qreal labelBoxWidth(const QString &key) const;
    void redrawLabelledFormulas();
    void resizeFormulaPictures(const QString &key, int from, int to);
    QTextImageFormat formulaFormat(const QString &key, const QTextCharFormat &base) const;
    QImage formulaPicture(const QImage &image, qreal ascent) const;
    void writeCode(QTextCursor &cursor, const markdown::CodeBlock &code);
    void applyHighlight(QTextFrame *frame, const QString &key);
    void replaceFormulaSources(const QString &key, int from, int to);
    void resizeImages(const QString &url, int from, int to);
    void restyleChips(int number);

    QPointer<QQuickTextDocument> m_quickDocument;
    QPointer<QTextDocument> m_document;
    std::unique_ptr<markdown::AnswerDocument> m_answer;
    IncrementalAnswer m_incremental;
    AnswerOverlayModel *m_overlays;
    state::QmlContainerSlot m_container;
    state::Subscription m_sourcesHold;
    QMetaObject::Connection m_sourcesConnection;
    std::vector<AnswerSource> m_sources;
    // What each citation number in the document resolved to when it was written: a new source
    // list of the thread rewrites the answer only when it resolves one of them otherwise.
    std::map<int, std::optional<AnswerSource>> m_citations;

    QString m_content;
    QString m_threadId;
    QString m_messageKey;
    bool m_streaming = false;
    bool m_complete = false;
    bool m_rendered = false;
    QTimer m_frame;
    QTimer m_restyle;

    QColor m_textColor{0x21, 0x23, 0x24};
    QColor m_secondaryTextColor{0x6b, 0x70, 0x75};
    QColor m_linkColor{0x2f, 0x6f, 0xeb};
    QColor m_codeBackground{0xf6, 0xf7, 0xf8};
    QColor m_borderColor{0xdd, 0xdf, 0xe3};
    bool m_dark = false;
    int m_fontPixelSize = 14;
    QString m_codeFontFamily = QStringLiteral("JetBrains Mono");
    QString m_textFontFamily;
    QString m_iconFontFamily;

    int m_hoveredChip = -1;
    int m_overlayDirtyFrom = -1;
    qreal m_layoutWidth = -1;
    QSet<QString> m_chipResources;
    QHash<QString, QImage> m_formulaImages;         // formula key → picture in the text colour
    QSet<QString> m_formulasWanted;
    // Labelled equations fill the text's width, their label at its right edge: they are drawn
    // again when the width changes.
    QHash<QString, std::shared_ptr<LabelledFormula>> m_labelled;
    QTimer m_relabel;
    qreal m_labelledTextWidth = -1;
    QHash<QString, highlight::HighlightSpans> m_highlights;        // code key → highlighted spans
    QHash<QString, std::pair<QString, QString>> m_highlightsWanted; // code key → language, code
    QSet<QString> m_highlightsAsked;
    QHash<QString, QSizeF> m_imageSizes;            // url → natural size
};

}  // namespace dorvo::chat::answer
