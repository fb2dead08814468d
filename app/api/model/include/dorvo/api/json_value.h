#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace dorvo::api {

/// Any JSON value carried through unchanged (tool schemas, tool inputs and outputs). Cheap to
/// copy; equality and hash compare by content and ignore the order of object members.
class JsonValue {
 public:
  /// JSON null.
  JsonValue();
  /// Holds a copy of the given JSON.
  JsonValue(nlohmann::ordered_json json);  // NOLINT(google-explicit-constructor): reads like a JSON literal

  /// The held JSON.
  const nlohmann::ordered_json& json() const { return *m_json; }

  /// Equal content; object members compare by key regardless of order.
  bool operator==(const JsonValue& other) const;
  /// Hash consistent with ==.
  int hashCode() const;
  /// Compact JSON text.
  std::string toString() const;

 private:
  std::shared_ptr<const nlohmann::ordered_json> m_json;
};

namespace detail {
/// Order-insensitive equality of two JSON values.
bool jsonEquals(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);
/// Order-insensitive hash of a JSON value.
std::size_t jsonHash(const nlohmann::ordered_json& value);
}  // namespace detail

}  // namespace dorvo::api
