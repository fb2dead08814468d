#pragma once

#include "dorvo/state/alive_token.h"
#include "dorvo/state/container.h"
#include "dorvo/state/element.h"
#include "dorvo/state/errors.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace dorvo::state {

/// What a builder (and a notifier) uses to reach other providers. A Ref belongs to one build:
/// what it watches is dropped when that build is replaced or disposed, and using it afterwards
/// throws DisposedError (check mounted() after a co_await).
class Ref {
public:
    explicit Ref(std::shared_ptr<detail::BuildScope> scope = {}) : m_scope(std::move(scope)) {}

    /// Reads the provider and rebuilds this one when its value changes.
    template <typename P>
    typename P::Value watch(const P &provider)
    {
        auto element = live().container->acquireForBuild(provider);
        std::weak_ptr<ElementBase> self = live().element;
        depend(element, [self] {
            if (auto me = self.lock())
                me->markDirty();
        });
        return static_cast<typename P::Element &>(*element).value();
    }

    /// Reads one part of the provider (`select(value)`) and rebuilds this one only when that part
    /// changes (by ==), not when another part does.
    template <typename P, typename Select>
    auto watch(const P &provider, Select select)
        -> std::remove_cvref_t<std::invoke_result_t<Select, const typename P::Value &>>
    {
        using Part = std::remove_cvref_t<std::invoke_result_t<Select, const typename P::Value &>>;
        auto element = live().container->acquireForBuild(provider);
        auto *typed = static_cast<typename P::Element *>(element.get());
        auto last = std::make_shared<std::optional<Part>>();
        std::weak_ptr<ElementBase> self = live().element;
        std::weak_ptr<ElementBase> source = element;
        depend(element, [self, source, select, last] {
            auto me = self.lock();
            auto from = source.lock();
            if (!me || !from)
                return;
            try {
                Part now = select(static_cast<typename P::Element &>(*from).value());
                if (*last && **last == now)
                    return;
                *last = std::move(now);
            } catch (...) {
                // The source failed: rebuild so the failure reaches this provider.
            }
            me->markDirty();
        });
        last->emplace(select(typed->value()));
        return **last;
    }

    /// Reads the provider's current value without watching it (for operations, not for builds).
    template <typename P>
    typename P::Value read(const P &provider)
    {
        auto element = live().container->acquireForBuild(provider);
        return static_cast<typename P::Element &>(*element).value();
    }

    /// Calls `onChange` with each new value of the provider while this build lives; no rebuild.
    template <typename P>
    void listen(const P &provider, std::function<void(const typename P::Value &)> onChange)
    {
        auto element = live().container->acquireForBuild(provider);
        std::weak_ptr<ElementBase> source = element;
        depend(element, [source, onChange] {
            auto from = source.lock();
            if (!from)
                return;
            try {
                const auto value = static_cast<typename P::Element &>(*from).value();
                onChange(value);
            } catch (...) {
                // No value to report while the source has failed.
            }
        });
    }

    /// Waits for an asynchronous provider's current build and returns its value.
    template <typename P>
    auto future(const P &provider) { return live().container->future(provider); }

    /// Rebuilds another provider before its next read.
    void invalidate(const ProviderBase &provider) { live().container->invalidate(provider); }
    /// Invalidates every live member of a family.
    template <typename F>
        requires requires(const F &f) { f.isFamily(); }
    void invalidate(const F &family)
    {
        live().container->invalidateFamily(&family);
    }
    /// Rebuilds this provider (its current build's dispose callbacks run first).
    void invalidateSelf();
    /// Runs `callback` when this build is replaced or the provider is disposed.
    void onDispose(std::function<void()> callback);
    /// Keeps this provider alive until the link is closed (or the provider is disposed).
    [[nodiscard]] KeepAliveLink keepAlive();
    /// True while this build is the provider's current one.
    bool mounted() const { return m_scope && *m_scope->alive; }
    /// A token that turns false when this build ends.
    AliveToken aliveToken() const { return m_scope ? AliveToken(m_scope->alive) : AliveToken(); }
    /// The container this build runs in.
    Container &container() const { return *live().container; }

private:
    detail::BuildScope &live() const;
    void depend(const std::shared_ptr<ElementBase> &element, std::function<void()> onChange);

    std::shared_ptr<detail::BuildScope> m_scope;
};

}  // namespace dorvo::state
