// The duration texts and the server clock of UITools. The server clock is the device's UTC clock
// plus a difference measured once when the server tells its time; server-local dates add the
// server's zone in whole hours. Everything is computed in 64 bits, so the clock keeps going past
// 2038; only the members that hand out an int32 saturate at its bounds.
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/LogManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/Services.h"
#include "engine/log/Log.h"
#include "engine/sys/DateTime.h"
#include "ui/UITools.h"

namespace {

using engine::DateTime;
using engine::TimeSpan;

constexpr int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;

// Per run: whether a clock result has been saturated already (it is logged the first time).
struct ClockNotes {
  bool saturationLogged = false;
};

int32_t Saturated(int64_t value, const char* member) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  if (value >= lo && value <= hi) return static_cast<int32_t>(value);
  ClockNotes& notes = engine::Services::Current().Get<ClockNotes>();
  if (!notes.saturationLogged) {
    notes.saturationLogged = true;
    LogManager::LogError(std::string("UITools.") + member + ": " + std::to_string(value) +
                         " does not fit 32 bits; the clock's 32-bit results stop at their bounds");
  }
  return static_cast<int32_t>(value < lo ? lo : hi);
}

std::string DeviceCulture() {
  const engine::Engine* e = engine::Engine::Current();
  return e ? e->profile.culture : std::string("en-US");
}

// A failure inside a duration text is logged and gives the empty text.
template <class F>
std::string DurationText(const char* member, F&& build) {
  try {
    return build();
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("UITools.") + member + ": " + e.what());
    return {};
  }
}

// The localised unit words, read once per text.
struct UnitWords {
  std::string day = UITools::GetString("Time_day");
  std::string hour = UITools::GetString("Time_hour");
  std::string minute = UITools::GetString("Time_minute");
  std::string second = UITools::GetString("Time_second");
};

void AppendPart(std::string& out, int32_t number, const std::string& word) {
  out += std::to_string(number);
  out += word;
}

// The day part when there is more than a day; `second` keeps the rest.
bool AppendDays(std::string& out, int32_t& second, const UnitWords& w) {
  if (second <= 86400) return false;
  AppendPart(out, second / 86400, w.day);
  second %= 86400;
  return true;
}

// The hour part when there is more than an hour; `second` keeps the rest.
bool AppendHours(std::string& out, int32_t& second, bool addZero, const UnitWords& w) {
  if (second <= 3600) return false;
  if (addZero && second <= 35999) out += '0';
  AppendPart(out, second / 3600, w.hour);
  second %= 3600;
  return true;
}

void AppendMinutes(std::string& out, int32_t second, bool addZero, const UnitWords& w) {
  if (addZero && second < 600) out += '0';
  AppendPart(out, second / 60, w.minute);
}

void AppendSeconds(std::string& out, int32_t second, bool addZero, const UnitWords& w) {
  if (addZero && second <= 9) out += '0';
  AppendPart(out, second, w.second);
}

// An hour part and nothing after it (at 3600 and more), a part of a minute as one minute, or
// whole minutes; nothing for 0.
void AppendHoursOrMinutes(std::string& out, int32_t second, bool addZero, const UnitWords& w) {
  if (second >= 3600) {
    if (addZero && second <= 35999) out += '0';
    AppendPart(out, second / 3600, w.hour);
    return;
  }
  if (second == 0) return;
  if (second < 60) {
    AppendPart(out, 1, w.minute);
    return;
  }
  AppendMinutes(out, second, addZero, w);
}

int64_t DeviceUtcTicks() { return DateTime::UtcNow().Ticks(); }

}  // namespace

// ---- duration texts -------------------------------------------------------------------------

std::string UITools::FormatTimeString(int32_t second, bool addZero) {
  return DurationText("FormatTimeString", [&] {
    const UnitWords w;
    std::string out;
    AppendDays(out, second, w);
    AppendHours(out, second, addZero, w);
    if (second > 60) {
      AppendMinutes(out, second, addZero, w);
      second %= 60;
    }
    AppendSeconds(out, second, addZero, w);
    return out;
  });
}

