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
    hashes_.push_back(h);
    items_.push_back(std::move(element));
    return true;
  }
  /// Whether an equal element is held.
  bool contains(const T& element) const { return indexOf(element, detail::hashOf(element)) >= 0; }
  /// Removes the equal element; true when one was held.
  bool erase(const T& element) {
    const int index = indexOf(element, detail::hashOf(element));
    if (index < 0) return false;
    items_.erase(items_.begin() + index);
    hashes_.erase(hashes_.begin() + index);
    return true;
  }
  /// Removes every element.
  void clear() {
    items_.clear();
    hashes_.clear();
  }
  /// Number of elements.
  std::size_t size() const { return items_.size(); }
  /// Whether the set is empty.
  bool empty() const { return items_.empty(); }
  /// Elements in insertion order.
  const_iterator begin() const { return items_.begin(); }
  /// End of the elements.
  const_iterator end() const { return items_.end(); }
  /// The elements as a list, in insertion order.
  const std::vector<T>& elements() const { return items_; }

  /// Same elements regardless of order.
  bool operator==(const OrderedSet& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (other.indexOf(items_[i], hashes_[i]) < 0) return false;
    }
    return true;
  }
  /// Order-insensitive hash: the sum of the element hashes.
  int hashCode() const {
    unsigned sum = 0;
    for (int h : hashes_) sum += static_cast<unsigned>(h);
    return static_cast<int>(sum ^ static_cast<unsigned>(items_.size()));
  }
  /// "{a, b}" with each element's text form.
  std::string toString() const {
    std::string out = "{";
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (i > 0) out += ", ";
      out += detail::textOf(items_[i]);
    }
    out += '}';
    return out;
  }

 private:
  int indexOf(const T& element, int h) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (hashes_[i] == h && items_[i] == element) return static_cast<int>(i);
    }
    return -1;
  }

  std::vector<T> items_;
  std::vector<int> hashes_;
};

}  // namespace dorvo::api
