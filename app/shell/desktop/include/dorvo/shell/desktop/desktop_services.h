#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace dorvo::shell {

/// The platform's URL, file-manager and file-system services that the desktop actions use; the
/// system one calls Qt and D-Bus, tests set a fake.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    /// Opens the URL in its default application; false when the platform could not.
    virtual bool openUrl(const QUrl &url) = 0;
    /// Asks the file manager to show the file selected; `onFailure` runs (later) when it cannot.
    virtual void showItem(const QUrl &fileUri, std::function<void()> onFailure) = 0;
    /// Whether a regular file exists at the path.
    virtual bool fileExists(const QString &path) const = 0;
    /// Whether a directory exists at the path.
    virtual bool directoryExists(const QString &path) const = 0;
};

/// QDesktopServices and the freedesktop file manager's ShowItems over the session bus.
class SystemDesktopServices final : public DesktopServices {
public:
    bool openUrl(const QUrl &url) override;
    void showItem(const QUrl &fileUri, std::function<void()> onFailure) override;
    bool fileExists(const QString &path) const override;
    bool directoryExists(const QString &path) const override;
};

/// The process's desktop services (the system ones unless replaced).
DesktopServices &desktopServices();
/// Replaces the process's desktop services; null restores the system ones.
void setDesktopServices(std::shared_ptr<DesktopServices> services);

}  // namespace dorvo::shell
