/*
 * Carries an element through building, change, rebuild and disposal. Each build gets a scope of
 * its own that collects its dependencies and dispose callbacks, and the next build or dispose()
 * tears that scope down first. Changes go out through notifyListeners(), which also wakes waiting
 * coroutines. When the last listener or keep-alive goes, the element asks the container for a
 * dispose check rather than disposing itself.
 */
#include "dorvo/state/element.h"

#include "dorvo/state/container.h"
#include "dorvo/state/ref.h"

#include <QTimer>

#include <algorithm>

namespace dorvo::state {

Subscription::Subscription(Subscription &&other) noexcept
    : m_element(std::move(other.m_element)), m_listener(std::exchange(other.m_listener, 0))
{
}

Subscription &Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        // The old registration has to go before its id is overwritten, or nothing could remove
        // that listener any more.
        cancel();
        m_element = std::move(other.m_element);
        m_listener = std::exchange(other.m_listener, 0);
    }
    return *this;
}

void Subscription::cancel()
{
    // Taking the id out first makes a second cancel() harmless: it finds 0, which stands for no
    // registration.
    const auto listener = std::exchange(m_listener, 0);
    if (auto element = m_element.lock(); element && listener)
        element->removeListener(listener);
    m_element.reset();
}

bool Subscription::active() const
{
    auto element = m_element.lock();
    return element && m_listener && !element->isDisposed();
}

KeepAliveLink &KeepAliveLink::operator=(KeepAliveLink &&other) noexcept
{
    if (this != &other) {
        close();
        m_element = std::move(other.m_element);
        other.m_element.reset();
    }
    return *this;
}

void KeepAliveLink::close()
{
    if (auto element = m_element.lock())
        element->releaseKeepAlive();
    // Forgetting the element means that one link gives back its count once, however often it is
    // closed.
    m_element.reset();
}

bool KeepAliveLink::isOpen() const
{
    auto element = m_element.lock();
    return element && !element->isDisposed();
}

void detail::Waiters::wakeAll()
{
    // Each coroutine resumes from the event loop, not inside the caller, which may be halfway
    // through a dispose. Waits begun from now on join the new, empty list.
    for (auto handle : std::exchange(m_handles, {}))
        QTimer::singleShot(0, [handle] { handle.resume(); });
}

ElementBase::~ElementBase() = default;

void ElementBase::attach(Container *container, ProviderId id, QString name, Lifetime lifetime)
{
    m_container = container;
    m_id = std::make_unique<ProviderId>(std::move(id));
    m_name = std::move(name);
    m_lifetime = lifetime;
}

void ElementBase::build()
{
    if (m_disposed || m_building)
        return;
    tearDownBuild();
    m_dirty = false;
    ++m_generation;
    m_scope = std::make_shared<detail::BuildScope>();
    m_scope->container = m_container;
    // Weak, because the element owns the scope and a strong pointer back would keep both alive for
    // good.
    m_scope->element = weak_from_this();

    const bool failedBefore = m_error != nullptr;
    m_error = nullptr;
    if (failedBefore)
        m_announce = true;
    m_building = true;
    m_container->buildStack().push_back(this);
    try {
        performBuild(Ref(m_scope));
    } catch (...) {
        // The exception is kept for rethrowIfFailed() instead of passing through, so the build
        // stack is popped after a failure too.
        m_error = std::current_exception();
    }
    m_container->buildStack().pop_back();
    m_building = false;
    if (m_error) {
        notifyListeners();
        // Set after notifyListeners(), which clears it. Listeners have heard of the failure, so
        // the next value must be announced even if it equals the last good one: 5, a failure, then
        // 5 again.
        m_announce = true;
    }
}

void ElementBase::markDirty()
{
    // An element that is already dirty is already queued, so repeated marks lead to one rebuild.
    if (m_disposed || m_dirty)
        return;
    m_dirty = true;
    m_container->scheduleRebuild(shared_from_this());
}

void ElementBase::refreshIfDirty()
{
    if (m_dirty && !m_building)
        build();
}

void ElementBase::dispose()
{
    if (m_disposed)
        return;
    tearDownBuild();
    // Raised before performDispose() and the clearing of listeners, so that releasing a hold from
    // there no longer asks for a dispose check.
    m_disposed = true;
    performDispose();
    m_listeners.clear();
    m_keepAlive = 0;
    m_waiters->wakeAll();
}

void ElementBase::tearDownBuild()
{
    if (!m_scope)
        return;
    // With m_scope emptied first, a callback that leads back here finds nothing left to tear down.
    auto scope = std::exchange(m_scope, nullptr);
    *scope->alive = false;
    // Dispose callbacks first (in the order they were added), then the dependencies go, which may
    // leave them without holders.
    for (auto &callback : std::exchange(scope->onDispose, {}))
        callback();
    scope->dependencies.clear();
}

quint64 ElementBase::addListener(std::function<void()> onChange)
{
    const auto id = m_nextListener++;
    // The shared pointer keeps a function alive while it runs, even if it removes its own entry;
    // the snapshot in notifyListeners() relies on that.
    m_listeners.push_back({id, std::make_shared<std::function<void()>>(std::move(onChange))});
    return id;
}

void ElementBase::removeListener(quint64 listener)
{
    std::erase_if(m_listeners, [listener](const Listener &entry) { return entry.id == listener; });
    if (!m_disposed && !hasHolders())
        m_container->scheduleDisposeCheck(shared_from_this());
}

void ElementBase::releaseKeepAlive()
{
    if (m_disposed || m_keepAlive == 0)
        return;
    if (--m_keepAlive == 0 && !hasHolders())
        m_container->scheduleDisposeCheck(shared_from_this());
}

void ElementBase::rethrowIfFailed() const
{
    if (m_error)
        std::rethrow_exception(m_error);
}

void ElementBase::notifyListeners()
{
    m_announce = false;
    // A listener may remove itself or others while we call them: work on a snapshot and skip
    // those that are gone.
    const auto snapshot = m_listeners;
    for (const auto &entry : snapshot) {
        if (m_disposed)
            break;
        const bool stillThere = std::any_of(m_listeners.begin(), m_listeners.end(),
                                            [&](const Listener &l) { return l.id == entry.id; });
        if (stillThere)
            (*entry.onChange)();
    }
    m_waiters->wakeAll();
}

}  // namespace dorvo::state
