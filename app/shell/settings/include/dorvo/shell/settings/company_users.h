#pragma once

#include <dorvo/api/model/company.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>

#include <QCoroTask>
#include <QString>

#include <vector>

namespace dorvo::shell {

/// A user's display name: first name, a blank and last name, trimmed.
QString displayNameOf(const std::string &firstName, const std::string &lastName);

/// The company's users, sorted by their display names; an answer without a body is an empty list.
/// A failure is logged and fails the list with "Failed to fetch company users".
class CompanyUsersNotifier : public state::AsyncNotifier<std::vector<api::UserDto>> {
protected:
    QCoro::Task<std::vector<api::UserDto>> load(state::Ref ref) override;

private:
    http::RequestScope m_scope;
};

/// The company users list.
extern const state::NotifierProvider<CompanyUsersNotifier> companyUsersProvider;
/// The company's administrators (role "ADMIN") in the order of the company users list; fails when
/// that list cannot be loaded.
extern const state::FutureProvider<std::vector<api::UserDto>> companyAdminsProvider;

}  // namespace dorvo::shell
