// A conversation that shows every element of an answer, for looking at by eye: chips of websites, links, lists, a quote, a table, formulas (stretchy delimiters, a matrix, a labelled
// equation, an invalid one), code in several languages and pictures (one that loads, one that
// fails). answer_gallery [--dark] [--width px] [--height px] [--screenshot file.png]
#include <dorvo/chat/answer/text/answer_sources.h>
#include <dorvo/chat/state/thread_history.h>
#include <dorvo/http_images/http_image_provider.h>
#include <dorvo/shell/app_texts.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/container.h>
#include <dorvo/test/image_host.h>
#include <dorvo/test/run_task.h>
#include <dorvo/test/viewer.h>
#include <dorvo/ui_kit/theme.h>

#include <QApplication>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickView>

#include "app_modules.h"

namespace {

// The Repeater counts the answers and reads the question at the same index, so both lists need the
// same length. A question's bubble is as wide as its unwrapped text plus 32 px of padding, up to
// 70% of the column: at a page width of 800 the column has 736 px and a bubble at most 515. Each
// answer gets its own message key from its index.
const char *kPage = R"(
import QtQuick
import Dorvo.UiKit
import Dorvo.Chat.Answer.View

Rectangle {
    id: page
    required property var texts
    required property var answers
    required property var questions
    color: Theme.colors.background

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 48
        Column {
            id: column
            x: 32; y: 24
            width: page.width - 64
            spacing: 20
            Repeater {
                model: page.answers.length
                Column {
                    required property int index
                    width: column.width
                    spacing: 12
                    Rectangle {
                        anchors.right: parent.right
                        width: Math.min(question.implicitWidth + 32, parent.width * 0.7)
                        height: question.implicitHeight + 20
                        radius: 12
                        color: Theme.colors.surfaceMuted
                        Text {
                            id: question
                            x: 16; y: 10
                            width: parent.width - 32
                            wrapMode: Text.Wrap
                            text: page.questions[index]
                            font.family: Theme.fontFamily; font.pixelSize: 14
                            color: Theme.colors.textPrimary
                        }
                    }
                    AnswerView {
                        width: parent.width
                        content: page.answers[index]
                        messageKey: "gallery-" + index
                        texts: page.texts
                    }
                }
            }
        }
    }
}
)";

// Matched with kAnswers by position: an entry added to one list needs its partner in the other.
const char *kQuestions[] = {
    "What does the handbook say about pricing?",
    "Show me the formulas.",
    "And some code, please.",
    "Any pictures?",
};

// The tags [1] and [2] belong to the two sources main puts into the history, and [9] deliberately
// has none. IMAGE_OK and IMAGE_MISSING are placeholders for addresses known only once the image
// host runs. An answer must not contain a closing parenthesis directly followed by a double quote,
// as that ends the raw string.
const char *kAnswers[] = {
    R"(# Pricing in short

The **quarterly report** explains the *new* pricing, ~~the old one~~ and the `billing_cycle` field [1]. The handbook has the details【Quelle: Handbuch, S. 3 [2]】, and the [pricing page](https://example.test/pricing "Pricing") lists every plan. A tag without a source [9] disappears.

1. Open the settings.
2. Choose **Billing**; the price is $p = q \cdot n$ per seat.
   - a nested bullet [1]
   - [x] a done task
   - [ ] an open task
3. Save.

> Prices are per seat and month,
> billed yearly.

| Plan | Seats | Price |
|:-----|:-----:|------:|
| Team | 10 | $5 |
| Business | 50 | $10 |

---

It costs $5 and $10, which stays text.)",
    R"(Inline, $e^{i\pi} + 1 = 0$ sits on the line, and so does $\sqrt{x^2 + y^2}$.

Stretchy delimiters:

$$\left( \frac{a + b}{\sum_{k=1}^{n} c_k} \right)^{2} = \left[ \int_0^1 f(x)\,dx \right]$$

A matrix:

$$A = \begin{pmatrix} 1 & 2 & 3 \\ 4 & 5 & 6 \\ 7 & 8 & 9 \end{pmatrix}$$

A labelled equation:

$$E = mc^2 \tag{1}$$

An invalid one stays as written: $\frac{1}{$ and $$\begin{matrix} a & b$$)",
    R"(Python:

```python
def total(seats: int, price: float) -> float:
    """The yearly price."""
    return seats * price * 12  # [4] is no tag in code
```

TypeScript:

```typescript
export function greet(name: string): string {
  return `Hello, ${name}!`;
}
```

SQL and Rust:

```sql
SELECT plan, COUNT(*) AS seats FROM subscriptions WHERE active = true GROUP BY plan;
```

```rust
fn main() {
    let seats = vec![10, 50];
    println!("{:?}", seats.iter().sum::<i32>());
}
```

Without a language:

```
plain text block
```)",
    R"(A chart:

![Chart of seats](IMAGE_OK)

One that cannot be loaded:

![Broken](IMAGE_MISSING)

And a local file, which is never read: ![local](file:///etc/hostname))",
};

}  // namespace

