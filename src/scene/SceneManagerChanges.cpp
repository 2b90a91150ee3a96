// Scene changes: the login, create-role and game-map scenes, the loading screen, the scene
// clearing, the main player's creation and preload models, the map's client objects and music,
// and the unload of a game scene while the app is paused.
#include <exception>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "core/MapConfig.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/SceneManager.h"
#include "engine/sys/Random.h"
#include "engine/core/Time.h"
#include "net/NetWorkManager.h"
#include "resource/ResourceManager.h"
#include "resource/RoleResManager.h"
#include "roles/RoleModelConfig.h"
#include "roles/RoleObject.h"
#include "roles/RoleObjectPool.h"
#include "scene/AreaMapManager.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"
#include "scene/ScenePorts.h"
#include "startup/GameEnter.h"
#include "startup/LoadingPanel.h"
#include "ui/UIManager.h"
#include "ui/UITools.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr const char* kLoginScene = "Scene/login.scene";
constexpr const char* kCreateRoleScene = "Scene/0000_denglu.scene";
constexpr const char* kEmptyScene = "empty";
// The intermediate scene every scene load passes through.
constexpr int kEmptySceneBuildIndex = 1;
// Entry heights up to this value count as not given, and OnEnterScene then looks up the ground
// height instead.
constexpr float kEnterHeightEpsilon = 0.0001f;

// Engine assets are released even when no Lua client exists. A failing Lua collection is only
// logged, so it cannot break off the scene change that asked for it.
void CollectGarbage() {
  engine::Resources::UnloadUnusedAssets();
  if (!LuaClient::Instance.get()) return;
  try {
    LuaClient::GetMainState().Collect();
  } catch (const std::exception& e) {
    LogManager::LogWarning(std::string("SceneManager: no garbage collection: ") + e.what());
  }
}

// Day runs from 6:00 up to but not including 18:00, so hour 17 is day and hour 18 is night. A map
// without a night scene is always in day, and without UITools the hour is taken as 12, also day.
bool IsDay(const MapTab& row) {
  if (row.PathNight.empty()) return true;
  const std::shared_ptr<UITools>& tools = UITools::Instance();
  const int hour = tools ? tools->GetDataTimeFromUtc().Hour() : 12;
  return hour >= 6 && hour < 18;
}

RoleObjectPool* Pool() { return RoleObjectPool::Instance.get(); }

void GiveBack(RoleObject* ro) {
  if (!ro) return;
  if (RoleObjectPool* pool = Pool()) pool->DeleteRole(ro);
}

}  // namespace

// The row follows MapId, so the result changes as soon as MapId is assigned; code that needs the
// previous map must ask before that.
std::shared_ptr<MapTab> SceneManager::CurrentMapTab() const {
  MapConfig* maps = MapConfig::Instance.value().get();
  return maps ? maps->GetTab(MapId) : nullptr;
}

// Exceptions from the script handlers are caught and logged here, so a failing listener does not
// stop the scene change halfway. Without a scene type the listeners get the event name alone.
void SceneManager::FireEvent(const char* name, std::optional<int32_t> sceneType) {
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return;
  try {
    if (sceneType) {
      lua->CallFunction("EventListener.FireEvent", std::string(name), *sceneType);
    } else {
      lua->CallFunction("EventListener.FireEvent", std::string(name));
    }
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("SceneManager: event ") + name + " failed: " + e.what());
  }
}

// ---- entering scenes ----

void SceneManager::LeaveScene(SceneType next) {
  // CurSceneType must still name the scene being left, which is why callers assign the new type
  // only after this returns. Going from one map to another fires OnLeaveScene but not
  // OnLeaveSceneType. Both events fire before the clearing, so listeners still find the roles
  // registered.
  OpenLoading();
  if (LuaClient::Instance.get()) {
    if (next != CurSceneType) FireEvent("OnLeaveSceneType", static_cast<int32_t>(CurSceneType));
    FireEvent("OnLeaveScene", static_cast<int32_t>(CurSceneType));
  }
  ClearSceneData(true);
}

