#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace dorvo::shell {

class AppLocalizations;

/// The link check every opened link passes: the trimmed text as a URI, or "https://" followed by
/// the text when it has no scheme (taken only with a host); none for an empty or unparsable text
/// and for the schemes "javascript" and "file".
std::optional<QUrl> safeLinkUri(const QString &text);
/// Whether the client hands links of this scheme to the platform: http, https and mailto only.
bool isAllowedLinkScheme(const QString &scheme);
/// The link as the client opens it (safeLinkUri, then the scheme allow-list); none otherwise, and
/// a refused scheme is logged (without the link's query).
std::optional<QUrl> openableLink(const QString &text);

/// Opens a web link in the user's browser. A link that is refused, or that the platform could not
/// open, shows the error toast "Could not open the URL" while `isMounted` (none: always) says the
/// caller's view is still there. Returns whether the platform opened it.
bool openUrlExternally(const QString &url, const AppLocalizations &texts,
                       const std::function<bool()> &isMounted = {});
/// The same, with the toast's text given by the caller (the QML side passes its current texts).
bool openUrlExternally(const QString &url, const QString &failureText,
                       const std::function<bool()> &isMounted = {});

/// Opens a local file or folder with its default application; whether the platform did.
bool openWithDefaultApplication(const QString &path);

/// What `revealFile` did.
enum class RevealOutcome { ShowedFile, OpenedFolder, Nothing };
/// Shows the file selected in the file manager; when the file is gone (or the file manager cannot
/// show it), opens the folder; when that is gone too, does nothing.
RevealOutcome revealFile(const QString &filePath, const QString &folderPath);

/// The mail link: "mailto:" address "?subject=" subject "&body=" body, each key and value
/// percent-encoded as a URL component (a blank is %20, an ampersand %26).
QString mailtoLink(const QString &address, const QString &body, const QString &subject);
/// Asks the platform to start a new e-mail; whether it launched the mail program.
bool launchMailto(const QString &address, const QString &body, const QString &subject);

}  // namespace dorvo::shell
