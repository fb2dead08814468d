#include "dorvo/shell/memory_preferences_store.h"

namespace dorvo::shell {

QCoro::Task<PreferenceMap> MemoryPreferencesStore::getAll()
{
    ++m_reads;
    if (m_failReads)
        throw PreferencesStoreError("preferences store: read failed");
    co_return m_values;
}

void MemoryPreferencesStore::setString(const QString &key, const QString &value)
{
    receive({QStringLiteral("setString"), key, PreferenceValue(value)});
}

void MemoryPreferencesStore::setDouble(const QString &key, double value)
{
    receive({QStringLiteral("setDouble"), key, PreferenceValue(value)});
}

void MemoryPreferencesStore::remove(const QString &key)
{
    receive({QStringLiteral("remove"), key, std::nullopt});
}

void MemoryPreferencesStore::release()
{
    for (const Write &write : std::exchange(m_held, {}))
        apply(write);
}

void MemoryPreferencesStore::receive(Write write)
{
    m_writes.push_back(write);
    if (m_hold)
        m_held.push_back(std::move(write));
    else
        apply(write);
}

void MemoryPreferencesStore::apply(const Write &write)
{
    if (write.value)
        m_values[write.key] = *write.value;
    else
        m_values.erase(write.key);
}

}  // namespace dorvo::shell
