#pragma once

#include <dorvo/router/router.h>

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace dorvo::router::testing {

/// A router for view tests: a shell "main" with a chat branch (two routes sharing one page key)
/// and a knowledge branch with a file child; "/login" outside the shell; a guard that sends a
/// signed-out user to the login page.
class TestRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The router the view shows.
    Q_PROPERTY(dorvo::router::Router *router READ router CONSTANT)
    /// What the guard reads; a change refreshes the router.
    Q_PROPERTY(bool signedIn READ signedIn WRITE setSignedIn NOTIFY signedInChanged)

public:
    explicit TestRouter(QObject *parent = nullptr);
    ~TestRouter() override;

    /// The router.
    Router *router() const { return m_router.get(); }
    /// True while the guard lets every page through.
    bool signedIn() const { return m_signedIn; }
    /// Changes what the guard reads and runs it again.
    void setSignedIn(bool signedIn);

signals:
    /// The guard's input changed.
    void signedInChanged();

private:
    bool m_signedIn = true;
    std::unique_ptr<Router> m_router;
};

}  // namespace dorvo::router::testing