void SceneManager::EnterLogin() {
  if (bSimulate) return;
  MapId = -1;
  LeaveScene(SceneType::Login);
  CurSceneType = SceneType::Login;
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->LoadLevel(kLoginScene, true);
}

void SceneManager::EnterCreateRole() {
  MapId = -1;
  LeaveScene(SceneType::CreateRole);
  CurSceneType = SceneType::CreateRole;
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->LoadLevel(kCreateRoleScene, false);
}

// Takes one of two routes. If the new map uses the scene that is already loaded, only the map
// data, client objects and roles are changed and the scripts are told at once. Otherwise the
// loading screen opens, everything is cleared and a scene load starts, which OnSceneLoaded
// continues.
void SceneManager::EnterScene(int32_t id) {
  const std::shared_ptr<MapTab> old = CurrentMapTab();
  MapId = id;
  const std::shared_ptr<MapTab> row = CurrentMapTab();
  if (!row) return;
  bool day = IsDay(*row);
  // The previous map must have ChangeType 0 and both rows the same day Path; the night paths are
  // not compared.
  const bool sameScene = old && old->ChangeType == 0 && old->Path == row->Path;
  // No scene is loaded on this route, so the day or night choice of the loaded one stays. Entering
  // at 17:00 and moving on within the scene at 19:00 keeps the day version.
  if (sameScene) day = lastIsDay;
  lastIsDay = day;
  PlaySceneMusic();
  mCurSceneWidth = row->Width;
  mCurSceneHeight = row->Height;
  // The carried-over choice can be night while the new row has no night scene; the day area list
  // is used then.
  const bool dayAreas = day || row->PathNight.empty();
  AreaMapManager::Instance()->SetSceneArea(row->Width, row->Height,
                                           dayAreas ? row->AreaMapIDList : row->AreaMapIDListNight, row->AreaMapTexture);
  if (const auto& walk = BattleMapSupport::Instance()) walk->ChangeScene(MapId);
  if (sameScene) {
    LastChangeSceneLoad = false;
    LoadClientObjects();
    ScenePorts::ImageEffect().BeginChangeBitPlane();
    // With false the main player is neither given back nor forgotten, and model resources and
    // effects stay loaded for the scene that continues.
    ClearSceneData(false);
    if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("GameData.OnChangeSceneFinish");
    return;
  }
  // OnEnterScene reads this to decide whether there is a scene load to finish off.
  LastChangeSceneLoad = true;
  // The lock is held across the load and released in OnEnterScene.
  UITools::LockUIOpt(true);
  LeaveScene(SceneType::Scene);
  CurSceneType = SceneType::Scene;
  LastMapPath = day ? row->Path : row->PathNight;
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->LoadLevel(LastMapPath, true);
}

void SceneManager::OnEnterScenePvpArea(int32_t id, bool pve) {
  MapConfig* maps = MapConfig::Instance.value().get();
  const std::shared_ptr<MapTab> row = maps ? maps->GetTab(id) : nullptr;
  if (!row) return;
  if (const auto& walk = BattleMapSupport::Instance())
    walk->EnterScenePvpArea(pve ? row->PvpAreaDataPathPVE : row->PvpAreaDataPathPVP);
}

// ---- clearing ----

