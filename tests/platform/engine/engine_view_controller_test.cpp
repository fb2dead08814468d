/*
 * Drives EngineViewController with real Qt Quick windows, from loading an app library through
 * layout, holding back the first frame, keyboard focus and teardown. Several tests give it a root
 * item built by its own QML engine, act on the window or controller, then use waitUntil for
 * effects that arrive later. A waitUntil whose condition is constantly false is a plain pause: it
 * gives an unwanted effect time to appear before its absence is checked. The last test uses no
 * controller and follows an exception from a channel handler across two linked messengers.
 */
#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/engine_view_controller.h>
#include <dorvo/engine/error_hook.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/test/run_task.h>
#include <dorvo/test/scoped_environment.h>

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace dorvo::engine {
namespace {

using test::ScopedEnvironment;

TEST(EngineViewController, LoadsAppWhichShowsItsRootItemFillingTheView)
{
    ScopedEnvironment app(EngineViewController::kAppLibraryVariable, DORVO_TEST_APP_LIBRARY);
    EngineViewController controller;
    controller.window()->resize(640, 480);
    controller.window()->show();
    // Connected before runApp so that the signal cannot be missed.
    QSignalSpy finished(&controller, &EngineViewController::appEntryFinished);

    // A true result means only that the app was loaded and its entry scheduled: the root item is
    // still null here and appears while waitUntil runs.
    ASSERT_TRUE(controller.runApp());
    EXPECT_EQ(controller.rootItem(), nullptr) << "App's entry ran before the next turn";
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return controller.rootItem() != nullptr; }));
    EXPECT_EQ(controller.rootItem()->objectName(), QStringLiteral("appRoot"));
    // An ASSERT, because first() on an empty spy would be invalid; the signal's first argument is
    // the entry's result.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), 0);
    // The width is polled because layout may lag behind the window's resize; once it has settled,
    // the height is expected to be right as well.
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return controller.rootItem()->width() == 640.0; }));
    EXPECT_EQ(controller.rootItem()->height(), 480.0);

    controller.window()->resize(800, 500);
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return controller.rootItem()->width() == 800.0; }));
    EXPECT_EQ(controller.rootItem()->height(), 500.0);
    EXPECT_EQ(controller.rootItem()->window(), controller.window());

    EXPECT_FALSE(controller.runApp()) << "App must not run twice in one engine";
}

TEST(EngineViewController, AMissingAppOrEntryPointIsLoggedNotFatal)
{
    // Two different failures: the first path names no file, the second a real library that lacks
    // the app's entry point.
    for (const QByteArray &path : {QByteArray("/nonexistent/libdorvo_app.so"), QByteArray(DORVO_TEST_ENGINE_LIBRARY)}) {
        ScopedEnvironment app(EngineViewController::kAppLibraryVariable, path);
        EngineViewController controller;
        EXPECT_FALSE(controller.runApp()) << path.constData();
        // Leaves time for an entry that was scheduled in spite of the false result to run and set
        // a root item.
        dorvo::test::waitUntil([] { return false; }, std::chrono::milliseconds(20));
        EXPECT_EQ(controller.rootItem(), nullptr);
    }
}

TEST(EngineViewController, DefaultsToTheLibraryBesideTheExecutable)
{
    // A null value stands for no override, so the path falls back to the default, which carries no
    // suffix such as .so.
    ScopedEnvironment app(EngineViewController::kAppLibraryVariable, QByteArray());
    EXPECT_TRUE(EngineViewController::appLibraryPath().endsWith(QStringLiteral("/lib/dorvo_app")));
}

TEST(EngineViewController, LinksAppsEndToTheNativeEnd)
{
    EngineViewController controller;
    // The channel object is a temporary, so the handler has to be kept by the messenger under the
    // channel's name and not by the channel.
    MethodChannel(controller.messenger(), "c").setMethodCallHandler([](const MethodCall &call, const MethodResult &r) {
        r.success(call.method);
    });
    // The two ends are separate messengers: a call sent from the platform end is answered by the
    // handler registered on the app's end.
    EXPECT_NE(controller.messenger(), controller.platformMessenger());
    EXPECT_EQ(dorvo::test::runTask(MethodChannel(controller.platformMessenger(), "c").call("ping")),
              MethodResponse::success("ping"));

    PluginRegistrar *registrar = controller.registrarForPlugin("SomePlugin");
    ASSERT_NE(registrar, nullptr);
    // Plugins sit on the native side, so their registrar hands out the platform end and not the
    // app's.
    EXPECT_EQ(registrar->messenger(), controller.platformMessenger());
    EXPECT_EQ(registrar->view(), controller.window());
}

