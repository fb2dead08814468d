#pragma once

#include "dorvo/state/async_value.h"
#include "dorvo/state/provider_base.h"
#include "dorvo/state/ref.h"
#include "dorvo/state/value_element.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace dorvo::state {

namespace detail {

template <typename T>
class ComputedElement final : public ValueElement<T> {
public:
    explicit ComputedElement(std::function<T(Ref)> builder) : m_builder(std::move(builder)) {}

private:
    void performBuild(Ref ref) override { this->setValue(m_builder(std::move(ref))); }
    std::function<T(Ref)> m_builder;
};

/// Shared by future and stream elements: the value is an AsyncValue that keeps earlier data.
template <typename T>
class AsyncElement : public ValueElement<AsyncValue<T>> {
public:
    /// Delivers a result of build `generation`; results of replaced builds are dropped.
    void deliver(quint64 generation, std::optional<T> value, std::exception_ptr error)
    {
        if (this->isDisposed() || generation != this->generation())
            return;
        if (error)
            this->setValue(AsyncValue<T>::error(std::move(error), previous()));
        else
            this->setValue(AsyncValue<T>::data(std::move(*value)));
    }

protected:
    std::optional<T> previous() const
    {
        const auto &current = this->current();
        return current ? current->valueOrNull() : std::nullopt;
    }
};

template <typename T>
QCoro::Task<void> completeFuture(QCoro::Task<T> task, std::weak_ptr<ElementBase> target, quint64 generation)
{
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    if (auto element = target.lock())
        static_cast<AsyncElement<T> &>(*element).deliver(generation, std::move(value), std::move(error));
}

template <typename T>
class FutureElement final : public AsyncElement<T> {
public:
    explicit FutureElement(std::function<QCoro::Task<T>(Ref)> builder) : m_builder(std::move(builder)) {}

private:
    void performBuild(Ref ref) override
    {
        this->setValue(AsyncValue<T>::loading(this->previous()));
        // Started and left running: it reports through a weak pointer, so a disposed or
        // rebuilt element simply never hears from it.
        [[maybe_unused]] auto running =
            completeFuture<T>(m_builder(std::move(ref)), this->weak_from_this(), this->generation());
    }
    std::function<QCoro::Task<T>(Ref)> m_builder;
};

}  // namespace detail

/// Feeds a stream provider: each add() is the provider's new data, addError() its failure.
/// A sink of a replaced or disposed build does nothing.
template <typename T>
class StreamSink {
public:
    StreamSink(std::weak_ptr<ElementBase> element, quint64 generation)
        : m_element(std::move(element)), m_generation(generation)
    {
    }
    /// The stream's next value.
    void add(T value) const
    {
        if (auto element = m_element.lock())
            static_cast<detail::AsyncElement<T> &>(*element).deliver(m_generation, std::move(value), nullptr);
    }
    /// The stream failed.
    void addError(std::exception_ptr error) const
    {
        if (auto element = m_element.lock())
            static_cast<detail::AsyncElement<T> &>(*element).deliver(m_generation, std::nullopt, std::move(error));
    }

private:
    std::weak_ptr<ElementBase> m_element;
    quint64 m_generation;
};

namespace detail {

template <typename T>
class StreamElement final : public AsyncElement<T> {
public:
    explicit StreamElement(std::function<void(Ref, StreamSink<T>)> builder) : m_builder(std::move(builder)) {}

private:
    void performBuild(Ref ref) override
    {
        this->setValue(AsyncValue<T>::loading(this->previous()));
        m_builder(std::move(ref), StreamSink<T>(this->weak_from_this(), this->generation()));
    }
    std::function<void(Ref, StreamSink<T>)> m_builder;
};

}  // namespace detail

/// A provider computed synchronously from other providers: `T builder(Ref)`.
template <typename T>
class Provider : public detail::BuiltProvider<detail::ComputedElement<T>, std::function<T(Ref)>> {
    using Base = detail::BuiltProvider<detail::ComputedElement<T>, std::function<T(Ref)>>;

public:
    using Value = T;
    using Element = ValueElement<T>;
    template <typename K>
    using FamilyBuilder = std::function<T(Ref, const K &)>;

    /// Named `name` and built by `builder`; the form with a ProviderId makes a family member.
    using Base::Base;

    /// Replaces the provider by a fixed value in a container.
    Override overrideWithValue(T value) const
    {
        return this->overrideWith([value](Ref) { return value; });
    }
};

/// A provider whose value arrives later: `QCoro::Task<T> builder(Ref)`, seen as AsyncValue<T>.
/// The builder must be a free function or a lambda without captures, taking its arguments by value.
template <typename T>
class FutureProvider : public detail::BuiltProvider<detail::FutureElement<T>, std::function<QCoro::Task<T>(Ref)>> {
    using Base = detail::BuiltProvider<detail::FutureElement<T>, std::function<QCoro::Task<T>(Ref)>>;

public:
    using Value = AsyncValue<T>;
    using Element = detail::AsyncElement<T>;
    template <typename K>
    using FamilyBuilder = std::function<QCoro::Task<T>(Ref, K)>;

    /// Named `name` and built by `builder`; the form with a ProviderId makes a family member.
    using Base::Base;

    /// Replaces the provider by a value that is ready at once.
    Override overrideWithValue(T value) const
    {
        return this->overrideWith([value](Ref) { return readyTask(value); });
    }

private:
    static QCoro::Task<T> readyTask(T value) { co_return value; }
};

/// A provider fed by a stream: `void builder(Ref, StreamSink<T>)` connects a source (Qt signals)
/// to the sink and disconnects in ref.onDispose; seen as AsyncValue<T>.
template <typename T>
class StreamProvider
    : public detail::BuiltProvider<detail::StreamElement<T>, std::function<void(Ref, StreamSink<T>)>> {
    using Base = detail::BuiltProvider<detail::StreamElement<T>, std::function<void(Ref, StreamSink<T>)>>;

public:
    using Value = AsyncValue<T>;
    using Element = detail::AsyncElement<T>;
    template <typename K>
    using FamilyBuilder = std::function<void(Ref, StreamSink<T>, const K &)>;

    /// Named `name` and built by `builder`; the form with a ProviderId makes a family member.
    using Base::Base;
};

}  // namespace dorvo::state
