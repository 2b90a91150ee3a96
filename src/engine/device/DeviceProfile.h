#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Enum values are the engine's numeric ids; scripts and saved settings compare against them.
enum class RuntimePlatform {
  OSXEditor = 0,
  WindowsPlayer = 2,
  WindowsEditor = 7,
  IPhonePlayer = 8,
  Android = 11,
  LinuxPlayer = 13,
};

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

enum class ScreenOrientation {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5,
};

enum class BatteryStatus {
  Unknown = 0,
  Charging = 1,
  Discharging = 2,
  NotCharging = 3,
  Full = 4,
};

// The names of the enum values as scripts and profile files spell them; nullopt for a value
// outside the enum.
std::optional<std::string_view> EnumName(RuntimePlatform v);
std::optional<std::string_view> EnumName(NetworkReachability v);
std::optional<std::string_view> EnumName(ScreenOrientation v);
std::optional<std::string_view> EnumName(BatteryStatus v);

struct ScreenProfile {
  int width = 1920;
  int height = 1080;
  float dpi = 440;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
};

// A crash report left by an earlier run.
struct CrashReportEntry {
  std::string time;  // as the platform wrote it
  std::string text;
};

// Result codes the scripted voice service answers with, one per kind of request (0 is success).
struct VoiceResultCodes {
  int init = 0;
  int enterRoom = 0;
  int startRecording = 0;  // the answer of the start request itself
  int record = 0;          // "record done"
  int upload = 0;
  int download = 0;
  int speechToText = 0;
  int play = 0;
};

// The scripted voice service behind the voice SDK stand-in.
struct VoiceProfile {
  int latencyPolls = 2;  // a notification arrives in this poll after its request (at least the next)
  VoiceResultCodes codes;
  std::vector<std::string> fileIds;          // upload answers in order; generated ones after them
  std::vector<std::string> recognisedTexts;  // speech-to-text answers in order; the last one repeats
  int downloadDurationMs = 3000;             // length of a downloaded clip not uploaded in this run
};

struct DeviceProfileLoad;

// Everything the engine answers about the device it runs on. One profile per run; tests and the
// client demo inject their own.
struct DeviceProfile {
  RuntimePlatform platform = RuntimePlatform::Android;
  bool isEditor = false;
  std::string deviceModel = "mmoclient phone";
  std::string operatingSystem = "Android OS 10 / API-29";
  std::string processorType = "ARM64 FP ASIMD AES";
  int systemMemorySize = 4096;  // MB
  float batteryLevel = 1.0f;    // 0..1, -1 unknown
  BatteryStatus batteryStatus = BatteryStatus::Full;
  NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::string systemLanguage = "English";
  std::string culture = "en-US";
  int utcOffsetMinutes = 0;
  ScreenProfile screen;

  // Folder roots; relative ones are taken from the working folder.
  std::string persistentDataPath = "data/persistent";
  std::string streamingAssetsPath = "data/streaming";
  std::string temporaryCachePath = "data/cache";
  std::string dataPath = "data";

  std::optional<int32_t> randomSeed;  // unset: seeded from the clock
  std::string appVersion = "1.0.0";
  std::map<std::string, double> videoLengths;          // video path -> seconds
  std::map<std::string, std::string> javaAnswers;      // "Class.method" -> answer
  std::vector<CrashReportEntry> crashReports;          // from the previous run
  VoiceProfile voice;

  // The CI and demo phone: Android, 1920x1080 landscape-left, 4096 MB, English, LAN, with the
  // Java answers and the voice service of the demo.
  static DeviceProfile Phone();
  // A desktop player: Linux, 1280x720.
  static DeviceProfile Desktop();

  bool isMobilePlatform() const {
    return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
  }

  // Every field is optional over Phone(). Unknown keys are warnings; a wrong type or an
  // out-of-range value is an error (logged) and gives no profile.
  static DeviceProfileLoad LoadJson(std::string_view text);
  static DeviceProfileLoad LoadJsonFile(const std::filesystem::path& path);
};

struct DeviceProfileLoad {
  std::optional<DeviceProfile> profile;
  std::string error;  // empty on success
};

}  // namespace engine