TEST(EngineViewController, ReplacingTheRootItemDisposesOfTheOldOne)
{
    EngineViewController controller;
    QQmlComponent component(controller.qmlEngine());
    component.setData("import QtQuick\nItem {}", QUrl());
    auto *first = qobject_cast<QQuickItem *>(component.create());
    auto *second = qobject_cast<QQuickItem *>(component.create());
    ASSERT_TRUE(first && second);
    // A QPointer becomes null when its object is destroyed, so the old item can be watched without
    // touching freed memory. The wait below allows for a deletion that is deferred to the event
    // loop.
    QPointer<QQuickItem> firstAlive(first);

    controller.setRootItem(first);
    controller.setRootItem(second);
    EXPECT_EQ(controller.rootItem(), second);
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return firstAlive.isNull(); }));
}

// Builds a red rectangle whose colour lets a test tell from one pixel whether content was painted.
// The item does not depend on the local component that created it; the result is null if creation
// or the cast fails, and the caller passes it on to setRootItem.
QQuickItem *plainItem(EngineViewController &controller)
{
    QQmlComponent component(controller.qmlEngine());
    component.setData("import QtQuick\nRectangle { color: 'red' }", QUrl());
    return qobject_cast<QQuickItem *>(component.create());
}

TEST(EngineViewController, TheFirstFrameIsPaintedOnlyOnceEveryDeferralIsAllowed)
{
    EngineViewController controller;
    controller.window()->resize(640, 480);
    QSignalSpy shown(&controller, &EngineViewController::firstFrameShown);
    QSignalSpy presentable(&controller, &EngineViewController::becamePresentable);
    // Deferrals are counted: after two of them the first allowFirstFrame leaves one outstanding
    // and only the second releases the frame. Both are made before there is content or a visible
    // window, so no frame can get out early.
    controller.deferFirstFrame();
    controller.deferFirstFrame();
    controller.setRootItem(plainItem(controller));
    controller.window()->show();

    // Laid out for the window's size, but not painted while held.
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return controller.rootItem()->width() == 640.0; }));
    dorvo::test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(shown.size(), 0);
    // The point (320, 240) is the centre of the 640 by 480 window, which the red item covers once
    // it is painted.
    EXPECT_NE(controller.window()->grabWindow().pixelColor(320, 240), QColor(Qt::red));
    controller.allowFirstFrame();
    dorvo::test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(shown.size(), 0);
    EXPECT_FALSE(controller.presentable());

    controller.allowFirstFrame();
    // The controller turns presentable within the call itself, whereas firstFrameShown has to wait
    // for a frame to be rendered.
    EXPECT_TRUE(controller.presentable());
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return shown.size() == 1; }));
    EXPECT_TRUE(controller.firstFramePresented());
    EXPECT_EQ(controller.window()->grabWindow().pixelColor(320, 240), QColor(Qt::red));
    // Allowing more than was deferred changes nothing.
    controller.allowFirstFrame();
    dorvo::test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(shown.size(), 1);
    // The surplus allowFirstFrame above did not announce the change a second time.
    EXPECT_EQ(presentable.size(), 1);
}

TEST(EngineViewController, AnEmptyViewIsNotAppsFirstFrame)
{
    EngineViewController controller;
    QSignalSpy shown(&controller, &EngineViewController::firstFrameShown);
    controller.window()->show();
    // The window is visible without a root item during this pause, which must not use up the
    // signal expected for the real content below.
    dorvo::test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(shown.size(), 0);
    controller.setRootItem(plainItem(controller));
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return shown.size() == 1; }));
}

TEST(EngineViewController, ContentOfAWindowNotShownYetIsLaidOutForItsRealSize)
{
    // Declared before the controller, so it is destroyed after it; the controller only borrows a
    // window passed in.
    QQuickWindow window;
    window.resize(900, 700);
    EngineViewController controller(&window);
    controller.setRootItem(plainItem(controller));
    ASSERT_FALSE(window.isVisible());
    // Checked without waiting: the size comes from the window's geometry, not from a first
    // exposure.
    EXPECT_EQ(controller.rootItem()->size(), QSizeF(900, 700));

    window.show();
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return window.isExposed(); }));
    EXPECT_EQ(controller.rootItem()->size(), QSizeF(900, 700));
}

