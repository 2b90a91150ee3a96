/*
 * Finds which area of the map the player stands in and fades the scene's light, fog and object
 * colours to that area's row. SetSceneArea loads the area colour texture and OnSceneLoaded finds
 * the lights; until both are done, no area is picked. Update then samples the texture at intervals
 * through CheckArea, and a new colour leads to AreaChange, which makes the one-off changes (sky,
 * music, objects) and marks the blend as running. Blend moves the gradual values on in each Update
 * until the time is up. Loads end in callbacks that may come late, so each one checks that its
 * result is still wanted.
 */
#include "scene/AreaMapManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "core/MapConfig.h"
#include "engine/assets/Instantiate.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/text/Format.h"
#include "resource/ResourceManager.h"
#include "roles/RoleObject.h"
#include "scene/AreaMapConfig.h"
#include "scene/SceneManager.h"
#include "scene/ScenePorts.h"
#include "scene/SkyBoxLerp.h"
#include "core/ConstDefine.h"
#include "walkmap/BattleMapSupport.h"

using engine::Color;
using engine::Vector3;

namespace {

// Held by shared_ptr because the manager calls shared_from_this for its load callbacks, which
// needs a shared owner.
struct PerRun {
  std::shared_ptr<AreaMapManager> manager = std::make_shared<AreaMapManager>();
};

// {0} is filled with the row id and {1} with the object name.
constexpr const char* kHideError = "检查areamap表格{0}的配置，HideObj字段中的{1}不存在或者其子物件为空!";
constexpr const char* kShowError = "检查areamap表格{0}的配置，ShowObj字段中的{1}不存在或者其子物件为空!";
constexpr float kCubeLift = 2.5f;

Color Lerp(Color a, Color b, float t) {
  // t is not clamped here; Blend passes a value already held to 0..1.
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A pixel index from a texture coordinate; non-finite or out-of-range values give the edge the
// texture's addressing would settle anyway.
int PixelIndex(double v) {
  // Casting NaN or a value outside int's range to int is undefined, so both are handled before the
  // cast. A terrain size of 0 leads here too, as the division gives infinity or NaN.
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, static_cast<double>(std::numeric_limits<int>::min()), static_cast<double>(std::numeric_limits<int>::max()));
  return static_cast<int>(v);
}

// Depth first, the object itself before its children; null when the whole tree has no mesh
// renderer.
engine::MeshRenderer* FirstMeshRenderer(engine::Transform* t) {
  if (auto* r = t->gameObject()->GetComponent<engine::MeshRenderer>()) return r;
  for (int i = 0; i < t->childCount(); ++i)
    if (auto* r = FirstMeshRenderer(t->GetChild(i))) return r;
  return nullptr;
}

// Colours every material of the object and of all its descendants, while GetMaterialColor reads
// only one material of the first renderer found.
void SetColourUnder(engine::Transform* t, Color c) {
  if (auto* r = t->gameObject()->GetComponent<engine::MeshRenderer>())
    for (std::size_t i = 0; i < r->materialCount(); ++i)
      if (engine::Material* m = r->materialAt(i)) m->SetColor("_Color", c);
  for (int i = 0; i < t->childCount(); ++i) SetColourUnder(t->GetChild(i), c);
}

// The first renderer's shared material speaks for the whole tree. A missing object, renderer or
// material gives white.
Color GetMaterialColor(const std::string& name) {
  engine::GameObject* go = engine::GameObject::Find(name);
  engine::MeshRenderer* r = go ? FirstMeshRenderer(go->transform()) : nullptr;
  engine::Material* m = r ? r->sharedMaterial() : nullptr;
  return m ? m->GetColor("_Color") : Color(1, 1, 1, 1);
}

void SetMaterialColor(const std::string& name, Color c) {
  if (engine::GameObject* go = engine::GameObject::Find(name)) SetColourUnder(go->transform(), c);
}

// Sets the first child of each named object; a missing object or one without a child is logged.
void SetFirstChildren(const std::optional<std::vector<std::string>>& names, bool active, int32_t rowId,
                      const char* error) {
  if (!names) return;
  for (const std::string& name : *names) {
    if (name.empty()) continue;
    engine::GameObject* go = engine::GameObject::Find(name);
    if (go && go->transform()->childCount() > 0) {
      // Only the child is switched. The named object keeps its own state, so finding it by name
      // later does not depend on what was set here.
      go->transform()->GetChild(0)->gameObject()->SetActive(active);
      continue;
    }
    LogManager::LogError(engine::Format(error, rowId, name));
  }
}

// Blend uses this to tell objects the new area colours from those that must go back to their own
// colour.
bool Recolours(const AreaMapTab& row, const std::string& name) {
  for (const auto& [n, c] : row.MaterialChangeColor)
    if (n == name) return true;
  return false;
}

}  // namespace

