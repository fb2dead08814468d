#pragma once

#include "dorvo/shell/settings/lockout.h"

#include <dorvo/api/model/company.h>
#include <dorvo/shell/app_texts.h>
#include <dorvo/state/qml_container_slot.h>
#include <dorvo/state/container.h>
#include <dorvo/state/element.h>

#include <QCoroQmlTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace dorvo::shell {

/// What the account views (the personal settings and the lockout guard) read of the session and
/// do with it: the signed-in user's details, the issuer, the lockout for the current route, and
/// the operations behind their buttons. Each operation settles with a UiResult.
class AccountSession : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container to read; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// True while a user is signed in (user details are known).
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY userChanged)
    Q_PROPERTY(QString firstName READ firstName NOTIFY userChanged)
    Q_PROPERTY(QString lastName READ lastName NOTIFY userChanged)
    Q_PROPERTY(QString email READ email NOTIFY userChanged)
    /// First name, a blank and last name, trimmed.
    Q_PROPERTY(QString displayName READ displayName NOTIFY userChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY userChanged)
    /// The identity server's issuer URL of the settings.
    Q_PROPERTY(QString authIssuer READ authIssuer NOTIFY authIssuerChanged)
    /// The path of the route on screen (the lockout depends on it).
    Q_PROPERTY(QString routePath READ routePath WRITE setRoutePath NOTIFY routePathChanged)
    /// The lockout's text form ("LockoutType.none", "LockoutType.userInactive").
    Q_PROPERTY(QString lockout READ lockoutText NOTIFY lockoutChanged)
    /// True while the lockout is not none.
    Q_PROPERTY(bool locked READ locked NOTIFY lockoutChanged)

public:
    explicit AccountSession(QObject *parent = nullptr);
    ~AccountSession() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    bool signedIn() const { return m_user.has_value(); }
    QString firstName() const;
    QString lastName() const;
    QString email() const;
    QString displayName() const;
    bool isActive() const;
    QString authIssuer() const { return m_authIssuer; }
    QString routePath() const { return m_routePath; }
    void setRoutePath(const QString &path);
    LockoutType lockout() const { return m_lockout; }
    QString lockoutText() const { return toString(m_lockout); }
    bool locked() const { return m_lockout != LockoutType::none; }

    void classBegin() override {}
    void componentComplete() override;

    /// The issuer's page for changing the password, for the signed-in user.
    Q_INVOKABLE QString passwordChangeUrl() const;
    /// Opens the password page in the browser; a refused or unopened link shows the texts' toast
    /// while `context` exists.
    Q_INVOKABLE bool openPasswordChange(dorvo::shell::AppTexts *texts, QObject *context);
    /// Renames the signed-in user.
    Q_INVOKABLE QCoro::QmlTask updateMyName(const QString &firstName, const QString &lastName);
    /// Signs the user out.
    Q_INVOKABLE QCoro::QmlTask logout();
    /// The reactivation request to the company's administrators; toasts while `context` exists.
    Q_INVOKABLE QCoro::QmlTask requestReactivationMail(dorvo::shell::AppTexts *texts, QObject *context);
    /// The support request mail; toasts while `context` exists.
    Q_INVOKABLE QCoro::QmlTask supportRequestMail(dorvo::shell::AppTexts *texts, QObject *context);
    /// The lockout sheet's content for the current lockout in the language of `texts`:
    /// {title, message, primary: {label, icon}, secondary: {label, icon} or undefined}; an icon of 0
    /// means none. Empty for no lockout.
    Q_INVOKABLE QVariantMap lockoutContent(dorvo::shell::AppTexts *texts) const;
    /// Runs the lockout sheet's primary ("primary") or secondary action.
    Q_INVOKABLE QCoro::QmlTask runLockoutAction(const QString &which, dorvo::shell::AppTexts *texts, QObject *context);

signals:
    void containerChanged();
    void userChanged();
    void authIssuerChanged();
    void routePathChanged();
    void lockoutChanged();

private:
    void connectToContainer();
    void setUser(std::optional<api::UserDetailsDto> user);
    void setAuthIssuer(const QString &issuer);
    void updateLockout();
    std::optional<LockoutContent> contentFor(AppTexts *texts, QObject *context) const;

    state::QmlContainerSlot m_container{[this] { connectToContainer(); }};
    std::optional<api::UserDetailsDto> m_user;
    QString m_authIssuer;
    QString m_routePath;
    LockoutType m_lockout = LockoutType::none;
    state::Subscription m_userSubscription;
    state::Subscription m_settingsSubscription;
};

}  // namespace dorvo::shell
