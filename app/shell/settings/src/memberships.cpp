#include "dorvo/shell/settings/memberships.h"

#include <dorvo/api/client/api_exception.h>
#include <dorvo/api/client/endpoints/spaces.h>
#include <dorvo/api/client/endpoints/users.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>

#include <algorithm>
#include <stdexcept>

namespace dorvo::shell {

namespace {

template <typename Dto>
QStringList namesOf(const std::optional<std::vector<Dto>> &items)
{
    QStringList names;
    if (items) {
        for (const Dto &item : *items)
            names.append(QString::fromStdString(item.name()));
    }
    return names;
}

}  // namespace

QStringList UserGroupsNotifier::names() const
{
    return namesOf(state().valueOrNull());
}

QCoro::Task<std::vector<api::GroupDto>> UserGroupsNotifier::load(state::Ref ref)
{
    const std::shared_ptr<api::ApiClient> client = ref.watch(apiClientProvider);
    try {
        const auto response = co_await api::createUsersApi(*client).listMyGroups(m_scope);
        co_return response.data.value_or(std::vector<api::GroupDto>{});
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Failed to fetch user groups"), LogError(error));
    }
    throw std::runtime_error("Failed to fetch user groups");
}

QStringList SpacesNotifier::names() const
{
    return namesOf(state().valueOrNull());
}

QCoro::Task<std::vector<api::SpaceDto>> SpacesNotifier::load(state::Ref ref)
{
    const std::shared_ptr<api::ApiClient> client = ref.watch(apiClientProvider);
    try {
        const auto response = co_await api::createSpacesApi(*client).listSpaces(m_scope);
        std::vector<api::SpaceDto> spaces = response.data.value_or(std::vector<api::SpaceDto>{});
        std::stable_sort(spaces.begin(), spaces.end(), [](const api::SpaceDto &a, const api::SpaceDto &b) {
            return QString::fromStdString(a.name()).toLower() < QString::fromStdString(b.name()).toLower();
        });
        co_return spaces;
    } catch (const api::ApiException &error) {
        appLogger().error(QStringLiteral("API error while retrieving spaces"), LogError(error));
        throw;
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Error when retrieving spaces"), LogError(error),
                          StackTrace{QStringLiteral("dorvo::shell::SpacesNotifier::load")});
    }
    throw std::runtime_error("Failed to load spaces");
}

const state::NotifierProvider<UserGroupsNotifier> userGroupsProvider(QStringLiteral("userGroupsProvider"));
const state::NotifierProvider<SpacesNotifier> spacesProvider(QStringLiteral("spacesProvider"));

}  // namespace dorvo::shell
