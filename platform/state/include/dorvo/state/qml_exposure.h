#pragma once

#include "dorvo/state/container.h"
#include "dorvo/state/family.h"
#include "dorvo/state/notifier.h"

#include <QVariant>

#include <functional>

namespace dorvo::state {

/// Lets QML's ProviderHandle hold `provider` by its name and bind to its notifier.
template <typename N>
void exposeToQml(Container &container, const NotifierProvider<N> &provider)
{
    const auto *exposed = &provider;
    container.exposeToQml(provider.name(), [exposed](Container &owner, const QVariant &) {
        QmlHold held;
        held.subscription = owner.hold(*exposed);
        held.notifier = owner.read(*exposed);
        return held;
    });
}

/// Lets QML's ProviderHandle hold a member of `family` by the family's name and a key;
/// `toKey` turns QML's key into the family's key (by default QVariant::value<K>()).
template <typename N, typename K>
void exposeToQml(Container &container, const NotifierProviderFamily<N, K> &family,
                 std::function<K(const QVariant &)> toKey = [](const QVariant &key) { return key.value<K>(); })
{
    const auto *exposed = &family;
    container.exposeToQml(family.name(), [exposed, toKey](Container &owner, const QVariant &key) {
        const auto member = (*exposed)(toKey(key));
        QmlHold held;
        held.subscription = owner.hold(member);
        held.notifier = owner.read(member);
        return held;
    });
}

}  // namespace dorvo::state
