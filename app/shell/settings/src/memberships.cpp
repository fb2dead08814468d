/*
 * Fetches groups through the users API and offers their names as a Qt string list. load() produces
 * the state that names() reads, so names() is empty whenever that state holds no value.
 */
#include "dorvo/shell/settings/memberships.h"

#include <dorvo/api/client/api_exception.h>
#include <dorvo/api/client/endpoints/users.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>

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
        // A response without data counts as no groups, not as a failure.
        co_return response.data.value_or(std::vector<api::GroupDto>{});
    } catch (const std::exception &error) {
        // The details go to the log only; the caller gets the generic error below, so a failed
        // load is not mistaken for an empty list.
        appLogger().error(QStringLiteral("Failed to fetch user groups"), LogError(error));
    }
    throw std::runtime_error("Failed to fetch user groups");
}

const state::NotifierProvider<UserGroupsNotifier> userGroupsProvider(QStringLiteral("userGroupsProvider"));

}  // namespace dorvo::shell

#include "dorvo/shell/settings/moc_memberships.cpp"
