#pragma once

#include "dorvo/state/element.h"
#include "dorvo/state/errors.h"
#include "dorvo/state/provider_base.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QQmlEngine;

namespace dorvo::state {

/// The app-wide state container: it creates providers lazily, keys family members by their key,
/// rebuilds dependents when what they watch changes and disposes auto-dispose providers on the
/// turn after their last holder let go. A test builds a fresh container with overrides.
class Container : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    /// A container whose providers are replaced as `overrides` say.
    explicit Container(std::vector<Override> overrides = {}, QObject *parent = nullptr);
    /// Disposes every provider; waiting operations find them disposed.
    ~Container() override;

    /// The current value, building the provider if needed; no hold is taken.
    template <typename P>
    typename P::Value read(const P &provider)
    {
        auto element = acquire(provider);
        return static_cast<typename P::Element &>(*element).value();
    }

    /// Holds the provider and calls `onChange` with each new value (once at once if asked).
    template <typename P>
    [[nodiscard]] Subscription listen(const P &provider, std::function<void(const typename P::Value &)> onChange,
                                      bool fireImmediately = false)
    {
        auto element = acquire(provider);
        auto *typed = static_cast<typename P::Element *>(element.get());
        std::weak_ptr<ElementBase> weak = element;
        auto id = element->addListener([weak, onChange] {
            if (auto alive = weak.lock(); alive && !alive->isDisposed())
                notifyValue<P>(*alive, onChange);
        });
        if (fireImmediately)
            notifyValue<P>(*typed, onChange);
        return Subscription(element, id);
    }

    /// Holds the provider without a callback (what a view does while it shows it).
    [[nodiscard]] Subscription hold(const ProviderBase &provider);

    /// Waits for an asynchronous provider's current build and returns its value (or throws).
    template <typename P>
    auto future(const P &provider) -> QCoro::Task<typename P::Value::ValueType>
    {
        auto element = acquire(provider);
        return awaitSettled<P>(element, hold(provider));
    }

    /// Rebuilds the provider before its next read (on the next turn if something holds it).
    void invalidate(const ProviderBase &provider);
    /// Invalidates every live member of a family.
    template <typename F>
        requires requires(const F &f) { f.isFamily(); }
    void invalidate(const F &family)
    {
        invalidateFamily(&family);
    }
    /// Invalidates every live member of the family at `family`.
    void invalidateFamily(const void *family);
    /// True while the provider has a live element (for diagnostics and tests).
    bool exists(const ProviderBase &provider) const;

    /// Makes `container` the one that the QML handles in `engine` use when they name none.
    static void setForEngine(QQmlEngine &engine, Container *container);
    /// The container set for `engine`, or null.
    static Container *forEngine(QQmlEngine *engine);

    /// The live element of `provider`, created and built when missing and rebuilt when dirty. An
    /// element in the middle of its build is handed out as it stands: its notifier tells views
    /// of the new state from inside the build, and a view made in answer may subscribe at once.
    std::shared_ptr<ElementBase> acquire(const ProviderBase &provider);
    /// `acquire` for a builder (a `Ref`): reaching an element whose build is running is a cycle.
    std::shared_ptr<ElementBase> acquireForBuild(const ProviderBase &provider);
    /// Called by an element whose last hold went: checks on the next turn whether to dispose it.
    void scheduleDisposeCheck(const std::shared_ptr<ElementBase> &element);
    /// Called by a dirty element: rebuilds it on the next turn if something holds it.
    void scheduleRebuild(const std::shared_ptr<ElementBase> &element);
    /// The elements whose builders run right now, outermost first.
    std::vector<ElementBase *> &buildStack() { return m_buildStack; }

private:
    template <typename P, typename Element>
    static void notifyValue(Element &element, const std::function<void(const typename P::Value &)> &onChange)
    {
        try {
            const auto value = static_cast<typename P::Element &>(element).value();
            onChange(value);
        } catch (...) {
            // A failed build has no value to pass on; readers see the failure when they read.
        }
    }

    template <typename P>
    static auto awaitSettled(std::shared_ptr<ElementBase> element, [[maybe_unused]] Subscription hold)
        -> QCoro::Task<typename P::Value::ValueType>
    {
        auto *typed = static_cast<typename P::Element *>(element.get());
        for (;;) {
            if (element->isDisposed())
                throw DisposedError("provider disposed while awaited: " + element->name().toStdString());
            element->refreshIfDirty();
            const auto value = typed->value();
            if (!value.isLoading())
                co_return value.requireValue();
            auto waiters = element->waiters();
            co_await waiters->wait();
        }
    }

    std::shared_ptr<ElementBase> createElement(const ProviderBase &provider);
    void runDisposeChecks();
    void runRebuilds();
    void disposeElement(const std::shared_ptr<ElementBase> &element);
    std::string cycleText(const ElementBase &again) const;

    std::vector<Override> m_overrides;
    std::unordered_map<ProviderId, std::shared_ptr<ElementBase>, ProviderIdHash> m_elements;
    std::vector<std::weak_ptr<ElementBase>> m_disposeCandidates;
    std::vector<std::weak_ptr<ElementBase>> m_dirty;
    std::vector<ElementBase *> m_buildStack;
    bool m_disposeScheduled = false;
    bool m_rebuildScheduled = false;
    bool m_destroying = false;
};

}  // namespace dorvo::state
