// What the answer view builds on, checked on this Qt: one read-only TextEdit over a document that
// C++ edits in place, with chips as inline images inside anchors.
#include <dorvo/markdown/answer_document.h>

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

namespace dorvo::markdown {
namespace {

// Shows a real TextEdit in a window and hands the tests its document. The item belongs to the
// fixture, since setting a parent item places it in the scene without passing on ownership. The
// document belongs to the edit, so m_document must not be used after TearDown has deleted the
// item.
class TextEditProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        QQmlComponent component(m_view.engine());
        component.setData(R"(import QtQuick
TextEdit {
    width: 400
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.RichText
    wrapMode: TextEdit.Wrap
    property string lastActivated
    property string lastHovered
    onLinkActivated: (link) => lastActivated = link
    // Qt 6.4 follows the pointer over links only while something listens to linkHovered.
    onLinkHovered: (link) => lastHovered = link
})",
                          QUrl());
        m_item = qobject_cast<QQuickItem *>(component.create());
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, where
        // deleting a null item does nothing.
        ASSERT_NE(m_item, nullptr) << component.errorString().toStdString();
        m_item->setParentItem(m_view.contentItem());
        m_view.resize(420, 300);
        m_view.show();
        // Mouse events and layout need a window that is really on screen, so the tests start only
        // after it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_document = m_item->property("textDocument").value<QQuickTextDocument *>()->textDocument();
        ASSERT_NE(m_document, nullptr);
    }

    void TearDown() override { delete m_item; }

    QRectF rectangleAt(int position)
    {
        QRectF rectangle;
        // The edit is known here only as a QQuickItem, so its QML methods are called by name. If
        // the call fails, the rectangle stays empty and the isValid check in the chip test catches
        // it.
        QMetaObject::invokeMethod(m_item, "positionToRectangle", Q_RETURN_ARG(QRectF, rectangle), Q_ARG(int, position));
        return rectangle;
    }

    QQuickView m_view;
    QQuickItem *m_item = nullptr;
    QTextDocument *m_document = nullptr;
};

QImage chipImage()
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before painting on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(QColor(0, 0, 0, 26));
    painter.drawEllipse(0, 0, 23, 23);
    return image;
}

