#pragma once

#include <dorvo/plugins/appcast.h>
#include <dorvo/plugins/update_presenter.h>

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace dorvo::plugins {

/// How one update check ended.
struct UpdateCheckOutcome {
    enum class Status { Disabled, UpdateAvailable, UpToDate, Failed };
    Status status = Status::Disabled;
    QString version;  ///< the newest version the feed names (when it was read)
    QString error;    ///< why the check failed
};

/// Checks an appcast feed for a newer release and shows the answer through a presenter. It reads
/// the feed only: it never downloads or runs anything the feed names.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    /// A checker for the running `currentVersion` and `currentBuild`, showing answers through `presenter`.
    UpdateChecker(QString currentVersion, QString currentBuild, std::unique_ptr<UpdatePresenter> presenter,
                  QObject *parent = nullptr);
    ~UpdateChecker() override;

    /// The feed to read; an empty URL turns checks off.
    void setFeedUrl(const QUrl &url);
    /// The feed read by checks.
    const QUrl &feedUrl() const { return m_feedUrl; }
    /// Checks once. A background check shows only an available update; a foreground check also
    /// says "up to date" or why it failed. `done` gets the outcome (not called if the checker goes first).
    void check(bool inBackground, std::function<void(const UpdateCheckOutcome &)> done = {});
    /// Runs a background check every `seconds` (0 or less stops the schedule).
    void setScheduledInterval(int seconds);
    /// The schedule's timer (for tests).
    const QTimer &scheduleTimer() const { return m_schedule; }

private:
    void finish(bool inBackground, const UpdateCheckOutcome &outcome,
                const std::function<void(const UpdateCheckOutcome &)> &done, const AppcastItem *item);

    QString m_currentVersion;
    QString m_currentBuild;
    std::unique_ptr<UpdatePresenter> m_presenter;
    QNetworkAccessManager m_network;
    QTimer m_schedule;
    QUrl m_feedUrl;
};

}  // namespace dorvo::plugins
