/*
 * Tests the main window and the application delegate of the desktop client: the update and quit
 * commands, which window counts as the main one, and how a window starts up, appears and closes.
 * The tests build an AppDelegate, then windows that point to it, and awakeFromNib() gives a window
 * its engine. A library variable in the environment, set before that call, decides whether the
 * engine finds App or runs without it. MenuBarCalls listens at the far end of the menu channel,
 * and because its calls arrive later, tests wait for a condition, or wait out a fixed time to show
 * that nothing came.
 */
#include "app_delegate.h"
#include "main_window.h"

#include <dorvo/engine/engine_view_controller.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/test/run_task.h>
#include <dorvo/test/quick_items.h>
#include <dorvo/test/scoped_environment.h>
#include <dorvo/test/test_backend.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace dorvo::runner {
namespace {

using engine::EngineViewController;
using engine::MethodCall;
using engine::MethodChannel;
using engine::MethodResult;

using test::ScopedEnvironment;

// A window that takes the engine without App: the menu and the engine, nothing of App's start-up.
void awakeWithoutApp(MainWindow &window)
{
    // Has to be in place before awakeFromNib() and lasts until this function returns, so tests
    // that need the real library can set the variable for themselves.
    ScopedEnvironment noApp(EngineViewController::kAppLibraryVariable, "/nonexistent/libdorvo_app.so");
    window.awakeFromNib();
}

// A window that refuses to close, as one with unsaved work would.
class RefusingWindow : public QWindow {
public:
    // Counts close requests, so a test can tell a window that refused from one that was not asked.
    int asked = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++asked;
        // An ignored close event makes QWindow::close() fail and leaves the window visible.
        event->ignore();
    }
};

// Clicks the middle of `item` in its window, as the pointer would.
void clickItem(QQuickItem *item)
{
    // Scene coordinates are the window's own coordinates in Qt Quick, which mouseClick() expects.
    // An item of 200 by 30 placed at (10, 40) is clicked at (110, 55).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Records the calls that reach App's end of an engine on the menu-bar channel.
struct MenuBarCalls {
    // The handler captures this object's address, so it must stay where it was built. The view
    // controller has to exist by then, which for a MainWindow means after awakeFromNib().
    explicit MenuBarCalls(EngineViewController *controller)
    {
        MethodChannel(controller->messenger(), AppDelegate::kMenuBarChannel)
            .setMethodCallHandler([this](const MethodCall &call, const MethodResult &result) {
                calls.push_back(call);
                // Answering with an error shows that the menu does not depend on a success: a test
                // below sends a second command after the first got this answer.
                result.error("E_IGNORED", "the menu does not look at answers");
            });
    }
    std::vector<MethodCall> calls;
};

// The condition never holds, so this waits out the full 100 ms. It gives a late or doubled call
// the time to arrive before a test asserts that there was none.
void settle()
{
    dorvo::test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
}

// Checks what the constructor alone provides, without awakeFromNib(): title, sizes and both menu
// actions are there, while the engine's view controller is still null.
TEST(MainWindow, IsTitledAndHasTheUpdateCommandFromConstruction)
{
    AppDelegate delegate;
    MainWindow window(&delegate);
    EXPECT_EQ(window.title(), QStringLiteral("dorvo AI"));
    EXPECT_EQ(window.size(), QSize(1280, 800));
    EXPECT_EQ(window.minimumSize(), QSize(800, 600));
    ASSERT_NE(window.checkForUpdatesAction(), nullptr);
    EXPECT_EQ(window.checkForUpdatesAction()->text(), QStringLiteral("Check for Updates…"));
    ASSERT_NE(window.quitAction(), nullptr);
    EXPECT_EQ(window.quitAction()->text(), QStringLiteral("Quit dorvo AI"));
    // The desktop's quit keys, Ctrl+Q where it names none.
    const QKeySequence platformQuit(QKeySequence::Quit);
    EXPECT_EQ(window.quitAction()->shortcut(), platformQuit.isEmpty() ? QKeySequence(QStringLiteral("Ctrl+Q")) : platformQuit);
    EXPECT_EQ(window.viewController(), nullptr);
}

TEST(AppDelegate, UpdateCommandSendsExactlyOneCallWithoutArguments)
{
    AppDelegate delegate;
    MainWindow window(&delegate);
    awakeWithoutApp(window);
    window.show();
    MenuBarCalls received(window.viewController());

    window.checkForUpdatesAction()->trigger();
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !received.calls.empty(); }));
    // The wait above ends at the first call, so only after this pause does a size of 1 show that
    // the command was not sent twice.
    settle();
    ASSERT_EQ(received.calls.size(), 1u);
    EXPECT_EQ(received.calls.front().method, QStringLiteral("checkForUpdates"));
    EXPECT_TRUE(received.calls.front().arguments.isNull());

    // Each command is a call of its own.
    window.checkForUpdatesAction()->trigger();
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return received.calls.size() == 2; }));
}