void SceneManager::ClearSceneData(bool mainplayer) {
  // Empties every role table and the timed objects. With mainplayer true it also gives back the
  // main player and releases the cached models and effects, as a real scene load needs.
  RoleObject* main = MainPlayer.get();
  if (mainplayer && main) {
    GiveBack(main);
    MainPlayer = nullptr;
    main = nullptr;
  }
  // The main player is skipped here: whether it goes back to the pool depends on the parameter
  // alone. Its table entries are cleared below in either case.
  for (const auto& [id, ref] : allPlayers)
    if (RoleObject* ro = ref.get(); ro && !ro->IsMainPlayer) GiveBack(ro);
  allPlayers.Clear();
  allPlayersRoleId.Clear();
  for (const auto& [id, ref] : allMonsters) GiveBack(ref.get());
  allMonsters.Clear();
  allRole.Clear();
  if (RoleObjectPool* pool = Pool()) pool->ChangeScene();
  m_QuestBlurRoleId = kNoRole;
  dupTeleport.clear();
  // Show models are destroyed rather than pooled. The preload roles are created outside the pool
  // and registered among them, so their two references are reset below.
  for (const auto& [id, ref] : allShowPlayer)
    if (RoleObject* ro = ref.get()) engine::Object::DestroyImmediate(ro->gameObject());
  allShowPlayer.Clear();
  allShowNameTabId.Clear();
  PreLoadRole = nullptr;
  PreLoadTransformRole = nullptr;
  ScenePorts::Effects().ClearEffect();
  ScenePorts::AoeSkills().RemoveAllSkill();
  ScenePorts::Control().RemoveAllForce();
  if (mainplayer) {
    if (RoleResManager* res = RoleResManager::Instance.get()) res->ChangeScene();
    RoleModelConfig::Instance().ChangeScene();
    ScenePorts::Effects().ReleaseAllEffect();
  }
  std::vector<DyanGameObject> timed;
  // The list is emptied before the objects are destroyed, so a destroy that touches
  // DynaGameObjectList cannot disturb this loop.
  timed.swap(DynaGameObjectList);
  for (const DyanGameObject& e : timed)
    if (GameObject* go = e.obj.get()) engine::Object::DestroyImmediate(go);
}

// ---- loading ----

void SceneManager::OpenLoading() {
  // The two flags end at different times: OnCheckLoading clears IsLoadingScene once the scene is
  // there, and CloseLoading clears IsLoading when the screen closes.
  if (LoadingPanel* panel = LoadingPanel::Instance.get()) panel->BeginLoading();
  IsLoading = true;
  IsLoadingScene = true;
}

// Needs the main player's model and both named panels to be loaded. With no main player or no UI
// manager the answer stays false.
bool SceneManager::IsLoadingFinish() const {
  RoleObject* main = MainPlayer.get();
  if (!main || main->IsLoading != BaseObject::LoadingType::Finish) return false;
  UIManager* ui = UIManager::Instance.get();
  return ui && ui->IsPanelLoadFinish("UIBattle") && ui->IsPanelLoadFinish("MiniMap");
}

void SceneManager::CloseLoading() {
  CollectGarbage();
  // On the login scene the panel is not told to end, though IsLoading is still cleared and the
  // network manager still notified.
  if (CurSceneType != SceneType::Login)
    if (LoadingPanel* panel = LoadingPanel::Instance.get()) panel->EndLoading();
  IsLoading = false;
  if (const auto& net = NetWorkManager::Instance()) net->OnEndLoading();
  if (CurSceneType == SceneType::Scene) FireEvent("NoticeInGame", std::nullopt);
}

void SceneManager::OnCheckLoading() {
  IsLoadingScene = false;
  if (ResourceManager* rm = ResourceManager::Instance.get()) rm->StartChangeScenePreload();
}

void SceneManager::OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode) {
  (void)mode;
  // Every scene load passes through the empty scene, so its report must not be taken for the
  // arrival of the real one. Cut scene loads are left out too; OnCutSceneLoadLevel does their
  // setup.
  if (!scene || scene->buildIndex() == kEmptySceneBuildIndex || IsCutSceneLoadLevel) return;
  try {
    ScenePorts::Sound().OnChangeScene();
    // The handler is chosen by CurSceneType, which the Enter methods set before they start the
    // load.
    switch (CurSceneType) {
      case SceneType::Login: OnLoadLogin(); break;
      case SceneType::CreateRole: OnLoadCSRole(); break;
      case SceneType::Scene: OnLoadScene(); break;
      case SceneType::None: break;
    }
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("SceneManager: scene loaded: ") + e.what());
  }
}

