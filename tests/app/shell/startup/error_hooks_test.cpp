/*
 * Checks how errors from three sources are turned into crash events or log records: Qt's message
 * handler, exceptions thrown in engine channel handlers, and errors nothing caught. In the fixture
 * tests a message passes through the installed hook, which hands it to a recording handler and, if
 * it is critical, to a fake reporter. The message handler, the app's crash reporter and the
 * engine's uncaught-error handler belong to the whole process, so tests that set them put them
 * back afterwards. Other tests call the converting functions directly and look at what they return
 * or log.
 */
#include "../fake_crash_reporter.h"
#include "startup_fakes.h"

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/error_hook.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/shell/startup/error_hooks.h>
#include <dorvo/test/run_task.h>

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <stdexcept>

// A category of its own, so a test can check that the category name arrives as the event's logger.
Q_LOGGING_CATEGORY(lcHookTest, "dorvo.test.hooks")

namespace dorvo::shell {
namespace {

using fakes::FakeCrashReporter;
using fakes::LogCapture;

// What the toolkit hook hands on to the handler it wraps.
struct Printed {
    QtMsgType type;
    QString message;
};
// Global because a Qt message handler is a plain function pointer and cannot carry state; SetUp()
// empties it for each test.
std::vector<Printed> printed;
void recordingHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    printed.push_back({type, message});
}

// The hook installed over a recording handler, and the process's reporter set, for one test.
class ToolkitHookTest : public ::testing::Test {
protected:
    // The recording handler must go in before the hook, since the hook wraps whichever handler it
    // finds. qInstallMessageHandler() returns the previous handler, which is kept for TearDown().
    void SetUp() override
    {
        printed.clear();
        m_original = qInstallMessageHandler(&recordingHandler);
        installToolkitErrorHook();
        setAppCrashReporter(m_reporter);
    }
    void TearDown() override
    {
        setAppCrashReporter(nullptr);
        // Removes the hook and the recording handler in one step. GoogleTest runs TearDown() even
        // after a failed ASSERT, so later tests get the original handler back.
        qInstallMessageHandler(m_original);
    }

    std::shared_ptr<FakeCrashReporter> m_reporter = std::make_shared<FakeCrashReporter>(true);
    QtMessageHandler m_original = nullptr;
};

// Two messages are printed but only one event is made: the warning passes through to the wrapped
// handler and is not reported.
TEST_F(ToolkitHookTest, CriticalMessagesArePrintedAsBeforeAndThenReported)
{
    qCWarning(lcHookTest) << "only a warning";
    qCCritical(lcHookTest) << "a critical failure";

    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].type, QtWarningMsg);
    EXPECT_EQ(printed[1].type, QtCriticalMsg);
    EXPECT_EQ(printed[1].message, QStringLiteral("a critical failure"));
    ASSERT_EQ(m_reporter->events.size(), 1u);
    const CrashEvent &event = m_reporter->events.front();
    EXPECT_EQ(event.message, QStringLiteral("a critical failure"));
    EXPECT_EQ(event.level, CrashLevel::Error);
    EXPECT_EQ(event.logger, QStringLiteral("dorvo.test.hooks"));
}

