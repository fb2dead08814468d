#include "app_delegate.h"
#include "main_window.h"

#include <dorvo/engine/engine_view_controller.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/test/run_task.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace dorvo::runner {
namespace {

using engine::EngineViewController;
using engine::MethodCall;
using engine::MethodChannel;
using engine::MethodResult;

QAction *checkForUpdatesAction(QMainWindow &window)
{
    for (QAction *menu : window.menuBar()->actions()) {
        if (!menu->menu())
            continue;
        for (QAction *item : menu->menu()->actions()) {
            if (item->text() == QString::fromUtf8(MainWindow::kCheckForUpdatesText))
                return item;
        }
    }
    return nullptr;
}

// Records the calls that reach App's end of an engine on the menu-bar channel.
struct MenuBarCalls {
    explicit MenuBarCalls(EngineViewController *controller)
    {
        MethodChannel(controller->messenger(), AppDelegate::kMenuBarChannel)
            .setMethodCallHandler([this](const MethodCall &call, const MethodResult &result) {
                calls.push_back(call);
                result.error("E_IGNORED", "the menu does not look at answers");
            });
    }
    std::vector<MethodCall> calls;
};

void settle()
{
    dorvo::test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
}

TEST(MainWindow, IsTitledAndHasTheUpdateCommandFromConstruction)
{
    AppDelegate delegate;
    MainWindow window(&delegate);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("dorvo AI"));
    EXPECT_NE(checkForUpdatesAction(window), nullptr);
    EXPECT_EQ(window.centralWidget(), nullptr);
}

TEST(AppDelegate, UpdateCommandSendsExactlyOneCallWithoutArguments)
{
    AppDelegate delegate;
    MainWindow window(&delegate);
    auto *controller = new EngineViewController();
    window.setCentralWidget(controller);
    window.show();
    MenuBarCalls received(controller);

    checkForUpdatesAction(window)->trigger();
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !received.calls.empty(); }));
    settle();
    ASSERT_EQ(received.calls.size(), 1u);
    EXPECT_EQ(received.calls.front().method, QStringLiteral("checkForUpdates"));
    EXPECT_TRUE(received.calls.front().arguments.isNull());

    // Each command is a call of its own.
    checkForUpdatesAction(window)->trigger();
    EXPECT_TRUE(dorvo::test::waitUntil([&] { return received.calls.size() == 2; }));
}

TEST(AppDelegate, WithoutAnEngineViewNothingIsSent)
{
    AppDelegate delegate;
    MainWindow plain(&delegate);
    plain.setCentralWidget(new QWidget());
    plain.show();
    // An engine that is not a main window's content is not the main view controller.
    EngineViewController loose;
    loose.show();
    MenuBarCalls received(&loose);

    EXPECT_EQ(AppDelegate::mainViewController(), nullptr);
    checkForUpdatesAction(plain)->trigger();
    settle();
    EXPECT_TRUE(received.calls.empty());
}

TEST(AppDelegate, TheFirstMainWindowWithAnEngineIsTheMainOne)
{
    AppDelegate delegate;
    MainWindow withoutEngine(&delegate);
    withoutEngine.show();
    MainWindow first(&delegate);
    auto *firstController = new EngineViewController();
    first.setCentralWidget(firstController);
    first.show();
    MainWindow second(&delegate);
    auto *secondController = new EngineViewController();
    second.setCentralWidget(secondController);
    second.show();
    MenuBarCalls toFirst(firstController);
    MenuBarCalls toSecond(secondController);

    EXPECT_EQ(AppDelegate::mainViewController(), firstController);
    // The command acts on the main window, whichever window's menu it came from.
    checkForUpdatesAction(second)->trigger();
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return !toFirst.calls.empty(); }));
    settle();
    EXPECT_EQ(toFirst.calls.size(), 1u);
    EXPECT_TRUE(toSecond.calls.empty());
}

TEST(AppDelegate, ClosingTheLastWindowQuitsTheApplication)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    AppDelegate delegate;
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());

    MainWindow window(&delegate);
    window.setCentralWidget(new EngineViewController());
    window.show();
    QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, &window, &QWidget::close);
    // Without a quit the loop would run on; this ends it with a status the test rejects.
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); });

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(aboutToQuit.size(), 1);
}

TEST(MainWindow, AwakeFromNibHostsTheEngineKeepsTheFrameAndStartsApp)
{
    qputenv(EngineViewController::kAppLibraryVariable, DORVO_TEST_APP_LIBRARY);
    const auto restore = qScopeGuard([] { qunsetenv(EngineViewController::kAppLibraryVariable); });
    AppDelegate delegate;
    MainWindow window(&delegate);
    window.setGeometry(100, 120, 900, 650);
    const QRect frame = window.geometry();

    window.awakeFromNib();
    auto *controller = qobject_cast<EngineViewController *>(window.centralWidget());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(window.geometry(), frame);
    EXPECT_EQ(controller->rootItem(), nullptr) << "App ran before the window finished loading";

    window.show();
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return controller->rootItem() != nullptr; }));
    EXPECT_EQ(controller->rootItem()->objectName(), QStringLiteral("appRoot"));
    EXPECT_EQ(AppDelegate::mainViewController(), controller);
}

}  // namespace
}  // namespace dorvo::runner
