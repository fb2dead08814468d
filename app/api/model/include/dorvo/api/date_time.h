#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dorvo::api {

/// An instant with microsecond resolution that remembers whether it was made in UTC or in
/// local time. The wire carries UTC only; local values exist so that callers that forget to
/// convert are caught when a body is written.
class DateTime {
 public:
  /// The instant of the given UTC calendar fields; out-of-range fields roll over.
  static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                      int second = 0, int millisecond = 0, int microsecond = 0);
  /// The instant of the given local calendar fields (process time zone); not in UTC.
  static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0,
                        int second = 0, int millisecond = 0, int microsecond = 0);
  /// The instant `micros` after 1970-01-01T00:00:00Z, flagged as UTC or local.
  static DateTime fromMicrosecondsSinceEpoch(std::int64_t micros, bool isUtc);
  /// The current instant, in UTC.
  static DateTime nowUtc();
  /// Reads an ISO-8601 text; throws FormatException("Invalid date format") when it does not match.
  static DateTime parse(std::string_view text);
  /// Like parse, but gives nothing instead of throwing.
  static std::optional<DateTime> tryParse(std::string_view text);

  /// Microseconds since the epoch of the instant.
  std::int64_t microsecondsSinceEpoch() const { return m_micros; }
  /// Whether the value was made in UTC.
  bool isUtc() const { return m_utc; }
  /// The same instant flagged as UTC.
  DateTime toUtc() const { return {m_micros, true}; }
  /// The same instant flagged as local time.
  DateTime toLocal() const { return {m_micros, false}; }

  /// Calendar year in the value's own zone.
  int year() const;
  /// Calendar month (1-12) in the value's own zone.
  int month() const;
  /// Day of the month (1-31) in the value's own zone.
  int day() const;
  /// Hour (0-23) in the value's own zone.
  int hour() const;
  /// Minute (0-59).
  int minute() const;
  /// Second (0-59).
  int second() const;
  /// Millisecond part (0-999).
  int millisecond() const;
  /// Microsecond part below the millisecond (0-999).
  int microsecond() const;

  /// The wire text ("2024-03-07T10:00:00.000Z"); throws std::invalid_argument
  /// "Must be in utc for serialization." for a local value.
  std::string toIso8601String() const;
  /// Readable text: date and time separated by a blank, "Z" for UTC values.
  std::string toString() const;

  /// Same instant and same UTC flag.
  bool operator==(const DateTime& other) const = default;
  /// Negative, zero or positive as this instant lies before, at or after the other.
  int compareTo(const DateTime& other) const;
  /// Hash consistent with ==.
  int hashCode() const;

 private:
  DateTime(std::int64_t micros, bool utc) : m_micros(micros), m_utc(utc) {}
  struct Fields;
  Fields fields() const;

  std::int64_t m_micros = 0;
  bool m_utc = true;
};

}  // namespace dorvo::api
