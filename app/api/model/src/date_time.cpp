/*
 * Converts between an instant, held as microseconds since 1970-01-01 UTC plus a UTC flag, and its
 * calendar fields and texts. Building from fields goes through fromFields, which rolls over odd
 * values, resolves local wall time and refuses instants beyond the limit. Reading goes the other
 * way through fields(), which recomputes the calendar on every call because no field is stored.
 * Parsed text enters through detail::dateTimeFromFields, so it obeys the same rollover and range
 * rules as the factories.
 */
#include "dorvo/api/date_time.h"

#include <chrono>
#include <ctime>
#include <stdexcept>

#include "dorvo/api/date.h"
#include "dorvo/api/errors.h"

namespace dorvo::api {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
// Same limit as the wire's reference platform: 100,000,000 days either side of the epoch.
constexpr std::int64_t kMaxSeconds = 8'640'000'000'000;

// Rounds toward negative infinity where plain division rounds toward zero, so remainders stay
// non-negative before 1970: floorDiv(-1, 1000000) is -1, leaving 999999.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // keeps it out of the month formula.
  y -= m <= 2;
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  // Day of a year that starts on 1 March: 0 for 1 March, 306 for 1 January.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days. For 1970-01-01 the era is 4 and doe is 135080, so 584388 +
  // 135080 - 719468 gives 0.
  return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil, using the same March-based year and 400-year eras.
void civilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters on an era's final day:
  // doe 146096 gives 145999 / 365 = 399, where 146000 would give year 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

// Seconds since the epoch of broken-down UTC fields; months and days outside their range roll over.
std::int64_t secondsFromFields(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                               std::int64_t minute, std::int64_t second) {
  // Month 13 becomes January of the next year and month 0 December of the previous one.
  year += floorDiv(month - 1, 12);
  month = month - 1 - floorDiv(month - 1, 12) * 12 + 1;
  // The day is added as an offset from the first of the month, so 30 February runs on into March
  // and day 0 is the last day of the month before.
  const std::int64_t days = daysFromCivil(year, month, 1) + day - 1;
  return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

// Seconds east of UTC in the process's time zone at that instant, daylight saving included; 0 if
// the conversion fails.
long localOffsetAt(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return 0;
  return tm.tm_gmtoff;
}

// UTC seconds of local wall-clock seconds (the wall clock read as if it were UTC).
std::int64_t localToUtcSeconds(std::int64_t wall) {
  // The offset depends on the UTC instant being sought, so the first lookup only gives an estimate
  // and the second reads the offset there. The two differ only near an offset change.
  const std::int64_t first = wall - localOffsetAt(wall);
  return wall - localOffsetAt(first);
}

std::optional<DateTime> fromFields(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                                   std::int64_t minute, std::int64_t second, std::int64_t micros, bool utc) {
  std::int64_t seconds = secondsFromFields(year, month, day, hour, minute, second);
  if (!utc) seconds = localToUtcSeconds(seconds);
  // Carries whole seconds out of micros and leaves 0 to 999999: 1500000 adds one second and keeps
  // 500000, while -1 borrows a second and keeps 999999.
  seconds += floorDiv(micros, kMicrosPerSecond);
  micros -= floorDiv(micros, kMicrosPerSecond) * kMicrosPerSecond;
  // Must precede the multiplication below: at the limit the product is 8.64e18, which still fits
  // in 64 bits.
  if (seconds > kMaxSeconds || seconds < -kMaxSeconds) return std::nullopt;
  return DateTime::fromMicrosecondsSinceEpoch(seconds * kMicrosPerSecond + micros, utc);
}

std::string padded(std::int64_t value, int width) {
  // The sign is dropped here; yearText writes it itself. Longer numbers are never cut.
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// Years beyond four digits need a sign and six digits: 12345 becomes "+012345", while -44 becomes
// "-0044".
std::string yearText(std::int64_t year) {
  if (year >= -9999 && year <= 9999) return (year < 0 ? "-" : "") + padded(year, 4);
  return (year < 0 ? "-" : "+") + padded(year, 6);
}

}  // namespace

struct DateTime::Fields {
  std::int64_t year;
  int month, day, hour, minute, second, millisecond, microsecond;
};

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t micros, bool isUtc) { return {micros, isUtc}; }

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond) {
  // Widening before multiplying keeps a large millisecond count from overflowing int. Only an
  // instant beyond the limit throws; month 13 or second 75 rolls over.
  auto value = fromFields(year, month, day, hour, minute, second,
                          std::int64_t{millisecond} * 1000 + microsecond, true);
  if (!value) throw std::invalid_argument("DateTime out of range");
  return *value;
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond) {
  auto value = fromFields(year, month, day, hour, minute, second,
                          std::int64_t{millisecond} * 1000 + microsecond, false);
  if (!value) throw std::invalid_argument("DateTime out of range");
  return *value;
}