TEST_F(TextEditProbe, ChipImageInsideAnAnchorHoversClicksAndHasARectangle)
{
    AnswerDocument answer(m_document, defaultAnswerBuilders({}));
    answer.render(QStringLiteral("First paragraph of the answer.\n\nSecond paragraph"));
    const qreal heightBefore = m_item->property("contentHeight").toReal();

    // A chip: an image resource of the document inside an anchor, added from C++.
    m_document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("chip:1")), chipImage());
    QTextCursor cursor(m_document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" cites "));
    // Taken just before the image goes in, so this position is the chip's left edge. The image
    // counts as one character of the document.
    const int chipPosition = cursor.position();
    QTextImageFormat chip;
    // The name must equal the URL under which the resource was added, as that is how the document
    // finds the picture. The anchor below has a different address, so the checks for "cite:1"
    // cannot pass by picking up the image's name.
    chip.setName(QStringLiteral("chip:1"));
    chip.setWidth(24);
    chip.setHeight(24);
    chip.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    chip.setAnchor(true);
    chip.setAnchorHref(QStringLiteral("cite:1"));
    cursor.insertImage(chip);
    // Without an explicit plain format the text would take over the format at the cursor, and the
    // words after the chip would become part of the link.
    cursor.insertText(QStringLiteral(" and goes on"), QTextCharFormat());
    QTest::qWait(50);

    // The view lays the edit out again without being told.
    for (int i = 0; i < 40; ++i)
        cursor.insertText(QStringLiteral(" more words to wrap"));
    QTest::qWait(50);
    EXPECT_GT(m_item->property("contentHeight").toReal(), heightBefore);

    const QRectF chipRect = rectangleAt(chipPosition);
    ASSERT_TRUE(chipRect.isValid()) << "positionToRectangle gives the chip's place";
    // Half of the chip's 24 pixels, added to its left edge, gives the middle. QTest wants window
    // coordinates, which is why the point is mapped to the scene.
    const QPointF centre = m_item->mapToScene(QPointF(chipRect.x() + 12, chipRect.center().y()));
    // Starts away from the chip, so that the next move really enters the link and produces a hover
    // change.
    QTest::mouseMove(&m_view, QPoint(2, 2));
    QTest::qWait(20);
    QTest::mouseMove(&m_view, centre.toPoint());
    QTest::qWait(50);
    QString linkAt;
    // linkAt asks for the link at a point directly, while hoveredLink and lastHovered depend on
    // the mouse events having arrived. Checking both separates a wrong position from a missing
    // event.
    QMetaObject::invokeMethod(m_item, "linkAt", Q_RETURN_ARG(QString, linkAt), Q_ARG(qreal, chipRect.x() + 12), Q_ARG(qreal, chipRect.center().y()));
    EXPECT_EQ(linkAt.toStdString(), "cite:1");
    EXPECT_EQ(m_item->property("hoveredLink").toString().toStdString(), "cite:1");
    EXPECT_EQ(m_item->property("lastHovered").toString().toStdString(), "cite:1");
    QTest::mouseClick(&m_view, Qt::LeftButton, {}, centre.toPoint());
    QTest::qWait(50);
    EXPECT_EQ(m_item->property("lastActivated").toString().toStdString(), "cite:1");

    // The image resource survives later edits of the document (re-rendering would drop it if the
    // whole text were set again).
    answer.render(QStringLiteral("First paragraph of the answer.\n\nSecond paragraph changed"));
    EXPECT_FALSE(m_document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("chip:1"))).isNull());
}

TEST_F(TextEditProbe, BlockRectanglesPlaceOverlaysOnCodeBlocks)
{
    AnswerDocument answer(m_document, defaultAnswerBuilders({}));
    answer.render(QStringLiteral("Intro\n\n```cpp\nint main() {}\n```\n\nOutro"));
    QTest::qWait(50);
    QTextFrame *code = nullptr;
    for (QTextFrame *frame : m_document->rootFrame()->childFrames()) {
        // Code blocks are told from other frames, such as tables, by this property, whose value is
        // the language of the fence.
        if (frame->frameFormat().hasProperty(kAnswerCodeBlockProperty))
            code = frame;
    }
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->frameFormat().stringProperty(kAnswerCodeBlockProperty), QStringLiteral("cpp"));
    const QRectF frameRect = m_document->documentLayout()->frameBoundingRect(code);
    const QRectF codeLine = rectangleAt(code->firstPosition());
    // The frame comes from the document's layout and the line from the edit, so comparing them
    // shows that an overlay can use the layout's rectangle as it is.
    EXPECT_GT(frameRect.height(), 0);
    // The edit's coordinates are the document's plus the edit's padding (none here).
    EXPECT_GE(codeLine.top(), frameRect.top());
    EXPECT_LE(codeLine.bottom(), frameRect.bottom());

    // One selection spans the whole answer, code included.
    QMetaObject::invokeMethod(m_item, "select", Q_ARG(int, 0), Q_ARG(int, code->lastPosition() + 3));
    // The selection ends three positions after the frame's last one: one step leaves the frame and
    // two more take in "Ou" of "Outro". It therefore has to cross both edges of the code block.
    const QString selected = m_item->property("selectedText").toString();
    EXPECT_TRUE(selected.startsWith(QStringLiteral("Intro"))) << selected.toStdString();
    EXPECT_TRUE(selected.contains(QStringLiteral("int main() {}"))) << selected.toStdString();
    EXPECT_TRUE(selected.contains(QStringLiteral("Ou"))) << selected.toStdString();
}

}  // namespace
}  // namespace dorvo::markdown
