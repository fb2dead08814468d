/*
 * Decides whether a user is locked out and what is then shown. decideLockout turns the user
 * details and path into a type, and lockoutContentFor turns that type into texts and one action,
 * whose callback the caller supplies.
 */
#include "dorvo/shell/settings/lockout.h"

#include <dorvo/shell/app_localizations.h>

namespace dorvo::shell {

namespace {

// The icon font's "mail" glyph.
constexpr int kMailIcon = 0xEAE5;

}  // namespace

QString toString(LockoutType type)
{
    switch (type) {
    case LockoutType::none:
        return QStringLiteral("LockoutType.none");
    case LockoutType::userInactive:
        return QStringLiteral("LockoutType.userInactive");
    }
    return {};
}

LockoutType decideLockout(const std::optional<api::UserDetailsDto> &userDetails, const QString &path)
{
    // Details that are not there yet do not lock anyone out. The subscription path must match
    // exactly and stays open to inactive users.
    if (!userDetails || path == QLatin1String("/settings/subscription"))
        return LockoutType::none;
    if (!userDetails->isActive())
        return LockoutType::userInactive;
    return LockoutType::none;
}

std::optional<LockoutContent> lockoutContentFor(LockoutType type, const AppLocalizations &texts,
                                                std::function<QCoro::Task<void>()> contactAdmins)
{
    if (type != LockoutType::userInactive)
        return std::nullopt;
    LockoutContent content;
    content.title = texts.lockoutInactiveTitle();
    content.message = texts.lockoutInactiveMessage();
    // The callback is only stored here and runs when the caller invokes the action; no secondary
    // action is set.
    content.primary = LockoutAction{texts.lockoutContactAdmin(), std::move(contactAdmins), kMailIcon};
    return content;
}

}  // namespace dorvo::shell
