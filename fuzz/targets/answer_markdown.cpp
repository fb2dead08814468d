// An answer as it streams in: the first byte picks the chunk size, the rest is the answer. Every
// chunk's prefix is normalised and rendered on top of the previous render; the document must equal
// a render of that prefix into an empty document, and nothing may crash, leak or read out of bounds.
#include <dorvo/chat/answer/text/citation_tags.h>
#include <dorvo/chat/answer/text/normalize_answer_markdown.h>
#include <dorvo/markdown/answer_document.h>

#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

dorvo::markdown::ParseOptions citationTags()
{
    dorvo::markdown::ParseOptions options;
    options.findTags = [](QStringView run) {
        std::vector<dorvo::markdown::InlineTag> tags;
        for (const dorvo::chat::CitationTagMatch &match : dorvo::chat::findCitationTags(run))
            tags.push_back({match.start, match.end, match.number});
        return tags;
    };
    return options;
}

QString renderFromScratch(const QString &markdown)
{
    QTextDocument document;
    dorvo::markdown::AnswerDocument answer(&document, dorvo::markdown::defaultAnswerBuilders({}), {}, citationTags());
    answer.render(markdown);
    return dorvo::markdown::dumpDocument(document);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // Font and layout caches fill on the first render; doing it here keeps them out of the leak
    // check of the first input.
    renderFromScratch(QStringLiteral("# a\n\n- b [1]\n\n| c |\n|---|\n| d |\n\n```\ne\n```\n\n$f$ $$g$$ ![h](i) [j](k)"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    // At most about fifty chunks, so long inputs still run many times a second.
    const qsizetype step = std::max<qsizetype>(1 + data[0] % 48, answer.size() / 48 + 1);
    QTextDocument document;
    dorvo::markdown::AnswerDocument streamed(&document, dorvo::markdown::defaultAnswerBuilders({}), {}, citationTags());
    for (qsizetype n = 0;; n = std::min(n + step, answer.size())) {
        const QString prefix = answer.left(n);
        dorvo::chat::findCitationTags(prefix);
        const QString normalized = dorvo::chat::normalizeAnswerMarkdown(prefix);
        streamed.render(normalized);
        if (dorvo::markdown::dumpDocument(document) != renderFromScratch(normalized)) {
            std::fprintf(stderr, "Streamed render differs from a render from scratch after %lld characters\n",
                         static_cast<long long>(n));
            std::abort();
        }
        if (n == answer.size())
            break;
    }
    return 0;
}
