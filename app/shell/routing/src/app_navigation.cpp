/*
 * Gives QML one object to navigate with: its go methods turn string arguments into optional route
 * parameters and call the free function of the same name on the held router, or do nothing while
 * none is held. acquire takes the router and the root navigator's key from the container, or
 * empties both. The window width flows the other way, from setWindowWidth through pushWidth into
 * routerWindowProvider; a width that comes before the container is kept and handed on by acquire.
 */
#include "dorvo/shell/routing/app_navigation.h"

#include <dorvo/shell/app_logger.h>

#include <QQmlEngine>
#include <QVariantList>

namespace dorvo::shell {

namespace {

// The go methods take plain strings, so empty text stands for a parameter left out: goToChat with
// "" passes none and opens the new chat.
std::optional<QString> present(const QString &text) { return text.isEmpty() ? std::nullopt : std::optional(text); }

// Unlike present, this keeps a key with empty text as an empty value; only a missing key gives
// none.
std::optional<QString> queryValue(const QVariantMap &query, const QString &key)
{
    const auto it = query.constFind(key);
    return it == query.cend() ? std::nullopt : std::optional(it->toString());
}

}  // namespace

AppNavigation::AppNavigation(QObject *parent) : QObject(parent) {}

AppNavigation::~AppNavigation() = default;

void AppNavigation::setContainer(state::Container *container)
{
    if (m_container.set(container))
        m_container.reattach();
}

void AppNavigation::componentComplete()
{
    m_container.complete(this);
}

// Afterwards the router and the key are either both set or both null: a failure on the second
// read, or while pushing the width, drops the router as well.
void AppNavigation::acquire()
{
    if (!m_container) {
        m_router.reset();
        m_key.reset();
    } else {
        try {
            m_router = m_container->read(routerProvider);
            m_key = m_container->read(routerNavigatorKeyProvider);
            // The key has no QObject parent and belongs to a shared pointer; without this the QML
            // engine could claim it when a method call returns it, and delete it.
            QQmlEngine::setObjectOwnership(m_key.get(), QQmlEngine::CppOwnership);
            pushWidth();
        } catch (const std::exception &error) {
            // A view must not take the engine down with it: without a router it shows nothing.
            m_router.reset();
            m_key.reset();
            appLogger().error(QStringLiteral("The app's router could not be built"), LogError(error));
        }
    }
    // Emitted on success, on failure and when the container went away, so bindings also notice
    // that the router is gone.
    emit routerChanged();
}

void AppNavigation::setWindowWidth(double width)
{
    if (qFuzzyCompare(m_windowWidth, width))
        return;
    // The width is stored and pushed before the signal, so a handler of windowWidthChanged already
    // finds the provider up to date.
    m_windowWidth = width;
    pushWidth();
    emit windowWidthChanged();
}

void AppNavigation::pushWidth()
{
    // Zero is the provider's own starting value and no real window width, so it is held back until
    // a positive one is known.
    if (m_container.isComplete() && m_container && m_windowWidth > 0)
        m_container->read(routerWindowProvider)->setWidth(m_windowWidth);
}

void AppNavigation::goToLogin(const QString &email, const QString &redirectUrl)
{
    if (m_router)
        shell::goToLogin(*m_router, present(email), present(redirectUrl));
}
void AppNavigation::goToHome(const QString &id)
{
    if (m_router)
        shell::goToHome(*m_router, present(id));
}
void AppNavigation::goToChat(const QString &threadId)
{
    if (m_router)
        shell::goToChat(*m_router, present(threadId));
}
void AppNavigation::goToFocusRoomChat(const QString &focusRoomId, const QString &threadId)
{
    // The room id fills a path segment, which cannot be left out the way a query value can, so an
    // empty one makes the call do nothing.
    if (m_router && !focusRoomId.isEmpty())
        shell::goToFocusRoomChat(*m_router, focusRoomId, present(threadId));
}
void AppNavigation::goToFocusRooms()
{
    if (m_router)
        shell::goToFocusRooms(*m_router);
}
void AppNavigation::goToChatTools()
{
    if (m_router)
        shell::goToChatTools(*m_router);
}
void AppNavigation::goToKnowledgeTools()
{
    if (m_router)
        shell::goToKnowledgeTools(*m_router);
}
void AppNavigation::goToSubscription()
{
    if (m_router)
        shell::goToSubscription(*m_router);
}
void AppNavigation::goToSettings()
{
    if (m_router)
        shell::goToSettings(*m_router);
}
void AppNavigation::goToPersonalSettings()
{
    if (m_router)
        shell::goToPersonalSettings(*m_router);
}
void AppNavigation::goToPreferencesSettings()
{
    if (m_router)
        shell::goToPreferencesSettings(*m_router);
}
void AppNavigation::goToPeopleSettings()
{
    if (m_router)
        shell::goToPeopleSettings(*m_router);
}
void AppNavigation::goToTeamspacesSettings()
{
    if (m_router)
        shell::goToTeamspacesSettings(*m_router);
}
void AppNavigation::goToDeveloper()
{
    if (m_router)
        shell::goToDeveloper(*m_router);
}

QString AppNavigation::settingsPageFromPath(const QString &location) const
{
    return settingsPageName(shell::settingsPageFromPath(location));
}

// Refills a route from the query so that toolPrefillOf stays the one place that reads the headers
// text. The three text keys are in the result only when the query has them; "headers" is always
// there, as an empty list when there are none.
QVariantMap AppNavigation::newToolPrefill(const QVariantMap &query) const
{
    NewToolRoute route;
    route.name = queryValue(query, QStringLiteral("name"));
    route.url = queryValue(query, QStringLiteral("url"));
    route.description = queryValue(query, QStringLiteral("description"));
    route.headers = queryValue(query, QStringLiteral("headers"));
    const ToolPrefill prefill = toolPrefillOf(route);
    QVariantMap map;
    if (prefill.name)
        map.insert(QStringLiteral("name"), *prefill.name);
    if (prefill.url)
        map.insert(QStringLiteral("url"), *prefill.url);
    if (prefill.description)
        map.insert(QStringLiteral("description"), *prefill.description);
    // A list keeps the order of the JSON object, where a QVariantMap would sort by name:
    // {"B":"1","A":"2"} gives B first, then A.
    QVariantList headers;
    for (const auto &[name, value] : prefill.headers)
        headers.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
    map.insert(QStringLiteral("headers"), headers);
    return map;
}

}  // namespace dorvo::shell

#include "dorvo/shell/routing/moc_app_navigation.cpp"