// Covers two near misses at once: a main window that was not given an engine, and an engine that
// lives in a window of its own. Neither may become the target of the menu command.
TEST(AppDelegate, WithoutAnEngineViewNothingIsSent)
{
    AppDelegate delegate;
    MainWindow plain(&delegate);
    plain.show();
    // An engine that is not a main window's content is not the main view controller.
    EngineViewController loose;
    loose.window()->show();
    MenuBarCalls received(&loose);

    EXPECT_EQ(AppDelegate::mainViewController(), nullptr);
    plain.checkForUpdatesAction()->trigger();
    // There is no event to wait for when nothing should happen, so the test allows a fixed time
    // and then looks at the record.
    settle();
    EXPECT_TRUE(received.calls.empty());
}

// The window without an engine is built and shown first to prove that it is passed over. Of the
// two that have one, the earlier is expected to win, even when the command is chosen in the later
// one.
TEST(AppDelegate, TheFirstMainWindowWithAnEngineIsTheMainOne)
{
    AppDelegate delegate;
    MainWindow withoutEngine(&delegate);
    withoutEngine.show();
    MainWindow first(&delegate);
    awakeWithoutApp(first);
    first.show();
    MainWindow second(&delegate);
    awakeWithoutApp(second);
    second.show();
    MenuBarCalls toFirst(first.viewController());
    MenuBarCalls toSecond(second.viewController());

    EXPECT_EQ(AppDelegate::mainViewController(), first.viewController());
    // The command acts on the main window, whichever window's menu it came from.
    second.checkForUpdatesAction()->trigger();
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !toFirst.calls.empty(); }));
    settle();
    EXPECT_EQ(toFirst.calls.size(), 1u);
    EXPECT_TRUE(toSecond.calls.empty());
}

TEST(AppDelegate, ClosingTheLastWindowQuitsTheApplication)
{
    // Qt's default is already true, so it is switched off first; otherwise the check below would
    // pass without the delegate doing anything.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    AppDelegate delegate;
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());

    MainWindow window(&delegate);
    awakeWithoutApp(window);
    window.show();
    QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
    // Runs once exec() has started. Closing the window before that would ask for a quit with no
    // event loop there to end.
    QTimer::singleShot(0, &window, &QWindow::close);
    // Without a quit the loop would run on; this ends it with a status the test rejects.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });

    // An ordinary quit ends the loop with 0, while the timer above ends it with 99, so a window
    // that closes without quitting fails here instead of hanging.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(aboutToQuit.size(), 1);
}

// Goes through real pointer events from the strip to the command, where the delegate tests trigger
// the action directly.
TEST(MainWindow, TheMenuStripOpensTheApplicationMenuAndSendsItsCommands)
{
    AppDelegate delegate;
    MainWindow window(&delegate);
    awakeWithoutApp(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    MenuBarCalls received(window.viewController());
    ASSERT_NE(window.menuStrip(), nullptr);
    QQuickItem *update = test::findItem(window.contentItem(), QStringLiteral("checkForUpdates"));
    QQuickItem *quit = test::findItem(window.contentItem(), QStringLiteral("quit"));
    // The entries may not exist before the menu is first opened, so a missing item and a hidden
    // one both count as closed.
    EXPECT_TRUE(update == nullptr || !update->isVisible()) << "the menu is open before it was clicked";

    // The menu's title sits at the strip's left end.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(20, MainWindow::kMenuStripHeight / 2));
    // Both items are looked up again on each try, as opening the menu may create them. Waiting for
    // a width above 0 matters because clickItem() works out its target from the item's size.
    ASSERT_TRUE(dorvo::test::waitUntil([&] {
        update = test::findItem(window.contentItem(), QStringLiteral("checkForUpdates"));
        quit = test::findItem(window.contentItem(), QStringLiteral("quit"));
        return update && update->isVisible() && update->width() > 0;
    }));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(update->property("text").toString(), QStringLiteral("Check for Updates…"));
    EXPECT_EQ(quit->property("text").toString(), QStringLiteral("Quit dorvo AI"));
    EXPECT_EQ(quit->property("shortcutText").toString(), window.quitAction()->shortcut().toString(QKeySequence::NativeText));
    EXPECT_GT(update->mapToScene(QPointF(0, 0)).y(), MainWindow::kMenuStripHeight - 1) << "the menu opens below the strip";

    QTest::mouseMove(&window, update->mapToScene(QPointF(update->width() / 2, update->height() / 2)).toPoint());
    clickItem(update);
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !received.calls.empty(); }));
    EXPECT_EQ(received.calls.front().method, QStringLiteral("checkForUpdates"));
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return !update->isVisible(); })) << "the menu stayed open";
}

