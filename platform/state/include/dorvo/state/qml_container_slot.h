#pragma once

#include "dorvo/state/container.h"

#include <QPointer>
#include <QQmlEngine>

#include <functional>
#include <utility>

namespace dorvo::state {

/// The container of an object that QML creates: the one QML sets, else its engine's once the
/// object is complete. `attach` runs when the object completes and whenever the container changes
/// after that, so the owner subscribes in one place. A container that goes reads as null.
class QmlContainerSlot {
public:
    explicit QmlContainerSlot(std::function<void()> attach) : m_attach(std::move(attach)) {}

    Container *get() const { return m_container; }
    operator Container *() const { return m_container; }
    Container *operator->() const { return m_container; }
    bool isComplete() const { return m_complete; }

    /// Takes `container`; false when it is the one already held (nothing to tell anyone).
    bool set(Container *container)
    {
        if (m_container == container)
            return false;
        m_container = container;
        return true;
    }
    /// Runs `attach` again when the object is complete (after a change of container).
    void reattach()
    {
        if (m_complete)
            m_attach();
    }
    /// The owner's `componentComplete`.
    void complete(QObject *owner)
    {
        m_complete = true;
        if (!m_container)
            m_container = Container::forEngine(qmlEngine(owner));
        m_attach();
    }

private:
    std::function<void()> m_attach;
    QPointer<Container> m_container;
    bool m_complete = false;
};

}  // namespace dorvo::state
