#pragma once

#include <string>

namespace dorvo::api {

/// A calendar date without time or zone, known to the registry as "Date".
class Date {
 public:
  /// A date from its three components.
  constexpr Date(int year, int month, int day) : m_year(year), m_month(month), m_day(day) {}

  /// The year.
  constexpr int year() const { return m_year; }
  /// The month (1-12).
  constexpr int month() const { return m_month; }
  /// The day of the month.
  constexpr int day() const { return m_day; }

  /// Equal when year, month and day are equal.
  constexpr bool operator==(const Date&) const = default;
  /// Negative, zero or positive by year, then month, then day.
  constexpr int compareTo(const Date& other) const {
    if (m_year != other.m_year) return m_year < other.m_year ? -1 : 1;
    if (m_month != other.m_month) return m_month < other.m_month ? -1 : 1;
    if (m_day != other.m_day) return m_day < other.m_day ? -1 : 1;
    return 0;
  }
  /// Hash codes of year, month and day combined by exclusive or.
  constexpr int hashCode() const { return m_year ^ m_month ^ m_day; }
  /// "2024-03-07": unpadded year, two-digit month and day.
  std::string toString() const;

 private:
  int m_year;
  int m_month;
  int m_day;
};

}  // namespace dorvo::api
