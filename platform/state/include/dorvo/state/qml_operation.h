#pragma once

#include <QMetaType>
#include <QObject>
#include <QVariant>

#include <QCoroQmlTask>
#include <QCoroTask>

#include <concepts>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace dorvo::state {

/// What an operation called from QML resolves with: a value type that can describe an operation
/// that threw (`failed`) and one whose owner went away before it ended (`abandoned`).
template <typename R>
concept QmlOperationResult = requires(std::exception_ptr error) {
    { R::failed(error) } -> std::convertible_to<R>;
    { R::abandoned() } -> std::convertible_to<R>;
};

namespace detail {

/// The outcome of one QML call, settled once: by the operation, or by its owner's end.
class QmlSettlement {
public:
    ~QmlSettlement();

    /// Keeps the outcome unless one was settled already; the waiting QML side resumes on a later
    /// turn, never from inside the code that settled (which may be the owner's destructor).
    void settle(QVariant outcome);
    /// The connection to the owner's end, cut once settled.
    void watchOwner(QMetaObject::Connection connection) { m_ownerGone = std::move(connection); }

    struct Awaiter {
        QmlSettlement *settlement;
        bool await_ready() const noexcept { return settlement->m_outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { settlement->m_waiting = handle; }
        QVariant await_resume() const { return *settlement->m_outcome; }
    };
    Awaiter operator co_await() { return Awaiter{this}; }

private:
    std::optional<QVariant> m_outcome;
    std::coroutine_handle<> m_waiting;
    QMetaObject::Connection m_ownerGone;
};

/// What the QmlTask awaits: the settled outcome.
QCoro::Task<QVariant> awaitSettlement(std::shared_ptr<QmlSettlement> settlement);

template <QmlOperationResult R>
QCoro::Task<void> runOperation(QCoro::Task<R> operation, std::shared_ptr<QmlSettlement> settlement)
{
    QVariant outcome;
    try {
        outcome = QVariant::fromValue(R(co_await std::move(operation)));
    } catch (...) {
        outcome = QVariant::fromValue(R(R::failed(std::current_exception())));
    }
    settlement->settle(std::move(outcome));
}

}  // namespace detail

/// Hands an operation of `owner` (a notifier) to QML. The returned task never rejects: QCoro's
/// QmlTask offers QML only `then(onSettled)`, so a failure must arrive as a value. It resolves
/// with the operation's result, with `R::failed(error)` when the operation throws, or with
/// `R::abandoned()` when `owner` is destroyed first (its requests then never resume the operation).
/// Either way the caller's busy flag is reset.
///   Q_INVOKABLE QCoro::QmlTask rename(QString name) { return qmlOperation(this, doRename(name)); }
template <QmlOperationResult R>
QCoro::QmlTask qmlOperation(QObject *owner, QCoro::Task<R> operation)
{
    auto settlement = std::make_shared<detail::QmlSettlement>();
    // The lambda keeps the settlement, and the settlement keeps this connection to cut it.
    settlement->watchOwner(QObject::connect(owner, &QObject::destroyed, [settlement] {
        settlement->settle(QVariant::fromValue(R(R::abandoned())));
    }));
    [[maybe_unused]] auto running = detail::runOperation<R>(std::move(operation), settlement);
    return QCoro::QmlTask(detail::awaitSettlement(std::move(settlement)));
}

}  // namespace dorvo::state