void SceneManager::OnLoadLogin() {
  OnCheckLoading();
  FireEvent("OnEnterSceneType", static_cast<int32_t>(SceneType::Login));
  if (GameEnter* enter = GameEnter::Instance.get()) enter->LoadWebConfig();
}

void SceneManager::OnLoadCSRole() {
  ScenePorts::ImageEffect().RenewImageEffect();
  OnCheckLoading();
  FireEvent("OnEnterSceneType", static_cast<int32_t>(SceneType::CreateRole));
}

void SceneManager::OnLoadScene() {
  LoadClientObjects();
  ScenePorts::Settings().InitScene();
  ScenePorts::Camera().InitCamera();
  AreaMapManager::Instance()->OnSceneLoaded();
  // After a resume from pause the connection has been dropped, so the network manager reconnects
  // in place of the scripts' scene change notice. The flag is cleared first, so the next ordinary
  // load takes the other branch.
  if (isReloadingMemory) {
    isReloadingMemory = false;
    if (const auto& net = NetWorkManager::Instance()) {
      net->ReDefaultConnect();
      net->mVerifyBreak = true;
    }
  } else if (LuaClient* lua = LuaClient::Instance.get()) {
    lua->CallFunction("GameData.OnChangeSceneFinish");
  }
  CollectGarbage();
}

// Repeats the map setup of OnLoadScene without the reconnect and without telling the scripts that
// a scene change finished.
void SceneManager::OnCutSceneLoadLevel() {
  LoadClientObjects();
  ScenePorts::Settings().InitScene();
  ScenePorts::Camera().InitCamera();
  AreaMapManager::Instance()->OnSceneLoaded();
  CollectGarbage();
}

// ---- entering the map ----

void SceneManager::OnEnterScene() {
  // Runs for both routes of EnterScene: it creates the main player, places and turns it from the
  // CurPos values and CurDirection, then tells the path finder and the scripts.
  UITools::LockUIOpt(false);
  // A change within the same scene never opened the loading screen, so there is nothing to finish
  // here.
  if (LastChangeSceneLoad) OnCheckLoading();
  LoadMainPlayer();
  RoleObject* main = MainPlayer.get();
  if (main) {
    const auto& walk = BattleMapSupport::Instance();
    // The entry position is flat: CurPosY is the world's z, and the world's y is the height, taken
    // from CurPosH or the walk map.
    Vector3 at(CurPosX, 0, CurPosY);
    if (CurPosH > kEnterHeightEpsilon) {
      if (walk) at = walk->GetHeight(Vector3(CurPosX, CurPosH, CurPosY));
      // The given height wins over the one the walk map returned.
      at.y = CurPosH;
      const bool flying = main->isHorseFly || main->m_eHorseLandFly == RoleObject::ELandHorseFlyState::TypeSkyMove ||
                          (main->CurBusState == RoleObject::BusState::Sit &&
                           (main->CurBusMode == RoleObject::BusMode::Fly ||
                            main->CurBusMode == RoleObject::BusMode::FlyClientAuto)) ||
                          main->BusRole.get();
      main->transform()->set_position(at);
      // A role placed at a given height may stand above the ground, so it is made to drop unless
      // it is flying, on a flying bus or attached to a bus role.
      if (!flying) main->set_ForceFreedomDrop(true);
    } else if (walk) {
      const Vector2 ground(CurPosX, CurPosY);
      // Without a given height, a spot with several walkable layers puts the player on the lowest
      // one.
      main->transform()->set_position(walk->GetIsMultiLayer(ground) ? walk->GetHeightLowest(ground)
                                                                    : walk->GetHeight(ground));
    } else {
      main->transform()->set_position(at);
    }
    // A direction of -1 stands for none given and becomes yaw 0.
    const float yaw = CurDirection == -1 ? 0.0f : CurDirection;
    const engine::Quaternion facing = engine::Quaternion::Euler(0, yaw, 0);
    main->transform()->set_rotation(facing);
    // The target is set together with the rotation, so the role does not turn towards an older
    // target on arrival.
    main->set_TargetRotation(facing);
  }
  if (MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get()) paths->OnChangeScene();
  FireEvent("OnEnterSceneType", static_cast<int32_t>(SceneType::Scene));
}

