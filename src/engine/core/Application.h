/*
 * Declares static classes through which code asks about and steers the running engine, with no
 * object to create or pass around. Where a plain value can be changed, x() usually reads it and
 * set_x() writes it. The classes hold no data beyond two constants; their functions work on the
 * engine that Engine::Require() returns, so they belong in code that runs while an engine exists.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/device/DeviceProfile.h"
#include "engine/log/Log.h"
#include "engine/math/Rect.h"

namespace engine {

// Application state and folders of the running engine, answered from its device profile.
class Application {
 public:
  static RuntimePlatform platform();
  static bool isEditor();
  static bool isMobilePlatform();
  static bool isPlaying();
  static std::string version();
  static std::string persistentDataPath();
  static std::string streamingAssetsPath();
  static std::string temporaryCachePath();
  static std::string dataPath();
  static NetworkReachability internetReachability();
  static std::string systemLanguage();
  static int targetFrameRate();
  static void set_targetFrameRate(int fps);
  static bool runInBackground();
  static void set_runInBackground(bool v);
  // Ends the run after the current frame.
  static void Quit();
  // Recorded; a phone would open the browser.
  static void OpenURL(const std::string& url);
  static Event<const std::string&, const std::string&, LogType>& logMessageReceived();
};

class Screen {
 public:
  // Special arguments for set_sleepTimeout; being negative, they can't be confused with a timeout
  // of zero or more.
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
  static int width();
  static int height();
  static float dpi();
  static ScreenOrientation orientation();
  static void set_orientation(ScreenOrientation o);
  static bool autorotateToPortrait();
  static void set_autorotateToPortrait(bool v);
  static bool autorotateToPortraitUpsideDown();
  static void set_autorotateToPortraitUpsideDown(bool v);
  static bool autorotateToLandscapeLeft();
  static void set_autorotateToLandscapeLeft(bool v);
  static bool autorotateToLandscapeRight();
  static void set_autorotateToLandscapeRight(bool v);
  static int sleepTimeout();
  static void set_sleepTimeout(int v);
  // fullscreen is accepted but has no effect. A size that isn't positive is logged and ignored,
  // and an unchanged size raises no event.
  static void SetResolution(int width, int height, bool fullscreen);
  static Rect safeArea();
  // Raised by SetResolution and screen-size input events (the UI toolkit listens).
  static Event<int, int>& sizeChanged();
};

// Facts read from the device profile; there are no setters here.
class SystemInfo {
 public:
  static std::string deviceModel();
  static std::string operatingSystem();
  static std::string processorType();
  static int systemMemorySize();
  static float batteryLevel();
  static BatteryStatus batteryStatus();
};

class QualitySettings {
 public:
  // applyExpensiveChanges has no effect; the level is simply stored.
  static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
  static int GetQualityLevel();
  static int antiAliasing();
  static void set_antiAliasing(int v);
  static int vSyncCount();
  static void set_vSyncCount(int v);
  static int shadows();
  static void set_shadows(int v);
  static float lodBias();
  static void set_lodBias(float v);
};

// The clipboard is text held in the engine's app state.
class Device {
 public:
  static void Vibrate();
  static std::string clipboard();
  static void set_clipboard(const std::string& text);
};

class GC {
 public:
  static void Collect();
};

class CrashReports {
 public:
  static std::vector<CrashReportEntry> Previous();
};

}  // namespace engine
