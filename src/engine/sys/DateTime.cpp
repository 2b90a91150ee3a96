/*
 * Represents dates and spans as 64-bit tick counts, with dates counted from 0001-01-01, and
 * derives each calendar part from that count on demand. DateToTicks and SplitDate are the two
 * directions of the conversion that construction, month arithmetic and formatting rest on.
 * Explicit construction and arithmetic throw std::out_of_range outside the calendar, while clock
 * readings and zone conversions clamp to its ends. The local offset and the replaceable clock are
 * shared by the whole process. ToString turns a standard letter into a pattern for FormatCustom,
 * and ParseTimeOfDay reads with the same culture table.
 */
#include "engine/sys/DateTime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "engine/log/Log.h"
#include "engine/sys/Threads.h"
#include "engine/text/Compare.h"

namespace engine {
namespace {

using i64 = std::int64_t;

// Days before each month: entry m - 1 is the start of month m, and entry m minus entry m - 1 is
// its length. March starts after 59 days and has 90 - 59 = 31. The thirteenth entry closes
// December.
constexpr int kDaysToMonth365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDaysToMonth366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
constexpr int kDaysPer400Years = 146097, kDaysPer100Years = 36524, kDaysPer4Years = 1461;

// Signed overflow is undefined in C++, so the sum has to be tested by the builtin rather than by
// looking at the result.
i64 CheckedAdd(i64 a, i64 b, const char* what) {
  i64 r = 0;
  if (__builtin_add_overflow(a, b, &r)) throw std::out_of_range(std::string(what) + ": overflow");
  return r;
}

// Runtime rounding of fractional amounts: whole milliseconds, halves away from zero.
i64 ScaledToTicks(double value, double msPerUnit, const char* what) {
  // NaN fails every comparison, so it would slip through the limit test below and reach the
  // integer cast.
  if (std::isnan(value)) throw std::out_of_range(std::string(what) + ": not a number");
  // The cast below truncates toward zero, so adding a signed half rounds: 2.5 ms becomes 3.0 and
  // gives 3, -2.5 becomes -3.0 and gives -3.
  double millis = value * msPerUnit + (value >= 0 ? 0.5 : -0.5);
  constexpr double kLimit = static_cast<double>(std::numeric_limits<i64>::max() / TimeSpan::TicksPerMillisecond);
  // Tested while still a double, since casting a value that does not fit is undefined; the limit
  // also leaves room for the multiplication that follows.
  if (millis >= kLimit || millis <= -kLimit) throw std::out_of_range(std::string(what) + ": overflow");
  return static_cast<i64>(millis) * TimeSpan::TicksPerMillisecond;
}

// Counts the days of the full years before this one, then those of the months before this one. For
// 2024-03-01, y is 2023: 738395 + 505 - 20 + 5 + 60 + 1 - 1 = 738945 days. The month indexes the
// table unchecked, so callers validate it first.
i64 DateToTicks(int year, int month, int day) {
  const int* table = DateTime::IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
  i64 y = year - 1;
  i64 days = y * 365 + y / 4 - y / 100 + y / 400 + table[month - 1] + day - 1;
  return days * TimeSpan::TicksPerDay;
}

struct YearMonthDay {
  int year, month, day, dayOfYear;  // dayOfYear from 1
};

// Peels off 400-, 100-, 4- and 1-year blocks, leaving the day within the year. Day 738945 gives
// y400 = 5, y100 = 0, y4 = 5 and y1 = 3 with n = 60, which is year 2024, day 61, and through the
// leap table March 1. Expects ticks inside the calendar range.
YearMonthDay SplitDate(i64 ticks) {
  int n = static_cast<int>(ticks / TimeSpan::TicksPerDay);
  int y400 = n / kDaysPer400Years;
  n -= y400 * kDaysPer400Years;
  int y100 = n / kDaysPer100Years;
  // The fourth century of a cycle is one day longer than the others: day 146096 divides to 4,
  // which would start a fifth century instead of ending year 400.
  if (y100 == 4) y100 = 3;  // last day of a 400-year cycle
  n -= y100 * kDaysPer100Years;
  int y4 = n / kDaysPer4Years;
  n -= y4 * kDaysPer4Years;
  int y1 = n / 365;
  // The same correction for the leap year that ends a four-year block: day 1460 divides to 4 but
  // belongs to the fourth year as its day 366.
  if (y1 == 4) y1 = 3;  // last day of a leap cycle
  n -= y1 * 365;
  YearMonthDay r{};
  r.year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
  r.dayOfYear = n + 1;
  const int* table = DateTime::IsLeapYear(r.year) ? kDaysToMonth366 : kDaysToMonth365;
  // n is below the year's length, the table's last entry, so the search stops by month 12.
  int m = 1;
  while (n >= table[m]) ++m;
  r.month = m;
  r.day = n - table[m - 1] + 1;
  return r;
}

// Both ends are valid dates. Handing the value back lets the constructor check it inside its
// initialiser list.
i64 CheckRange(i64 ticks, const char* what) {
  if (ticks < 0 || ticks > DateTime::MaxTicks) throw std::out_of_range(std::string(what) + ": date out of range");
  return ticks;
}

// Atomic, so conversions on any thread read it without taking the clock's mutex.
std::atomic<i64> g_localOffsetTicks{0};
std::mutex g_clockMutex;
std::function<i64()> g_clock;

// The function is copied under the lock and called outside it, so a clock that itself calls
// SetClock does not deadlock, and replacing the clock does not destroy a copy that is still
// running.
i64 ClockMs() {
  std::function<i64()> clock;
  {
    std::lock_guard lock(g_clockMutex);
    clock = g_clock;
  }
  return clock ? clock() : DeviceClock::NowMs();
}

// Takes a long double so that callers can add extreme clock values and offsets without integer
// overflow before the result is cut to the calendar.
i64 ClampTicks(long double ticks) {
  if (ticks < 0) return 0;
  if (ticks > static_cast<long double>(DateTime::MaxTicks)) return DateTime::MaxTicks;
  return static_cast<i64>(ticks);
}

// ---- cultures

struct CultureDates {
  const char* shortDate;
  const char* longTime;
  const char* shortTime;
  const char* dateSeparator;
  const char* am;
  const char* pm;
};

constexpr CultureDates kInvariant{"MM/dd/yyyy", "HH:mm:ss", "HH:mm", "/", "AM", "PM"};
constexpr CultureDates kEnUs{"M/d/yyyy", "h:mm:ss tt", "h:mm tt", "/", "AM", "PM"};
constexpr CultureDates kZhCn{"yyyy/M/d", "H:mm:ss", "H:mm", "/", "上午", "下午"};
constexpr CultureDates kRuRu{"dd.MM.yyyy", "H:mm:ss", "H:mm", ".", "", ""};

// Matches the whole name without regard to ASCII case; an unrecognised name, even a bare "en",
// falls back to the invariant patterns.
const CultureDates& FindCulture(std::string_view name) {
  if (engine::EqualsIgnoreAsciiCase(name, "en-US")) return kEnUs;
  if (engine::EqualsIgnoreAsciiCase(name, "zh-CN")) return kZhCn;
  if (engine::EqualsIgnoreAsciiCase(name, "ru-RU")) return kRuRu;
  return kInvariant;
}

constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// minDigits counts digits only, not the sign: -5 with two digits becomes "-05".
void AppendNumber(std::string& out, i64 value, int minDigits) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out.push_back('-');
  if (static_cast<int>(digits.size()) < minDigits) out.append(static_cast<std::size_t>(minDigits) - digits.size(), '0');
  out.append(digits);
}

std::string FirstChar(std::string_view utf8) {
  if (utf8.empty()) return {};
  auto lead = static_cast<unsigned char>(utf8[0]);
  // The lead byte tells the length of a UTF-8 character, so a single 't' under zh-CN yields the
  // three bytes of "上" rather than a broken fragment. The min below covers text cut off inside a
  // character.
  std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
  return std::string(utf8.substr(0, std::min(n, utf8.size())));
}

// For an offset of five and a half hours, one letter gives "+5", two give "+05" and three give
// "+05:30". The sign is written first and the parts come from the absolute value, so a negative
// offset does not repeat it.
void AppendOffset(std::string& out, i64 offsetTicks, int letters) {
  out.push_back(offsetTicks < 0 ? '-' : '+');
  i64 abs = offsetTicks < 0 ? -offsetTicks : offsetTicks;
  i64 hours = abs / TimeSpan::TicksPerHour, minutes = abs / TimeSpan::TicksPerMinute % 60;
  AppendNumber(out, hours, letters == 1 ? 1 : 2);
  if (letters >= 3) {
    out.push_back(':');
    AppendNumber(out, minutes, 2);
  }
}

// Walks the pattern by runs of the same character, the run's length choosing the form. Each case
// must advance i itself before continuing, or the loop would not end. Pattern mistakes are logged
// and formatting goes on.
std::string FormatCustom(const DateTime& t, std::string_view pattern, const CultureDates& culture) {
  std::string out;
  const YearMonthDay ymd = SplitDate(t.Ticks());
  // Uses the offset in force now, not the one in force when the value was made.
  i64 offsetTicks = t.Kind() == DateTimeKind::Local ? DateTime::LocalOffset().Ticks() : 0;
  std::size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    std::size_t n = 1;
    while (i + n < pattern.size() && pattern[i + n] == c) ++n;
    // Limits the zero padding a very long run can ask for; i still moves by the full n, so the
    // whole run is consumed.
    int count = static_cast<int>(std::min<std::size_t>(n, 64));
    switch (c) {
      case 'y':
        if (count <= 2) {
          AppendNumber(out, ymd.year % 100, count);
        } else {
          AppendNumber(out, ymd.year, count);
        }
        i += n;
        continue;
      case 'M':
        if (count <= 2) {
          AppendNumber(out, ymd.month, count);
        } else {
          std::string_view name = kMonthNames[ymd.month - 1];
          out.append(count == 3 ? name.substr(0, 3) : name);
        }
        i += n;
        continue;
      case 'd':
        if (count <= 2) {
          AppendNumber(out, ymd.day, count);
        } else {
          std::string_view name = kDayNames[static_cast<int>(t.DayOfWeek())];
          out.append(count == 3 ? name.substr(0, 3) : name);
        }
        i += n;
        continue;
      case 'h': {
        // Midnight and noon both read 12 on a twelve-hour clock, and 13 reads 1.
        int h = t.Hour() % 12;
        AppendNumber(out, h == 0 ? 12 : h, std::min(count, 2));
        i += n;
        continue;
      }
      case 'H': AppendNumber(out, t.Hour(), std::min(count, 2)); i += n; continue;
      case 'm': AppendNumber(out, t.Minute(), std::min(count, 2)); i += n; continue;
      case 's': AppendNumber(out, t.Second(), std::min(count, 2)); i += n; continue;
      case 'f':
      case 'F': {
        // Reduced before the division below, which can only drop digits from a seven-digit
        // fraction.
        if (count > 7) {
          LogError("DateTime: at most 7 fraction digits in \"" + std::string(pattern) + "\"");
          count = 7;
        }
        i64 fraction = t.Ticks() % TimeSpan::TicksPerSecond;
        // Cuts rather than rounds: a remainder of 1234567 ticks under "fff" is divided by ten four
        // times and prints 123.
        for (int k = count; k < 7; ++k) fraction /= 10;
        std::string digits;
        AppendNumber(digits, fraction, count);
        // 'F' drops trailing zeros, so "120" prints as "12".
        if (c == 'F') {
          while (!digits.empty() && digits.back() == '0') digits.pop_back();
          // A dropped fraction takes its decimal point with it.
          if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
        }
        out.append(digits);
        i += n;
        continue;
      }
      case 't': {
        std::string_view designator = t.Hour() < 12 ? culture.am : culture.pm;
        out.append(count == 1 ? FirstChar(designator) : std::string(designator));
        i += n;
        continue;
      }
      case 'z': AppendOffset(out, offsetTicks, std::min(count, 3)); i += n; continue;
      case 'K':
        // Each K in a run prints the complete suffix again, unlike the other letters, whose count
        // selects a width.
        for (int k = 0; k < count; ++k) {
          if (t.Kind() == DateTimeKind::Utc) {
            out.push_back('Z');
          } else {
            AppendOffset(out, offsetTicks, 3);
          }
        }
        i += n;
        continue;
      case 'g': out.append("A.D."); i += n; continue;
      // Consumes one character, so "//" prints the separator twice.
      case '/': out.append(culture.dateSeparator); ++i; continue;
      case ':': out.push_back(':'); ++i; continue;
      // ToString treats a one-character format as a standard letter; "%d" has two and so arrives
      // here, where the sign is skipped and 'd' prints the day number.
      case '%': ++i; continue;  // "%d": one letter as a custom pattern
      case '\\':
        if (i + 1 < pattern.size()) {
          out.push_back(pattern[i + 1]);
          i += 2;
        } else {
          LogError("DateTime: pattern \"" + std::string(pattern) + "\" ends with '\\'");
          ++i;
        }
        continue;
      case '\'':
      case '"': {
        // Only the quote character that opened the literal closes it, so the other kind can appear
        // inside. A backslash makes the next character literal, including the closing quote.
        std::size_t j = i + 1;
        while (j < pattern.size() && pattern[j] != c) {
          if (pattern[j] == '\\' && j + 1 < pattern.size()) ++j;
          out.push_back(pattern[j]);
          ++j;
        }
        if (j >= pattern.size()) LogError("DateTime: unclosed quote in pattern \"" + std::string(pattern) + "\"");
        // For an unclosed quote this lands past the end of the pattern, which ends the outer loop.
        i = j + 1;
        continue;
      }
      default: out.push_back(c); ++i; continue;
    }
  }
  return out;
}

