/*
 * Runs a cutscene from the fade to black, through an optional map change and the play itself, to
 * the return of the world and the finish callback. Update polls the states that wait on time or
 * loading, while the two level-load states wait for OnLevelLoaded. Each route to the end passes
 * through EnterEndBlack, which restores the world, and the cameras get their masks back only after
 * it. The flags restored_, masksRestored_ and cleanedUp_ keep the closing steps from running twice
 * when a foreign map load or a destruction cuts the sequence short.
 */
#include "presentation/CutScenePlayController.h"

#include <algorithm>
#include <exception>
#include <iterator>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "core/MapConfig.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioListener.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/text/NumberFormat.h"
#include "engine/timeline/Cutscene.h"
#include "net/NetWorkManager.h"
#include "presentation/CameraLayer.h"
#include "presentation/CameraManager.h"
#include "presentation/ImageEffectController.h"
#include "presentation/PresentationModule.h"
#include "presentation/PresentationPending.h"
#include "scene/AreaMapManager.h"
#include "presentation/SystemSetting.h"
#include "resource/ResourceManager.h"
#include "resource/RoleResManager.h"
#include "scene/SceneManager.h"
#include "toolkit/UIEventCamera.h"
#include "ui/UIManager.h"
#include "ui/UITools.h"

namespace {

// Scene loads below this level index (the start scene and the empty scene every load passes
// through) are not map loads.
constexpr int32_t kFirstMapLevel = 2;

// The layers a cutscene's cameras render beside the main camera's.
int32_t CutsceneMaskBits() {
  return ConstDefine::LayerMask::Player | ConstDefine::LayerMask::Monster | ConstDefine::LayerMask::Effect |
         ConstDefine::LayerMask::EffectBlend;
}

float Now() { return engine::Time::time(); }

void SetImageEffects(bool on) {
  if (ImageEffectController* effects = ImageEffectController::Instance.get()) effects->set_enabled(on);
}

}  // namespace

// ---- the story panel ----

namespace StoryScreenCommand {

void ShowStory(int32_t mode, const engine::Variant& argument) {
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("CinameraStoryPanel.ShowStory", mode, argument);
}

void CloseStory() {
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("CinameraStoryPanel.CloseStory");
}

// For numbers that go inside a text argument, such as the fade time joined to a name with "&".
std::string Number(double value) { return engine::FormatGeneral(value); }

}  // namespace StoryScreenCommand

// ---- the controller ----

const char* CutScenePlayController::StateName(State s) {
  // Indexed by the enum's value, so the order here must match the enum's; a value past the end
  // gives "?".
  static const char* const kNames[] = {"OpenPanel", "BeginBlackFade", "LoadLevel", "BeginBlack",
                                       "Play",      "EndLoadLevel",   "EndBlack",  "EndBlackFadeIn"};
  const auto i = static_cast<std::size_t>(s);
  return i < std::size(kNames) ? kNames[i] : "?";
}

CutScenePlayController::Record* CutScenePlayController::MyRecord() {
  std::vector<Record>& records = Records.value();
  // Looked up by index on each use, because Records grows with push_back and may move its
  // elements, which would leave a kept pointer dangling. Callers must expect null.
  return record_ >= 0 && record_ < static_cast<int32_t>(records.size()) ? &records[static_cast<std::size_t>(record_)]
                                                                          : nullptr;
}

void CutScenePlayController::Awake() {
  engine::Ref<CutScenePlayController> self(this);
  Live.value().push_back(self);
  // The handler holds a Ref and checks it on each call instead of capturing the bare pointer. It
  // is kept in a member because OnDestroy needs the same handler to unsubscribe.
  onSceneLoaded_ = SceneLoaded([self](engine::Scene* scene, engine::LoadSceneMode) {
    if (CutScenePlayController* c = self.get(); c && scene) c->OnLevelLoaded(scene->buildIndex());
  });
  engine::SceneManager::sceneLoaded() += onSceneLoaded_;
  onFinished_ = FinishedHandler([self](engine::Cutscene* sender, const engine::CutsceneEventArgs& args) {
    if (CutScenePlayController* c = self.get()) c->OnCutsceneFinished(sender, args);
  });
}

void CutScenePlayController::Enter(State s) {
  state = s;
  // The timed waits in Update count from here, so entering a state also restarts its clock.
  StateBeginTime = Now();
  if (Record* r = MyRecord()) r->states.push_back(s);
}

