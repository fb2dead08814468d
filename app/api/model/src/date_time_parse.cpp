// The ISO-8601 grammar of date-time texts on the wire:
//   [+-]?Y{4,6} -? MM -? DD ( [ T] hh ( :? mm ( :? ss ( [.,] fraction )? )? )?
//                            ( " "?[zZ] | " "?[+-] hh ( :? mm )? )? )?
// The year takes as many digits as still lets the rest match (4 to 6). A text without a zone
// is local time. Fraction digits past microseconds are dropped.
#include <cstdint>
#include <optional>
#include <string_view>

#include "dorvo/api/date_time.h"

namespace dorvo::api {

namespace detail {
std::optional<DateTime> dateTimeFromFields(std::int64_t year, std::int64_t month, std::int64_t day,
                                           std::int64_t hour, std::int64_t minute, std::int64_t second,
                                           std::int64_t micros, bool utc);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Cursor {
 public:
  Cursor(std::string_view text, std::size_t pos) : m_text(text), m_pos(pos) {}
  bool atEnd() const { return m_pos == m_text.size(); }
  char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++m_pos;
    return true;
  }
  // Exactly two digits.
  bool twoDigits(std::int64_t& out) {
    if (m_pos + 2 > m_text.size() || !isDigit(m_text[m_pos]) || !isDigit(m_text[m_pos + 1])) return false;
    out = (m_text[m_pos] - '0') * 10 + (m_text[m_pos + 1] - '0');
    m_pos += 2;
    return true;
  }
  // One or more digits; the first six give the microseconds.
  bool fraction(std::int64_t& micros) {
    if (!isDigit(peek())) return false;
    micros = 0;
    int count = 0;
    while (isDigit(peek())) {
      if (count < 6) micros = micros * 10 + (m_text[m_pos] - '0');
      ++count;
      ++m_pos;
    }
    for (; count < 6; ++count) micros *= 10;
    return true;
  }

 private:
  std::string_view m_text;
  std::size_t m_pos;
};

struct Parsed {
  std::int64_t month = 0, day = 0, hour = 0, minute = 0, second = 0, micros = 0;
  bool utc = false;
  std::int64_t zoneMinutes = 0;
};

// Everything after the year; false when the rest of the text does not match.
bool parseRest(Cursor c, Parsed& p) {
  c.take('-');
  if (!c.twoDigits(p.month)) return false;
  c.take('-');
  if (!c.twoDigits(p.day)) return false;
  if (c.atEnd()) return true;
  if (!c.take('T') && !c.take(' ')) return false;
  if (!c.twoDigits(p.hour)) return false;
  if (c.take(':') || isDigit(c.peek())) {
    if (!c.twoDigits(p.minute)) return false;
    if (c.take(':') || isDigit(c.peek())) {
      if (!c.twoDigits(p.second)) return false;
      if (c.take('.') || c.take(',')) {
        if (!c.fraction(p.micros)) return false;
      }
    }
  }
  if (c.atEnd()) return true;
  c.take(' ');
  if (c.take('Z') || c.take('z')) {
    p.utc = true;
    return c.atEnd();
  }
  const char sign = c.peek();
  if (sign != '+' && sign != '-') return false;
  c.take(sign);
  std::int64_t zh = 0, zm = 0;
  if (!c.twoDigits(zh)) return false;
  if ((c.take(':') || isDigit(c.peek())) && !c.twoDigits(zm)) return false;
  if (!c.atEnd()) return false;
  p.utc = true;
  p.zoneMinutes = (sign == '-' ? -1 : 1) * (zh * 60 + zm);
  return true;
}

}  // namespace

std::optional<DateTime> DateTime::tryParse(std::string_view text) {
  std::size_t start = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    start = 1;
  }
  std::size_t digits = 0;
  while (start + digits < text.size() && digits < 6 && isDigit(text[start + digits])) ++digits;
  for (std::size_t length = digits; length >= 4; --length) {
    Parsed p;
    if (!parseRest(Cursor(text, start + length), p)) continue;
    std::int64_t year = 0;
    for (std::size_t i = 0; i < length; ++i) year = year * 10 + (text[start + i] - '0');
    if (negative) year = -year;
    return detail::dateTimeFromFields(year, p.month, p.day, p.hour, p.minute - p.zoneMinutes, p.second,
                                      p.micros, p.utc);
  }
  return std::nullopt;
}

}  // namespace dorvo::api
