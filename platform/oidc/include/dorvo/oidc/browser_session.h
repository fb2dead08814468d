#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace dorvo::oidc {

/// The browser step of a sign-in or sign-out: opens a URL in the system browser and completes
/// with the redirect that comes back to `callbackScheme`. Views show `waiting` and offer cancel.
class BrowserSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)

public:
    using QObject::QObject;

    /// True while a browser step waits for its redirect.
    virtual bool waiting() const = 0;
    /// Opens `url` and completes with the redirect URL. Throws CancelledError when the step is
    /// cancelled (by `cancel()` or by the host); other failures are thrown as they come.
    virtual QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) = 0;
    /// Cancels the step that is waiting, if any.
    Q_INVOKABLE virtual void cancel() = 0;

signals:
    void waitingChanged();
};

/// The browser step through the host's web-authentication channel ("ai.dorvo/web_auth_session").
std::shared_ptr<BrowserSession> createChannelBrowserSession();

}  // namespace dorvo::oidc
