// The duration texts and the server clock of UITools, on an injected device clock and a language
// table whose unit words are D, H, M and S.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "engine/core/Engine.h"
#include "engine/sys/DateTime.h"
#include "lua/State.h"
#include "ui/LanguageManager.h"
#include "ui/UITools.h"

namespace {

using engine::DateTime;

// Tab-separated rows under a header, one per unit key. Single ASCII letters as words keep the
// expected texts below readable, so "1D01H" can only be one day and one padded hour.
constexpr const char* kUnitWords =
    "Key\tText\r\nTime_day\tD\r\nTime_hour\tH\r\nTime_minute\tM\r\nTime_second\tS\r\n";

// Splits what the engine logs into errors and other lines, so a test can check both that a call
// failed loudly and that a call stayed quiet. Device time is static state in DateTime, while the
// zone and the measured difference live on the UITools instance.
class UIToolsTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::ResetForTests();
    // Error and Exception entries go to errors and other types to lines; a test asserting an empty
    // errors list therefore still tolerates ordinary log output.
    engine.logMessageReceived += [this](const std::string& m, const std::string&, engine::LogType t) {
      (t == engine::LogType::Error || t == engine::LogType::Exception ? errors : lines).push_back(m);
    };
    ASSERT_TRUE(LanguageManager::InstallTable(kUnitWords, "words"));
  }
  void TearDown() override {
    // The clock and the local offset are set through static calls and would outlast the fixture,
    // so a later test would otherwise start on this one's frozen time.
    DateTime::SetClock(nullptr);
    DateTime::SetLocalOffset(engine::TimeSpan());
    LogManager::ResetForTests();
  }
  // The device's UTC clock stands at that many milliseconds since 1970.
  static void DeviceAtMs(int64_t ms) {
    // The value is captured by copy because the clock is read long after this function has
    // returned. Time stands still until the next call.
    DateTime::SetClock([ms] { return ms; });
  }
  static void DeviceAt(const DateTime& utc) { DeviceAtMs(utc.ToUnixMilliseconds()); }
  UITools& tools() { return *UITools::Instance(); }
  bool Logged(const std::vector<std::string>& in, const std::string& part) const {
    for (const std::string& l : in)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  engine::Engine engine;
  std::vector<std::string> lines, errors;
};

