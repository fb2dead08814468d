#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace dorvo::plugins {

/// The keyring calls the secure-storage plugin makes, one secret per key. Each call answers once
/// through its callback, possibly in a later turn of the event loop; a fake stands in for the
/// desktop's keyring in tests.
class KeychainBackend {
public:
    /// How a call ended.
    enum class Outcome {
        Done,         ///< the call succeeded (a read carries the value)
        NotFound,     ///< no secret under the key
        Unavailable,  ///< no keyring answers on this desktop
        Failed,       ///< the keyring answered with an error (`message` says which)
    };
    /// The answer to one call.
    struct Answer {
        Outcome outcome = Outcome::Done;
        QString value;
        QString message;
    };
    using Callback = std::function<void(const Answer &answer)>;

    virtual ~KeychainBackend() = default;
    /// Reads the secret under `key`.
    virtual void read(const QString &key, Callback done) = 0;
    /// Stores `value` under `key`, replacing an earlier one.
    virtual void write(const QString &key, const QString &value, Callback done) = 0;
    /// Removes the secret under `key`.
    virtual void remove(const QString &key, Callback done) = 0;
};

/// The desktop's keyring through qtkeychain, the secrets filed under `service`. Callbacks of calls
/// still running when the backend goes are dropped.
std::unique_ptr<KeychainBackend> createQtKeychainBackend(const QString &service);

}  // namespace dorvo::plugins
