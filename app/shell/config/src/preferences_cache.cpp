/*
 * Holds the preferences in a map that answers reads without waiting. A write changes the map,
 * starts the store's write and then emits valueChanged; the caller may await the returned task or
 * drop it. The process's own cache sits in a slot that is filled once and must be filled before it
 * is read.
 */
#include "dorvo/shell/preferences_cache.h"

#include <QStringList>

namespace dorvo::shell {

namespace {

std::shared_ptr<PreferencesCache> &slot()
{
    static std::shared_ptr<PreferencesCache> cache;
    return cache;
}

QCoro::Task<std::shared_ptr<PreferencesCache>> loadFrom(std::shared_ptr<PreferencesStore> store)
{
    // The parameter is the coroutine's own copy, which keeps the store alive through the read; it
    // is moved into the cache only afterwards.
    PreferenceMap values = co_await store->getAll();
    co_return std::make_shared<PreferencesCache>(std::move(store), std::move(values));
}

}  // namespace

QCoro::Task<std::shared_ptr<PreferencesCache>> PreferencesCache::load(std::shared_ptr<PreferencesStore> store)
{
    return loadFrom(std::move(store));
}

PreferencesCache::PreferencesCache(std::shared_ptr<PreferencesStore> store, PreferenceMap values)
    : m_store(std::move(store)), m_values(std::move(values))
{
}

QStringList PreferencesCache::keys() const
{
    QStringList keys;
    for (const auto &entry : m_values)
        keys.append(entry.first);
    return keys;
}

std::optional<QString> PreferencesCache::getString(const QString &key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    if (const auto *text = std::get_if<QString>(&it->second))
        return *text;
    throw PreferencesCacheError("preference \"" + key.toStdString() + "\" holds a number, not text");
}

std::optional<double> PreferencesCache::getDouble(const QString &key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    if (const auto *number = std::get_if<double>(&it->second))
        return *number;
    throw PreferencesCacheError("preference \"" + key.toStdString() + "\" holds text, not a number");
}

namespace {

// Stands in for the store's task when the cache has no store and memory is the only copy.
QCoro::Task<void> keptAlready()
{
    co_return;
}

}  // namespace

void PreferencesCache::setString(const QString &key, const QString &value)
{
    // The write runs to its end without anyone waiting; the store logs a failure.
    (void)writeString(key, value);
}

QCoro::Task<void> PreferencesCache::writeString(const QString &key, const QString &value)
{
    // Replaces whatever was there, even a number, and does not compare with the old value: writing
    // the same text again signals again.
    m_values[key] = value;
    // Started before the signal, so when a listener writes the same key in its slot, the store
    // receives the two writes in the same order as memory.
    QCoro::Task<void> stored = m_store ? m_store->setString(key, value) : keptAlready();
    emit valueChanged(key);
    return stored;
}

void PreferencesCache::setDouble(const QString &key, double value)
{
    m_values[key] = value;
    if (m_store)
        (void)m_store->setDouble(key, value);
    emit valueChanged(key);
}

void PreferencesCache::remove(const QString &key)
{
    (void)writeRemoval(key);
}

QCoro::Task<void> PreferencesCache::writeRemoval(const QString &key)
{
    const bool had = m_values.erase(key) > 0;
    // The store is told even when memory had no such key; only the signal depends on that.
    QCoro::Task<void> removed = m_store ? m_store->remove(key) : keptAlready();
    if (had)
        emit valueChanged(key);
    return removed;
}

std::shared_ptr<PreferencesCache> preferencesCache()
{
    if (!slot())
        throw PreferencesCacheError("the preferences cache is read before the start-up has loaded it");
    return slot();
}

bool hasPreferencesCache()
{
    return slot() != nullptr;
}

void setPreferencesCache(std::shared_ptr<PreferencesCache> cache)
{
    // Both checks come before the assignment, so a refused call leaves the slot as it was.
    if (slot())
        throw PreferencesCacheError("the preferences cache is installed once; a second installation is a mistake");
    if (!cache)
        throw PreferencesCacheError("the preferences cache cannot be installed empty");
    slot() = std::move(cache);
}

}  // namespace dorvo::shell

#include "dorvo/shell/moc_preferences_cache.cpp"