std::shared_ptr<AreaMapManager> AreaMapManager::Instance() { return engine::Services::Current().Get<PerRun>().manager; }

void AreaMapManager::SetSceneArea(int32_t nSceneWidth, int32_t nSceneHeight, const std::vector<int32_t>& vAreaList,
                                  const std::string& sAreaMap) {
  mAreaList = vAreaList;
  mTerrainWidth = nSceneWidth;
  mTerrainHeight = nSceneHeight;
  mAreaTexturePath = sAreaMap;
  ResourceManager* res = ResourceManager::Instance.get();
  // Raised before the check for an empty path, so that switching to a map without areas also makes
  // a load still under way out of date.
  const uint32_t ticket = ++textureTicket_;
  if (sAreaMap.empty() || !res) {
    // A map without areas: nothing is sampled there.
    if (res && !loadedTexturePath_.empty()) res->ReleaseRes(loadedTexturePath_);
    pAreaTexture = nullptr;
    loadedTexturePath_.clear();
    return;
  }
  // A weak reference, so a pending load does not keep the manager alive.
  std::weak_ptr<AreaMapManager> self = shared_from_this();
  res->Load(sAreaMap, LoadCachType::None, LoadModelType::None, false, engine::Variant(),
            AsyncLoadCallBack([self, ticket, sAreaMap](engine::Variant, engine::Object* asset) {
              std::shared_ptr<AreaMapManager> m = self.lock();
              if (!m) return;
              ResourceManager* res = ResourceManager::Instance.get();
              // If map A is requested and then map B, A's callback carries ticket 1 while the
              // current one is 2. A's texture is then released, unless its path is the one now
              // wanted or the one in use.
              if (ticket != m->textureTicket_) {
                // A later request took over; this texture is not wanted.
                if (res && sAreaMap != m->mAreaTexturePath && sAreaMap != m->loadedTexturePath_) res->ReleaseRes(sAreaMap);
                return;
              }
              // The previous texture is let go only when its successor has arrived, and not when
              // both have the same path.
              if (res && !m->loadedTexturePath_.empty() && m->loadedTexturePath_ != sAreaMap)
                res->ReleaseRes(m->loadedTexturePath_);
              m->pAreaTexture = dynamic_cast<engine::Texture2D*>(asset);
              // An empty path after a failed load means there is nothing to release next time.
              m->loadedTexturePath_ = m->pAreaTexture.get() ? sAreaMap : std::string();
              if (!m->pAreaTexture.get()) LogManager::LogError("AreaMapManager: no area colour texture " + sAreaMap);
              // A full interval makes the next Update that gets past its early return check at
              // once, and ReCheckArea stops CheckArea from skipping a colour equal to the current
              // area's.
              m->mElapsedCheckTime = mCheckTime;
              m->ReCheckArea = true;
            }));
}

