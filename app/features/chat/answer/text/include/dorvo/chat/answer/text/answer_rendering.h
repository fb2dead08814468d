#pragma once

#include "dorvo/chat/answer/text/answer_sources.h"

#include <dorvo/markdown/answer_document.h>

#include <functional>
#include <vector>

namespace dorvo::chat {

/// The parse options of an answer: citation tags (with their "【" prefix) are found in its text.
markdown::ParseOptions answerParseOptions();

/// Writes the chip of a resolved tag: the source it resolved to and the tag's number.
using CitationChipWriter =
    std::function<void(QTextCursor &, const AnswerSource &source, std::int64_t number, const QTextCharFormat &base)>;

/// The citation-tag builder of an answer: the tag's number resolves against the sources of the
/// whole thread, read when the tag is written; a tag that matches no source writes nothing, so it
/// disappears from the text.
std::function<void(QTextCursor &, const QString &, const QTextCharFormat &)> citationTagBuilder(
    std::function<std::vector<AnswerSource>()> threadSources, CitationChipWriter writeChip);

}  // namespace dorvo::chat
