// Shows a conversation's entries for looking at them by eye: a question, a stored web search and
// tool call, an answer with sources and a citation, a streamed answer with live cards, a thinking
// answer, and the sources side panel open:
//   entries_viewer [--dark] [--language de] [--width N] [--height N] [--screenshot out.png]
// The entries' surroundings come from the Quick tests' bench (compiled in).
#include <dorvo/http_images/http_image_provider.h>
#include <dorvo/test/viewer.h>
#include <dorvo/ui_kit/theme.h>

#include <QApplication>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include "app_modules.h"

namespace {

// The page has two phases. On completion it fills the bench with history for "thread-1" and live
// cards for "a2", and only then activates the Loader that creates the entries. The keys tie these
// together: a card appears under the message whose key it was started with. "a3" streams with no
// content and no card, which gives the thinking answer. After 600 ms the Timer searches the item
// tree depth first with find(), which passes over a hidden item of the right name but still looks
// through its children, and clicks the first hit.
const char *kPage = R"(
import QtQuick
import QtQuick.Controls.Basic
import Dorvo.UiKit
import Dorvo.Chat.Answer.Entries
import Dorvo.Test.Entries

Rectangle {
    id: page
    required property bool german
    color: Theme.colors.background

    EntriesBench { id: bench }
    readonly property var texts: page.german ? bench.germanTexts : bench.texts

    function file(index, id, name) {
        return { citationIndex: index, type: "FILE_RESOURCE", resource: { id: id, name: name, type: "FILE", size: 10,
                 indexingStatus: "INDEXED", contentType: "application/pdf", createdAt: "2024-03-07T09:00:00.000Z",
                 updatedAt: "2024-03-07T09:00:00.000Z" },
                 location: [{ type: "PAGES", pages: [4, 7] }, { type: "TIMESPAN", startMillisecond: 61000, endMillisecond: 3725000 }] }
    }
    function web(index, title) {
        return { citationIndex: index, type: "WEBSITE", website: { title: title, url: "https://www." + title.toLowerCase() + ".example/guide", faviconUrl: "" } }
    }
    readonly property var sources: [file(1, "f-1", "Travel policy 2024.pdf"), web(2, "Railways"), web(3, "Weather")]
    readonly property var messages: [
        { key: "q1", streaming: false, value: bench.message({ role: "USER", content: "How do I book a business trip to Berlin, and what will the weather be like?" }) },
        { key: "w1", streaming: false, value: bench.message({ role: "WEB_SEARCH", content: "", metadata: { webSearchFinished: {
              webSearchCallId: "w1", isWebSearchSucceeded: true, webSearchRequest: { type: "SEARCH", query: "weather Berlin next week" },
              webSearchResult: { websites: [{ title: "Berlin forecast", url: "https://www.weather.example/berlin", faviconUrl: "" },
                                            { title: "", url: "https://www.railways.example", faviconUrl: "" }] } } } }) },
        { key: "t1", streaming: false, value: bench.message({ role: "TOOL_CALL", content: "", metadata: { toolCallFinished: {
              toolId: "t", toolName: "Travel desk", toolCallName: "find_trains", toolCallInput: { from: "Munich", to: "Berlin" },
              isToolCallSucceeded: true, toolCallOutput: { trains: 12 } } } }) },
        { key: "a1", streaming: false, value: bench.message({ role: "ASSISTANT", metadata: { sources: page.sources },
              content: "Book the trip in the **travel portal** [1]. Trains run hourly [2], and next week stays dry [3].\n\n- Approval by your lead\n- Receipts within 30 days" }) },
        { key: "q2", streaming: false, value: bench.message({ role: "USER", content: "Thanks! And hotels?" }) },
        { key: "a2", streaming: true, value: bench.message({ role: "ASSISTANT", content: "Let me check the hotel list" }) },
        { key: "a3", streaming: true, value: bench.message({ role: "ASSISTANT", content: "" }) }
    ]

    Component.onCompleted: {
        bench.setHistory("thread-1", [{ role: "ASSISTANT", content: "", metadata: { sources: page.sources } }])
        bench.startWebSearch("a2", "s1", "hotels Berlin Mitte")
        bench.startToolCall("a2", "Travel desk", "list_hotels")
        bench.startToolCall("a2", "Travel desk", "check_budget")
        bench.finishToolCall("a2", "Travel desk", "check_budget", false, "Budget service unavailable", "CONNECTION_ERROR")
        content.active = true
    }

    // The entries come after the bench, which gives them their container.
    Loader {
        id: content
        anchors.fill: parent
        active: false
        sourceComponent: conversation
    }
    Component {
        id: conversation
        Item {
    Flickable {
        id: list
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: panel.left }
        contentHeight: column.height + 24
        clip: true
        Column {
            id: column
            y: 12
            width: list.width
            Repeater {
                model: page.messages
                ChatMessageView {
                    required property var modelData
                    width: column.width
                    threadId: "thread-1"
                    messageKey: modelData.key
                    message: modelData.value
                    isStreaming: modelData.streaming
                    texts: page.texts
                    compact: false
                }
            }
        }
    }
    MessageSourcesPanel {
        id: panel
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: implicitWidth
        threadId: "thread-1"
        texts: page.texts
    }
        }
    }

