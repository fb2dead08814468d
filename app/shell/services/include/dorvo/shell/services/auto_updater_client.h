#pragma once

#include <dorvo/engine/binary_messenger.h>

#include <QCoroTask>
#include <QPointer>
#include <QString>

namespace dorvo::shell {

/// The update feed of this build (a build setting; empty turns update checks off).
QString defaultUpdateFeedUrl();

/// How an update check ended.
struct UpdateCheckResult {
    enum class Status { Disabled, UpdateAvailable, UpToDate, Failed };
    Status status = Status::Disabled;
    QString version;  ///< the newest version the feed names, when it was read
    QString error;    ///< why the check failed
};

/// App's end of the auto-update framework.
class AutoUpdaterClient {
public:
    virtual ~AutoUpdaterClient() = default;
    /// Sets the appcast feed the checks read.
    virtual QCoro::Task<void> setFeedUrl(QString url) = 0;
    /// Checks for updates; a background check shows only an available update.
    virtual QCoro::Task<UpdateCheckResult> checkForUpdates(bool inBackground = false) = 0;
    /// Checks in the background every `seconds`.
    virtual QCoro::Task<void> setScheduledCheckInterval(int seconds) = 0;
};

/// The auto updater over the AutoUpdaterPlugin's channel "ai.dorvo/auto_updater".
class ChannelAutoUpdaterClient final : public AutoUpdaterClient {
public:
    /// A client talking over `messenger` (App's end of the engine's channels).
    explicit ChannelAutoUpdaterClient(engine::BinaryMessenger *messenger);

    QCoro::Task<void> setFeedUrl(QString url) override;
    QCoro::Task<UpdateCheckResult> checkForUpdates(bool inBackground = false) override;
    QCoro::Task<void> setScheduledCheckInterval(int seconds) override;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace dorvo::shell
