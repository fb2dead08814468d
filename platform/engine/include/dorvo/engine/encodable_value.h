#pragma once

#include <QByteArray>
#include <QString>

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

namespace dorvo::engine {

class EncodableValue;

/// A list of values as it crosses a channel.
using EncodableList = std::vector<EncodableValue>;

/// A map that keeps its keys in insertion order, as the wire does; keys are unique.
///
/// Past a handful of entries the map keeps a hash index of its keys, so lookups, inserts and
/// comparisons stay constant per key however large a decoded message is.
class EncodableMap {
public:
    /// One key and its value.
    using Entry = std::pair<EncodableValue, EncodableValue>;

    /// An empty map.
    EncodableMap();
    /// A map of the given entries; a repeated key keeps its first place and takes the last value.
    EncodableMap(std::initializer_list<Entry> entries);
    EncodableMap(const EncodableMap &other);
    EncodableMap(EncodableMap &&other) noexcept;
    EncodableMap &operator=(const EncodableMap &other);
    EncodableMap &operator=(EncodableMap &&other) noexcept;
    ~EncodableMap();

    /// Sets the value of `key`: an existing key keeps its place, a new one goes to the end.
    void insert(EncodableValue key, EncodableValue value);
    /// The value of `key`, or nullptr when the map lacks it.
    const EncodableValue *find(const EncodableValue &key) const;
    /// Whether the map holds `key`.
    bool contains(const EncodableValue &key) const { return find(key) != nullptr; }
    /// Number of entries.
    std::size_t size() const;
    /// Whether the map has no entries.
    bool empty() const;
    /// The entries in insertion order.
    const std::vector<Entry> &entries() const { return m_entries; }
    /// Iteration in insertion order.
    auto begin() const;
    /// Iteration in insertion order.
    auto end() const;

    /// Maps are equal when they hold the same keys with equal values, whatever their order.
    friend bool operator==(const EncodableMap &a, const EncodableMap &b);

private:
    class Index;

    void buildIndex();

    std::vector<Entry> m_entries;
    // Absent while a linear scan of the few entries is cheaper than hashing the key.
    std::unique_ptr<Index> m_index;
};

using EncodableVariant = std::variant<std::monostate, bool, qint64, double, QString, QByteArray,
                                      EncodableList, EncodableMap>;

/// A value of the standard message codec: null, bool, 64-bit integer, double, string, bytes,
/// list or map. It is a plain value, so nothing of the sender survives the trip through a channel.
class EncodableValue : public EncodableVariant {
public:
    /// Null.
    EncodableValue() = default;
    /// Null.
    EncodableValue(std::nullptr_t) {}
    /// A boolean; a separate overload so pointers and integers never turn into one.
    EncodableValue(bool value) : EncodableVariant(value) {}
    /// Any integer type except bool, stored as a 64-bit integer.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    EncodableValue(T value) : EncodableVariant(static_cast<qint64>(value)) {}
    /// A floating-point number, stored as a double.
    template <std::floating_point T>
    EncodableValue(T value) : EncodableVariant(static_cast<double>(value)) {}
    /// A string.
    EncodableValue(const QString &value) : EncodableVariant(value) {}
    /// A string given as UTF-8 text; without this overload a literal would become a bool.
    EncodableValue(const char *value) : EncodableVariant(QString::fromUtf8(value)) {}
    /// Raw bytes.
    EncodableValue(const QByteArray &value) : EncodableVariant(value) {}
    /// A list.
    EncodableValue(EncodableList value) : EncodableVariant(std::move(value)) {}
    /// A map.
    EncodableValue(EncodableMap value) : EncodableVariant(std::move(value)) {}

    /// Whether the value is null.
    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }
    /// The value as T, or nullptr when it holds another kind.
    template <typename T>
    const T *getIf() const { return std::get_if<T>(static_cast<const EncodableVariant *>(this)); }
    /// The underlying variant, for std::visit.
    const EncodableVariant &variant() const { return *this; }

    /// Same kind and equal contents (maps regardless of order; NaN never equals itself).
    friend bool operator==(const EncodableValue &a, const EncodableValue &b);
};

// Defined once EncodableValue is complete: clang instantiates the vector's members eagerly.
inline std::size_t EncodableMap::size() const { return m_entries.size(); }
inline bool EncodableMap::empty() const { return m_entries.empty(); }
inline auto EncodableMap::begin() const { return m_entries.begin(); }
inline auto EncodableMap::end() const { return m_entries.end(); }

/// Readable form for logs, e.g. `{"a": [1, 2.5, null]}`.
QString toDebugString(const EncodableValue &value);
/// Streams the readable form into a log line.
QDebug operator<<(QDebug debug, const EncodableValue &value);

}  // namespace dorvo::engine
