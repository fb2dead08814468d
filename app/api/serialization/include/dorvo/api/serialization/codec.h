#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "dorvo/api/date.h"
#include "dorvo/api/date_time.h"
#include "dorvo/api/enum_support.h"
#include "dorvo/api/json_value.h"
#include "dorvo/api/ordered_map.h"
#include "dorvo/api/ordered_set.h"
#include "dorvo/api/serialization/read_status.h"
#include "dorvo/api/serialization/type_spec.h"

namespace dorvo::api {

/// The JSON form of one type: `typeSpec()`, `write(value)` and a non-throwing
/// `read(json, status)`. Specialised for the primitives and collections here and for every value
/// class in the generated codecs.
template <class T, class Enable = void>
struct Codec;

namespace detail {

using Json = nlohmann::ordered_json;

/// Reads one nested level the way the registry does: on failure the level's type is prefixed.
template <class T>
std::optional<T> readLevel(const Json& json, ReadStatus& status) {
  std::optional<T> value = Codec<T>::read(json, status);
  if (!value) wrapLevel(status, Codec<T>::typeSpec().toString());
  return value;
}

/// Reads a JSON text as a date-time: a non-text is a type error, a text that does not parse a
/// format failure.
inline std::optional<DateTime> readDateTimeText(const Json& json, ReadStatus& status) {
  if (!json.is_string()) {
    status.typeError("string", json);
    return std::nullopt;
  }
  auto value = DateTime::tryParse(json.get_ref<const std::string&>());
  if (!value) status.formatFailure();
  return value;
}

/// Reads a JSON array into a `Sequence`, each element one level of T, handed to `add`; a null
/// element fails with `nullText`. Lists and sets differ only in how an element joins them.
template <class T, class Sequence, class Add>
std::optional<Sequence> readArray(const Json& json, ReadStatus& status, const char* nullText, Add add) {
  if (!json.is_array()) {
    status.typeError("array", json);
    return std::nullopt;
  }
  Sequence sequence;
  if constexpr (requires { sequence.reserve(json.size()); }) sequence.reserve(json.size());
  for (const auto& element : json) {
    if (element.is_null()) {
      status.fail(nullText);
      return std::nullopt;
    }
    auto value = readLevel<T>(element, status);
    if (!value) return std::nullopt;
    add(sequence, std::move(*value));
  }
  return sequence;
}

/// Appends a member to an object without looking for an existing key (writers emit each key once).
inline void appendMember(Json& object, std::string key, Json value) {
  auto& members = *object.get_ptr<Json::object_t*>();
  static_cast<Json::object_t::Container&>(members).emplace_back(std::move(key), std::move(value));
}

}  // namespace detail

/// Texts: JSON strings.
template <>
struct Codec<std::string> {
  static TypeSpec typeSpec() { return TypeSpec("String"); }
  static nlohmann::ordered_json write(const std::string& value) { return value; }
  static std::optional<std::string> read(const nlohmann::ordered_json& json, detail::ReadStatus& status) {
    if (!json.is_string()) {
      status.typeError("string", json);
      return std::nullopt;
    }
    return json.get_ref<const std::string&>();
  }
};

/// 64-bit integers: JSON numbers without fraction.
template <>
struct Codec<std::int64_t> {
  static TypeSpec typeSpec() { return TypeSpec("int"); }
  static nlohmann::ordered_json write(std::int64_t value) { return value; }
  // Integers are taken from the parser's integer storage; a number with a fraction or exponent
  // (stored as a double) is a type error, so no integer ever passes through double.
  static std::optional<std::int64_t> read(const nlohmann::ordered_json& json, detail::ReadStatus& status) {
    if (json.is_number_unsigned()) {
      const auto value = json.get<std::uint64_t>();
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        status.fail("Integer out of the 64-bit range: " + std::to_string(value));
        return std::nullopt;
      }
      return static_cast<std::int64_t>(value);
    }
    if (json.is_number_integer()) return json.get<std::int64_t>();
    status.typeError("integer", json);
    return std::nullopt;
  }
};

/// Booleans.
template <>
struct Codec<bool> {
  static TypeSpec typeSpec() { return TypeSpec("bool"); }
  static nlohmann::ordered_json write(bool value) { return value; }
  static std::optional<bool> read(const nlohmann::ordered_json& json, detail::ReadStatus& status) {
    if (!json.is_boolean()) {
      status.typeError("boolean", json);
      return std::nullopt;
    }
    return json.get<bool>();
  }
};

