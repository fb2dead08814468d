#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace dorvo::api::detail {

/// The shared, immutable payload of every value class. Values are handles to one payload, so
/// copying a value never copies its fields; the virtual functions let one-of values compare,
/// hash and print their member without knowing its class.
class ValueData {
 public:
  virtual ~ValueData() = default;
  /// The class's name as the wire and error texts spell it ("$ResourceDto" for default classes).
  virtual std::string_view className() const = 0;
  /// Field-wise equality with a payload of exactly the same class.
  virtual bool equals(const ValueData& other) const = 0;
  /// The 29-bit hash of the fields.
  virtual int hashCode() const = 0;
  /// The multi-line text form.
  virtual std::string toString() const = 0;
};

/// Equality of two payloads: the same payload, or the same class with equal fields.
inline bool payloadEquals(const ValueData* a, const ValueData* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return a->className() == b->className() && a->equals(*b);
}

}  // namespace dorvo::api::detail
