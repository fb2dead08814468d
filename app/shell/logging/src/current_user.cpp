/*
 * Maps an API user to a crash-reporting user and exposes the process's crash reporter as a
 * provider.
 */
#include "dorvo/shell/current_user.h"

namespace dorvo::shell {

CrashUser crashUserOf(const api::UserDetailsDto &user)
{
    // Trimming removes the joining space when one name is empty: "Ada" and "" give "Ada".
    const QString name = QString::fromStdString(user.firstName()) + QLatin1Char(' ') +
                         QString::fromStdString(user.lastName());
    return {QString::fromStdString(user.id()), QString::fromStdString(user.email()), name.trimmed()};
}

const state::Provider<std::shared_ptr<CrashReporter>> crashReporterProvider(
    QStringLiteral("crashReporterProvider"), [](state::Ref) { return appCrashReporter(); },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::shell
