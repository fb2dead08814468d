#pragma once

#include <dorvo/api/model/company.h>

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace dorvo::shell {

class AppLocalizations;

/// Whether the signed-in user is locked out of the signed-in screens, and why.
enum class LockoutType { none, userInactive };

/// "LockoutType." followed by the value's name.
QString toString(LockoutType type);

/// The lockout for the signed-in user's details (none: signed out) on the route `path`. The
/// subscription page stays reachable, so a locked-out administrator can renew the plan.
LockoutType decideLockout(const std::optional<api::UserDetailsDto> &userDetails, const QString &path);

/// A button of the lockout sheet.
struct LockoutAction {
    QString label;
    /// Runs when the button is pressed; the button stays busy until it completes.
    std::function<QCoro::Task<void>()> action;
    /// Code point of the icon before the label, if any.
    std::optional<int> icon;
};

/// What the lockout sheet shows.
struct LockoutContent {
    QString title;
    QString message;
    LockoutAction primary;
    std::optional<LockoutAction> secondary;
};

/// The sheet's content for a lockout (none for `none`); `contactAdmins` is the primary action of
/// an inactive user.
std::optional<LockoutContent> lockoutContentFor(LockoutType type, const AppLocalizations &texts,
                                                std::function<QCoro::Task<void>()> contactAdmins);

}  // namespace dorvo::shell
