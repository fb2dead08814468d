/*
 * Publishes the signed-in user's details and renames the user. The details are not owned here:
 * build() takes them from AuthNotifier, and the accessors, currentUserIdProvider and the crash
 * reporting user all derive from that state. A rename follows the same route, since updateMyName()
 * hands the server's answer to AuthNotifier and the watch in build() brings it back.
 */
#include "dorvo/shell/session/current_user_details.h"

#include "session_texts.h"

#include <dorvo/api/client/api_exception.h>
#include <dorvo/api/client/endpoints/users.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/current_user.h>
#include <dorvo/state/qml_operation.h>
#include <dorvo/ui_kit/result_handler.h>

namespace dorvo::shell {

using session_detail::localized;
using session_detail::stackTraceOf;

namespace {

// A free function: a builder coroutine takes its arguments by value and captures nothing.
QCoro::Task<bool> buildSentryAuth(state::Ref ref)
{
    // While signed out the builder stops before it watches the reporter. Details that arrive run
    // it again, and it then follows both.
    const std::optional<api::UserDetailsDto> details = ref.watch(currentUserDetailsProvider)->state();
    if (!details)
        co_return false;
    const std::shared_ptr<CrashReporter> reporter = ref.watch(crashReporterProvider);
    // Nothing goes to crash reporting while it does not run (on premise, or not started).
    if (reporter && reporter->isRunning())
        reporter->setUser(crashUserOf(*details));
    // True means that a user is known, even if the reporter was not running and received nothing.
    co_return true;
}

api::UiResponseModel nameNotUpdated()
{
    return api::UiResponseModel(api::UiResponseType::error, localized(&AppLocalizations::updateMyNameFailed));
}

// Both arguments are taken by value, so they live in the coroutine's frame until the operation
// ends, whatever happens to the caller's copies.
QCoro::Task<ui_kit::UiResult> asUiResult(QCoro::Task<api::UiResponseModel> operation, api::MessageContext context)
{
    co_return api::toUiResult(co_await std::move(operation), context);
}

// The getter is passed as a member pointer so that the accessors below share one rule: signed out
// gives an empty string.
QString text(const std::optional<api::UserDetailsDto> &user, const std::string &(api::UserDetailsDto::*get)() const)
{
    return user ? QString::fromStdString(((*user).*get)()) : QString();
}

}  // namespace

QString displayNameOf(const api::UserDetailsDto &user)
{
    // Trimming removes the blank left by a missing part: "Ada" and "" give "Ada", and two empty
    // names give "".
    return (QString::fromStdString(user.firstName()) + QLatin1Char(' ') + QString::fromStdString(user.lastName()))
        .trimmed();
}

std::optional<api::UserDetailsDto> CurrentUserDetailsNotifier::build()
{
    // The selector narrows the watch to the user details, leaving out the rest of the session's
    // state.
    return ref().watch(authProvider, [](AuthNotifier *const &auth) { return auth->state().userDetails; });
}

QCoro::Task<api::UiResponseModel> CurrentUserDetailsNotifier::updateMyName(QString firstName, QString lastName)
{
    const state::AliveToken alive = aliveToken();
    std::exception_ptr failure;
    try {
        const api::UpdateUserNameDto body = api::UpdateUserNameDto::create([&](api::UpdateUserNameDtoBuilder &b) {
            b.setFirstName(firstName.toStdString());
            b.setLastName(lastName.toStdString());
        });
        const std::shared_ptr<api::ApiClient> client = ref().read(apiClientProvider);
        AuthNotifier *auth = ref().read(authProvider);
        // The session may be destroyed during the request, so only this guarded pointer is used
        // after the await, not `auth`.
        QPointer<AuthNotifier> session = auth;
        const api::ApiResponse<api::UserDetailsDto> response =
            co_await api::createUsersApi(*client).updateMyName(m_scope, body);
        // An answer without a body counts as a failure although nothing was thrown, because there
        // are no new details to pass on.
        if (!response.data) {
            appLogger().warning(QStringLiteral("Failed to update user name: No data returned from API"));
            co_return nameNotUpdated();
        }
        // By now the server has accepted the name. If this notifier or the session is gone, only
        // the local update is skipped and the result is still success.
        if (alive && session)
            session->updateUserDetails(*response.data);
        co_return api::UiResponseModel(api::UiResponseType::success,
                                       localized(&AppLocalizations::updateMyNameSucceeded));
    } catch (const api::ApiException &error) {
        // An API error is turned into its own response, while other failures get the general text
        // of nameNotUpdated().
        appLogger().error(QStringLiteral("API error while updating user name"), LogError(error));
        co_return api::uiResponseFromApiException(error);
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("Error updating user name"), LogError(failure),
                      stackTraceOf("CurrentUserDetailsNotifier::updateMyName"));
    co_return nameNotUpdated();
}

QCoro::QmlTask CurrentUserDetailsNotifier::updateMyNameFromView(const QString &firstName, const QString &lastName)
{
    // The language is read when the operation starts, so the result keeps it even if the setting
    // changes during the request.
    return state::qmlOperation<ui_kit::UiResult>(
        this, asUiResult(updateMyName(firstName, lastName), session_detail::viewMessageContext(ref().container())));
}

QString CurrentUserDetailsNotifier::userId() const
{
    return text(state(), &api::UserDetailsDto::id);
}

QString CurrentUserDetailsNotifier::email() const
{
    return text(state(), &api::UserDetailsDto::email);
}

QString CurrentUserDetailsNotifier::firstName() const
{
    return text(state(), &api::UserDetailsDto::firstName);
}

QString CurrentUserDetailsNotifier::lastName() const
{
    return text(state(), &api::UserDetailsDto::lastName);
}

QString CurrentUserDetailsNotifier::displayName() const
{
    return state() ? displayNameOf(*state()) : QString();
}

const state::NotifierProvider<CurrentUserDetailsNotifier> currentUserDetailsProvider(
    QStringLiteral("currentUserDetailsProvider"),
    [](state::Ref) { return std::make_unique<CurrentUserDetailsNotifier>(); });

// Signed out gives nullopt here, whereas userId() gives an empty string.
const state::Provider<std::optional<QString>> currentUserIdProvider(
    QStringLiteral("currentUserIdProvider"), [](state::Ref ref) -> std::optional<QString> {
        const auto &details = ref.watch(currentUserDetailsProvider)->state();
        if (!details)
            return std::nullopt;
        return QString::fromStdString(details->id());
    });

const state::FutureProvider<bool> sentryAuthProvider(QStringLiteral("sentryAuthProvider"), &buildSentryAuth,
                                                     state::Lifetime::KeepAlive);

}  // namespace dorvo::shell

#include "dorvo/shell/session/moc_current_user_details.cpp"
