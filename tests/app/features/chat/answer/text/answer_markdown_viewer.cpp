// Shows a sample answer with every kind of block in a read-only TextEdit, as the answer view
// will: answer_markdown_viewer [--dark] [--width px] [--height px] [--screenshot file.png]
#include <dorvo/chat/answer/text/answer_rendering.h>
#include <dorvo/chat/answer/text/normalize_answer_markdown.h>
#include <dorvo/markdown/answer_document.h>
#include <dorvo/test/viewer.h>

#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickView>
#include <QTextDocument>

namespace {

// Beyond plain Markdown, the sample has the forms the normalizer rewrites. `[reference link][faq]`
// takes its target from the `[faq]:` line, which itself disappears, the titled link loses
// "Handbook", and the Pricing and Seats lines, made of a link only, get an empty line between
// them. Keep the sequence of a closing parenthesis and a double quote out of the text, since it
// ends the raw string.
const char kAnswer[] = R"(# Answer with every block

The **quarterly report** explains the *new* pricing, ~~the old one~~ and the `billing_cycle` field [1]. A link to the [handbook](https://example.test/handbook "Handbook") and an autolink https://example.test/faq follow【Quelle: Handbuch, S. 3 [2]】, then a [reference link][faq].

[faq]: https://example.test/faq-page
[Pricing](https://example.test/pricing)
[Seats](https://example.test/seats)

## Steps

1. Open the settings.
2. Choose **Billing**; the price is $p = q \cdot n$ per seat.
   - nested bullet with a tag [3]
   - [x] a done task
   - [ ] an open task
3. Save.

> A quoted remark from the source,
> spanning two lines.

| Plan | Seats | Price |
|:-----|:-----:|------:|
| Team | 10 | $5 |
| Business | 50 | $10 |

```python
def total(seats, price):
    return seats * price  # [4] is no tag in code
```

The area of a circle:

$$
A = \pi r^2
$$

![Chart of seats](https://example.test/chart.png)

---

It costs $5 and $10, which stays text. Raw <b>HTML</b> shows as written.)";

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    // Registers its options before process() reads the arguments. The sample exists in one
    // language, so no language option is offered.
    dorvo::test::ViewerOptions options(parser, 760, 1200, dorvo::test::ViewerOptions::Language::NotOffered);
    parser.process(app);
    const bool dark = options.dark();

    QQuickView view;
    view.setColor(dark ? QColor(0x1b, 0x1d, 0x1f) : QColor(Qt::white));
    // Makes the Flickable follow the window. The text is 48 px narrower than it, so at the default
    // width of 760 it wraps at 712.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(options.size());
    QQmlComponent component(view.engine());
    // The alias makes the inner TextEdit reachable from C++ through property("edit"). The 48 in
    // contentHeight is the 24 px margin above and below the text.
    component.setData(R"(import QtQuick
Flickable {
    id: root
    property alias edit: edit
    contentHeight: edit.height + 48
    TextEdit {
        id: edit
        x: 24; y: 24
        width: root.width - 48
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        font.family: "Inter"
        font.pixelSize: 14
        onLinkActivated: (link) => console.log("activated", link)
    }
})",
                      QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (root == nullptr) {
        qWarning().noquote() << component.errorString();
        return 1;
    }
    // Makes this item the view's root object, which is what the resize mode set earlier acts on.
    view.setContent(QUrl(), &component, root);
    auto *edit = root->property("edit").value<QQuickItem *>();
    edit->setProperty("color", dark ? QColor(0xe6, 0xe7, 0xe9) : QColor(0x21, 0x23, 0x24));
    edit->setProperty("selectionColor", dark ? QColor(0x3a, 0x5f, 0xa8) : QColor(0xb8, 0xd0, 0xff));
    // The TextEdit exposes a wrapper, and textDocument() gives the document that it displays.
    // Rendering into that document changes what is on screen without setting the text property.
    QTextDocument *document = edit->property("textDocument").value<QQuickTextDocument *>()->textDocument();
    // Qt multiplies the indent level of a list or block by this width, so level 2 starts at 44 px
    // instead of 80 with Qt's default of 40.
    document->setIndentWidth(22);

    dorvo::markdown::AnswerStyle style;
    // Light mode keeps the defaults of AnswerStyle. The colours have to be set before the next
    // statement, which hands the style to both the builders and the document.
    if (dark) {
        style.secondaryText = QColor(0x9a, 0xa0, 0xa6);
        style.link = QColor(0x7c, 0xa7, 0xff);
        style.codeBackground = QColor(0x2a, 0x2d, 0x31);
        style.border = QColor(0x3a, 0x3d, 0x42);
    }
    dorvo::markdown::AnswerDocument answer(document, dorvo::markdown::defaultAnswerBuilders(style), style,
                                          dorvo::chat::answerParseOptions());
    // Normalizing comes first, because the renderer expects the rewritten form. The bytes are read
    // as UTF-8 for the sake of characters such as "【".
    answer.render(dorvo::chat::normalizeAnswerMarkdown(QString::fromUtf8(kAnswer)));

    view.show();
    if (const std::optional<QString> file = options.screenshot())
        dorvo::test::saveScreenshotAndQuit(view, *file);
    return app.exec();
}
