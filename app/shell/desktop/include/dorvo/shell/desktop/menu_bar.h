#pragma once

#include <dorvo/engine/method_channel.h>
#include <dorvo/shell/services/auto_updater_client.h>

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace dorvo::shell {

/// The channel on which the host's application menu reaches App.
inline constexpr const char *kMenuBarChannel = "ai.dorvo/menu_bar";
/// The seconds between the auto updater's scheduled background checks.
inline constexpr int kUpdateCheckIntervalSeconds = 3600;

/// Sets the feed URL to this build's update feed, then runs a foreground check (the framework
/// shows its answer, "up to date" included).
QCoro::Task<void> checkForUpdatesNow(std::shared_ptr<AutoUpdaterClient> updater);
/// The start-up's update calls: the feed URL, a background check and the scheduled interval.
/// Failures reach the caller, which logs them.
QCoro::Task<void> startBackgroundUpdateChecks(std::shared_ptr<AutoUpdaterClient> updater);

/// The menu-bar channel's method-call handler: "checkForUpdates" runs `checkForUpdatesNow` and
/// answers with no value (or the failure as an error answer); every other method is answered as
/// not implemented with "Unsupported macOS menu action: " and the method's name.
void handleMenuBarCall(const engine::MethodCall &call, engine::MethodResult result,
                       std::shared_ptr<AutoUpdaterClient> updater);

/// Holds its children unchanged and owns App's end of the menu-bar channel while it exists: the
/// handler is set when the item is complete and removed when it is destroyed, so a menu command
/// before the root view or after it is answered as not implemented.
class MenuBarChannelHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MenuBarChannelHost(QQuickItem *parent = nullptr);
    ~MenuBarChannelHost() override;

protected:
    void componentComplete() override;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace dorvo::shell
