// An answer of every block kind (seeded), streamed into an answer view's renderer in 882 chunks,
// offscreen: the UI thread's CPU time per chunk (render, layout, late highlighting and formulas),
// against rendering the whole prefix from scratch per chunk in the same run, and the total of a
// 40 KiB answer against the 20 KiB one.
#include "answer_generator.h"

#include <dorvo/chat/answer/text/answer_rendering.h>
#include <dorvo/chat/answer/text/normalize_answer_markdown.h>
#include <dorvo/chat/answer/view/answer_renderer.h>
#include <dorvo/markdown/answer_document.h>
#include <dorvo/state/container.h>

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

using dorvo::bench::answerOf;

// CPU time of the calling thread in milliseconds: 2 s and 500000 ns give 2000.5. Time spent
// waiting, or worked on other threads, is not in it.
double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// One sample in milliseconds for each chunk; with no samples, mean and worst are 0 instead of a
// division by zero or a read past the end.
struct Run {
    std::vector<double> perChunk;
    double total() const { return std::accumulate(perChunk.begin(), perChunk.end(), 0.0); }
    double mean() const { return perChunk.empty() ? 0 : total() / perChunk.size(); }
    double worst() const { return perChunk.empty() ? 0 : *std::max_element(perChunk.begin(), perChunk.end()); }
};

// The caller owns the item, which has no parent. The width of 760 is also the text width in
// wholePerChunk, so change both together or the two runs wrap at different widths.
QQuickItem *makeEdit(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nTextEdit { width: 760; readOnly: true; textFormat: TextEdit.RichText; "
                      "wrapMode: TextEdit.Wrap; font.pixelSize: 14 }",
                      QUrl());
    return qobject_cast<QQuickItem *>(component.create());
}

// Feeds growing prefixes of the answer to one renderer that lives through the whole run, so it can
// reuse earlier work. The renderer is declared after the edit and so is destroyed before the edit
// whose document it was given.
Run streamed(const QString &answer, qsizetype chunk, QQmlEngine &engine, dorvo::state::Container &container)
{
    std::unique_ptr<QQuickItem> edit(makeEdit(engine));
    dorvo::chat::answer::AnswerRenderer renderer;
    renderer.setContainer(&container);
    renderer.setStreaming(true);
    auto *quickDocument = edit->property("textDocument").value<QQuickTextDocument *>();
    renderer.setDocument(quickDocument);
    // The QML engine makes these two calls for objects it creates; this renderer is made in C++,
    // so they are made by hand once its properties are set.
    renderer.classBegin();
    renderer.componentComplete();
    Run run;
    // The bound lets the last step reach past the end, where left() returns the whole answer: 100
    // characters in chunks of 30 give 30, 60, 90 and 120. The chunk must be above zero or the loop
    // never ends.
    for (qsizetype n = chunk; n < answer.size() + chunk; n += chunk) {
        const double start = threadMs();
        renderer.setContent(answer.left(n));
        renderer.flush();
        // Asking for the size makes the layout finish, so its cost falls within this chunk's
        // sample.
        quickDocument->textDocument()->documentLayout()->documentSize();
        // Work queued on this thread runs here, while the clock still counts it.
        QCoreApplication::processEvents();
        run.perChunk.push_back(threadMs() - start);
    }
    return run;
}

// The baseline: the same prefixes as streamed, but each is parsed and built by a new
// AnswerDocument into a cleared document, so nothing carries over between chunks.
Run wholePerChunk(const QString &answer, qsizetype chunk)
{
    Run run;
    QTextDocument document;
    document.setTextWidth(760);
    for (qsizetype n = chunk; n < answer.size() + chunk; n += chunk) {
        const double start = threadMs();
        document.clear();
        dorvo::markdown::AnswerDocument whole(&document, dorvo::markdown::defaultAnswerBuilders({}), {},
                                              dorvo::chat::answerParseOptions());
        whole.render(dorvo::chat::normalizeAnswerMarkdown(answer.left(n)));
        document.documentLayout()->documentSize();
        run.perChunk.push_back(threadMs() - start);
    }
    return run;
}

void print(const char *name, const Run &run)
{
    std::printf("%-34s chunks %5zu  mean %7.3f ms  worst %7.3f ms  total %9.1f ms\n", name, run.perChunk.size(), run.mean(),
                run.worst(), run.total());
}

}  // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const unsigned seed = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 20260;
    QQmlEngine engine;
    dorvo::state::Container container;

    const QString small = answerOf(20 * 1024, seed);
    // Rounded up, so there are never more than 882 chunks: 20480 characters give 24 per chunk and
    // 854 chunks.
    const qsizetype chunk = (small.size() + 881) / 882;
    // Warm the fonts, the highlighter and the typesetter, as an app that showed answers before.
    streamed(answerOf(4096, seed + 1), 64, engine, container);
    const auto warmEnd = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < warmEnd)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    // The counters already include the warm-up, so the figures printed below are differences from
    // these values.
    const int parsesBefore = dorvo::chat::answer::answerViewCounters().parses;
    const int layoutsBefore = dorvo::chat::answer::answerViewCounters().layouts;
    const Run twenty = streamed(small, chunk, engine, container);
    std::printf("seed %u, 20 KiB answer in chunks of %lld characters; parses %d, blocks laid out %d\n", seed,
                static_cast<long long>(chunk), dorvo::chat::answer::answerViewCounters().parses - parsesBefore,
                dorvo::chat::answer::answerViewCounters().layouts - layoutsBefore);
    print("streamed into the view, 20 KiB", twenty);
    print("whole re-render per chunk, 20 KiB", wholePerChunk(small, chunk));
    // Same seed and chunk size, so this run begins with the same text and takes about twice as
    // many chunks. A ratio near 2 means the cost grows with the length; rendering the whole prefix
    // each time would tend towards 4.
    const Run forty = streamed(answerOf(40 * 1024, seed), chunk, engine, container);
    print("streamed into the view, 40 KiB", forty);
    std::printf("40 KiB total / 20 KiB total: %.2f\n", forty.total() / twenty.total());
    return 0;
}
