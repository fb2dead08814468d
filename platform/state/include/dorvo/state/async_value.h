#pragma once

#include "dorvo/state/errors.h"

#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace dorvo::state {

/// A value that arrives later: loading, data or error. Loading and error keep the last data, so a
/// view can go on showing it while a reload runs or after a reload failed.
template <typename T>
class AsyncValue {
public:
    using ValueType = T;
    enum class Status { Loading, Data, Error };

    /// Loading; `previous` is the data of the last build, if any.
    static AsyncValue loading(std::optional<T> previous = std::nullopt)
    {
        return AsyncValue(Status::Loading, std::move(previous), nullptr);
    }
    /// Finished with a value.
    static AsyncValue data(T value) { return AsyncValue(Status::Data, std::move(value), nullptr); }
    /// Failed; `previous` is the data of the last build, if any.
    static AsyncValue error(std::exception_ptr error, std::optional<T> previous = std::nullopt)
    {
        return AsyncValue(Status::Error, std::move(previous), std::move(error));
    }

    AsyncValue() = default;

    /// Which of the three states this is.
    Status status() const { return m_status; }
    /// True while a build runs (also when earlier data is kept).
    bool isLoading() const { return m_status == Status::Loading; }
    /// True while loading again with the earlier data kept.
    bool isReloading() const { return isLoading() && hasValue(); }
    /// True when the last build failed.
    bool hasError() const { return m_status == Status::Error; }
    /// True when there is data: the current value, or the earlier one while loading or failed.
    bool hasValue() const { return m_value.has_value(); }
    /// The data (current or earlier), or none.
    const std::optional<T> &valueOrNull() const { return m_value; }
    /// The failure of the last build, or null.
    std::exception_ptr error() const { return m_error; }

    /// The data; rethrows the failure, or throws NotReadyError while loading without data.
    const T &requireValue() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
        if (!m_value)
            throw NotReadyError("value is still loading");
        return *m_value;
    }

    /// The failure's text (what() of a std::exception), or empty.
    QString errorMessage() const
    {
        if (!m_error)
            return {};
        try {
            std::rethrow_exception(m_error);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("unknown error");
        }
    }

    /// This value turned into loading, keeping its data.
    AsyncValue toLoading() const { return loading(m_value); }

    bool operator==(const AsyncValue &other) const = default;

private:
    AsyncValue(Status status, std::optional<T> value, std::exception_ptr error)
        : m_status(status), m_value(std::move(value)), m_error(std::move(error))
    {
    }

    Status m_status = Status::Loading;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

}  // namespace dorvo::state
