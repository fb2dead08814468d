/*
 * Runs a single-shot timer while a title is missing and derives from title, failure and timeout
 * whether the view still waits. The setters store their value, announce it and then call apply,
 * which alone starts or stops the timer.
 */
#include "dorvo/chat/threads/title_placeholder.h"

namespace dorvo::chat {

TitlePlaceholder::TitlePlaceholder(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { setTimedOut(true); });
    apply(true);
}

void TitlePlaceholder::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
    apply(true);
}

void TitlePlaceholder::setThreadId(const QString &threadId)
{
    if (m_threadId == threadId)
        return;
    m_threadId = threadId;
    emit threadIdChanged();
    // Another thread's title is awaited afresh.
    setTimedOut(false);
    // Comes after the flag is cleared, because apply does not start the timer while timedOut is
    // set.
    apply(true);
}

void TitlePlaceholder::setFailed(bool failed)
{
    if (m_failed == failed)
        return;
    m_failed = failed;
    emit failedChanged();
    apply(true);
}

// Calls setTimedOut, which calls back with restart false; the recursion ends because setTimedOut
// returns early on an unchanged value.
void TitlePlaceholder::apply(bool restart)
{
    if (m_failed) {
        m_timer.stop();
        setTimedOut(true);
    } else if (!m_title.isEmpty()) {
        m_timer.stop();
        setTimedOut(false);
    } else if (restart && !m_timedOut) {
        m_timer.start();
    }
    const bool waitingNow = waiting();
    // m_waiting is the value last announced, so a nested call that already reported the flip is
    // not repeated.
    if (waitingNow != m_waiting) {
        m_waiting = waitingNow;
        emit waitingChanged();
    }
}

void TitlePlaceholder::setTimedOut(bool timedOut)
{
    if (m_timedOut == timedOut)
        return;
    m_timedOut = timedOut;
    emit timedOutChanged();
    apply(false);
}

}  // namespace dorvo::chat

#include "dorvo/chat/threads/moc_title_placeholder.cpp"
