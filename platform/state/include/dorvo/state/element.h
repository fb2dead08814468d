#pragma once

#include "dorvo/state/alive_token.h"
#include "dorvo/state/provider_base.h"

#include <QtGlobal>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace dorvo::state {

class Ref;

/// A hold on a provider that calls back on every change; the hold ends when this object goes.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<ElementBase> element, quint64 listener)
        : m_element(std::move(element)), m_listener(listener)
    {
    }
    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    ~Subscription() { cancel(); }

    /// Ends the hold; an auto-dispose provider without other holders is disposed after this turn.
    void cancel();
    /// True while the hold is in place and the provider lives.
    bool active() const;

private:
    std::weak_ptr<ElementBase> m_element;
    quint64 m_listener = 0;
};

/// Keeps a provider alive without reading it; the hold ends with close() or when this object goes.
class KeepAliveLink {
public:
    KeepAliveLink() = default;
    explicit KeepAliveLink(std::weak_ptr<ElementBase> element) : m_element(std::move(element)) {}
    KeepAliveLink(KeepAliveLink &&other) noexcept : m_element(std::move(other.m_element)) { other.m_element.reset(); }
    KeepAliveLink &operator=(KeepAliveLink &&other) noexcept;
    ~KeepAliveLink() { close(); }

    /// Releases the hold (once); later calls do nothing.
    void close();
    /// True until close() and while the provider lives.
    bool isOpen() const;

private:
    std::weak_ptr<ElementBase> m_element;
};

namespace detail {

/// Coroutines waiting for a value to settle. They are resumed on a later turn of the event loop,
/// never from inside the code that woke them.
class Waiters {
public:
    struct Awaiter {
        Waiters *waiters;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { waiters->m_handles.push_back(handle); }
        void await_resume() const noexcept {}
    };

    /// Suspends the caller until wakeAll().
    Awaiter wait() { return Awaiter{this}; }
    /// Resumes every waiting coroutine on the next turn.
    void wakeAll();

private:
    std::vector<std::coroutine_handle<>> m_handles;
};

/// What one build of a provider owns: its dependencies and its dispose callbacks. A Ref points
/// here, so a ref kept past its build sees `alive == false` instead of freed memory.
struct BuildScope {
    Container *container = nullptr;
    std::weak_ptr<ElementBase> element;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::vector<std::function<void()>> onDispose;
    std::vector<Subscription> dependencies;
};

}  // namespace detail

/// The live instance of a provider in a container: its value, who holds it, what it watches.
/// Typed subclasses hold the value; this class runs the life cycle.
class ElementBase : public std::enable_shared_from_this<ElementBase> {
public:
    ElementBase() = default;
    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;
    virtual ~ElementBase();

    /// Binds the element to its container and to the identity of the provider it stands for.
    void attach(Container *container, ProviderId id, QString name, Lifetime lifetime);
    /// The container, or null once disposed.
    Container *container() const { return m_disposed ? nullptr : m_container; }
    /// The identity of the provider.
    const ProviderId &id() const { return *m_id; }
    /// The provider's name.
    const QString &name() const { return m_name; }
    /// AutoDispose or KeepAlive.
    Lifetime lifetime() const { return m_lifetime; }
    /// True once disposed; a disposed element never builds again.
    bool isDisposed() const { return m_disposed; }
    /// True while its builder runs (used to detect circular dependencies).
    bool isBuilding() const { return m_building; }
    /// True when a watched provider changed or it was invalidated since its last build.
    bool isDirty() const { return m_dirty; }
    /// How many builds have started.
    quint64 generation() const { return m_generation; }

    /// Runs the builder now, after the previous build's dispose callbacks.
    void build();
    /// Marks the element for a rebuild: at once before its next read, or on the next turn when held.
    void markDirty();
    /// Rebuilds when dirty (and not already building).
    void refreshIfDirty();
    /// Ends the element: dispose callbacks, dependencies and keep-alives go; waiters wake.
    void dispose();

    /// Adds a listener called after every real change; it holds the element.
    quint64 addListener(std::function<void()> onChange);
    /// Removes a listener; the container checks for disposal when the last hold goes.
    void removeListener(quint64 listener);
    /// Takes a keep-alive hold.
    void retainKeepAlive() { ++m_keepAlive; }
    /// Releases a keep-alive hold.
    void releaseKeepAlive();
    /// True while a listener or a keep-alive holds the element.
    bool hasHolders() const { return !m_listeners.empty() || m_keepAlive > 0; }
    /// The number of listeners (dependents and subscriptions).
    std::size_t listenerCount() const { return m_listeners.size(); }

    /// Rethrows the failure of the last build, if it failed.
    void rethrowIfFailed() const;
    /// Coroutines waiting for this element's next change.
    std::shared_ptr<detail::Waiters> waiters() const { return m_waiters; }
    /// Tells listeners and waiters that the value changed.
    void notifyListeners();

protected:
    /// Runs the provider's builder for one build.
    virtual void performBuild(Ref ref) = 0;
    /// Typed clean-up when the element is disposed.
    virtual void performDispose() {}
    /// True when the last build failed or the next value must be announced even if equal.
    bool mustAnnounce() const { return m_announce; }

private:
    void tearDownBuild();

    struct Listener {
        quint64 id;
        std::shared_ptr<std::function<void()>> onChange;
    };

    Container *m_container = nullptr;
    std::unique_ptr<ProviderId> m_id;
    QString m_name;
    Lifetime m_lifetime = Lifetime::AutoDispose;
    std::shared_ptr<detail::BuildScope> m_scope;
    std::vector<Listener> m_listeners;
    std::shared_ptr<detail::Waiters> m_waiters = std::make_shared<detail::Waiters>();
    std::exception_ptr m_error;
    quint64 m_nextListener = 1;
    quint64 m_generation = 0;
    int m_keepAlive = 0;
    bool m_building = false;
    bool m_dirty = false;
    bool m_disposed = false;
    bool m_announce = true;
};

}  // namespace dorvo::state
