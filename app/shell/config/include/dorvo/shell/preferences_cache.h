#pragma once

#include "dorvo/shell/preferences_store.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

namespace dorvo::shell {

/// A programming error around the preferences cache: a second installation, a read before the
/// first, or a value read as another type than it was stored with.
class PreferencesCacheError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// Every key of the platform's preferences store, held in memory. Reads are answered from memory;
/// a write changes the memory at once and starts the store's write without waiting for it.
class PreferencesCache : public QObject {
    Q_OBJECT

public:
    /// Reads every key of `store` once; throws what the store throws.
    static QCoro::Task<std::shared_ptr<PreferencesCache>> load(std::shared_ptr<PreferencesStore> store);
    /// A cache over `store` already holding `values` (for callers that read the store themselves).
    PreferencesCache(std::shared_ptr<PreferencesStore> store, PreferenceMap values);

    /// Whether `key` holds a value.
    bool containsKey(const QString &key) const { return m_values.contains(key); }
    /// Every key, sorted.
    QStringList keys() const;
    /// The text under `key`, or none; throws PreferencesCacheError when it holds a number.
    std::optional<QString> getString(const QString &key) const;
    /// The number under `key`, or none; throws PreferencesCacheError when it holds text.
    std::optional<double> getDouble(const QString &key) const;

    /// Stores a text: in memory at once, in the store without waiting.
    void setString(const QString &key, const QString &value);
    /// Stores a number: in memory at once, in the store without waiting.
    void setDouble(const QString &key, double value);
    /// Removes `key`: from memory at once, from the store without waiting.
    void remove(const QString &key);

    /// Stores a text in memory at once, like setString(); the task completes when the store has
    /// kept it and throws PreferencesStoreError when it could not (memory keeps the new value).
    QCoro::Task<void> writeString(const QString &key, const QString &value);
    /// Removes `key` from memory at once; the task completes as writeString()'s does.
    QCoro::Task<void> writeRemoval(const QString &key);

signals:
    /// The value under `key` changed or went (emitted after the memory changed).
    void valueChanged(const QString &key);

private:
    std::shared_ptr<PreferencesStore> m_store;
    PreferenceMap m_values;
};

/// The process's one cache, installed by the start-up once it has loaded; throws
/// PreferencesCacheError before that.
std::shared_ptr<PreferencesCache> preferencesCache();
/// Whether the process's cache has been installed.
bool hasPreferencesCache();
/// Installs the process's cache; a second installation throws PreferencesCacheError.
void setPreferencesCache(std::shared_ptr<PreferencesCache> cache);

}  // namespace dorvo::shell
