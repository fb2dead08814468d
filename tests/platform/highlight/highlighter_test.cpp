#include "snippets.h"

#include "dorvo/highlight/highlighter.h"
#include <dorvo/test/resident_memory.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace dorvo::highlight;
using namespace dorvo::highlight::test;
using namespace std::chrono_literals;
using dorvo::test::residentKib;

namespace {

// JavaScript of `length` characters.
QString scriptOfLength(qsizetype length)
{
    QString code;
    const QString chunk = snippet(QStringLiteral("javascript"));
    while (code.size() < length)
        code += chunk;
    code.truncate(length);
    return code;
}

// The longest script that is highlighted: it keeps the engine busy for a good while.
QString longestScript()
{
    return scriptOfLength(Highlighter::kMaxCodeLength);
}

bool waitForState(Highlighter &highlighter, Highlighter::State state, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    while (highlighter.state() != state && timer.elapsed() < timeout.count())
        spinEventLoop(20ms);
    return highlighter.state() == state;
}

}  // namespace

// Languages outside the highlighted list fail without reaching highlight.js: the highlighter
// does not even load for them. Among them are languages highlight.js knows (cpp, bash) and
// names that are properties of every script object.
TEST(Highlighter, LanguagesOutsideTheListFailWithoutLoading)
{
    Highlighter highlighter;
    for (const QString &language : {QString(), QStringLiteral("   "), QStringLiteral("brainfuck"), QStringLiteral("cpp"),
                                    QStringLiteral("bash"), QStringLiteral("xml"), QStringLiteral("__proto__"),
                                    QStringLiteral("constructor"), QStringLiteral("java script")}) {
        const std::optional<HighlightResult> result = highlightAndWait(highlighter, language, QStringLiteral("int x = 1;"));
        ASSERT_TRUE(result.has_value()) << language.toStdString();
        EXPECT_FALSE(result->ok) << language.toStdString();
        EXPECT_TRUE(result->spans.isEmpty());
        EXPECT_FALSE(result->error.isEmpty());
    }
    EXPECT_EQ(highlighter.state(), Highlighter::State::Idle);
    EXPECT_EQ(highlighter.pendingRequests(), 0);
}

TEST(Highlighter, LoadsOnceAndHighlightsAfterwards)
{
    Highlighter highlighter;
    QSignalSpy states(&highlighter, &Highlighter::stateChanged);
    highlighter.load();
    highlighter.load();
    ASSERT_TRUE(waitForState(highlighter, Highlighter::State::Ready, 120s));
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states[0][0].value<Highlighter::State>(), Highlighter::State::Loading);
    EXPECT_EQ(states[1][0].value<Highlighter::State>(), Highlighter::State::Ready);

    const std::optional<HighlightResult> result =
        highlightAndWait(highlighter, QStringLiteral("Python"), QStringLiteral("def f(): return 1"));
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->ok) << result->error.toStdString();
    // The empty snippet is highlighted too: nothing to mark.
    const std::optional<HighlightResult> empty = highlightAndWait(highlighter, QStringLiteral("json"), QString());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->ok);
    EXPECT_TRUE(empty->spans.isEmpty());
    EXPECT_EQ(states.size(), 2);
}

// Without snippets for a while the engine goes, and its memory with it; the next snippet loads
// it again.
TEST(Highlighter, IdleEngineGoesWithItsMemoryAndComesBackForTheNextSnippet)
{
    // Long enough that a busy machine still finds the engine loaded right after the snippet.
    Highlighter highlighter(Highlighter::defaultModulePath(), 1500ms);
    const long before = residentKib();
    const std::optional<HighlightResult> first =
        highlightAndWait(highlighter, QStringLiteral("python"), QStringLiteral("def f(): return 1"));
    ASSERT_TRUE(first && first->ok);
    EXPECT_EQ(highlighter.engineLoads(), 1);
    QElapsedTimer timer;
    timer.start();
    // The grammars are compiled one after another once the engine is there; it goes after them.
    long loaded = residentKib();
    while (highlighter.engineLoaded() && timer.elapsed() < 60'000) {
        loaded = std::max(loaded, residentKib());
        spinEventLoop(20ms);
    }
    ASSERT_FALSE(highlighter.engineLoaded()) << "the idle engine stayed";
    const long unloaded = residentKib();
    ASSERT_GT(loaded - before, 5 * 1024) << "the engine did not add the memory it is known to take";
    // The script's byte code stays mapped from the resources; the engine's heap must go.
    EXPECT_GT(loaded - unloaded, (loaded - before) / 3)
            << "resident KiB before " << before << ", loaded " << loaded << ", unloaded " << unloaded;
    EXPECT_EQ(highlighter.state(), Highlighter::State::Ready);

    const std::optional<HighlightResult> again =
        highlightAndWait(highlighter, QStringLiteral("kotlin"), QStringLiteral("val x = 1"));
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->ok) << again->error.toStdString();
    EXPECT_FALSE(again->spans.isEmpty());
    EXPECT_EQ(highlighter.engineLoads(), 2);
}