TEST_F(ToolkitHookTest, AQmlErrorReachesCrashReportingWithItsPlace)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // console.error() arrives as a critical message. The call stands on the second line of this
    // source, hence the ":2" expected in the stack trace.
    component.setData("import QtQml\nQtObject { Component.onCompleted: console.error('the view broke') }\n",
                      QUrl(QStringLiteral("qrc:/broken_view.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object);

    ASSERT_EQ(m_reporter->events.size(), 1u);
    const CrashEvent &event = m_reporter->events.front();
    EXPECT_EQ(event.message, QStringLiteral("the view broke"));
    ASSERT_TRUE(event.stackTrace);
    // Only the start is compared, so whatever follows the file and line does not matter.
    EXPECT_TRUE(event.stackTrace->text.startsWith(QStringLiteral("qrc:/broken_view.qml:2")))
        << event.stackTrace->text.toStdString();
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.back().message, QStringLiteral("the view broke"));
}

// The hook and the reporter are both in place, but the reporter is not running: the message is
// still printed once and no event is made.
TEST_F(ToolkitHookTest, NothingIsReportedWhileCrashReportingIsOff)
{
    m_reporter->running = false;
    qCCritical(lcHookTest) << "a critical failure";
    EXPECT_EQ(printed.size(), 1u);
    EXPECT_TRUE(m_reporter->events.empty());
}

// Calls the conversion directly, so the fatal case can be checked without a real qFatal(), which
// would end the process.
TEST(ToolkitErrorEvent, OnlyCriticalAndFatalMessagesBecomeEvents)
{
    // File, line and function become "view.qml:12 (onClicked)" in the stack trace, and the
    // category "qml" becomes the logger.
    const QMessageLogContext context("view.qml", 12, "onClicked", "qml");
    for (const QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg})
        EXPECT_FALSE(toolkitErrorEvent(type, context, QStringLiteral("x")));
    const std::optional<CrashEvent> critical = toolkitErrorEvent(QtCriticalMsg, context, QStringLiteral("x"));
    ASSERT_TRUE(critical);
    EXPECT_EQ(critical->level, CrashLevel::Error);
    EXPECT_EQ(critical->logger, QStringLiteral("qml"));
    ASSERT_TRUE(critical->stackTrace);
    EXPECT_EQ(critical->stackTrace->text, QStringLiteral("view.qml:12 (onClicked)"));
    // A default context has no file or line, so the event is made without a stack trace.
    const std::optional<CrashEvent> fatal = toolkitErrorEvent(QtFatalMsg, QMessageLogContext(), QStringLiteral("x"));
    ASSERT_TRUE(fatal);
    EXPECT_EQ(fatal->level, CrashLevel::Fatal);
    EXPECT_FALSE(fatal->stackTrace);
}

TEST(PlatformErrorHook, AnErrorOfAChannelHandlerIsReportedAndCountsAsHandled)
{
    auto reporter = std::make_shared<FakeCrashReporter>(true);
    setAppCrashReporter(reporter);
    installPlatformErrorHook();
    // Set up before the first assertion so that an early return also clears the handler and the
    // reporter. Being declared before the messengers, it runs after they are destroyed.
    const auto restore = qScopeGuard([] {
        engine::setUncaughtErrorHandler({});
        setAppCrashReporter(nullptr);
    });
    engine::BinaryMessenger app;
    engine::BinaryMessenger native;
    engine::BinaryMessenger::link(app, native);
    native.setMessageHandler(QStringLiteral("broken"), [](const QByteArray &, engine::BinaryReply) {
        throw std::runtime_error("the handler broke");
    });
    bool answered = false;
    app.send(QStringLiteral("broken"), QByteArray("x"), [&](const QByteArray &) { answered = true; });
    // Waits for the event instead of expecting it as soon as send() returns.
    ASSERT_TRUE(test::waitUntil([&] { return !reporter->events.empty(); }));

    const CrashEvent &event = reporter->events.front();
    EXPECT_EQ(event.level, CrashLevel::Error);
    ASSERT_TRUE(event.throwable);
    EXPECT_TRUE(event.throwable->message().contains(QStringLiteral("the handler broke")));
    ASSERT_TRUE(event.stackTrace);
    EXPECT_EQ(event.stackTrace->text, QStringLiteral("channel broken"));
    // The sender is still answered (empty: the handler never did).
    EXPECT_TRUE(test::waitUntil([&] { return answered; }));
}

// False means the error was not handled here. A reporter that is not running and no reporter at
// all give the same answer.
TEST(PlatformErrorHook, WithoutCrashReportingTheErrorIsLeftToTheEngine)
{
    FakeCrashReporter stopped(false);
    EXPECT_FALSE(reportPlatformError(std::make_exception_ptr(std::runtime_error("x")), QStringLiteral("here"), &stopped));
    EXPECT_FALSE(reportPlatformError(std::make_exception_ptr(std::runtime_error("x")), QStringLiteral("here"), nullptr));
    EXPECT_TRUE(stopped.events.empty());
}

TEST(UncaughtZone, AnUncaughtErrorIsLoggedAsFatal)
{
    // Must exist before the call, as it captures what is logged from then on.
    LogCapture log;
    onUncaughtZoneError(LogError(QStringLiteral("nothing caught this")), StackTrace{QStringLiteral("#0 main")});
    const std::vector<LogRecord> records = log.withMessage(QStringLiteral("Uncaught error"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().level, LogLevel::Fatal);
    ASSERT_TRUE(records.front().error);
    EXPECT_EQ(records.front().error->message(), QStringLiteral("nothing caught this"));
    ASSERT_TRUE(records.front().stackTrace);
    EXPECT_EQ(records.front().stackTrace->text, QStringLiteral("#0 main"));
}

}  // namespace
}  // namespace dorvo::shell
