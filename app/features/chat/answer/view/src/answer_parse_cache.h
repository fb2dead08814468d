#pragma once

#include <dorvo/markdown/markdown_events.h>

#include <QHash>
#include <QString>

#include <vector>

namespace dorvo::chat::answer {

/// The parsed blocks of recently shown answers by message key, shared by all answer views: a
/// thread scrolled back and forth parses each answer once. The oldest entries go first.
class AnswerParseCache {
public:
    explicit AnswerParseCache(int capacity = 256) : m_capacity(capacity) {}

    /// The blocks of the message's text when they were kept for exactly this text.
    const std::vector<markdown::TopBlock> *find(const QString &messageKey, const QString &raw);
    /// Keeps the blocks of the message's text (an empty key keeps nothing).
    void put(const QString &messageKey, const QString &raw, const std::vector<markdown::TopBlock> &blocks);
    void clear() { m_entries.clear(); }

private:
    struct Entry {
        QString raw;
        std::vector<markdown::TopBlock> blocks;
        quint64 used = 0;
    };
    int m_capacity;
    quint64 m_clock = 0;
    QHash<QString, Entry> m_entries;
};

/// The process's cache.
AnswerParseCache &answerParseCache();

}  // namespace dorvo::chat::answer
