/*
 * Joins citation tags to the markdown library in two stages: parsing marks the tags in each text
 * run along with their digits, and writing turns those digits into a source and hands it to the
 * chip writer.
 */
#include "dorvo/chat/answer/text/answer_rendering.h"

#include "dorvo/chat/answer/text/citation_tags.h"

namespace dorvo::chat {

markdown::ParseOptions answerParseOptions()
{
    markdown::ParseOptions options;
    options.findTags = [](QStringView run) {
        std::vector<markdown::InlineTag> tags;
        for (const CitationTagMatch &match : findCitationTags(run))
            tags.push_back({match.start, match.end, match.number});
        return tags;
    };
    return options;
}

std::function<void(QTextCursor &, const QString &, const QTextCharFormat &)> citationTagBuilder(
    std::function<std::vector<AnswerSource>()> threadSources, CitationChipWriter writeChip)
{
    return [threadSources = std::move(threadSources), writeChip = std::move(writeChip)](
               QTextCursor &cursor, const QString &numberText, const QTextCharFormat &base) {
        const int number = citationNumber(numberText);
        // The source list is fetched again for each tag; when no source carries the number,
        // nothing is written.
        const std::optional<AnswerSource> source = citedSource(threadSources(), number);
        if (source)
            writeChip(cursor, *source, number, base);
    };
}

}  // namespace dorvo::chat