void AreaMapManager::OnSceneLoaded() {
  // Forgets the objects without destroying them; a load still pending then finds no entry and
  // creates nothing.
  AreaObj.clear();
  mMainLight = nullptr;
  mMonsterLight = nullptr;
  if (engine::GameObject* main = engine::GameObject::Find("MainLight")) {
    if (auto* light = main->GetComponent<engine::Light>()) {
      mMainLight = light;
      // Kept because AreaChange takes the flare off the light in areas without a halo and needs it
      // to put it back.
      mMainLightFlare = light->flare;
      // The main light serves as the monster light unless the scene has its own. When they are the
      // same light, Blend's monster values are written last and win.
      mMonsterLight = light;
    }
  }
  if (engine::GameObject* monster = engine::GameObject::Find("MonsterLight"))
    if (auto* light = monster->GetComponent<engine::Light>()) mMonsterLight = light;
  if (engine::Cubemap* old = mCubeMap.get()) engine::Object::Destroy(old);
  mCubeMap = nullptr;
  // With no current area, the next check changes area whatever the colour, provided a row matches.
  mCurAreaDataTab = nullptr;

  SceneManager* sm = SceneManager::Instance.get();
  const std::shared_ptr<MapConfig>& maps = MapConfig::Instance;
  const std::shared_ptr<MapTab> row = sm && maps ? maps->GetTab(sm->MapId) : nullptr;
  // Without a map row there is no cube map, but the lights are already set and areas still work.
  if (!row) return;
  const auto& walk = BattleMapSupport::Instance();
  // The y of CubeMapPos is the world z. Without walk data the ground height is taken as 0.
  Vector3 at = walk ? walk->GetHeight(row->CubeMapPos) : Vector3(row->CubeMapPos.x, 0, row->CubeMapPos.y);
  at.y += kCubeLift;
  engine::GameObject* holder = engine::GameObject::Create("CubeMapCamera");
  holder->transform()->set_position(at);
  auto* camera = holder->AddComponent<engine::Camera>();
  // The camera is used only for the explicit RenderToCubemap call below.
  camera->set_enabled(false);
  using L = ConstDefine::Layer;
  camera->layerCullDistances.fill(0);
  const std::pair<int, float> distances[] = {{L::Water, 100},      {L::Terrain, 200},      {L::TreeFar, 100},
                                             {L::TreeNear, 50},    {L::BuildNear, 50},     {L::BuildFar, 200},
                                             {L::BuildVeryFar, 1000}, {L::EffectNear, 50}, {L::EffectFar, 200},
                                             {L::Sky, 3000},       {L::RealTimeLight, 100}};
  for (const auto& [layer, distance] : distances) camera->layerCullDistances[static_cast<std::size_t>(layer)] = distance;
  // -1 sets every bit, so all layers are drawn.
  camera->cullingMask = -1;
  camera->set_nearClipPlane(0.3f);
  camera->set_farClipPlane(3000);
  auto* cube = engine::Object::New<engine::Cubemap>(kCubeSize, engine::TextureFormat::RGBA32, false);
  camera->RenderToCubemap(cube);
  engine::Shader::SetGlobalTexture("_CubeMap", cube);
  // The holder must outlive the render above. The cube map is a separate object and stays, held in
  // mCubeMap so that the next scene load can destroy it.
  engine::Object::DestroyImmediate(holder);
  mCubeMap = cube;
}

void AreaMapManager::Update() {
  SceneManager* sm = SceneManager::Instance.get();
  // Without a main light neither the area check nor the blend runs, and the timers stand still
  // while a scene loads.
  if (!mMainLight.get() || (sm && sm->IsLoading)) return;
  const float dt = engine::Time::deltaTime();
  mElapsedCheckTime += dt;
  if (mElapsedCheckTime >= mCheckTime) {
    // Subtracting keeps the remainder: with an interval of 0.5 and 0.6 elapsed, 0.1 carries over.
    // After a long frame the missed checks are made up one per Update.
    mElapsedCheckTime -= mCheckTime;
    // The main player's position is used if there is one, then the main camera's, else the origin.
    Vector3 at(0, 0, 0);
    if (RoleObject* main = sm ? sm->MainPlayer.get() : nullptr)
      at = main->transform()->position();
    else if (engine::Camera* camera = engine::Camera::main())
      at = camera->transform()->position();
    CheckArea(at);
  }
  // Tested after the check, so a change of area starts its blend in the same frame.
  if (!mAreaDataDirty) return;
  mUpdateTime += dt;
  Blend();
}

