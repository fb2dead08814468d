/*
 * Looks up the shared router for a QML object once its component is complete, through the state
 * container of its engine, and keeps either the router or an error text.
 */
#include "dorvo/router/app_router.h"

#include "dorvo/router/router_provider.h"

#include <dorvo/state/container.h>

#include <QQmlEngine>

#include <exception>

namespace dorvo::router {

AppRouter::AppRouter(QObject *parent) : QObject(parent) {}

AppRouter::~AppRouter() = default;

void AppRouter::componentComplete()
{
    state::Container *container = state::Container::forEngine(qmlEngine(this));
    if (!container) {
        m_error = QStringLiteral("no state container is set for this QML engine");
    } else {
        try {
            m_router = container->read(routerProvider);
        } catch (const std::exception &error) {
            m_error = QString::fromUtf8(error.what());
        }
    }
    // Emitted after a failed lookup as well as a successful one.
    emit routerChanged();
}

}  // namespace dorvo::router

#include "dorvo/router/moc_app_router.cpp"
