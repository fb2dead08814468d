#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace dorvo::api {

/// A body that could not be read: the text holds one "Deserializing to '…' failed due to: " prefix
/// per level, outermost first, and then the inner failure.
class JsonReadError : public std::runtime_error {
 public:
  /// Error with the complete text.
  explicit JsonReadError(const std::string& message) : std::runtime_error(message) {}
};

namespace detail {

/// Outcome of a non-throwing read. Reading reports failures through it instead of exceptions, so
/// that trying every member of a one-of costs no unwinding.
struct ReadStatus {
  enum class Kind {
    None,    // no failure
    Error,   // a read error: wrapped per level, raised as JsonReadError
    Format,  // a malformed date-time text: never wrapped, raised as FormatException
  };
  Kind kind = Kind::None;
  std::string message;

  /// Records a read error.
  void fail(std::string text) {
    kind = Kind::Error;
    message = std::move(text);
  }
  /// Records a malformed date-time text.
  void formatFailure() {
    kind = Kind::Format;
    message = "Invalid date format";
  }
  /// Records that a value had the wrong JSON type.
  void typeError(std::string_view expected, const nlohmann::ordered_json& actual) {
    fail("Expected a JSON " + std::string(expected) + " but got " + std::string(actual.type_name()));
  }
  /// Raises the recorded failure as JsonReadError or FormatException.
  [[noreturn]] void raise() const;
};

/// Prefixes the wrapper of one reading level, as the registry does for every nested read.
void wrapLevel(ReadStatus& status, const std::string& typeName);

}  // namespace detail
}  // namespace dorvo::api
