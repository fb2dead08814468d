#pragma once

#include <dorvo/plugins/appcast.h>

#include <QList>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QMessageBox;
class QWindow;
QT_END_NAMESPACE

namespace dorvo::plugins {

/// What the update check shows to the user; tests put a fake in its place.
class UpdatePresenter {
public:
    virtual ~UpdatePresenter() = default;
    /// A newer release exists: its version, release notes and a way to its download page.
    virtual void showUpdateAvailable(const AppcastItem &item, const QString &currentVersion) = 0;
    /// The running version is the newest (foreground checks only).
    virtual void showUpToDate(const QString &currentVersion) = 0;
    /// The check failed (foreground checks only).
    virtual void showError(const QString &message) = 0;
};

/// Opens `url` in the browser when it is an http(s) link; false (and logged) otherwise.
bool openDownloadPage(const QUrl &url);

/// Shows the answers in message boxes over the application window. The boxes are window-modal
/// and not waited for, so the check never blocks the event loop.
class MessageBoxUpdatePresenter final : public UpdatePresenter {
public:
    /// Boxes that belong to `parent` (its transient children, modal to it); without a window,
    /// application-modal boxes.
    explicit MessageBoxUpdatePresenter(QWindow *parent);
    /// Closes the boxes still open.
    ~MessageBoxUpdatePresenter() override;

    void showUpdateAvailable(const AppcastItem &item, const QString &currentVersion) override;
    void showUpToDate(const QString &currentVersion) override;
    void showError(const QString &message) override;

private:
    void track(QMessageBox *box);

    QPointer<QWindow> m_parent;
    QList<QPointer<QMessageBox>> m_boxes;
};

}  // namespace dorvo::plugins
