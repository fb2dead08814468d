/*
 * Tracks the scroll views attached under a location key and can animate a lone one to its top. A
 * ScrollControllerRegistration waits for completion, a container, a key and a flickable, then
 * holds the registry's controller for that key and attaches the flickable; a change of any of
 * these releases the old attachment first. Changes to the attached views are announced by
 * positionsChanged. The controller refers to views by QPointer and does not own them.
 */
#include "dorvo/shell/navigation/scroll_controllers.h"

#include <dorvo/shell/app_logger.h>

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QQmlEngine>

namespace dorvo::shell {

ScrollController::ScrollController(QObject *parent) : QObject(parent) {}

ScrollController::~ScrollController()
{
    if (m_animation)
        m_animation->stop();
}

void ScrollController::prune()
{
    m_positions.removeIf([](const QPointer<QQuickItem> &item) { return item.isNull(); });
}

void ScrollController::attach(QQuickItem *flickable)
{
    prune();
    // A view counts once; a duplicate entry would make the size 2 and keep animateToTop from
    // running.
    if (!flickable || m_positions.contains(flickable))
        return;
    m_positions.append(flickable);
    // QPointers to an object are already null when destroyed is emitted, so prune finds the entry
    // to remove.
    connect(flickable, &QObject::destroyed, this, [this] {
        prune();
        emit positionsChanged();
    });
    emit positionsChanged();
}

void ScrollController::detach(QQuickItem *flickable)
{
    if (!flickable || !m_positions.contains(flickable))
        return;
    // Without this, the later destruction of a detached view would still emit positionsChanged
    // here.
    disconnect(flickable, nullptr, this, nullptr);
    // An animation on another view goes on.
    if (m_animation && m_animation->targetObject() == flickable)
        m_animation->stop();
    m_positions.removeAll(flickable);
    emit positionsChanged();
}

void ScrollController::detachAll()
{
    if (m_animation)
        m_animation->stop();
    // No signal when nothing was attached, so repeated calls stay silent.
    if (m_positions.isEmpty())
        return;
    for (const QPointer<QQuickItem> &item : std::as_const(m_positions)) {
        if (item)
            disconnect(item, nullptr, this, nullptr);
    }
    m_positions.clear();
    emit positionsChanged();
}

QList<QQuickItem *> ScrollController::positions() const
{
    // Skips views that are gone without changing the stored list, as the method is const.
    QList<QQuickItem *> alive;
    for (const QPointer<QQuickItem> &item : m_positions) {
        if (item)
            alive.append(item);
    }
    return alive;
}

double ScrollController::offsetOf(const QQuickItem &flickable)
{
    // Read by property name, so no Flickable type is needed; an item without contentY gives 0.
    return flickable.property("contentY").toDouble();
}

double ScrollController::minExtentOf(const QQuickItem &flickable)
{
    // A Flickable's content starts at originY, with the top margin above it.
    return flickable.property("originY").toDouble() - flickable.property("topMargin").toDouble();
}

// Refuses with false unless exactly one view is attached. True means the animation was started,
// not that it has finished.
bool ScrollController::animateToTop(int durationMs)
{
    const QList<QQuickItem *> items = positions();
    if (items.size() != 1)
        return false;
    QQuickItem *flickable = items.first();
    // Two animations writing the same contentY would pull against each other, so the earlier one
    // ends first.
    if (m_animation)
        m_animation->stop();
    auto *animation = new QPropertyAnimation(flickable, "contentY", this);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // A symmetric curve, slow at both ends: a 400 ms run is halfway after 200 ms.
    curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    animation->setEasingCurve(curve);
    animation->setDuration(durationMs);
    animation->setStartValue(offsetOf(*flickable));
    animation->setEndValue(minExtentOf(*flickable));
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return true;
}

bool ScrollController::animating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

const state::ProviderFamily<std::shared_ptr<ScrollController>, QString> scrollControllerRegistry(
    QStringLiteral("scrollControllerRegistry"), [](state::Ref ref, const QString &key) {
        appLogger().debug(QStringLiteral("Creating scroll controller for ") + key);
        auto controller = std::make_shared<ScrollController>();
        // The callback keeps its own reference, so the controller still exists at disposal and can
        // let go of its views.
        ref.onDispose([controller, key] {
            appLogger().debug(QStringLiteral("Disposing scroll controller for ") + key);
            controller->detachAll();
        });
        return controller;
    });

ScrollControllerRegistration::ScrollControllerRegistration(QObject *parent) : QObject(parent) {}

ScrollControllerRegistration::~ScrollControllerRegistration() { release(); }

void ScrollControllerRegistration::setKey(const QString &key)
{
    if (m_key == key)
        return;
    m_key = key;
    emit keyChanged();
    acquire();
}

void ScrollControllerRegistration::setFlickable(QQuickItem *flickable)
{
    if (m_flickable == flickable)
        return;
    m_flickable = flickable;
    emit flickableChanged();
    acquire();
}

void ScrollControllerRegistration::setContainer(state::Container *container)
{
    if (m_container == container)
        return;
    m_container = container;
    emit containerChanged();
    acquire();
}

void ScrollControllerRegistration::componentComplete()
{
    m_complete = true;
    if (!m_container)
        m_container = state::Container::forEngine(qmlEngine(this));
    acquire();
}

void ScrollControllerRegistration::release()
{
    // Detaches m_attached, not m_flickable: setFlickable has already stored the new view by the
    // time this runs. The detach also comes before the controller and its hold are dropped.
    if (m_controller && m_attached)
        m_controller->detach(m_attached);
    m_attached = nullptr;
    m_controller.reset();
    m_hold.cancel();
}

void ScrollControllerRegistration::acquire()
{
    // Until the element is complete the setters only store their values, so binding order does not
    // matter.
    if (!m_complete)
        return;
    release();
    if (!m_container || m_key.isEmpty() || !m_flickable)
        return;
    const auto member = scrollControllerRegistry(m_key);
    // Held before it is read, so the registry member is already kept when its controller is taken.
    m_hold = m_container->hold(member);
    m_controller = m_container->read(member);
    m_attached = m_flickable;
    m_controller->attach(m_attached);
}

}  // namespace dorvo::shell

#include "dorvo/shell/navigation/moc_scroll_controllers.cpp"
