/*
 * Drives the KD707 and Ombra channel bridges between Lua and a Java manager. Requests are followed
 * from the C++ call to the recorded Java call, and answers from a Java object message back to the
 * recorded Lua call. The fixture puts both bridges and the message receiver on one start-up object
 * and runs a frame, which has to come before a request because binding happens there. The last
 * test sends a request on a desktop engine, where binding fails.
 */
#include <gtest/gtest.h>

#include "PlatformTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/java/AndroidFakes.h"
#include "platform/ChannelSDKMgr.h"
#include "platform/PlatformSDKRecevier.h"
#include "startup/StartupPorts.h"

namespace {

class ChannelSDKMgrTest : public platformtest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    RecordLua({"KD707SDKData.onKD707CallBack", "VerticalMsgPanel.ShowText", "OpenIOSCameraSuccess"});
    // The name matters: Java answers are addressed to an object called GameEnter.
    start = engine::GameObject::Create("GameEnter");
    StartupPorts::Platform().AddKD707SDKMgr(*start);
    StartupPorts::Platform().AddOmbraSDKMgr(*start);
    StartupPorts::Platform().AddPlatformSDKRecevier(*start);
    player.Step(1.0 / 30);  // the first frame binds the SDK manager
  }
  engine::GameObject* start = nullptr;
};

TEST_F(ChannelSDKMgrTest, RequestsGoToTheJavaManagerAndAnswersToLuaUnchanged) {
  ASSERT_NE(KD707SDKMgr::Instance.get(), nullptr);
  ASSERT_NE(OmbraSDKMgr::Instance.get(), nullptr);
  KD707SDKMgr& kd = *KD707SDKMgr::Instance;
  EXPECT_FALSE(kd.sdk.curAndroidJavaObject.isNull());
  for (const char* text : {"{\"cmd\":\"login\"}", ""}) kd.callKD707(text);
  EXPECT_EQ(JavaCallsTo("onHandlerMessage"),
            (std::vector<std::string>{"onHandlerMessage(\"{\"cmd\":\"login\"}\")", "onHandlerMessage(\"\")"}))
      << "an empty text still goes to the manager";
  // Still two after two requests, one lookup for KD707 and one for Ombra, so a request reuses the
  // object bound on the first frame.
  EXPECT_EQ(JavaCallsTo("getInstance").size(), 2u) << "each bridge binds once";

  // The Java side answers by method name on the start-up object.
  for (const char* text : {"{\"ok\":1}", "not json {"})
    engine::JavaEnvironment::Get().SendObjectMessage("GameEnter", "onKD707Callback", text);
  engine::JavaEnvironment::Get().SendObjectMessage("GameEnter", "ShowNoramlTextTip", "sdk_tip_key");
  // The tip key above reaches Lua as it came, but here the argument is dropped: the recorded call
  // is OpenIOSCameraSuccess().
  engine::JavaEnvironment::Get().SendObjectMessage("GameEnter", "OpenCameraSuceess", "ignored");
  player.Step(1.0 / 30);
  player.Step(1.0 / 30);
  EXPECT_EQ(LuaCalls(), (std::vector<std::string>{"KD707SDKData.onKD707CallBack({\"ok\":1})",
                                                  "KD707SDKData.onKD707CallBack(not json {)",
                                                  "VerticalMsgPanel.ShowText(sdk_tip_key)", "OpenIOSCameraSuccess()"}));
}

TEST_F(ChannelSDKMgrTest, RequestsAndAnswersAreLoggedAtTheNormalLevelOnly) {
  // Drops the lines counted during SetUp, so the four logs below are one for each of the four
  // calls.
  engine::ResetLogCounts();
  KD707SDKMgr::Instance->callKD707("{\"token\":\"secret\"}");
  KD707SDKMgr::Instance->onKD707Callback("{\"token\":\"secret\"}");
  OmbraSDKMgr::Instance->callOmbra("{\"token\":\"secret\"}");
  OmbraSDKMgr::Instance->onOmbraCallback("{\"token\":\"secret\"}");
  engine::LogCounts counts = engine::GetLogCounts();
  EXPECT_EQ(counts.logs, 4);
  EXPECT_EQ(counts.warnings + counts.errors, 0);
  EXPECT_TRUE(LogManager::ErrorData().empty()) << "nothing reaches the error report";
  EXPECT_FALSE(KD707SDKMgr::Instance->isOfficalPackage());
  EXPECT_FALSE(OmbraSDKMgr::Instance->isOfficalPackage());
  EXPECT_TRUE(JavaCallsTo("onHandlerMessage").size() == 1u) << "the second channel only logs";
}

TEST(ChannelSDKMgrDesktopTest, WithoutAJavaSideRequestsAreOnlyLogged) {
  LogManager::ResetForTests();
  engine::EngineConfig cfg;
  cfg.profile = engine::DeviceProfile::Desktop();
  engine::Engine desktop(cfg);
  engine::Player player(desktop);
  auto* kd = engine::GameObject::Create("GameEnter")->AddComponent<KD707SDKMgr>();
  // Reset after the component is made and before its first frame, so the single error comes from
  // binding. The later request must leave the count at 1.
  engine::ResetLogCounts();
  player.Step(1.0 / 30);
  EXPECT_EQ(engine::GetLogCounts().errors, 1) << "the failed binding";
  EXPECT_TRUE(kd->sdk.curAndroidJavaObject.isNull());
  kd->callKD707("{}");
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
  LogManager::ResetForTests();
}

}  // namespace