// The windows are created in the order before, refusing, window. The first must close, the second
// is asked once and stays, and the third must not be reached.
TEST(AppDelegate, TheQuitKeysCloseTheWindowsInOrderUntilOneRefuses)
{
    AppDelegate delegate;
    QWindow before;
    before.show();
    RefusingWindow refusing;
    refusing.show();
    MainWindow window(&delegate);
    awakeWithoutApp(window);
    window.show();
    window.requestActivate();
    // Key shortcuts act in the active window, so the key press below would be lost without this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Shows that the keys arrive through the quit action and not along some other way of closing
    // windows.
    QSignalSpy quitChosen(window.quitAction(), &QAction::triggered);
    QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);

    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return refusing.asked == 1; }));
    EXPECT_EQ(quitChosen.size(), 1);
    EXPECT_FALSE(before.isVisible());
    EXPECT_TRUE(refusing.isVisible());
    // The window after the refusing one is left alone, and the application goes on.
    EXPECT_TRUE(window.isVisible());
    settle();
    EXPECT_EQ(aboutToQuit.size(), 0);
}

TEST(AppDelegate, TheQuitCommandClosesEveryWindowAndEndsTheApplication)
{
    AppDelegate delegate;
    MainWindow window(&delegate);
    awakeWithoutApp(window);
    window.show();
    QWindow other;
    other.show();
    QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
    // Triggered from inside the loop that it has to end; status 0 then means a real quit and 99
    // that the time ran out.
    QTimer::singleShot(0, window.quitAction(), &QAction::trigger);
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(aboutToQuit.size(), 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(other.isVisible());
}

TEST(MainWindow, AwakeFromNibHostsTheEngineKeepsTheFrameAndStartsApp)
{
    qputenv(EngineViewController::kAppLibraryVariable, DORVO_TEST_APP_LIBRARY);
    // A failed ASSERT returns from the test early, and the guard clears the variable on that way
    // out too, so the next test does not inherit it.
    const auto restore = qScopeGuard([] { qunsetenv(EngineViewController::kAppLibraryVariable); });
    AppDelegate delegate;
    MainWindow window(&delegate);
    // Differs from the constructor's 1280 by 800, so a frame that awakeFromNib() resets would show
    // up in the comparison.
    window.setGeometry(100, 120, 900, 650);
    const QRect frame = window.geometry();

    window.awakeFromNib();
    EngineViewController *controller = window.viewController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->window(), &window);
    EXPECT_EQ(window.geometry(), frame);
    // No event loop has run since awakeFromNib(), so a root item here would mean that App was
    // started inside that call instead of after it.
    EXPECT_EQ(controller->rootItem(), nullptr) << "App ran before the window finished loading";

    window.show();
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return controller->rootItem() != nullptr; }));
    EXPECT_EQ(controller->rootItem()->objectName(), QStringLiteral("appRoot"));
    EXPECT_EQ(AppDelegate::mainViewController(), controller);
    // App fills the window below the menu strip, which spans the window's top.
    ASSERT_NE(window.menuStrip(), nullptr);
    EXPECT_EQ(window.menuStrip()->size(), QSizeF(900, MainWindow::kMenuStripHeight));
    EXPECT_EQ(controller->rootItem()->mapToScene(QPointF(0, 0)), QPointF(0, MainWindow::kMenuStripHeight));
    // The strip takes its height off the top: App keeps the full width of 900, starts where the
    // strip ends and gets the rest of the 650.
    EXPECT_EQ(controller->rootItem()->size(), QSizeF(900, 650 - MainWindow::kMenuStripHeight));
}

