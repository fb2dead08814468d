/*
 * Downloads the update feed, picks its newest release and compares it with the running version.
 * check() starts the request and returns; the reply handler turns the answer into an outcome. Each
 * path, including the early refusals, ends in finish(), which logs, shows a box where fitting and
 * then calls the caller's callback. The timer runs the same check in background mode, so it reads
 * whatever feed address is set when it fires.
 */
#include <dorvo/plugins/update_checker.h>

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace dorvo::plugins {

namespace {

Q_LOGGING_CATEGORY(lcUpdates, "dorvo.plugins.auto_updater")

}  // namespace

UpdateChecker::UpdateChecker(QString currentVersion, QString currentBuild, std::unique_ptr<UpdatePresenter> presenter,
                             QObject *parent)
    : QObject(parent),
      m_currentVersion(std::move(currentVersion)),
      m_currentBuild(std::move(currentBuild)),
      m_presenter(std::move(presenter))
{
    // A feed may move within its host's scheme, never from https down to http.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // Scheduled checks bring no callback of their own and run as background checks, so the user
    // hears of them only when there is an update.
    connect(&m_schedule, &QTimer::timeout, this, [this] { check(true); });
}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::setFeedUrl(const QUrl &url)
{
    m_feedUrl = url;
}

void UpdateChecker::setScheduledInterval(int seconds)
{
    if (seconds <= 0) {
        m_schedule.stop();
        return;
    }
    // Starting a running timer restarts it, so the next check comes one full interval after this
    // call, not at once.
    m_schedule.start(std::chrono::seconds(seconds));
}

void UpdateChecker::check(bool inBackground, std::function<void(const UpdateCheckOutcome &)> done)
{
    // This refusal and the next call finish() directly, so `done` runs before check() returns.
    // Callers must be ready for that as well as for a later call.
    if (m_feedUrl.isEmpty()) {
        finish(inBackground, {UpdateCheckOutcome::Status::Disabled, {}, {}}, done, nullptr);
        return;
    }
    if (!isOpenableLink(m_feedUrl)) {
        finish(inBackground,
               {UpdateCheckOutcome::Status::Failed, {}, QStringLiteral("The update feed is not an http(s) address.")},
               done, nullptr);
        return;
    }
    QNetworkRequest request(m_feedUrl);
    request.setTransferTimeout(30000);
    QNetworkReply *reply = m_network.get(request);
    // The flag and the callback travel with their own request, so overlapping checks do not mix up
    // their answers. With `this` as context, the connection ends with the checker.
    connect(reply, &QNetworkReply::finished, this, [this, reply, inBackground, done = std::move(done)] {
        // The reply is the sender of the signal being handled, so it may not be deleted on the
        // spot. Deferring it here covers the early returns below and leaves the reply readable
        // until then.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Without an HTTP answer the status attribute is missing and toInt() gives 0, as when the
        // host is not found. A 404 also sets error(), but its status is not 0, so it falls through
        // to the next test and is reported by number.
        if (status == 0 && reply->error() != QNetworkReply::NoError) {
            finish(inBackground, {UpdateCheckOutcome::Status::Failed, {}, reply->errorString()}, done, nullptr);
            return;
        }
        if (status != 200) {
            finish(inBackground,
                   {UpdateCheckOutcome::Status::Failed, {},
                    QStringLiteral("The update feed answered with HTTP status %1.").arg(status)},
                   done, nullptr);
            return;
        }
        const AppcastParseResult feed = parseAppcast(reply->readAll());
        if (!feed.error.isEmpty()) {
            finish(inBackground, {UpdateCheckOutcome::Status::Failed, {}, feed.error}, done, nullptr);
            return;
        }
        const AppcastItem *newest = newestItem(feed.items);
        if (!newest) {
            finish(inBackground,
                   {UpdateCheckOutcome::Status::Failed, {}, QStringLiteral("The update feed lists no releases.")},
                   done, nullptr);
            return;
        }
        const auto status_ = isNewerThan(*newest, m_currentVersion, m_currentBuild)
                                 ? UpdateCheckOutcome::Status::UpdateAvailable
                                 : UpdateCheckOutcome::Status::UpToDate;
        // `newest` is used while `feed` is still in scope. The feed's version goes into the
        // outcome even when it is not newer than the running one.
        finish(inBackground, {status_, newest->displayVersion(), {}}, done, newest);
    });
}

void UpdateChecker::finish(bool inBackground, const UpdateCheckOutcome &outcome,
                           const std::function<void(const UpdateCheckOutcome &)> &done, const AppcastItem *item)
{
    switch (outcome.status) {
    case UpdateCheckOutcome::Status::Disabled:
        qCInfo(lcUpdates) << "No update feed is set; update checks are off";
        break;
    case UpdateCheckOutcome::Status::UpdateAvailable:
        // Shown in background mode too, unlike the other two boxes: finding an update is what a
        // scheduled check is for.
        if (m_presenter && item)
            m_presenter->showUpdateAvailable(*item, m_currentVersion);
        break;
    case UpdateCheckOutcome::Status::UpToDate:
        if (m_presenter && !inBackground)
            m_presenter->showUpToDate(m_currentVersion);
        break;
    case UpdateCheckOutcome::Status::Failed:
        qCWarning(lcUpdates) << "Update check failed:" << outcome.error;
        if (m_presenter && !inBackground)
            m_presenter->showError(outcome.error);
        break;
    }
    // Empty for scheduled checks, and calling an empty std::function would throw.
    if (done)
        done(outcome);
}

}  // namespace dorvo::plugins

#include "dorvo/plugins/moc_update_checker.cpp"
