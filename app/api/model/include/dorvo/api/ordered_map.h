#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dorvo/api/hashing.h"
#include "dorvo/api/text_form.h"

namespace dorvo::api {

/// A map from text to V that keeps its entries in insertion order (the wire order). Two maps are
/// equal when they have the same keys with equal values, in any order.
template <class V>
class OrderedMap {
 public:
  using value_type = std::pair<std::string, V>;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  /// An empty map.
  OrderedMap() = default;
  /// A map of the given entries; a repeated key keeps its last value at its first position.
  OrderedMap(std::initializer_list<value_type> entries) {
    for (const auto& [key, value] : entries) set(key, value);
  }

  /// Sets the value of a key; a new key goes to the end.
  void set(std::string key, V value) {
    if (auto* slot = find(key)) {
      *slot = std::move(value);
      return;
    }
    m_entries.emplace_back(std::move(key), std::move(value));
  }
  /// The value of a key, or nullptr.
  const V* find(std::string_view key) const {
    for (const auto& entry : m_entries) {
      if (entry.first == key) return &entry.second;
    }
    return nullptr;
  }
  /// The mutable value of a key, or nullptr.
  V* find(std::string_view key) {
    for (auto& entry : m_entries) {
      if (entry.first == key) return &entry.second;
    }
    return nullptr;
  }
  /// Whether the key is present.
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  /// Removes a key; true when it was present.
  bool erase(std::string_view key) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if (it->first == key) {
        m_entries.erase(it);
        return true;
      }
    }
    return false;
  }
  /// Removes every entry.
  void clear() { m_entries.clear(); }
  /// Number of entries.
  std::size_t size() const { return m_entries.size(); }
  /// Whether the map is empty.
  bool empty() const { return m_entries.empty(); }
  /// Entries in insertion order.
  const_iterator begin() const { return m_entries.begin(); }
  /// End of the entries.
  const_iterator end() const { return m_entries.end(); }

  /// Same keys with equal values, regardless of order.
  bool operator==(const OrderedMap& other) const {
    if (size() != other.size()) return false;
    for (const auto& [key, value] : m_entries) {
      const V* theirs = other.find(key);
      if (theirs == nullptr || !(*theirs == value)) return false;
    }
    return true;
  }
  /// Order-insensitive hash.
  int hashCode() const {
    unsigned sum = 0;
    for (const auto& [key, value] : m_entries) {
      sum += static_cast<unsigned>(detail::hashOf(key) ^ detail::hashOf(value));
    }
    return static_cast<int>(sum ^ static_cast<unsigned>(m_entries.size()));
  }
  /// "{key: value, ...}".
  std::string toString() const { return text(false); }
  /// Like toString, with every value masked (keys stay visible).
  std::string maskedText() const { return text(true); }

 private:
  std::string text(bool masked) const {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : m_entries) {
      if (!first) out += ", ";
      first = false;
      out += key;
      out += ": ";
      out += masked ? std::string(detail::kMaskedText) : detail::textOf(value);
    }
    out += '}';
    return out;
  }

  std::vector<value_type> m_entries;
};

}  // namespace dorvo::api
