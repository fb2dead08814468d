#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace dorvo::api {

namespace detail {
struct BuildError;
}

/// A builder was built while a required field was still empty.
class MissingRequiredFieldError : public std::runtime_error {
 public:
  /// Error for the class `className` whose required field `field` is empty.
  MissingRequiredFieldError(std::string_view className, std::string_view field);
  /// The text of the error for a class and field, without raising it.
  static std::string text(std::string_view className, std::string_view field);

 private:
  friend struct detail::BuildError;
  struct ComposedText {};
  MissingRequiredFieldError(const std::string& message, ComposedText) : std::runtime_error(message) {}
};

/// A nested builder of a builder failed while the outer value was built.
class NestedBuilderError : public std::runtime_error {
 public:
  /// Error for the outer class, the field that holds the nested builder and the nested failure's text.
  NestedBuilderError(std::string_view className, std::string_view field, std::string_view inner);
  /// The text of the error, without raising it.
  static std::string text(std::string_view className, std::string_view field, std::string_view inner);

 private:
  friend struct detail::BuildError;
  struct ComposedText {};
  NestedBuilderError(const std::string& message, ComposedText) : std::runtime_error(message) {}
};

/// A date-time text that does not follow the ISO-8601 grammar.
class FormatException : public std::runtime_error {
 public:
  /// Error with the given message ("Invalid date format" for date-times).
  explicit FormatException(const std::string& message) : std::runtime_error(message) {}
};

namespace detail {

/// Why a non-throwing build failed; `build()` raises the matching error from it.
struct BuildError {
  enum class Kind { None, MissingField, NestedBuilder };
  Kind kind = Kind::None;
  std::string message;

  /// Raises the error that this failure stands for.
  [[noreturn]] void raise() const;
};

}  // namespace detail
}  // namespace dorvo::api
