// Treasure pictures, screen captures, fishing checks, role look-ups by type and the PvP state of
// the ground: single features the scripts call on the scene manager.
//
// A treasure picture is the place of a treasure seen from a stored camera pose, with the fog of
// that area and a flag on the spot, drawn through the treasure shader; the scene's own fog is put
// back afterwards. Pictures and captures go to the application's data folder; a file that cannot
// be written is logged with its path and answered as a failure, so the scripts go on.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/sys/DateTime.h"
#include "resource/ResourceManager.h"
#include "roles/MonsterTab.h"
#include "roles/RoleObject.h"
#include "scene/AreaMapConfig.h"
#include "scene/AreaMapManager.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"
#include "scene/ScenePorts.h"
#include "scene/SkyBoxLerp.h"
#include "startup/GameConfig.h"
#include "startup/GameEnter.h"
#include "walkmap/BattleMapSupport.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// The size is 16:9, like the aspect of 1.7777778 that CreateTreasure gives its camera: 480 / 270 =
// 1.7778. A size of another shape would stretch the saved picture unless that aspect changes with
// it.
constexpr int kTreasureWidth = 480, kTreasureHeight = 270;
constexpr int kTreasureQuality = 75;
constexpr const char* kTreasureShader = "Hidden/Treasure";
// Used in both directions: SaveMulTreasure writes below it in the data folder and DownLoadTreasure
// puts it into the address, so a new name moves both.
constexpr const char* kTreasureFolder = "TreasureTex";
// LockFinshingRotation chains these three numbers: step 2.5 ahead of the player, go up 1.5, then
// look down for at most 200. For a player at height 10 the ray runs from 11.5 down to -188.5.
constexpr float kFishingReach = 2.5f;
constexpr float kFishingRayLift = 1.5f;
constexpr float kFishingRayLength = 200;

// What the picture camera may see; a layer missing here is missing in the picture. CreateTreasure
// moves the flag object to the EffectNear layer, so that entry has to stay for the flag to show.
int32_t TreasureCullingMask() {
  using M = ConstDefine::LayerMask;
  return M::Terrain | M::TreasureFlag | M::Water | M::TreeFar | M::TreeNear | M::BuildFar | M::BuildNear | M::Sky |
         M::EffectFar | M::EffectNear | M::BuildVeryFar;
}

// A plain file name: not empty, no separators, no "..", no colon and no NUL.
bool IsPlainFileName(const std::string& name) {
  // A double dot is refused anywhere, so "a..jpg" fails as well, while single dots inside a name
  // pass, as in "map.1.jpg".
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  // Both separators and the colon are tested on every platform. A std::string can carry a NUL in
  // its middle, where a C file call would cut the name short.
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  return true;
}

// Writes exactly `bytes` to `path`, replacing what was there; false (logged by the caller) when
// the file cannot be opened or written.
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // Binary mode keeps Windows from turning byte 10 into two bytes, and trunc keeps the tail of a
  // longer old file from surviving behind a shorter new one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes and a failed flush sets the stream's fail state. Testing
  // the stream before the close would miss such late errors, for instance a full disk.
  out.close();
  return static_cast<bool>(out);
}

// A role's type id: its monster row's, 0 without one.
int32_t TypeId(const RoleObject& ro) { return ro.monsterTab ? ro.monsterTab->TabId : 0; }

// Negative types are turned away first, and the ids are widened to 64 bits, so 4294967295 is not
// taken for -1. Type 0, which TypeId gives for a role without a row, matches just when the list
// itself holds 0.
bool HasType(const std::vector<uint32_t>& ids, int32_t type) {
  if (type < 0) return false;
  for (uint32_t id : ids)
    if (static_cast<int64_t>(id) == type) return true;
  return false;
}

}  // namespace

// Zero padding gives the parts a fixed width, so the names sort by time. Two captures within one
// second get the same name, and WriteFile then replaces the first with the second.
std::string SceneManager::ScreenShotName(const engine::DateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "ScreenShot_%04d_%02d_%02d_%02d_%02d_%02d.png", t.Year(), t.Month(), t.Day(), t.Hour(),
                t.Minute(), t.Second());
  return buf;
}

