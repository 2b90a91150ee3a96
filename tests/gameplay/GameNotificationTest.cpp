// The daily activity windows against the server's time of day: the advance notice, the opening,
// re-registering, windows across midnight, pause and resume, and the small class-wide helpers.
#include <gtest/gtest.h>

#include "engine/sys/DateTime.h"
#include "gameplay/GameNotification.h"
#include "gameplay/GameplayTestSupport.h"

namespace {

using engine::DateTime;

class GameNotificationTest : public gameplaytest::GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    notice = ui->gameObject()->GetComponent<GameNotification>();
    At(12, 0, 0);
    // The clock is set first, so the server time given here equals the device time and the offset
    // is 0.
    UITools::Instance()->InitUtcTime(static_cast<int32_t>(DateTime(2025, 1, 1, 12).ToUnixSeconds()));
  }
  void TearDown() override {
    // The clock is class-wide; left in place it would hold later tests at this one's last time.
    DateTime::SetClock(nullptr);
    GameplayTest::TearDown();
  }
  // The device, and with it the server (no offset, zone UTC), at that time of 2025-01-01; one frame.
  void At(int hour, int minute, int second, int day = 1) {
    const int64_t ms = DateTime(2025, 1, day, hour, minute, second).ToUnixMilliseconds();
    // ms is captured by value because the clock is still called after At has returned. Time stands
    // still until the next At.
    DateTime::SetClock([ms] { return ms; });
    Step();
  }
  std::size_t Windows() const { return GameNotification::li_msg.value().size(); }

  GameNotification* notice = nullptr;
};

TEST_F(GameNotificationTest, TheUiRootCarriesTheComponent) {
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->isOpen);
}

TEST_F(GameNotificationTest, AWindowIsAnnouncedWithinFiveMinutesAndOpensOnTime) {
  // In the recorded calls false marks the advance notice and true the opening. The notice needs
  // less than 300 s to go: 19:55:00 is exactly 300 and silent, 19:55:01 is 299 and sends it.
  GameNotification::AddWorldMsg("market", 20, 0, 20, 30, 0);
  At(19, 50, 0);
  At(19, 55, 0);
  EXPECT_EQ(TakeCalls(), "") << "300 s ahead";
  At(19, 55, 1);
  EXPECT_EQ(TakeCalls(), "SendWorldMsg:false:market");
  EXPECT_EQ(GameNotification::li_msg.value()[0]->int_showTimes, 1);
  At(19, 59, 59);
  EXPECT_EQ(TakeCalls(), "") << "the notice goes once";
  At(20, 0, 0);
  EXPECT_EQ(TakeCalls(), "SendWorldMsg:true:market");
  EXPECT_EQ(Windows(), 0u) << "an opened window goes";
  At(20, 0, 1);
  EXPECT_EQ(TakeCalls(), "");

  // Registered inside the last second, or already open: no advance notice.
  GameNotification::AddWorldMsg("late", 20, 10, 20, 30, 0);
  GameNotification::AddWorldMsg("open", 19, 0, 21, 0, 0);
  // One second ahead, "late" still gets its notice; "open" began at 19:00 and gets only the
  // opening call.
  At(20, 9, 59);
  EXPECT_EQ(TakeCalls(), "SendWorldMsg:false:late SendWorldMsg:true:open");
}

TEST_F(GameNotificationTest, RegisteringAnIdAgainKeepsOneFreshEntry) {
  GameNotification::AddWorldMsg("boss", 13, 0, 14, 0, 0);
  GameNotification::AddWorldMsg("fair", 18, 0, 19, 0, 0);
  At(12, 56, 0);
  EXPECT_EQ(TakeCalls(), "SendWorldMsg:false:boss");
  // At 12:56:01 the new start is 299 s away, just inside the notice range. The show count is back
  // at 0, so the notice can go again.
  GameNotification::AddWorldMsg("boss", 13, 1, 14, 0, 0);
  ASSERT_EQ(Windows(), 2u);
  const auto& first = GameNotification::li_msg.value()[0];
  EXPECT_EQ(first->str_id, "boss");
  EXPECT_EQ(first->int_min, 1);
  EXPECT_EQ(first->int_showTimes, 0);
  At(12, 56, 1);
  EXPECT_EQ(TakeCalls(), "SendWorldMsg:false:boss") << "the fresh entry is announced again";
  EXPECT_EQ(Lua("GameNotification.li_msg[1].ShowTimes"), "1");
  EXPECT_EQ(Lua("GameNotification.li_msg[2].Id"), "fair");
  GameNotification::ClearWorldMsg();
  EXPECT_EQ(Windows(), 0u);
}