// Builds the main player anew from the MainPlayer values kept in the manager, so those must be up
// to date before the call. If the pool gives no role, MainPlayer stays null and OnEnterScene skips
// the placement.
void SceneManager::LoadMainPlayer() {
  if (RoleObject* old = MainPlayer.get()) GiveBack(old);
  MainPlayer = nullptr;
  auto parts = std::make_shared<const RoleObject::StringList>(MainPlayerEquips.value_or(RoleObject::StringList{}));
  RoleObject* main = RoleObject::CreatePlayer(MainPlayerSurface, MainPlayerTransformId, std::move(parts), true);
  if (!main) {
    LogManager::LogError("SceneManager.LoadMainPlayer: the role pool gave no role");
    return;
  }
  MainPlayer = main;
  main->IsMainPlayer = true;
  main->IsMainPlayerLoad = true;
  main->UserId = MainPlayerUserId;
  // The role is parked far away until OnEnterScene gives it its position.
  main->transform()->set_position(Vector3(kFarAway, kFarAway, kFarAway));
  // The tables are filled before OnRoleHide below, which is given the user id and not the role.
  allRole.Set(MainPlayerUserId, main);
  allPlayers.Set(MainPlayerUserId, main);
  allPlayersRoleId.Set(MainPlayerRoleId, main);
  main->Name = MainPlayerName;
  main->TitleId = MainPlayerTitleId;
  main->GuildName = MainPlayerGuildName;
  main->ServerName = MainPlayerServerName;
  OnRoleHide(MainPlayerUserId, MainPlayerHide, true);
  main->SetAliveType(MainPlayerAlive);
  main->Hp = MainPlayerHp;
  // Both values start equal, so the first display shows no loss or gain.
  main->LastHp = main->Hp;
  main->MaxHp = MainPlayerMaxHp;
  main->RoleSpeed = static_cast<float>(MainPlayerSpeed);
  main->PkMode = MainPlayerPkMode;
  main->Qmode = MainPlayerQMode;
  main->SetFireEffect(MainPlayerIsOpenFireEffect, MainPlayerFireEffectPath);
  SetTitleFromRow(*main);
  PreLoadMainPlayerRes();
}

// Builds two hidden-away roles whose only purpose is to load models: one with the current surface
// and equipment, the other with the preload surface. Without a preload surface nothing is built.
void SceneManager::PreLoadMainPlayerRes() {
  if (MainPlayerPreloadSurface.empty()) return;
  const std::vector<std::string> parts = MainPlayerEquips.value_or(std::vector<std::string>{});
  RoleObject* oldRole = PreLoadRole.get();
  RoleObject* oldTransform = PreLoadTransformRole.get();
  if (oldRole && oldTransform) {
    // The table is keyed by the object's instance id, so the entries are removed while the objects
    // still exist.
    allShowPlayer.Remove(oldRole->gameObject()->GetInstanceID());
    allShowPlayer.Remove(oldTransform->gameObject()->GetInstanceID());
    engine::Object::DestroyImmediate(oldRole->gameObject());
    engine::Object::DestroyImmediate(oldTransform->gameObject());
  }
  auto make = [&](const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(Vector3(kFarAway, kFarAway, kFarAway));
    RoleObject* ro = go->AddComponent<RoleObject>();
    // These roles load at once and are kept out of the model count limit, so a crowded scene does
    // not hold back the preload.
    ro->IsLoadNow = true;
    ro->IsImportant = true;
    ro->IsCountLimitResObj = false;
    ro->IsShowModel = true;
    ro->IsPlayer = true;
    return ro;
  };
  RoleObject* role = make("PreLoadRole");
  RoleObject* transformRole = make("PreLoadTransformRole");
  PreLoadRole = role;
  PreLoadTransformRole = transformRole;
  role->LoadSurface(MainPlayerSurface, parts, nullptr);
  transformRole->LoadSurface(MainPlayerPreloadSurface);
  RegisterShowModel(role);
  RegisterShowModel(transformRole);
}