// ---- parsing

void SkipBlanks(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
}

// Leaves pos after the last digit taken: "123" with two digits allowed gives 12 and stops at the
// 3. The digit limit also keeps the int from overflowing.
std::optional<int> ReadNumber(std::string_view text, std::size_t& pos, int maxDigits) {
  int value = 0, digits = 0;
  while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

bool StartsWithIgnoreCase(std::string_view text, std::size_t pos, std::string_view word) {
  // Refusing an empty word keeps a culture without designators from matching everywhere. pos must
  // not exceed the text's size, as the subtraction is unsigned.
  return !word.empty() && text.size() - pos >= word.size() && engine::EqualsIgnoreAsciiCase(text.substr(pos, word.size()), word);
}

}  // namespace

// ---- TimeSpan

TimeSpan::TimeSpan(int hours, int minutes, int seconds) : TimeSpan(0, hours, minutes, seconds, 0) {}

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
  // Summed in 128 bits because the largest int of days already exceeds 64-bit ticks. Parts need
  // not be in their usual ranges: 90 minutes make an hour and a half, and negative parts subtract.
  __int128 ticks = (((static_cast<__int128>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) * TicksPerSecond +
                   static_cast<__int128>(milliseconds) * TicksPerMillisecond;
  if (ticks > std::numeric_limits<i64>::max() || ticks < std::numeric_limits<i64>::min()) {
    throw std::out_of_range("TimeSpan: too long");
  }
  ticks_ = static_cast<i64>(ticks);
}

// The second argument is the unit's length in milliseconds, so anything finer is rounded away:
// FromSeconds(1.5) is 1500 ms and FromSeconds(0.0004) is zero.
TimeSpan TimeSpan::FromMilliseconds(double value) { return TimeSpan(ScaledToTicks(value, 1, "TimeSpan")); }
TimeSpan TimeSpan::FromSeconds(double value) { return TimeSpan(ScaledToTicks(value, 1e3, "TimeSpan")); }
TimeSpan TimeSpan::FromMinutes(double value) { return TimeSpan(ScaledToTicks(value, 6e4, "TimeSpan")); }
TimeSpan TimeSpan::FromHours(double value) { return TimeSpan(ScaledToTicks(value, 3.6e6, "TimeSpan")); }
TimeSpan TimeSpan::FromDays(double value) { return TimeSpan(ScaledToTicks(value, 8.64e7, "TimeSpan")); }

// Throws for the smallest span, as negation does.
TimeSpan TimeSpan::Duration() const { return ticks_ < 0 ? -*this : *this; }

TimeSpan TimeSpan::operator-() const {
  // The smallest 64-bit value has no positive counterpart.
  if (ticks_ == std::numeric_limits<i64>::min()) throw std::out_of_range("TimeSpan: overflow");
  return TimeSpan(-ticks_);
}

TimeSpan TimeSpan::operator+(TimeSpan other) const { return TimeSpan(CheckedAdd(ticks_, other.ticks_, "TimeSpan")); }

TimeSpan TimeSpan::operator-(TimeSpan other) const {
  i64 r = 0;
  // Subtracted directly instead of adding the negation, which would throw for the smallest span
  // even where the difference fits.
  if (__builtin_sub_overflow(ticks_, other.ticks_, &r)) throw std::out_of_range("TimeSpan: overflow");
  return TimeSpan(r);
}

// ---- DateTime

DateTime::DateTime(i64 ticks, DateTimeKind kind) : ticks_(CheckRange(ticks, "DateTime")), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind) {
  // Sharing TryCreate keeps the throwing and the optional form in agreement on which dates exist.
  auto made = TryCreate(year, month, day, hour, minute, second, millisecond, kind);
  if (!made) {
    throw std::out_of_range("DateTime: no such date or time " + std::to_string(year) + "-" + std::to_string(month) +
                            "-" + std::to_string(day) + " " + std::to_string(hour) + ":" + std::to_string(minute) +
                            ":" + std::to_string(second) + "." + std::to_string(millisecond));
  }
  *this = *made;
}

