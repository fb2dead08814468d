#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace dorvo::chat {

/// How long a thread without a title may wait for one before the view gives up and shows its
/// default title. A title that arrives ends the wait; an empty one (again) starts it anew; a
/// failed lookup gives up at once. The wait runs only while the element lives.
class TitlePlaceholder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The thread's title as known now (empty: none yet).
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    /// Which thread the title belongs to; another thread starts its own wait.
    Q_PROPERTY(QString threadId READ threadId WRITE setThreadId NOTIFY threadIdChanged)
    /// True when the title's lookup failed: no wait.
    Q_PROPERTY(bool failed READ failed WRITE setFailed NOTIFY failedChanged)
    /// True once the wait is over without a title.
    Q_PROPERTY(bool timedOut READ timedOut NOTIFY timedOutChanged)
    /// True while the view waits for a title (empty title, not timed out, not failed).
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)

public:
    /// How long the view waits for a title.
    static constexpr int kDelayMs = 10000;

    explicit TitlePlaceholder(QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString threadId() const { return m_threadId; }
    void setThreadId(const QString &threadId);
    bool failed() const { return m_failed; }
    void setFailed(bool failed);
    bool timedOut() const { return m_timedOut; }
    bool waiting() const { return m_title.isEmpty() && !m_timedOut && !m_failed; }

    /// The wait in milliseconds (tests shorten it).
    int delay() const { return m_timer.interval(); }
    void setDelay(int ms) { m_timer.setInterval(ms); }
    /// True while the wait runs.
    bool timerRunning() const { return m_timer.isActive(); }

signals:
    void titleChanged();
    void threadIdChanged();
    void failedChanged();
    void timedOutChanged();
    void waitingChanged();

private:
    void apply(bool restart);
    void setTimedOut(bool timedOut);

    QString m_title;
    QString m_threadId;
    bool m_failed = false;
    bool m_timedOut = false;
    bool m_waiting = true;
    QTimer m_timer;
};

}  // namespace dorvo::chat
