#pragma once

#include "dorvo/state/container.h"
#include "dorvo/state/family.h"
#include "dorvo/state/notifier.h"
#include "dorvo/state/providers.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

namespace dorvo::state {

/// What the typed QML handles share: a view's hold on one notifier provider (or family member) of
/// the app-wide container, taken once the element is complete and let go when it is destroyed.
/// A feature derives one QML element per notifier from NotifierHandle or NotifierFamilyHandle and
/// declares the typed `notifier` (and `key`) properties itself, so QML tooling sees the real type.
class HandleBase : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    /// The container to hold in; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// Why no hold could be taken (no container, a failed build), or empty.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit HandleBase(QObject *parent = nullptr);
    ~HandleBase() override;

    /// The container set on this handle, or null.
    Container *container() const { return m_container; }
    /// Sets the container and takes a new hold.
    void setContainer(Container *container);
    /// The last error text.
    QString error() const { return m_error; }

    /// Nothing to do before the properties are set.
    void classBegin() override {}
    /// Takes the first hold once all properties are set.
    void componentComplete() override;

signals:
    /// The held notifier changed.
    void notifierChanged();
    /// The family key changed (family handles only).
    void keyChanged();
    /// The container changed.
    void containerChanged();
    /// The error text changed.
    void errorChanged();

protected:
    /// A hold and the notifier it keeps alive.
    struct Held {
        Subscription hold;
        NotifierBase *notifier = nullptr;
    };
    /// Takes the hold this handle stands for, or none while it stands for nothing (no key yet).
    virtual std::optional<Held> take(Container &container) = 0;
    /// Takes the hold again (after a property it depends on changed).
    void reacquire();
    /// The held notifier, or null.
    NotifierBase *heldNotifier() const { return m_notifier; }

private:
    void setError(const QString &error);

    QPointer<Container> m_container;
    QPointer<NotifierBase> m_notifier;
    QString m_error;
    Subscription m_hold;
    bool m_complete = false;
};

/// The hold on one notifier provider. A feature's QML element (DORVO_QML_BASE lets the QML tools
/// see HandleBase's properties):
///   class ProfileHandle : public DORVO_QML_BASE(dorvo::state::HandleBase, NotifierHandle<ProfileNotifier>) {
///       Q_OBJECT
///       QML_ELEMENT
///       Q_PROPERTY(ProfileNotifier *notifier READ notifier NOTIFY notifierChanged)
///   public:
///       explicit ProfileHandle(QObject *parent = nullptr) : NotifierHandle(profileProvider, parent) {}
///   };
template <typename N>
class NotifierHandle : public HandleBase {
public:
    /// A handle of `provider`, which must outlive it (providers are globals or statics).
    explicit NotifierHandle(const NotifierProvider<N> &provider, QObject *parent = nullptr)
        : HandleBase(parent), m_provider(provider)
    {
    }
    /// The held notifier, or null while nothing is held.
    N *notifier() const { return static_cast<N *>(heldNotifier()); }

protected:
    std::optional<Held> take(Container &container) override
    {
        Held held{container.hold(m_provider), nullptr};
        held.notifier = container.read(m_provider);
        return held;
    }

private:
    const NotifierProvider<N> &m_provider;
};

/// The hold on the member of a notifier family for `key`; nothing is held until a key is set.
///   class ThreadHandle
///       : public DORVO_QML_BASE(dorvo::state::HandleBase, NotifierFamilyHandle<ThreadNotifier, QString>) {
///       Q_OBJECT
///       QML_ELEMENT
///       Q_PROPERTY(ThreadNotifier *notifier READ notifier NOTIFY notifierChanged)
///       Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
///   public:
///       explicit ThreadHandle(QObject *parent = nullptr) : NotifierFamilyHandle(threadFamily, parent) {}
///   };
template <typename N, typename K>
class NotifierFamilyHandle : public HandleBase {
public:
    /// A handle of a member of `family`, which must outlive it.
    explicit NotifierFamilyHandle(const NotifierProviderFamily<N, K> &family, QObject *parent = nullptr)
        : HandleBase(parent), m_family(family)
    {
    }
    /// The held notifier, or null while nothing is held.
    N *notifier() const { return static_cast<N *>(heldNotifier()); }
    /// The key of the held member (a default key before one is set).
    K key() const { return m_key.value_or(K{}); }
    /// Holds the member for `key` (before letting go of the previous one).
    void setKey(const K &key)
    {
        // Compared by hand: with an optional key type, `m_key == key` also holds when nothing is
        // held yet and the key is the empty one, so the empty key was never taken.
        if (m_key.has_value() && *m_key == key)
            return;
        m_key = key;
        emit keyChanged();
        reacquire();
    }

protected:
    std::optional<Held> take(Container &container) override
    {
        if (!m_key)
            return std::nullopt;
        const auto member = m_family(*m_key);
        Held held{container.hold(member), nullptr};
        held.notifier = container.read(member);
        return held;
    }

private:
    const NotifierProviderFamily<N, K> &m_family;
    std::optional<K> m_key;
};

}  // namespace dorvo::state
