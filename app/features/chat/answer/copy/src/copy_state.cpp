/*
 * Drives a copy control through one cycle: begin() claims it by setting busy, finish() releases it
 * and shows the outcome, and a single-shot timer returns it to idle. The setters emit their signal
 * only on a real change, so bindings are not woken for nothing.
 */
#include "dorvo/chat/answer/copy/copy_state.h"

namespace dorvo::chat::answer {

QString toString(CopyState state)
{
    switch (state) {
    case CopyState::idle: return QStringLiteral("CopyState.idle");
    case CopyState::success: return QStringLiteral("CopyState.success");
    case CopyState::error: return QStringLiteral("CopyState.error");
    }
    return QStringLiteral("CopyState.idle");
}

CopyControl::CopyControl(QObject *parent)
    : QObject(parent)
{
    m_reset.setSingleShot(true);
    // Coarse timers may fire a little early; the outcome is promised for two seconds.
    m_reset.setTimerType(Qt::PreciseTimer);
    m_reset.setInterval(kCopyStateReset);
    connect(&m_reset, &QTimer::timeout, this, [this] { setState(State::Idle); });
}

CopyState CopyControl::copyState() const
{
    switch (m_state) {
    case State::Idle: return CopyState::idle;
    case State::Success: return CopyState::success;
    case State::Error: return CopyState::error;
    }
    return CopyState::idle;
}

bool CopyControl::begin()
{
    // Both conditions are needed: busy covers the running copy, the state covers the time its
    // outcome is shown.
    if (m_state != State::Idle || m_busy)
        return false;
    setBusy(true);
    return true;
}

void CopyControl::finish(bool ok)
{
    setBusy(false);
    setState(ok ? State::Success : State::Error);
    // Starting a timer that already runs restarts it, so the latest outcome gets the full two
    // seconds.
    m_reset.start();
}

void CopyControl::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void CopyControl::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

}  // namespace dorvo::chat::answer

#include "dorvo/chat/answer/copy/moc_copy_state.cpp"