TEST_F(UIToolsTimeTest, DurationTextsInEachStyle) {
  constexpr int32_t kDay = 86400;
  // A function pointer lets the four formatters share one table. The name travels beside it
  // because a pointer would say nothing in a failure message.
  struct Case {
    std::string (*format)(int32_t, bool);
    const char* name;
    int32_t second;
    bool addZero;
    const char* expected;
  };
  // The boundaries differ by style. FormatTimeString moves to a larger unit only when the time
  // exceeds it, so 86400 stays "24H0S" and 3600 "60M00S"; it skips zero minutes but ends in
  // seconds. The shop style shares that edge (a day plus 3600 gives "1D60M") yet keeps zero
  // minutes before seconds. FormatTimeStr does turn 3600 into an hour, and lifts 30 seconds to
  // "1M". FormatTimeStr2 shows just the largest unit. Padding leaves days alone: "1D01H01M01S".
  const Case cases[] = {
      {&UITools::FormatTimeString, "FormatTimeString", 86400, false, "24H0S"},
      {&UITools::FormatTimeString, "FormatTimeString", 3600, true, "60M00S"},
      {&UITools::FormatTimeString, "FormatTimeString", 0, true, "00S"},
      {&UITools::FormatTimeString, "FormatTimeString", kDay + 3661, true, "1D01H01M01S"},
      {&UITools::FormatTimeString, "FormatTimeString", kDay + 3661, false, "1D1H1M1S"},
      {&UITools::FormatTimeString, "FormatTimeString", 36000, true, "10H00S"},
      {&UITools::FormatTimeString, "FormatTimeString", 60, false, "60S"},
      {&UITools::FormatTimeStringToShop, "FormatTimeStringToShop", 45, false, "0M45S"},
      {&UITools::FormatTimeStringToShop, "FormatTimeStringToShop", 3630, false, "1H0M30S"},
      {&UITools::FormatTimeStringToShop, "FormatTimeStringToShop", kDay + 7200, false, "1D2H"},
      {&UITools::FormatTimeStringToShop, "FormatTimeStringToShop", kDay + 3600, false, "1D60M"},
      {&UITools::FormatTimeStringToShop, "FormatTimeStringToShop", kDay + 7260, false, "1D2H"},
      {&UITools::FormatTimeStringToShop, "FormatTimeStringToShop", 3725, true, "01H02M"},
      {&UITools::FormatTimeStringToShop, "FormatTimeStringToShop", 125, true, "02M05S"},
      {&UITools::FormatTimeStringToShop, "FormatTimeStringToShop", kDay + 30, false, "1D"},
      {&UITools::FormatTimeStr, "FormatTimeStr", 30, false, "1M"},
      {&UITools::FormatTimeStr, "FormatTimeStr", kDay + 30, false, "1D1M"},
      {&UITools::FormatTimeStr, "FormatTimeStr", 7260, false, "2H"},
      {&UITools::FormatTimeStr, "FormatTimeStr", 3600, true, "01H"},
      {&UITools::FormatTimeStr, "FormatTimeStr", 0, false, ""},
      {&UITools::FormatTimeStr, "FormatTimeStr", 150, true, "02M"},
      {&UITools::FormatTimeStr2, "FormatTimeStr2", -5, false, "1M"},
      {&UITools::FormatTimeStr2, "FormatTimeStr2", 0, true, ""},
      {&UITools::FormatTimeStr2, "FormatTimeStr2", 2 * kDay + 5000, false, "2D"},
      {&UITools::FormatTimeStr2, "FormatTimeStr2", 86400, true, "24H"},
      {&UITools::FormatTimeStr2, "FormatTimeStr2", 600, true, "10M"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.format(c.second, c.addZero), c.expected) << c.name << "(" << c.second << ", " << c.addZero << ")";

  struct Clock {
    int32_t second;
    const char* hm;
    const char* hms;
  };
  // Exactly 3600 is still sixty minutes; hours appear from above that. FormatSecondToHAndM drops
  // the seconds and pads the hour, FormatSecondToHMS does not pad it: 3725 is 1 h 2 min 5 s, so
  // "01:02" against "1:02:05".
  const Clock clocks[] = {
      {3600, "60", "60:00"}, {59, "00", "00:59"}, {3661, "01:01", "1:01:01"}, {3725, "01:02", "1:02:05"},
      {36061, "10:01", "10:01:01"}, {610, "10", "10:10"},
  };
  for (const Clock& c : clocks) {
    EXPECT_EQ(UITools::FormatSecondToHAndM(c.second), c.hm) << c.second;
    EXPECT_EQ(UITools::FormatSecondToHMS(c.second), c.hms) << c.second;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(UIToolsTimeTest, UnitWordsFollowTheLanguageTable) {
  ASSERT_TRUE(LanguageManager::InstallTable(
      "Key\tText\r\nTime_day\t\xD0\xB4\r\nTime_hour\t\xD1\x87\r\nTime_minute\t\xD0\xBC\r\nTime_second\t\xD1\x81\r\n",
      "ru"));
  // The literal is split after each word because a hex escape takes in every hex digit that
  // follows, so an adjacent "1" would become part of the escape. 90061 is 86400 + 3600 + 60 + 1,
  // one of each unit.
  EXPECT_EQ(UITools::FormatTimeString(90061, false), "1\xD0\xB4" "1\xD1\x87" "1\xD0\xBC" "1\xD1\x81");
  // Without rows the keys are the words.
  ASSERT_TRUE(LanguageManager::InstallTable("Key\tText\r\n", "empty"));
  EXPECT_EQ(UITools::FormatTimeStr2(7200, false), "2Time_hour");
}

TEST_F(UIToolsTimeTest, InitUtcTimeDropsTheDeviceClocksFraction) {
  // Before any measurement the server clock is the device's.
  DeviceAtMs(1'000'400);
  // 1,000,400 ms is 1000.4 s, and the int32 result drops the fraction.
  EXPECT_EQ(tools().GetServerUtcNow(), 1000);
  EXPECT_EQ(tools().DeltaUtcTimeCS, 0);

  struct Case {
    int64_t deviceMs;
    int32_t server;
    int32_t delta;
    int32_t now;
  };
  // The delta is server minus device, cut toward zero. With the device at 1000.4 s, server 1000
  // gives -0.4 and so 0, while server 5000 gives 3999.6 and so 3999; adding that back yields
  // 4999.4, read as 4999.
  const Case cases[] = {
      {1'000'400, 1000, 0, 1000},  // device ahead by 0.4 s
      {1'000'400, 1001, 0, 1000},  // device behind by 0.6 s: one second short
      {1'000'000, 1001, 1, 1001},
      {5'000'000, 1000, -4000, 1000},
      {1'000'400, 5000, 3999, 4999},
  };
  // The cases run on one instance and each measurement replaces the last. The checks after the
  // loop depend on the final row's delta of 3999.
  for (const Case& c : cases) {
    DeviceAtMs(c.deviceMs);
    tools().InitUtcTime(c.server);
    EXPECT_EQ(tools().DeltaUtcTimeCS, c.delta) << c.deviceMs << " " << c.server;
    EXPECT_EQ(tools().ServerUtcTime, c.server);
    EXPECT_EQ(tools().GetServerUtcNow(), c.now) << c.deviceMs << " " << c.server;
  }
  EXPECT_TRUE(Logged(lines, "serverUtc   1000"));
  EXPECT_TRUE(Logged(lines, "serverUtc   5000"));

  // The difference stays until the next measurement; the device clock moving moves the server's.
  DeviceAtMs(1'010'400);
  // 1010.4 + 3999 is 5009.4, read as 5009.
  EXPECT_EQ(tools().GetServerUtcNow(), 5009);
  EXPECT_EQ(tools().DeltaSecondToUtcNow(5000), 9);
  // The fraction survives until after the subtraction: 5009.4 - 5020 is -10.6, cut to -10.
  // Subtracting from the whole second 5009 would give -11.
  EXPECT_EQ(tools().DeltaSecondToUtcNow(5020), -10);
}

TEST_F(UIToolsTimeTest, ServerLocalDatesFollowTheServersZone) {
  DeviceAtMs(0);
  tools().InitUtcTime(0);
  // Days count from Sunday as 0, which makes Thursday 4 and Monday 1.
  EXPECT_EQ(tools().GetServerDayOfWeek(), 4) << "1970-01-01 was a Thursday";
  EXPECT_EQ(tools().GetTodaySecondServer(), 0);
  EXPECT_EQ(tools().GetDataTimeFromUtc(0, "yyyy-MM-dd HH:mm"), "1970-01-01 00:00");

  DeviceAtMs((3 * 86400 + 3600 * 20 + 61) * 1000LL);  // Sunday 1970-01-04 20:01:01 UTC
  // Eight hours on top of Sunday 20:01:01 cross midnight, so the weekday, the date and the seconds
  // of the day must all move together.
  tools().SetTimeArea(8);
  EXPECT_EQ(tools().TimeArea, 8);
  const int32_t utc = 3 * 86400 + 3600 * 20 + 61;
  EXPECT_EQ(tools().GetServerUtcNow(), utc) << "the zone leaves UTC alone";
  EXPECT_EQ(tools().DeltaSecondToUtcNow(utc - 5), 5);
  EXPECT_EQ(tools().GetServerDayOfWeek(), 1) << "Monday 04:01:01 on the server";
  EXPECT_EQ(tools().GetTodaySecondServer(), 4 * 3600 + 61);
  const DateTime local = tools().GetDataTimeFromUtc();
  EXPECT_EQ(local, DateTime(1970, 1, 5, 4, 1, 1));
  EXPECT_EQ(tools().GetDataTimeFromUtc(utc, "yyyy-MM-dd HH:mm:ss"), "1970-01-05 04:01:01");
  // The result is whole minutes from the given server-local time to now, positive once that time
  // has passed: 04:01:01 less 03:30 is 31 min 1 s.
  EXPECT_EQ(tools().ShopTitleTabM(1970, 1, 5, 3, 30), 31);
  EXPECT_EQ(tools().ShopTitleTabM(1970, 1, 5, 4, 2), 0) << "59 s ahead truncates to 0";
  // 8 min 59 s ahead cuts to -8, again toward zero.
  EXPECT_EQ(tools().ShopTitleTabM(1970, 1, 5, 4, 10), -8);
  // Each date breaks a different field: the month, the day for a 30-day month, and the hour.
  for (auto date : {std::array<int, 5>{1970, 13, 1, 0, 0}, std::array<int, 5>{2024, 4, 31, 0, 0},
                    std::array<int, 5>{2024, 1, 1, 24, 0}})
    EXPECT_THROW(tools().ShopTitleTabM(date[0], date[1], date[2], date[3], date[4]), std::out_of_range);
}

TEST_F(UIToolsTimeTest, DeviceClockMembersReadTheDevicesOwnTime) {
  DeviceAt(DateTime(2024, 5, 10, 22, 30, 15));
  DateTime::SetLocalOffset(engine::TimeSpan::FromHours(3));  // 2024-05-11 01:30:15 on the device
  // A server zone far from the device's offset would show up in the results below if these members
  // used it.
  tools().SetTimeArea(-5);
  EXPECT_EQ(UITools::GetDataTimeFromNow(0, "yyyy-MM-dd HH:mm:ss"), "2024-05-11 01:30:15");
  EXPECT_EQ(UITools::GetDataTimeFromNow(-3600, "HH:mm"), "00:30");
  // 01:30:15 is 5415 seconds into the device's local day, not the UTC one.
  EXPECT_EQ(UITools::GetTodaySecondRemain(), 86400 - 5415);
  EXPECT_EQ(UITools::GetCurretSecond(), 15);
  // Up to 0 it is today's UTC date in the culture's short form; otherwise the epoch plus the
  // seconds, unshifted by any zone.
  EXPECT_EQ(tools().FormatSecondToUtcTime(0), "5/10/2024");
  EXPECT_EQ(tools().FormatSecondToUtcTime(-7), "5/10/2024");
  EXPECT_EQ(tools().FormatSecondToUtcTime(90061), "1/2/1970 1:01:01 AM");
  // The culture is changed on the live engine and takes effect at the next call.
  engine.profile.culture = "ru-RU";
  EXPECT_EQ(tools().FormatSecondToUtcTime(0), "10.05.2024");
}

TEST_F(UIToolsTimeTest, TheDevicesLocalClockIsInTheProfilesZone) {
  DeviceAt(DateTime(2024, 5, 10, 23, 59, 0));
  engine::EngineConfig config;
  config.profile.utcOffsetMinutes = 90;
  // No local offset is set by hand here; the 90 minutes reach the clock through this engine's
  // profile. 23:59 UTC becomes 01:29 the next day, 5340 seconds after midnight.
  engine::Engine phone(config);
  EXPECT_EQ(UITools::GetDataTimeFromNow(0, "yyyy-MM-dd HH:mm"), "2024-05-11 01:29");
  EXPECT_EQ(UITools::GetTodaySecondRemain(), 86400 - 5340);
  // The server's calendar keeps to the server's zone.
  EXPECT_EQ(UITools::Instance()->GetDataTimeFromUtc(), DateTime(2024, 5, 10, 23, 59, 0));
}

TEST_F(UIToolsTimeTest, TheClockRunsPast2038AndSaturatesOnlyItsInt32Results) {
  const DateTime late(2040, 3, 1, 6, 0, 0);  // a Thursday, past the int32 seconds
  DeviceAt(late);
  tools().SetTimeArea(1);
  EXPECT_EQ(tools().GetServerUtcNow(), std::numeric_limits<int32_t>::max());
  // Subtracting a negative time pushes the result further up, so it must clamp instead of wrapping
  // to a negative number.
  EXPECT_EQ(tools().DeltaSecondToUtcNow(-100), std::numeric_limits<int32_t>::max());
  // Server-local results are computed in 64 bits and stay right.
  EXPECT_EQ(tools().GetDataTimeFromUtc(), DateTime(2040, 3, 1, 7, 0, 0));
  EXPECT_EQ(tools().GetTodaySecondServer(), 7 * 3600);
  EXPECT_EQ(tools().GetServerDayOfWeek(), 4);
  EXPECT_EQ(tools().ShopTitleTabM(2040, 3, 1, 6, 0), 60);
  // The server's own int32 time still measures the difference.
  tools().InitUtcTime(std::numeric_limits<int32_t>::max());
  // The device is later than the largest int32 time, so the difference is negative. Adding it back
  // lands on that maximum exactly.
  EXPECT_LT(tools().DeltaUtcTimeCS, 0);
  EXPECT_EQ(tools().GetServerUtcNow(), std::numeric_limits<int32_t>::max());
  // DeltaSecondToUtcNow saturated too, yet the single entry names the call that did so first.
  ASSERT_EQ(errors.size(), 1u) << "saturation is logged once";
  EXPECT_NE(errors[0].find("GetServerUtcNow"), std::string::npos) << errors[0];
}

TEST_F(UIToolsTimeTest, AZoneBeyondADayIsRefusedAndTheLastGoodZoneStays) {
  DeviceAtMs(0);
  tools().SetTimeArea(8);
  struct Case {
    int32_t hours;
    int32_t kept;
  } cases[] = {{268435456, 8}, {25, 8}, {-25, 8}, {std::numeric_limits<int32_t>::min(), 8}, {24, 24}, {-24, -24}};
  // 268435456 is 2^28, and times 3600 it is a multiple of 2^32: a 32-bit product would wrap to 0
  // and pass for UTC. The limit of 24 is inclusive on both sides.
  for (const Case& c : cases) {
    errors.clear();
    // Restoring 8 first gives each refusal the same zone to fall back on, even after the accepted
    // 24, and the expected message ends with it.
    tools().SetTimeArea(8);
    tools().SetTimeArea(c.hours);
    EXPECT_EQ(tools().TimeArea, c.kept) << c.hours;
    if (c.kept == c.hours) {
      EXPECT_TRUE(errors.empty()) << c.hours;
    } else {
      ASSERT_EQ(errors.size(), 1u) << c.hours;
      EXPECT_EQ(errors[0], "UITools.SetTimeArea: " + std::to_string(c.hours) +
                               " hours is no time zone (at most 24 either side of UTC); the zone stays 8");
    }
  }
  tools().SetTimeArea(8);
  tools().SetTimeArea(268435456);
  EXPECT_EQ(tools().GetDataTimeFromUtc(0, "yyyy-MM-dd HH:mm"), "1970-01-01 08:00");
  // A zone written straight into the field is out of range for every date, not a wrapped sum.
  tools().TimeArea = 268435456;
  EXPECT_THROW(tools().GetDataTimeFromUtc(), std::out_of_range);
  EXPECT_THROW(tools().GetDataTimeFromUtc(0, "HH:mm"), std::out_of_range);
}

TEST_F(UIToolsTimeTest, ScriptsReachTheClockOnTheInstance) {
  DeviceAtMs(0);
  auto lua = lua::State::Create();
  lua->Bind();
  // The results are assigned without "local", which makes them globals that later chunks can read.
  // The pcall keeps the bad date from ending the script.
  lua->DoString(R"(
    local t = UITools.Instance
    t:InitUtcTime(90061)
    t:SetTimeArea(2)
    duration = t:FormatTimeString(90061, true)
    now = t:GetServerUtcNow()
    local d = t:GetDataTimeFromUtc()
    day, hour = d.DayOfWeek, d.Hour
    date = t:GetDataTimeFromUtc(0, "yyyy-MM-dd HH:mm")
    area = t.TimeArea
    ok, err = pcall(function() return t:ShopTitleTabM(2024, 13, 1, 0, 0) end)
  )");
  auto get = [&](const char* name) { return lua->DoString(std::string("return ") + name)[0]; };
  EXPECT_EQ(get("duration").ToString(), "1D01H01M01S");
  EXPECT_EQ(get("now").ToInt32(), 90061);
  // With the device at 0, the server stands at 90061 s, 1970-01-02 01:01:01 UTC. Two hours of zone
  // make it Friday 03:01:01, hence day 5 and hour 3.
  EXPECT_EQ(get("day").ToInt32(), 5);
  EXPECT_EQ(get("hour").ToInt32(), 3);
  EXPECT_EQ(get("date").ToString(), "1970-01-01 02:00");
  EXPECT_EQ(get("area").ToInt32(), 2);
  EXPECT_FALSE(get("ok").ToBool()) << "a date that does not exist raises a Lua error";
  EXPECT_FALSE(get("err").ToString().empty());
}

}  // namespace