// Works in two passes: a throwaway camera draws the scene into a temporary texture, then a blit
// through the treasure shader fills rt. The area's fog has to be set before Render and taken back
// after it. The camera, flag, material and temporary texture made here are gone on return; rt
// stays the caller's.
void SceneManager::CreateTreasure(engine::RenderTexture* rt, const std::optional<std::vector<float>>& camerapos,
                                  Vector2 flag) {
  // A pose is seven numbers: three for the position, then four for the rotation. With a shorter
  // one nothing is drawn and rt keeps what it held.
  if (!rt || !camerapos || camerapos->size() < 7) return;
  const std::vector<float>& pose = *camerapos;
  const Vector3 c(pose[0], pose[1], pose[2]);

  // The area's weather, over the scene's own fog, which is put back at the end.
  engine::RenderSettingsState& fog = engine::RenderSettings::state();
  // The reference above leads to the live settings, so the old values must be copied out before
  // the area's values are written through it.
  const engine::Color savedColor = fog.fogColor;
  const float savedStart = fog.fogStartDistance, savedEnd = fog.fogEndDistance;
  SkyBoxLerp* sky = SkyBoxLerp::Instance.get();
  // The raw pointer cannot tell whether the sky component still exists later; this reference can
  // be asked again before the restore. Without a sky the defaults below are just fillers, as the
  // restore is then skipped.
  const engine::Ref<SkyBoxLerp> savedSkyOf = sky;
  const engine::Color savedSkyColor = sky ? sky->GetColor() : engine::Color(1, 1, 1, 1);
  const Vector3 savedSky = sky ? sky->GetSky() : Vector3(0, 0, 0);
  const float savedLerp = sky ? sky->GetLerp() : 1;
  // The area is looked up at the camera's position, not at the flag's. Where no area is found, the
  // picture is drawn with the scene's own fog.
  if (std::shared_ptr<AreaMapTab> area = AreaMapManager::Instance()->GetAreaInfoData(c)) {
    fog.fogColor = area->Fog_Color;
    fog.fogStartDistance = area->Fog_Begin;
    fog.fogEndDistance = area->Fog_End;
    if (sky) {
      sky->SetLerp(0);
      sky->SetColor(area->Fog_Color);
      sky->SetSky(area->SkyBoxFog);
    }
  }

  // The flag on the ground at the treasure, facing away from the camera.
  engine::GameObject* flagObject = nullptr;
  ResourceManager* res = ResourceManager::Instance.get();
  // A missing resource manager, a missing asset and an asset of another type all end as null here.
  // That is logged, and the picture is still drawn, without its flag.
  if (auto* original = dynamic_cast<engine::GameObject*>(res ? res->LoadNow(ConstDefine::ResourcePaht::TreasureFlagPath) : nullptr)) {
    flagObject = engine::Instantiate(original);
    // The flag's x and y are x and z on the ground. Dropping the height keeps the flag upright:
    // from a camera at (10, 50, 10) to a flag at (10, 30) the difference is (0, -50, 20), which
    // becomes (0, 0, 20) and then the direction (0, 0, 1).
    Vector3 look = Vector3(flag.x, 0, flag.y) - c;
    look.y = 0;
    // A camera straight above the flag leaves a zero vector without a direction, so the flag then
    // keeps the rotation it was created with.
    if (look.sqrMagnitude() > 0) flagObject->transform()->set_rotation(Quaternion::LookRotation(look.normalized()));
    const auto& walk = BattleMapSupport::Instance();
    flagObject->transform()->set_position(walk ? walk->GetHeight(flag) : Vector3(flag.x, 0, flag.y));
    flagObject->set_layer(ConstDefine::Layer::EffectNear);
  } else {
    LogManager::LogError(std::string("SceneManager.CreateTreasure: no flag template ") + ConstDefine::ResourcePaht::TreasureFlagPath);
  }

  engine::RenderTexture* temp = engine::RenderTexture::GetTemporary(rt->width(), rt->height(), 16);
  engine::GameObject* cameraObject = engine::GameObject::Create("TreasureCamera");
  cameraObject->transform()->set_position(c);
  cameraObject->transform()->set_rotation(Quaternion(pose[3], pose[4], pose[5], pose[6]));
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  // Switched off so that the engine's frame does not draw with it; the one explicit Render call
  // below does the work.
  camera->set_enabled(false);
  camera->set_fieldOfView(45);
  camera->set_aspect(1.7777778f);
  camera->set_nearClipPlane(0.1f);
  camera->set_farClipPlane(1500);
  camera->cullingMask = TreasureCullingMask();
  camera->set_targetTexture(temp);
  camera->Render();

  engine::Shader* shader = ResourceManager::FindShader(kTreasureShader);
  // Made for this single copy and destroyed right after it. When the shader is not found it stays
  // null and the blit runs without a treasure material.
  engine::Material* look = shader ? engine::Object::New<engine::Material>(shader) : nullptr;
  engine::Graphics::Blit(temp, rt, look);
  if (look) engine::Object::DestroyImmediate(look);
  engine::RenderTexture::ReleaseTemporary(temp);

  fog.fogColor = savedColor;
  fog.fogStartDistance = savedStart;
  fog.fogEndDistance = savedEnd;
  // Asks the reference again instead of using sky, which would dangle if the component had been
  // destroyed in the meantime.
  if (SkyBoxLerp* stillSky = savedSkyOf.get()) {
    stillSky->SetColor(savedSkyColor);
    stillSky->SetSky(savedSky);
    stillSky->SetLerp(savedLerp);
  }

  camera->set_targetTexture(nullptr);
  engine::Object::DestroyImmediate(cameraObject);
  if (flagObject) engine::Object::DestroyImmediate(flagObject);
}

