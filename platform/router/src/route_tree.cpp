/*
 * Turns the route table into a tree, matches paths against it depth first, and turns a navigation
 * configuration into the nested pages to show. Matches and shell lists hold plain pointers into
 * the tree, so the tree must outlive them. Matching backtracks: a step and its parameters are
 * added before descending and taken back when the descent fails. Building pages takes two passes:
 * the layers are placed first, which fills the active branches, and then the other branches are
 * filled from remembered configurations.
 */
#include "route_tree.h"

#include <algorithm>

namespace dorvo::router::detail {

namespace {

// Empty parts are dropped, so "/a//b/" and "a/b" both give [a, b], and "/" gives no segments.
QStringList splitPath(const QString &path) { return path.split(u'/', Qt::SkipEmptyParts); }

QString joinLocation(const QString &base, const QStringList &segments)
{
    // A base of "/" counts as empty, or joining it with [a] would give "//a". When nothing is left
    // to join, the result is "/" again.
    QString location = base == QLatin1String("/") ? QString() : base;
    for (const QString &segment : segments)
        location += u'/' + segment;
    return location.isEmpty() ? QStringLiteral("/") : location;
}

std::unique_ptr<Node> buildNode(const Route &route, const QString &parentPattern);

std::vector<std::unique_ptr<Node>> buildNodes(const std::vector<Route> &routes, const QString &parentPattern)
{
    std::vector<std::unique_ptr<Node>> nodes;
    nodes.reserve(routes.size());
    for (const Route &route : routes)
        nodes.push_back(buildNode(route, parentPattern));
    return nodes;
}

std::unique_ptr<Node> buildNode(const Route &route, const QString &parentPattern)
{
    auto node = std::make_unique<Node>();
    node->name = route.name;
    node->redirect = route.redirect;
    node->pageKey = route.pageKey;
    node->isShell = !route.branches.empty();
    if (node->isShell) {
        // A shell adds nothing to the path: its branches continue from its parent's.
        node->fullPattern = parentPattern;
        for (const ShellBranch &branch : route.branches)
            node->branches.push_back({buildNodes(branch.routes, parentPattern), branch.initialLocation});
        // A shell returns here, so its own path and child routes are not read, only its branches.
        return node;
    }
    node->segments = splitPath(route.path);
    node->fullPattern = joinLocation(parentPattern, node->segments);
    // Children extend the full pattern: "b" or "/b" below "/a" both become "/a/b", since splitting
    // drops the leading slash.
    node->children = buildNodes(route.routes, node->fullPattern);
    return node;
}

// The segment arrives still encoded and is decoded here: ":id" against "a%20b" stores id = "a b".
// A parameter must have a non-empty value.
bool segmentMatches(const QString &pattern, const QString &segment, QHash<QString, QString> &parameters)
{
    if (pattern.startsWith(u':')) {
        const std::optional<QString> value = decodeComponent(segment);
        if (!value || value->isEmpty())
            return false;
        parameters.insert(pattern.mid(1), *value);
        return true;
    }
    // A failed decode gives an empty optional, which equals no string, so a malformed segment does
    // not match.
    return decodeComponent(segment) == pattern;
}

// `position` is the first segment not yet consumed and `base` the location matched so far. On
// failure `match` is left as it was on entry, which the callers' loops rely on. For "/users/7" and
// a route "users" with a child ":id", the first step gets "/users" and moves to position 1; the
// second gets "/users/7" and reaches the end.
bool matchNodes(const std::vector<std::unique_ptr<Node>> &nodes, const QStringList &segments, qsizetype position,
                const QString &base, Match &match)
{
    for (const auto &node : nodes) {
        if (node->isShell) {
            for (int index = 0; index < int(node->branches.size()); ++index) {
                match.steps.push_back({node.get(), base, index});
                // A shell consumes no segment, so position and base go on unchanged; the first
                // branch in order that matches is taken.
                if (matchNodes(node->branches[index].routes, segments, position, base, match))
                    return true;
                match.steps.pop_back();
            }
            continue;
        }
        if (position + node->segments.size() > segments.size())
            continue;
        // Collected in a copy, so a route that fails at a later segment leaves no parameters
        // behind.
        QHash<QString, QString> parameters = match.parameters;
        bool fits = true;
        for (qsizetype i = 0; fits && i < node->segments.size(); ++i)
            fits = segmentMatches(node->segments.at(i), segments.at(position + i), parameters);
        if (!fits)
            continue;
        const qsizetype next = position + node->segments.size();
        const QString location = joinLocation(base, segments.mid(position, node->segments.size()));
        // The old parameters are kept for the case that the children cannot match the rest of the
        // path.
        const QHash<QString, QString> before = std::exchange(match.parameters, parameters);
        match.steps.push_back({node.get(), location, -1});
        if (next == segments.size() || matchNodes(node->children, segments, next, location, match))
            return true;
        match.steps.pop_back();
        match.parameters = before;
    }
    return false;
}

// Searches depth first and tests a node before what lies below it, so the first shell in table
// order wins when names repeat.
const Node *findShellIn(const std::vector<std::unique_ptr<Node>> &nodes, const QString &name)
{
    for (const auto &node : nodes) {
        if (node->isShell && node->name == name)
            return node.get();
        if (const Node *found = findShellIn(node->children, name))
            return found;
        for (const auto &branch : node->branches) {
            if (const Node *found = findShellIn(branch.routes, name))
                return found;
        }
    }
    return nullptr;
}

}  // namespace

RouteTree::RouteTree(const std::vector<Route> &routes) : roots(buildNodes(routes, QString())) {}

Match RouteTree::match(const QString &path) const
{
    Match match;
    matchNodes(roots, splitPath(path), 0, QString(), match);
    // A match ends on a page: a shell whose branch matched nothing is no match.
    if (match.matched() && match.steps.back().node->isShell)
        match = {};
    return match;
}

const Node *RouteTree::findShell(const QString &name) const { return findShellIn(roots, name); }

// Without a match, name and full pattern stay empty and the path itself stands in as the matched
// location.
RouteState stateOf(const Uri &uri, const Match &match)
{
    RouteState state;
    state.uri = uri;
    state.pathParameters = match.parameters;
    if (!match.matched()) {
        state.matchedLocation = uri.path().isEmpty() ? QStringLiteral("/") : uri.path();
        return state;
    }
    const MatchStep &last = match.steps.back();
    state.matchedLocation = last.matchedLocation;
    state.fullPath = last.node->fullPattern;
    state.name = last.node->name;
    return state;
}

namespace {

// The pages of one layer share its URI and path parameters, but each gets the location, pattern
// and name of its own step. For "/users/7" the parent page has the matched location "/users" and
// still sees id = 7.
Page pageOf(const Layer &layer, const MatchStep &step)
{
    Page page;
    page.name = step.node->name;
    page.state = layer.state;
    page.state.matchedLocation = step.matchedLocation;
    page.state.fullPath = step.node->fullPattern;
    page.state.name = step.node->name;
    if (step.node->isShell) {
        // The key leaves out branch and location, so it stays the same while the shell switches
        // branches.
        page.key = QStringLiteral("shell:") + step.node->name;
        page.isShell = true;
        page.branchIndex = step.branch;
        // One empty stack per branch: place() fills the active one, fillBranches() the others.
        page.branches.resize(step.node->branches.size());
        return page;
    }
    // Without a page key of its own, a route shows "/users/7" and "/users/8" as different pages;
    // with one, both share that key.
    page.key = !step.node->pageKey.isEmpty() ? step.node->pageKey : step.matchedLocation;
    // Each push is a page of its own, even of a location already on the stack.
    if (layer.pushId > 0)
        page.key += QStringLiteral("#push%1").arg(layer.pushId);
    return page;
}

// Places one layer's pages into a navigator's stack, descending into a shell page already on
// top of it when the layer passes through the same shell. A pushed layer adds its innermost
// page only (the routes above it are already on the stack it is pushed onto).
void place(std::vector<Page> &stack, std::vector<const Node *> &shells, const Layer &layer, std::size_t from)
{
    const auto &steps = layer.match.steps;
    for (std::size_t i = from; i < steps.size(); ++i) {
        const MatchStep &step = steps[i];
        if (step.node->isShell) {
            // Only the top page is looked at: once another page covers the shell, a new shell page
            // is added above it.
            const bool onTop = !stack.empty() && stack.back().isShell && stack.back().name == step.node->name;
            if (!onTop) {
                stack.push_back(pageOf(layer, step));
                shells.push_back(step.node);
            }
            Page &shell = stack.back();
            // A shell page that was already there takes on the branch and state of the newer
            // layer.
            shell.branchIndex = step.branch;
            shell.state = pageOf(layer, step).state;
            place(shell.branches[step.branch], shells, layer, i + 1);
            return;
        }
        // Going to "/users/7" adds the pages "/users" and "/users/7"; pushing it adds only the
        // second.
        if (layer.pushId > 0 && i + 1 < steps.size())
            continue;
        stack.push_back(pageOf(layer, step));
    }
}

std::vector<Page> placeAll(const Configuration &configuration, std::vector<const Node *> &shells)
{
    std::vector<Page> stack;
    for (const Layer &layer : configuration.layers) {
        if (layer.isError()) {
            Page page;
            page.key = QStringLiteral("error");
            page.state = layer.state;
            page.isError = true;
            page.error = layer.error;
            stack.push_back(std::move(page));
            continue;
        }
        place(stack, shells, layer, 0);
    }
    return stack;
}

// Returns a pointer into `stack`, valid only until that stack is changed.
Page *findShellPage(std::vector<Page> &stack, const QString &name)
{
    for (Page &page : stack) {
        if (page.isShell && page.name == name)
            return &page;
        for (auto &branch : page.branches) {
            if (Page *found = findShellPage(branch, name))
                return found;
        }
    }
    return nullptr;
}

void fillBranches(std::vector<Page> &stack, const std::vector<const Node *> &shells,
                  const QHash<const Node *, QHash<int, std::shared_ptr<const Configuration>>> &memory)
{
    for (Page &page : stack) {
        if (!page.isShell)
            continue;
        // A page carries the shell's name but the memory is keyed by node, so the node is looked
        // up through the collected shells.
        const Node *node = nullptr;
        for (const Node *shell : shells) {
            if (shell->name == page.name)
                node = shell;
        }
        const auto remembered = node ? memory.value(node) : QHash<int, std::shared_ptr<const Configuration>>();
        for (int index = 0; index < int(page.branches.size()); ++index) {
            // The active branch is already in place, and a branch with no memory stays empty.
            if (index == page.branchIndex || !remembered.contains(index))
                continue;
            std::vector<const Node *> otherShells;
            // A remembered configuration covers the whole navigation, so it is placed from the
            // root and the stack of this one branch is then moved out of it.
            std::vector<Page> other = placeAll(*remembered.value(index), otherShells);
            if (Page *same = findShellPage(other, page.name))
                page.branches[index] = std::move(same->branches[index]);
        }
        // Comes after the filling, so shells inside a branch just restored get their own inactive
        // branches too.
        for (auto &branch : page.branches)
            fillBranches(branch, shells, memory);
    }
}

// Shells seen anywhere in remembered configurations too, so nested shells of an inactive
// branch find their own memory.
void collectShells(const QHash<const Node *, QHash<int, std::shared_ptr<const Configuration>>> &memory,
                   std::vector<const Node *> &shells)
{
    for (auto it = memory.cbegin(); it != memory.cend(); ++it) {
        if (std::find(shells.begin(), shells.end(), it.key()) == shells.end())
            shells.push_back(it.key());
    }
}

}  // namespace

std::vector<Page> buildPages(const Configuration &configuration,
                             const QHash<const Node *, QHash<int, std::shared_ptr<const Configuration>>> &memory)
{
    std::vector<const Node *> shells;
    std::vector<Page> stack = placeAll(configuration, shells);
    // Must run before fillBranches(), which can only find the memory of shells in this list.
    collectShells(memory, shells);
    fillBranches(stack, shells, memory);
    return stack;
}

}  // namespace dorvo::router::detail
