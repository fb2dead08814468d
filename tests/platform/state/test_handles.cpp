/*
 * Defines the providers that the QML handles hold, and the delayed coroutines and failure text
 * that TaskNotifier's operations resolve with.
 */
#include "test_handles.h"

#include <stdexcept>

namespace dorvo::state::testing {

const NotifierProviderFamily<CounterNotifier, QString> qmlCounterFamily("qmlCounterFamily");
const NotifierProvider<SlowNameNotifier> qmlNameProvider("qmlNameProvider");

Outcome Outcome::failed(std::exception_ptr error)
{
    // An exception_ptr has to be rethrown to get at its text, and `error` must not be null. A
    // std::exception saying "refused" gives "failed: refused".
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return {QStringLiteral("failed: ") + QString::fromUtf8(e.what())};
    } catch (...) {
        return {QStringLiteral("failed")};
    }
}

QCoro::Task<Outcome> TaskNotifier::finishAfter(int delay)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
    co_return Outcome{QStringLiteral("done")};
}

QCoro::Task<Outcome> TaskNotifier::failAfter(int delay)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
    throw std::runtime_error("refused");
}

}  // namespace dorvo::state::testing

#include "moc_test_handles.cpp"
#include "moc_test_notifiers.cpp"
