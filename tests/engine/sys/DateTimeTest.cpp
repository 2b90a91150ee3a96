/*
 * Checks calendar dates and time spans: building them from parts or ticks, arithmetic, text output
 * by pattern and culture, parsing times of day, and conversion to and from Unix time. Many tests
 * walk a table of cases and stream the case into the failure message, so a failing row can be told
 * from the others. The clock, the local offset and the device clock override are set through
 * static calls and outlive a test, so tests that change them use a fixture that puts them back.
 * Tests that count logged errors reset the counts first.
 */
#include "engine/sys/DateTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/sys/Threads.h"

namespace engine {
namespace {

// 2024-02-29 12:34:56.789, a Thursday and day 60 of a leap year.
constexpr std::int64_t kLeapDayTicks = 638'448'068'967'890'000;

// A tick is 100 ns, so the last seven digits of the constant, 7890000, are the 789 ms. The parts
// are read from the ticks, and the same parts must then build the same ticks.
TEST(DateTimeTest, PartsOfKnownTicks) {
  DateTime t(kLeapDayTicks);
  EXPECT_EQ(t.Year(), 2024);
  EXPECT_EQ(t.Month(), 2);
  EXPECT_EQ(t.Day(), 29);
  EXPECT_EQ(t.Hour(), 12);
  EXPECT_EQ(t.Minute(), 34);
  EXPECT_EQ(t.Second(), 56);
  EXPECT_EQ(t.Millisecond(), 789);
  EXPECT_EQ(t.DayOfWeek(), DayOfWeek::Thursday);
  EXPECT_EQ(t.DayOfYear(), 60);
  EXPECT_EQ(DateTime(2024, 2, 29, 12, 34, 56, 789).Ticks(), kLeapDayTicks);
  EXPECT_EQ(t.Date(), DateTime(2024, 2, 29));
  EXPECT_EQ(t.TimeOfDay(), TimeSpan(0, 12, 34, 56, 789));
}

TEST(DateTimeTest, PartsRoundTripAcrossCalendarEdges) {
  struct Case {
    int y, mo, d, h, mi, s;
    DayOfWeek weekday;
    int dayOfYear;
  };
  // The rows cover the first and last supported years and the century rule: 1900 and 2100 have 365
  // days, 2000 and 2400 have 366. For 1 March 1900 the day of the year is 31 + 28 + 1 = 60.
  const Case cases[] = {
      {1, 1, 1, 0, 0, 0, DayOfWeek::Monday, 1},
      {1970, 1, 1, 0, 0, 0, DayOfWeek::Thursday, 1},
      {1900, 3, 1, 6, 0, 0, DayOfWeek::Thursday, 60},  // 1900 is not a leap year
      {2000, 2, 29, 23, 59, 59, DayOfWeek::Tuesday, 60},
      {2000, 12, 31, 0, 0, 0, DayOfWeek::Sunday, 366},
      {2100, 12, 31, 12, 0, 0, DayOfWeek::Friday, 365},
      {2400, 12, 31, 1, 2, 3, DayOfWeek::Sunday, 366},
      {9999, 12, 31, 23, 59, 59, DayOfWeek::Friday, 365},
  };
  for (const Case& c : cases) {
    DateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
    // The second value is built from ticks alone, so its parts have to be worked out again and
    // can't be carried over from the constructor arguments.
    DateTime back(t.Ticks());
    EXPECT_EQ(back.Year(), c.y);
    EXPECT_EQ(back.Month(), c.mo);
    EXPECT_EQ(back.Day(), c.d);
    EXPECT_EQ(back.Hour(), c.h);
    EXPECT_EQ(back.Minute(), c.mi);
    EXPECT_EQ(back.Second(), c.s);
    EXPECT_EQ(back.DayOfWeek(), c.weekday) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(back.DayOfYear(), c.dayOfYear) << c.y << "-" << c.mo << "-" << c.d;
  }
  EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
}

TEST(DateTimeTest, InvalidDatesAreRefused) {
  struct Case {
    int y, mo, d, h, mi, s;
  };
  // Each row breaks one part only, so every range check is tried by itself. 29 February is refused
  // for 2023 because only a leap year has it.
  const Case cases[] = {{2023, 2, 29, 0, 0, 0}, {2024, 13, 1, 0, 0, 0}, {2024, 4, 31, 0, 0, 0},
                        {2024, 1, 1, 24, 0, 0}, {2024, 1, 1, 0, 60, 0}, {0, 1, 1, 0, 0, 0},
                        {10000, 1, 1, 0, 0, 0}, {2024, 0, 1, 0, 0, 0},  {2024, 1, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    // Both ways of building a date must refuse the same input: TryCreate returns an empty result,
    // the constructor throws.
    EXPECT_FALSE(DateTime::TryCreate(c.y, c.mo, c.d, c.h, c.mi, c.s)) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_THROW(DateTime(c.y, c.mo, c.d, c.h, c.mi, c.s), std::out_of_range);
  }
  // Ticks run from 0 to MaxTicks, and one step beyond either end throws.
  EXPECT_THROW(DateTime(-1), std::out_of_range);
  EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), std::out_of_range);
}

TEST(DateTimeTest, AddMonthsAndYearsClampTheDay) {
  struct Case {
    DateTime from;
    int months;
    DateTime expected;
  };
  // A day the target month lacks becomes that month's last day, and the time of day stays. Going
  // back 17 months from May 2024 is one year to May 2023 and five months more to December 2022,
  // where day 31 exists and is kept.
  const Case cases[] = {
      {DateTime(2024, 1, 31, 10, 20, 30), 1, DateTime(2024, 2, 29, 10, 20, 30)},
      {DateTime(2023, 1, 31), 1, DateTime(2023, 2, 28)},
      {DateTime(2024, 3, 31), -1, DateTime(2024, 2, 29)},
      {DateTime(2024, 12, 15), 1, DateTime(2025, 1, 15)},
      {DateTime(2024, 1, 15), -1, DateTime(2023, 12, 15)},
      {DateTime(2024, 5, 31), -17, DateTime(2022, 12, 31)},
      {DateTime(2024, 2, 29), 12, DateTime(2025, 2, 28)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.from.AddMonths(c.months), c.expected) << c.from.ToString("o") << " + " << c.months;
  }
  EXPECT_EQ(DateTime(2024, 2, 29).AddYears(4), DateTime(2028, 2, 29));
  EXPECT_EQ(DateTime(2024, 2, 29).AddYears(-1), DateTime(2023, 2, 28));
  // Leaving the supported years throws at both ends; the result is not clamped as the day is.
  EXPECT_THROW(DateTime(9999, 12, 1).AddMonths(1), std::out_of_range);
  EXPECT_THROW(DateTime(1, 1, 1).AddYears(-1), std::out_of_range);
}

TEST(DateTimeTest, AddFractionsRoundToMilliseconds) {
  DateTime base(2024, 1, 1);
  EXPECT_EQ(base.AddSeconds(0.0004), base);
  // Half a millisecond rounds away from zero: 0.0005 s becomes 1 ms and -0.0005 s becomes -1 ms,
  // while the 0.4 ms above vanishes. AddTicks takes whole ticks and rounds nothing.
  EXPECT_EQ(base.AddSeconds(0.0005) - base, TimeSpan::FromMilliseconds(1));
  EXPECT_EQ(base.AddSeconds(-0.0005) - base, TimeSpan::FromMilliseconds(-1));
  EXPECT_EQ(base.AddDays(1.5), DateTime(2024, 1, 2, 12, 0, 0));
  EXPECT_EQ(base.AddHours(-1), DateTime(2023, 12, 31, 23, 0, 0));
  EXPECT_EQ(base.AddMinutes(90), DateTime(2024, 1, 1, 1, 30, 0));
  EXPECT_EQ(base.AddTicks(1).Ticks(), base.Ticks() + 1);
  EXPECT_THROW(DateTime(9999, 12, 31).AddDays(1), std::out_of_range);
  EXPECT_THROW(DateTime(1, 1, 1).AddTicks(-1), std::out_of_range);
  // A value this large fits no 64-bit tick count, so it has to be refused before it is converted
  // to an integer.
  EXPECT_THROW(base.AddSeconds(1e300), std::out_of_range);
}

TEST(DateTimeTest, DifferencesAndComparisons) {
  // 2024 is a leap year, so 12 hours of 28 February and 24 of the 29th lie between the two: 36
  // hours in total, shown by the parts as 1 day and 12 hours.
  DateTime a(2024, 3, 1), b(2024, 2, 28, 12, 0, 0);
  TimeSpan d = a - b;
  EXPECT_DOUBLE_EQ(d.TotalHours(), 36.0);
  EXPECT_EQ(d.Days(), 1);
  EXPECT_EQ(d.Hours(), 12);
  EXPECT_LT(b, a);
  EXPECT_GT(a, b);
  EXPECT_EQ(b + d, a);
  EXPECT_EQ(a - d, b);
  // Kind plays no part in comparisons.
  EXPECT_EQ(DateTime(a.Ticks(), DateTimeKind::Local), a);
}

TEST(DateTimeTest, CustomPatterns) {
  DateTime afternoon(2024, 2, 29, 13, 4, 5, 789);
  DateTime midnight(2024, 7, 4, 0, 9, 0, 0);
  struct Case {
    DateTime t;
    const char* pattern;
    const char* expected;
  };
  // The number of equal letters sets the width. Fractions are cut, not rounded, so 789 ms under
  // "f" gives 7. "FFF" drops trailing zeros and, when nothing remains, the point as well. Hour 0
  // reads as 12 AM on the 12-hour clock. The percent sign makes a single letter a custom pattern:
  // "%d" gives the day, where "d" alone is the short date.
  const Case cases[] = {
      {afternoon, "yyyy_MM_dd_HH_mm_ss", "2024_02_29_13_04_05"},
      {afternoon, "HH:mm", "13:04"},
      {afternoon, "yy M d H h m s", "24 2 29 13 1 4 5"},
      {afternoon, "hh:mm tt", "01:04 PM"},
      {afternoon, "h t", "1 P"},
      {afternoon, "ss.fff", "05.789"},
      {afternoon, "ss.f", "05.7"},
      {afternoon, "ss.fffffff", "05.7890000"},
      {midnight, "ss.FFF", "00"},
      {midnight, "hh:mm tt", "12:09 AM"},
      {afternoon, "'Day' d", "Day 29"},
      {afternoon, "\"at\" HH", "at 13"},
      {afternoon, "\\d\\d d", "dd 29"},
      {afternoon, "%d", "29"},
      {afternoon, "dddd, MMMM d", "Thursday, February 29"},
      {afternoon, "ddd MMM", "Thu Feb"},
      {afternoon, "yyyy/MM/dd", "2024/02/29"},
      {DateTime(5, 1, 2), "yyyy-yy", "0005-05"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.t.ToString(c.pattern), c.expected) << c.pattern;
  // The date separator comes from the culture.
  EXPECT_EQ(afternoon.ToString("dd/MM", "ru-RU"), "29.02");
}

TEST(DateTimeTest, CultureStandardForms) {
  DateTime t(2024, 2, 9, 13, 4, 5);
  DateTime morning(2024, 11, 23, 9, 0, 7);
  struct Case {
    const char* culture;
    const char* shortDate;
    const char* general;
    const char* generalMorning;
  };
  // The afternoon time shows whether a culture uses the 12-hour clock, and the single-digit
  // morning hour shows padding: ru-RU pads day and month but writes the hour as 9, while the fr-XX
  // row pads the hour too.
  const Case cases[] = {
      {"en-US", "2/9/2024", "2/9/2024 1:04:05 PM", "11/23/2024 9:00:07 AM"},
      {"zh-CN", "2024/2/9", "2024/2/9 13:04:05", "2024/11/23 9:00:07"},
      {"ru-RU", "09.02.2024", "09.02.2024 13:04:05", "23.11.2024 9:00:07"},
      {"fr-XX", "02/09/2024", "02/09/2024 13:04:05", "11/23/2024 09:00:07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.ToString("d", c.culture), c.shortDate) << c.culture;
    EXPECT_EQ(t.ToString("G", c.culture), c.general) << c.culture;
    EXPECT_EQ(morning.ToString("G", c.culture), c.generalMorning) << c.culture;
  }
  // With no arguments the result is the general form of en-US.
  EXPECT_EQ(t.ToString(), "2/9/2024 1:04:05 PM");
  // Culture names are matched without regard to case.
  EXPECT_EQ(t.ToString("d", "EN-us"), "2/9/2024");
  EXPECT_EQ(t.ToString("s"), "2024-02-09T13:04:05");
}

TEST(DateTimeTest, UnknownStandardFormatFallsBackWithAnError) {
  ResetLogCounts();
  // The text is the same as the general form, so a caller with a bad format letter still gets a
  // readable date, and the log shows the mistake.
  EXPECT_EQ(DateTime(2024, 2, 9, 13, 4, 5).ToString("Q"), "2/9/2024 1:04:05 PM");
  EXPECT_EQ(GetLogCounts().errors, 1);
}

TEST(DateTimeTest, ParseTimeOfDay) {
  struct Case {
    const char* text;
    const char* culture;
    std::optional<TimeSpan> expected;
  };
  // With an AM or PM marker the hour must be 1 to 12, so "13:00 PM" and "0:10 AM" fail; 12 AM
  // becomes hour 0 and 12 PM stays 12. Without a marker the hour stops at 23. The marker is
  // accepted for en-US and refused for ru-RU. Spaces around the text are ignored, but other
  // trailing text makes the whole parse fail.
  const Case cases[] = {
      {"20:00", "en-US", TimeSpan(20, 0, 0)},
      {"9:05", "ru-RU", TimeSpan(9, 5, 0)},
      {"9:05:30", "zh-CN", TimeSpan(9, 5, 30)},
      {" 08:30 ", "en-US", TimeSpan(8, 30, 0)},
      {"3:15 PM", "en-US", TimeSpan(15, 15, 0)},
      {"3:15pm", "en-US", TimeSpan(15, 15, 0)},
      {"12:00 AM", "en-US", TimeSpan(0, 0, 0)},
      {"12:30 PM", "en-US", TimeSpan(12, 30, 0)},
      {"11:59:59 PM", "en-US", TimeSpan(23, 59, 59)},
      {"3:15 PM", "ru-RU", std::nullopt},
      {"13:00 PM", "en-US", std::nullopt},
      {"0:10 AM", "en-US", std::nullopt},
      {"24:00", "en-US", std::nullopt},
      {"7:60", "en-US", std::nullopt},
      {"7:30:60", "en-US", std::nullopt},
      {"8:", "en-US", std::nullopt},
      {":30", "en-US", std::nullopt},
      {"123:00", "en-US", std::nullopt},
      {"8:30 tomorrow", "en-US", std::nullopt},
      {"", "en-US", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTime::ParseTimeOfDay(c.text, c.culture), c.expected) << '"' << c.text << "\" " << c.culture;
  }
}

TEST(DateTimeTest, UnixSecondsHelpers) {
  EXPECT_EQ(DateTime::FromUnixSeconds(0), DateTime(1970, 1, 1));
  EXPECT_EQ(DateTime::FromUnixSeconds(1'709'210'096), DateTime(2024, 2, 29, 12, 34, 56));
  // The 999 ms are dropped, not rounded up to the next second.
  EXPECT_EQ(DateTime(2024, 2, 29, 12, 34, 56, 999).ToUnixSeconds(), 1'709'210'096);
  // Before the epoch, whole seconds round toward the past.
  EXPECT_EQ(DateTime::FromUnixMilliseconds(-1500).ToUnixSeconds(), -2);
  EXPECT_EQ(DateTime::FromUnixMilliseconds(-1500).ToUnixMilliseconds(), -1500);
  // 400 billion seconds are more than 12,000 years after 1970, beyond year 9999, and 70 billion
  // seconds back lies before year 1.
  EXPECT_THROW(DateTime::FromUnixSeconds(400'000'000'000), std::out_of_range);
  EXPECT_THROW(DateTime::FromUnixSeconds(-70'000'000'000), std::out_of_range);
}

// Clears everything these tests install, even after a failed check, so no later test in the same
// process sees a fixed time or a shifted zone.
class DateTimeTestClock : public ::testing::Test {
 protected:
  void TearDown() override {
    DateTime::SetClock(nullptr);
    DateTime::SetLocalOffset(TimeSpan());
    DeviceClock::ClearOverride();
  }
};

TEST_F(DateTimeTestClock, NowFollowsTheClockAndTheOffset) {
  const std::int64_t ms = 1'709'210'096'789;  // 2024-02-29 12:34:56.789 UTC
  DateTime::SetClock([ms] { return ms; });
  // With eight hours added, 12:34 UTC becomes 20:34 local time on the same day.
  DateTime::SetLocalOffset(TimeSpan::FromHours(8));
  DateTime utc = DateTime::UtcNow();
  EXPECT_EQ(utc.Ticks(), kLeapDayTicks);
  EXPECT_EQ(utc.Kind(), DateTimeKind::Utc);
  DateTime local = DateTime::Now();
  EXPECT_EQ(local.Kind(), DateTimeKind::Local);
  EXPECT_EQ(local.Hour(), 20);
  EXPECT_EQ(local - utc, TimeSpan::FromHours(8));
  // Comparison ignores the kind, so these two checks prove that the conversions shift the ticks by
  // the offset.
  EXPECT_EQ(local.ToUniversalTime(), utc);
  EXPECT_EQ(utc.ToLocalTime(), local);
  EXPECT_EQ(local.ToString("zzz"), "+08:00");
  EXPECT_EQ(utc.ToString("o"), "2024-02-29T12:34:56.7890000Z");
}

TEST_F(DateTimeTestClock, DeviceClockIsTheDefaultSource) {
  // 86,400,000 ms are 24 hours, one day after the epoch. No clock is set here, so UtcNow has to
  // ask DeviceClock.
  DeviceClock::SetOverrideMs(86'400'000);
  EXPECT_EQ(DateTime::UtcNow(), DateTime(1970, 1, 2));
}

TEST_F(DateTimeTestClock, AbsurdOffsetIsRefused) {
  // A valid offset other than zero is set first, so the last check can tell an offset that was
  // kept from one reset to zero.
  DateTime::SetLocalOffset(TimeSpan::FromHours(-5));
  ResetLogCounts();
  DateTime::SetLocalOffset(TimeSpan::FromHours(30));
  EXPECT_EQ(GetLogCounts().errors, 1);
  EXPECT_EQ(DateTime::LocalOffset(), TimeSpan::FromHours(-5));
}

TEST(DateTimeTest, FactoriesPartsAndTotals) {
  TimeSpan t = TimeSpan::FromSeconds(90061.5);  // 1 d 1 h 1 min 1.5 s
  EXPECT_EQ(t.Days(), 1);
  EXPECT_EQ(t.Hours(), 1);
  EXPECT_EQ(t.Minutes(), 1);
  EXPECT_EQ(t.Seconds(), 1);
  EXPECT_EQ(t.Milliseconds(), 500);
  EXPECT_DOUBLE_EQ(t.TotalSeconds(), 90061.5);
  EXPECT_DOUBLE_EQ(t.TotalMilliseconds(), 90061500.0);
  EXPECT_DOUBLE_EQ(TimeSpan::FromDays(1.5).TotalHours(), 36.0);
  EXPECT_DOUBLE_EQ(TimeSpan::FromMinutes(2).TotalSeconds(), 120.0);
  EXPECT_EQ(TimeSpan::FromHours(1), TimeSpan(1, 0, 0));

  // Negating turns the sign of the parts as well: -1 day and -1 second, not -2 days with a
  // positive rest. Duration takes the sign away again.
  TimeSpan negative = -t;
  EXPECT_EQ(negative.Days(), -1);
  EXPECT_EQ(negative.Seconds(), -1);
  EXPECT_EQ(negative.Duration(), t);
  EXPECT_EQ(t + negative, TimeSpan());
  EXPECT_EQ(TimeSpan::FromMilliseconds(0.4), TimeSpan());
  // 0.0015 s is 1.5 ms and rounds to 2, while the 0.4 ms above rounds to nothing.
  EXPECT_EQ(TimeSpan::FromSeconds(0.0015), TimeSpan::FromMilliseconds(2));
}

TEST(DateTimeTest, OverflowThrows) {
  EXPECT_THROW(TimeSpan::FromHours(1e20), std::out_of_range);
  // NaN makes every ordering comparison false, so a plain test for too small or too large would
  // let it through.
  EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), std::out_of_range);
  EXPECT_THROW(TimeSpan(INT_MAX, 0, 0, 0), std::out_of_range);
  EXPECT_THROW(TimeSpan(std::numeric_limits<std::int64_t>::max()) + TimeSpan(1), std::out_of_range);
  // The smallest 64-bit value has no positive counterpart, as its size is one more than the
  // largest value, so negation must throw.
  EXPECT_THROW(-TimeSpan(std::numeric_limits<std::int64_t>::min()), std::out_of_range);
}

}  // namespace
}  // namespace engine
