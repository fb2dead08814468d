/*
 * Lets a developer trigger the unknown critical error by hand: it is reported to the notifier
 * behind connectionErrorProvider, in the container that was set or else the engine's own.
 */
#include "dorvo/shell/dev/developer_actions.h"

#include <dorvo/shell/session/critical_error.h>

#include <QQmlEngine>

namespace dorvo::shell {

void simulateCriticalError(state::Container &container)
{
    container.read(connectionErrorProvider)->report(UnknownCriticalError{});
}

void DeveloperActions::setContainer(state::Container *container)
{
    if (m_container == container)
        return;
    m_container = container;
    emit containerChanged();
}

void DeveloperActions::componentComplete()
{
    // A container set beforehand wins; the engine's is only the fallback.
    if (!m_container)
        m_container = state::Container::forEngine(qmlEngine(this));
}

void DeveloperActions::simulateCriticalError()
{
    if (m_container)
        shell::simulateCriticalError(*m_container);
}

}  // namespace dorvo::shell

#include "dorvo/shell/dev/moc_developer_actions.cpp"
