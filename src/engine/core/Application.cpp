/*
 * Answers static calls about the application, screen, device, quality settings and saved
 * preferences by forwarding them to the engine that Engine::Require() returns. Facts about the
 * device and the install come from the engine's profile, changeable state sits in its app fields,
 * and preferences go to its store, so these classes keep no state of their own. Plain setters just
 * store a value, while Screen::SetResolution also checks its input and raises an event.
 * ReflectApplication registers much of this surface by name, using the same functions that C++
 * code calls, so both kinds of caller see the same state.
 */
#include "engine/core/Application.h"

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"
#include "engine/prefs/PrefsStore.h"

namespace engine {

namespace {
// Looked up afresh on every call and not cached here, so the accessors below follow whichever
// engine Require() returns at that moment.
Engine& E() { return Engine::Require(); }
}  // namespace

RuntimePlatform Application::platform() { return E().profile.platform; }
bool Application::isEditor() { return E().profile.isEditor; }
bool Application::isMobilePlatform() { return E().profile.isMobilePlatform(); }
bool Application::isPlaying() { return E().app.isPlaying; }
// Returned by value, like the other strings here, so the caller's copy stays valid if the profile
// changes or the engine goes away.
std::string Application::version() { return E().profile.appVersion; }
std::string Application::persistentDataPath() { return E().profile.persistentDataPath; }
std::string Application::streamingAssetsPath() { return E().profile.streamingAssetsPath; }
std::string Application::temporaryCachePath() { return E().profile.temporaryCachePath; }
std::string Application::dataPath() { return E().profile.dataPath; }
NetworkReachability Application::internetReachability() { return E().profile.internetReachability; }
std::string Application::systemLanguage() { return E().profile.systemLanguage; }
int Application::targetFrameRate() { return E().app.targetFrameRate; }
void Application::set_targetFrameRate(int fps) { E().app.targetFrameRate = fps; }
bool Application::runInBackground() { return E().app.runInBackground; }
void Application::set_runInBackground(bool v) { E().app.runInBackground = v; }
// Raises a flag and returns, so the code after the call still runs; a second call changes nothing
// further.
void Application::Quit() { E().app.quitRequested = true; }
// Appends in call order and keeps repeats: opening the same address twice leaves two entries.
void Application::OpenURL(const std::string& url) { E().app.openedUrls.push_back(url); }
// Hands out the engine's own event and not a copy, so handlers added through the reference sit on
// the engine. The reference must not be kept beyond that engine's life.
Event<const std::string&, const std::string&, LogType>& Application::logMessageReceived() {
  return E().logMessageReceived;
}

int Screen::width() { return E().app.screenWidth; }
int Screen::height() { return E().app.screenHeight; }
float Screen::dpi() { return E().app.screenDpi; }
// The app state takes the orientation as a plain number, hence the casts here and in the setter.
// Setting it leaves width and height as they are and doesn't raise sizeChanged.
ScreenOrientation Screen::orientation() { return static_cast<ScreenOrientation>(E().app.orientation); }
void Screen::set_orientation(ScreenOrientation o) { E().app.orientation = static_cast<int>(o); }
// The four autorotate flags are independent: setting one touches neither the others nor the stored
// orientation.
bool Screen::autorotateToPortrait() { return E().app.autorotateToPortrait; }
void Screen::set_autorotateToPortrait(bool v) { E().app.autorotateToPortrait = v; }
bool Screen::autorotateToPortraitUpsideDown() { return E().app.autorotateToPortraitUpsideDown; }
void Screen::set_autorotateToPortraitUpsideDown(bool v) { E().app.autorotateToPortraitUpsideDown = v; }
bool Screen::autorotateToLandscapeLeft() { return E().app.autorotateToLandscapeLeft; }
void Screen::set_autorotateToLandscapeLeft(bool v) { E().app.autorotateToLandscapeLeft = v; }
bool Screen::autorotateToLandscapeRight() { return E().app.autorotateToLandscapeRight; }
void Screen::set_autorotateToLandscapeRight(bool v) { E().app.autorotateToLandscapeRight = v; }
int Screen::sleepTimeout() { return E().app.sleepTimeout; }
void Screen::set_sleepTimeout(int v) { E().app.sleepTimeout = v; }

// The last argument is unnamed and has no effect. Going from 1280x720 to 1920x1080 stores both
// numbers and raises the event once with (1920, 1080); asking for 1920x1080 again does nothing.
void Screen::SetResolution(int width, int height, bool) {
  // Zero or a negative number in either direction is logged and dropped before any state is
  // touched, so 0x720 leaves the old size in place and raises no event.
  if (width <= 0 || height <= 0) {
    LogError("Screen.SetResolution: width and height must be positive");
    return;
  }
  Engine& e = E();
  // Without this check, a handler that calls SetResolution with the size it was just given would
  // raise the event again from within itself, without end.
  if (e.app.screenWidth == width && e.app.screenHeight == height) return;
  // Both fields are written before the event goes out, so a handler that asks for Screen::width()
  // or safeArea() gets the new size and not a mix of old and new.
  e.app.screenWidth = width;
  e.app.screenHeight = height;
  e.screenSizeChanged.Invoke(width, height);
}

// Worked out from the current size on each call and covers the whole screen with no inset: at
// 1920x1080 it is Rect(0, 0, 1920, 1080).
Rect Screen::safeArea() {
  return Rect(0, 0, static_cast<float>(E().app.screenWidth), static_cast<float>(E().app.screenHeight));
}

Event<int, int>& Screen::sizeChanged() { return E().screenSizeChanged; }

std::string SystemInfo::deviceModel() { return E().profile.deviceModel; }
std::string SystemInfo::operatingSystem() { return E().profile.operatingSystem; }
std::string SystemInfo::processorType() { return E().profile.processorType; }
int SystemInfo::systemMemorySize() { return E().profile.systemMemorySize; }
float SystemInfo::batteryLevel() { return E().profile.batteryLevel; }
BatteryStatus SystemInfo::batteryStatus() { return E().profile.batteryStatus; }

// The second argument is unnamed and ignored. Changing the level doesn't alter anti-aliasing,
// vsync, shadows or LOD bias, which have their own setters below.
void QualitySettings::SetQualityLevel(int level, bool) { E().app.qualityLevel = level; }
int QualitySettings::GetQualityLevel() { return E().app.qualityLevel; }
int QualitySettings::antiAliasing() { return E().app.antiAliasing; }
void QualitySettings::set_antiAliasing(int v) { E().app.antiAliasing = v; }
int QualitySettings::vSyncCount() { return E().app.vSyncCount; }
void QualitySettings::set_vSyncCount(int v) { E().app.vSyncCount = v; }
int QualitySettings::shadows() { return E().app.shadows; }
void QualitySettings::set_shadows(int v) { E().app.shadows = v; }
float QualitySettings::lodBias() { return E().app.lodBias; }
void QualitySettings::set_lodBias(float v) { E().app.lodBias = v; }

void Device::Vibrate() { ++E().app.vibrateCount; }
std::string Device::clipboard() { return E().app.clipboard; }
void Device::set_clipboard(const std::string& text) { E().app.clipboard = text; }

// Frees nothing by itself; the request is counted in the app state, as Vibrate does with its own
// counter.
void GC::Collect() { ++E().app.gcCollectCount; }

// A copy of the profile's list, so a caller may sort or trim it without changing what the next
// call returns.
std::vector<CrashReportEntry> CrashReports::Previous() { return E().profile.crashReports; }

// The key and the default arrive as views and the result is a string of the caller's own, so the
// caller may release the key and default once the call is over.
std::string Prefs::GetString(std::string_view key, std::string_view def) { return E().prefs().GetString(key, def); }
void Prefs::SetString(std::string_view key, std::string_view value) { E().prefs().SetString(key, value); }
int Prefs::GetInt(std::string_view key, int def) { return E().prefs().GetInt(key, def); }
void Prefs::SetInt(std::string_view key, int value) { E().prefs().SetInt(key, value); }
float Prefs::GetFloat(std::string_view key, float def) { return E().prefs().GetFloat(key, def); }
void Prefs::SetFloat(std::string_view key, float value) { E().prefs().SetFloat(key, value); }
bool Prefs::HasKey(std::string_view key) { return E().prefs().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) { E().prefs().DeleteKey(key); }
void Prefs::DeleteAll() { E().prefs().DeleteAll(); }
// The setters above don't call this, so a caller who wants the store's Save to run has to ask for
// it.
void Prefs::Save() { E().prefs().Save(); }

// Gives Screen, Application and Prefs the names by which reflected callers reach them. A property
// registered with just a getter has no setter to call, and a new static function needs a line here
// before it can be found by name.
void ReflectApplication() {
  struct Facade {};  // no instances: static members only
  // Facade is merely a type to instantiate Reflect with; the class being filled is picked by the
  // name passed to DeclareStaticClass, which is why one struct serves all three. NeverSleep and
  // SystemSetting are constants, so small lambdas act as their getters.
  Reflect<Facade>(DeclareStaticClass("Screen"))
      .StaticProp("width", &Screen::width)
      .StaticProp("height", &Screen::height)
      .StaticProp("dpi", &Screen::dpi)
      .StaticProp("orientation", &Screen::orientation, &Screen::set_orientation)
      .StaticProp("autorotateToPortrait", &Screen::autorotateToPortrait, &Screen::set_autorotateToPortrait)
      .StaticProp("autorotateToPortraitUpsideDown", &Screen::autorotateToPortraitUpsideDown,
                  &Screen::set_autorotateToPortraitUpsideDown)
      .StaticProp("autorotateToLandscapeLeft", &Screen::autorotateToLandscapeLeft, &Screen::set_autorotateToLandscapeLeft)
      .StaticProp("autorotateToLandscapeRight", &Screen::autorotateToLandscapeRight,
                  &Screen::set_autorotateToLandscapeRight)
      .StaticProp("sleepTimeout", &Screen::sleepTimeout, &Screen::set_sleepTimeout)
      .StaticProp("safeArea", &Screen::safeArea)
      .StaticProp("NeverSleep", [] { return Screen::NeverSleep; })
      .StaticProp("SystemSetting", [] { return Screen::SystemSetting; })
      .Static("SetResolution", &Screen::SetResolution);
  // platform and internetReachability return enums, which cross as numbers; the names for those
  // numbers are registered at the end of this function.
  Reflect<Facade>(DeclareStaticClass("Application"))
      .StaticProp("platform", &Application::platform)
      .StaticProp("isEditor", &Application::isEditor)
      .StaticProp("isMobilePlatform", &Application::isMobilePlatform)
      .StaticProp("isPlaying", &Application::isPlaying)
      .StaticProp("version", &Application::version)
      .StaticProp("persistentDataPath", &Application::persistentDataPath)
      .StaticProp("streamingAssetsPath", &Application::streamingAssetsPath)
      .StaticProp("temporaryCachePath", &Application::temporaryCachePath)
      .StaticProp("dataPath", &Application::dataPath)
      .StaticProp("internetReachability", &Application::internetReachability)
      .StaticProp("systemLanguage", &Application::systemLanguage)
      .StaticProp("targetFrameRate", &Application::targetFrameRate, &Application::set_targetFrameRate)
      .StaticProp("runInBackground", &Application::runInBackground, &Application::set_runInBackground)
      .Static("Quit", &Application::Quit)
      .Static("OpenURL", [](std::string url) { Application::OpenURL(url); });
  // The value in braces is the default for the last parameter: GetInt("score") runs as
  // GetInt("score", 0). The setters list none, so their value must be given.
  Reflect<Facade>(DeclareStaticClass("Prefs"))
      .Static("GetString", &Prefs::GetString, {Variant("")})
      .Static("SetString", &Prefs::SetString)
      .Static("GetInt", &Prefs::GetInt, {Variant(0)})
      .Static("SetInt", &Prefs::SetInt)
      .Static("GetFloat", &Prefs::GetFloat, {Variant(0.0f)})
      .Static("SetFloat", &Prefs::SetFloat)
      .Static("HasKey", &Prefs::HasKey)
      .Static("DeleteKey", &Prefs::DeleteKey)
      .Static("DeleteAll", &Prefs::DeleteAll)
      .Static("Save", &Prefs::Save);
  using RP = RuntimePlatform;
  // The names are paired with their values by hand, so an enumerator added later needs an entry
  // here to be known by name.
  ReflectEnum<RP>("RuntimePlatform", {{"OSXEditor", RP::OSXEditor}, {"WindowsPlayer", RP::WindowsPlayer},
                                      {"WindowsEditor", RP::WindowsEditor}, {"IPhonePlayer", RP::IPhonePlayer},
                                      {"Android", RP::Android}, {"LinuxPlayer", RP::LinuxPlayer}});
  using SO = ScreenOrientation;
  ReflectEnum<SO>("ScreenOrientation", {{"Portrait", SO::Portrait}, {"PortraitUpsideDown", SO::PortraitUpsideDown},
                                        {"LandscapeLeft", SO::LandscapeLeft}, {"LandscapeRight", SO::LandscapeRight},
                                        {"AutoRotation", SO::AutoRotation}});
  using NR = NetworkReachability;
  ReflectEnum<NR>("NetworkReachability", {{"NotReachable", NR::NotReachable},
                                          {"ReachableViaCarrierDataNetwork", NR::ReachableViaCarrierDataNetwork},
                                          {"ReachableViaLocalAreaNetwork", NR::ReachableViaLocalAreaNetwork}});
}

}  // namespace engine
