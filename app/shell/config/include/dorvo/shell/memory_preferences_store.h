#pragma once

#include "dorvo/shell/preferences_store.h"

#include <QPromise>

#include <memory>
#include <vector>

namespace dorvo::shell {

/// A preferences store in memory, for tests: it records every write, can hold writes back to show
/// who waits for them, and can fail its read or its writes.
class MemoryPreferencesStore final : public PreferencesStore {
public:
    /// One write as the store received it; `value` is empty for a removal.
    struct Write {
        QString method;
        QString key;
        std::optional<PreferenceValue> value;
        friend bool operator==(const Write &, const Write &) = default;
    };

    /// A store holding `initial`.
    explicit MemoryPreferencesStore(PreferenceMap initial = {}) : m_values(std::move(initial)) {}

    QCoro::Task<PreferenceMap> getAll() override;
    QCoro::Task<void> setString(const QString &key, const QString &value) override;
    QCoro::Task<void> setDouble(const QString &key, double value) override;
    QCoro::Task<void> remove(const QString &key) override;

    /// What the store holds now (writes held back are not in it yet).
    const PreferenceMap &values() const { return m_values; }
    /// Every write received, in order.
    const std::vector<Write> &writes() const { return m_writes; }
    /// How often getAll() was called.
    int reads() const { return m_reads; }
    /// While true, writes are recorded but neither applied nor finished until release().
    void holdWrites(bool hold) { m_hold = hold; }
    /// Applies the writes held back and finishes their tasks.
    void release();
    /// Makes getAll() throw.
    void failReads(bool fail) { m_failReads = fail; }
    /// Makes every following write fail, as a store that cannot sync its file does: recorded, not applied.
    void failWrites(bool fail) { m_failWrites = fail; }

private:
    struct Held {
        Write write;
        std::shared_ptr<QPromise<void>> done;
    };
    QCoro::Task<void> receive(Write write);
    void apply(const Write &write);

    PreferenceMap m_values;
    std::vector<Write> m_writes;
    std::vector<Held> m_held;
    int m_reads = 0;
    bool m_hold = false;
    bool m_failReads = false;
    bool m_failWrites = false;
};

}  // namespace dorvo::shell
