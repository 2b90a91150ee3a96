/*
 * Checks the bridge from the engine to Android's Java side by scripting the text a Java method
 * answers and then reading the typed result, the recorded Java calls and the count of logged
 * errors. Most tests run on the platform fixture, where answers can be set; the last builds its
 * own desktop engine to see what callers get with no Java side. Failures take different routes:
 * queries fall back to a neutral value, the album export throws, and the notch queries do not even
 * log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PlatformTestSupport.h"
#include "core/CorePorts.h"
#include "engine/core/Application.h"
#include "engine/java/AndroidFakes.h"
#include "platform/AndroidSDK.h"

namespace {

using platformtest::PlatformTest;

class AndroidSDKTest : public PlatformTest {};

TEST_F(AndroidSDKTest, DeviceMemoryIsTheLargerFigureWithTheEnginesOnTies) {
  engine.profile.systemMemorySize = 2900;
  struct Case {
    const char* answer;
    int mb;
  } cases[] = {
      {"3145728", 3072},  // 3 GB in KB
      {"2048000", 2900},  // 2000 MB in KB: smaller
      {"2969600", 2900},  // 2900 MB exactly: the engine's figure
      {"", 2900},
      {"x", 2900},
      {"3145728kb", 2900},
      {"99999999999", 2900},  // beyond 32 bits
  };
  // The answer is in KB and is divided by 1024 before the comparison: 3145728 gives 3072, which
  // beats the engine's 2900, while 2048000 gives 2000 and loses. Text that is not wholly a 32-bit
  // number leaves the engine's figure standing.
  for (const Case& c : cases) {
    Answer("com.jx9.SDK.getTotalRAM", c.answer);
    EXPECT_EQ(AndroidSDK::Instance().GetAndroidRAM(), c.mb) << "answer '" << c.answer << "'";
  }
  // One Java call per case shows that the figure is asked for anew each time and not cached.
  EXPECT_EQ(JavaCallsTo("getTotalRAM").size(), std::size(cases));
}

TEST_F(AndroidSDKTest, PermissionNamesAndCalls) {
  EXPECT_EQ(AndroidSDK::GetPermittionStr(AndroidPermission::RECORD_AUDIO), "android.permission.RECORD_AUDIO");
  EXPECT_EQ(AndroidSDK::GetPermittionStr(AndroidPermission::WRITE_EXTERNAL_STORAGE),
            "android.permission.WRITE_EXTERNAL_STORAGE");
  EXPECT_EQ(AndroidSDK::GetPermittionStr(AndroidPermission::ACCESS_COARSE_LOCATION),
            "android.permission.ACCESS_COARSE_LOCATION");
  EXPECT_EQ(static_cast<int>(AndroidPermission::RECORD_AUDIO), 17);
  EXPECT_EQ(static_cast<int>(AndroidPermission::WRITE_EXTERNAL_STORAGE), 23);

  AndroidSDK& sdk = AndroidSDK::Instance();
  EXPECT_FALSE(sdk.hasMicPermission()) << "the phone answers false until granted";
  sdk.RequestMicPremission();
  EXPECT_TRUE(sdk.hasMicPermission());
  // Granting the microphone leaves the storage permission untouched.
  EXPECT_FALSE(sdk.hasWriteStoragePermission());
  EXPECT_EQ(JavaCallsTo("requestPermission"),
            std::vector<std::string>{"requestPermission(act,\"android.permission.RECORD_AUDIO\")"});
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

TEST_F(AndroidSDKTest, NotchAnswersFalseAndZeroSilentlyOnAnyFailure) {
  AndroidSDK& sdk = AndroidSDK::Instance();
  EXPECT_FALSE(sdk.isNotchScreen());
  Answer("com.jx9.notch.NotchScreenUtil.isNotchScreen", "true");
  Answer("com.jx9.notch.NotchScreenUtil.getStatusBarHeight", "88");
  EXPECT_TRUE(CorePorts::NotchScreen().isNotchScreen()) << "the platform module serves the core's notch port";
  EXPECT_EQ(CorePorts::NotchScreen().GetStatusBarHeight(), 88);
  Answer("com.jx9.notch.NotchScreenUtil.isNotchScreen", "perhaps");
  Answer("com.jx9.notch.NotchScreenUtil.getStatusBarHeight", "tall");
  // Neither text converts to the expected type, so the earlier true and 88 are replaced by the
  // neutral values and not kept.
  EXPECT_FALSE(sdk.isNotchScreen());
  EXPECT_EQ(sdk.GetStatusBarHeight(), 0);
  EXPECT_EQ(engine::GetLogCounts().errors, 0) << "the notch queries fail silently";
}

TEST_F(AndroidSDKTest, ImageToAlbumSkipsEmptyTextsAndPassesFailuresOn) {
  AndroidSDK& sdk = AndroidSDK::Instance();
  sdk.Image2Album("/tmp/a.png", "");
  sdk.Image2Album("", "a.png");
  EXPECT_TRUE(JavaCallsTo("doImage2Album").empty());
  EXPECT_THROW(sdk.Image2Album("/nonexistent/share_1.png", "share_1.png"), engine::JavaException);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "android_sdk_album_test.png";
  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the export looks for it.
  std::ofstream(file) << "png";
  EXPECT_NO_THROW(sdk.Image2Album(file.string(), "share_1.png"));
  std::filesystem::remove(file);
  // The call that threw is recorded as well as the one that succeeded; the two with an empty
  // argument never reached Java.
  EXPECT_EQ(JavaCallsTo("doImage2Album").size(), 2u);
}

// Without a Java side every call fails safely: neutral answers and an error in the log.
TEST(AndroidSDKDesktopTest, EveryCallFailsSafelyAndIsLogged) {
  LogManager::ResetForTests();
  engine::EngineConfig cfg;
  cfg.profile = engine::DeviceProfile::Desktop();
  engine::Engine desktop(cfg);
  // Cleared after the engine is built and before the first Instance() call, so the count starts
  // with the binding error.
  engine::ResetLogCounts();
  AndroidSDK& sdk = AndroidSDK::Instance();
  EXPECT_EQ(engine::GetLogCounts().errors, 1) << "the binding on first use";
  EXPECT_EQ(sdk.GetAndroidRAM(), 8192);
  EXPECT_FALSE(sdk.hasMicPermission());
  sdk.RequestWriteStoragePremission();
  EXPECT_EQ(sdk.CallStaticFloatMethod("getScreenBrightness", sdk.currentActivity), 0.0f);
  // An empty optional lets a caller tell a failed query from a brightness of 0, which the raw
  // float call above cannot.
  EXPECT_FALSE(sdk.ScreenBrightness().has_value());
  // One error from the binding plus one for each of the five calls since.
  EXPECT_EQ(engine::GetLogCounts().errors, 6);
  EXPECT_FALSE(sdk.isNotchScreen());
  EXPECT_EQ(sdk.GetStatusBarHeight(), 0);
  EXPECT_EQ(engine::GetLogCounts().errors, 6) << "the notch queries stay silent";
  LogManager::ResetForTests();
}

}  // namespace
