#pragma once

#include "dorvo/state/state.h"

#include <QCoroTimer>

#include <chrono>
#include <stdexcept>

namespace dorvo::state::testing {

/// A counter whose state is one int, exposed as the property `count`.
class CounterNotifier : public Notifier<int> {
    Q_OBJECT
    /// The current count.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    CounterNotifier() = default;
    explicit CounterNotifier(const QString &key) : m_key(key) {}

    int count() const { return state(); }
    QString key() const { return m_key; }
    Q_INVOKABLE void set(int value) { setState(value); }

    /// Waits, then increments, unless the notifier was disposed meanwhile.
    QCoro::Task<void> slowIncrement(std::chrono::milliseconds delay, int *abandoned)
    {
        const AliveToken alive = aliveToken();
        co_await QCoro::sleepFor(delay);
        if (!alive) {
            ++*abandoned;
            co_return;
        }
        setState(state() + 1);
    }

    static inline int builds = 0;

signals:
    void countChanged();

protected:
    int build() override
    {
        ++builds;
        return 0;
    }
    void stateUpdated(const int &previous) override { emitIfChanged(previous, state(), &CounterNotifier::countChanged); }

private:
    QString m_key;
};

/// A notifier whose value arrives after a delay, or fails when `fail` is set.
class SlowNameNotifier : public AsyncNotifier<QString> {
    Q_OBJECT

public:
    static inline bool fail = false;
    static inline int loads = 0;

    void rename(const QString &name) { setData(name); }

protected:
    QCoro::Task<QString> load() override
    {
        const int number = ++loads;
        const bool failing = fail;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (failing)
            throw std::runtime_error("load failed");
        co_return QStringLiteral("name %1").arg(number);
    }
};

}  // namespace dorvo::state::testing
