/*
 * Composes the messages of two exceptions for API values that cannot be built, and throws the one
 * that fits a recorded build failure. The constructors here take the raw names and get their
 * sentence from the static text helpers, while BuildError carries a kind and a message that raise
 * turns into an exception.
 */
#include "dorvo/api/errors.h"

namespace dorvo::api {

std::string MissingRequiredFieldError::text(std::string_view className, std::string_view field) {
  std::string out = "Tried to construct class \"";
  out.append(className).append("\" with null for non-nullable field \"").append(field).append("\".");
  return out;
}

MissingRequiredFieldError::MissingRequiredFieldError(std::string_view className, std::string_view field)
    : std::runtime_error(text(className, field)) {}

std::string NestedBuilderError::text(std::string_view className, std::string_view field,
                                     std::string_view inner) {
  std::string out = "Tried to build class \"";
  out.append(className).append("\" but nested builder for field \"").append(field).append("\" threw: ");
  out.append(inner);
  return out;
}

NestedBuilderError::NestedBuilderError(std::string_view className, std::string_view field,
                                       std::string_view inner)
    : std::runtime_error(text(className, field, inner)) {}

namespace detail {

void BuildError::raise() const {
  if (kind == Kind::NestedBuilder) {
    throw NestedBuilderError(message, NestedBuilderError::ComposedText{});
  }
  // Each kind other than NestedBuilder ends here.
  throw MissingRequiredFieldError(message, MissingRequiredFieldError::ComposedText{});
}

}  // namespace detail
}  // namespace dorvo::api
