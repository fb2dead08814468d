// Prints what the code highlighter costs: the time from load() to ready and the memory it adds,
// each language's first snippet (its grammar compiled on the way) and the median of later runs.
#include <dorvo/highlight/highlighter.h>
#include <dorvo/highlight/languages.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

using dorvo::highlight::HighlightResult;
using dorvo::highlight::Highlighter;

namespace {

// The second field of statm is the resident set in pages; with 4096-byte pages, 2,500 of them give
// 10.24 MB (decimal). Returns 0 when the file cannot be opened, so the differences printed by
// main() then come out as 0.
double residentMegabytes()
{
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1e6 : 0;
}

// Turns the asynchronous highlight() into a blocking call: a local event loop runs until the
// callback stores the outcome in ok and quits it. The callback has to arrive while exec() is
// running, because a quit() before that has no effect. The time therefore includes delivery of the
// result through the event loop.
double highlightMs(Highlighter &highlighter, const QString &language, const QString &code, bool *ok)
{
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    highlighter.highlight(language, code, &loop, [&](const HighlightResult &result) {
        *ok = result.ok;
        loop.quit();
    });
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Highlighter highlighter;
    const double before = residentMegabytes();
    QElapsedTimer timer;
    timer.start();
    {
        QEventLoop loop;
        // Connected before load() so that no state change is missed. Leaving Loading for whatever
        // state ends the wait, so a failed load does not hang here.
        QObject::connect(&highlighter, &Highlighter::stateChanged, &loop, [&](Highlighter::State state) {
            if (state != Highlighter::State::Loading)
                loop.quit();
        });
        highlighter.load();
        loop.exec();
    }
    std::printf("load: %.1f ms, resident memory +%.1f MB\n", timer.nsecsElapsed() / 1e6, residentMegabytes() - before);

    // The warming runs between snippets; measure the first snippets before it got far.
    for (const QString &language : dorvo::highlight::highlightedLanguages()) {
        QFile file(QStringLiteral("tests/platform/highlight/snippets/%1.txt").arg(language));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "run from the checkout's root\n");
            return 1;
        }
        const QString code = QString::fromUtf8(file.readAll());
        bool ok = false;
        const double first = highlightMs(highlighter, language, code, &ok);
        std::vector<double> runs;
        for (int i = 0; i < 20; ++i)
            runs.push_back(highlightMs(highlighter, language, code, &ok));
        // Sorting puts the median in the middle: of 20 runs, index 10 is the upper of the two
        // middle values.
        std::sort(runs.begin(), runs.end());
        std::printf("%-10s %5lld chars: first %7.1f ms, then median %5.2f ms%s\n", qPrintable(language),
                    static_cast<long long>(code.size()), first, runs[runs.size() / 2], ok ? "" : " (FAILED)");
    }
    std::printf("resident memory after all: +%.1f MB\n", residentMegabytes() - before);
    return 0;
}