// ---- client objects and music ----

void SceneManager::LoadClientObjects() {
  // Clears the previous map's objects and then requests those of the current row, so MapId must
  // already be the new one.
  ResourceManager* rm = ResourceManager::Instance.get();
  // The two lists run in parallel: the load callback appends an object and its path together, so
  // index i names the same entry in both. Each path is released once per loaded object.
  for (std::size_t i = 0; i < ClientObjectPaths.size(); ++i) {
    if (i < ClientObjects.size())
      if (GameObject* go = ClientObjects[i].get()) engine::Object::DestroyImmediate(go);
    if (rm) rm->ReleaseRes(ClientObjectPaths[i]);
  }
  ClientObjectPaths.clear();
  ClientObjects.clear();
  const std::shared_ptr<MapTab> row = CurrentMapTab();
  if (!row || !row->ClientPrefab || !rm) return;
  // The load may complete after the manager is gone; the reference then yields null and the
  // callback does nothing.
  engine::Ref<SceneManager> self(this);
  for (const std::string& path : *row->ClientPrefab) {
    if (path.empty()) continue;
    rm->Load(path, LoadCachType::AssetBundle, LoadModelType::None, false, false, engine::Variant(path),
             AsyncLoadCallBack([self](engine::Variant context, engine::Object* asset) {
               SceneManager* sm = self.get();
               auto* original = dynamic_cast<GameObject*>(asset);
               // An asset that is missing or not a game object is skipped, and neither list grows.
               if (!sm || !original) return;
               GameObject* go = engine::Instantiate(original);
               if (!go) return;
               sm->ClientObjects.emplace_back(go);
               sm->ClientObjectPaths.push_back(context.ToString());
             }));
  }
}

void SceneManager::PlaySceneMusic() {
  const std::shared_ptr<MapTab> row = CurrentMapTab();
  const bool hasMusic = row && row->SceneMusic && !row->SceneMusic->empty();
  // The area map manager learns whether the map has music of its own even when it has none, so the
  // flag of the previous map does not linger.
  AreaMapManager::Instance()->PlaySceneMusic = hasMusic;
  if (!hasMusic) return;
  const auto& music = *row->SceneMusic;
  // One track is drawn per call. EnterScene calls this before it picks its route, so moving
  // between maps that share a scene draws again.
  const int pick = engine::Random::Range(0, static_cast<int>(music.size()));
  ScenePorts::Sound().PlayMusic(music[static_cast<std::size_t>(pick)]);
}

// ---- pause and resume ----

void SceneManager::OnApplicationPause(bool paused) {
  // Applies only in a game scene on a device without high memory, and only when the unload was
  // requested through the flag.
  if (!needUnloadMemoryWhenPaused || ScenePorts::Settings().IsHighMem() || CurSceneType != SceneType::Scene)
    return;
  if (paused) {
    UnloadMemory();
    return;
  }
  isReloadingMemory = true;
  const int32_t id = MapId;
  // Clearing MapId keeps EnterScene from comparing the map with itself. Otherwise a map with
  // ChangeType 0 would count as already loaded, and the unloaded scene would not come back.
  MapId = -1;
  EnterScene(id);
  // The request is good for one pause and resume; it stays set until here because the resume call
  // is tested against it too.
  needUnloadMemoryWhenPaused = false;
}

void SceneManager::UnloadMemory() {
  if (const auto& net = NetWorkManager::Instance()) net->ForceDisConnect();
  // Passing the current type leaves CurSceneType at Scene, which the resume call needs, and fires
  // OnLeaveScene without OnLeaveSceneType.
  LeaveScene(CurSceneType);
  engine::SceneManager::LoadScene(kEmptyScene);
  // Collecting comes last, after the roles are cleared and the empty scene requested, when the
  // least is still referenced.
  CollectGarbage();
}
