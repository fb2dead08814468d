#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace dorvo::knowledge {

/// The knowledge browser's history of opened spaces and folders, oldest first, with the position
/// of the one shown (-1 only while the history is empty).
struct KbRoutingState {
    QStringList history;
    int currentIndex = -1;

    /// The entry shown, or none when the position is outside the history.
    std::optional<QString> currentId() const
    {
        if (currentIndex < 0 || currentIndex >= history.size())
            return std::nullopt;
        return history.at(currentIndex);
    }
    /// True when Back leads somewhere.
    bool canGoBack() const { return currentIndex > 0; }
    /// True when Forward leads somewhere.
    bool canGoForward() const { return !history.isEmpty() && currentIndex < history.size() - 1; }
    /// "KbRoutingState(history: [a, b], currentIndex: 1)".
    QString toString() const;

    bool operator==(const KbRoutingState &) const = default;
};

/// The typed arguments of the knowledge route: the space or folder shown, none for the root.
struct KnowledgeRouteArgs {
    std::optional<QString> id;
    bool operator==(const KnowledgeRouteArgs &) const = default;
};

/// The knowledge route's path.
inline constexpr char16_t kKnowledgePath[] = u"/knowledge";

/// The location of the knowledge route: "/knowledge", with the query "id" when one is given.
QString knowledgeLocation(const KnowledgeRouteArgs &args);

}  // namespace dorvo::knowledge
