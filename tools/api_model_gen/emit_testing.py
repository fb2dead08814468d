"""Emits typed dispatch by type name for the tests (golden fixtures, schema round trips, fuzzing)."""
from cpp_types import cpp_string, cpp_file

HEADER = """#pragma once

// Generated from the API model schema. Do not edit.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dorvo::api_testing {

/// What reading a JSON value as a named type and writing it back gave.
struct TypedRoundTrip {
  /// The value written back with the same type.
  nlohmann::ordered_json written;
  /// Whether reading `written` again gave a value equal to the first (with equal hash codes).
  bool equalAfterReread = false;
  /// For one-of wrappers: the member's class name and index.
  std::string member;
  int index = -1;
  /// For discriminated bases: the class name of the value read.
  std::string yields;
  /// The text form of the value read (empty for enums and lists).
  std::string text;
};

/// Reads `json` as `typeName` (a class or wire name, a base, an enum or "list<Class>") through the
/// typed API, writes it back and reads it again. Read failures propagate (JsonReadError,
/// FormatException); an unknown type name throws std::invalid_argument.
TypedRoundTrip readWriteTyped(const std::string& typeName, const nlohmann::ordered_json& json);

/// Every type name that readWriteTyped knows.
std::vector<std::string> typedNames();

}  // namespace dorvo::api_testing
"""


def emit_testing_header(schema):
    return HEADER


def emit_testing_source(schema):
    out = ["using namespace dorvo::api;", "", "namespace {", "",
           "template <class T>",
           "TypedRoundTrip roundTrip(const nlohmann::ordered_json& json) {",
           "  const auto& registry = apiJsonSerializers();",
           "  T first = registry.deserialize<T>(json);",
           "  TypedRoundTrip result;",
           "  result.written = registry.serialize(first);",
           "  T second = registry.deserialize<T>(result.written);",
           "  result.equalAfterReread = first == second;",
           "  if constexpr (requires { first.hashCode(); }) {",
           "    result.equalAfterReread = result.equalAfterReread && first.hashCode() == second.hashCode();",
           "  }",
           "  if constexpr (requires { first.oneOf(); }) {",
           "    result.member = std::string(first.oneOf().typeName());",
           "    result.index = first.oneOf().index();",
           "  }",
           "  if constexpr (requires { first.toDefault(); }) {",
           "    result.yields = std::string(first.className());",
           "  }",
           "  if constexpr (requires { first.toString(); }) {",
           "    result.text = first.toString();",
           "  }",
           "  return result;",
           "}", "", "using Reader = TypedRoundTrip (*)(const nlohmann::ordered_json&);", "",
           "const std::vector<std::pair<std::string, Reader>>& readers() {",
           "  static const std::vector<std::pair<std::string, Reader>> table = {"]
    for cls in schema.concrete():
        out.append(f"      {{{cpp_string(cls.wire_name)}, &roundTrip<{cls.cpp_name}>}},")
        out.append(f"      {{{cpp_string('list<' + cls.wire_name + '>')}, &roundTrip<std::vector<{cls.cpp_name}>>}},")
    for base in schema.bases:
        out.append(f"      {{{cpp_string(base)}, &roundTrip<{base}>}},")
    for enum in schema.enums:
        out.append(f"      {{{cpp_string(enum)}, &roundTrip<{enum}>}},")
    out.append('      {"list<string>", &roundTrip<std::vector<std::string>>},')
    out += ["  };", "  return table;", "}", "", "}  // namespace", "",
            "TypedRoundTrip readWriteTyped(const std::string& typeName, const nlohmann::ordered_json& json) {",
            "  for (const auto& [name, reader] : readers()) {",
            "    if (name == typeName) return reader(json);",
            "  }",
            '  throw std::invalid_argument("unknown type " + typeName);',
            "}", "",
            "std::vector<std::string> typedNames() {",
            "  std::vector<std::string> names;",
            "  for (const auto& entry : readers()) names.push_back(entry.first);",
            "  return names;",
            "}", ""]
    includes = ['#include "dorvo/api/testing/typed_dispatch.h"', "", "#include <stdexcept>", "", '#include "dorvo/api.h"']
    return cpp_file(includes, "dorvo::api_testing", out)
