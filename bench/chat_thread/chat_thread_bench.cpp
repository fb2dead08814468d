// The message list of a long thread in a window of its own: the thread's history comes from the
// stand-in core API, an answer streams through a fake stream with a frame clock. It opens the
// thread, scrolls through it and back, streams an answer, and prints what it measured as JSON:
// resident memory once the view has settled and at its peak while opening, and the list's
// counters (row builds, updates, layouts) of each phase. Run by bench/chat_thread/run.
#include "../../tests/app/features/chat/state/chat_fixture.h"
#include "../answer_view/answer_generator.h"

#include "app_modules.h"

#include <dorvo/chat/answer/view/answer_renderer.h>
#include <dorvo/chat/page/messages/chat_message_list_model.h>
#include <dorvo/http_images/http_image_provider.h>
#include <dorvo/shell/app_texts.h>
#include <dorvo/shell/texts.h>
#include <dorvo/test/resident_memory.h>
#include <dorvo/ui_kit/theme.h>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QScreen>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using dorvo::chat::ChatMessageListModel;
using dorvo::chat::testing::ChatFixture;
using dorvo::chat::testing::json;

using dorvo::test::processStatusKib;

namespace {

/// Lets the view draw frames until `predicate` holds or `timeoutMs` passes.
template <typename Predicate>
bool drawUntil(QQuickView &view, Predicate predicate, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!predicate()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        view.update();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
        // Outside exec() objects given to deleteLater (the rows a list lets go) would wait for
        // the end of the program.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

/// Draws one frame (or gives up after a quarter of a second).
void drawFrame(QQuickView &view)
{
    bool swapped = false;
    const auto connection = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&swapped] { swapped = true; });
    view.update();
    drawUntil(view, [&swapped] { return swapped; }, 250);
    QObject::disconnect(connection);
}

void settle(QQuickView &view, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    drawFrame(view);
}

json counters(const ChatMessageListModel &rows)
{
    return {{"rowBuilds", rows.rowBuilds()},
            {"maxWholeParsesPerKey", dorvo::chat::answer::answerViewCounters().maxWholeParsesPerKey},
            {"maxBuildsPerKey", rows.maxBuildsPerKey()},
            {"rowUpdates", rows.rowUpdates()},
            {"finishedRowLayouts", rows.rowLayouts()}};
}

}  // namespace

