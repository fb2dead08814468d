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
    : types_(&types), index_(index), value_(std::move(value)) {
  if (index < 0 || static_cast<std::size_t>(index) >= types.members.size() || !value_ ||
      value_->className() != types.members[static_cast<std::size_t>(index)]) {
    throw std::invalid_argument("OneOfValue member does not match its type list");
  }
}

bool OneOfValue::operator==(const OneOfValue& other) const {
  return index_ == other.index_ && *types_ == *other.types_ &&
         detail::payloadEquals(value_.get(), other.value_.get());
}

int OneOfValue::hashCode() const {
  detail::HashCombiner combiner;
  combiner.add(value_->hashCode());
  combiner.add(index_);
  return combiner.finish();
}

}  // namespace dorvo::api
