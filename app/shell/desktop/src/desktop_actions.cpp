/*
 * Turns link texts, file paths and mail fields into calls on desktopServices(). A link text is
 * trimmed and parsed by safeLinkUri, then openableLink lets only http, https and mailto through
 * and logs the scheme of a link it refuses. openUrlExternally adds an error toast when the link is
 * refused or cannot be opened. Files, folders and composed mail links do not pass these link
 * checks: their URLs are built here and go straight to the services.
 */
#include "dorvo/shell/desktop/desktop_actions.h"

#include "dorvo/shell/desktop/desktop_services.h"

#include <dorvo/shell/app_localizations.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/ui_kit/toast_service.h>

#include <QDir>
#include <QFileInfo>

namespace dorvo::shell {

namespace {

std::optional<QUrl> parseStrict(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Only the scheme and the host go into the log: a path, query or fragment may carry tokens (and a
// data: link is all payload).
void logRefused(const QUrl &url)
{
    QString line = QStringLiteral("Refused to open a link with the scheme \"%1\"").arg(url.scheme());
    if (!url.host().isEmpty())
        line += QStringLiteral(" on the host \"%1\"").arg(url.host());
    appLogger().warning(line);
}

// An empty isMounted means there is no view to ask about, so the toast is shown. Otherwise it is
// dropped once the view is gone.
void showFailure(const QString &failureText, const std::function<bool()> &isMounted)
{
    if (isMounted && !isMounted())
        return;
    ui_kit::showErrorToast(ui_kit::ToastService::shared()->presenter(), failureText);
}

}  // namespace

std::optional<QUrl> safeLinkUri(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const std::optional<QUrl> parsed = parseStrict(trimmed);
    if (!parsed || parsed->scheme().isEmpty()) {
        const std::optional<QUrl> withHttps = parseStrict(QStringLiteral("https://") + trimmed);
        if (withHttps && !withHttps->host().isEmpty())
            return withHttps;
        return std::nullopt;
    }
    const QString scheme = parsed->scheme().toLower();
    if (scheme == QLatin1String("javascript") || scheme == QLatin1String("file"))
        return std::nullopt;
    return parsed;
}

bool isAllowedLinkScheme(const QString &scheme)
{
    const QString lower = scheme.toLower();
    return lower == QLatin1String("http") || lower == QLatin1String("https") || lower == QLatin1String("mailto");
}

std::optional<QUrl> openableLink(const QString &text)
{
    const std::optional<QUrl> url = safeLinkUri(text);
    // The text is parsed a second time only for the log. "javascript:x" has a scheme and is
    // logged, while blank text or text without a scheme is refused silently.
    if (!url) {
        const std::optional<QUrl> parsed = parseStrict(text.trimmed());
        if (parsed && !parsed->scheme().isEmpty())
            logRefused(*parsed);
        return std::nullopt;
    }
    // safeLinkUri rejects just two schemes, so others such as "ftp" get this far and are stopped
    // by the allow list.
    if (!isAllowedLinkScheme(url->scheme())) {
        logRefused(*url);
        return std::nullopt;
    }
    return url;
}

bool openUrlExternally(const QString &url, const AppLocalizations &texts, const std::function<bool()> &isMounted)
{
    return openUrlExternally(url, texts.couldNotOpenUrl(), isMounted);
}

bool openUrlExternally(const QString &url, const QString &failureText, const std::function<bool()> &isMounted)
{
    const std::optional<QUrl> link = openableLink(url);
    if (!link) {
        // No mounted check is passed, so a refused link shows its toast even when the caller's
        // view is gone.
        showFailure(failureText, {});
        return false;
    }
    bool opened = false;
    // An exception from the services counts as a failed open, so the caller gets false and the
    // user the toast.
    try {
        opened = desktopServices().openUrl(*link);
    } catch (...) {
        opened = false;
    }
    if (!opened)
        showFailure(failureText, isMounted);
    return opened;
}

bool openWithDefaultApplication(const QString &path)
{
    return desktopServices().openUrl(QUrl::fromLocalFile(path));
}

RevealOutcome revealFile(const QString &filePath, const QString &folderPath)
{
    DesktopServices &services = desktopServices();
    if (services.fileExists(filePath)) {
        // The callback may run after this function has returned, when the folderPath reference
        // could dangle, so it captures a copy. It also looks the services up again instead of
        // keeping the reference.
        const QString folder = folderPath;
        services.showItem(QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()), [folder] {
            if (desktopServices().directoryExists(folder))
                openWithDefaultApplication(folder);
        });
        // This outcome means that the request was handed over. A later failure opens the folder
        // but no longer changes the returned value.
        return RevealOutcome::ShowedFile;
    }
    if (services.directoryExists(folderPath)) {
        openWithDefaultApplication(folderPath);
        return RevealOutcome::OpenedFolder;
    }
    return RevealOutcome::Nothing;
}

namespace {

// Encoded as a URL component: everything but letters, digits and - _ . ! ~ * ' ( ) is
// percent-encoded, so a blank is %20 (not "+") and "&" and "=" cannot split the query.
QString encodeComponent(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral("!*'()")));
}

}  // namespace

QString mailtoLink(const QString &address, const QString &body, const QString &subject)
{
    const QString query = encodeComponent(QStringLiteral("subject")) + QLatin1Char('=') + encodeComponent(subject)
                          + QLatin1Char('&') + encodeComponent(QStringLiteral("body")) + QLatin1Char('=')
                          + encodeComponent(body);
    return QStringLiteral("mailto:") + address + QLatin1Char('?') + query;
}

bool launchMailto(const QString &address, const QString &body, const QString &subject)
{
    // The link is percent-encoded already, so it is read as encoded text: a "%26" from the body
    // stays an escaped "&" and does not start a new query item.
    const QUrl url = QUrl::fromEncoded(mailtoLink(address, body, subject).toUtf8(), QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    return desktopServices().openUrl(url);
}

}  // namespace dorvo::shell
