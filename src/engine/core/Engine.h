#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/ObjectStore.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/device/DeviceProfile.h"
#include "engine/log/Log.h"

namespace engine {

class GuidSource;
class GuiRecord;
class Handover;
class InputFeed;
class InputState;
class MainThreadQueue;
class PrefsStore;
class RandomGenerator;
class Scene;

struct EngineConfig {
  DeviceProfile profile = DeviceProfile::Phone();
  // Empty: preferences in memory only; otherwise the file that backs them.
  std::string prefsPath;
  // Set: the run's clocks are virtual (a fixed-clock run). The wall clock starts at this time
  // (milliseconds since 1970-01-01 UTC) and moves only with the frames' real time, so nothing
  // in the run reads the machine's clock. Unset: the machine's clock.
  std::optional<std::int64_t> virtualClockStartMs;
};

// Work the frame loop runs at fixed points, registered by modules above the core. A deque, so
// that a hook may register another one while the list runs.
using HookList = std::deque<std::function<void()>>;
struct FrameHooks {
  HookList sceneLoads;  // start of the frame
  HookList asyncOps;    // after routines and delayed calls
  HookList animation;   // legacy animation step
  HookList postLate;    // after every LateUpdate
  HookList render;      // the render step
};

// Application-wide state and the records tests read (opened URLs, vibrations, quality calls).
struct AppState {
  bool isPlaying = false;
  bool quitRequested = false;
  bool paused = false;
  bool focused = true;
  bool runInBackground = false;
  int targetFrameRate = -1;
  int screenWidth = 0, screenHeight = 0;
  float screenDpi = 0;
  int orientation = 0;
  bool autorotateToPortrait = true, autorotateToPortraitUpsideDown = true;
  bool autorotateToLandscapeLeft = true, autorotateToLandscapeRight = true;
  int sleepTimeout = -2;  // SystemSetting: the engine's default
  int qualityLevel = 0, antiAliasing = 0, vSyncCount = 1, shadows = 0;
  float lodBias = 1;
  int vibrateCount = 0, gcCollectCount = 0;
  std::string clipboard;
  std::vector<std::string> openedUrls;
};

// One run of the engine: objects, scenes, clocks, input, preferences, device facts and the
// records of what the frame loop did. Tests make one per test.
class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this thread; the static facades (Time, Input, Screen, ...) read it.
  static Engine* Current();
  static Engine& Require();

  ObjectStore store;
  Lifecycle lifecycle;
  RoutineScheduler routines;
  InvokeScheduler invokes;
  TimeState time;
  AppState app;
  DeviceProfile profile;
  FrameHooks hooks;
  // Counts changes of any transform; caches of world poses (the physics tree) compare it.
  uint64_t transformChanges = 0;
  // The run's subsystem singletons, service slots and module tables; they end with the engine,
  // after its objects.
  Services services;

  PrefsStore& prefs() { return *prefs_; }
  InputFeed& inputFeed() { return *inputFeed_; }
  InputState& input() { return *input_; }
  GuiRecord& gui() { return *gui_; }
  MainThreadQueue& mainThreadQueue() { return *mainQueue_; }
  RandomGenerator& random() { return *random_; }
  GuidSource& guids() { return *guids_; }
  // Where outside work (web requests, downloads, worker jobs, socket reads) joins the frame loop.
  Handover& handover() { return *handover_; }

  // The run's one seed: the profile's, or one drawn from the device clock when it gives none.
  // The shared random stream, the GUIDs and the scripts' math.random all start from it.
  std::int32_t seed() const { return seed_; }
  // True in a fixed-clock run: real time and the wall clock advance only with the frames.
  bool virtualClock() const { return virtualStartMs_.has_value(); }
  // The frame loop, after the clocks moved: the virtual wall clock follows the run's real time.
  void SyncWallClock();

  Scene* activeScene() const { return activeScene_; }
  void SetActiveScene(Scene* s) { activeScene_ = s; }
  Scene* dontDestroyOnLoadScene() const { return ddolScene_; }
  // Creates a scene; the first one made becomes active.
  Scene* CreateScene(std::string name, int buildIndex);
  void RemoveScene(Scene* s);
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }

  // Application.logMessageReceived(message, stackTrace, type).
  Event<const std::string&, const std::string&, LogType> logMessageReceived;
  // Screen size changes (SetResolution, screen input events).
  Event<int, int> screenSizeChanged;

  std::size_t LiveObjectCount() const { return store.LiveCount(); }
  // Destroys every object, with OnDisable and OnDestroy; used at quit and by the destructor.
  void DestroyAll();

 private:
  std::unique_ptr<PrefsStore> prefs_;
  std::unique_ptr<InputFeed> inputFeed_;
  std::unique_ptr<InputState> input_;
  std::unique_ptr<GuiRecord> gui_;
  std::unique_ptr<MainThreadQueue> mainQueue_;
  std::unique_ptr<RandomGenerator> random_;
  std::unique_ptr<GuidSource> guids_;
  std::unique_ptr<Handover> handover_;
  std::int32_t seed_ = 0;
  std::optional<std::int64_t> virtualStartMs_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  Scene* ddolScene_ = nullptr;
  Engine* previous_ = nullptr;
  ObjectStore* previousStore_ = nullptr;
};

}  // namespace engine