void AreaMapManager::Blend() {
  const float t = engine::Mathf::Clamp01(mUpdateTime / mUpdateTotalTime);
  const AreaMapTab* from = mLastAreaDataTab.get();
  const AreaMapTab* to = mCurAreaDataTab.get();
  if (from && to) {
    engine::RenderSettingsState& rs = engine::RenderSettings::state();
    rs.ambientGroundColor = Lerp(from->AmbientGround, to->AmbientGround, t);
    rs.ambientSkyColor = Lerp(from->AmbientSky, to->AmbientSky, t);
    rs.ambientEquatorColor = Lerp(from->AmbientEquator, to->AmbientEquator, t);
    rs.fogStartDistance = Lerp(from->Fog_Begin, to->Fog_Begin, t);
    rs.fogEndDistance = Lerp(from->Fog_End, to->Fog_End, t) * CameraViewDistance;
    // Applied after scaling by the view distance, so a short view can't pull the fog's end too
    // close to its start.
    if (rs.fogEndDistance < kFogEndAtLeast * rs.fogStartDistance) rs.fogEndDistance = kFogEndAtLeast * rs.fogStartDistance;
    rs.fogColor = Lerp(from->Fog_Color, to->Fog_Color, t);
    if (engine::Light* light = mMainLight.get()) {
      light->color = Lerp(from->LightColor, to->LightColor, t);
      light->intensity = Lerp(from->LightInt, to->LightInt, t);
    }
    if (engine::Light* light = mMonsterLight.get()) {
      light->color = Lerp(from->MLightColor, to->MLightColor, t);
      light->intensity = Lerp(from->MLightInt, to->MLightInt, t);
    }
    // An object without a recorded start colour gets the target colour straight away, since both
    // ends of the blend are then equal.
    for (const auto& [name, colour] : to->MaterialChangeColor) {
      auto start = MaterialChangeStartColor.find(name);
      SetMaterialColor(name, Lerp(start != MaterialChangeStartColor.end() ? start->second : colour, colour, t));
    }
    // Objects an earlier area coloured and this one doesn't fade back to their original colour.
    for (const auto& [name, base] : MaterialChangeOriColor) {
      if (Recolours(*to, name)) continue;
      auto start = MaterialChangeStartColor.find(name);
      SetMaterialColor(name, Lerp(start != MaterialChangeStartColor.end() ? start->second : base, base, t));
    }
  }
  if (t < 1) return;
  mAreaDataDirty = false;
  if (to) {
    // Writes the exact target colours, free of rounding in the blend.
    for (const auto& [name, colour] : to->MaterialChangeColor) SetMaterialColor(name, colour);
    // Restored objects leave the map, so it ends up holding only those the current area still
    // colours. erase returns the next valid iterator.
    for (auto it = MaterialChangeOriColor.begin(); it != MaterialChangeOriColor.end();) {
      if (Recolours(*to, it->first)) {
        ++it;
        continue;
      }
      SetMaterialColor(it->first, it->second);
      it = MaterialChangeOriColor.erase(it);
    }
  }
  MaterialChangeStartColor.clear();
}

// Returns false and leaves out untouched when there is no texture. World x picks the column and z
// the row: x 50 on a terrain 200 wide, with a texture 256 wide, gives 50 / 200 * 256 = column 64.
bool AreaMapManager::Sample(Vector3 pos, Color& out) const {
  engine::Texture2D* tex = pAreaTexture.get();
  if (!tex) return false;
  const int column = PixelIndex(static_cast<double>(pos.x) / mTerrainWidth * tex->width());
  const int row = PixelIndex(static_cast<double>(tex->height()) * (static_cast<double>(pos.z) / mTerrainHeight));
  out = tex->GetPixel(column, row);
  return true;
}

void AreaMapManager::CheckArea(Vector3 pos) {
  if (!pAreaTexture.get()) return;
  mLastPlayerPos = pos;
  Color sample;
  if (!Sample(pos, sample)) return;
  // Small colour differences inside one area don't restart the change, unless a recheck was asked
  // for.
  if (mCurAreaDataTab && !ReCheckArea && AreaMapConfig::ColorSame(sample, mCurAreaDataTab->AreaColor)) return;
  AreaChange(sample);
}