std::optional<DateTime> DateTime::TryCreate(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond, DateTimeKind kind) {
  // The month is tested before DaysInMonth uses it. 29 February 2023 fails because that month has
  // 28 days, and a leap second of 60 is refused.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
    return std::nullopt;
  }
  DateTime t;
  // Set without CheckRange, since the tests above already confine the result to years 1 to 9999.
  t.ticks_ = DateToTicks(year, month, day) + TimeSpan(0, hour, minute, second, millisecond).Ticks();
  t.kind_ = kind;
  return t;
}

// Century years need divisibility by 400: 2000 is a leap year, 1900 is not.
bool DateTime::IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DateTime::DaysInMonth(int year, int month) {
  // Zero for an impossible month makes any day compare as too large.
  if (month < 1 || month > 12) return 0;
  const int* table = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
  return table[month] - table[month - 1];
}

DateTime DateTime::UtcNow() {
  long double ticks = static_cast<long double>(UnixEpochTicks) +
                      static_cast<long double>(ClockMs()) * TimeSpan::TicksPerMillisecond;
  DateTime t;
  // A clock reading outside the calendar gives its first or last moment instead of throwing.
  t.ticks_ = ClampTicks(ticks);
  return t;
}

DateTime DateTime::Now() {
  DateTime t;
  t.ticks_ = ClampTicks(static_cast<long double>(UtcNow().ticks_) + g_localOffsetTicks.load());
  t.kind_ = DateTimeKind::Local;
  return t;
}