// A script that cannot be loaded fails every request with the reason instead of leaving it
// unanswered, and the highlighter says it failed. Loading is tried once.
TEST(Highlighter, ALoadFailureFailsEveryRequest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *name;
        const char *content;  // none: the file does not exist
    } cases[] = {
        {"missing.mjs", nullptr},
        {"broken.mjs", "export default {;"},
        {"empty.mjs", "export default 1;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.content) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        Highlighter highlighter(path);
        QSignalSpy states(&highlighter, &Highlighter::stateChanged);
        for (int i = 0; i < 2; ++i) {
            const std::optional<HighlightResult> result = highlightAndWait(highlighter, QStringLiteral("go"), QStringLiteral("package main"));
            ASSERT_TRUE(result.has_value());
            EXPECT_FALSE(result->ok);
            EXPECT_TRUE(result->error.contains(QStringLiteral("highlighter"))) << result->error.toStdString();
        }
        EXPECT_TRUE(waitForState(highlighter, Highlighter::State::Failed, 10s));
        EXPECT_EQ(states.size(), 2);
    }
}

// The callback never runs inside highlight(), even for a refused language.
TEST(Highlighter, CallbackNeverRunsInsideTheCall)
{
    Highlighter highlighter;
    QObject context;
    bool called = false;
    highlighter.highlight(QStringLiteral("nope"), QStringLiteral("x"), &context, [&](const HighlightResult &) { called = true; });
    EXPECT_FALSE(called);
    spinEventLoop(50ms);
    EXPECT_TRUE(called);
}

TEST(Highlighter, CancelledRequestAndGoneAskerGetNoCallback)
{
    Highlighter highlighter;
    int calls = 0;
    auto gone = std::make_unique<QObject>();
    QObject stays;
    const quint64 cancelled = highlighter.highlight(QStringLiteral("go"), QStringLiteral("package main"), &stays,
                                                    [&](const HighlightResult &) { ++calls; });
    highlighter.highlight(QStringLiteral("go"), QStringLiteral("package main"), gone.get(),
                          [&](const HighlightResult &) { ++calls; });
    highlighter.highlight(QStringLiteral("nope"), QStringLiteral("x"), gone.get(), [&](const HighlightResult &) { ++calls; });
    EXPECT_EQ(highlighter.pendingRequests(), 3);
    highlighter.cancel(cancelled);
    gone.reset();
    EXPECT_EQ(highlighter.pendingRequests(), 0);

    // A later request settles, so the earlier ones have had their turn.
    const std::optional<HighlightResult> later = highlightAndWait(highlighter, QStringLiteral("go"), QStringLiteral("package main"));
    ASSERT_TRUE(later.has_value());
    EXPECT_TRUE(later->ok);
    spinEventLoop(100ms);
    EXPECT_EQ(calls, 0);
}

