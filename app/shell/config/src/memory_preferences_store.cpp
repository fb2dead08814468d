/*
 * Keeps preferences in memory behind the store interface, and can be set to fail reads, fail
 * writes or hold writes back. Each write is recorded first; then it fails, is applied at once, or
 * waits in a list until release().
 */
#include "dorvo/shell/memory_preferences_store.h"

#include <QCoroFuture>

namespace dorvo::shell {

namespace {

QCoro::Task<void> finished(bool failed)
{
    if (failed)
        throw PreferencesStoreError("preferences store: write failed");
    co_return;
}

// Free function: the store may be gone when a held write is finished by its promise's end.
QCoro::Task<void> finishedOnRelease(QFuture<void> released)
{
    co_await released;
}

}  // namespace

QCoro::Task<PreferenceMap> MemoryPreferencesStore::getAll()
{
    ++m_reads;
    if (m_failReads)
        throw PreferencesStoreError("preferences store: read failed");
    // A copy: QCoro 0.8's return_value(U &&) moves from any non-const lvalue, the member included.
    co_return PreferenceMap(m_values);
}

QCoro::Task<void> MemoryPreferencesStore::setString(const QString &key, const QString &value)
{
    return receive({QStringLiteral("setString"), key, PreferenceValue(value)});
}

QCoro::Task<void> MemoryPreferencesStore::setDouble(const QString &key, double value)
{
    return receive({QStringLiteral("setDouble"), key, PreferenceValue(value)});
}

QCoro::Task<void> MemoryPreferencesStore::remove(const QString &key)
{
    return receive({QStringLiteral("remove"), key, std::nullopt});
}

void MemoryPreferencesStore::release()
{
    // The list is emptied first, so a write received during the loop waits for the next release()
    // instead of changing the list being walked.
    for (Held &held : std::exchange(m_held, {})) {
        // Applied before its task is finished, so whoever waited finds the value in the store.
        apply(held.write);
        held.done->finish();
    }
}

QCoro::Task<void> MemoryPreferencesStore::receive(Write write)
{
    m_writes.push_back(write);
    // Checked before holding, so a failing write fails at once; it stays recorded but never
    // changes the values.
    if (m_failWrites)
        return finished(true);
    if (!m_hold) {
        apply(write);
        return finished(false);
    }
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // The future must be taken before the promise is moved into the list.
    QFuture<void> released = done->future();
    m_held.push_back({std::move(write), std::move(done)});
    return finishedOnRelease(std::move(released));
}

void MemoryPreferencesStore::apply(const Write &write)
{
    if (write.value)
        m_values[write.key] = *write.value;
    else
        m_values.erase(write.key);
}

}  // namespace dorvo::shell