// Accepts up to exactly one day either way; a refused value leaves the previous offset in force.
// Existing local values keep their ticks and are converted with the new offset from then on.
void DateTime::SetLocalOffset(TimeSpan offset) {
  // Real zones lie within a day of UTC; anything beyond is a bad setting.
  if (offset.Duration() > TimeSpan(1, 0, 0, 0)) {
    LogError("DateTime: local offset of " + std::to_string(offset.TotalHours()) + " hours refused");
    return;
  }
  g_localOffsetTicks.store(offset.Ticks());
}

TimeSpan DateTime::LocalOffset() { return TimeSpan(g_localOffsetTicks.load()); }

// An empty function returns readings to DeviceClock.
void DateTime::SetClock(std::function<i64()> unixMs) {
  std::lock_guard lock(g_clockMutex);
  g_clock = std::move(unixMs);
}

DateTime DateTime::FromUnixSeconds(i64 seconds) {
  constexpr i64 kLimit = std::numeric_limits<i64>::max() / TimeSpan::TicksPerSecond;
  // Guards the multiplication; CheckedAdd then guards the sum, and the constructor rejects a
  // result outside the calendar.
  if (seconds > kLimit || seconds < -kLimit) throw std::out_of_range("DateTime: Unix seconds out of range");
  return DateTime(CheckedAdd(UnixEpochTicks, seconds * TimeSpan::TicksPerSecond, "DateTime"));
}

