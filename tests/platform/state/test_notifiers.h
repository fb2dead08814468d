#pragma once

#include "dorvo/state/state.h"

#include <QCoroTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace dorvo::state::testing {

/// A counter whose state is one int, exposed as the property `count`.
class CounterNotifier : public DORVO_QML_BASE(dorvo::state::NotifierBase, Notifier<int>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through CounterHandle")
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
class SlowNameNotifier : public DORVO_QML_BASE(dorvo::state::AsyncNotifierBase, AsyncNotifier<QString>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through NameHandle")
    /// The loaded name, or empty.
    Q_PROPERTY(QString name READ name NOTIFY stateChanged)

public:
    static inline bool fail = false;
    static inline int loads = 0;

    void rename(const QString &name) { setData(name); }
    QString name() const { return state().valueOrNull().value_or(QString()); }

protected:
    QCoro::Task<QString> load(Ref) override
    {
        const int number = ++loads;
        const bool failing = fail;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        if (failing)
            throw std::runtime_error("load failed");
        co_return QStringLiteral("name %1").arg(number);
    }
};

/// A notifier whose loads take as long as `delays` says (one entry per build, in order) and then
/// use their ref: they watch `watched` and register a disposer. What they met is recorded in the
/// statics, so a test can tell a stale load from the current one.
class GatedNotifier : public AsyncNotifier<int> {
    Q_OBJECT

public:
    static inline std::vector<std::chrono::milliseconds> delays;
    static inline const Provider<int> *watched = nullptr;
    static inline int loads = 0;
    static inline int refusals = 0;
    static inline std::vector<int> disposed;

    static void reset(std::vector<std::chrono::milliseconds> buildDelays, const Provider<int> &source)
    {
        delays = std::move(buildDelays);
        watched = &source;
        loads = 0;
        refusals = 0;
        disposed.clear();
    }

protected:
    // Touches only its arguments and statics after the co_await: the notifier may be gone by then.
    QCoro::Task<int> load(Ref ref) override
    {
        const int number = ++loads;
        const auto delay = number <= int(delays.size()) ? delays[number - 1] : std::chrono::milliseconds(0);
        co_await QCoro::sleepFor(delay);
        int seen = -1;
        try {
            seen = ref.watch(*watched);
        } catch (const DisposedError &) {
            ++refusals;
        }
        try {
            ref.onDispose([number] { disposed.push_back(number); });
        } catch (const DisposedError &) {
            ++refusals;
        }
        co_return number * 100 + seen;
    }
};

}  // namespace dorvo::state::testing
