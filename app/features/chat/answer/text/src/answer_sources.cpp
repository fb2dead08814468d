/*
 * Reads citation numbers out of sources, joins the sources of a whole message history into one
 * list, searches such a list by number, and formats milliseconds as a clock time.
 */
#include "dorvo/chat/answer/text/answer_sources.h"

namespace dorvo::chat {

std::optional<std::int64_t> citationIndexOf(const AnswerSource &source)
{
    if (source.is<api::ChatStreamSourceFileResourceDto>())
        return source.get<api::ChatStreamSourceFileResourceDto>().citationIndex();
    if (source.is<api::ChatStreamSourceWebsiteDto>())
        return source.get<api::ChatStreamSourceWebsiteDto>().citationIndex();
    return std::nullopt;
}

std::vector<AnswerSource> threadSourcesOf(const std::vector<api::ChatMessageDto> &history)
{
    std::vector<AnswerSource> sources;
    for (const api::ChatMessageDto &message : history) {
        const std::vector<AnswerSource> &own = message.metadata().sources();
        sources.insert(sources.end(), own.begin(), own.end());
    }
    return sources;
}

std::optional<AnswerSource> citedSource(const std::vector<AnswerSource> &threadSources, std::int64_t number)
{
    for (const AnswerSource &source : threadSources) {
        // A source without an index gives nullopt, which equals no number; when several sources
        // share a number, the first in the list wins.
        if (citationIndexOf(source) == number)
            return source;
    }
    return std::nullopt;
}

QString formatHms(std::int64_t milliseconds)
{
    const std::int64_t totalSeconds = milliseconds / 1000;
    const std::int64_t hours = totalSeconds / 3600;
    // For 3723000 ms, the 3723 s give 1 hour, 62 - 60 = 2 minutes and 3723 - 3720 = 3 seconds:
    // "01:02:03".
    const std::int64_t minutes = totalSeconds / 60 - 60 * hours;
    const std::int64_t seconds = totalSeconds - 60 * (totalSeconds / 60);
    const auto two = [](std::int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return two(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(seconds);
}

}  // namespace dorvo::chat