DateTime DateTime::FromUnixMilliseconds(i64 milliseconds) {
  constexpr i64 kLimit = std::numeric_limits<i64>::max() / TimeSpan::TicksPerMillisecond;
  if (milliseconds > kLimit || milliseconds < -kLimit) throw std::out_of_range("DateTime: Unix time out of range");
  return DateTime(CheckedAdd(UnixEpochTicks, milliseconds * TimeSpan::TicksPerMillisecond, "DateTime"));
}

i64 DateTime::ToUnixSeconds() const {
  i64 d = ticks_ - UnixEpochTicks;
  i64 s = d / TimeSpan::TicksPerSecond;
  // Division truncates toward zero, so times before 1970 with a remainder are moved down one: 1.5
  // seconds before the epoch gives -1, then -2.
  return (d % TimeSpan::TicksPerSecond < 0) ? s - 1 : s;
}

i64 DateTime::ToUnixMilliseconds() const {
  i64 d = ticks_ - UnixEpochTicks;
  i64 ms = d / TimeSpan::TicksPerMillisecond;
  // Rounds down before 1970 in the same way, so part of a millisecond before the epoch is -1, not
  // 0.
  return (d % TimeSpan::TicksPerMillisecond < 0) ? ms - 1 : ms;
}

// Each of these decodes the ticks again; code needing several parts calls SplitDate once, as
// FormatCustom and AddMonths do.
int DateTime::Year() const { return SplitDate(ticks_).year; }
int DateTime::Month() const { return SplitDate(ticks_).month; }
int DateTime::Day() const { return SplitDate(ticks_).day; }
int DateTime::DayOfYear() const { return SplitDate(ticks_).dayOfYear; }

