/*
 * Builds a new container with fixed overrides on each start, makes it the engine's, and then emits
 * started() so that QML bindings fetch the new router, texts and container. The queries read from
 * the newest container, so they and go() need a start() first; completion from QML does one with
 * width 1300. A log listener runs for the object's whole life and fills the list that each start
 * clears.
 */
#include "navigation_fixture.h"

#include <dorvo/knowledge/kb_navigation.h>
#include <dorvo/knowledge/private_space.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/navigation/navigation_shell.h>
#include <dorvo/shell/routing/app_router.h>
#include <dorvo/shell/session/auth_notifier.h>
#include <dorvo/shell/texts.h>

#include <QCoreApplication>
#include <QQmlEngine>

namespace dorvo::shell::testing {

namespace {

// Delivers queued events without entering an event loop, so work that waits for a timer is not
// covered. The repeats give events queued by earlier deliveries a chance to run as well.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

}  // namespace

NavigationFixture::NavigationFixture(QObject *parent) : QObject(parent)
{
    m_listener = appLogger().addListener([this](const LogRecord &record) { m_messages.append(record.message); });
}

NavigationFixture::~NavigationFixture()
{
    // The listener captured `this`, so it must go before the object does. The engine's pointer is
    // cleared in the body because the containers are destroyed only after it, as members.
    appLogger().removeListener(m_listener);
    if (QQmlEngine *engine = qmlEngine(this))
        state::Container::setForEngine(*engine, nullptr);
}

void NavigationFixture::componentComplete() { start(1300); }

void NavigationFixture::start(double windowWidth, const QString &language)
{
    m_router.reset();
    auto container = std::make_unique<state::Container>(std::vector<state::Override>{
        router::routerProvider.overrideWith(&buildAppRouter),
        isLoggedInProvider.overrideWithValue(true),
        hasConnectivityProvider.overrideWithValue(true),
        knowledge::privateSpaceIdProvider.overrideWithValue(QStringLiteral("personal-space")),
    });
    // The width is set before the router is first read, so that the first route is already decided
    // by it.
    container->read(routerWindowProvider)->setWidth(windowWidth);
    m_router = container->read(router::routerProvider);
    // The knowledge history follows the location from the start, as in the app.
    container->read(knowledge::kbNavigationProvider);
    if (QQmlEngine *engine = qmlEngine(this))
        state::Container::setForEngine(*engine, container.get());
    m_containers.push_back(std::move(container));
    // The old texts are deleted later because bindings can still refer to them until started()
    // makes them read the new ones.
    if (m_texts)
        m_texts->deleteLater();
    m_texts = new AppTexts(lookupAppLocalizations(language), this);
    // Messages from building the container are dropped here, while those that settle() brings up
    // are kept.
    m_messages.clear();
    settle();
    emit started();
}

void NavigationFixture::go(const QString &location)
{
    m_router->go(location);
    settle();
}

QStringList NavigationFixture::knowledgeHistory() const
{
    return container()->read(knowledge::kbNavigationProvider)->history();
}

int NavigationFixture::knowledgeIndex() const
{
    return container()->read(knowledge::kbNavigationProvider)->currentIndex();
}

int NavigationFixture::chatListsReloads() const { return container()->read(chatListsReloadProvider)->state(); }

int NavigationFixture::knowledgeSpacesReloads() const
{
    return container()->read(knowledgeSpacesReloadProvider)->state();
}

}  // namespace dorvo::shell::testing

#include "moc_navigation_fixture.cpp"
