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

#include <cstdio>
#include <random>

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

    std::mt19937 random(seed);
    // Answers as long as an assistant's usually are, a few of them long.
    std::uniform_int_distribution<int> answerSize(400, 3200);
    const QJsonObject noSources{{QStringLiteral("sources"), QJsonArray()}};
    QJsonArray messages;
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        const bool question = i % 2 == 0;
        const QString content = question
                ? QStringLiteral("Question %1: how does the %2 work, and who approves it?").arg(i / 2 + 1).arg(
                          QStringList{QStringLiteral("release"), QStringLiteral("billing plan"),
                                      QStringLiteral("travel policy"), QStringLiteral("backup")}[i / 2 % 4])
                : dorvo::bench::answerOf(answerSize(random), seed * 100003u + static_cast<unsigned>(i),
                                         QStringLiteral("{api_base_url}/demo/favicons/"));
        bytes += content.toUtf8().size();
        messages.append(QJsonObject{{QStringLiteral("role"), question ? QStringLiteral("USER") : QStringLiteral("ASSISTANT")},
                                    {QStringLiteral("content"), content},
                                    {QStringLiteral("metadata"), noSources},
                                    {QStringLiteral("createdAt"), QStringLiteral("2024-03-07T10:00:00.000Z")}});
    }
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