// Takes the ground position as x and z and the camera in the seven-number layout of
// CreateTreasure. Both lists are checked before anything changes, so the player is not moved while
// the camera stays behind.
void SceneManager::MoveToTreasure(const std::vector<float>& pos, const std::vector<float>& camera) {
  RoleObject* main = MainPlayer.get();
  if (!main || pos.size() < 2 || camera.size() < 7) return;
  const auto& walk = BattleMapSupport::Instance();
  const Vector2 at(pos[0], pos[1]);
  // Without a walk map the player keeps the present height, whereas the flag in CreateTreasure
  // falls back to height 0.
  main->transform()->set_position(walk ? walk->GetHeight(at) : Vector3(at.x, main->transform()->position().y, at.y));
  ScenePorts::Camera().SetCameraRotation(Vector3(camera[0], camera[1], camera[2]),
                                         Quaternion(camera[3], camera[4], camera[5], camera[6]));
}

// Draws through CreateTreasure, reads the pixels back, encodes them as JPEG and writes the file.
// The name is used as given, with no extension added, and an existing file of that name is
// replaced.
bool SceneManager::SaveMulTreasure(const std::string& name, const std::vector<float>& pos,
                                   const std::vector<float>& camera) {
  if (!IsPlainFileName(name)) {
    LogManager::LogError("SceneManager.SaveMulTreasure: '" + name + "' is no plain file name; nothing is written");
    return false;
  }
  // Both argument checks come before the first texture is taken, so these early returns have
  // nothing to release.
  if (pos.size() < 2) {
    LogManager::LogError("SceneManager.SaveMulTreasure: the flag needs two numbers; nothing is written");
    return false;
  }
  engine::RenderTexture* temp = engine::RenderTexture::GetTemporary(kTreasureWidth, kTreasureHeight, 16);
  // ReadPixels reads from the active render texture, so temp has to be active for it; the one that
  // was active before is remembered and put back.
  engine::RenderTexture* previous = engine::RenderTexture::active();
  engine::RenderTexture::set_active(temp);
  CreateTreasure(temp, camera, Vector2(pos[0], pos[1]));
  auto* picture =
      engine::Object::New<engine::Texture2D>(kTreasureWidth, kTreasureHeight, engine::TextureFormat::ARGB32, false);
  picture->ReadPixels(engine::Rect(0, 0, kTreasureWidth, kTreasureHeight), 0, 0);
  picture->Apply();
  const std::vector<uint8_t> jpeg = picture->EncodeToJPG(kTreasureQuality);
  engine::RenderTexture::set_active(previous);
  engine::RenderTexture::ReleaseTemporary(temp);
  engine::Object::DestroyImmediate(picture);

  const std::filesystem::path folder = std::filesystem::path(engine::Application::persistentDataPath()) / kTreasureFolder;
  const std::filesystem::path file = folder / name;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // An existing folder is no error for create_directories. An empty encoding counts as a failure,
  // so no zero-length file is left behind, and the system's message is added just when the folder
  // was the problem.
  if (ec || jpeg.empty() || !WriteFile(file, jpeg)) {
    LogManager::LogError("SceneManager.SaveMulTreasure: cannot write " + file.string() +
                         (ec ? ": " + ec.message() : std::string()));
    return false;
  }
  return true;
}