void CutScenePlayController::Begin(const std::string& path, int32_t map, const std::string& finishStr,
                                   LuaCallback finishCb) {
  Path = path;
  mapId = map;
  EndCallBack = std::move(finishCb);
  FinishStr = finishStr;
  std::vector<Record>& records = Records.value();
  // The index is taken before the push, so it is the new record's own. The record must exist
  // before Enter, or the first state would not be logged.
  record_ = static_cast<int32_t>(records.size());
  records.push_back(Record{path, {}, -1, false, false, false});
  Enter(State::OpenPanel);
  // The connection stays down for the whole sequence; EnterEndBlack asks for it again.
  if (const auto& net = NetWorkManager::Instance()) net->ForceDisConnect();
  if (UIManager* ui = UIManager::Instance.get()) ui->OpenPanel(StoryScreenCommand::kPanel);
  else LogManager::LogError("CutScenePlayController: no panel manager for the story panel");
}

void CutScenePlayController::Update() {
  if (IsDestroy) return;
  const float now = Now();
  switch (state) {
    case State::OpenPanel: {
      UIManager* ui = UIManager::Instance.get();
      // The story commands are meant for this panel, so nothing is shown until it has loaded.
      if (!ui || !ui->IsPanelLoadFinish(StoryScreenCommand::kPanel)) return;
      Enter(State::BeginBlackFade);
      StoryScreenCommand::ShowStory(2, engine::Variant(StoryScreenCommand::Number(kFadeSeconds) + "&cutsceneloading"));
      return;
    }
    case State::BeginBlackFade:
      if (now - StateBeginTime > kFadeSeconds) OnBeginBlackFadeDone();
      return;
    case State::BeginBlack: {
      ResourceManager* rm = ResourceManager::Instance.get();
      RoleResManager* roles = RoleResManager::Instance.get();
      // cutScene is set only once OnAssetLoaded has made the instance. Play then also waits until
      // the resource manager is idle and no animation clips are pending; a missing manager does
      // not hold it up.
      if (!cutScene.get() || (rm && rm->IsWorking()) || (roles && !roles->AnimationClipExList.empty())) return;
      StartPlay();
      return;
    }
    case State::EndBlack: {
      SceneManager* scene = SceneManager::Instance.get();
      if (!scene || !scene->IsLoadingFinish()) return;
      // A finish text keeps the screen in this state for at least kFinishTextSeconds; without one
      // only the scene load counts.
      if (!FinishStr.empty() && now - StateBeginTime <= kFinishTextSeconds) return;
      Enter(State::EndBlackFadeIn);
      if (ResourceManager* rm = ResourceManager::Instance.get()) rm->CutScenePreLoad = false;
      // The world's cameras must render again before the fade begins, or it would uncover blank
      // views.
      RestoreMasks();
      StoryScreenCommand::ShowStory(3, engine::Variant(kFadeSeconds));
      return;
    }
    case State::EndBlackFadeIn:
      if (now - StateBeginTime > kFadeSeconds) {
        if (Record* r = MyRecord()) r->ended = true;
        engine::Object::Destroy(this);
      }
      return;
    case State::Play: {
      // Stopped from outside (the scripts' skip): no finished event comes, so the play ends here.
      const engine::Cutscene* playing = cutScene.get();
      // EndPlay leaves the Play state and unsubscribes from the player, so this check and the
      // finished event cannot both end the same play.
      if (!playing || playing->state() == engine::CutsceneState::Inactive) EndPlay(now - beginPlayTime);
      return;
    }
    case State::LoadLevel:
    case State::EndLoadLevel: return;
  }
}

void CutScenePlayController::OnBeginBlackFadeDone() {
  SceneManager* scene = SceneManager::Instance.get();
  if (scene) {
    scene->ClearSceneData(true);
    scene->IsCutSceneLoadLevel = true;
  }
  SetImageEffects(false);
  const std::shared_ptr<MapConfig>& maps = MapConfig::Instance.value();
  const std::shared_ptr<MapTab> row = maps ? maps->GetTab(mapId) : nullptr;
  const std::string current = scene ? scene->LastMapPath : std::string();
  // No map change is needed when the map has no row or is already loaded under its day or night
  // path. The cutscene then plays in place, and lastScenePath and changeScene stay untouched.
  if (!row || current == row->Path || (!row->PathNight.empty() && current == row->PathNight)) {
    EnterBeginBlack();
    return;
  }
  // The state is set before the load is requested, because OnLevelLoaded tells the cutscene's own
  // loads from foreign ones by it.
  Enter(State::LoadLevel);
  // EndPlay loads this path to go back, while changeScene tells the later steps to swap the area
  // map data and restore it.
  lastScenePath = current;
  changeScene = true;
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->LoadLevel(row->Path);
}

