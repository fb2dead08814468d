#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace dorvo::http {

class RequestScope;

namespace detail {

/// What a scope shares with its requests. It outlives the scope, so a request that is still on
/// its way (in an interceptor, in a queued resumption) can see that its scope has ended.
class ScopeState {
public:
    /// False once the scope has ended.
    bool alive() const { return m_alive; }
    /// Ties a running reply to the scope; it is aborted when the scope ends.
    void track(QObject *reply);
    /// The replies of the scope that are still running.
    int running() const;

private:
    friend class dorvo::http::RequestScope;
    void end();

    bool m_alive = true;
    std::vector<QPointer<QObject>> m_replies;
};

}  // namespace detail

/// What a request holds of its scope: enough to tell whether the scope has ended.
using ScopeToken = std::shared_ptr<detail::ScopeState>;

namespace detail {

template <typename T>
struct ScopedOutcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
};

using DropAwaiter = void (*)(std::coroutine_handle<>);

// A QCoro task frame whose resumption is dropped is freed here when nothing holds it any more,
// or by its Task once that is dropped: the same hand-over its own end would use.
template <typename Promise>
void dropAwaiter(std::coroutine_handle<> awaiter)
{
    if constexpr (requires(Promise &promise) { promise.setDestroyHandle(); }) {
        auto typed = std::coroutine_handle<Promise>::from_address(awaiter.address());
        if (typed.promise().setDestroyHandle())
            typed.destroy();
    }
}

// A free function with by-value parameters: the frame must not refer to the awaitable, which
// lives in the frame of the coroutine that may be dropped here.
template <typename T>
QCoro::Task<void> driveScoped(QCoro::Task<T> task, std::shared_ptr<ScopedOutcome<T>> outcome, ScopeToken scope,
                              std::coroutine_handle<> awaiter, DropAwaiter drop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value = true;
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    if (scope->alive())
        awaiter.resume();
    else
        drop(awaiter);
}

}  // namespace detail

/// A task that belongs to a RequestScope. Awaiting it resumes the awaiting coroutine only while
/// the scope lives: once the scope has ended, the awaiting coroutine is never resumed (no value,
/// no exception) and its frame is freed. Member coroutines of an owner await its requests only
/// through this, so nothing runs on an owner that is gone.
template <typename T>
class [[nodiscard]] ScopedTask {
public:
    ScopedTask(QCoro::Task<T> task, ScopeToken scope)
        : m_task(std::move(task))
        , m_scope(std::move(scope))
        , m_outcome(std::make_shared<detail::ScopedOutcome<T>>())
    {
    }
    ScopedTask(ScopedTask &&) noexcept = default;
    ScopedTask &operator=(ScopedTask &&) noexcept = default;
    ScopedTask(const ScopedTask &) = delete;
    ScopedTask &operator=(const ScopedTask &) = delete;

    bool await_ready() const noexcept { return false; }

    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> awaiter)
    {
        // The driver may resume or free the awaiting frame before it returns, and this object
        // lives in that frame: nothing of it may be touched afterwards.
        detail::driveScoped<T>(std::move(m_task), m_outcome, m_scope, awaiter, &detail::dropAwaiter<Promise>);
    }

    T await_resume()
    {
        if (m_outcome->error)
            std::rethrow_exception(m_outcome->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_outcome->value);
    }

    /// The same work as a plain task, for callers that are no owner's member coroutine (tests,
    /// tools). It still ends with the scope: its awaiter is then never resumed.
    QCoro::Task<T> task() &&;

private:
    QCoro::Task<T> m_task;
    ScopeToken m_scope;
    std::shared_ptr<detail::ScopedOutcome<T>> m_outcome;
};

namespace detail {
template <typename T>
QCoro::Task<T> awaitScoped(ScopedTask<T> scoped)
{
    if constexpr (std::is_void_v<T>)
        co_await std::move(scoped);
    else
        co_return co_await std::move(scoped);
}
}  // namespace detail

template <typename T>
QCoro::Task<T> ScopedTask<T>::task() &&
{
    return detail::awaitScoped<T>(std::move(*this));
}

/// The lifetime of an owner's requests: a member of the owner (a notifier, a view model). Every
/// request sent with it is tied to it; when it is destroyed, its running replies are aborted and
/// no coroutine awaiting one of its tasks is resumed. A request that has not reached the network
/// yet (waiting for a token refresh, say) is never sent.
class RequestScope : public QObject {
    Q_OBJECT
public:
    explicit RequestScope(QObject *parent = nullptr);
    ~RequestScope() override;
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;

    /// What requests of this scope hold on to.
    const ScopeToken &token() const { return m_state; }
    /// Replies of this scope that are on the network now.
    int runningRequests() const { return m_state->running(); }

    /// Ties any other task to this scope, so that a member coroutine awaits it (a token refresh,
    /// a timer) under the same rule as its requests.
    template <typename T>
    ScopedTask<T> guard(QCoro::Task<T> task) const
    {
        return ScopedTask<T>(std::move(task), m_state);
    }

private:
    ScopeToken m_state;
};

}  // namespace dorvo::http
