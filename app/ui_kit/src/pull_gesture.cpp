/*
 * Turns touchpad scrolling beyond the top of a target item into a pull distance. The event filter
 * hands wheel events to onWheel, which sums their deltas in m_pull and consumes those that belong
 * to a pull. finish ends the pull when the gesture ends, when momentum or a mouse wheel takes
 * over, or when the m_pause timer runs out with no further movement.
 */
#include "pull_gesture.h"

#include <QWheelEvent>

#include <algorithm>

namespace dorvo::ui_kit {

PullGesture::PullGesture(QObject *parent) : QObject(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &PullGesture::finish);
}

PullGesture::~PullGesture()
{
    if (m_target)
        m_target->removeEventFilter(this);
}

void PullGesture::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    if (m_target)
        m_target->installEventFilter(this);
    setPull(0);
    emit targetChanged();
}

void PullGesture::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Disabling abandons the pull: it drops to 0 and released is not emitted.
    if (!m_enabled) {
        m_pause.stop();
        setPull(0);
    }
    emit enabledChanged();
}

bool PullGesture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && event->type() == QEvent::Wheel && m_enabled)
        return onWheel(*static_cast<QWheelEvent *>(event));
    return QObject::eventFilter(watched, event);
}

bool PullGesture::onWheel(const QWheelEvent &event)
{
    // A touchpad reports pixels or the phases of a gesture; a mouse wheel reports neither, and its
    // notches at the top of a list must not reload it.
    const bool touchpad = !event.pixelDelta().isNull() || event.phase() != Qt::NoScrollPhase;
    if (!touchpad || event.phase() == Qt::ScrollMomentum) {
        if (m_pull > 0)
            finish();
        return false;
    }
    if (event.phase() == Qt::ScrollEnd) {
        if (m_pull <= 0)
            return false;
        finish();
        return true;
    }
    // angleDelta counts eighths of a degree, so 120 becomes 15.
    const double dy = !event.pixelDelta().isNull() ? event.pixelDelta().y() : event.angleDelta().y() / 8.0;
    const bool atTop = m_target->property("atYBeginning").toBool();
    // Being at the top matters only for starting; once a pull is under way, negative deltas shrink
    // it.
    if (m_pull <= 0 && (!atTop || dy <= 0))
        return false;  // an ordinary scroll: the list handles it
    // A pull of 30 with a delta of -50 ends at 0, not -20.
    setPull(std::max(0.0, m_pull + dy));
    if (m_pull > 0)
        m_pause.start();
    else
        m_pause.stop();
    return true;
}

void PullGesture::setPull(double pull)
{
    if (m_pull == pull)
        return;
    m_pull = pull;
    emit pullChanged();
}

void PullGesture::finish()
{
    m_pause.stop();
    // Kept before the reset, so listeners to released already see a pull of 0.
    const double ended = m_pull;
    setPull(0);
    if (ended > 0)
        emit released(ended);
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_pull_gesture.cpp"
