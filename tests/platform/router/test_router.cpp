/*
 * Builds a fixed route table behind a sign-in guard for view tests. The constructor hands routes
 * and guard to the router in one configuration, and the setter stores a new flag and makes the
 * router run the guard again.
 */
#include "test_router.h"

namespace dorvo::router::testing {

TestRouter::TestRouter(QObject *parent) : QObject(parent)
{
    RouterConfig config;
    config.initialLocation = QStringLiteral("/chat");
    // The guard captures this and reads the flag at each call, so it sees later changes without a
    // new configuration.
    config.redirect = [this](const RouteState &state) -> std::optional<QString> {
        // Without the exemption for /login, a signed-out user already there would be sent to
        // /login again.
        if (!m_signedIn && state.matchedLocation != u"/login")
            return QStringLiteral("/login");
        return std::nullopt;
    };
    config.routes = {
        Route{.name = QStringLiteral("login"), .path = QStringLiteral("/login")},
        Route{.name = QStringLiteral("main"),
              .branches = {
                  ShellBranch{.routes = {Route{.name = QStringLiteral("chat"), .path = QStringLiteral("/chat"),
                                               .pageKey = QStringLiteral("shared_chat")},
                                         Route{.name = QStringLiteral("roomChat"),
                                               .path = QStringLiteral("/chat/fr/:frId"),
                                               .pageKey = QStringLiteral("shared_chat")}}},
                  ShellBranch{.routes = {Route{.name = QStringLiteral("knowledge"), .path = QStringLiteral("/knowledge"),
                                               .routes = {Route{.name = QStringLiteral("file"),
                                                                .path = QStringLiteral("file/:fileId")}}}}},
              }},
    };
    m_router = std::make_unique<Router>(std::move(config));
}

TestRouter::~TestRouter() = default;

void TestRouter::setSignedIn(bool signedIn)
{
    // Setting the same value emits no signal and causes no refresh.
    if (m_signedIn == signedIn)
        return;
    // Stored before the signal and the refresh, because listeners and the guard both read it.
    m_signedIn = signedIn;
    emit signedInChanged();
    m_router->refresh();
}

}  // namespace dorvo::router::testing

#include "moc_test_router.cpp"