TEST_F(GameNotificationTest, AWindowAcrossMidnightNeverOpensAndIsWarnedOfOnce) {
  warnings.clear();
  GameNotification::AddWorldMsg("night", 23, 0, 1, 0, 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("night"), std::string::npos);
  At(22, 58, 0);
  EXPECT_EQ(TakeCalls(), "SendWorldMsg:false:night");
  // The start is later in the day than the end, and neither 23:30 nor 0:30 opens the window. Each
  // time gets two frames, so a warning repeated per frame would show.
  for (auto [hour, day] : {std::pair{23, 1}, std::pair{23, 1}, std::pair{0, 2}, std::pair{0, 2}}) At(hour, 30, 0, day);
  EXPECT_EQ(TakeCalls(), "");
  EXPECT_EQ(Windows(), 1u);
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(GameNotificationTest, PauseRegistersTheLocalNotificationsAndStopsTheCheckUntilTheScriptsReopenIt) {
  GameNotification::AddWorldMsg("market", 13, 0, 14, 0, 0);
  notice->OnApplicationPause(true);
  EXPECT_EQ(TakeCalls(), "PanelRegister NotificationRegister");
  EXPECT_FALSE(notice->isOpen);
  At(13, 0, 0);
  EXPECT_EQ(TakeCalls(), "");
  // Set by hand, so that the resume is seen to close the check itself.
  notice->isOpen = true;
  notice->OnApplicationPause(false);
  EXPECT_FALSE(notice->isOpen);
  EXPECT_EQ(TakeCalls(), "") << "the activity list is not open: nothing to refresh";
  At(13, 0, 1);
  EXPECT_EQ(TakeCalls(), "");
  notice->isOpen = true;
  // The opening is due from the start time on, not only in its first second, so a check reopened
  // two seconds late still sends it.
  At(13, 0, 2);
  EXPECT_EQ(TakeCalls(), "SendWorldMsg:true:market");
  EXPECT_EQ(notice->ServerTimeNow.Second(), 2);
}

TEST_F(GameNotificationTest, TheResetCountdownFallsWithTheFramesAndTheDayTextsGetTwoDigits) {
  GameNotification::SetActivityResetTime(1);
  // The countdown runs even with the window check off. 15 frames take 0.5 s, so one frame is 1/30
  // s.
  notice->isOpen = false;
  for (int i = 0; i < 15; ++i) Step();
  EXPECT_NEAR(GameNotification::GetActivityResetTime(), 0.5f, 1e-4f);
  for (int i = 0; i < 40; ++i) Step();
  EXPECT_LE(GameNotification::GetActivityResetTime(), 0.0f);
  // Going on for all 55 frames would give about -0.83; stopping leaves at most one frame, 0.033 s,
  // below 0.
  EXPECT_GT(GameNotification::GetActivityResetTime(), -0.05f) << "it stops once it reached 0";

  // One 0 goes in front of a text shorter than two characters, the empty one included; longer
  // texts stay as they are.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"7", "07"}, {"", "0"}, {"12", "12"}, {"123", "123"}};
  for (const Case& c : cases) EXPECT_EQ(GameNotification::FormatMonthORDay(c.in), c.out) << c.in;
  EXPECT_EQ(Lua("GameNotification.FormatMonthORDay('3')"), "03");
}

}  // namespace
