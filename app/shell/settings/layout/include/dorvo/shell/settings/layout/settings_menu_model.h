#pragma once

#include <dorvo/state/qml_container_slot.h>
#include <dorvo/state/container.h>
#include <dorvo/state/element.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace dorvo::shell {

/// Opens a store page in the application the system has for it. A link the client refuses
/// (not http or https) or that the system cannot open, and any failure on the way, is logged at
/// level error as "Failed to open store page" and shown as the error toast `failureText`.
/// Returns whether the page was opened.
bool openStorePage(const QString &link, const QString &failureText);

/// The store pages for views, as the singleton `StorePages`: stateless, so an entry of an action
/// menu can still open its page when the view that offered it is gone.
class StorePages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit StorePages(QObject *parent = nullptr) : QObject(parent) {}

    /// Opens a store page (see openStorePage); whether it was opened.
    Q_INVOKABLE bool open(const QString &link, const QString &failureText) const
    {
        return openStorePage(link, failureText);
    }
};

/// What the settings menu shows besides its page entries, each followed as it changes: whether
/// the signed-in user is an administrator, whether the deployment is on premise, and the links of
/// the remote link configuration.
class SettingsMenuModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container to read; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// True while the signed-in user's role is administrator.
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY isAdminChanged)
    /// True while the deployment is on premise (it has no subscription page).
    Q_PROPERTY(bool isOnPremise READ isOnPremise NOTIFY isOnPremiseChanged)
    /// The privacy policy.
    Q_PROPERTY(QString privacyPolicyUrl READ privacyPolicyUrl NOTIFY linksChanged)
    /// The terms and conditions.
    Q_PROPERTY(QString termsUrl READ termsUrl NOTIFY linksChanged)
    /// The client's page in Apple's App Store.
    Q_PROPERTY(QString appStoreUrl READ appStoreUrl NOTIFY linksChanged)
    /// The client's page in Google's Play store.
    Q_PROPERTY(QString playStoreUrl READ playStoreUrl NOTIFY linksChanged)

public:
    explicit SettingsMenuModel(QObject *parent = nullptr);
    ~SettingsMenuModel() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    bool isAdmin() const { return m_isAdmin; }
    bool isOnPremise() const { return m_isOnPremise; }
    QString privacyPolicyUrl() const { return m_privacyPolicyUrl; }
    QString termsUrl() const { return m_termsUrl; }
    QString appStoreUrl() const { return m_appStoreUrl; }
    QString playStoreUrl() const { return m_playStoreUrl; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void containerChanged();
    void isAdminChanged();
    void isOnPremiseChanged();
    void linksChanged();

private:
    void connectToContainer();
    void setIsAdmin(bool value);
    void setIsOnPremise(bool value);
    void setLinks(const QString &privacy, const QString &terms, const QString &appStore, const QString &playStore);

    state::QmlContainerSlot m_container{[this] { connectToContainer(); }};
    state::Subscription m_user;
    state::Subscription m_settings;
    state::Subscription m_config;
    bool m_isAdmin = false;
    bool m_isOnPremise = false;
    QString m_privacyPolicyUrl;
    QString m_termsUrl;
    QString m_appStoreUrl;
    QString m_playStoreUrl;
};

}  // namespace dorvo::shell