void CutScenePlayController::OnLevelLoaded(int32_t level) {
  // After CleanUp the controller can still be subscribed, so later map loads have to be ignored.
  if (level < kFirstMapLevel || cleanedUp_) return;
  if (state == State::LoadLevel) {
    SystemSetting::InitScene();
    EnterBeginBlack();
    return;
  }
  if (state == State::EndLoadLevel) {
    if (SceneManager* scene = SceneManager::Instance.get()) scene->OnCutSceneLoadLevel();
    EnterEndBlack();
    return;
  }
  // A map load that is not the cutscene's own: the world is given back whole before stopping.
  LogManager::LogWarning("CutScenePlayController: a map loaded in state " + std::string(StateName(state)) +
                         "; the cutscene stops");
  if (engine::GameObject* playing = instance_.get()) engine::Object::Destroy(playing);
  // Unsubscribed before the reference is dropped, since OnDestroy could no longer reach the player
  // to do it.
  if (engine::Cutscene* c = cutScene.get()) c->finished -= onFinished_;
  cutScene = nullptr;
  // If the world was already restored, running this again would reconnect and call the finish
  // callback a second time. CleanUp has to come after it, because EnterEndBlack turns
  // CutScenePreLoad on and CleanUp turns it off.
  if (!restored_) EnterEndBlack();
  RestoreMasks();
  CleanUp();
}

void CutScenePlayController::EnterBeginBlack() {
  Enter(State::BeginBlack);
  if (CameraManager* camera = CameraManager::Instance.get()) camera->bPlayCutScene = true;
  if (changeScene) {
    const std::shared_ptr<AreaMapManager> area = AreaMapManager::Instance();
    // Saved before SetSceneArea overwrites them; EnterEndBlack puts these four values back.
    lastMapWidth = area->mTerrainWidth;
    lastMapHeight = area->mTerrainHeight;
    lastMapAreaPath = area->mAreaTexturePath;
    lastMapAreaId = area->mAreaList;
    const std::shared_ptr<MapConfig>& maps = MapConfig::Instance.value();
    if (const std::shared_ptr<MapTab> row = maps ? maps->GetTab(mapId) : nullptr) {
      area->SetSceneArea(row->Width, row->Height, row->AreaMapIDList, row->AreaMapTexture);
      area->OnSceneLoaded();
    }
  }
  ResourceManager* rm = ResourceManager::Instance.get();
  if (rm) rm->CutScenePreLoad = true;
  engine::Camera* main = engine::Camera::main();
  if (main) main->backgroundColor = engine::Color(0, 0, 0, 1);
  // A cutscene begun while another keeps the world blank takes the mask the main camera will get back.
  mask = (main ? UnblankedMask(*main) : 0) | CutsceneMaskBits();
  mapMask.clear();
  if (!rm) {
    LogManager::LogError("CutScenePlayController: no resource manager to load \"" + Path + "\"");
    // Takes the same way out as a failed load. The state is already BeginBlack here, which
    // OnAssetLoaded requires.
    OnAssetLoaded(nullptr);
    return;
  }
  engine::Ref<CutScenePlayController> self(this);
  // The load may finish after this controller is gone, so the callback goes through a Ref as well.
  rm->Load(Path, false, engine::Variant(), AsyncLoadCallBack([self](engine::Variant, engine::Object* asset) {
             if (CutScenePlayController* c = self.get()) c->OnAssetLoaded(asset);
           }));
}