TEST(MainWindow, AppearsTogetherWithAppsFirstFrame)
{
    qputenv(EngineViewController::kAppLibraryVariable, DORVO_TEST_APP_LIBRARY);
    const auto restore = qScopeGuard([] { qunsetenv(EngineViewController::kAppLibraryVariable); });
    AppDelegate delegate;
    MainWindow window(&delegate);
    window.awakeFromNib();
    EngineViewController *controller = window.viewController();
    ASSERT_NE(controller, nullptr);
    // Starts as true so that the last check also fails when the signal never comes.
    bool visibleAtRelease = true;
    QObject::connect(controller, &EngineViewController::becamePresentable, &window,
                     [&] { visibleAtRelease = window.isVisible(); });
    // The limit of 60 s is longer than the 20 s the test waits, so a window that appears in time
    // was shown because App was ready and not because the limit ran out.
    window.showWhenPresentable(60000);
    EXPECT_FALSE(window.isVisible());

    ASSERT_TRUE(dorvo::test::waitUntil([&] { return window.isVisible(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(controller->presentable());
    EXPECT_FALSE(visibleAtRelease) << "the window was shown before App let its first frame go";
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return controller->firstFramePresented(); }));
}

TEST(MainWindow, AStartUpThatDoesNotFinishShowsTheWindowBlankAfterAWhile)
{
    qputenv(EngineViewController::kAppLibraryVariable, DORVO_TEST_APP_LIBRARY);
    const auto restore = qScopeGuard([] { qunsetenv(EngineViewController::kAppLibraryVariable); });
    AppDelegate delegate;
    MainWindow window(&delegate);
    window.awakeFromNib();
    EngineViewController *controller = window.viewController();
    ASSERT_NE(controller, nullptr);
    // A hold that is never let go, as a start-up that hangs would leave it.
    controller->deferFirstFrame();
    QElapsedTimer clock;
    clock.start();
    window.showWhenPresentable(300);

    ASSERT_TRUE(dorvo::test::waitUntil([&] { return window.isVisible(); }));
    // Leaves 10 ms below the limit of 300 for a timer that fires slightly early, yet still rejects
    // a window shown at once.
    EXPECT_GE(clock.elapsed(), 290);
    // Keeps watching for as long again, to show that the time limit only makes the window visible
    // and does not let go of the held first frame.
    dorvo::test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(controller->presentable());
    EXPECT_FALSE(controller->firstFramePresented());
}

TEST(MainWindow, WithoutAppTheWindowAppearsAtOnce)
{
    qputenv(EngineViewController::kAppLibraryVariable, "/nonexistent/libdorvo_app.so");
    const auto restore = qScopeGuard([] { qunsetenv(EngineViewController::kAppLibraryVariable); });
    AppDelegate delegate;
    MainWindow window(&delegate);
    window.awakeFromNib();
    window.showWhenPresentable(60000);
    // Checked with no wait in between: without App there is no first frame to hold back for, so
    // the window must be visible when the call returns.
    EXPECT_TRUE(window.isVisible());
}

TEST(Runner, WithTheDefaultBuildSettingsTheClientSendsNothingBeyondThisMachine)
{
    // A first run: private settings and data, and a keyring entry of its own.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Set up before the window exists, because the start-up reads its settings. The folders lie in
    // the temporary directory, which is declared earlier and so is removed after the environment
    // has been put back.
    ScopedEnvironment environment;
    environment.set(EngineViewController::kAppLibraryVariable, DORVO_TEST_APP_LIBRARY);
    environment.set("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    environment.set("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    environment.set("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    environment.set("DORVO_KEYRING_SERVICE", "ai.dorvo.app.runner-test");
    // Every HTTP request of the process goes to the stand-in backend as its proxy, so a request to
    // any host shows up there as a connection.
    dorvo::test::TestBackend trap;
    const QNetworkProxy previousProxy = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), static_cast<quint16>(trap.port())));
    // The application proxy belongs to the whole process and would leak into later tests. Locals
    // end in reverse order, so the window goes first, then the old proxy returns, and the backend
    // behind it ends last.
    const auto restoreProxy = qScopeGuard([&] { QNetworkProxy::setApplicationProxy(previousProxy); });

    AppDelegate delegate;
    MainWindow window(&delegate);
    window.awakeFromNib();
    EngineViewController *controller = window.viewController();
    ASSERT_NE(controller, nullptr);
    // Connected before the window is shown, so that a frame shown early is counted too.
    QSignalSpy firstFrame(controller, &EngineViewController::firstFrameShown);
    window.showWhenPresentable();

    // The start-up runs through to the login screen of a signed-out client and paints it.
    ASSERT_TRUE(dorvo::test::waitUntil(
            [&] { return test::findItem(controller->rootItem(), QStringLiteral("login"), test::ItemState::Shown); },
            std::chrono::seconds(20)));
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return firstFrame.size() == 1; }));
    EXPECT_NE(test::findItem(controller->rootItem(), QStringLiteral("dorvoApp"), test::ItemState::Shown), nullptr);
    // The background start-up (remote configuration, update checks, downloads) has time to act.
    dorvo::test::waitUntil([] { return false; }, std::chrono::milliseconds(1500));

    EXPECT_EQ(trap.connections(), 0);
    EXPECT_TRUE(trap.requests().empty());
    EXPECT_EQ(firstFrame.size(), 1);

    // The trap works: a request to an outside host in this process does arrive there.
    QNetworkAccessManager probe;
    // Names under .invalid never resolve, so only the proxy can have taken this request. It has to
    // come after the checks for 0 connections, and the 1 expected below also confirms that nothing
    // else came in meanwhile.
    std::unique_ptr<QNetworkReply> reply(probe.get(QNetworkRequest(QUrl(QStringLiteral("http://probe.example.invalid/")))));
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(trap.connections(), 1);
}

}  // namespace
}  // namespace dorvo::runner
