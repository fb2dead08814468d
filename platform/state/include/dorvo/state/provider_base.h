#pragma once

#include <QDebug>
#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

namespace dorvo::state {

class Container;
class ElementBase;

/// Whether a provider is disposed once nothing holds it, or lives as long as its container.
enum class Lifetime { AutoDispose, KeepAlive };

namespace detail {

/// A family key with its type erased, so members of every family share one map in the container.
class KeyBase {
public:
    virtual ~KeyBase() = default;
    virtual bool equals(const KeyBase &other) const = 0;
    virtual std::size_t hash() const = 0;
    virtual QString text() const = 0;
};

template <typename K>
std::size_t hashKey(const K &key)
{
    if constexpr (requires { std::hash<K>{}(key); })
        return std::hash<K>{}(key);
    else
        return static_cast<std::size_t>(qHash(key));
}

template <typename K>
class Key final : public KeyBase {
public:
    explicit Key(K value) : value(std::move(value)) {}

    bool equals(const KeyBase &other) const override
    {
        const auto *same = dynamic_cast<const Key<K> *>(&other);
        return same && same->value == value;
    }
    std::size_t hash() const override { return hashKey(value); }
    QString text() const override
    {
        if constexpr (requires(QDebug d) { d << value; }) {
            QString out;
            QDebug(&out).noquote().nospace() << value;
            return out;
        } else {
            return QStringLiteral("…");
        }
    }

    const K value;
};

}  // namespace detail

/// Identity of a provider inside a container: a provider object, or a family and one of its keys.
class ProviderId {
public:
    explicit ProviderId(const void *origin, std::shared_ptr<const detail::KeyBase> key = {})
        : m_origin(origin), m_key(std::move(key))
    {
    }

    /// The provider, or the family for a family member.
    const void *origin() const { return m_origin; }
    /// The family key, or null for a provider outside a family.
    const detail::KeyBase *key() const { return m_key.get(); }
    /// Hash over origin and key.
    std::size_t hash() const
    {
        const auto base = std::hash<const void *>{}(m_origin);
        return m_key ? base ^ (m_key->hash() + 0x9e3779b9u + (base << 6) + (base >> 2)) : base;
    }
    bool operator==(const ProviderId &other) const
    {
        if (m_origin != other.m_origin || bool(m_key) != bool(other.m_key))
            return false;
        return !m_key || m_key->equals(*other.m_key);
    }

private:
    const void *m_origin;
    std::shared_ptr<const detail::KeyBase> m_key;
};

struct ProviderIdHash {
    std::size_t operator()(const ProviderId &id) const { return id.hash(); }
};

/// What every provider has: a name, a lifetime, an identity and a way to create its element.
/// Providers are declared once (as globals or statics); a copy keeps the identity of its original.
class ProviderBase {
public:
    virtual ~ProviderBase() = default;

    /// The provider's name ("authProvider"), with the key for a family member.
    const QString &name() const { return m_name; }
    /// AutoDispose or KeepAlive.
    Lifetime lifetime() const { return m_lifetime; }
    /// The identity the container keys its element by.
    const ProviderId &id() const { return m_id; }
    /// The family this provider is a member of, or null.
    const void *family() const { return m_id.key() ? m_id.origin() : nullptr; }
    /// A new, unbuilt element that runs this provider's builder.
    virtual std::shared_ptr<ElementBase> createElement() const = 0;

protected:
    ProviderBase(QString name, Lifetime lifetime) : m_name(std::move(name)), m_lifetime(lifetime), m_id(this) {}
    ProviderBase(QString name, Lifetime lifetime, ProviderId id)
        : m_name(std::move(name)), m_lifetime(lifetime), m_id(std::move(id))
    {
    }
    ProviderBase(const ProviderBase &) = default;
    ProviderBase &operator=(const ProviderBase &) = delete;

private:
    QString m_name;
    Lifetime m_lifetime;
    ProviderId m_id;
};

/// Replaces a provider (or every member of a family) in one container, e.g. with a fake in a test.
class Override {
public:
    /// Creates the replacing element for the original provider (a member, for a family override).
    using Factory = std::function<std::shared_ptr<ElementBase>(const ProviderBase &original)>;

    /// An override of one provider or one family member.
    static Override forProvider(const ProviderBase &target, Factory factory)
    {
        return Override(target.id(), false, std::move(factory));
    }
    /// An override of every member of the family at `family`.
    static Override forFamily(const void *family, Factory factory)
    {
        return Override(ProviderId(family), true, std::move(factory));
    }

    /// The provider or family that is replaced.
    const ProviderId &target() const { return m_target; }
    /// True when the override covers a whole family.
    bool coversFamily() const { return m_family; }
    /// Creates the replacing element.
    std::shared_ptr<ElementBase> create(const ProviderBase &original) const { return m_factory(original); }

private:
    Override(ProviderId target, bool family, Factory factory)
        : m_target(std::move(target)), m_family(family), m_factory(std::move(factory))
    {
    }

    ProviderId m_target;
    bool m_family;
    Factory m_factory;
};

namespace detail {

/// What the provider kinds share: a builder of type B that each of their elements (of type E) runs.
/// The kinds differ only in E and B, and in their own conveniences (overrideWithValue).
template <typename E, typename B>
class BuiltProvider : public ProviderBase {
public:
    using Builder = B;

    /// A provider named `name` built by `builder`.
    BuiltProvider(QString name, Builder builder, Lifetime lifetime = Lifetime::AutoDispose)
        : ProviderBase(std::move(name), lifetime), m_builder(std::move(builder))
    {
    }
    /// A family member (used by Family).
    BuiltProvider(QString name, Builder builder, Lifetime lifetime, ProviderId id)
        : ProviderBase(std::move(name), lifetime, std::move(id)), m_builder(std::move(builder))
    {
    }

    /// A new, unbuilt element running this provider's builder.
    std::shared_ptr<ElementBase> createElement() const override { return std::make_shared<E>(m_builder); }
    /// Replaces the builder in a container (for a notifier provider: the notifier, e.g. by a fake).
    Override overrideWith(Builder builder) const
    {
        return Override::forProvider(*this, [builder](const ProviderBase &) -> std::shared_ptr<ElementBase> {
            return std::make_shared<E>(builder);
        });
    }
    /// Binds a family's builder to one key, which it receives after its other arguments.
    template <typename K, typename KeyedBuilder>
    static Builder bindKey(KeyedBuilder builder, K key)
    {
        return [builder, key](auto... args) { return builder(std::move(args)..., key); };
    }

private:
    Builder m_builder;
};

}  // namespace detail

}  // namespace dorvo::state
