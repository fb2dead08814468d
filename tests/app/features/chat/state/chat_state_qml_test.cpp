// What the chat's views will bind to: the handles by thread id with the notifiers' properties,
// and an operation that settles with a result.
#include "chat_fixture.h"

#include <dorvo/chat/state/chat_notifier.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// A statically linked QML plugin is left out of the binary unless something refers to it; this
// macro makes that reference and registers the plugin, so that the import in the view below can be
// resolved.
Q_IMPORT_QML_PLUGIN(Dorvo_StatePlugin)
Q_IMPORT_QML_PLUGIN(Dorvo_Chat_StatePlugin)

namespace dorvo::chat::testing {
namespace {

// Each binding has a fallback for a notifier that is still null. The counts fall back to -1 and
// not 0, so a count of 0 proves that a real, empty list was bound. The rename callback sets the
// message before the flag, so a test that waits for the flag can read the message at once.
constexpr char kView[] = R"(
import QtQml
import Dorvo.Chat.State
QtObject {
    property ChatHandle chat: ChatHandle { threadId: "t1" }
    property ChatThreadListHandle threads: ChatThreadListHandle {}
    property ChatSettingsHandle settings: ChatSettingsHandle {}
    property ThreadHistoryHandle history: ThreadHistoryHandle { threadId: "t1" }
    readonly property bool streaming: chat.notifier ? chat.notifier.isStreaming : false
    readonly property string thread: chat.notifier ? chat.notifier.chatThreadId : ""
    readonly property int threadCount: threads.notifier ? threads.notifier.items.length : -1
    readonly property string mode: settings.notifier ? settings.notifier.chatMode : ""
    readonly property int messages: history.notifier ? history.notifier.keys.length : -1
    property string renameMessage: ""
    property bool renamed: false
    function rename(id, title) {
        threads.notifier.rename(id, title).then(function(result) { renameMessage = result.message; renamed = result.ok })
    }
    function stop() { chat.notifier.cancelStreaming() }
}
)";

TEST(ChatStateQmlTest, AViewBindsToTheConversationTheThreadsAndTheSettings)
{
    ChatFixture f;
    f.backend.setResponse("GET", "/chat/threads", ok(pageJson({threadJson("t1", "One")}, false, std::nullopt)));
    f.backend.setResponse("GET", "/chat/threads/{chatThreadId}/history", ok(json::array()));
    f.backend.setResponse("PUT", "/chat/threads/{chatThreadId}/title", ok(threadJson("t1", "Renamed")));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Must come before the component is created, because the handles look for their notifiers in
    // the engine's container. Sharing the fixture's container lets the test drive the same
    // notifiers that the view shows.
    state::Container::setForEngine(engine, &f.container);
    QQmlComponent component(&engine);
    component.setData(kView, QUrl(QStringLiteral("qrc:/test/ChatView.qml")));
    // Declared last, so it is destroyed first: the bindings are gone before the engine and the
    // container.
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();

    // The thread id is there without waiting, while the next three values depend on answers from
    // the backend.
    EXPECT_EQ(view->property("thread").toString(), QStringLiteral("t1"));
    ASSERT_TRUE(ChatFixture::eventually([&] { return view->property("threadCount").toInt() == 1; }));
    ASSERT_TRUE(ChatFixture::eventually([&] { return view->property("mode").toString() == QStringLiteral("AI_ONLY"); }));
    ASSERT_TRUE(ChatFixture::eventually([&] { return view->property("messages").toInt() == 0; }));

    ASSERT_TRUE(f.send(f.container.read(chatNotifierProvider(QStringLiteral("t1"))), QStringLiteral("q")));
    EXPECT_TRUE(view->property("streaming").toBool());
    EXPECT_EQ(view->property("messages").toInt(), 2);
    QMetaObject::invokeMethod(view.get(), "stop");
    ASSERT_TRUE(ChatFixture::eventually([&] { return !view->property("streaming").toBool(); }));

    // A QML function with untyped parameters takes QVariant arguments, so plain strings would not
    // match its signature.
    QMetaObject::invokeMethod(view.get(), "rename", Q_ARG(QVariant, QStringLiteral("t1")), Q_ARG(QVariant, QStringLiteral("Renamed")));
    ASSERT_TRUE(ChatFixture::eventually([&] { return view->property("renamed").toBool(); }));
    EXPECT_FALSE(view->property("renameMessage").toString().isEmpty());
}

}  // namespace
}  // namespace dorvo::chat::testing
