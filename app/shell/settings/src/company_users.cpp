/*
 * Loads the company's users, sorted by display name, and derives the list of admins from them.
 * loadAdmins awaits the result of companyUsersProvider instead of sending its own request, so both
 * lists rest on one response. Failures are logged once in load and passed on as an exception.
 */
#include "dorvo/shell/settings/company_users.h"

#include <dorvo/api/client/endpoints/companies.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>

#include <algorithm>
#include <stdexcept>

namespace dorvo::shell {

namespace {

QCoro::Task<std::vector<api::UserDto>> loadAdmins(state::Ref ref)
{
    CompanyUsersNotifier *users = ref.watch(companyUsersProvider);
    const std::vector<api::UserDto> all = co_await users->future();
    std::vector<api::UserDto> admins;
    // Copying keeps the order, so the admins stay sorted by display name.
    std::copy_if(all.begin(), all.end(), std::back_inserter(admins),
                 [](const api::UserDto &user) { return user.role() == api::UserRole::ADMIN; });
    co_return admins;
}

}  // namespace

QString displayNameOf(const std::string &firstName, const std::string &lastName)
{
    // Trimming removes the joining space when a part is empty: "" and "Lee" give "Lee", and two
    // empty names give an empty string.
    return (QString::fromStdString(firstName) + QLatin1Char(' ') + QString::fromStdString(lastName)).trimmed();
}

QCoro::Task<std::vector<api::UserDto>> CompanyUsersNotifier::load(state::Ref ref)
{
    const std::shared_ptr<api::ApiClient> client = ref.watch(apiClientProvider);
    try {
        const auto response = co_await api::createCompaniesApi(*client).listCompanyUsers(m_scope);
        // A response without data counts as a company with no users, not as a failure.
        std::vector<api::UserDto> users = response.data.value_or(std::vector<api::UserDto>{});
        // Users with equal display names keep the order of the response. The comparison is by
        // character code, so "Zed" comes before "ann".
        std::stable_sort(users.begin(), users.end(), [](const api::UserDto &a, const api::UserDto &b) {
            return displayNameOf(a.firstName(), a.lastName()) < displayNameOf(b.firstName(), b.lastName());
        });
        co_return users;
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Failed to fetch company users"), LogError(error));
    }
    // Reached only after a failure; the cause goes to the log, while callers get this fixed
    // message.
    throw std::runtime_error("Failed to fetch company users");
}

const state::NotifierProvider<CompanyUsersNotifier> companyUsersProvider(QStringLiteral("companyUsersProvider"));

const state::FutureProvider<std::vector<api::UserDto>> companyAdminsProvider(QStringLiteral("companyAdminsProvider"),
                                                                            loadAdmins);

}  // namespace dorvo::shell
