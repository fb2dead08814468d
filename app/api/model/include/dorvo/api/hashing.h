#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dorvo/api/date_time.h"
#include "dorvo/api/json_value.h"

namespace dorvo::api::detail {

/// The field-combining steps of a value's hash code (29-bit arithmetic).
class HashCombiner {
 public:
  /// Adds the hash code of the next field in declaration order.
  void add(int fieldHash) {
    m_h = (m_h + (static_cast<std::uint32_t>(fieldHash) & kMask)) & kMask;
    m_h = (m_h + ((m_h & 0x7ffff) << 10)) & kMask;
    m_h ^= m_h >> 6;
  }
  /// The finished hash code, between 0 and 2^29 - 1.
  int finish() const {
    std::uint32_t h = m_h;
    h = (h + ((h & 0x3ffffff) << 3)) & kMask;
    h ^= h >> 11;
    h = (h + ((h & 0x3fff) << 15)) & kMask;
    return static_cast<int>(h);
  }

 private:
  static constexpr std::uint32_t kMask = 0x1fffffff;
  std::uint32_t m_h = 0;
};

/// Stable hash of a text (FNV-1a, folded to an int).
int hashOf(std::string_view text);
inline int hashOf(const std::string& text) { return hashOf(std::string_view(text)); }
inline int hashOf(const char* text) { return hashOf(std::string_view(text)); }
/// Hash of a 64-bit integer.
inline int hashOf(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return static_cast<int>(static_cast<std::uint32_t>(bits ^ (bits >> 32)));
}
/// 1231 for true and 1237 for false.
inline int hashOf(bool value) { return value ? 1231 : 1237; }
inline int hashOf(const DateTime& value) { return value.hashCode(); }
inline int hashOf(const JsonValue& value) { return value.hashCode(); }

template <class T>
int hashOf(const std::optional<T>& value);
template <class T>
int hashOf(const std::vector<T>& list);

/// Values, enums and other types with a hashCode() or an enum's index.
template <class T>
int hashOf(const T& value)
  requires requires { value.hashCode(); }
{
  return value.hashCode();
}
template <class T>
int hashOf(const T& value)
  requires std::is_enum_v<T>
{
  return static_cast<int>(value) * 31 + 7;
}

/// An absent optional contributes 0.
template <class T>
int hashOf(const std::optional<T>& value) {
  return value ? hashOf(*value) : 0;
}

/// Lists hash their elements in order.
template <class T>
int hashOf(const std::vector<T>& list) {
  HashCombiner combiner;
  for (const auto& element : list) combiner.add(hashOf(element));
  return combiner.finish() ^ static_cast<int>(list.size());
}

}  // namespace dorvo::api::detail