std::string UITools::FormatTimeStringToShop(int32_t second, bool addZero) {
  return DurationText("FormatTimeStringToShop", [&] {
    const UnitWords w;
    std::string out;
    const bool day = AppendDays(out, second, w);
    const bool hour = AppendHours(out, second, addZero, w);
    bool minute = false;
    if (second > 60) {
      if (day && hour) return out;
      AppendMinutes(out, second, addZero, w);
      if (hour) return out;
      minute = true;
      second %= 60;
    }
    if (day) return out;
    if (!minute) AppendPart(out, 0, w.minute);
    AppendSeconds(out, second, addZero, w);
    return out;
  });
}

std::string UITools::FormatTimeStr(int32_t second, bool addZero) {
  return DurationText("FormatTimeStr", [&] {
    const UnitWords w;
    std::string out;
    AppendDays(out, second, w);
    AppendHoursOrMinutes(out, second, addZero, w);
    return out;
  });
}

std::string UITools::FormatTimeStr2(int32_t second, bool addZero) {
  return DurationText("FormatTimeStr2", [&] {
    const UnitWords w;
    std::string out;
    if (second > 86400)
      AppendPart(out, second / 86400, w.day);
    else
      AppendHoursOrMinutes(out, second, addZero, w);
    return out;
  });
}

std::string UITools::FormatSecondToHAndM(int32_t second) {
  return DurationText("FormatSecondToHAndM", [&] {
    std::string out;
    if (second > 3600) {
      if (second <= 35999) out += '0';
      out += std::to_string(second / 3600) + ":";
      second %= 3600;
    }
    if (second < 600) out += '0';
    out += std::to_string(second / 60);
    return out;
  });
}

std::string UITools::FormatSecondToHMS(int32_t second) {
  return DurationText("FormatSecondToHMS", [&] {
    std::string out;
    if (second > 3600) {
      out += std::to_string(second / 3600) + ":";
      second %= 3600;
    }
    if (second < 600) out += '0';
    out += std::to_string(second / 60) + ":";
    if (second % 60 <= 9) out += '0';
    out += std::to_string(second % 60);
    return out;
  });
}

// ---- server clock ----------------------------------------------------------------------------

namespace {

// Server UTC seconds since `utcStart`, truncated toward zero, in 64 bits.
int64_t ServerUtcSeconds(const UITools& t) {
  const int64_t ticks = DeviceUtcTicks() + int64_t{t.DeltaUtcTimeCS} * kTicksPerSecond - t.UtcStart.Ticks();
  return ticks / kTicksPerSecond;
}

// `utcStart` + (`utcSecond` + the zone's hours) seconds; out-of-range dates throw, as does a
// zone written past SetTimeArea's check whose ticks would not fit 64 bits.
DateTime ServerLocal(const UITools& t, int64_t utcSecond) {
  int64_t ticks = 0;
  if (__builtin_mul_overflow(utcSecond + int64_t{t.TimeArea} * 3600, kTicksPerSecond, &ticks))
    throw std::out_of_range("UITools: the server zone of " + std::to_string(t.TimeArea) + " hours is out of range");
  return t.UtcStart.AddTicks(ticks);
}

}  // namespace

void UITools::SetTimeArea(int32_t serverArea) {
  if (serverArea < -kFarthestZoneHours || serverArea > kFarthestZoneHours) {
    LogManager::LogError("UITools.SetTimeArea: " + std::to_string(serverArea) +
                         " hours is no time zone (at most 24 either side of UTC); the zone stays " +
                         std::to_string(TimeArea));
    return;
  }
  TimeArea = serverArea;
}

void UITools::InitUtcTime(int32_t serverUtc) {
  engine::Log("serverUtc   " + std::to_string(serverUtc));
  const int64_t serverTicks = UtcStart.Ticks() + int64_t{serverUtc} * kTicksPerSecond;
  DeltaUtcTimeCS = Saturated((serverTicks - DeviceUtcTicks()) / kTicksPerSecond, "InitUtcTime");
  ServerUtcTime = serverUtc;
}

int32_t UITools::GetServerUtcNow() { return Saturated(ServerUtcSeconds(*this), "GetServerUtcNow"); }

int32_t UITools::DeltaSecondToUtcNow(int32_t utcSecond) {
  const int64_t ticks = DeviceUtcTicks() + int64_t{DeltaUtcTimeCS} * kTicksPerSecond -
                        (UtcStart.Ticks() + int64_t{utcSecond} * kTicksPerSecond);
  return Saturated(ticks / kTicksPerSecond, "DeltaSecondToUtcNow");
}

