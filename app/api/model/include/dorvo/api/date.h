#pragma once

#include <string>

namespace dorvo::api {

/// A calendar date without time or zone, known to the registry as "Date".
class Date {
 public:
  /// A date from its three components.
  constexpr Date(int year, int month, int day) : year_(year), month_(month), day_(day) {}

  /// The year.
  constexpr int year() const { return year_; }
  /// The month (1-12).
  constexpr int month() const { return month_; }
  /// The day of the month.
  constexpr int day() const { return day_; }

  /// Equal when year, month and day are equal.
  constexpr bool operator==(const Date&) const = default;
  /// Negative, zero or positive by year, then month, then day.
  constexpr int compareTo(const Date& other) const {
    if (year_ != other.year_) return year_ < other.year_ ? -1 : 1;
    if (month_ != other.month_) return month_ < other.month_ ? -1 : 1;
    if (day_ != other.day_) return day_ < other.day_ ? -1 : 1;
    return 0;
  }
  /// Hash codes of year, month and day combined by exclusive or.
  constexpr int hashCode() const { return year_ ^ month_ ^ day_; }
  /// "2024-03-07": unpadded year, two-digit month and day.
  std::string toString() const;

 private:
  int year_;
  int month_;
  int day_;
};

}  // namespace dorvo::api
