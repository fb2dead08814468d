#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dorvo::api {

/// Names and constants of one API enum; specialised for every enum.
template <class E>
struct EnumTraits;

/// The constant of E whose wire text equals `text` exactly, or nothing.
template <class E>
std::optional<E> tryValueOf(std::string_view text) {
  const auto& names = EnumTraits<E>::kNames;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

/// The constant of E whose wire text equals `text` exactly (case-sensitive, no trimming);
/// otherwise throws std::invalid_argument whose what() is `text` itself.
template <class E>
E valueOf(std::string_view text) {
  if (auto value = tryValueOf<E>(text)) return *value;
  throw std::invalid_argument(std::string(text));
}

}  // namespace dorvo::api
