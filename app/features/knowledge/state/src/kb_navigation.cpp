#include "dorvo/knowledge/kb_navigation.h"

#include "dorvo/knowledge/private_space.h"

#include <dorvo/router/router_provider.h>
#include <dorvo/state/errors.h>

namespace dorvo::knowledge {

namespace {

// The history without the removed ids, with runs of equal neighbours (left where an entry
// between them went) merged into one.
QStringList withoutIds(const QStringList &history, const QStringList &ids)
{
    QStringList filtered;
    for (const QString &id : history) {
        if (ids.contains(id) || (!filtered.isEmpty() && filtered.last() == id))
            continue;
        filtered.append(id);
    }
    return filtered;
}

bool onKnowledgeRoute(const router::Router &router)
{
    return router.uri().path() == QString::fromUtf16(kKnowledgePath);
}

}  // namespace

KbNavigationNotifier::~KbNavigationNotifier() { disconnect(m_locationConnection); }

KbRoutingState KbNavigationNotifier::build()
{
    disconnect(m_locationConnection);
    m_router = ref().read(router::routerProvider);
    m_locationConnection =
        connect(m_router.get(), &router::Router::locationChanged, this, &KbNavigationNotifier::onLocationChanged);
    if (!onKnowledgeRoute(*m_router))
        return {};
    const std::optional<QString> id = m_router->uri().queryValue(QStringLiteral("id"));
    return {{id ? *id : personalSpaceId()}, 0};
}

QString KbNavigationNotifier::personalSpaceId()
{
    try {
        return ref().read(privateSpaceIdProvider);
    } catch (const state::StateError &) {
        // Not loaded: the shell then shows its connection error page, so a root entry recorded
        // meanwhile is never shown.
        return {};
    }
}

void KbNavigationNotifier::navigate(const QString &location)
{
    // The router reports the location from a call it queues while going there; the flag is
    // lowered by a call queued after it, so that report still finds the move is ours.
    ++m_navigating;
    m_router->go(location);
    QMetaObject::invokeMethod(this, [this] { --m_navigating; }, Qt::QueuedConnection);
}

void KbNavigationNotifier::onLocationChanged()
{
    if (isNavigating() || !onKnowledgeRoute(*m_router))
        return;
    const std::optional<QString> id = m_router->uri().queryValue(QStringLiteral("id"));
    followLocation(id && !id->isEmpty() ? *id : personalSpaceId());
}

void KbNavigationNotifier::openFolder(const std::optional<QString> &id)
{
    const QString target = id ? *id : personalSpaceId();
    const KbRoutingState &current = state();
    QStringList history = current.history;
    if (current.currentIndex < history.size() - 1)
        history = history.mid(0, current.currentIndex + 1);
    // Opening what is shown: only go there again; the forward entries stay as they were.
    if (history.isEmpty() || history.last() != target) {
        history.append(target);
        const int last = int(history.size()) - 1;
        setState({std::move(history), last});
    }
    navigate(knowledgeLocation({id}));
}

void KbNavigationNotifier::removeFromHistory(const QStringList &ids, const std::optional<QString> &fallbackId,
                                             bool navigate)
{
    if (ids.isEmpty())
        return;
    const std::optional<QString> current = state().currentId();
    const bool currentRemoved = current && ids.contains(*current);
    const QStringList filtered = withoutIds(state().history, ids);
    if (filtered.isEmpty()) {
        setState({{personalSpaceId()}, 0});
        if (navigate)
            this->navigate(knowledgeLocation({}));
        return;
    }
    const int last = int(filtered.size()) - 1;
    if (!currentRemoved) {
        // The folder shown stays; only its position moves.
        const int index = int(filtered.lastIndexOf(current.value_or(QString())));
        setState({filtered, index < 0 ? 0 : index});
        return;
    }
    setState({filtered, last});
    if (fallbackId)
        openFolder(fallbackId);
    else if (navigate)
        this->navigate(knowledgeLocation({filtered.last()}));
}

void KbNavigationNotifier::goBack()
{
    const KbRoutingState &current = state();
    if (current.currentIndex <= 0)
        return;
    const int index = current.currentIndex - 1;
    const QString id = current.history.at(index);
    setState({current.history, index});
    navigate(knowledgeLocation({id}));
}

void KbNavigationNotifier::goForward()
{
    const KbRoutingState &current = state();
    if (!current.canGoForward())
        return;
    const int index = current.currentIndex + 1;
    const QString id = current.history.at(index);
    setState({current.history, index});
    navigate(knowledgeLocation({id}));
}

void KbNavigationNotifier::showCurrent()
{
    std::optional<QString> id = state().currentId();
    if (id && *id == personalSpaceId())
        id.reset();
    // Not a move of its own: the router's report of the location updates the position.
    m_router->go(knowledgeLocation({id}));
}

void KbNavigationNotifier::followLocation(const QString &id)
{
    const KbRoutingState &current = state();
    const qsizetype index = current.history.lastIndexOf(id);
    if (index >= 0) {
        setState({current.history, int(index)});
        return;
    }
    QStringList history = current.history;
    history.append(id);
    const int last = int(history.size()) - 1;
    setState({std::move(history), last});
}

const state::NotifierProvider<KbNavigationNotifier> kbNavigationProvider(
    QStringLiteral("kbNavigationProvider"), [](state::Ref) { return std::make_unique<KbNavigationNotifier>(); },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::knowledge

#include "dorvo/knowledge/moc_kb_navigation.cpp"
