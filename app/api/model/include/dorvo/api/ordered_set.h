#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "dorvo/api/hashing.h"
#include "dorvo/api/text_form.h"

namespace dorvo::api {

/// A set that keeps its elements in insertion order (the wire order) and holds each equal
/// element once. Two sets are equal when they hold equal elements, in any order.
template <class T>
class OrderedSet {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  /// An empty set.
  OrderedSet() = default;
  /// A set of the given elements; repeated ones are kept once.
  OrderedSet(std::initializer_list<T> elements) {
    for (const auto& element : elements) insert(element);
  }

  /// Adds the element unless an equal one is already held; true when it was added.
  bool insert(T element) {
    const int h = detail::hashOf(element);
    if (indexOf(element, h) >= 0) return false;
    m_hashes.push_back(h);
    m_items.push_back(std::move(element));
    return true;
  }
  /// Whether an equal element is held.
  bool contains(const T& element) const { return indexOf(element, detail::hashOf(element)) >= 0; }
  /// Removes the equal element; true when one was held.
  bool erase(const T& element) {
    const int index = indexOf(element, detail::hashOf(element));
    if (index < 0) return false;
    m_items.erase(m_items.begin() + index);
    m_hashes.erase(m_hashes.begin() + index);
    return true;
  }
  /// Removes every element.
  void clear() {
    m_items.clear();
    m_hashes.clear();
  }
  /// Number of elements.
  std::size_t size() const { return m_items.size(); }
  /// Whether the set is empty.
  bool empty() const { return m_items.empty(); }
  /// Elements in insertion order.
  const_iterator begin() const { return m_items.begin(); }
  /// End of the elements.
  const_iterator end() const { return m_items.end(); }
  /// The elements as a list, in insertion order.
  const std::vector<T>& elements() const { return m_items; }

  /// Same elements regardless of order.
  bool operator==(const OrderedSet& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
      if (other.indexOf(m_items[i], m_hashes[i]) < 0) return false;
    }
    return true;
  }
  /// Order-insensitive hash: the sum of the element hashes.
  int hashCode() const {
    unsigned sum = 0;
    for (int h : m_hashes) sum += static_cast<unsigned>(h);
    return static_cast<int>(sum ^ static_cast<unsigned>(m_items.size()));
  }
  /// "{a, b}" with each element's text form.
  std::string toString() const {
    std::string out = "{";
    for (std::size_t i = 0; i < m_items.size(); ++i) {
      if (i > 0) out += ", ";
      out += detail::textOf(m_items[i]);
    }
    out += '}';
    return out;
  }

 private:
  int indexOf(const T& element, int h) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
      if (m_hashes[i] == h && m_items[i] == element) return static_cast<int>(i);
    }
    return -1;
  }

  std::vector<T> m_items;
  std::vector<int> m_hashes;
};

}  // namespace dorvo::api