// Ending the highlighter while it highlights a long snippet, with more waiting behind it:
// nobody is called back, and the end waits for the running snippet only.
TEST(Highlighter, EndWhileBusyCallsNobody)
{
    auto highlighter = std::make_unique<Highlighter>();
    highlighter->load();
    ASSERT_TRUE(waitForState(*highlighter, Highlighter::State::Ready, 120s));

    QObject context;
    std::atomic_int calls = 0;
    const QString code = longestScript();
    for (int i = 0; i < 3; ++i)
        highlighter->highlight(QStringLiteral("javascript"), code, &context, [&](const HighlightResult &) { ++calls; });
    // Give the worker time to start on the first snippet.
    QThread::msleep(100);

    QElapsedTimer timer;
    timer.start();
    highlighter.reset();
    const qint64 endMs = timer.elapsed();
    spinEventLoop(200ms);
    EXPECT_EQ(calls.load(), 0);
    // Bounds a hang only.
    EXPECT_LT(endMs, 60'000);
}

// A snippet cancelled while the engine highlights it is finished and dropped: its asker is not
// called, and the next snippet is highlighted as usual.
TEST(Highlighter, CancellingTheRunningSnippetCallsNobody)
{
    Highlighter highlighter;
    highlighter.load();
    ASSERT_TRUE(waitForState(highlighter, Highlighter::State::Ready, 120s));

    int calls = 0;
    {
        QObject asker;
        highlighter.highlight(QStringLiteral("javascript"), longestScript(), &asker, [&](const HighlightResult &) { ++calls; });
        QThread::msleep(100);
    }  // the asker goes: its request is cancelled
    EXPECT_EQ(highlighter.pendingRequests(), 0);
    const std::optional<HighlightResult> next =
        highlightAndWait(highlighter, QStringLiteral("kotlin"), QStringLiteral("val x = 1"), 60s);
    ASSERT_TRUE(next.has_value()) << "the engine never came back from the cancelled snippet";
    EXPECT_TRUE(next->ok) << next->error.toStdString();
    EXPECT_FALSE(next->spans.isEmpty());
    EXPECT_EQ(calls, 0);
}

// Code beyond the length limit fails without reaching the script; code of exactly that length
// is highlighted.
TEST(Highlighter, CodeBeyondTheLengthLimitFailsWithoutLoading)
{
    Highlighter highlighter;
    const std::optional<HighlightResult> tooLong =
        highlightAndWait(highlighter, QStringLiteral("javascript"), scriptOfLength(Highlighter::kMaxCodeLength + 1));
    ASSERT_TRUE(tooLong.has_value());
    EXPECT_FALSE(tooLong->ok);
    EXPECT_TRUE(tooLong->error.contains(QStringLiteral("too long"))) << tooLong->error.toStdString();
    EXPECT_EQ(highlighter.state(), Highlighter::State::Idle);
    EXPECT_EQ(highlighter.engineLoads(), 0);

    const std::optional<HighlightResult> longest = highlightAndWait(highlighter, QStringLiteral("javascript"), longestScript());
    ASSERT_TRUE(longest.has_value());
    EXPECT_TRUE(longest->ok) << longest->error.toStdString();
    EXPECT_FALSE(longest->spans.isEmpty());
}

// Ending the highlighter while it is still loading is no different.
TEST(Highlighter, EndWhileLoadingCallsNobody)
{
    int calls = 0;
    {
        Highlighter highlighter;
        QObject context;
        highlighter.highlight(QStringLiteral("rust"), QStringLiteral("fn main() {}"), &context,
                              [&](const HighlightResult &) { ++calls; });
    }
    spinEventLoop(100ms);
    EXPECT_EQ(calls, 0);
}

// The result comes back on the thread of the object that asked, not on the highlighter's.
TEST(Highlighter, ResultArrivesOnTheAskersThread)
{
    Highlighter highlighter;
    QThread askerThread;
    askerThread.start();
    QObject asker;
    asker.moveToThread(&askerThread);

    std::atomic<QThread *> calledOn = nullptr;
    std::atomic_bool ok = false;
    QEventLoop loop;
    highlighter.highlight(QStringLiteral("sql"), QStringLiteral("SELECT 1;"), &asker, [&](const HighlightResult &result) {
        ok = result.ok;
        calledOn = QThread::currentThread();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer::singleShot(120s, &loop, &QEventLoop::quit);
    loop.exec();
    askerThread.quit();
    askerThread.wait();
    EXPECT_TRUE(ok.load());
    EXPECT_EQ(calledOn.load(), &askerThread);
}