/// Date-times: ISO-8601 texts in UTC.
template <>
struct Codec<DateTime> {
  static TypeSpec typeSpec() { return TypeSpec("DateTime"); }
  /// Throws std::invalid_argument "Must be in utc for serialization." for a local value.
  static nlohmann::ordered_json write(const DateTime& value) { return value.toIso8601String(); }
  static std::optional<DateTime> read(const nlohmann::ordered_json& json, detail::ReadStatus& status) {
    auto value = detail::readDateTimeText(json, status);
    if (!value) return std::nullopt;
    return value->toUtc();
  }
};

/// Dates: "year-MM-dd" texts.
template <>
struct Codec<Date> {
  static TypeSpec typeSpec() { return TypeSpec("Date"); }
  static nlohmann::ordered_json write(const Date& value) { return value.toString(); }
  // A date-only text is local time and keeps its calendar date; a text with a zone gives the
  // calendar date of that instant in UTC.
  static std::optional<Date> read(const nlohmann::ordered_json& json, detail::ReadStatus& status) {
    auto value = detail::readDateTimeText(json, status);
    if (!value) return std::nullopt;
    return Date(value->year(), value->month(), value->day());
  }
};

/// JSON values: passed through unchanged.
template <>
struct Codec<JsonValue> {
  static TypeSpec typeSpec() { return TypeSpec("JsonValue"); }
  static nlohmann::ordered_json write(const JsonValue& value) { return value.json(); }
  static std::optional<JsonValue> read(const nlohmann::ordered_json& json, detail::ReadStatus&) {
    return JsonValue(json);
  }
};

/// Enums: the constant's name; any other text, or a non-text, names no constant.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static TypeSpec typeSpec() { return TypeSpec(std::string(EnumTraits<E>::kName)); }
  static nlohmann::ordered_json write(E value) { return std::string(name(value)); }
  static std::optional<E> read(const nlohmann::ordered_json& json, detail::ReadStatus& status) {
    const std::string text = json.is_string() ? json.get<std::string>() : std::string();
    auto value = tryValueOf<E>(text);
    if (!value) status.fail(text);
    return value;
  }
};

/// Lists: JSON arrays in list order; null elements fail.
template <class T>
struct Codec<std::vector<T>> {
  static TypeSpec typeSpec() { return TypeSpec("List", {Codec<T>::typeSpec()}); }
  static nlohmann::ordered_json write(const std::vector<T>& list) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    auto& elements = *array.get_ptr<nlohmann::ordered_json::array_t*>();
    elements.reserve(list.size());
    for (const auto& element : list) elements.push_back(Codec<T>::write(element));
    return array;
  }
  static std::optional<std::vector<T>> read(const nlohmann::ordered_json& json, detail::ReadStatus& status) {
    auto add = [](std::vector<T>& list, T&& value) { list.push_back(std::move(value)); };
    return detail::readArray<T, std::vector<T>>(json, status, "A list element is null", add);
  }
};

/// Sets: JSON arrays in the set's order; equal elements are read once.
template <class T>
struct Codec<OrderedSet<T>> {
  static TypeSpec typeSpec() { return TypeSpec("Set", {Codec<T>::typeSpec()}); }
  static nlohmann::ordered_json write(const OrderedSet<T>& set) { return Codec<std::vector<T>>::write(set.elements()); }
  static std::optional<OrderedSet<T>> read(const nlohmann::ordered_json& json, detail::ReadStatus& status) {
    auto add = [](OrderedSet<T>& set, T&& value) { set.insert(std::move(value)); };
    return detail::readArray<T, OrderedSet<T>>(json, status, "A set element is null", add);
  }
};

/// Maps from text: JSON objects in the map's order.
template <class V>
struct Codec<OrderedMap<V>> {
  static TypeSpec typeSpec() { return TypeSpec("Map", {TypeSpec("String"), Codec<V>::typeSpec()}); }
  static nlohmann::ordered_json write(const OrderedMap<V>& map) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, value] : map) detail::appendMember(object, key, Codec<V>::write(value));
    return object;
  }
  // A null member is kept for maps of JSON values (tool schemas may hold nulls) and fails
  // otherwise: texts are never null.
  static std::optional<OrderedMap<V>> read(const nlohmann::ordered_json& json, detail::ReadStatus& status) {
    if (!json.is_object()) {
      status.typeError("object", json);
      return std::nullopt;
    }
    OrderedMap<V> map;
    for (auto it = json.begin(); it != json.end(); ++it) {
      if (it.value().is_null() && !std::is_same_v<V, JsonValue>) {
        status.fail("The value of \"" + it.key() + "\" is null");
        return std::nullopt;
      }
      auto value = detail::readLevel<V>(it.value(), status);
      if (!value) return std::nullopt;
      map.set(it.key(), std::move(*value));
    }
    return map;
  }
};

}  // namespace dorvo::api
