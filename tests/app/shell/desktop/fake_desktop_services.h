#pragma once

#include <dorvo/shell/desktop/desktop_services.h>

#include <QSet>
#include <QStringList>

namespace dorvo::shell::fakes {

/// Desktop services over a made-up file system that record what the platform was asked.
class FakeDesktopServices final : public DesktopServices {
public:
    QStringList opened;         ///< every URL handed to openUrl, fully encoded
    QStringList shownItems;     ///< every file URI handed to the file manager
    QSet<QString> files;        ///< paths that exist as files
    QSet<QString> directories;  ///< paths that exist as folders
    bool openSucceeds = true;
    bool openThrows = false;
    bool fileManagerAvailable = true;

    bool openUrl(const QUrl &url) override
    {
        opened.append(QString::fromUtf8(url.toEncoded()));
        if (openThrows)
            throw std::runtime_error("platform failure");
        return openSucceeds;
    }
    void showItem(const QUrl &fileUri, std::function<void()> onFailure) override
    {
        shownItems.append(QString::fromUtf8(fileUri.toEncoded()));
        if (!fileManagerAvailable && onFailure)
            onFailure();
    }
    bool fileExists(const QString &path) const override { return files.contains(path); }
    bool directoryExists(const QString &path) const override { return directories.contains(path); }
};

}  // namespace dorvo::shell::fakes