std::string SceneManager::CaptureScreen() { return CaptureScreen(engine::Camera::main()); }

// Renders the given camera once more into a texture of the screen's size, so what other cameras
// draw is not in the capture. Returns the full path of the PNG, or an empty string on failure.
std::string SceneManager::CaptureScreen(engine::Camera* camera) {
  if (!camera) {
    LogManager::LogError("SceneManager.CaptureScreen: no camera to capture");
    return "";
  }
  const int w = engine::Screen::width(), h = engine::Screen::height();
  engine::RenderTexture* target = engine::RenderTexture::GetTemporary(w, h, 0);
  camera->set_targetTexture(target);
  camera->Render();
  engine::RenderTexture::set_active(target);
  auto* shot = engine::Object::New<engine::Texture2D>(w, h, engine::TextureFormat::RGB24, false);
  shot->ReadPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
  shot->Apply();
  // The camera and the active slot let go of the texture before it is released, because a
  // temporary texture can be handed to another user afterwards.
  camera->set_targetTexture(nullptr);
  engine::RenderTexture::set_active(nullptr);
  engine::RenderTexture::ReleaseTemporary(target);
  const std::vector<uint8_t> png = shot->EncodeToPNG();
  engine::Object::DestroyImmediate(shot);

  const std::string folder = engine::Application::persistentDataPath();
  const std::string path = folder + "/" + ScreenShotName(engine::DateTime::Now());
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || png.empty() || !WriteFile(path, png)) {
    LogManager::LogError("SceneManager.CaptureScreen: cannot write " + path + (ec ? ": " + ec.message() : std::string()));
    return "";
  }
  return path;
}

// The result comes through the callback: a texture, or null on failure. Without a resource manager
// or address the callback runs before this method returns, so callers must be ready for both
// timings. A path "a.jpg" is fetched from the resource address followed by "/TreasureTex/a.jpg".
void SceneManager::DownLoadTreasure(const std::string& path, TextureCallback callback) {
  ResourceManager* res = ResourceManager::Instance.get();
  GameEnter* enter = GameEnter::Instance.get();
  const std::optional<std::string> base =
      enter && enter->serverConfig ? enter->serverConfig->ResourceUrl : std::optional<std::string>();
  if (!res || !base) {
    LogManager::LogError("SceneManager.DownLoadTreasure: no resource address to fetch " + path + " from");
    if (callback) callback(nullptr);
    return;
  }
  res->LoadUrl(*base + "/" + kTreasureFolder + "/" + path, engine::Variant(),
               AsyncLoadUrlCallBack([callback](engine::Variant, engine::Bytes bytes) {
                 if (!callback) return;
                 if (bytes.empty()) {
                   callback(nullptr);
                   return;
                 }
                 auto* tex = engine::Object::New<engine::Texture2D>(1, 1);
                 // Bytes that are no readable image leave a texture nobody else knows, so it is
                 // destroyed here. On success the texture passes to the callback, and nothing here
                 // destroys it later.
                 if (!tex->LoadImage(bytes)) {
                   engine::Object::DestroyImmediate(tex);
                   callback(nullptr);
                   return;
                 }
                 callback(tex);
               }));
}

bool SceneManager::CheckFishing() const {
  RoleObject* main = MainPlayer.get();
  const auto& walk = BattleMapSupport::Instance();
  if (!main || !walk) return false;
  const Vector3 at = main->transform()->position();
  return walk->GetPosFishing(Vector2(at.x, at.z));
}