void AreaMapManager::AreaChange(Color color) {
  const std::shared_ptr<AreaMapConfig>& table = AreaMapConfig::Instance;
  std::shared_ptr<AreaMapTab> next = table ? table->GetTabByAreaColorWithRange(mAreaList, color) : nullptr;
  // A colour no listed row matches keeps the current area. ReCheckArea also stays set, so a
  // pending recheck is tried again at the next check.
  if (!next) return;
  // The first area is its own predecessor: the blend runs between equal values, and the log and
  // the script get the same id twice.
  std::shared_ptr<AreaMapTab> old = mCurAreaDataTab ? mCurAreaDataTab : next;
  mLastAreaDataTab = old;
  mCurAreaDataTab = next;
  ReCheckArea = false;
  // A change during a blend starts as far in as the old blend had left to go. With a total of 2
  // and 0.5 done it starts at 1.5, so a player who turns back at a quarter of the way sees the
  // light continue from where it was.
  mUpdateTime = mAreaDataDirty ? mUpdateTotalTime - mUpdateTime : 0;
  mAreaDataDirty = true;

  ScenePorts::Camera().SetAreaLowDistance(next->LowDistance);
  if (SkyBoxLerp* sky = SkyBoxLerp::Instance.get())
    sky->Change(next->SkyBoxID, old->Fog_Color, next->Fog_Color, old->SkyBoxFog, next->SkyBoxFog);
  ScenePorts::ImageEffect().GodRaySetLight(next->VolumeLightColor, next->VolumeLightInt, next->VLAvtive);
  // An empty reference removes the flare.
  if (engine::Light* light = mMainLight.get()) light->flare = next->HaloActive ? mMainLightFlare : engine::Ref<engine::Object>();
  // While PlaySceneMusic is set, area changes leave the music alone.
  if (!PlaySceneMusic) {
    ScenePorts::Sound().PlayMusic(next->Music);
    ++MusicStarted;
  }

  // The old area's switches are undone before the new ones are made. An object hidden by both
  // areas is shown and then hidden again, so it ends as the new area wants.
  SetFirstChildren(old->HideObj, true, old->Id, kHideError);
  SetFirstChildren(old->ShowObj, false, old->Id, kShowError);
  SetFirstChildren(next->HideObj, false, next->Id, kHideError);
  SetFirstChildren(next->ShowObj, true, next->Id, kShowError);

  // An object both areas share is kept, and CreateAreaObj then returns early because its entry
  // exists.
  if (!old->AddObj.empty() && old->AddObj != next->AddObj) RemoveAreaObj(old->AddObj);
  if (!next->AddObj.empty()) CreateAreaObj(next->AddObj);

  // Objects coloured so far start the blend from the colour they show now, which may be halfway
  // through an earlier one.
  for (auto& [name, base] : MaterialChangeOriColor) MaterialChangeStartColor[name] = GetMaterialColor(name);
  for (const auto& [name, colour] : next->MaterialChangeColor) {
    const Color now = GetMaterialColor(name);
    // try_emplace keeps an existing entry. If an object went from white to red in the last area,
    // its original stays white and is not replaced by the red read now.
    MaterialChangeOriColor.try_emplace(name, now);
    MaterialChangeStartColor[name] = now;
  }

  mCurAreaID = next->Id;
  ++AreaChanges;
  ChangeLog.emplace_back(old->Id, next->Id);
  // Drops the oldest entry, so the log holds at most the last 64 changes.
  if (ChangeLog.size() > 64) ChangeLog.erase(ChangeLog.begin());
  if (LuaClient* lua = LuaClient::Instance.get()) {
    // The script is called after all state is set, and a standard exception from it is logged
    // without undoing the change.
    try {
      lua->CallFunction("EventListener.FireEvent", std::string("AreaChange"), old->Id, next->Id);
    } catch (const std::exception& e) {
      LogManager::LogError(std::string("AreaMapManager: AreaChange failed: ") + e.what());
    }
  }
}

// Takes effect at once with the current area's own fog values, but a running blend overwrites them
// at its next step. A Fog_End of 100 with f 0.5 gives 50, unless the lower bound is greater.
void AreaMapManager::SetCameraViewDistance(float f) {
  CameraViewDistance = f;
  if (!mCurAreaDataTab) return;
  engine::RenderSettingsState& rs = engine::RenderSettings::state();
  rs.fogStartDistance = mCurAreaDataTab->Fog_Begin;
  rs.fogEndDistance = std::max(mCurAreaDataTab->Fog_End * f, kFogEndAtLeast * rs.fogStartDistance);
}

