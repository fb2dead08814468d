#pragma once

#include "dorvo/state/notifier.h"
#include "dorvo/state/provider_base.h"
#include "dorvo/state/providers.h"

#include <memory>
#include <utility>

namespace dorvo::state {

/// A family of providers of kind P, one member per key (an id or a small record with == and a
/// std::hash or qHash). Declare families once, as globals or statics: a member's identity is the
/// family object plus the key.
template <typename P, typename K>
class Family {
public:
    using Member = P;
    using KeyType = K;
    using Builder = typename P::template FamilyBuilder<K>;

    /// A family named `name` whose members `builder` builds from their key.
    Family(QString name, Builder builder, Lifetime lifetime = Lifetime::AutoDispose)
        : m_name(std::move(name)), m_builder(std::move(builder)), m_lifetime(lifetime)
    {
    }
    /// A family whose builder comes from the member kind (notifiers constructed from their key).
    explicit Family(QString name, Lifetime lifetime = Lifetime::AutoDispose)
        requires requires { P::template defaultFamilyBuilder<K>(); }
        : Family(std::move(name), P::template defaultFamilyBuilder<K>(), lifetime)
    {
    }
    Family(const Family &) = delete;
    Family &operator=(const Family &) = delete;

    /// The member for `key`.
    P operator()(K key) const { return member(m_builder, std::move(key)); }
    /// The family's name.
    const QString &name() const { return m_name; }
    /// Marks this type as a family (for Ref::invalidate and Container::invalidateFamily).
    constexpr bool isFamily() const { return true; }

    /// Replaces the builder of every member in a container.
    Override overrideWith(Builder builder) const
    {
        return Override::forFamily(this, [this, builder](const ProviderBase &original) {
            const auto &key = static_cast<const detail::Key<K> &>(*original.id().key()).value;
            return member(builder, key).createElement();
        });
    }

private:
    P member(const Builder &builder, K key) const
    {
        auto id = std::make_shared<const detail::Key<K>>(key);
        QString name = m_name + QLatin1Char('(') + id->text() + QLatin1Char(')');
        return P(std::move(name), P::template bindKey<K>(builder, key), m_lifetime, ProviderId(this, std::move(id)));
    }

    QString m_name;
    Builder m_builder;
    Lifetime m_lifetime;
};

template <typename T, typename K>
using ProviderFamily = Family<Provider<T>, K>;
template <typename T, typename K>
using FutureProviderFamily = Family<FutureProvider<T>, K>;
template <typename T, typename K>
using StreamProviderFamily = Family<StreamProvider<T>, K>;
template <typename N, typename K>
using NotifierProviderFamily = Family<NotifierProvider<N>, K>;

}  // namespace dorvo::state
