/*
 * Scrolls the flickable around a focused field so that the field stays above the bottom inset.
 * Focus changes in the container's window and keyboard changes start a short timer, and the check
 * that follows measures the field and moves contentY if needed. Checks do nothing during the
 * initial quiet period or while the user scrolls. They also need a container, from which the
 * window and the watched flickable are derived.
 */
#include "focused_field_keeper.h"
#include "layout_rules.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QQuickWindow>

namespace dorvo::ui_kit {

namespace {

QQuickItem *nearestFlickable(QQuickItem *item)
{
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        // Matched by class name because the Flickable class is private to Qt Quick; inherits()
        // also accepts derived types such as ListView.
        if (p->inherits("QQuickFlickable"))
            return p;
    }
    return nullptr;
}

}  // namespace

FocusedFieldKeeper::FocusedFieldKeeper(QObject *parent) : QObject(parent)
{
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(150);
    connect(&m_checkTimer, &QTimer::timeout, this, &FocusedFieldKeeper::checkNow);
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setInterval(m_quietPeriod);
    connect(&m_quietTimer, &QTimer::timeout, this, [this] { m_quiet = false; });
    m_quietTimer.start();
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(100);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        m_userScrolling = false;
        emit userScrollingChanged();
    });
    // An on-screen keyboard changes the bottom inset of the view.
    connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this,
            &FocusedFieldKeeper::schedule);
}

void FocusedFieldKeeper::setContainer(QQuickItem *container)
{
    if (m_container == container)
        return;
    // Without this, a later parent change of the old container would still redirect the watched
    // flickable.
    if (m_container)
        disconnect(m_container, nullptr, this, nullptr);
    m_container = container;
    if (m_container) {
        connect(m_container, &QQuickItem::windowChanged, this, &FocusedFieldKeeper::attachWindow);
        watchFlickable(nearestFlickable(m_container));
        connect(m_container, &QQuickItem::parentChanged, this,
                [this] { watchFlickable(nearestFlickable(m_container)); });
    }
    // Runs for a null container too, which releases the old window's focus signal.
    attachWindow();
    emit containerChanged();
}

void FocusedFieldKeeper::attachWindow()
{
    QQuickWindow *window = m_container ? m_container->window() : nullptr;
    if (m_window == window)
        return;
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window)
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &FocusedFieldKeeper::schedule);
}

void FocusedFieldKeeper::watchFlickable(QQuickItem *flickable)
{
    if (m_watchedFlickable == flickable)
        return;
    if (m_watchedFlickable)
        disconnect(m_watchedFlickable, nullptr, this, nullptr);
    m_watchedFlickable = flickable;
    if (flickable) {
        // String-based connections, as the private type offers no signal pointers to connect to.
        connect(flickable, SIGNAL(draggingChanged()), this, SLOT(onFlickableActivity()));
        connect(flickable, SIGNAL(flickingChanged()), this, SLOT(onFlickableActivity()));
    }
}

void FocusedFieldKeeper::onFlickableActivity()
{
    if (!m_watchedFlickable)
        return;
    // Both are read because a released drag can go on as a flick, during which the user still
    // counts as scrolling.
    const bool active = m_watchedFlickable->property("dragging").toBool()
                        || m_watchedFlickable->property("flicking").toBool();
    reportUserScroll(active);
}

void FocusedFieldKeeper::reportUserScroll(bool active)
{
    if (active) {
        m_idleTimer.stop();
        // Drops a check that is already due, so it cannot pull the content away under the user's
        // finger.
        m_checkTimer.stop();
        if (!m_userScrolling) {
            m_userScrolling = true;
            emit userScrollingChanged();
        }
    } else if (m_userScrolling) {
        // The flag falls only after 100 ms of rest. A flick that begins within that time stops the
        // timer, and no change is signalled in between.
        m_idleTimer.start();
    }
}

void FocusedFieldKeeper::setBottomInset(double inset)
{
    if (qFuzzyCompare(m_bottomInset, inset))
        return;
    m_bottomInset = inset;
    emit bottomInsetChanged();
}

void FocusedFieldKeeper::setQuietPeriod(int ms)
{
    if (m_quietPeriod == ms)
        return;
    m_quietPeriod = ms;
    // A new interval restarts the running timer, so the quiet time then counts from this call.
    if (m_quiet)
        m_quietTimer.setInterval(std::max(0, ms));
    emit quietPeriodChanged();
}

void FocusedFieldKeeper::schedule()
{
    // Starting again resets the 150 ms, so a burst of focus and keyboard changes ends in one check
    // after the last of them.
    m_checkTimer.start();
}

void FocusedFieldKeeper::checkNow()
{
    if (m_quiet || m_userScrolling || !m_container || !m_window)
        return;
    QQuickItem *focused = m_window->activeFocusItem();
    if (!focused || (focused != m_container && !m_container->isAncestorOf(focused)))
        return;
    QQuickItem *flickable = nearestFlickable(focused);
    if (!flickable)
        return;
    // Measured from the flickable's top edge, so the current scroll position is already included.
    const double top = focused->mapToItem(flickable, QPointF(0, 0)).y();
    const double offset = flickable->property("contentY").toDouble();
    const double origin = flickable->property("originY").toDouble();
    // The content may start at an origin other than 0: origin -50, content 1000 and height 400
    // give a largest offset of 550.
    const double maxOffset = origin + flickable->property("contentHeight").toDouble() - flickable->height();
    const auto target = keepVisibleTarget(top, focused->height(), flickable->height(), m_bottomInset, offset,
                                          origin, maxOffset);
    if (!target)
        return;
    flickable->setProperty("contentY", *target);
    emit scrolled(*target);
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_focused_field_keeper.cpp"