// Works from the outside in: modules and style, then the image host and the history, then the
// engine, and the page last, so that everything the page asks for is in place when it is created.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // Adds its options to the parser, and so has to come before process() reads the arguments.
    dorvo::test::ViewerOptions options(parser, 800, 2600);
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    // Has to precede the first loading of Qt Quick Controls, which fixes the style.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // Declared before the view, so it is destroyed after it and can serve pictures for as long as
    // the page is shown.
    dorvo::test::ImageHost host;
    // Only this path is given a picture. "/missing.png", used further down, is left out on purpose
    // to show an answer with a picture that fails.
    host.set("/chart.png", dorvo::test::ImageHost::png(420, 180));

    // The new chat's history holds the sources the tags resolve against: a website and a file.
    dorvo::state::Container container;
    // Taken before the first write and kept until main returns, so the history stays in use
    // between the put below and the creation of the page. The put has to use the same std::nullopt
    // key.
    const auto hold = container.hold(dorvo::chat::threadHistoryProvider(std::nullopt));
    std::vector<dorvo::chat::AnswerSource> sources;
    // The citation index, not the position in the list, is what a tag refers to: [1] in the
    // answers leads to "Report" and [2] to "Handbuch".
    sources.push_back(dorvo::chat::AnswerSource::of(dorvo::api::ChatStreamSourceWebsiteDto::create([](auto &b) {
        b.setCitationIndex(1).setType(dorvo::api::ChatStreamSourceType::WEBSITE);
        b.setWebsite(dorvo::api::WebSearchWebsiteDto::create(
            [](auto &w) { w.setTitle("Report").setUrl("https://example.test/report").setFaviconUrl(""); }));
    })));
    sources.push_back(dorvo::chat::AnswerSource::of(dorvo::api::ChatStreamSourceWebsiteDto::create([](auto &b) {
        b.setCitationIndex(2).setType(dorvo::api::ChatStreamSourceType::WEBSITE);
        b.setWebsite(dorvo::api::WebSearchWebsiteDto::create(
            [](auto &w) { w.setTitle("Handbuch").setUrl("https://example.test/handbuch").setFaviconUrl(""); }));
    })));
    // This message only carries the sources. Its text is not shown, because the page displays just
    // the questions and answers passed to it.
    const auto message = dorvo::api::ChatMessageDto::create([&](dorvo::api::ChatMessageDtoBuilder &b) {
        b.setRole(dorvo::api::ChatMessageRole::ASSISTANT).setContent("sources").setCreatedAt(dorvo::api::DateTime::utc(2024));
        b.setMetadata(dorvo::api::ChatMessageMetadataDto::create([&](auto &m) { m.setSources(sources); }));
    });
    // The write is run before the view exists, so the sources are there when the first answer is
    // rendered.
    dorvo::test::runTask(container.read(dorvo::chat::threadHistoryProvider(std::nullopt))->put(QStringLiteral("s"), message));

    QQuickView view;
    QQmlEngine &engine = *view.engine();
    engine.addImportPath(QStringLiteral("qrc:/"));
    dorvo::http_images::installHttpImageProvider(engine);
    // The page hands AnswerView texts and content but no sources, so the container is attached to
    // the engine before any item is created.
    dorvo::state::Container::setForEngine(engine, &container);
    dorvo::test::setThemeMode(engine, options.dark());
    // The view is given as the parent and outlives the page, so the texts remain valid for as long
    // as the page uses them.
    auto *texts = new dorvo::shell::AppTexts(dorvo::shell::lookupAppLocalizations(options.language()), &view);
    QStringList answers;
    // The replacements run on every answer, though only the last one has the placeholders. The
    // host supplies both addresses, so the broken picture differs from the good one in its path
    // alone.
    for (const char *answer : kAnswers) {
        answers.append(QString::fromUtf8(answer)
                           .replace(QStringLiteral("IMAGE_OK"), host.url("/chart.png"))
                           .replace(QStringLiteral("IMAGE_MISSING"), host.url("/missing.png")));
    }
    QStringList questions;
    for (const char *question : kQuestions)
        questions.append(QString::fromUtf8(question));
    QQmlComponent component(&engine);
    component.setData(kPage, QUrl(QStringLiteral("qrc:/answer_gallery.qml")));
    // All three properties are required and must be given at creation. A string list reaches QML
    // as a list with a length, which the Repeater uses as its model.
    auto *page = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{QStringLiteral("texts"), QVariant::fromValue(texts)},
         {QStringLiteral("answers"), answers},
         {QStringLiteral("questions"), questions}}));
    // Covers compile errors as well: a component that failed to compile creates nothing, and its
    // error text is still available here.
    if (!page) {
        qWarning().noquote() << component.errorString();
        return 1;
    }
    // Attaches the page to the window for display only. Ownership stays with main, which deletes
    // it below.
    page->setParentItem(view.contentItem());
    view.resize(options.size());
    // Follows the resize of the view, whose size it copies; the view does not size an item it did
    // not load.
    page->setSize(view.size());
    view.setTitle(QStringLiteral("Answer gallery"));
    view.show();
    if (const auto shot = options.screenshot()) {
        // Formulas wait for the typesetter's first load, code for the highlighter's.
        dorvo::test::saveScreenshotAndQuit(view, *shot, 5000);
    }
    const int code = app.exec();
    // The page goes first, while the engine, the container and the texts it uses all still exist.
    delete page;
    // Detaches the container once no page item is left. The engine belongs to the view and is
    // still alive here; on return the view is destroyed before the container, which was declared
    // earlier.
    dorvo::state::Container::setForEngine(engine, nullptr);
    return code;
}
