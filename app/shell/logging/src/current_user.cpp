#include "dorvo/shell/current_user.h"

namespace dorvo::shell {

namespace {

// A free function: a builder coroutine takes its arguments by value and captures nothing.
QCoro::Task<bool> buildSentryAuth(state::Ref ref)
{
    const std::optional<api::UserDetailsDto> details = ref.watch(currentUserDetailsProvider);
    if (!details)
        co_return false;
    const std::shared_ptr<CrashReporter> reporter = ref.watch(crashReporterProvider);
    // Nothing goes to crash reporting while it does not run (on premise, or not started).
    if (reporter && reporter->isRunning())
        reporter->setUser(crashUserOf(*details));
    co_return true;
}

}  // namespace

CrashUser crashUserOf(const api::UserDetailsDto &user)
{
    const QString name = QString::fromStdString(user.firstName()) + QLatin1Char(' ') +
                         QString::fromStdString(user.lastName());
    return {QString::fromStdString(user.id()), QString::fromStdString(user.email()), name.trimmed()};
}

const state::NotifierProvider<SignedInUserNotifier> signedInUserProvider(
    QStringLiteral("signedInUserProvider"), [](state::Ref) { return std::make_unique<SignedInUserNotifier>(); },
    state::Lifetime::KeepAlive);

const state::Provider<std::optional<api::UserDetailsDto>> currentUserDetailsProvider(
    QStringLiteral("currentUserDetailsProvider"),
    [](state::Ref ref) { return ref.watch(signedInUserProvider)->state(); });

const state::Provider<std::shared_ptr<CrashReporter>> crashReporterProvider(
    QStringLiteral("crashReporterProvider"), [](state::Ref) { return appCrashReporter(); },
    state::Lifetime::KeepAlive);

const state::FutureProvider<bool> sentryAuthProvider(QStringLiteral("sentryAuthProvider"), &buildSentryAuth,
                                                     state::Lifetime::KeepAlive);

}  // namespace dorvo::shell
