#pragma once

#include "dorvo/state/element.h"
#include "dorvo/state/errors.h"

#include <concepts>
#include <optional>
#include <utility>

namespace dorvo::state {

/// An element that holds a value of type V and tells its listeners only when it really changes.
template <typename V>
class ValueElement : public ElementBase {
public:
    /// The current value; rethrows the failure of the last build.
    const V &value() const
    {
        rethrowIfFailed();
        if (!m_value)
            throw StateError("provider has no value: " + name().toStdString());
        return *m_value;
    }
    /// The current value without rethrowing, or none.
    const std::optional<V> &current() const { return m_value; }

    /// Replaces the value; listeners hear of it only when it differs by ==.
    void setValue(V value)
    {
        if constexpr (std::equality_comparable<V>) {
            if (!mustAnnounce() && m_value && *m_value == value)
                return;
        }
        m_value = std::move(value);
        notifyListeners();
    }

private:
    std::optional<V> m_value;
};

}  // namespace dorvo::state
