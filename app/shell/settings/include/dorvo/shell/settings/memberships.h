#pragma once

#include <dorvo/api/model/company.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/knowledge/lookups/resource_lookups.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>
#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>

#include <QCoroTask>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace dorvo::shell {

/// The signed-in user's groups; an answer without a body is an empty list. A failure is logged
/// and fails the list with "Failed to fetch user groups".
class UserGroupsNotifier
    : public DORVO_QML_BASE(dorvo::state::AsyncNotifierBase, state::AsyncNotifier<std::vector<api::GroupDto>>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through UserGroupsHandle")
    /// The groups' names in the list's order (empty while nothing has loaded).
    Q_PROPERTY(QStringList names READ names NOTIFY stateChanged)

public:
    QStringList names() const;

protected:
    QCoro::Task<std::vector<api::GroupDto>> load(state::Ref ref) override;

private:
    http::RequestScope m_scope;
};

/// The user's groups.
extern const state::NotifierProvider<UserGroupsNotifier> userGroupsProvider;
/// The spaces of the knowledge base: the knowledge base's own list, so one request serves both.
using SpacesNotifier = knowledge::SpacesNotifier;
using knowledge::spacesProvider;

/// A view's hold on the user's groups.
class UserGroupsHandle : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierHandle<UserGroupsNotifier>) {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(dorvo::shell::UserGroupsNotifier *notifier READ notifier NOTIFY notifierChanged)

public:
    explicit UserGroupsHandle(QObject *parent = nullptr) : NotifierHandle(userGroupsProvider, parent) {}
};

/// A view's hold on the spaces.
class SpacesHandle : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierHandle<SpacesNotifier>) {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(dorvo::knowledge::SpacesNotifier *notifier READ notifier NOTIFY notifierChanged)

public:
    explicit SpacesHandle(QObject *parent = nullptr) : NotifierHandle(spacesProvider, parent) {}
};

}  // namespace dorvo::shell
