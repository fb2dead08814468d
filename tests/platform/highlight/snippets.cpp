/*
 * Loads sample code for the tests and turns the highlighter's callbacks into blocking calls by
 * running a local event loop.
 */
#include "snippets.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <memory>

namespace dorvo::highlight::test {

QString snippet(const QString &language)
{
    // The path is relative, so the tests must run from the repository root; a file that cannot be
    // opened gives an empty string.
    QFile file(QStringLiteral("tests/platform/highlight/snippets/%1.txt").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

std::optional<HighlightResult> highlightAndWait(Highlighter &highlighter, const QString &language,
                                                const QString &code, std::chrono::milliseconds timeout)
{
    // On a timeout the context dies with this call, which drops the request before its callback
    // could touch the dead loop.
    QObject context;
    auto result = std::make_shared<std::optional<HighlightResult>>();
    QEventLoop loop;
    highlighter.highlight(language, code, &context, [result, &loop](const HighlightResult &r) {
        *result = r;
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    if (!*result)
        loop.exec();
    return *result;
}

void spinEventLoop(std::chrono::milliseconds duration)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace dorvo::highlight::test
