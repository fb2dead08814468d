#pragma once

#include <dorvo/api/model/chat.h>

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace dorvo::chat {

using AnswerSource = api::ChatStreamEventSourcesDtoAllOfSources;

/// The source's "citationIndex" when it is a file resource or a website; none otherwise.
std::optional<std::int64_t> citationIndexOf(const AnswerSource &source);

/// The sources of a whole thread: the "sources" of every message's metadata, in history order.
/// A tag resolves against this list, so an index that two answers use finds the first source.
std::vector<AnswerSource> threadSourcesOf(const std::vector<api::ChatMessageDto> &history);

/// The first source, in list order, whose citation index is `number`; none when there is none.
std::optional<AnswerSource> citedSource(const std::vector<AnswerSource> &threadSources, std::int64_t number);

/// Hours, minutes and seconds of `milliseconds`, each at least two digits, joined with ":"
/// (3 725 000 gives "01:02:05"; hours are not capped at 24).
QString formatHms(std::int64_t milliseconds);

}  // namespace dorvo::chat
