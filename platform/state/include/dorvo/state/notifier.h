#pragma once

#include "dorvo/state/alive_token.h"
#include "dorvo/state/async_value.h"
#include "dorvo/state/element.h"
#include "dorvo/state/provider_base.h"
#include "dorvo/state/qml_base.h"
#include "dorvo/state/ref.h"
#include "dorvo/state/value_element.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <concepts>
#include <functional>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace dorvo::state {

template <typename N>
class NotifierElement;

/// A notifier: a QObject that holds a piece of state, exposes it to views as properties and
/// offers operations. It lives as long as its provider; a rebuild keeps the object and runs
/// onBuild() again. Change signals fire only when a value really changes.
class NotifierBase : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit NotifierBase(QObject *parent = nullptr);
    ~NotifierBase() override;

    /// True while the notifier belongs to a live provider.
    bool mounted() const { return *m_alive; }
    /// Turns false when the notifier is disposed: copy it before a co_await, check it after.
    AliveToken aliveToken() const { return AliveToken(m_alive); }

    /// Rebuilds the notifier's provider (what a view's retry does).
    Q_INVOKABLE void invalidate();

signals:
    /// Emitted after every real change of the notifier's state (any of its properties).
    void stateChanged();

protected:
    /// The ref of the current build (watch, read, invalidate, keepAlive); throws once disposed.
    /// For operations: a load uses the ref it is given, which ends with its own build.
    Ref &ref();
    /// Called when the provider is built and on every rebuild; sets the initial state.
    virtual void onBuild() {}

    /// Assigns `field` and emits `signal` and stateChanged() only when the value differs by ==.
    template <typename Obj, typename V>
    bool assign(V &field, V value, void (Obj::*signal)())
    {
        if (field == value)
            return false;
        field = std::move(value);
        (static_cast<Obj *>(this)->*signal)();
        emit stateChanged();
        return true;
    }
    /// Emits `signal` when a field of a replaced state changed (for per-field property signals).
    template <typename Obj, typename V>
    void emitIfChanged(const V &before, const V &after, void (Obj::*signal)())
    {
        if (!(before == after))
            (static_cast<Obj *>(this)->*signal)();
    }
    /// Coroutines waiting for this notifier's next change.
    detail::Waiters &waiters() { return *m_waiters; }
    /// The shared handle of the waiters, for coroutines that may outlive the notifier.
    std::shared_ptr<detail::Waiters> sharedWaiters() const { return m_waiters; }

private:
    template <typename N>
    friend class NotifierElement;

    void mount(Ref ref);
    void unmount();

    Ref m_ref;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(false);
    std::shared_ptr<detail::Waiters> m_waiters = std::make_shared<detail::Waiters>();
};

/// What views of an asynchronous notifier bind to, whatever its value type. (The base is written
/// fully qualified: the QML type registrar resolves base classes by their qualified name only.)
class AsyncNotifierBase : public dorvo::state::NotifierBase {
    Q_OBJECT
    QML_ANONYMOUS
    /// True while a build runs (also while earlier data is shown).
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    /// True when there is data (current, or kept from before).
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY stateChanged)
    /// True when the last build failed.
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    /// The failure's text, or empty.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)

public:
    using NotifierBase::NotifierBase;
    /// True while a build runs.
    virtual bool isLoading() const = 0;
    /// True when there is data.
    virtual bool hasValue() const = 0;
    /// True when the last build failed.
    virtual bool hasError() const = 0;
    /// The failure's text, or empty.
    virtual QString errorMessage() const = 0;
};

/// A notifier whose state is one value S (a value class). setState() announces only real changes;
/// a subclass maps state fields to Q_PROPERTYs and emits their signals in stateUpdated().
template <typename S, typename Base = NotifierBase>
class Notifier : public Base {
public:
    using Base::Base;

    /// The current state.
    const S &state() const { return m_state; }

protected:
    /// Returns the state a (re)build starts from.
    virtual S build() = 0;
    /// Called after the state changed, with the state before; emit per-field signals here.
    virtual void stateUpdated(const S &previous) { Q_UNUSED(previous); }

    /// Replaces the state; nothing happens when it is equal to the current one.
    bool setState(S state)
    {
        if constexpr (std::equality_comparable<S>) {
            if (m_state == state)
                return false;
        }
        S previous = std::exchange(m_state, std::move(state));
        stateUpdated(previous);
        emit this->stateChanged();
        this->waiters().wakeAll();
        return true;
    }

private:
    void onBuild() final { setState(build()); }
    S m_state{};
};

/// A notifier whose state arrives later: build() is a coroutine, the state an AsyncValue<T> that
/// keeps the earlier data while a rebuild loads.
template <typename T>
class AsyncNotifier : public Notifier<AsyncValue<T>, AsyncNotifierBase> {
public:
    using Notifier<AsyncValue<T>, AsyncNotifierBase>::Notifier;

