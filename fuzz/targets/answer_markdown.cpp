// An answer as it streams in: the first byte picks how big the chunks are, the rest is the answer
// (the chunk sizes vary with the answer's own bytes). After every chunk:
// - the incremental parser's blocks must equal a whole parse of the normalised prefix, and the
//   blocks it reports as unchanged must really be the previous ones;
// - a document fed only the changed tail (as the answer view does) and a document rendered again
//   from the normalised text must both look like that text rendered into an empty document;
// - both copy conversions of the prefix run.
// Nothing may crash, leak or read out of bounds.
#include <dorvo/chat/answer/copy/plain_text.h>
#include <dorvo/chat/answer/text/citation_tags.h>
#include <dorvo/chat/answer/text/normalize_answer_markdown.h>
#include <dorvo/chat/answer/view/incremental_answer.h>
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

[[noreturn]] void fail(const char *what, qsizetype at)
{
    std::fprintf(stderr, "%s after %lld characters\n", what, static_cast<long long>(at));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // Font and layout caches fill on the first render; doing it here keeps them out of the leak
    // check of the first input.
    renderFromScratch(QStringLiteral("# a\n\n- b [1]\n\n| c |\n|---|\n| d |\n\n```\ne\n```\n\n$f$ $$g$$ ![h](i) [j](k)"));
    dorvo::chat::answer::markdownToPlainText(QStringLiteral("a"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    // At most about fifty chunks, so long inputs still run many times a second.
    const qsizetype largest = 1 + data[0] % 48;
    const qsizetype smallest = answer.size() / 48 + 1;
    const dorvo::markdown::ParseOptions options = citationTags();

    QTextDocument document;
    dorvo::markdown::AnswerDocument rerendered(&document, dorvo::markdown::defaultAnswerBuilders({}), {}, options);
    QTextDocument tailDocument;
    dorvo::markdown::AnswerDocument tailed(&tailDocument, dorvo::markdown::defaultAnswerBuilders({}), {}, options);
    dorvo::chat::IncrementalAnswer incremental(options);
    std::vector<dorvo::markdown::TopBlock> previous;

    qsizetype n = 0;
    for (std::size_t chunk = 0;; ++chunk) {
        const QString prefix = answer.left(n);
        dorvo::chat::findCitationTags(prefix);
        const QString normalized = dorvo::chat::normalizeAnswerMarkdown(prefix);
        const std::vector<dorvo::markdown::TopBlock> whole = dorvo::markdown::parseMarkdown(normalized, options);

        const std::size_t kept = incremental.update(prefix);
        const std::vector<dorvo::markdown::TopBlock> &blocks = incremental.blocks();
        if (blocks != whole)
            fail("Incremental parse differs from a whole parse", n);
        if (kept > std::min(previous.size(), blocks.size())
            || !std::equal(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(kept), previous.begin()))
            fail("Blocks reported unchanged changed", n);
        previous = blocks;

        const QString expected = renderFromScratch(normalized);
        tailed.renderTail(kept, std::vector<dorvo::markdown::TopBlock>(blocks.begin() + static_cast<std::ptrdiff_t>(kept), blocks.end()));
        if (dorvo::markdown::dumpDocument(tailDocument) != expected)
            fail("Tail render differs from a render from scratch", n);
        rerendered.render(normalized);
        if (dorvo::markdown::dumpDocument(document) != expected)
            fail("Streamed render differs from a render from scratch", n);

        dorvo::chat::answer::markdownToPlainText(prefix);
        dorvo::chat::answer::markdownToHtml(prefix);

        if (n == answer.size())
            break;
        // The next chunk's size comes from a byte of the answer, within the bounds above.
        const auto pick = static_cast<qsizetype>(data[1 + (chunk * 31) % (size - 1)]);
        n = std::min(n + std::max(smallest, 1 + pick % largest), answer.size());
    }
    return 0;
}
