/*
 * Keeps parsed blocks per message, hands them out only while the text is unchanged, and drops the
 * entry with the smallest use stamp when there are too many.
 */
#include "answer_parse_cache.h"

#include <algorithm>

namespace dorvo::chat::answer {

const std::vector<markdown::TopBlock> *AnswerParseCache::find(const QString &messageKey, const QString &raw)
{
    auto it = m_entries.find(messageKey);
    if (it == m_entries.end() || it->raw != raw)
        return nullptr;
    it->used = ++m_clock;
    // The pointer leads into the hash, so it has to be used before the next put or clear.
    return &it->blocks;
}

void AnswerParseCache::put(const QString &messageKey, const QString &raw, const std::vector<markdown::TopBlock> &blocks)
{
    // An empty text (a view before its content arrives) must not push out the message's blocks.
    if (messageKey.isEmpty() || raw.isEmpty())
        return;
    Entry &entry = m_entries[messageKey];
    entry.raw = raw;
    entry.blocks = blocks;
    entry.used = ++m_clock;
    if (m_entries.size() <= m_capacity)
        return;
    // One removal is enough, as a put adds at most one entry.
    const auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                         [](const Entry &a, const Entry &b) { return a.used < b.used; });
    m_entries.erase(oldest);
}

AnswerParseCache &answerParseCache()
{
    static AnswerParseCache cache;
    return cache;
}

}  // namespace dorvo::chat::answer
