/*
 * Opens mails to the company's admins or to the configured support address, and builds the link
 * for changing a password. Both mail requests throw when the container is gone. Otherwise they
 * gather recipient and texts and hand them to launchOrReport(), which keeps a failed launch from
 * reaching the caller as an exception.
 */
#include "dorvo/shell/settings/support_mails.h"

#include "dorvo/shell/settings/company_users.h"

#include <dorvo/shell/app_localizations.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/desktop/desktop_actions.h>
#include <dorvo/shell/remote_config.h>
#include <dorvo/state/errors.h>
#include <dorvo/ui_kit/toast_service.h>

#include <QStringList>
#include <QUrl>

namespace dorvo::shell {

namespace {

const QString kLaunchFailed = QStringLiteral("Could not launch email client. (Missing email app?)");
const QString kLaunchError = QStringLiteral("Error launching email client: ");

void showError(const QString &message)
{
    ui_kit::showErrorToast(ui_kit::ToastService::shared()->presenter(), message);
}

// `error` must not be null, since rethrowing a null pointer is undefined; launchOrReport() calls
// this only after it caught something.
QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Opens the mail; every failure is logged and shown as `failureToast` while the view is there.
void launchOrReport(const MailContext &context, const QString &address, const QString &body, const QString &subject,
                    const QString &failureToast)
{
    std::exception_ptr thrown;
    bool opened = false;
    try {
        opened = launchMailto(address, body, subject);
    } catch (...) {
        thrown = std::current_exception();
    }
    if (thrown) {
        appLogger().error(kLaunchError + errorText(thrown), LogError(thrown));
        if (context.mounted())
            showError(failureToast);
        return;
    }
    if (!opened && context.mounted()) {
        appLogger().error(kLaunchFailed);
        showError(failureToast);
    }
}

}  // namespace

QCoro::Task<void> requestReactivationMail(MailContext context)
{
    if (!context.container)
        throw state::DisposedError("requestReactivationMail: the container is gone");
    const std::vector<api::UserDto> admins = co_await context.container->future(companyAdminsProvider);
    // The view may have closed while the admins were loading; then no mail client opens.
    if (!context.mounted())
        co_return;
    QStringList addresses;
    for (const api::UserDto &admin : admins) {
        if (!admin.email().empty())
            addresses.append(QString::fromStdString(admin.email()));
    }
    const AppLocalizations &texts = *context.texts;
    // Also reached when there are admins but each has an empty email, because those were skipped
    // above.
    if (addresses.isEmpty()) {
        appLogger().error(QStringLiteral("No admins found to contact for reactivation"));
        showError(texts.mailClientErrorContactAdmin());
        co_return;
    }
    // One mail goes to all admins: "a" and "b" become "a,b".
    launchOrReport(context, addresses.join(QLatin1Char(',')), texts.mailReactivationBody(),
                   texts.mailReactivationSubject(), texts.mailClientErrorContactAdmin());
}

QCoro::Task<void> supportRequestMail(MailContext context)
{
    if (!context.container)
        throw state::DisposedError("supportRequestMail: the container is gone");
    const QString address = context.container->read(configProvider)->state().mailConfig->value().support;
    const AppLocalizations &texts = *context.texts;
    launchOrReport(context, address, QString(), texts.mailSupportSubject(), texts.mailClientErrorContact(address));
    // Nothing is awaited here; this statement makes the function a coroutine, so errors thrown
    // above reach the caller through the task.
    co_return;
}

// `issuer` must come without a trailing slash, as the path brings its own. Encoding keeps the
// email from being read as query syntax: "a+b" becomes "a%2Bb".
QString passwordChangeUrl(const QString &issuer, const QString &email)
{
    return issuer + QStringLiteral("/ui/console/users/me?id=security&login_hint=")
           + QString::fromLatin1(QUrl::toPercentEncoding(email));
}

}  // namespace dorvo::shell
