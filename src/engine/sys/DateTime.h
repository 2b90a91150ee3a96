#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A signed duration in ticks of 100 ns. Out-of-range results throw std::out_of_range, as the
// runtime's overflow does; callers that take outside input catch it.
class TimeSpan {
 public:
  static constexpr std::int64_t TicksPerMillisecond = 10'000;
  static constexpr std::int64_t TicksPerSecond = 10'000'000;
  static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
  TimeSpan(int hours, int minutes, int seconds);
  TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

  static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
  // These round to the nearest whole millisecond (halves away from zero), as the runtime does.
  static TimeSpan FromMilliseconds(double value);
  static TimeSpan FromSeconds(double value);
  static TimeSpan FromMinutes(double value);
  static TimeSpan FromHours(double value);
  static TimeSpan FromDays(double value);

  constexpr std::int64_t Ticks() const { return ticks_; }
  // Parts truncate toward zero: a negative span has negative parts.
  int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
  int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
  int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
  int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
  int Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }
  double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
  double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
  double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
  double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
  double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }

  TimeSpan Duration() const;
  TimeSpan operator-() const;
  TimeSpan operator+(TimeSpan other) const;
  TimeSpan operator-(TimeSpan other) const;
  TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
  TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }
  friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;

 private:
  std::int64_t ticks_ = 0;
};

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
enum class DateTimeKind { Utc, Local };

// A date and time in ticks of 100 ns since 0001-01-01 00:00:00, up to the end of 9999.
// Invalid parts and results outside that range throw std::out_of_range (scripts see a Lua error).
// Comparisons and differences look at the ticks only, not the kind.
class DateTime {
 public:
  static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
  static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

  constexpr DateTime() = default;
  explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Utc);
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
           DateTimeKind kind = DateTimeKind::Utc);
  static std::optional<DateTime> TryCreate(int year, int month, int day, int hour = 0, int minute = 0,
                                           int second = 0, int millisecond = 0,
                                           DateTimeKind kind = DateTimeKind::Utc);

  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

  // The device clock (or the clock set for tests).
  static DateTime UtcNow();
  // UtcNow plus the local offset, kind Local.
  static DateTime Now();
  static void SetLocalOffset(TimeSpan offset);
  static TimeSpan LocalOffset();
  // Milliseconds since 1970-01-01 UTC. An empty function goes back to the device clock.
  static void SetClock(std::function<std::int64_t()> unixMs);

  static DateTime FromUnixSeconds(std::int64_t seconds);
  static DateTime FromUnixMilliseconds(std::int64_t milliseconds);
  // Whole seconds, rounded down (toward the past).
  std::int64_t ToUnixSeconds() const;
  std::int64_t ToUnixMilliseconds() const;

  constexpr std::int64_t Ticks() const { return ticks_; }
  constexpr DateTimeKind Kind() const { return kind_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
  int Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
  int Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
  int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
  engine::DayOfWeek DayOfWeek() const;
  int DayOfYear() const;
  DateTime Date() const;
  TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

  // Between kinds through the settable local offset; a date already of the asked kind is returned as is.
  DateTime ToUniversalTime() const;
  DateTime ToLocalTime() const;

  DateTime AddTicks(std::int64_t ticks) const;
  DateTime Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
  // Fractional amounts round to the nearest millisecond, as the runtime does.
  DateTime AddMilliseconds(double value) const;
  DateTime AddSeconds(double value) const;
  DateTime AddMinutes(double value) const;
  DateTime AddHours(double value) const;
  DateTime AddDays(double value) const;
  // The day is clamped to the target month's length (Jan 31 + 1 month = Feb 28 or 29).
  DateTime AddMonths(int months) const;
  DateTime AddYears(int years) const;

  TimeSpan operator-(DateTime other) const { return TimeSpan(ticks_ - other.ticks_); }
  DateTime operator+(TimeSpan span) const { return Add(span); }
  DateTime operator-(TimeSpan span) const;
  friend bool operator==(DateTime a, DateTime b) { return a.ticks_ == b.ticks_; }
  friend auto operator<=>(DateTime a, DateTime b) { return a.ticks_ <=> b.ticks_; }

  // The general form "G" of en-US.
  std::string ToString() const;
  // A one-letter format is a standard form of the culture: "d" short date, "G" general, "g", "t", "T",
  // "s" sortable, "o" round trip. Anything longer is a custom pattern (yyyy, MM, dd, HH, hh, mm, ss,
  // f..fffffff, F.., tt, ddd, MMM, z.., K, quoted literals, '\' escapes, "%x" for one letter alone).
  // Cultures: "en-US", "zh-CN", "ru-RU"; any other name formats as the invariant culture.
  std::string ToString(std::string_view format, std::string_view culture = "en-US") const;

  // A time of day: "H:mm" or "H:mm:ss", with an AM/PM designator after it where the culture has one
  // ("h:mm tt" in en-US). Surrounding blanks are allowed. nullopt when the text is no such time.
  static std::optional<TimeSpan> ParseTimeOfDay(std::string_view text, std::string_view culture = "en-US");

 private:
  std::int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Utc;
};

}  // namespace engine
