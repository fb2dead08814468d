#pragma once

#include "dorvo/router/route.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace dorvo::router::detail {

/// A route of the built tree: its pattern split into segments and its full pattern worked out.
struct Node {
    QString name;
    QStringList segments;
    QString fullPattern;
    Redirect redirect;
    QString pageKey;
    bool isShell = false;
    std::vector<std::unique_ptr<Node>> children;
    struct Branch {
        std::vector<std::unique_ptr<Node>> routes;
        QString initialLocation;
    };
    std::vector<Branch> branches;
};

/// One step of a match: a route with its matched location; for a shell, the branch taken.
struct MatchStep {
    const Node *node = nullptr;
    QString matchedLocation;
    int branch = -1;
};

/// A location matched against the tree, outermost route first; empty when nothing matched.
struct Match {
    std::vector<MatchStep> steps;
    QHash<QString, QString> parameters;
    bool matched() const { return !steps.empty(); }
};

struct RouteTree {
    explicit RouteTree(const std::vector<Route> &routes);

    /// Matches an encoded path; the first route (depth first, in table order) that consumes the
    /// whole path wins.
    Match match(const QString &path) const;
    /// The shell named `name`, or null.
    const Node *findShell(const QString &name) const;

    std::vector<std::unique_ptr<Node>> roots;
};

/// One navigation in the stack: a location with its match (or an error), and for pushed ones a
/// number that keeps their page keys apart.
struct Layer {
    RouteState state;
    Match match;
    QString error;
    int pushId = 0;
    bool isError() const { return !error.isEmpty(); }
};

/// The router's whole navigation state: the layer gone to and the layers pushed on it.
struct Configuration {
    std::vector<Layer> layers;
};

/// The state a redirect or the top page sees: the innermost match of `match`.
RouteState stateOf(const Uri &uri, const Match &match);

/// Builds the page tree of a configuration; branches other than the active ones are filled
/// from `memory` (the configuration each branch last showed).
std::vector<Page> buildPages(
    const Configuration &configuration,
    const QHash<const Node *, QHash<int, std::shared_ptr<const Configuration>>> &memory);

}  // namespace dorvo::router::detail
