#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace dorvo::shell {

/// The name a downloaded file is saved under to be opened: its base name only, without control or
/// format characters and without leading dots or blanks; "download" when nothing is left.
QString safeDownloadName(const QString &downloadedName);

/// A private folder (mode 0700, removed with the object) for files downloaded to be opened.
class OpenInAppFolder {
public:
    /// A new folder under `parent` (the system's temporary folder when empty).
    explicit OpenInAppFolder(const QString &parent = {});

    /// Whether the folder was created.
    bool isValid() const { return m_dir.isValid(); }
    /// The folder's path.
    QString path() const { return m_dir.path(); }

    /// Creates a new, empty file (mode 0600, never executable) for the downloaded name and returns
    /// its path. An existing file is never overwritten: the name then gets " (2)", " (3)", … before
    /// its extension. None when no file could be created.
    std::optional<QString> createFile(const QString &downloadedName) const;

private:
    QTemporaryDir m_dir;
};

}  // namespace dorvo::shell
