#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace dorvo::oidc {

/// A key-value store for secrets (the desktop's keyring behind the secure-storage channel).
class SecureStore {
public:
    virtual ~SecureStore() = default;
    /// The value under `key`, or none.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    /// Removes `key`; removing a missing key is no error.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

/// A store that keeps its values in memory (tests).
class MemorySecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    /// The values as they stand now.
    const QHash<QString, QString> &values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};

/// The store behind the secure-storage channel of the host ("ai.dorvo/secure_storage").
std::shared_ptr<SecureStore> createChannelSecureStore();

}  // namespace dorvo::oidc
