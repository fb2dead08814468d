#pragma once

#include <QCoroTask>
#include <QString>

#include <map>
#include <stdexcept>
#include <variant>

namespace dorvo::shell {

/// A stored preference: text or a number.
using PreferenceValue = std::variant<QString, double>;
/// Every stored preference by key.
using PreferenceMap = std::map<QString, PreferenceValue>;

/// The platform's preferences store could not be read or could not keep a write.
class PreferencesStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The platform's key-value preferences store. A write starts at once; its task completes when the
/// store has kept it (written and synced) and throws PreferencesStoreError when it could not.
/// Most callers drop the task, because the cache in front of the store already holds the value;
/// the write still runs to its end. Those that promise the user a saved value await it.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;
    /// Every key with its value; throws PreferencesStoreError when the store cannot be read.
    virtual QCoro::Task<PreferenceMap> getAll() = 0;
    /// Stores a text under `key`.
    virtual QCoro::Task<void> setString(const QString &key, const QString &value) = 0;
    /// Stores a number under `key`.
    virtual QCoro::Task<void> setDouble(const QString &key, double value) = 0;
    /// Removes `key`.
    virtual QCoro::Task<void> remove(const QString &key) = 0;
};

}  // namespace dorvo::shell