    // Opens the side panel through the answer's button, the way a user does.
    Timer {
        interval: 600; running: true
        onTriggered: {
            const button = page.find(content, "sourcesButton")
            if (button) button.clicked()
            const header = page.find(content, "headerArea")
            if (header) header.clicked(null)
        }
    }
    function find(item, name) {
        if (item.objectName === name && item.visible !== false) return item
        for (let i = 0; i < item.children.length; ++i) {
            const hit = page.find(item.children[i], name)
            if (hit) return hit
        }
        return null
    }
}
)";

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // The viewer's options are built on the parser before process() runs, because
    // QCommandLineParser only accepts options it knows at that moment. The numbers are the default
    // width and height.
    dorvo::test::ViewerOptions options(parser, 1200, 1100);
    parser.process(app);

    // The page imports Dorvo modules by name, so this setup comes before setData compiles the
    // page.
    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    // Qt Quick Controls reads the style when its QML is first loaded; a call after that has no
    // effect.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQuickView view;
    QQmlEngine &engine = *view.engine();
    // Lets the engine look for QML modules in the compiled-in resources as well as in its default
    // places.
    engine.addImportPath(QStringLiteral("qrc:/"));
    dorvo::http_images::installHttpImageProvider(engine);
    // The theme is chosen before the page exists, so its first frame already has the right
    // colours.
    dorvo::test::setThemeMode(engine, options.dark());
    QQmlComponent component(&engine);
    // The text has no file behind it. The URL serves as the base for relative paths and as the
    // name shown in error messages.
    component.setData(kPage, QUrl(QStringLiteral("qrc:/entries_viewer.qml")));
    // Catches syntax errors and unknown imports, which are known once the text is compiled. Errors
    // that come up while the objects are being made are caught by the null check further down.
    if (component.isError()) {
        qWarning().noquote() << component.errorString();
        return 1;
    }
    // `german` is a required property, so it has to be given at creation; setting it afterwards
    // would be too late and creation would fail. Any language other than "de" shows the bench's
    // default texts. The cast also gives null if the root is not an item.
    auto *page = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{QStringLiteral("german"), options.language() == QStringLiteral("de")}}));
    if (!page) {
        qWarning().noquote() << component.errorString();
        return 1;
    }
    // The view did not load this item itself, so it is attached to the window's content by hand.
    // This sets the visual parent only, not the owner, which is why main deletes the page at the
    // end.
    page->setParentItem(view.contentItem());
    view.resize(options.size());
    // QQuickView resizes only a root object of its own, so the page is given the window's size
    // here, after the resize above has set it.
    page->setSize(view.size());
    view.setTitle(QStringLiteral("Message entries"));
    view.show();
    // The 2000 leaves room for the page's 600 ms timer, so that the picture can show the side
    // panel already open.
    if (const auto shot = options.screenshot())
        dorvo::test::saveScreenshotAndQuit(view, *shot, 2000);
    // The exit code is kept in a variable because popups and page have to be cleaned up before
    // main returns.
    const int code = app.exec();
    // Popups opened from the entries are closed while the page they belong to still exists; the
    // delete below must stay after this.
    dorvo::test::closeOpenPopups(view);
    // Runs while the view and its engine are alive. Both are locals that go away when main
    // returns, and the page's bindings need the engine until then.
    delete page;
    return code;
}