DateTime DateTime::nowUtc() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return {std::chrono::duration_cast<std::chrono::microseconds>(now).count(), true};
}

DateTime::Fields DateTime::fields() const {
  // Flooring keeps the sub-second part non-negative: -1 microsecond in UTC reads as 1969-12-31
  // 23:59:59.999999.
  std::int64_t seconds = floorDiv(m_micros, kMicrosPerSecond);
  const std::int64_t sub = m_micros - seconds * kMicrosPerSecond;
  // A local value stores no offset, so it is looked up for this instant each time.
  if (!m_utc) seconds += localOffsetAt(seconds);
  const std::int64_t days = floorDiv(seconds, kSecondsPerDay);
  const std::int64_t secOfDay = seconds - days * kSecondsPerDay;
  Fields f{};
  civilFromDays(days, f.year, f.month, f.day);
  f.hour = static_cast<int>(secOfDay / 3600);
  f.minute = static_cast<int>(secOfDay / 60 % 60);
  f.second = static_cast<int>(secOfDay % 60);
  f.millisecond = static_cast<int>(sub / 1000);
  f.microsecond = static_cast<int>(sub % 1000);
  return f;
}

int DateTime::year() const { return static_cast<int>(fields().year); }
int DateTime::month() const { return fields().month; }
int DateTime::day() const { return fields().day; }
int DateTime::hour() const { return fields().hour; }
int DateTime::minute() const { return fields().minute; }
int DateTime::second() const { return fields().second; }
int DateTime::millisecond() const { return fields().millisecond; }
int DateTime::microsecond() const { return fields().microsecond; }

std::string DateTime::toIso8601String() const {
  // The text ends in 'Z', which would be false for local wall-clock fields.
  if (!m_utc) throw std::invalid_argument("Must be in utc for serialization.");
  const Fields f = fields();
  std::string out = yearText(f.year);
  out += '-' + padded(f.month, 2) + '-' + padded(f.day, 2) + 'T' + padded(f.hour, 2) + ':' +
         padded(f.minute, 2) + ':' + padded(f.second, 2) + '.' + padded(f.millisecond, 3);
  if (f.microsecond != 0) out += padded(f.microsecond, 3);
  out += 'Z';
  return out;
}

std::string DateTime::toString() const {
  const Fields f = fields();
  std::string out = yearText(f.year);
  out += '-' + padded(f.month, 2) + '-' + padded(f.day, 2) + ' ' + padded(f.hour, 2) + ':' +
         padded(f.minute, 2) + ':' + padded(f.second, 2) + '.' + padded(f.millisecond, 3);
  if (f.microsecond != 0) out += padded(f.microsecond, 3);
  if (m_utc) out += 'Z';
  return out;
}

// Orders by instant alone, so a UTC and a local value of the same moment give 0, although their
// hash codes differ.
int DateTime::compareTo(const DateTime& other) const {
  return m_micros < other.m_micros ? -1 : (m_micros > other.m_micros ? 1 : 0);
}

int DateTime::hashCode() const {
  const auto bits = static_cast<std::uint64_t>(m_micros);
  return static_cast<int>((bits ^ (bits >> 32)) & 0x3fffffff) ^ (m_utc ? 1 : 0);
}

DateTime DateTime::parse(std::string_view text) {
  // An empty result covers both a grammar mismatch and a date beyond the limit, so both raise the
  // same error.
  auto value = tryParse(text);
  if (!value) throw FormatException("Invalid date format");
  return *value;
}

std::string Date::toString() const {
  return std::to_string(m_year) + '-' + padded(m_month, 2) + '-' + padded(m_day, 2);
}

namespace detail {
// Exposed to the grammar reader in date_time_parse.cpp.
std::optional<DateTime> dateTimeFromFields(std::int64_t year, std::int64_t month, std::int64_t day,
                                           std::int64_t hour, std::int64_t minute, std::int64_t second,
                                           std::int64_t micros, bool utc) {
  // Relies on rollover for zones: 10:30+02:00 arrives as hour 10, minute -90, and becomes 08:30
  // UTC.
  return fromFields(year, month, day, hour, minute, second, micros, utc);
}
}  // namespace detail

}  // namespace dorvo::api