// Tells whether water lies above the ground just ahead of the player. With water at height 3 and
// ground at 1.2 the answer is true; with ground at 4 it is false, although the ray did hit water.
bool SceneManager::LockFinshingRotation() const {
  RoleObject* main = MainPlayer.get();
  if (!main) return false;
  Vector3 forward = main->transform()->forward();
  // Flattened before normalizing, so the step ahead keeps its full 2.5 along the ground when the
  // player is tilted.
  forward.y = 0;
  const Vector3 ahead = main->transform()->position() + forward.normalized() * kFishingReach;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ahead + Vector3(0, kFishingRayLift, 0), Vector3(0, -1, 0), hit, kFishingRayLength,
                                ConstDefine::LayerMask::Water))
    return false;
  const auto& walk = BattleMapSupport::Instance();
  // Without a walk map the ground counts as infinitely low, so the water hit alone decides.
  const float ground = walk ? walk->GetHeight(ahead).y : -std::numeric_limits<float>::infinity();
  return hit.point.y > ground;
}

void SceneManager::ReleaseLockFishing() { ScenePorts::Control().ReleaseLockFishing(); }

void SceneManager::OnFishing(uint32_t userid, int32_t type) {
  if (RoleObject* ro = Live(allRole, userid)) ro->OnFishing(type);
}

bool SceneManager::bCheckSceneFishData() const {
  const auto& walk = BattleMapSupport::Instance();
  return walk && walk->CheckFishData();
}

int32_t SceneManager::GetPosPvpState(float x, float y) const {
  const auto& walk = BattleMapSupport::Instance();
  return walk ? walk->GetPosPvpState(x, y) : 0;
}

// Compares squared distances, which saves the root and keeps the order: 3 and 4 compare as 9 and
// 16. Height counts too, the first of two equally near monsters wins, and 0 means none was found.
// Dead or unclickable monsters are not filtered out here, unlike in GetNearestByIds.
uint32_t SceneManager::GetNearestById(int32_t tabid) const {
  RoleObject* main = MainPlayer.get();
  if (!main || !main->RootTransform) return 0;
  const Vector3 m = main->RootTransform->position();
  float best = std::numeric_limits<float>::max();
  uint32_t found = 0;
  for (const auto& [id, ref] : allMonsters) {
    RoleObject* ro = ref.get();
    if (!ro || !ro->RootTransform || TypeId(*ro) != tabid) continue;
    const float d = (ro->RootTransform->position() - m).sqrMagnitude();
    if (d < best) best = d, found = ro->UserId;
  }
  return found;
}

uint32_t SceneManager::GetNearestByIds(const std::optional<std::vector<uint32_t>>& tabids,
                                       bool checkCanUseSkill) const {
  RoleObject* main = MainPlayer.get();
  if (!tabids || tabids->empty() || !main || !main->RootTransform) return 0;
  const Vector3 m = main->RootTransform->position();
  float best = std::numeric_limits<float>::max();
  uint32_t found = 0;
  for (const auto& [id, ref] : allMonsters) {
    RoleObject* ro = ref.get();
    if (!ro || !ro->RootTransform || ro->Dead || !ro->CanClick) continue;
    if (!HasType(*tabids, TypeId(*ro))) continue;
    const float d = (ro->RootTransform->position() - m).sqrMagnitude();
    // The cheap distance test comes before CanUseSkill, which so runs just for monsters nearer
    // than the best. The best is updated after that check, so a near monster that fails it does
    // not shut out a farther one that passes.
    if (d >= best) continue;
    if (checkCanUseSkill && !CanUseSkill(ro->UserId)) continue;
    best = d, found = ro->UserId;
  }
  return found;
}

// The limit is a plain distance despite its name, as it is squared below: 5 is compared as 25, so
// a monster 4 away (16) is in range and one exactly 5 away is not. Passing an already squared 25
// would reach 25 units.
bool SceneManager::GetInRangeByIds(const std::optional<std::vector<uint32_t>>& tabids, float disSqr) const {
  RoleObject* main = MainPlayer.get();
  if (!tabids || tabids->empty() || !main || !main->RootTransform) return false;
  const Vector3 m = main->RootTransform->position();
  for (const auto& [id, ref] : allMonsters) {
    RoleObject* ro = ref.get();
    if (!ro || !ro->RootTransform || !ro->CanClick || !HasType(*tabids, TypeId(*ro))) continue;
    if ((ro->RootTransform->position() - m).sqrMagnitude() < disSqr * disSqr) return true;
  }
  return false;
}