// Sunday is 0, matching kDayNames. Day 0 gives 1, Monday; day 738945, which is 2024-03-01, gives
// 738946 % 7 = 5, Friday.
engine::DayOfWeek DateTime::DayOfWeek() const {
  // 0001-01-01 was a Monday.
  return static_cast<engine::DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  DateTime t;
  // Clamped, so a value near either end of the calendar may not survive a round trip through
  // ToLocalTime.
  t.ticks_ = ClampTicks(static_cast<long double>(ticks_) - g_localOffsetTicks.load());
  return t;
}

DateTime DateTime::ToLocalTime() const {
  if (kind_ == DateTimeKind::Local) return *this;
  DateTime t;
  t.ticks_ = ClampTicks(static_cast<long double>(ticks_) + g_localOffsetTicks.load());
  t.kind_ = DateTimeKind::Local;
  return t;
}

DateTime DateTime::AddTicks(i64 ticks) const {
  // Two separate limits: the sum must fit 64 bits, then lie inside the calendar. Negative amounts
  // move back and the kind is kept.
  return DateTime(CheckRange(CheckedAdd(ticks_, ticks, "DateTime"), "DateTime"), kind_);
}

// These go through ScaledToTicks, so they move by whole milliseconds: AddDays(0.5) adds 43200000
// of them.
DateTime DateTime::AddMilliseconds(double value) const { return AddTicks(ScaledToTicks(value, 1, "DateTime")); }
DateTime DateTime::AddSeconds(double value) const { return AddTicks(ScaledToTicks(value, 1e3, "DateTime")); }
DateTime DateTime::AddMinutes(double value) const { return AddTicks(ScaledToTicks(value, 6e4, "DateTime")); }
DateTime DateTime::AddHours(double value) const { return AddTicks(ScaledToTicks(value, 3.6e6, "DateTime")); }
DateTime DateTime::AddDays(double value) const { return AddTicks(ScaledToTicks(value, 8.64e7, "DateTime")); }

DateTime DateTime::AddMonths(int months) const {
  YearMonthDay ymd = SplitDate(ticks_);
  // Months counted from year 0, so that carrying into years is plain division. 2024-01-31 plus one
  // month is 24289: year 2024, remainder 1, February.
  i64 total = static_cast<i64>(ymd.year) * 12 + (ymd.month - 1) + months;
  // 12 is January of year 1 and 9999 * 12 + 11 is December 9999.
  if (total < 12 || total > 9999 * 12 + 11) throw std::out_of_range("DateTime: date out of range");
  int year = static_cast<int>(total / 12);
  int month = static_cast<int>(total % 12) + 1;
  // A day the target month lacks becomes its last day, so January 31 turns into February 29 in
  // 2024. Adding -1 month afterwards gives January 29, not the 31st.
  int day = std::min(ymd.day, DaysInMonth(year, month));
  DateTime t;
  t.ticks_ = DateToTicks(year, month, day) + ticks_ % TimeSpan::TicksPerDay;
  t.kind_ = kind_;
  return t;
}