int main(int argc, char **argv)
{
    // As the Runner does (macos/Runner/main.cpp).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    QGuiApplication application(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("messages"), QStringLiteral("messages in the thread"), QStringLiteral("n"),
                       QStringLiteral("500")});
    options.addOption({QStringLiteral("seed"), QStringLiteral("seed of the answers"), QStringLiteral("n"),
                       QStringLiteral("7")});
    options.addOption({QStringLiteral("settle"), QStringLiteral("seconds from the first frame to the settled figure"),
                       QStringLiteral("s"), QStringLiteral("1")});
    options.addOption({QStringLiteral("chunks"), QStringLiteral("chunks of the streamed answer"),
                       QStringLiteral("n"), QStringLiteral("200")});
    options.addOption({QStringLiteral("maps"), QStringLiteral("file for the process's memory map once settled"),
                       QStringLiteral("file")});
    options.addOption({QStringLiteral("screenshots"), QStringLiteral("folder for pictures of the phases"),
                       QStringLiteral("dir")});
    options.process(application);
    const QString shots = options.value(QStringLiteral("screenshots"));
    const auto shoot = [&shots](QQuickView &window, const char *name) {
        if (!shots.isEmpty())
            window.screen()->grabWindow(window.winId())
                    .save(shots + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    };
    const int messageCount = options.value(QStringLiteral("messages")).toInt();
    const int chunkCount = options.value(QStringLiteral("chunks")).toInt();

    dorvo::app::importQmlModules();
    // As App's entry does: the icon font and Inter as the application font.
    dorvo::ui_kit::initUiKit();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    ChatFixture fixture;
    const unsigned seed = options.value(QStringLiteral("seed")).toUInt();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> answerSize(400, 3200);
    // Pictures from a port where nobody listens: they fail at once, without leaving the machine.
    const QString pictures = QStringLiteral("http://127.0.0.1:9/");
    const auto answer = [&](unsigned salt) {
        return dorvo::bench::answerOf(answerSize(random), seed * 100003u + salt, pictures).toStdString();
    };
    json history = json::array();
    std::size_t historyBytes = 0;
    for (int i = 0; i < messageCount; ++i) {
        const bool question = i % 2 == 0;
        const std::string content =
                question ? "Question " + std::to_string(i / 2 + 1) + ": how does the release work, and who approves it?"
                         : answer(static_cast<unsigned>(i));
        historyBytes += content.size();
        history.push_back({{"role", question ? "USER" : "ASSISTANT"},
                           {"content", content},
                           {"createdAt", "2024-03-07T10:00:00.000Z"},
                           {"metadata", {{"sources", json::array()}}}});
    }
    fixture.backend.setResponse("GET", "/chat/threads/{chatThreadId}/history", dorvo::chat::testing::ok(history));
    const QString threadId = QStringLiteral("bench-thread");
    fixture.chat(threadId);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    dorvo::state::Container::setForEngine(engine, &fixture.container);
    dorvo::http_images::installHttpImageProvider(engine);
    auto *texts = new dorvo::shell::AppTexts(dorvo::shell::lookupAppLocalizations(QStringLiteral("en")), &engine);

    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1000, 800);
    view.setColor(Qt::white);
    view.show();
    settle(view, 300);
    const long beforeOpenKib = processStatusKib("VmRSS");

    // Opening: the list is made, the history arrives, the newest screen is drawn.
    long peakKib = beforeOpenKib;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&peakKib] { peakKib = std::max(peakKib, processStatusKib("VmRSS")); });
    sampler.start(5);
    QElapsedTimer opening;
    opening.start();
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Dorvo.Chat.Page.Messages
        ChatMessageList { composerHeight: 120 }
    )", QUrl(QStringLiteral("chat_thread_bench.qml")));
    QObject *created = component.createWithInitialProperties(
        {{QStringLiteral("threadId"), threadId}, {QStringLiteral("texts"), QVariant::fromValue(texts)}});
    auto *list = qobject_cast<QQuickItem *>(created);
    if (!list) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, list);
    auto *rows = list->property("rows").value<ChatMessageListModel *>();
    if (!drawUntil(view, [rows, messageCount] { return rows->count() == messageCount; }, 30000)) {
        std::fprintf(stderr, "the thread did not load\n");
        return 1;
    }
    const qint64 loadMs = opening.elapsed();
    drawFrame(view);
    const qint64 openMs = opening.elapsed();
    settle(view, static_cast<int>(options.value(QStringLiteral("settle")).toDouble() * 1000));
    sampler.stop();
    peakKib = std::max(peakKib, processStatusKib("VmRSS"));
    const long settledKib = processStatusKib("VmRSS");
    if (const QString maps = options.value(QStringLiteral("maps")); !maps.isEmpty()) {
        QFile smaps(QStringLiteral("/proc/self/smaps"));
        QFile out(maps);
        if (smaps.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(smaps.readAll());
        if (FILE *info = std::fopen(qPrintable(maps + QStringLiteral(".malloc")), "w")) {
            malloc_info(0, info);
            std::fclose(info);
        }
    }
    // How much of it is heap the allocator keeps after the load's temporary copies went.
    malloc_trim(0);
    const long trimmedKib = processStatusKib("VmRSS");
    const json opened = counters(*rows);
    shoot(view, "chat-thread-opened");

    // Scrolling to the oldest message a screen per frame, then back to the newest.
    rows->resetCounters();
    auto *flick = list->findChild<QQuickItem *>(QStringLiteral("messageListView"));
    int frames = 0;
    flick->setProperty("contentY", flick->property("contentY").toReal() - 300);
    settle(view, 400);
    shoot(view, "chat-thread-away");
    const qreal screenStep = view.height() * 0.9;
    qreal last = std::numeric_limits<qreal>::quiet_NaN();
    while (!flick->property("atYBeginning").toBool() && frames < 20000) {
        const qreal y = flick->property("contentY").toReal();
        if (y == last)
            break;
        last = y;
        flick->setProperty("contentY", y - screenStep);
        drawFrame(view);
        ++frames;
    }
    const auto distanceToNewest = [list] {
        QVariant distance;
        QMetaObject::invokeMethod(list, "distanceToNewest", Q_RETURN_ARG(QVariant, distance));
        return distance.toDouble();
    };
    last = std::numeric_limits<qreal>::quiet_NaN();
    while (distanceToNewest() > screenStep && frames < 40000) {
        const qreal y = flick->property("contentY").toReal();
        if (y == last)
            break;
        last = y;
        flick->setProperty("contentY", y + screenStep);
        drawFrame(view);
        ++frames;
    }
    QMetaObject::invokeMethod(list, "jumpToNewest");
    settle(view, 300);
    const json scrolled = counters(*rows);
    const long afterScrollKib = processStatusKib("VmRSS");

    // Streaming an answer at the newest end: only its row may change.
    rows->resetCounters();
    int olderRowUpdates = 0;
    QObject::connect(rows, &QAbstractItemModel::dataChanged, [&olderRowUpdates](const QModelIndex &from) {
        olderRowUpdates += from.row() > 0 ? 1 : 0;
    });
    fixture.send(fixture.chat(threadId), QStringLiteral("And what about the roadmap?"));
    settle(view, 400);
    const bool atNewestWhenStreaming = rows->atNewest();
    const std::string streamed = answer(1000003u) + answer(1000004u);
    const std::size_t step = std::max<std::size_t>(1, streamed.size() / static_cast<std::size_t>(chunkCount));
    QElapsedTimer streaming;
    streaming.start();
    for (std::size_t at = 0; at < streamed.size(); at += step) {
        fixture.lastStream()->event(dorvo::chat::testing::contentEvent("TEXT_CHUNK", streamed.substr(at, step)));
        fixture.clock->tick();
        drawFrame(view);
    }
    const qint64 streamMs = streaming.elapsed();
    shoot(view, "chat-thread-streaming");
    flick->setProperty("contentY", flick->property("contentY").toReal() - 300);
    settle(view, 1100);
    shoot(view, "chat-thread-streaming-away");
    QMetaObject::invokeMethod(list, "jumpToNewest");
    settle(view, 500);
    // Up to here only the new rows changed; the answer's own row is laid out again when it
    // finishes (its actions appear under it), which the counters after the end include.
    const int layoutsWhileStreaming = rows->rowLayouts();
    fixture.lastStream()->end();
    settle(view, 300);
    json streamedCounters = counters(*rows);
    streamedCounters["finishedRowLayoutsWhileStreaming"] = layoutsWhileStreaming;
    streamedCounters["olderRowUpdates"] = olderRowUpdates;
    streamedCounters["ms"] = streamMs;
    streamedCounters["atNewest"] = atNewestWhenStreaming;

    const json result = {
        {"messages", messageCount},
        {"historyKiB", static_cast<double>(historyBytes) / 1024.0},
        {"rssBeforeOpenMiB", beforeOpenKib / 1024.0},
        {"rssSettledMiB", settledKib / 1024.0},
        {"rssPeakWhileOpeningMiB", peakKib / 1024.0},
        {"rssSettledTrimmedMiB", trimmedKib / 1024.0},
        {"rssAfterScrollMiB", afterScrollKib / 1024.0},
        {"loadMs", loadMs},
        {"openMs", openMs},
        {"open", opened},
        {"scroll", scrolled},
        {"scrollFrames", frames},
        {"stream", streamedCounters},
    };
    std::printf("%s\n", result.dump().c_str());
    std::fflush(stdout);
    delete created;
    return 0;
}