// Runs the whole change again from the current key colour. When that finds the same row, its
// switches, sky and music are applied afresh and the script is told again.
void AreaMapManager::ForceReCheckArea() {
  if (mCurAreaDataTab) AreaChange(mCurAreaDataTab->AreaColor);
}

// A lookup only: the current area is not changed. Null without a table, a texture or a matching
// row.
std::shared_ptr<AreaMapTab> AreaMapManager::GetAreaInfoData(Vector3 vPos) const {
  Color sample;
  const std::shared_ptr<AreaMapConfig>& table = AreaMapConfig::Instance;
  if (!table || !Sample(vPos, sample)) return nullptr;
  return table->GetTabByAreaColorWithRange(mAreaList, sample);
}

void AreaMapManager::CreateAreaObj(const std::string& path) {
  if (AreaObj.count(path)) return;
  // The empty entry marks the object as requested: a second call returns above, and RemoveAreaObj
  // can cancel by erasing it.
  AreaObj[path] = nullptr;
  ResourceManager* res = ResourceManager::Instance.get();
  if (!res) return;
  std::weak_ptr<AreaMapManager> self = shared_from_this();
  res->Load(path, LoadCachType::None, LoadModelType::None, false, engine::Variant(path),
            AsyncLoadCallBack([self, path](engine::Variant, engine::Object* asset) {
              std::shared_ptr<AreaMapManager> m = self.lock();
              auto* original = dynamic_cast<engine::GameObject*>(asset);
              if (!m || !original) return;
              auto it = m->AreaObj.find(path);
              // No entry means the area was left before the load ended. A filled one means another
              // request for the same path came first, so no second copy is made.
              if (it == m->AreaObj.end() || it->second.get()) return;
              it->second = engine::Instantiate(original);
            }));
}

void AreaMapManager::RemoveAreaObj(const std::string& path) {
  auto it = AreaObj.find(path);
  if (it == AreaObj.end()) return;
  // The reference is still null while the load is under way; erasing the entry is then enough to
  // stop the object from appearing.
  if (engine::GameObject* go = it->second.get()) engine::Object::DestroyImmediate(go);
  // The loaded resource stays with the resource manager.
  AreaObj.erase(it);
}

// Scripts use the quoted names, so renaming a C++ member must leave its string as it is.
void ReflectAreaMapManager() {
  using M = AreaMapManager;
  constexpr auto RW = engine::LuaRead | engine::LuaWrite;
  engine::Reflect<M>()
      .StaticProp("Instance", [] { return M::Instance(); })
      .Method("OnSceneLoaded", &M::OnSceneLoaded)
      .Method("Update", &M::Update)
      .Method("SetCameraViewDistance", &M::SetCameraViewDistance)
      .Method("SetSceneArea", &M::SetSceneArea)
      .Method("ForceReCheckArea", &M::ForceReCheckArea)
      .Method("GetAreaInfoData", &M::GetAreaInfoData)
      .Field("mTerrainWidth", &M::mTerrainWidth, RW)
      .Field("mTerrainHeight", &M::mTerrainHeight, RW)
      .Field("mAreaTexturePath", &M::mAreaTexturePath, RW)
      .Field("mAreaList", &M::mAreaList, RW)
      .Field("mCurAreaID", &M::mCurAreaID, RW)
      .Field("PlaySceneMusic", &M::PlaySceneMusic, RW);
  engine::Reflect<AreaMapTab>()
      .Field("MapID", &AreaMapTab::MapID)
      .Field("Name", &AreaMapTab::Name)
      .Field("AreaColor", &AreaMapTab::AreaColor)
      .Field("Fog_Begin", &AreaMapTab::Fog_Begin)
      .Field("Fog_End", &AreaMapTab::Fog_End)
      .Field("Fog_Color", &AreaMapTab::Fog_Color)
      .Field("SkyBoxID", &AreaMapTab::SkyBoxID)
      .Field("SkyBoxFog", &AreaMapTab::SkyBoxFog)
      .Field("Music", &AreaMapTab::Music);
}
