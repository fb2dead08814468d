// Writes a long thread for the stand-in (`dorvo-standin --thread FILE`): questions and answers of
// the answer benchmarks' generator in turn, their pictures served by the stand-in itself.
//   chat_thread_history --messages 500 --seed 7 --out FILE
#include "../answer_view/answer_generator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>
#include <random>

// Builds the whole thread in memory and writes it in one go at the end. Standard output carries
// just the byte count of the message texts; errors go to standard error with exit code 1.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.addOption({QStringLiteral("messages"), QStringLiteral("messages in the thread"), QStringLiteral("n"),
                       QStringLiteral("500")});
    options.addOption({QStringLiteral("seed"), QStringLiteral("seed of the answers"), QStringLiteral("n"),
                       QStringLiteral("7")});
    options.addOption({QStringLiteral("out"), QStringLiteral("the thread's file"), QStringLiteral("file")});
    options.process(application);
    const int count = options.value(QStringLiteral("messages")).toInt();
    const unsigned seed = options.value(QStringLiteral("seed")).toUInt();

    // Draws only the answers' lengths, one per answer in thread order, while each text has a seed
    // of its own. A longer thread therefore begins with the same messages as a shorter one of the
    // same seed.
    std::mt19937 random(seed);
    // Answers as long as an assistant's usually are, a few of them long.
    std::uniform_int_distribution<int> answerSize(400, 3200);
    const QJsonObject noSources{{QStringLiteral("sources"), QJsonArray()}};
    // The generator's tags cite [1] to [3]. As with a real thread, each answer's tags get numbers
    // of their own in the thread, and the answer's metadata carries the sources they cite.
    const QRegularExpression tag(QStringLiteral("\\[([1-3])\\](?!\\()"));
    // The highest citation number handed out so far. Each answer takes three, even if its text
    // cites fewer, which keeps tags and sources in step.
    int citations = 0;
    // Makes the sources numbered first to first + 2. As first is 1, 4, 7 and so on, the middle one
    // is the website and the outer two are files: 4 and 6 are files, 5 is a website.
    const auto sourcesFor = [](int first) {
        QJsonArray sources;
        for (int n = first; n < first + 3; ++n) {
            if (n % 3 == 2) {
                sources.append(QJsonObject{
                        {QStringLiteral("website"),
                         QJsonObject{{QStringLiteral("title"), QStringLiteral("Handbook, page %1").arg(n)},
                                     {QStringLiteral("url"), QStringLiteral("https://handbook.example.test/%1").arg(n)},
                                     {QStringLiteral("faviconUrl"), QStringLiteral("{api_base_url}/demo/favicons/%1.png").arg(n % 10)}}},
                        {QStringLiteral("citationIndex"), n},
                        {QStringLiteral("type"), QStringLiteral("WEBSITE")}});
            } else {
                // The number is padded to twelve digits to keep the id in UUID form: source 4 ends
                // in 000000000004.
                sources.append(QJsonObject{
                        {QStringLiteral("resource"),
                         QJsonObject{{QStringLiteral("size"), 48213},
                                     {QStringLiteral("indexingStatus"), QStringLiteral("INDEXED")},
                                     {QStringLiteral("contentType"), QStringLiteral("application/pdf")},
                                     {QStringLiteral("id"), QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))},
                                     {QStringLiteral("name"), QStringLiteral("Report %1.pdf").arg(n)},
                                     {QStringLiteral("type"), QStringLiteral("FILE")},
                                     {QStringLiteral("createdAt"), QStringLiteral("2024-03-01T09:00:00.000Z")},
                                     {QStringLiteral("updatedAt"), QStringLiteral("2024-03-01T09:00:00.000Z")}}},
                        {QStringLiteral("location"), QJsonArray()},
                        {QStringLiteral("citationIndex"), n},
                        {QStringLiteral("type"), QStringLiteral("FILE_RESOURCE")}});
            }
        }
        return QJsonObject{{QStringLiteral("sources"), sources}};
    };
    QJsonArray messages;
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        const bool question = i % 2 == 0;
        // Questions go through the four topics in turn: message 0 asks about the release, message
        // 2 about the billing plan, and message 8 about the release again. Only answers draw a
        // length. Seed 7 and message 1 give the generator seed 700022; unsigned arithmetic wraps
        // for large seeds.
        QString content = question
                ? QStringLiteral("Question %1: how does the %2 work, and who approves it?").arg(i / 2 + 1).arg(
                          QStringList{QStringLiteral("release"), QStringLiteral("billing plan"),
                                      QStringLiteral("travel policy"), QStringLiteral("backup")}[i / 2 % 4])
                : dorvo::bench::answerOf(answerSize(random), seed * 100003u + static_cast<unsigned>(i),
                                         QStringLiteral("{api_base_url}/demo/favicons/"));
        // Taken before the count moves on by three below, because sourcesFor needs the first
        // number of this answer.
        const int firstCitation = citations + 1;
        if (!question) {
            QString numbered;
            qsizetype from = 0;
            // Copies the text between tags and writes each tag with its thread-wide number: with 9
            // citations before it, [3] becomes [12]. The result goes into a separate string
            // because the longer tags would shift the match positions if content were edited in
            // place. Link text isn't matched, as a tag must be a digit from 1 to 3 with no
            // parenthesis after it.
            for (const QRegularExpressionMatch &match : tag.globalMatch(content)) {
                numbered += QStringView(content).mid(from, match.capturedStart() - from);
                numbered += QStringLiteral("[%1]").arg(citations + match.captured(1).toInt());
                from = match.capturedEnd();
            }
            // The rest after the last tag, or the whole text when there was no tag.
            numbered += QStringView(content).mid(from);
            content = numbered;
            citations += 3;
        }
        // Counted after renumbering, in UTF-8, and without the JSON around the text, so it is less
        // than the size of the file.
        bytes += content.toUtf8().size();
        messages.append(QJsonObject{{QStringLiteral("role"), question ? QStringLiteral("USER") : QStringLiteral("ASSISTANT")},
                                    {QStringLiteral("content"), content},
                                    {QStringLiteral("metadata"), question ? noSources : sourcesFor(firstCitation)},
                                    {QStringLiteral("createdAt"), QStringLiteral("2024-03-07T10:00:00.000Z")}});
    }
    // Opening for writing empties a file that already exists.
    QFile out(options.value(QStringLiteral("out")));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out.fileName()));
        return 1;
    }
    out.write(QJsonDocument(QJsonObject{{QStringLiteral("title"), QStringLiteral("A long thread")},
                                        {QStringLiteral("messages"), messages}})
                      .toJson(QJsonDocument::Compact));
    std::printf("%lld\n", static_cast<long long>(bytes));
    return 0;
}
