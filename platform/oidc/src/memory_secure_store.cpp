/*
 * Answers from m_values in memory without suspending: a missing key reads as none, a write
 * replaces the earlier value and removing an absent key changes nothing.
 */
#include "dorvo/oidc/secure_store.h"

namespace dorvo::oidc {

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    const auto found = m_values.constFind(key);
    co_return found == m_values.cend() ? std::nullopt : std::optional<QString>(*found);
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value)
{
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key)
{
    m_values.remove(key);
    co_return;
}

}  // namespace dorvo::oidc
