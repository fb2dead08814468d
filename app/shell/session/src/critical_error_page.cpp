/*
 * Backs the page shown for a critical error: its state says whether crash reporting runs, and its
 * operations sign the user out, send feedback or just clear the error. QML calls logout() and
 * sendFeedback(), which wrap the coroutines logoutForPage() and sendFeedbackForPage(). Those
 * gather what they need from the container before they await, and settle with a UiResult that the
 * page can show.
 */
#include "dorvo/shell/session/critical_error_page.h"

#include "dorvo/shell/session/auth_notifier.h"
#include "dorvo/shell/session/critical_error.h"
#include "dorvo/shell/session/current_user_details.h"
#include "session_texts.h"

#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/current_user.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/qml_operation.h>

#include <QPointer>

namespace dorvo::shell {

namespace {

// Turns an empty text into no value, so feedback leaves the field unset. A user without names has
// the display name "", which becomes nullopt here.
std::optional<QString> presentText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

bool CriticalErrorPageNotifier::build()
{
    // Watched, not just read, so the state is built again when the provider delivers another
    // reporter.
    const std::shared_ptr<CrashReporter> reporter = ref().watch(crashReporterProvider);
    return reporter && reporter->isRunning();
}

void CriticalErrorPageNotifier::clearError()
{
    ref().read(connectionErrorProvider)->clear();
}

QCoro::Task<ui_kit::UiResult> CriticalErrorPageNotifier::logoutForPage()
{
    // The session and the error store live for the whole run; the page may be gone when the
    // sign-out ends, and the error is cleared all the same.
    QPointer<AuthNotifier> auth = ref().read(authProvider);
    QPointer<ConnectionErrorNotifier> errors = ref().read(connectionErrorProvider);
    if (!auth)
        co_return ui_kit::UiResult::failure(QStringLiteral("The session is not available"));
    // Fixed before the await because ref() belongs to this notifier, which may not outlast the
    // sign-out.
    const api::MessageContext context = session_detail::viewMessageContext(ref().container());
    const api::UiResponseModel result = co_await auth->logout();
    appLogger().debug(QStringLiteral("User logged out due to critical error"));
    // The result is not looked at first: the stored error goes even when the sign-out reports a
    // failure, and the page gets that failure as the return value.
    if (errors)
        errors->clear();
    co_return api::toUiResult(result, context);
}

QCoro::Task<ui_kit::UiResult> CriticalErrorPageNotifier::sendFeedbackForPage(QString text)
{
    const QString message = text.trimmed();
    // Blank input such as "   " trims to nothing and ends as abandoned, neither success nor
    // failure, before anything is logged or sent.
    if (message.isEmpty())
        co_return ui_kit::UiResult::abandoned();
    appLogger().debug(QStringLiteral("Submitting app critical feedback: ") + message);
    // Held as a shared pointer so that both outcome messages can still be made after the await.
    const std::shared_ptr<const AppLocalizations> texts = ref().read(currentTextsProvider)->localizations();
    UserFeedback feedback;
    feedback.message = message;
    // Signed out, the feedback goes without e-mail and name.
    if (const std::optional<api::UserDetailsDto> &user = ref().read(currentUserDetailsProvider)->state()) {
        feedback.email = presentText(QString::fromStdString(user->email()));
        feedback.name = presentText(displayNameOf(*user));
    }
    const std::shared_ptr<CrashReporter> reporter = ref().read(crashReporterProvider);
    try {
        // A missing reporter is thrown into the handler below, so it ends with the same failure
        // text as a failed send.
        if (!reporter)
            throw std::runtime_error("No crash reporter");
        co_await reporter->captureUserFeedback(std::move(feedback));
    } catch (const std::exception &) {
        co_return ui_kit::UiResult::failure(texts->criticalErrorFeedbackFailed());
    }
    co_return ui_kit::UiResult::success(texts->criticalErrorFeedbackSent());
}

QCoro::QmlTask CriticalErrorPageNotifier::logout()
{
    return state::qmlOperation<ui_kit::UiResult>(this, logoutForPage());
}

QCoro::QmlTask CriticalErrorPageNotifier::sendFeedback(const QString &text)
{
    return state::qmlOperation<ui_kit::UiResult>(this, sendFeedbackForPage(text));
}

const state::NotifierProvider<CriticalErrorPageNotifier> criticalErrorPageProvider(
    QStringLiteral("criticalErrorPageProvider"), [](state::Ref) { return std::make_unique<CriticalErrorPageNotifier>(); });

}  // namespace dorvo::shell

#include "dorvo/shell/session/moc_critical_error_page.cpp"
