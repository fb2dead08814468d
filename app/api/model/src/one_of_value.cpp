/*
 * Holds one value out of a list of allowed class names, with the index of its class in that list.
 * The constructor enforces that pairing, and equality and hashing build on it. Only a pointer to
 * the type list is kept, so the list must outlive the value.
 */
#include "dorvo/api/one_of_value.h"

#include "dorvo/api/hashing.h"

namespace dorvo::api {

int OneOfTypes::indexOf(std::string_view className) const {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i] == className) return static_cast<int>(i);
  }
  return -1;
}

OneOfValue::OneOfValue(const OneOfTypes& types, int index, std::shared_ptr<const detail::ValueData> value)
    : m_types(&types), m_index(index), m_value(std::move(value)) {
  // The index is checked before it is used on members, and the pointer before className is called.
  if (index < 0 || static_cast<std::size_t>(index) >= types.members.size() || !m_value ||
      m_value->className() != types.members[static_cast<std::size_t>(index)]) {
    throw std::invalid_argument("OneOfValue member does not match its type list");
  }
}

bool OneOfValue::operator==(const OneOfValue& other) const {
  return m_index == other.m_index && *m_types == *other.m_types &&
         detail::payloadEquals(m_value.get(), other.m_value.get());
}

int OneOfValue::hashCode() const {
  detail::HashCombiner combiner;
  combiner.add(m_value->hashCode());
  combiner.add(m_index);
  return combiner.finish();
}

}  // namespace dorvo::api
