/*
 * Limits the use of a notifier to the time it is mounted: mount() stores the ref, unmount() drops
 * it, and ref() throws outside that span while invalidate() quietly does nothing.
 */
#include "dorvo/state/notifier.h"

namespace dorvo::state {

NotifierBase::NotifierBase(QObject *parent) : QObject(parent) {}

NotifierBase::~NotifierBase()
{
    unmount();
}

Ref &NotifierBase::ref()
{
    if (!mounted())
        throw DisposedError("notifier used after it was disposed");
    return m_ref;
}

void NotifierBase::invalidate()
{
    if (mounted())
        m_ref.invalidateSelf();
}

void NotifierBase::mount(Ref ref)
{
    m_ref = std::move(ref);
    *m_alive = true;
}

void NotifierBase::unmount()
{
    // Lets the destructor call this again after an earlier unmount.
    if (!*m_alive)
        return;
    *m_alive = false;
    m_ref = Ref();
    // Waiting operations wake, see the dead token and give up.
    m_waiters->wakeAll();
}

}  // namespace dorvo::state

#include "dorvo/state/moc_notifier.cpp"
