#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace dorvo::test {

/// Thrown by runTask when the coroutine has not finished in time.
class TaskTimedOut : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template <typename T>
struct TaskOutcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
};

// A free function, not a lambda: captured state of a lambda coroutine dies before the frame does.
template <typename T>
QCoro::Task<void> driveTask(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome,
                            QPointer<QEventLoop> loop)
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
    outcome->done = true;
    if (loop)
        loop->quit();
}

}  // namespace detail

/// Runs the event loop until the task finishes, then returns its value or rethrows its exception.
/// Unlike QCoro::waitFor it never hangs on a task that throws, and it gives up after `timeout`.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    QEventLoop loop;
    auto driver = detail::driveTask<T>(std::move(task), outcome, &loop);
    if (!outcome->done) {
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!outcome->done)
        throw TaskTimedOut("task did not finish within " + std::to_string(timeout.count()) + " ms");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

/// Runs a task that belongs to a request scope (anything with `task() &&`, such as
/// dorvo::http::ScopedTask) like runTask above.
template <typename Scoped>
    requires requires(Scoped scoped) { std::move(scoped).task(); }
auto runTask(Scoped scoped, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return runTask(std::move(scoped).task(), timeout);
}

/// Runs the event loop until `condition` holds or `timeout` passes; returns whether it held.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    if (condition())
        return true;
    poll.start(5);
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
    return condition();
}

}  // namespace dorvo::test
