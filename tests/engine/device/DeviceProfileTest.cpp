/*
 * Checks the device description that the engine is configured with: the built-in phone and desktop
 * profiles, and profiles read from JSON text or a file. JSON is laid over the phone's values, so
 * the tests look at fields that were named and at fields that were not. A load gives either a
 * profile or an error text, and it also writes to the log. The log counts are shared by the whole
 * process, so tests that check them reset them first.
 */
#include "engine/device/DeviceProfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/log/Log.h"

namespace engine {
namespace {

TEST(DeviceProfileTest, PhoneIsTheCiPhone) {
  auto p = DeviceProfile::Phone();
  // Compared as a number to pin the value itself, because JSON profiles may give the platform as a
  // number as well as a name.
  EXPECT_EQ(static_cast<int>(p.platform), 11);
  EXPECT_TRUE(p.isMobilePlatform());
  EXPECT_FALSE(p.isEditor);
  EXPECT_EQ(p.screen.width, 1920);
  EXPECT_EQ(p.screen.height, 1080);
  EXPECT_EQ(p.screen.dpi, 440);
  EXPECT_EQ(p.screen.orientation, ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(p.systemMemorySize, 4096);
  EXPECT_EQ(p.systemLanguage, "English");
  EXPECT_EQ(p.culture, "en-US");
  EXPECT_EQ(static_cast<int>(p.internetReachability), 2);
  EXPECT_EQ(p.deviceModel, "mmoclient phone");
  EXPECT_EQ(p.operatingSystem, "Android OS 10 / API-29");
  // The phone profile sets no seed, and the optional keeps that apart from a seed of 0.
  EXPECT_FALSE(p.randomSeed.has_value());
  // The demo phone's Java side and voice service.
  EXPECT_EQ(p.javaAnswers.at("com.jx9.notch.NotchScreenUtil.isNotchScreen"), "false");
  // This has to agree with systemMemorySize above, which is in megabytes: 4096 * 1024 = 4194304.
  EXPECT_EQ(p.javaAnswers.at("com.jx9.SDK.getTotalRAM"), "4194304") << "the total memory in KB, as much as the phone reports";
  EXPECT_EQ(p.voice.latencyPolls, 2);
  EXPECT_FALSE(p.voice.fileIds.empty());

  auto d = DeviceProfile::Desktop();
  EXPECT_EQ(static_cast<int>(d.platform), 13);
  EXPECT_FALSE(d.isMobilePlatform());
  EXPECT_EQ(d.screen.width, 1280);
  EXPECT_EQ(d.screen.height, 720);
}

TEST(DeviceProfileTest, EnumsCarryTheEngineValues) {
  EXPECT_EQ(static_cast<int>(RuntimePlatform::OSXEditor), 0);
  EXPECT_EQ(static_cast<int>(RuntimePlatform::WindowsPlayer), 2);
  EXPECT_EQ(static_cast<int>(RuntimePlatform::WindowsEditor), 7);
  EXPECT_EQ(static_cast<int>(RuntimePlatform::IPhonePlayer), 8);
  EXPECT_EQ(static_cast<int>(ScreenOrientation::AutoRotation), 5);
  EXPECT_EQ(static_cast<int>(BatteryStatus::NotCharging), 3);
  EXPECT_EQ(EnumName(ScreenOrientation::PortraitUpsideDown), "PortraitUpsideDown");
  // A number between the named values has no name and gives an empty optional instead of a made-up
  // text. The loader refuses the same number 5 as a platform in the malformed cases.
  EXPECT_FALSE(EnumName(static_cast<RuntimePlatform>(5)).has_value());
}

TEST(DeviceProfileTest, JsonOverridesOnlyTheFieldsItNames) {
  ResetLogCounts();
  // Mixes the accepted forms on purpose: platform and orientation by name, batteryStatus by
  // number, and nested objects that name only some of their fields.
  auto r = DeviceProfile::LoadJson(R"({
    "platform": "WindowsEditor",
    "isEditor": true,
    "systemLanguage": "Russian",
    "batteryLevel": 0.25,
    "batteryStatus": 2,
    "screen": {"width": 1280, "orientation": "Portrait"},
    "randomSeed": 42,
    "videoLengths": {"video/intro.mp4": 12.5},
    "javaAnswers": {"com.game.Sdk.getChannel": "official"},
    "crashReports": [{"time": "2024-01-02 03:04:05", "text": "SIGSEGV"}],
    "voice": {"latencyPolls": 3, "codes": {"enterRoom": 7001, "record": 4103},
              "fileIds": ["f1", "f2"], "recognisedTexts": ["hi"], "downloadDurationMs": 1200}
  })");
  // Asserted, not expected, because the profile is dereferenced right after. The error text is
  // printed on failure.
  ASSERT_TRUE(r.profile.has_value()) << r.error;
  EXPECT_TRUE(r.error.empty());
  const auto& p = *r.profile;
  EXPECT_EQ(p.platform, RuntimePlatform::WindowsEditor);
  EXPECT_TRUE(p.isEditor);
  EXPECT_EQ(p.systemLanguage, "Russian");
  // Exact comparison works here because 0.25 has an exact binary form, as does 12.5 below.
  EXPECT_EQ(p.batteryLevel, 0.25f);
  EXPECT_EQ(p.batteryStatus, BatteryStatus::Discharging);
  EXPECT_EQ(p.screen.width, 1280);
  EXPECT_EQ(p.screen.height, 1080);  // nested objects override field by field too
  EXPECT_EQ(p.screen.orientation, ScreenOrientation::Portrait);
  EXPECT_EQ(p.randomSeed, 42);
  EXPECT_EQ(p.videoLengths.at("video/intro.mp4"), 12.5);
  EXPECT_EQ(p.javaAnswers.at("com.game.Sdk.getChannel"), "official");
  ASSERT_EQ(p.crashReports.size(), 1u);
  EXPECT_EQ(p.crashReports[0].text, "SIGSEGV");
  EXPECT_EQ(p.voice.latencyPolls, 3);
  EXPECT_EQ(p.voice.codes.enterRoom, 7001);
  EXPECT_EQ(p.voice.codes.record, 4103);
  // The codes object names enterRoom and record only, so upload keeps its default 0.
  EXPECT_EQ(p.voice.codes.upload, 0);
  EXPECT_EQ(p.voice.fileIds, (std::vector<std::string>{"f1", "f2"}));
  EXPECT_EQ(p.voice.recognisedTexts, std::vector<std::string>{"hi"});
  EXPECT_EQ(p.voice.downloadDurationMs, 1200);
  // Untouched fields keep the phone's values.
  EXPECT_EQ(p.deviceModel, "mmoclient phone");
  EXPECT_EQ(p.systemMemorySize, 4096);
  EXPECT_EQ(GetLogCounts().errors, 0);
  EXPECT_EQ(GetLogCounts().warnings, 0);
}

TEST(DeviceProfileTest, UnknownKeysAreWarningsOnly) {
  ResetLogCounts();
  auto r = DeviceProfile::LoadJson(R"({"deviceModle": "x", "screen": {"depth": 3}, "culture": "ru-RU"})");
  ASSERT_TRUE(r.profile.has_value());
  EXPECT_EQ(r.profile->culture, "ru-RU");
  EXPECT_EQ(r.profile->deviceModel, "mmoclient phone");
  // One warning for the misspelt key at the top and one for the unknown key inside screen. The
  // valid culture next to them is still applied.
  EXPECT_EQ(GetLogCounts().warnings, 2);
  EXPECT_EQ(GetLogCounts().errors, 0);
}

TEST(DeviceProfileTest, MalformedProfilesAreErrors) {
  struct Case {
    const char* json;
    const char* mentions;  // the error names the offending key
  };
  // Covers text cut short, a root that is not an object, wrong types, unknown enum values and
  // numbers out of range. The battery level is tried on both sides of 0 to 1, and the seed is
  // 2^32, one more than 32 unsigned bits can hold. Nested keys are named by their path, with an
  // index for array elements.
  const Case cases[] = {
      {"{\"platform\": 11", "JSON"},
      {"[1]", "object"},
      {"{\"systemMemorySize\": \"4096\"}", "systemMemorySize"},
      {"{\"isEditor\": 1}", "isEditor"},
      {"{\"platform\": 5}", "platform"},
      {"{\"platform\": \"Amiga\"}", "platform"},
      {"{\"screen\": {\"width\": 0}}", "screen.width"},
      {"{\"screen\": {\"height\": 1.5}}", "screen.height"},
      {"{\"screen\": 3}", "screen"},
      {"{\"batteryLevel\": 1.5}", "batteryLevel"},
      {"{\"batteryLevel\": -0.5}", "batteryLevel"},
      {"{\"randomSeed\": 4294967296}", "randomSeed"},
      {"{\"videoLengths\": {\"a.mp4\": -1}}", "a.mp4"},
      {"{\"javaAnswers\": {\"k\": 1}}", "javaAnswers"},
      {"{\"crashReports\": [{\"text\": 7}]}", "crashReports[0].text"},
      {"{\"voice\": {\"latencyPolls\": -1}}", "voice.latencyPolls"},
      {"{\"voice\": {\"codes\": {\"upload\": \"0\"}}}", "voice.codes.upload"},
      {"{\"voice\": {\"fileIds\": [1]}}", "voice.fileIds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Reset for every case, so that the count of 1 below belongs to this input alone and shows
    // that a failure is logged exactly once.
    ResetLogCounts();
    auto r = DeviceProfile::LoadJson(c.json);
    EXPECT_FALSE(r.profile.has_value());
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    EXPECT_EQ(GetLogCounts().errors, 1);
  }
}

TEST(DeviceProfileTest, LoadsFromAFile) {
  // The process id keeps test processes running at the same time from writing to the same file.
  auto path = std::filesystem::temp_directory_path() / ("device_profile_" + std::to_string(::getpid()) + ".json");
  {
    // The inner scope closes the stream, which flushes the text to disk before the file is loaded.
    std::ofstream out(path);
    out << R"({"platform": 13, "screen": {"width": 800, "height": 600}})";
  }
  auto r = DeviceProfile::LoadJsonFile(path);
  // Removed before the assertion, so a failed load leaves nothing behind. The same path then
  // serves as the missing file further down.
  std::filesystem::remove(path);
  ASSERT_TRUE(r.profile.has_value()) << r.error;
  EXPECT_EQ(r.profile->platform, RuntimePlatform::LinuxPlayer);
  EXPECT_EQ(r.profile->screen.height, 600);

  ResetLogCounts();
  auto missing = DeviceProfile::LoadJsonFile(path);
  EXPECT_FALSE(missing.profile.has_value());
  // The error has to contain the path, since there is no key to point to when the file cannot be
  // read.
  EXPECT_NE(missing.error.find(path.string()), std::string::npos);
  EXPECT_EQ(GetLogCounts().errors, 1);
}

}  // namespace
}  // namespace engine
