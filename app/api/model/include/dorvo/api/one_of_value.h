#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dorvo/api/value_data.h"

namespace dorvo::api {

/// The fixed member type list of one one-of wrapper, in index order.
struct OneOfTypes {
  /// The wrapper's class name.
  std::string_view wrapper;
  /// The member class names, index 0 first.
  std::vector<std::string_view> members;

  /// Index of a member class name, or -1.
  int indexOf(std::string_view className) const;
  /// Equal member lists.
  bool operator==(const OneOfTypes& other) const { return members == other.members; }
};

/// The value of a one-of wrapper: its member type list, the index of the chosen member and the
/// member value itself.
class OneOfValue {
 public:
  /// A value of the member class T, which must be one of `types`.
  template <class T>
  static OneOfValue of(const OneOfTypes& types, const T& member) {
    const int index = types.indexOf(T::kClassName);
    if (index < 0) {
      throw std::invalid_argument(std::string(T::kClassName) + " is not a member of " +
                                  std::string(types.wrapper));
    }
    return OneOfValue(types, index, member.payload());
  }
  /// A value from its parts; the payload must be of the member class at `index`.
  OneOfValue(const OneOfTypes& types, int index, std::shared_ptr<const detail::ValueData> value);

  /// The wrapper's member type list.
  const OneOfTypes& types() const { return *m_types; }
  /// Index of the member's class in the list.
  int index() const { return m_index; }
  /// Class name of the member.
  std::string_view typeName() const { return m_types->members[static_cast<std::size_t>(m_index)]; }
  /// Whether the member is a T.
  template <class T>
  bool is() const {
    return typeName() == T::kClassName;
  }
  /// The member as a T; throws std::bad_cast when it is of another class.
  template <class T>
  T get() const {
    if (!is<T>()) throw std::bad_cast();
    return T::fromPayload(m_value);
  }
  /// The member's type-erased payload.
  const std::shared_ptr<const detail::ValueData>& payload() const { return m_value; }

  /// Equal member lists, indexes and member values.
  bool operator==(const OneOfValue& other) const;
  /// Combines the member's hash code and the index.
  int hashCode() const;
  /// The member's text form.
  std::string toString() const { return m_value->toString(); }

 private:
  const OneOfTypes* m_types;
  int m_index;
  std::shared_ptr<const detail::ValueData> m_value;
};

}  // namespace dorvo::api
