#pragma once

#include "dorvo/shell/session/auth_notifier.h"

#include <dorvo/api/client/response_model.h>
#include <dorvo/api/model/company.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>
#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace dorvo::shell {

/// The signed-in user's details, taken from the session; its readers hear only of a change of
/// the details, not of a token refresh. Renames the user.
class CurrentUserDetailsNotifier
    : public DORVO_QML_BASE(dorvo::state::NotifierBase, state::Notifier<std::optional<api::UserDetailsDto>>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through CurrentUserDetailsHandle")
    /// True while somebody is signed in.
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY stateChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY stateChanged)
    Q_PROPERTY(QString email READ email NOTIFY stateChanged)
    Q_PROPERTY(QString firstName READ firstName NOTIFY stateChanged)
    Q_PROPERTY(QString lastName READ lastName NOTIFY stateChanged)
    /// First and last name joined by a space, trimmed.
    Q_PROPERTY(QString displayName READ displayName NOTIFY stateChanged)

public:
    using Notifier::Notifier;

    /// Sends the new names ("/users/me/name") through the session's API client and, on success,
    /// puts the returned details into the session.
    QCoro::Task<api::UiResponseModel> updateMyName(QString firstName, QString lastName);
    /// The same for views: settles with a UiResult.
    Q_INVOKABLE QCoro::QmlTask updateMyNameFromView(const QString &firstName, const QString &lastName);

    bool hasUser() const { return state().has_value(); }
    QString userId() const;
    QString email() const;
    QString firstName() const;
    QString lastName() const;
    QString displayName() const;

protected:
    std::optional<api::UserDetailsDto> build() override;

private:
    http::RequestScope m_scope;
};

/// The signed-in user's details, none while signed out.
extern const state::NotifierProvider<CurrentUserDetailsNotifier> currentUserDetailsProvider;
/// The signed-in user's id, none while signed out (the API client is rebuilt when it changes).
extern const state::Provider<std::optional<QString>> currentUserIdProvider;
/// True when a crash-reporting user has been set for the signed-in user, false while nobody is
/// signed in; recomputed whenever the user's details change.
extern const state::FutureProvider<bool> sentryAuthProvider;

/// The display name of a user: first name, a space and last name, trimmed.
QString displayNameOf(const api::UserDetailsDto &user);

/// A view's typed hold on the signed-in user's details.
class CurrentUserDetailsHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierHandle<CurrentUserDetailsNotifier>) {
    Q_OBJECT
    QML_ELEMENT
    /// The held notifier, or null.
    Q_PROPERTY(dorvo::shell::CurrentUserDetailsNotifier *notifier READ notifier NOTIFY notifierChanged)

public:
    explicit CurrentUserDetailsHandle(QObject *parent = nullptr) : NotifierHandle(currentUserDetailsProvider, parent) {}
};

}  // namespace dorvo::shell
