#pragma once

#include <string>
#include <vector>

namespace dorvo::api {

/// The full type of a value to be written or read: a root type name ("ChatThreadDto", "List",
/// "Map", "String", ...), its parameter types and a nullable flag.
struct TypeSpec {
  /// The unspecified type (no root).
  TypeSpec() = default;
  /// A type with the given root and parameters.
  explicit TypeSpec(std::string rootName, std::vector<TypeSpec> params = {}, bool isNullable = false)
      : root(std::move(rootName)), parameters(std::move(params)), nullable(isNullable) {}

  /// Root type name; empty when unspecified.
  std::string root;
  /// Parameter types (element, or key and value).
  std::vector<TypeSpec> parameters;
  /// Whether null is a valid value of the type.
  bool nullable = false;

  /// Whether the type has no root.
  bool isUnspecified() const { return root.empty(); }
  /// The same type with the nullable flag set as given.
  TypeSpec withNullable(bool value) const {
    TypeSpec copy = *this;
    copy.nullable = value;
    return copy;
  }
  /// "Root<Param, Param>" with "?" for nullable types; "unspecified" without a root.
  std::string toString() const {
    std::string out = root.empty() ? "unspecified" : root;
    if (!parameters.empty()) {
      out += '<';
      for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) out += ", ";
        out += parameters[i].toString();
      }
      out += '>';
    }
    if (nullable) out += '?';
    return out;
  }
  /// Equal root, parameters and flag.
  bool operator==(const TypeSpec&) const = default;
};

}  // namespace dorvo::api
