#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

namespace dorvo::plugins {

/// One release of an appcast feed.
struct AppcastItem {
    QString title;
    QString version;         ///< sparkle:version: the build number (or the version when nothing else is given)
    QString shortVersion;    ///< sparkle:shortVersionString: the version shown to people
    QString releaseNotes;    ///< the item's description, as plain text
    QUrl releaseNotesLink;   ///< sparkle:releaseNotesLink
    QUrl downloadPage;       ///< the item's <link>, else its enclosure's url

    /// The version to show: the short version when there is one.
    QString displayVersion() const { return shortVersion.isEmpty() ? version : shortVersion; }
};

/// An appcast document read: its items, or why it could not be read.
struct AppcastParseResult {
    QList<AppcastItem> items;
    QString error;  ///< empty when the document was read (it may still have no items)
};

/// Reads an RSS appcast with Sparkle's elements and attributes (on the item or its enclosure).
AppcastParseResult parseAppcast(const QByteArray &document);

/// Compares two dotted versions numerically ("1.10" > "1.9", "1.0" == "1.0.0"); a part with a
/// suffix after its number ("0b1") comes before the plain number. <0, 0 or >0.
int compareVersions(const QString &a, const QString &b);

/// Whether `item` is newer than the running version and build: by version first, then by build
/// number when both name the same version.
bool isNewerThan(const AppcastItem &item, const QString &currentVersion, const QString &currentBuild);

/// The newest of `items` (by the same order), or nullptr when empty.
const AppcastItem *newestItem(const QList<AppcastItem> &items);

/// Whether a link may be opened: http and https only.
bool isOpenableLink(const QUrl &url);

}  // namespace dorvo::plugins
