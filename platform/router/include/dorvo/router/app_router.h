#pragma once

#include "dorvo/router/router.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace dorvo::router {

/// The app's router (routerProvider) for the root view: `RouterView { router: appRouter.router }`.
/// It reads the provider from the container set for its QML engine once it is complete.
class AppRouter : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The router, or null when no container is set for the engine.
    Q_PROPERTY(dorvo::router::Router *router READ router NOTIFY routerChanged)
    /// Why there is no router, or empty.
    Q_PROPERTY(QString error READ error NOTIFY routerChanged)

public:
    explicit AppRouter(QObject *parent = nullptr);
    ~AppRouter() override;

    /// The router, or null.
    Router *router() const { return m_router.get(); }
    /// Why there is no router, or empty.
    QString error() const { return m_error; }

    /// Nothing to do before the properties are set.
    void classBegin() override {}
    /// Reads the router.
    void componentComplete() override;

signals:
    /// The router (or the error) was set.
    void routerChanged();

private:
    std::shared_ptr<Router> m_router;
    QString m_error;
};

}  // namespace dorvo::router
