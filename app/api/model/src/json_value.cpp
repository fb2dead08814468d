/*
 * Compares, hashes and prints constant JSON documents held through shared pointers. Equality and
 * hashing ignore the order of object members at every depth but respect the order of array
 * elements. The two recursive functions must change together: values that jsonEquals treats as
 * equal have to give the same jsonHash, or hash containers lose entries.
 */
#include "dorvo/api/json_value.h"

#include <functional>

namespace dorvo::api {

using Json = nlohmann::ordered_json;

// Holds JSON null rather than a null pointer, so the other methods can dereference m_json.
JsonValue::JsonValue() : m_json(std::make_shared<const Json>()) {}

JsonValue::JsonValue(Json json) : m_json(std::make_shared<const Json>(std::move(json))) {}

bool JsonValue::operator==(const JsonValue& other) const {
  return m_json == other.m_json || detail::jsonEquals(*m_json, *other.m_json);
}

// The mask keeps the low 30 bits, so the result is never negative.
int JsonValue::hashCode() const { return static_cast<int>(detail::jsonHash(*m_json) & 0x3fffffff); }

std::string JsonValue::toString() const { return m_json->dump(); }

namespace detail {

bool jsonEquals(const Json& a, const Json& b) {
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      // The comparison built into ordered_json follows stored order, so members are looked up by
      // key: {"a":1,"b":2} equals {"b":2,"a":1}.
      auto found = b.find(it.key());
      if (found == b.end() || !jsonEquals(it.value(), *found)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!jsonEquals(a[i], b[i])) return false;
    }
    return true;
  }
  // Scalars: nlohmann compares integers and floats numerically across their kinds.
  return a == b;
}

std::size_t jsonHash(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      // Sum of member hashes, so the order of members does not count.
      std::size_t sum = 0x9e3779b9;
      for (auto it = value.begin(); it != value.end(); ++it) {
        sum += std::hash<std::string>{}(it.key()) * 31 + jsonHash(it.value());
      }
      return sum;
    }
    case Json::value_t::array: {
      std::size_t h = 17;
      for (const auto& element : value) h = h * 31 + jsonHash(element);
      return h;
    }
    case Json::value_t::string:
      return std::hash<std::string>{}(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
      return value.get<bool>() ? 1231 : 1237;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      // Numbers that compare equal across kinds must hash equally: hash the double value.
      return std::hash<double>{}(value.get<double>());
    default:
      return 0;
  }
}

}  // namespace detail
}  // namespace dorvo::api
