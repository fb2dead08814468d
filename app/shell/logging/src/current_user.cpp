#include "dorvo/shell/current_user.h"

namespace dorvo::shell {

namespace {

// A free function: a builder coroutine takes its arguments by value and captures nothing.
QCoro::Task<bool> buildSentryAuth(state::Ref ref)
{
    const std::optional<api::UserDetailsDto> details = ref.watch(currentUserDetailsProvider)->state();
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

std::optional<api::UserDetailsDto> CurrentUserDetailsNotifier::build()
{
    return ref().watch(signedInUserProvider,
                       [](SignedInUserNotifier *const &session) { return session->state().userDetails; });
}

const state::NotifierProvider<CurrentUserDetailsNotifier> currentUserDetailsProvider(
    QStringLiteral("currentUserDetailsProvider"),
    [](state::Ref) { return std::make_unique<CurrentUserDetailsNotifier>(); });

const state::Provider<std::optional<QString>> currentUserIdProvider(
    QStringLiteral("currentUserIdProvider"), [](state::Ref ref) -> std::optional<QString> {
        const auto &details = ref.watch(currentUserDetailsProvider)->state();
        if (!details)
            return std::nullopt;
        return QString::fromStdString(details->id());
    });

const state::Provider<std::shared_ptr<CrashReporter>> crashReporterProvider(
    QStringLiteral("crashReporterProvider"), [](state::Ref) { return appCrashReporter(); },
    state::Lifetime::KeepAlive);

const state::FutureProvider<bool> sentryAuthProvider(QStringLiteral("sentryAuthProvider"), &buildSentryAuth,
                                                     state::Lifetime::KeepAlive);

}  // namespace dorvo::shell
