/*
 * Does the holding for handles whose provider is chosen by take(). A changed container or the
 * completed component leads to reacquire(), which swaps hold, error and notifier and signals what
 * really changed.
 */
#include "dorvo/state/qml_handle.h"

#include <QQmlEngine>

#include <exception>

namespace dorvo::state {

HandleBase::HandleBase(QObject *parent) : QObject(parent) {}

HandleBase::~HandleBase() = default;

void HandleBase::setContainer(Container *container)
{
    if (m_container == container)
        return;
    m_container = container;
    emit containerChanged();
    reacquire();
}

void HandleBase::componentComplete()
{
    m_complete = true;
    reacquire();
}

void HandleBase::reacquire()
{
    if (!m_complete)
        return;
    // The guarded pointer reads as null once its container is destroyed, and the engine's
    // container then steps in.
    Container *container = m_container ? m_container.data() : Container::forEngine(qmlEngine(this));

    // Take the new hold before letting go of the old one: the same member held again stays.
    std::optional<Held> held;
    QString error;
    if (!container) {
        error = QStringLiteral("no state container");
    } else {
        try {
            // If this throws, held stays empty; the code below then clears the hold and the
            // notifier, and the message goes to error.
            held = take(*container);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
    }
    NotifierBase *notifier = held ? held->notifier : nullptr;
    m_hold = held ? std::move(held->hold) : Subscription();
    // The container owns the notifier; QML must never collect it.
    if (notifier)
        QQmlEngine::setObjectOwnership(notifier, QQmlEngine::CppOwnership);
    setError(error);
    // Holding the same member again yields the same notifier, so no signal is sent and QML
    // bindings are not evaluated anew.
    if (m_notifier != notifier) {
        m_notifier = notifier;
        emit notifierChanged();
    }
}

void HandleBase::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

}  // namespace dorvo::state

#include "dorvo/state/moc_qml_handle.cpp"