DateTime DateTime::AddYears(int years) const {
  // Bounded first so that the multiplication by 12 cannot overflow an int.
  if (years < -10000 || years > 10000) throw std::out_of_range("DateTime: date out of range");
  return AddMonths(years * 12);
}

DateTime DateTime::operator-(TimeSpan span) const {
  i64 r = 0;
  if (__builtin_sub_overflow(ticks_, span.Ticks(), &r)) throw std::out_of_range("DateTime: overflow");
  return DateTime(CheckRange(r, "DateTime"), kind_);
}

std::string DateTime::ToString() const { return ToString("G"); }

std::string DateTime::ToString(std::string_view format, std::string_view cultureName) const {
  const CultureDates& culture = FindCulture(cultureName);
  // Longer formats are custom patterns; a single character is a standard letter and an empty
  // format means 'G'. 'd' prints 5 March 2024 as "3/5/2024" in en-US and "05.03.2024" in ru-RU.
  if (format.size() > 1) return FormatCustom(*this, format, culture);

  char letter = format.empty() ? 'G' : format[0];
  std::string pattern;
  switch (letter) {
    case 'd': pattern = culture.shortDate; break;
    case 't': pattern = culture.shortTime; break;
    case 'T': pattern = culture.longTime; break;
    case 'g': pattern = std::string(culture.shortDate) + " " + culture.shortTime; break;
    case 'G': pattern = std::string(culture.shortDate) + " " + culture.longTime; break;
    // Fixed formats that ignore the requested culture. The separators and the T are quoted so that
    // FormatCustom copies them as they are.
    case 's': return FormatCustom(*this, "yyyy'-'MM'-'dd'T'HH':'mm':'ss", kInvariant);
    case 'o':
    case 'O': return FormatCustom(*this, "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK", kInvariant);
    default:
      LogError("DateTime: unknown standard format \"" + std::string(format) + "\", using \"G\"");
      pattern = std::string(culture.shortDate) + " " + culture.longTime;
      break;
  }
  return FormatCustom(*this, pattern, culture);
}

// Accepts hours and minutes, optional seconds and an optional designator, with blanks around them.
// The whole text has to match; anything else gives nullopt rather than an exception.
std::optional<TimeSpan> DateTime::ParseTimeOfDay(std::string_view text, std::string_view cultureName) {
  const CultureDates& culture = FindCulture(cultureName);
  std::size_t pos = 0;
  SkipBlanks(text, pos);
  auto hour = ReadNumber(text, pos, 2);
  if (!hour || pos >= text.size() || text[pos] != ':') return std::nullopt;
  ++pos;
  auto minute = ReadNumber(text, pos, 2);
  if (!minute) return std::nullopt;
  int second = 0;
  if (pos < text.size() && text[pos] == ':') {
    ++pos;
    auto s = ReadNumber(text, pos, 2);
    if (!s) return std::nullopt;
    second = *s;
  }
  SkipBlanks(text, pos);
  int h = *hour;
  if (StartsWithIgnoreCase(text, pos, culture.am) || StartsWithIgnoreCase(text, pos, culture.pm)) {
    bool pm = StartsWithIgnoreCase(text, pos, culture.pm);
    pos += pm ? std::string_view(culture.pm).size() : std::string_view(culture.am).size();
    // With a designator the hour is on a twelve-hour clock, so "0:30 AM" and "13:00 PM" are
    // refused.
    if (h < 1 || h > 12) return std::nullopt;
    // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 AM is 0, 12 PM is 12
    // and 1 PM is 13.
    h = h % 12 + (pm ? 12 : 0);
    SkipBlanks(text, pos);
  }
  // Requiring pos at the end rejects leftovers: "12:345" reads 12 and 34 and fails on the 5.
  if (pos != text.size() || h > 23 || *minute > 59 || second > 59) return std::nullopt;
  return TimeSpan(h, *minute, second);
}

}  // namespace engine
