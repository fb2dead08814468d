#pragma once

#include "dorvo/router/route.h"
#include "dorvo/router/uri.h"

#include <QHash>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace dorvo::router {

namespace detail {
struct RouteTree;
struct Node;
struct Configuration;
}  // namespace detail

/// The app's URL router. Every navigation resolves a location to its route match, running the
/// global redirect and then the matched routes' redirects again and again until none redirects;
/// a location that matches nothing, or a chain of redirects longer than the limit or going round
/// in a loop, ends on the error page. `go` replaces the page stack with the location's match,
/// `push` puts the location's page on top, `pop` takes the top page off. A shell route keeps one
/// page stack per branch, so a branch that is left and shown again keeps its pages.
class Router : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a router is built in C++ with its route table")
    /// The current location (the top page's), as navigated to.
    Q_PROPERTY(QString location READ location NOTIFY stackChanged)
    /// The page tree for the view: a list of page maps (see stackForView).
    Q_PROPERTY(QVariantList stack READ stackForView NOTIFY stackChanged)
    /// True when pop() would take a page off.
    Q_PROPERTY(bool canPop READ canPop NOTIFY stackChanged)

public:
    /// Builds the route tree and goes to the initial location (its redirects run at once).
    explicit Router(RouterConfig config, QObject *parent = nullptr);
    ~Router() override;

    /// The current location text.
    QString location() const;
    /// The current location, parsed.
    Uri uri() const;
    /// The state of the current (top) navigation: its innermost match, parameters and query.
    RouteState state() const;
    /// True while the error page is shown.
    bool hasError() const;
    /// Why the error page is shown, or empty.
    QString errorMessage() const;
    /// The root page stack; shell pages hold their branches' stacks.
    std::vector<Page> pages() const;
    /// The page tree as nested maps for QML: key, name, location, matchedLocation, fullPath,
    /// params, query, isError, error, isShell, branchIndex, branches (a list of page lists).
    QVariantList stackForView() const;
    /// True when pop() would take a page off.
    bool canPop() const;
    /// The active branch of the shell named `shell` in the current location, or -1.
    Q_INVOKABLE int currentBranch(const QString &shell) const;

    /// Replaces the page stack with the match of `location` (after its redirects).
    Q_INVOKABLE void go(const QString &location);
    /// Puts the page of `location` (after its redirects) on top of the stack.
    Q_INVOKABLE void push(const QString &location);
    /// Replaces the top page by the page of `location`; with one navigation only, same as go.
    Q_INVOKABLE void replace(const QString &location);
    /// Takes the top page off: a pushed page, else the innermost route's page (back to its
    /// parent route's location). False when there is nothing to pop.
    Q_INVOKABLE bool pop();
    /// Shows branch `index` of the shell `shell` with the stack it had when it was left, or
    /// its initial location the first time.
    Q_INVOKABLE void goBranch(const QString &shell, int index);
    /// Forgets the stack of branch `index` of `shell` and goes to its initial location.
    Q_INVOKABLE void resetBranch(const QString &shell, int index);

public slots:
    /// Runs the redirects again on the current location (connect the guard's inputs to it).
    void refresh();

signals:
    /// The page stack changed (emitted at once, inside the navigation).
    void stackChanged();
    /// The location changed. Emitted from a queued call posted by the navigation, so listeners
    /// run after the code that navigated has finished its turn, and before anything that code
    /// queued after navigating.
    void locationChanged();

private:
    struct Resolution;
    Resolution resolve(const QString &location) const;
    void apply(std::shared_ptr<const detail::Configuration> configuration);
    std::shared_ptr<const detail::Configuration> single(const Resolution &resolution);
    const detail::Node *findShell(const QString &name) const;
    QString initialLocationOf(const detail::Node &shell, int index) const;

    RouterConfig m_config;
    std::unique_ptr<detail::RouteTree> m_tree;
    std::shared_ptr<const detail::Configuration> m_current;
    // Per shell and branch: the configuration last shown through that branch.
    QHash<const detail::Node *, QHash<int, std::shared_ptr<const detail::Configuration>>> m_branchMemory;
    int m_pushCount = 0;
};

}  // namespace dorvo::router