std::string UITools::GetDataTimeFromUtc(int32_t second, const std::string& format) {
  return ServerLocal(*this, second).ToString(format, DeviceCulture());
}

engine::DateTime UITools::GetDataTimeFromUtc() { return ServerLocal(*this, ServerUtcSeconds(*this)); }

int32_t UITools::GetTodaySecondServer() {
  const DateTime now = GetDataTimeFromUtc();
  return now.Hour() * 3600 + now.Minute() * 60 + now.Second();
}

int32_t UITools::GetServerDayOfWeek() { return static_cast<int32_t>(GetDataTimeFromUtc().DayOfWeek()); }

int32_t UITools::ShopTitleTabM(int32_t year, int32_t month, int32_t day, int32_t h, int32_t m) {
  const DateTime from(year, month, day, h, m, 0);
  const int64_t ticks = GetDataTimeFromUtc().Ticks() - from.Ticks();
  return Saturated(ticks / TimeSpan::TicksPerMinute, "ShopTitleTabM");
}

// ---- device clock ----------------------------------------------------------------------------

std::string UITools::GetDataTimeFromNow(int32_t deltaSecond, const std::string& format) {
  return DateTime::Now().AddTicks(int64_t{deltaSecond} * kTicksPerSecond).ToString(format, DeviceCulture());
}

int32_t UITools::GetTodaySecondRemain() {
  // One reading for all three fields, so that a minute or hour turning between readings cannot
  // mix two times.
  const DateTime now = DateTime::Now();
  return 86400 - now.Hour() * 3600 - now.Minute() * 60 - now.Second();
}

int32_t UITools::GetCurretSecond() { return DateTime::Now().Second(); }

std::string UITools::FormatSecondToUtcTime(int32_t second) {
  if (second <= 0) return DateTime::UtcNow().Date().ToString("d", DeviceCulture());
  return UtcStart.AddTicks(int64_t{second} * kTicksPerSecond).ToString("G", DeviceCulture());
}

void RegisterTimeTools() {
  using T = UITools;
  engine::Reflect<UITools>()
      .Method("FormatTimeString", [](T&, int32_t s, bool z) { return T::FormatTimeString(s, z); })
      .Method("FormatTimeStringToShop", [](T&, int32_t s, bool z) { return T::FormatTimeStringToShop(s, z); })
      .Method("FormatTimeStr", [](T&, int32_t s, bool z) { return T::FormatTimeStr(s, z); })
      .Method("FormatTimeStr2", [](T&, int32_t s, bool z) { return T::FormatTimeStr2(s, z); })
      .Method("FormatSecondToHAndM", [](T&, int32_t s) { return T::FormatSecondToHAndM(s); })
      .Method("FormatSecondToHMS", [](T&, int32_t s) { return T::FormatSecondToHMS(s); })
      .Method("InitUtcTime", &T::InitUtcTime)
      .Method("SetTimeArea", &T::SetTimeArea)
      .Method("GetServerUtcNow", &T::GetServerUtcNow)
      .Method("DeltaSecondToUtcNow", &T::DeltaSecondToUtcNow)
      .Method("GetDataTimeFromUtc", [](T& t, int32_t second, std::string format) {
        return t.GetDataTimeFromUtc(second, format);
      })
      .Method("GetDataTimeFromUtc", [](T& t) { return t.GetDataTimeFromUtc(); })
      .Method("GetTodaySecondServer", &T::GetTodaySecondServer)
      .Method("GetServerDayOfWeek", &T::GetServerDayOfWeek)
      .Method("ShopTitleTabM", &T::ShopTitleTabM)
      .Method("GetDataTimeFromNow", [](T&, int32_t delta, std::string format) {
        return T::GetDataTimeFromNow(delta, format);
      })
      .Method("GetTodaySecondRemain", [](T&) { return T::GetTodaySecondRemain(); })
      .Method("GetCurretSecond", [](T&) { return T::GetCurretSecond(); })
      .Method("FormatSecondToUtcTime", &T::FormatSecondToUtcTime);
}
