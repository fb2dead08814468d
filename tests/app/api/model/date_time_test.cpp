/*
 * Pins the textual behaviour of DateTime and Date in both directions. Table-driven cases feed
 * strings to tryParse and compare the resulting instant, while others write values back and
 * compare the exact text. Reading is lenient about separators, offsets and precision, but writing
 * gives one fixed form and accepts UTC values only.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <dorvo/api.h>

namespace dorvo::api {
namespace {

TEST(DateTimeParse, AcceptedFormsGiveTheirInstant) {
  const struct {
    const char* text;
    DateTime expected;
  } cases[] = {
      {"2024-03-07T10:00:00.000Z", DateTime::utc(2024, 3, 7, 10)},
      {"2024-03-07T12:00:00+02:00", DateTime::utc(2024, 3, 7, 10)},
      {"2024-03-07 12:00:00 +0200", DateTime::utc(2024, 3, 7, 10)},
      {"2024-03-07T08:30-01:30", DateTime::utc(2024, 3, 7, 10)},
      {"20240307T100000z", DateTime::utc(2024, 3, 7, 10)},
      {"2024-03-07T10:00:00.123456789Z", DateTime::utc(2024, 3, 7, 10, 0, 0, 123, 456)},
      {"2024-03-07T10:00:00,5Z", DateTime::utc(2024, 3, 7, 10, 0, 0, 500)},
      {"2024-03-07T10Z", DateTime::utc(2024, 3, 7, 10)},
      {"+012024-03-07T10:00:00Z", DateTime::utc(12024, 3, 7, 10)},
      {"-0001-12-31T00:00:00Z", DateTime::utc(-1, 12, 31)},
      {"2024-02-30T00:00:00Z", DateTime::utc(2024, 3, 1)},
  };
  // Offsets are subtracted to reach UTC, so 12:00 at +02:00 and 08:30 at -01:30 both give 10:00.
  // Fraction digits past the sixth are cut, not rounded: .123456789 becomes 123 ms and 456 us. A
  // day past the month's end rolls over, so 30 February 2024 becomes 1 March.
  for (const auto& c : cases) {
    const auto parsed = DateTime::tryParse(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text << " gave " << parsed->toString();
  }
}

TEST(DateTimeParse, TextsWithoutZoneAreLocalTime) {
  const char* previous = std::getenv("TZ");
  setenv("TZ", "Europe/Berlin", 1);
  // The C library picks up a changed TZ here. Berlin is at UTC+2 in July, so local noon is 10:00
  // UTC and a bare date, read as local midnight, is 22:00 UTC on the day before.
  tzset();
  const DateTime local = DateTime::parse("2024-07-01T12:00:00");
  EXPECT_FALSE(local.isUtc());
  EXPECT_EQ(local.toUtc(), DateTime::utc(2024, 7, 1, 10));
  EXPECT_EQ(DateTime::parse("2024-07-01").toUtc(), DateTime::utc(2024, 6, 30, 22));
  if (previous != nullptr) {
    setenv("TZ", previous, 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(DateTimeParse, RejectsTextsOutsideTheGrammar) {
  for (const char* text : {"", "2024", "2024-3-07", "2024-03-07T", "2024-03-07T1", "2024-03-07T10:",
                           "2024-03-07T10:00:00.Z", "2024-03-07T10:00:00 Z ", "2024-03-07T10:00:00+2",
                           "2024-03-07Z", "1234567-01-01", "2024-03-07T10:00:00+02:00:00", "x2024-03-07"}) {
    EXPECT_FALSE(DateTime::tryParse(text).has_value()) << text;
  }
  // For text that tryParse answers with an empty optional, parse throws, and its message does not
  // quote the input.
  try {
    DateTime::parse("yesterday");
    FAIL();
  } catch (const FormatException& error) {
    EXPECT_STREQ(error.what(), "Invalid date format");
  }
}

TEST(DateTimeWrite, ExactWireText) {
  const struct {
    DateTime value;
    const char* text;
  } cases[] = {
      {DateTime::utc(2024, 3, 7, 10), "2024-03-07T10:00:00.000Z"},
      {DateTime::utc(2024, 3, 7, 10, 5, 9, 12), "2024-03-07T10:05:09.012Z"},
      {DateTime::utc(2024, 3, 7, 10, 5, 9, 12, 30), "2024-03-07T10:05:09.012030Z"},
      {DateTime::utc(987, 1, 5), "0987-01-05T00:00:00.000Z"},
      {DateTime::utc(12024, 1, 1), "+012024-01-01T00:00:00.000Z"},
      {DateTime::utc(-5, 1, 1), "-0005-01-01T00:00:00.000Z"},
      {DateTime::fromMicrosecondsSinceEpoch(-1, true), "1969-12-31T23:59:59.999999Z"},
  };
  // Microseconds add three digits only when they are not zero: 12 ms gives .012, and 12 ms with 30
  // us gives .012030.
  for (const auto& c : cases) EXPECT_EQ(c.value.toIso8601String(), c.text);
  try {
    // A local value is refused rather than silently converted.
    DateTime::local(2024, 1, 1).toIso8601String();
    FAIL();
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "Must be in utc for serialization.");
  }
}

TEST(DateValue, TextAndOrder) {
  const Date date(2024, 3, 7);
  EXPECT_EQ(date.toString(), "2024-03-07");
  // Unlike DateTime's wire text, the year is not padded to four digits here.
  EXPECT_EQ(Date(987, 12, 1).toString(), "987-12-01");
  EXPECT_LT(date.compareTo(Date(2024, 3, 10)), 0);
  EXPECT_GT(date.compareTo(Date(2023, 12, 31)), 0);
  EXPECT_EQ(date.compareTo(Date(2024, 3, 7)), 0);
  EXPECT_EQ(date, Date(2024, 3, 7));
  EXPECT_EQ(date.hashCode(), Date(2024, 3, 7).hashCode());
}

}  // namespace
}  // namespace dorvo::api