TEST(EngineViewController, AppFillsWhatTheMarginsLeaveOfTheWindow)
{
    QQuickWindow window;
    window.resize(900, 700);
    EngineViewController controller(&window);
    controller.setRootItem(plainItem(controller));
    controller.setContentMargins(QMarginsF(0, 22, 0, 0));
    // The top margin of 22 moves the content's origin down and leaves 700 - 22 = 678 of the
    // height.
    EXPECT_EQ(controller.rootItem()->mapToScene(QPointF(0, 0)), QPointF(0, 22));
    EXPECT_EQ(controller.rootItem()->size(), QSizeF(900, 678));

    // The margins stay as the window changes size, and never make the content's size negative.
    window.resize(1000, 800);
    EXPECT_EQ(controller.rootItem()->size(), QSizeF(1000, 778));
    controller.setContentMargins(QMarginsF(10, 900, 20, 0));
    // The width is 1000 - 10 - 20 = 970; the height would be 800 - 900 = -100 and is held at 0.
    EXPECT_EQ(controller.rootItem()->size(), QSizeF(970, 0));
}

TEST(EngineViewController, AppKeepsKeyboardFocusInsideItsContent)
{
    QQuickWindow window;
    window.resize(400, 300);
    EngineViewController controller(&window);
    QQmlComponent component(controller.qmlEngine());
    // The alias exposes the inner TextInput so that the test can get at it through the root's
    // property.
    component.setData("import QtQuick\nItem { property alias input: input\n TextInput { id: input; focus: true; width: 100; height: 20 } }",
                      QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.create());
    ASSERT_NE(root, nullptr);
    controller.setRootItem(root);
    window.show();
    window.requestActivate();
    // Qt gives an item active focus only in an active window, so the focus check has to come after
    // this.
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return window.isActive(); }));

    auto *input = qvariant_cast<QQuickItem *>(root->property("input"));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return input->hasActiveFocus(); }));
    EXPECT_EQ(window.activeFocusItem(), input);
}

TEST(EngineViewController, GoesWithoutTakingAWindowOfItsHostAlong)
{
    QQuickWindow window;
    QPointer<QQuickItem> root;
    QPointer<QQuickItem> area;
    {
        // The inner scope destroys the controller while the window lives on, so the window can be
        // inspected afterwards.
        EngineViewController controller(&window);
        root = plainItem(controller);
        controller.setRootItem(root);
        area = controller.contentArea();
        EXPECT_EQ(controller.window(), &window);
        EXPECT_EQ(area->parentItem(), window.contentItem());
    }
    // Both items are gone as soon as the destructor returns, with no turn of the event loop in
    // between.
    EXPECT_TRUE(root.isNull());
    EXPECT_TRUE(area.isNull());
    EXPECT_TRUE(window.contentItem()->childItems().isEmpty());
}

TEST(EngineViewController, AnExceptionOfAChannelHandlerGoesToTheErrorHandler)
{
    std::vector<std::pair<QString, QString>> received;
    setUncaughtErrorHandler([&](std::exception_ptr error, const QString &where) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            received.emplace_back(where, QString::fromUtf8(e.what()));
        }
        return true;
    });
    // The handler captures a local by reference and is installed through a free function, so it
    // has to be removed on each way out of the test, a failed ASSERT included.
    const auto restore = qScopeGuard([] { setUncaughtErrorHandler({}); });
    BinaryMessenger app;
    BinaryMessenger native;
    BinaryMessenger::link(app, native);
    MethodChannel(&native, "tools").setMethodCallHandler([](const MethodCall &, const MethodResult &) {
        throw std::runtime_error("broken tool");
    });

    const MethodResponse answer = dorvo::test::runTask(MethodChannel(&app, "tools").call("run"));
    ASSERT_EQ(received.size(), 1u);
    // The place is put together from the method's and the channel's names, here "run" and "tools".
    EXPECT_EQ(received.front().first, QStringLiteral("method run on channel tools"));
    EXPECT_EQ(received.front().second, QStringLiteral("broken tool"));
    // The caller is answered all the same.
    EXPECT_TRUE(answer.isError());
    EXPECT_EQ(answer.message, QStringLiteral("broken tool"));
}

}  // namespace
}  // namespace dorvo::engine
