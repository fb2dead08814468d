/*
 * Finds out what a source id stands for: its name, its kind and, for a file, its indexing status.
 * One notifier fetches the sorted spaces and another the details of a single resource. The two
 * build functions combine them in a fixed order, personal space, teamspaces, then resource
 * details, and stop at the first match. They reach the notifiers through ref.watch, so newly
 * loaded data builds the answer again.
 */
#include "dorvo/knowledge/lookups/resource_lookups.h"

#include <dorvo/api/client/api_exception.h>
#include <dorvo/api/client/endpoints/resources.h>
#include <dorvo/api/client/endpoints/spaces.h>
#include <dorvo/api/model/company.h>
#include <dorvo/knowledge/private_space.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/texts.h>

#include <algorithm>
#include <stdexcept>

namespace dorvo::knowledge {

using shell::appLogger;
using shell::LogError;

namespace {

// Merges several lambdas into one visitor with an overload for each. std::visit needs a match for
// every alternative, so a kind added to the variant without its own lambda in indexingStatusOf()
// fails to compile.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};

QString lowerName(const api::SpaceDto &space)
{
    return QString::fromStdString(space.name()).toLower();
}

// The id is taken by value because the coroutine still compares against it after the co_await,
// when a caller's string behind a reference could be gone.
QCoro::Task<std::optional<api::SpaceDto>> teamspaceWithId(state::Ref ref, QString id)
{
    SpacesNotifier *spaces = ref.watch(spacesProvider);
    const std::vector<api::SpaceDto> all = co_await spaces->future();
    const auto found = std::find_if(all.begin(), all.end(),
                                    [&id](const api::SpaceDto &space) { return QString::fromStdString(space.id()) == id; });
    if (found == all.end())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<std::optional<QString>> buildSpaceName(state::Ref ref, QString id)
{
    const std::shared_ptr<const shell::AppLocalizations> texts = ref.watch(shell::currentTextsProvider)->localizations();
    // Checked first, so the personal space is named without waiting for the list of spaces. While
    // the personal space is not loaded this read throws, and the lookup fails for any id, a
    // teamspace's included.
    if (ref.watch(privateSpaceIdProvider) == id)
        co_return texts->sourcePrivateSpace();
    // A failure to load the spaces ends the lookup here; the resource details are then not tried.
    const std::optional<api::SpaceDto> space = co_await teamspaceWithId(ref, id);
    if (space)
        co_return QString::fromStdString(space->name());
    // The provider may have been disposed of during the wait, and ref must not be used to watch
    // anything after that.
    if (!ref.mounted())
        co_return std::nullopt;
    ResourceDetailsNotifier *details = ref.watch(resourceDetailsProvider(id));
    const std::optional<ResourceDetailsDto> loaded = co_await details->future();
    if (!loaded)
        co_return std::nullopt;
    co_return resourceNameOf(*loaded);
}

// Follows the same order as buildSpaceName(). None has several meanings that a caller cannot tell
// apart: a personal space, a teamspace, a folder, an answer without a body, or a lookup no longer
// mounted.
QCoro::Task<std::optional<api::FileResourceIndexingStatus>> buildFileIndexingStatus(state::Ref ref, QString id)
{
    if (ref.watch(privateSpaceIdProvider) == id)
        co_return std::nullopt;
    const std::optional<api::SpaceDto> space = co_await teamspaceWithId(ref, id);
    if (space || !ref.mounted())
        co_return std::nullopt;
    ResourceDetailsNotifier *details = ref.watch(resourceDetailsProvider(id));
    const std::optional<ResourceDetailsDto> loaded = co_await details->future();
    if (!loaded)
        co_return std::nullopt;
    co_return indexingStatusOf(*loaded);
}

}  // namespace

QString resourceIdOf(const ResourceDetailsDto &details)
{
    return std::visit([](const auto &value) { return QString::fromStdString(value.id()); }, details);
}

QString resourceNameOf(const ResourceDetailsDto &details)
{
    return std::visit([](const auto &value) { return QString::fromStdString(value.name()); }, details);
}

std::optional<api::FileResourceIndexingStatus> indexingStatusOf(const ResourceDetailsDto &details)
{
    return std::visit(Overloaded{
                          [](const api::ResourceFileDetailsDto &file) -> std::optional<api::FileResourceIndexingStatus> {
                              return file.indexingStatus();
                          },
                          [](const api::ResourceFolderDetailsDto &) -> std::optional<api::FileResourceIndexingStatus> {
                              return std::nullopt;
                          },
                      },
                      details);
}

bool isNotFound(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, and a state without an error has
    // nothing to rethrow. Rethrowing is how the type behind the pointer can be examined.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const api::NotFoundApiException &) {
        return true;
    } catch (...) {
        return false;
    }
}

QStringList SpacesNotifier::names() const
{
    QStringList names;
    if (const auto &spaces = state().valueOrNull()) {
        for (const api::SpaceDto &space : *spaces)
            names.append(QString::fromStdString(space.name()));
    }
    return names;
}

QCoro::Task<std::vector<api::SpaceDto>> SpacesNotifier::load(state::Ref ref)
{
    try {
        const std::shared_ptr<api::ApiClient> client = ref.watch(shell::apiClientProvider);
        const auto response = co_await api::createSpacesApi(*client).listSpaces(m_scope);
        std::vector<api::SpaceDto> spaces = response.data.value_or(std::vector<api::SpaceDto>{});
        // Compares lower-cased names by character code, not by the rules of a language: "zebra"
        // comes before "émile". The stable sort leaves names that differ only in case, such as
        // "Docs" and "docs", in the server's order.
        std::stable_sort(spaces.begin(), spaces.end(),
                         [](const api::SpaceDto &a, const api::SpaceDto &b) { return lowerName(a) < lowerName(b); });
        co_return spaces;
    } catch (const api::ApiException &error) {
        appLogger().error(QStringLiteral("API error while retrieving spaces"), LogError(error));
        throw;
    } catch (const std::exception &error) {
        // Does not rethrow: control goes on to the throw after the block, so callers get the
        // general message and the cause is found only in the log.
        appLogger().error(QStringLiteral("Error when retrieving spaces"), LogError(error),
                          shell::StackTrace{QStringLiteral("dorvo::knowledge::SpacesNotifier::load")});
    }
    throw std::runtime_error("Failed to load spaces");
}

const state::NotifierProvider<SpacesNotifier> spacesProvider(QStringLiteral("spacesProvider"));

std::optional<ResourceDetailsDto> ResourceDetailsNotifier::details() const
{
    // Flattens two levels of none: the outer one means that no value is there, the inner one that
    // the server answered without a body.
    const auto &value = state().valueOrNull();
    return value ? *value : std::nullopt;
}

QString ResourceDetailsNotifier::name() const
{
    const auto loaded = details();
    return loaded ? resourceNameOf(*loaded) : QString();
}

bool ResourceDetailsNotifier::isFile() const
{
    const auto loaded = details();
    return loaded && std::holds_alternative<api::ResourceFileDetailsDto>(*loaded);
}

bool ResourceDetailsNotifier::isFolder() const
{
    const auto loaded = details();
    return loaded && std::holds_alternative<api::ResourceFolderDetailsDto>(*loaded);
}

bool ResourceDetailsNotifier::notFound() const
{
    return isNotFound(state().error());
}

QCoro::Task<std::optional<ResourceDetailsDto>> ResourceDetailsNotifier::load(state::Ref ref)
{
    // Copied up front because the request and both handlers need it, and the handlers may run
    // after the wait.
    const QString id = m_resourceId;
    const QString failure = QStringLiteral("Failed to fetch resource details for resourceId: ") + id;
    try {
        const std::shared_ptr<api::ApiClient> client = ref.watch(shell::apiClientProvider);
        const auto response = co_await api::createResourcesApi(*client).getResourceDetails(m_scope, id.toStdString());
        if (!response.data)
            co_return std::nullopt;
        const api::GetResourceDetails200Response &oneOf = *response.data;
        if (oneOf.is<api::ResourceFileDetailsDto>())
            co_return ResourceDetailsDto(oneOf.get<api::ResourceFileDetailsDto>());
        if (oneOf.is<api::ResourceFolderDetailsDto>())
            co_return ResourceDetailsDto(oneOf.get<api::ResourceFolderDetailsDto>());
        // Thrown inside the try on purpose of the flow below: the std::exception handler logs it,
        // and the caller receives the failure text with the id instead.
        throw std::runtime_error("resource details of an unknown kind");
    } catch (const api::ApiException &error) {
        appLogger().error(QStringLiteral("API error while fetching resource details for resourceId: ") + id,
                          LogError(error));
        // Rethrown with its type intact, which notFound() depends on: isNotFound() recognises a
        // missing resource by the exception's type alone.
        throw;
    } catch (const std::exception &error) {
        appLogger().error(failure, LogError(error),
                          shell::StackTrace{QStringLiteral("dorvo::knowledge::ResourceDetailsNotifier::load")});
    }
    throw std::runtime_error(failure.toStdString());
}

const state::NotifierProviderFamily<ResourceDetailsNotifier, QString> resourceDetailsProvider(
    QStringLiteral("resourceDetailsProvider"));

const state::FutureProviderFamily<std::optional<QString>, QString> spaceNameProvider(QStringLiteral("spaceNameProvider"),
                                                                                     &buildSpaceName);

const state::FutureProviderFamily<std::optional<api::FileResourceIndexingStatus>, QString> fileIndexingStatusProvider(
    QStringLiteral("fileIndexingStatusProvider"), &buildFileIndexingStatus);

}  // namespace dorvo::knowledge

#include "dorvo/knowledge/lookups/moc_lookup_handles.cpp"
#include "dorvo/knowledge/lookups/moc_resource_lookups.cpp"
