#pragma once

#include <dorvo/api/model/resources.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/qml_base.h>

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <variant>
#include <vector>

namespace dorvo::knowledge {

/// The details of one resource: a file's or a folder's (the server's one-of, unwrapped).
using ResourceDetailsDto = std::variant<api::ResourceFileDetailsDto, api::ResourceFolderDetailsDto>;

/// The resource's id, whichever kind it is.
QString resourceIdOf(const ResourceDetailsDto &details);
/// The resource's name, whichever kind it is.
QString resourceNameOf(const ResourceDetailsDto &details);
/// The file's indexing status; none for a folder.
std::optional<api::FileResourceIndexingStatus> indexingStatusOf(const ResourceDetailsDto &details);

/// The spaces the server lists for the user, sorted by their lower-cased names (an answer without
/// a body is an empty list). Loaded again when the session's API client changes or it is
/// invalidated. The one list of "/spaces": the source lookups, the picker and the account page
/// all read it.
class SpacesNotifier
    : public DORVO_QML_BASE(dorvo::state::AsyncNotifierBase, state::AsyncNotifier<std::vector<api::SpaceDto>>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through a handle")
    /// The spaces' names in the list's order (empty while nothing has loaded).
    Q_PROPERTY(QStringList names READ names NOTIFY stateChanged)

public:
    QStringList names() const;

protected:
    QCoro::Task<std::vector<api::SpaceDto>> load(state::Ref ref) override;

private:
    http::RequestScope m_scope;
};

/// The spaces.
extern const state::NotifierProvider<SpacesNotifier> spacesProvider;

/// One resource's details, none when the server answers without a body. An API error is logged
/// and passed on as it is (a view tells a deleted source by its not-found kind); any other
/// failure is logged and fails with "Failed to fetch resource details for resourceId: " + id.
class ResourceDetailsNotifier
    : public DORVO_QML_BASE(dorvo::state::AsyncNotifierBase, state::AsyncNotifier<std::optional<ResourceDetailsDto>>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through ResourceDetailsHandle")
    /// The resource's id (the family key).
    Q_PROPERTY(QString resourceId READ resourceId CONSTANT)
    /// The resource's name, or empty while there are no details.
    Q_PROPERTY(QString name READ name NOTIFY stateChanged)
    /// True when details are there and they are a file's.
    Q_PROPERTY(bool isFile READ isFile NOTIFY stateChanged)
    /// True when details are there and they are a folder's.
    Q_PROPERTY(bool isFolder READ isFolder NOTIFY stateChanged)
    /// True when the last load failed because the resource does not exist (or is not accessible).
    Q_PROPERTY(bool notFound READ notFound NOTIFY stateChanged)

public:
    explicit ResourceDetailsNotifier(QString resourceId) : m_resourceId(std::move(resourceId)) {}

    QString resourceId() const { return m_resourceId; }
    /// The details, or none (not loaded yet, failed, or no body).
    std::optional<ResourceDetailsDto> details() const;
    QString name() const;
    bool isFile() const;
    bool isFolder() const;
    bool notFound() const;

protected:
    QCoro::Task<std::optional<ResourceDetailsDto>> load(state::Ref ref) override;

private:
    QString m_resourceId;
    http::RequestScope m_scope;
};

/// The details of each resource by id.
extern const state::NotifierProviderFamily<ResourceDetailsNotifier, QString> resourceDetailsProvider;

/// A source's display name: "Private" (in the current language) for the personal space, a
/// teamspace's name, else the resource's name (none without details). Fails as the details do.
extern const state::FutureProviderFamily<std::optional<QString>, QString> spaceNameProvider;

/// A file's indexing status; none for the personal space, a teamspace and a folder.
extern const state::FutureProviderFamily<std::optional<api::FileResourceIndexingStatus>, QString>
    fileIndexingStatusProvider;

/// True when `error` is the server's answer that a resource does not exist.
bool isNotFound(const std::exception_ptr &error);

}  // namespace dorvo::knowledge