void CutScenePlayController::OnAssetLoaded(engine::Object* asset) {
  // A foreign map load may have ended the sequence while the asset was loading; a late result must
  // not start anything.
  if (IsDestroy || state != State::BeginBlack) return;
  auto* templ = dynamic_cast<engine::GameObject*>(asset);
  engine::Cutscene* player = templ ? templ->GetComponent<engine::Cutscene>() : nullptr;
  if (!player) {
    // Nothing will play and no finished event will come: the sequence ends at once.
    LogManager::LogError("CutScenePlayController: the cutscene \"" + Path + "\" " +
                         (templ ? "has no cutscene player on its root" : "did not load"));
    // Passing through Play keeps the ending the same as for a real cutscene: a played time of 0 is
    // reported, and the previous map is loaded again if it was changed.
    Enter(State::Play);
    beginPlayTime = Now();
    if (ResourceManager* rm = ResourceManager::Instance.get()) rm->CutScenePreLoad = false;
    EndPlay(0);
    return;
  }
  // Listed before the instance exists; otherwise the cutscene's own cameras would be among those
  // that MaskCameras blanks.
  const std::vector<engine::Camera*> worldCameras = engine::Camera::allCameras();
  engine::GameObject* instance = engine::Instantiate(templ);
  instance->set_name(kInstanceName);
  instance_ = instance;
  MaskCameras(*instance, worldCameras);
  cutScene = instance->GetComponent<engine::Cutscene>();
  cutScene->callPreLoadRes();
  // Subscribed while still in BeginBlack, but OnCutsceneFinished ignores events until StartPlay
  // has entered Play.
  cutScene->finished += onFinished_;
}

void CutScenePlayController::MaskCameras(engine::GameObject& instance, const std::vector<engine::Camera*>& worldCameras) {
  for (engine::Camera* camera : instance.GetComponentsInChildren<engine::Camera>(true)) {
    engine::GameObject* go = camera->gameObject();
    // A search anchored at position 0 tests for a prefix. Cameras named this way keep their own
    // mask, listener and layer setup.
    if (go->name().rfind(kOwnCameraPrefix, 0) == 0) continue;
    camera->cullingMask = mask;
    if (engine::AudioListener* listener = go->GetComponent<engine::AudioListener>())
      engine::Object::DestroyImmediate(listener);
    auto* layers = go->AddComponent<CameraLayer>();
    layers->Effect = kCutsceneLayerDistance;
    layers->Player = kCutsceneLayerDistance;
  }
  for (engine::Camera* camera : worldCameras) {
    // A mask of 0 may be the work of another running cutscene. Recording it would make
    // UnblankedMask hand out 0, and RestoreMasks could blank a camera that the other cutscene had
    // already given back.
    if (camera->gameObject()->GetComponent<toolkit::UIEventCamera>() || camera->cullingMask == 0) continue;
    mapMask.emplace_back(camera, camera->cullingMask);
    camera->cullingMask = 0;
  }
}

void CutScenePlayController::StartPlay() {
  // Entered before Play is called, because a finished event is accepted only in this state.
  Enter(State::Play);
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->CutScenePreLoad = false;
  StoryScreenCommand::ShowStory(3, engine::Variant(kFadeSeconds));
  cutScene->Play();
  beginPlayTime = Now();
}

void CutScenePlayController::OnCutsceneFinished(engine::Cutscene* sender, const engine::CutsceneEventArgs& args) {
  (void)args;
  // Events from another player, or ones that arrive after the play has ended, must not end it
  // again.
  if (state != State::Play || sender != cutScene.get()) return;
  EndPlay(Now() - beginPlayTime);
}

void CutScenePlayController::EndPlay(float played) {
  StoryScreenCommand::ShowStory(5, engine::Variant(FinishStr));
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("CutScene.submitPlayLog", played);
  if (Record* r = MyRecord()) r->played = played;
  if (engine::Cutscene* c = cutScene.get()) c->finished -= onFinished_;
  cutScene = nullptr;
  if (engine::GameObject* playing = instance_.get()) engine::Object::Destroy(playing);
  instance_ = nullptr;
  // An empty path means there is no map to go back to, so the world can be restored at once.
  // Otherwise OnLevelLoaded goes on to EnterEndBlack when the old map is in.
  if (lastScenePath.empty()) {
    EnterEndBlack();
    return;
  }
  const std::string back = lastScenePath;
  // Cleared before the load, so the return is requested only once; the local copy carries the path
  // to LoadLevel.
  lastScenePath.clear();
  Enter(State::EndLoadLevel);
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->LoadLevel(back);
}

