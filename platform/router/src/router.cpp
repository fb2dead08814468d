/*
 * Holds the current navigation as a shared, constant configuration of layers and replaces it as a
 * whole on every change. go, push and replace resolve a location through the redirects and the
 * route tree, pop works its way back from the existing match, and goBranch can bring back a stored
 * configuration; what they produce goes through apply(), which stores it, remembers it for the
 * shell branches it passes through and emits the signals. The getters read the last layer, so a
 * configuration must have at least one. Pages are worked out on demand from the configuration and
 * the branch memory.
 */
#include "dorvo/router/router.h"

#include "route_tree.h"

#include <QMetaObject>
#include <QStringList>
#include <QVariantMap>

namespace dorvo::router {

using detail::Configuration;
using detail::Layer;

struct Router::Resolution {
    Layer layer;
};

namespace {

// The match stays empty. If the location does not parse, the URI is empty as well, and the text
// survives only as the matched location.
Layer errorLayer(const QString &location, const QString &error)
{
    Layer layer;
    const std::optional<Uri> uri = Uri::parse(location);
    layer.state = detail::stateOf(uri.value_or(Uri()), {});
    if (!uri)
        layer.state.matchedLocation = location;
    layer.error = error;
    return layer;
}

QVariantMap queryMap(const Uri &uri)
{
    QVariantMap query;
    for (const auto &[key, value] : uri.queryItems()) {
        // The map holds one value per key and the first one wins: "a=1&a=2" gives a = 1.
        if (!query.contains(key))
            query.insert(key, value);
    }
    return query;
}

QVariantMap pageMap(const Page &page)
{
    QVariantMap params;
    for (auto it = page.state.pathParameters.cbegin(); it != page.state.pathParameters.cend(); ++it)
        params.insert(it.key(), it.value());
    QVariantList branches;
    for (const auto &branch : page.branches) {
        QVariantList stack;
        for (const Page &inner : branch)
            stack.append(pageMap(inner));
        // Wrapped in a QVariant because appending a bare list would add its items one by one and
        // lose the border between branches.
        branches.append(QVariant(stack));
    }
    return {
        {QStringLiteral("key"), page.key},
        {QStringLiteral("name"), page.name},
        {QStringLiteral("location"), page.state.uri.toString()},
        {QStringLiteral("matchedLocation"), page.state.matchedLocation},
        {QStringLiteral("fullPath"), page.state.fullPath},
        {QStringLiteral("params"), params},
        {QStringLiteral("query"), queryMap(page.state.uri)},
        {QStringLiteral("isError"), page.isError},
        {QStringLiteral("error"), page.error},
        {QStringLiteral("isShell"), page.isShell},
        {QStringLiteral("branchIndex"), page.branchIndex},
        {QStringLiteral("branches"), branches},
    };
}

}  // namespace

// The tree is built from m_config, as `config` has been moved from by then; m_config must
// therefore be initialised before m_tree.
Router::Router(RouterConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_tree(std::make_unique<detail::RouteTree>(m_config.routes))
{
    // The getters use m_current without a null check, so the first configuration is set here. The
    // redirects already run at this point.
    apply(single(resolve(m_config.initialLocation)));
}

Router::~Router() = default;

// Follows redirects until a location has none left, without changing the router. If "/a" redirects
// to "/b" and "/b" back to "/a", the error reads "redirect loop: /a => /b => /a".
Router::Resolution Router::resolve(const QString &location) const
{
    QStringList visited;
    QString current = location;
    for (;;) {
        const std::optional<Uri> uri = Uri::parse(current);
        if (!uri)
            return {errorLayer(current, QStringLiteral("invalid location: %1").arg(current))};
        Layer layer;
        layer.match = m_tree->match(uri->path());
        // Whether anything matched is checked only after the redirects, so the global redirect can
        // still send an unknown location to a known one.
        layer.state = detail::stateOf(*uri, layer.match);

        // The global redirect first, then each matched route's, outermost first. Redirecting to
        // the very location being resolved lets it through.
        std::optional<QString> next;
        if (m_config.redirect)
            next = m_config.redirect(layer.state);
        if (next && *next == current)
            next.reset();
        // Each route's redirect gets the state of the innermost match, not of its own step. The
        // first one that names another location ends the loop.
        for (std::size_t i = 0; !next && i < layer.match.steps.size(); ++i) {
            const detail::Node *node = layer.match.steps[i].node;
            if (node->redirect)
                next = node->redirect(layer.state);
            if (next && *next == current)
                next.reset();
        }
        if (!next) {
            if (!layer.match.matched())
                return {errorLayer(current, QStringLiteral("no route for location: %1").arg(current))};
            return {std::move(layer)};
        }
        visited.append(current);
        if (visited.contains(*next)) {
            visited.append(*next);
            return {errorLayer(location, QStringLiteral("redirect loop: %1").arg(visited.join(QLatin1String(" => "))))};
        }
        // `visited` has one entry per redirect, this one included: with a limit of 5, the sixth
        // redirect gives the error.
        if (visited.size() > m_config.redirectLimit) {
            return {errorLayer(location, QStringLiteral("too many redirects (more than %1): %2")
                                             .arg(m_config.redirectLimit)
                                             .arg((visited + QStringList{*next}).join(QLatin1String(" => "))))};
        }
        current = *next;
    }
}

// A configuration of one layer, which drops whatever was pushed before.
std::shared_ptr<const Configuration> Router::single(const Resolution &resolution)
{
    auto configuration = std::make_shared<Configuration>();
    configuration->layers.push_back(resolution.layer);
    return configuration;
}

void Router::apply(std::shared_ptr<const Configuration> configuration)
{
    const bool first = !m_current;
    // Read before m_current is replaced, since location() looks at m_current.
    const QString before = first ? QString() : location();
    m_current = std::move(configuration);
    // All layers count, not just the top one. The memory shares the configuration instead of
    // copying it, so a configuration must not be modified once applied; changes are made on a
    // copy.
    for (const Layer &layer : m_current->layers) {
        for (const detail::MatchStep &step : layer.match.steps) {
            if (step.node->isShell)
                m_branchMemory[step.node][step.branch] = m_current;
        }
    }
    // Emitted on every call, whereas locationChanged needs a different location: pushing the
    // location already shown changes only the stack.
    emit stackChanged();
    if (first || location() != before) {
        // Queued, so listeners run after the navigating code's turn and in posting order with
        // what that code queued after navigating.
        QMetaObject::invokeMethod(this, &Router::locationChanged, Qt::QueuedConnection);
    }
}

QString Router::location() const { return uri().toString(); }

Uri Router::uri() const { return m_current->layers.back().state.uri; }

RouteState Router::state() const { return m_current->layers.back().state; }

bool Router::hasError() const { return m_current->layers.back().isError(); }

QString Router::errorMessage() const { return m_current->layers.back().error; }

std::vector<Page> Router::pages() const { return detail::buildPages(*m_current, m_branchMemory); }

QVariantList Router::stackForView() const
{
    QVariantList stack;
    for (const Page &page : pages())
        stack.append(pageMap(page));
    return stack;
}

bool Router::canPop() const
{
    if (m_current->layers.size() > 1)
        return true;
    // Within one navigation, the pages after the innermost shell form the shown stack.
    const auto &steps = m_current->layers.back().match.steps;
    int pagesShown = 0;
    // Counts back from the innermost step to the nearest shell: shell, list, detail gives 2 and
    // can pop; shell, list gives 1 and cannot. An error layer has no steps and gives 0.
    for (auto it = steps.rbegin(); it != steps.rend() && !it->node->isShell; ++it)
        ++pagesShown;
    return pagesShown > 1;
}

// Looks at the top layer only; -1 means that its match does not pass through the shell.
int Router::currentBranch(const QString &shell) const
{
    for (const detail::MatchStep &step : m_current->layers.back().match.steps) {
        if (step.node->isShell && step.node->name == shell)
            return step.branch;
    }
    return -1;
}

void Router::go(const QString &location)
{
    // The log gets the path alone, without query or fragment, and does not quote a location that
    // fails to parse.
    if (m_config.log) {
        const std::optional<Uri> uri = Uri::parse(location);
        m_config.log(QStringLiteral("going to ") + (uri ? uri->path() : QStringLiteral("(unparsable location)")));
    }
    apply(single(resolve(location)));
}

void Router::push(const QString &location)
{
    Resolution resolution = resolve(location);
    // Errors do not stack: a new error replaces everything, and a push while an error is shown
    // replaces the error.
    if (resolution.layer.isError() || hasError()) {
        apply(single(resolution));
        return;
    }
    auto configuration = std::make_shared<Configuration>(*m_current);
    // Numbers start at 1 and only go up, so 0 marks a layer that was gone to, and two pushes of
    // one location get different page keys.
    resolution.layer.pushId = ++m_pushCount;
    configuration->layers.push_back(std::move(resolution.layer));
    apply(std::move(configuration));
}

void Router::replace(const QString &location)
{
    // With a single layer nothing has been pushed that could be replaced, so this is a plain go.
    if (m_current->layers.size() < 2) {
        go(location);
        return;
    }
    Resolution resolution = resolve(location);
    if (resolution.layer.isError()) {
        apply(single(resolution));
        return;
    }
    auto configuration = std::make_shared<Configuration>(*m_current);
    // A fresh number gives the page a new key even when the location stays the same.
    resolution.layer.pushId = ++m_pushCount;
    configuration->layers.back() = std::move(resolution.layer);
    apply(std::move(configuration));
}

bool Router::pop()
{
    if (!canPop())
        return false;
    auto configuration = std::make_shared<Configuration>(*m_current);
    if (configuration->layers.size() > 1) {
        configuration->layers.pop_back();
    } else {
        // Back to the parent route: its matched location, without the query.
        Layer &layer = configuration->layers.back();
        // canPop() found at least two pages after the innermost shell, so a step remains and it is
        // a page. "/users/7?tab=1" goes back to "/users".
        layer.match.steps.pop_back();
        const QString parent = layer.match.steps.back().matchedLocation;
        Layer rematched;
        // Matching again leaves only the parent's own parameters. The parent is made of segments
        // from a path that parsed before, so parsing it gives a value. Redirects are not
        // consulted.
        rematched.match = m_tree->match(parent);
        rematched.state = detail::stateOf(*Uri::parse(parent), rematched.match);
        layer = std::move(rematched);
    }
    apply(std::move(configuration));
    return true;
}

// Resolves the current location again, so a redirect whose answer has changed takes effect. An
// unchanged result keeps the pushed layers; a changed one replaces them all.
void Router::refresh()
{
    const Layer &top = m_current->layers.back();
    const QString current = location();
    Resolution resolution = resolve(current);
    const bool same = resolution.layer.isError() == top.isError() && resolution.layer.error == top.error
        && resolution.layer.state.uri == top.state.uri;
    if (!same)
        apply(single(resolution));
}

const detail::Node *Router::findShell(const QString &name) const { return m_tree->findShell(name); }

// Takes the branch's own initial location, then "/" if it has no routes, then the pattern of its
// first route; a nested shell passes the question on to its branch 0. `index` must be in range, or
// at() throws.
QString Router::initialLocationOf(const detail::Node &shell, int index) const
{
    const detail::Node::Branch &branch = shell.branches.at(index);
    if (!branch.initialLocation.isEmpty())
        return branch.initialLocation;
    if (branch.routes.empty())
        return QStringLiteral("/");
    const detail::Node &first = *branch.routes.front();
    return first.isShell ? initialLocationOf(first, 0) : first.fullPattern;
}

void Router::goBranch(const QString &shell, int index)
{
    const detail::Node *node = findShell(shell);
    // An unknown shell or an index out of range is ignored.
    if (!node || index < 0 || index >= int(node->branches.size()))
        return;
    const auto remembered = m_branchMemory.value(node).value(index);
    if (!remembered) {
        go(initialLocationOf(*node, index));
        return;
    }
    // The remembered stack comes back as it was, unless the redirects now send its location
    // elsewhere.
    const QString location = remembered->layers.back().state.uri.toString();
    // Resolving serves only as a check here: if the location comes out the same, the stored
    // configuration is applied with its pushed layers, not the fresh result.
    Resolution resolution = resolve(location);
    if (resolution.layer.isError() || resolution.layer.state.uri.toString() != location)
        apply(single(resolution));
    else
        apply(remembered);
}

void Router::resetBranch(const QString &shell, int index)
{
    const detail::Node *node = findShell(shell);
    if (!node || index < 0 || index >= int(node->branches.size()))
        return;
    // Forgotten before going, because go() records the new configuration for the branch it lands
    // in, and removing afterwards could erase that.
    m_branchMemory[node].remove(index);
    go(initialLocationOf(*node, index));
}

}  // namespace dorvo::router

#include "dorvo/router/moc_router.cpp"
