#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/Script.h"
#include "engine/core/Services.h"
#include "engine/core/Variant.h"

namespace engine {
class Camera;
class Cutscene;
class Scene;
struct CutsceneEventArgs;
enum class LoadSceneMode;
}  // namespace engine

// The scripts' story panel, driven only by these two calls: ShowStory(mode, argument) and
// CloseStory(). Modes: 1 a subtitle ("key&chars per second&end delay"), 2 a fade to black
// ("seconds&text key"), 3 the fade back (seconds, a number), 4 a fade in and hold ("fade&hold"),
// 5 the closing text. Numbers inside texts are written in the default decimal form.
namespace StoryScreenCommand {
constexpr const char* kPanel = "CinameraStory";
void ShowStory(int32_t mode, const engine::Variant& argument);
void CloseStory();
std::string Number(double value);
}  // namespace StoryScreenCommand

// Plays one authored cutscene for the scripts as a full-screen story: the connection dropped,
// the story panel's black fade, the scene's roles cleared, the cutscene's own map loaded when it
// differs, the world cameras blanked, the items' resources preloaded, the play, its time reported,
// the previous map loaded again, the connection restored, the finish callback, the wait for the
// main player and the battle panels, the cameras given back and the fade in. The UI facade puts
// one on a new object "cut scene" per request; it removes itself at the end (the object stays).
class CutScenePlayController : public engine::Behaviour {
  MM_OBJECT(CutScenePlayController, engine::Behaviour)
 public:
  enum class State : int32_t {
    OpenPanel = 0,
    BeginBlackFade = 1,
    LoadLevel = 2,
    BeginBlack = 3,
    Play = 4,
    EndLoadLevel = 5,
    EndBlack = 6,
    EndBlackFadeIn = 7,
  };
  using LuaCallback = std::shared_ptr<engine::IScriptFunction>;
  static constexpr const char* kInstanceName = "playCutScne";
  static constexpr const char* kOwnCameraPrefix = "_cutScene";
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr float kFinishTextSeconds = 1;
  static constexpr float kCutsceneLayerDistance = 2000;

  // What one cutscene did, for the run summary: the states it passed through, the seconds
  // reported as played (negative until reported), and whether it reconnected and called back.
  struct Record {
    std::string path;
    std::vector<State> states;
    float played = -1;
    bool reconnected = false;
    bool calledBack = false;
    bool ended = false;
  };
  // This run's cutscenes, in the order they began.
  static inline engine::PerEngine<std::vector<Record>> Records;
  // The controllers alive in this run.
  static inline engine::PerEngine<std::vector<engine::Ref<CutScenePlayController>>> Live;

  engine::Ref<engine::Cutscene> cutScene;
  State state = State::OpenPanel;
  float StateBeginTime = 0;
  std::string Path;
  LuaCallback EndCallBack;
  int32_t mask = 0;
  // The world cameras blanked, each with the culling mask it had, in the order blanked.
  std::vector<std::pair<engine::Ref<engine::Camera>, int32_t>> mapMask;
  std::string FinishStr;
  float beginPlayTime = 0;
  bool IsDestroy = false;
  int32_t mapId = 0;
  std::string lastScenePath;
  int32_t lastMapWidth = 0;
  int32_t lastMapHeight = 0;
  std::string lastMapAreaPath;
  std::vector<int32_t> lastMapAreaId;
  bool changeScene = false;

  static const char* StateName(State s);

  void Begin(const std::string& path, int32_t map, const std::string& finishStr, LuaCallback finishCb);
  // The engine's scene-loaded notification, by level index.
  void OnLevelLoaded(int32_t level);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Enter(State s);
  void OnBeginBlackFadeDone();
  void EnterBeginBlack();
  void OnAssetLoaded(engine::Object* asset);
  void MaskCameras(engine::GameObject& instance, const std::vector<engine::Camera*>& worldCameras);
  void StartPlay();
  void OnCutsceneFinished(engine::Cutscene* sender, const engine::CutsceneEventArgs& args);
  // Step 7 from its first line: the closing text, the play log, the instance gone, then the
  // previous map or the restore.
  void EndPlay(float played);
  void EnterEndBlack();
  void RestoreMasks();
  // The mask a camera has when no cutscene blanks it: the one another controller recorded while
  // it keeps the camera blank, else its own.
  static int32_t UnblankedMask(engine::Camera& camera);
  void CleanUp();
  Record* MyRecord();

  using FinishedHandler = engine::Delegate<void(engine::Cutscene*, const engine::CutsceneEventArgs&)>;
  using SceneLoaded = engine::Delegate<void(engine::Scene*, engine::LoadSceneMode)>;
  FinishedHandler onFinished_;
  SceneLoaded onSceneLoaded_;
  engine::Ref<engine::GameObject> instance_;
  bool restored_ = false;       // step 9 ran
  bool masksRestored_ = false;  // the masks of step 10 were given back
  bool cleanedUp_ = false;
  int32_t record_ = -1;
};