void CutScenePlayController::EnterEndBlack() {
  Enter(State::EndBlack);
  // Marks the world as given back, so that a foreign map load from here on skips this method.
  restored_ = true;
  if (SceneManager* scene = SceneManager::Instance.get()) {
    scene->LastChangeSceneLoad = false;
    scene->IsCutSceneLoadLevel = false;
  }
  // Stays on while the screen is black and goes off when Update starts the final fade, or in
  // CleanUp.
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->CutScenePreLoad = true;
  if (changeScene)
    AreaMapManager::Instance()->SetSceneArea(lastMapWidth, lastMapHeight, lastMapAreaId, lastMapAreaPath);
  SetImageEffects(true);
  engine::Resources::UnloadUnusedAssets();
  if (LuaClient::Instance.get()) {
    // A failed collection is only logged, because the reconnection and the finish callback below
    // must still happen.
    try {
      LuaClient::GetMainState().Collect();
    } catch (const std::exception& e) {
      LogManager::LogWarning(std::string("CutScenePlayController: no garbage collection: ") + e.what());
    }
  }
  if (const auto& net = NetWorkManager::Instance()) {
    net->ReDefaultConnect();
    net->mVerifyBreak = true;
    if (Record* r = MyRecord()) r->reconnected = true;
  }
  if (LuaCallback cb = EndCallBack) {
    // The callback runs before RestoreMasks, so the world's cameras are still blanked when the
    // script gets control.
    if (Record* r = MyRecord()) r->calledBack = true;
    try {
      cb->Call({});
    } catch (const std::exception& e) {
      // Caught here because OnLevelLoaded still has to restore the masks and clean up after this
      // method returns.
      LogManager::LogError(std::string("CutScenePlayController: the finish callback failed: ") + e.what());
    }
  }
}

void CutScenePlayController::RestoreMasks() {
  if (masksRestored_) return;
  masksRestored_ = true;
  for (auto& [camera, cameraMask] : mapMask)
    if (engine::Camera* c = camera.get()) c->cullingMask = cameraMask;
  mapMask.clear();
  // Written last, so the main camera ends up with mask, which includes the cutscene layers, and
  // not with the value recorded in mapMask.
  if (engine::Camera* main = engine::Camera::main()) main->cullingMask = mask;
}

void CutScenePlayController::CleanUp() {
  if (cleanedUp_) return;
  cleanedUp_ = true;
  // Stops Update and makes OnAssetLoaded drop a late result, even where the component itself lives
  // on after a foreign map load.
  IsDestroy = true;
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->CutScenePreLoad = false;
  if (CameraManager* camera = CameraManager::Instance.get()) camera->bPlayCutScene = false;
  UITools::ClosePanel(StoryScreenCommand::kPanel);
  UITools::ClosePanel("UIMovie");
}

int32_t CutScenePlayController::UnblankedMask(engine::Camera& camera) {
  for (const engine::Ref<CutScenePlayController>& ref : Live.value()) {
    const CutScenePlayController* other = ref.get();
    // Once a controller has restored its masks, the camera's own value counts again.
    if (!other || other->masksRestored_) continue;
    for (const auto& [blanked, recorded] : other->mapMask)
      if (blanked.get() == &camera) return recorded;
  }
  return camera.cullingMask;
}

void CutScenePlayController::OnDestroy() {
  std::vector<engine::Ref<CutScenePlayController>>& live = Live.value();
  // Also drops references that have gone null, so the list does not collect dead entries.
  std::erase_if(live, [this](const engine::Ref<CutScenePlayController>& r) { return !r.get() || r.get() == this; });
  if (onSceneLoaded_) engine::SceneManager::sceneLoaded() -= onSceneLoaded_;
  if (engine::Cutscene* c = cutScene.get()) c->finished -= onFinished_;
  // Does nothing if a foreign map load has already cleaned up; after a normal end, this is where
  // the panels close and the camera manager's flag is cleared.
  CleanUp();
}

void ReflectCutScenePlayController() {
  using C = CutScenePlayController;
  // Scripts get the state as its plain number, and the fields are bound with read access.
  engine::Reflect<C>()
      .Method("Begin", [](C& c, std::string path, int32_t map, std::string finish, C::LuaCallback cb) {
        c.Begin(path, map, finish, std::move(cb));
      })
      .Prop("state", [](C& c) { return static_cast<int32_t>(c.state); })
      .Field("Path", &C::Path, engine::LuaRead)
      .Field("mapId", &C::mapId, engine::LuaRead)
      .Field("FinishStr", &C::FinishStr, engine::LuaRead)
      .Field("IsDestroy", &C::IsDestroy, engine::LuaRead)
      .Field("mask", &C::mask, engine::LuaRead);
}
