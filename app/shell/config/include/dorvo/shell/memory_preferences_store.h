#pragma once

#include "dorvo/shell/preferences_store.h"

#include <vector>

namespace dorvo::shell {

/// A preferences store in memory, for tests: it records every write, can hold writes back to show
/// that nobody waits for them, and can fail its read.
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
    void setString(const QString &key, const QString &value) override;
    void setDouble(const QString &key, double value) override;
    void remove(const QString &key) override;

    /// What the store holds now (writes held back are not in it yet).
    const PreferenceMap &values() const { return m_values; }
    /// Every write received, in order.
    const std::vector<Write> &writes() const { return m_writes; }
    /// How often getAll() was called.
    int reads() const { return m_reads; }
    /// While true, writes are recorded but not applied until release().
    void holdWrites(bool hold) { m_hold = hold; }
    /// Applies the writes held back.
    void release();
    /// Makes getAll() throw.
    void failReads(bool fail) { m_failReads = fail; }

private:
    void receive(Write write);
    void apply(const Write &write);

    PreferenceMap m_values;
    std::vector<Write> m_writes;
    std::vector<Write> m_held;
    int m_reads = 0;
    bool m_hold = false;
    bool m_failReads = false;
};

}  // namespace dorvo::shell
