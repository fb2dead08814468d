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

/// The platform's preferences store could not be read.
class PreferencesStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The platform's key-value preferences store. Writes are started and not awaited: their
/// outcome only matters to the log, because the cache in front of the store already holds the value.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;
    /// Every key with its value; throws PreferencesStoreError when the store cannot be read.
    virtual QCoro::Task<PreferenceMap> getAll() = 0;
    /// Starts storing a text under `key`.
    virtual void setString(const QString &key, const QString &value) = 0;
    /// Starts storing a number under `key`.
    virtual void setDouble(const QString &key, double value) = 0;
    /// Starts removing `key`.
    virtual void remove(const QString &key) = 0;
};

}  // namespace dorvo::shell
