/*
 * Turns a name, a key and a container set from QML into one hold and its notifier. Every setter
 * ends in reacquire(), which waits for componentComplete(), so the initial properties lead to one
 * hold instead of one per property.
 */
#include "provider_handle.h"

#include <QQmlEngine>

#include <exception>

namespace dorvo::state {

ProviderHandle::ProviderHandle(QObject *parent) : QObject(parent) {}

ProviderHandle::~ProviderHandle() = default;

void ProviderHandle::setProvider(const QString &provider)
{
    if (m_provider == provider)
        return;
    m_provider = provider;
    emit providerChanged();
    reacquire();
}

void ProviderHandle::setKey(const QVariant &key)
{
    if (m_key == key)
        return;
    m_key = key;
    emit keyChanged();
    reacquire();
}

void ProviderHandle::setContainer(QObject *container)
{
    if (m_container == container)
        return;
    m_container = container;
    emit containerChanged();
    reacquire();
}

void ProviderHandle::componentComplete()
{
    m_complete = true;
    reacquire();
}

void ProviderHandle::reacquire()
{
    if (!m_complete)
        return;
    // A container that was destroyed, or an object of another type, falls back to the engine's
    // container just like an unset one.
    auto *container = qobject_cast<Container *>(m_container.data());
    if (!container)
        container = Container::forEngine(qmlEngine(this));

    // Take the new hold before letting go of the old one: the same member held again stays.
    QmlHold held;
    QString error;
    if (!container) {
        // An empty provider name is no error: it falls through both branches, which drops the old
        // hold and leaves notifier and error empty.
        error = QStringLiteral("no state container");
    } else if (!m_provider.isEmpty()) {
        try {
            held = container->holdForQml(m_provider, m_key);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
    }
    // After a failure this assigns an empty hold, so the view does not stay on the former
    // provider.
    m_hold = std::move(held.subscription);
    if (held.notifier)
        QQmlEngine::setObjectOwnership(held.notifier, QQmlEngine::CppOwnership);
    setError(error);
    // The hold and error are already in place when notifierChanged goes out, so its handlers see a
    // matching state.
    if (m_notifier != held.notifier) {
        m_notifier = held.notifier;
        emit notifierChanged();
    }
}

void ProviderHandle::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

}  // namespace dorvo::state
