/*
 * Turns tab taps into router moves and keeps m_primary attached to the scroll view of the page on
 * screen. A router stack change leads to updateLocationKey, which takes the location's controller
 * from scrollControllerRegistry; that controller's position changes then lead, through one queued
 * call, to followCurrentPage. Nothing is acquired before componentComplete, and a later container
 * change acquires again. A tap on the tab already showing reloads, scrolls to the top or goes
 * back, depending on the tab, the width and the scroll offset.
 */
#include "dorvo/shell/navigation/navigation_shell.h"

#include <dorvo/chat/state/chat_threads.h>
#include <dorvo/knowledge/kb_navigation.h>
#include <dorvo/router/router_provider.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/routing/app_routes.h>

#include <QQmlEngine>

namespace dorvo::shell {

const state::NotifierProvider<ReloadRequestNotifier> chatListsReloadProvider(
    QStringLiteral("chatListsReloadProvider"), [](state::Ref) { return std::make_unique<ReloadRequestNotifier>(); },
    state::Lifetime::KeepAlive);

const state::NotifierProvider<ReloadRequestNotifier> knowledgeSpacesReloadProvider(
    QStringLiteral("knowledgeSpacesReloadProvider"),
    [](state::Ref) { return std::make_unique<ReloadRequestNotifier>(); }, state::Lifetime::KeepAlive);

NavigationShellController::NavigationShellController(QObject *parent)
    : QObject(parent), m_primary(new ScrollController(this))
{
}

NavigationShellController::~NavigationShellController()
{
    // Both connections are cut first, so that no signal from the router or the page's controller
    // reaches this object while its members are being destroyed.
    disconnect(m_routerConnection);
    disconnect(m_pageConnection);
    m_primary->detachAll();
}

void NavigationShellController::setContainer(state::Container *container)
{
    if (m_container == container)
        return;
    m_container = container;
    emit containerChanged();
    // Before componentComplete this returns at once, so a container bound in QML is merely stored
    // until then.
    acquire();
}

void NavigationShellController::setCurrentIndex(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

void NavigationShellController::setNarrow(bool narrow)
{
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    emit narrowChanged();
}

void NavigationShellController::componentComplete()
{
    m_complete = true;
    // A container set from outside wins over the engine's.
    if (!m_container)
        m_container = state::Container::forEngine(qmlEngine(this));
    acquire();
}

void NavigationShellController::acquire()
{
    if (!m_complete)
        return;
    disconnect(m_routerConnection);
    m_router.reset();
    if (!m_container)
        return;
    m_router = m_container->read(router::routerProvider);
    m_routerConnection = connect(m_router.get(), &router::Router::stackChanged, this,
                                 &NavigationShellController::updateLocationKey);
    // stackChanged reports later moves only, so the location the router already has is taken up by
    // hand.
    updateLocationKey();
}

void NavigationShellController::updateLocationKey()
{
    const QString key = m_router ? m_router->state().matchedLocation : QString();
    // An unchanged location needs no work while its controller is in hand; without one the lookup
    // below runs even for the same key.
    if (key == m_locationKey && m_pageController)
        return;
    disconnect(m_pageConnection);
    // Hold the new page's controller before letting go of the old one, so a page that stays
    // (a change of query alone) keeps its controller.
    state::Subscription previous = std::move(m_pageHold);
    m_pageController.reset();
    m_locationKey = key;
    if (m_container && !key.isEmpty()) {
        const auto member = scrollControllerRegistry(key);
        m_pageHold = m_container->hold(member);
        m_pageController = m_container->read(member);
        m_pageConnection = connect(m_pageController.get(), &ScrollController::positionsChanged, this,
                                   &NavigationShellController::scheduleFollow);
    }
    previous.cancel();
    emit locationKeyChanged();
    // Scroll views that attached before the connection above raise no further signal, so a follow
    // is requested here too.
    scheduleFollow();
}

void NavigationShellController::scheduleFollow()
{
    // After the turn: the page that just came is built and its scroll views have attached.
    if (m_followScheduled)
        return;
    // Merges all requests of one turn into one queued call: an old view detaching and a new one
    // attaching give a single follow.
    m_followScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before following, so a position change raised meanwhile can queue the next
            // call.
            m_followScheduled = false;
            followCurrentPage();
        },
        Qt::QueuedConnection);
}

void NavigationShellController::followCurrentPage()
{
    // With several views attached, the one attached last counts: positions A, B make m_primary
    // hold B.
    const QList<QQuickItem *> page = m_pageController ? m_pageController->positions() : QList<QQuickItem *>();
    const QList<QQuickItem *> primary = m_primary->positions();
    // Leaving early matters: detachAll would stop a running scroll to the top and emit
    // positionsChanged for nothing.
    if (!page.isEmpty() && primary.size() == 1 && primary.first() == page.last())
        return;
    m_primary->detachAll();
    if (!page.isEmpty())
        m_primary->attach(page.last());
}

void NavigationShellController::go(const QString &location)
{
    if (m_router)
        m_router->go(location);
}

void NavigationShellController::goToNewChat() { go(ChatRoute{}.location()); }

void NavigationShellController::goToSettings() { go(SettingsRoute{}.location()); }

void NavigationShellController::onShellTabSelected(int index)
{
    // Guards the direct uses of m_router and m_container further down.
    if (!m_router || !m_container)
        return;
    const int current = m_currentIndex;
    if (index != current) {
        switch (index) {
        case 0:
            go(ChatRoute{}.location());
            break;
        case 1:
            // The folder the knowledge browser shows, or its root.
            m_container->read(knowledge::kbNavigationProvider)->showCurrent();
            break;
        case 2:
            go(SettingsRoute{}.location());
            break;
        case 3:
            go(DeveloperRoute{}.location());
            break;
        default:
            break;
        }
        // A change of tab ends here; everything below handles a second tap on the current tab.
        return;
    }

    // The chat tab never scrolls or pops: it goes to its start page for the width and reloads its
    // lists.
    if (current == 0) {
        go(m_narrow ? HomeRoute{}.location() : ChatRoute{}.location());
        // The thread list starts again from its first page.
        m_container->invalidate(chat::chatThreadPaginationProvider);
        m_container->read(chatListsReloadProvider)->request();
        emit chatListsReloadRequested();
        return;
    }

    // Unlike the chat tab, this one does not return, so the scroll or pop below still follows.
    if (current == 1) {
        if (m_narrow) {
            m_container->read(knowledge::kbNavigationProvider)->openFolder(std::nullopt);
        } else {
            m_container->read(knowledgeSpacesReloadProvider)->request();
            emit knowledgeSpacesReloadRequested();
        }
    }

    const QList<QQuickItem *> positions = m_primary->positions();
    // With originY 0 and topMargin 20 the top is -20: a contentY of 300 scrolls up, while -20 is
    // already the top and falls through to the pop.
    if (positions.size() == 1
        && ScrollController::offsetOf(*positions.first()) > ScrollController::minExtentOf(*positions.first())) {
        appLogger().debug(QStringLiteral("Scrolling to top"));
        m_primary->animateToTop(400);
    } else if (m_router->canPop()) {
        m_router->pop();
    } else if (current == 2) {
        // Reached at the top with nothing left to pop; the other tabs then do nothing.
        go(SettingsRoute{}.location());
    }
}

}  // namespace dorvo::shell

#include "dorvo/shell/navigation/moc_navigation_shell.cpp"
