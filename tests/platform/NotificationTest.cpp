/*
 * Checks the Android notification service calls and the hiding of the system bars, both read from
 * the recorded Java calls. Notification is driven through its first frame, a pause and a resume,
 * then asked to send; ImmersiveMode through its first frame and focus changes. The notify time is
 * tested on its own with fixed dates, as it needs no component.
 */
#include <gtest/gtest.h>

#include "PlatformTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/sys/DateTime.h"
#include "platform/ImmersiveMode.h"
#include "platform/Notification.h"
#include "startup/StartupPorts.h"

namespace {

class NotificationTest : public platformtest::PlatformTest {
 protected:
  std::vector<std::string> ServiceCalls() {
    std::vector<std::string> out;
    // Filters by class instead of member, so the constructor and the order between different
    // methods stay visible.
    for (const engine::JavaCallRecord& r : engine::JavaEnvironment::Get().calls())
      if (r.className == "com.vendrake.jx9.NotificationService") out.push_back(r.ToText());
    return out;
  }
};

TEST_F(NotificationTest, TheServiceStartsWithOneOnTheFirstFrameAndTwoOnPauseAndStopsOnResume) {
  engine::GameObject::Create("Notification")->AddComponent<Notification>();
  player.Step(1.0 / 30);
  ASSERT_NE(Notification::Instance.get(), nullptr);
  Notification::Instance->OnApplicationPause(true);
  Notification::Instance->OnApplicationPause(false);
  const std::string cls = "com.vendrake.jx9.NotificationService";
  EXPECT_EQ(ServiceCalls(), (std::vector<std::string>{cls + ".<init>()", cls + ".StartNotificationService(1)",
                                                      cls + ".StartNotificationService(2)",
                                                      cls + ".StopNotificationService()"}))
      << "the service object is made once";
  Notification::Instance->send();
  // Start and end are compared separately, leaving out the argument between them.
  EXPECT_TRUE(ServiceCalls().back().starts_with(cls + ".ShowNotification(\"mmoclient\", \"jx9推送\", \"温馨提示\", \"你该睡觉了\", "))
      << ServiceCalls().back();
  EXPECT_TRUE(ServiceCalls().back().ends_with(", 1800, false)")) << ServiceCalls().back();
  EXPECT_EQ(engine::GetLogCounts().errors, 0) << "developer lines only";
}

// The weekday counts from Sunday as 0. Wednesday 10:00 is 3 in front of 10 * 3600 = 36000, giving
// 336000; Saturday's last second is 6 in front of 86399, giving 686399.
TEST_F(NotificationTest, TheNotifyTimeIsTheWeekdayBeforeTheSecondsSinceMidnight) {
  struct Case {
    engine::DateTime at;
    int32_t t;
  } cases[] = {
      {engine::DateTime(2024, 3, 6, 10, 0, 0), 336000},  // a Wednesday
      {engine::DateTime(2024, 3, 3, 0, 0, 5), 5},        // a Sunday: the 0 adds no digit
      {engine::DateTime(2024, 3, 9, 23, 59, 59), 686399},
  };
  for (const Case& c : cases) EXPECT_EQ(Notification::NotifyTime(c.at), c.t);
}

TEST_F(NotificationTest, ImmersiveModeHidesTheSystemBarsAtStartAndWhenTheFocusReturns) {
  engine::GameObject* go = engine::GameObject::Create("GameMain");
  StartupPorts::Immersive().AddTo(*go);
  // Adding again must have no effect. A second component would hide the bars once more on the
  // first frame, making three calls instead of two.
  StartupPorts::Immersive().AddTo(*go);
  ASSERT_NE(go->GetComponent<ImmersiveMode>(), nullptr);
  player.Step(1.0 / 30);
  // Losing the focus makes no call; the second expected entry comes from its return.
  go->GetComponent<ImmersiveMode>()->OnApplicationFocus(false);
  go->GetComponent<ImmersiveMode>()->OnApplicationFocus(true);
  EXPECT_EQ(JavaCallsTo("setSystemUiVisibility"),
            (std::vector<std::string>{"setSystemUiVisibility(5894)", "setSystemUiVisibility(5894)"}));
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

}  // namespace