    /// True while a build runs.
    bool isLoading() const override { return this->state().isLoading(); }
    /// True when there is data.
    bool hasValue() const override { return this->state().hasValue(); }
    /// True when the last build failed.
    bool hasError() const override { return this->state().hasError(); }
    /// The failure's text, or empty.
    QString errorMessage() const override { return this->state().errorMessage(); }

    /// Waits until the current build has settled; its value, or its failure thrown.
    QCoro::Task<T> future()
    {
        const AliveToken alive = this->aliveToken();
        const auto waiters = this->sharedWaiters();
        for (;;) {
            if (!alive)
                throw DisposedError("notifier disposed while awaited");
            if (!this->state().isLoading())
                co_return this->state().requireValue();
            co_await waiters->wait();
        }
    }

protected:
    /// Loads the value; runs on creation and on every rebuild. `ref` belongs to this build alone:
    /// after a co_await, `ref.mounted()` is false once the build was replaced or disposed, and the
    /// ref then refuses every call (DisposedError), so a stale load can neither watch for the new
    /// build nor register disposers in it. Its result is dropped as well. Use `ref`, not ref().
    virtual QCoro::Task<T> load(Ref ref) = 0;
    /// Sets data as the new state (for operations; a load returns its value instead).
    void setData(T value) { this->setState(AsyncValue<T>::data(std::move(value))); }

private:
    AsyncValue<T> build() final
    {
        Ref own = this->ref();
        const AliveToken build = own.aliveToken();
        // Left running; it checks this build's token before it touches state.
        [[maybe_unused]] auto running = complete(load(std::move(own)), build);
        return m_settled ? this->state() : this->state().toLoading();
    }

    QCoro::Task<void> complete(QCoro::Task<T> task, AliveToken build)
    {
        m_settled = false;
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        // The build's token covers both a rebuild and the notifier's disposal; `this` is only
        // touched while it is true.
        if (!build)
            co_return;
        m_settled = true;
        if (error)
            this->setState(AsyncValue<T>::error(error, this->state().valueOrNull()));
        else
            this->setState(AsyncValue<T>::data(std::move(*value)));
    }

    bool m_settled = false;
};

/// The element of a notifier provider: its value is the notifier object, and its listeners hear
/// of every real change of the notifier's state.
template <typename N>
class NotifierElement final : public ValueElement<N *> {
public:
    explicit NotifierElement(std::function<std::unique_ptr<N>(Ref)> factory) : m_factory(std::move(factory)) {}

private:
    void performBuild(Ref ref) override
    {
        if (!m_notifier) {
            m_notifier = m_factory(ref);
            std::weak_ptr<ElementBase> weak = this->weak_from_this();
            QObject::connect(m_notifier.get(), &NotifierBase::stateChanged, m_notifier.get(), [weak] {
                if (auto element = weak.lock())
                    element->notifyListeners();
            });
            this->setValue(m_notifier.get());
        }
        NotifierBase &base = *m_notifier;
        base.mount(std::move(ref));
        base.onBuild();
    }

    void performDispose() override
    {
        if (!m_notifier)
            return;
        static_cast<NotifierBase &>(*m_notifier).unmount();
        QObject::disconnect(m_notifier.get(), nullptr, nullptr, nullptr);
        // Deleted on a later turn: the notifier may be disposed from inside one of its own calls.
        m_notifier.release()->deleteLater();
    }

    std::function<std::unique_ptr<N>(Ref)> m_factory;
    std::unique_ptr<N> m_notifier;
};

/// A provider of a notifier N (a NotifierBase subclass); `Value` is N*, and a watcher is rebuilt
/// on every real change of N's state (or only of one part, with Ref::watch(provider, select)).
template <typename N>
class NotifierProvider : public detail::BuiltProvider<NotifierElement<N>, std::function<std::unique_ptr<N>(Ref)>> {
    using Base = detail::BuiltProvider<NotifierElement<N>, std::function<std::unique_ptr<N>(Ref)>>;

public:
    using Value = N *;
    using Element = ValueElement<N *>;
    using Builder = typename Base::Builder;
    template <typename K>
    using FamilyBuilder = std::function<std::unique_ptr<N>(Ref, const K &)>;

    /// A family member (used by Family).
    using Base::Base;
    /// A notifier provider named `name`; `factory` only constructs (state comes from onBuild()).
    explicit NotifierProvider(QString name, Builder factory = [](Ref) { return std::make_unique<N>(); },
                              Lifetime lifetime = Lifetime::AutoDispose)
        : Base(std::move(name), std::move(factory), lifetime)
    {
    }

    /// The default family factory: N constructed from its key.
    template <typename K>
    static FamilyBuilder<K> defaultFamilyBuilder()
        requires std::constructible_from<N, const K &>
    {
        return [](Ref, const K &key) { return std::make_unique<N>(key); };
    }
};

}  // namespace dorvo::state
