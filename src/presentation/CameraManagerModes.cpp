// The follow camera's modes: first person with the turret report, the aiming circle, watch mode,
// turns to a heading, placing on request, camera clips with the easing back, the bit-plane
// effect and the quest-blur camera.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/assets/Instantiate.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Projector.h"
#include "presentation/CameraLayer.h"
#include "presentation/CameraManager.h"
#include "presentation/MovieClip.h"
#include "presentation/PresentationPending.h"
#include "scene/AreaMapManager.h"
#include "presentation/SystemSetting.h"
#include "resource/ResourceManager.h"
#include "roles/BaseObjectTab.h"
#include "roles/BusTab.h"
#include "roles/RoleObject.h"
#include "walkmap/BattleMapSupport.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// Seconds that must pass between two turret reports. A turn made in between is not lost, because
// the next report reads the pivot's angles as they are then.
constexpr float kTurretReportInterval = 0.3f;
constexpr float kBombRayLength = 1500;
constexpr float kBitPlaneSeconds = 5;
constexpr const char* kClipName = "play";

using WaterCheck = BusSeatTab::ECheckWater;

// Destroys the object at once if it still exists and clears the caller's reference in either case,
// so a second call does nothing.
void DestroyNow(engine::Ref<engine::GameObject>& ref) {
  if (engine::GameObject* go = ref.get()) engine::Object::DestroyImmediate(go);
  ref = nullptr;
}

void Release(const char* path) {
  if (ResourceManager* resources = ResourceManager::Instance.get()) resources->ReleaseRes(path);
}

// The yaw behind a ground direction: the view then looks along it.
float YawBehind(Vector2 dir) {
  // The angle is unsigned, 0 to 180, so adding 180 gives the right bearing for directions with x
  // at or above zero, and the others are mirrored. Direction (1, 0) gives 90 + 180 = 270; (-1, 0)
  // gives 360 - 270 = 90.
  const float c = Vector2::Angle(Vector2(0, 1), dir) + 180;
  return dir.x < 0 ? 360 - c : c;
}

}  // namespace

// ---- first person ----

void CameraManager::SetFirstPerson(engine::Transform* bone, float x, float y) {
  // Zeroes the drag's start angles together with the current ones. A held drag computes its angles
  // from the start values, so resetting just the current angles would let it jump back to the old
  // view.
  FirstPersonBone = bone;
  FirstPersonAngleX = x;
  FirstPersonAngleY = y;
  CameraAngleStartX = CameraAngleStartY = 0;
  CameraAngleX = CameraAngleY = 0;
}

// Replaces the display model under the camera. The old model goes first, so when creation fails
// there is none and the angles stay as they were.
void CameraManager::LoadFirstPersonModel(const std::string& surface, Vector3 local, Quaternion QuaRotation) {
  DeleteFirstPersonModel();
  RoleObject* model = RoleObject::Create3DShowPlayer(surface, nullptr, {});
  if (!model) return;
  engine::Camera* camera = Shared.value().m_CurrentCamera.get();
  if (!camera) camera = engine::Camera::main();
  // Without any camera the model stays unparented, and `local` then acts as a world position.
  engine::Transform* t = model->transform();
  if (camera) t->SetParent(camera->transform(), false);
  t->set_localPosition(local);
  t->set_localScale(Vector3(1, 1, 1));
  // The model itself gets no turn from `QuaRotation`; just the yaw of that rotation is used, as
  // the starting yaw of the view.
  t->set_localRotation(Quaternion::identity());
  CameraAngleY = QuaRotation.eulerAngles().y;
  CameraAngleX = -15;
  model->IsMainPlayer = true;
  // The drag's start follows the new angles, so a drag already held continues from this view.
  CameraAngleStartX = CameraAngleX;
  CameraAngleStartY = CameraAngleY;
  FirstPersonCameraModel = model;
}

// Destroys the model's whole game object, not just its role component.
void CameraManager::DeleteFirstPersonModel() {
  if (RoleObject* model = FirstPersonCameraModel.get()) engine::Object::DestroyImmediate(model->gameObject());
  FirstPersonCameraModel = nullptr;
}

// Keeps the angles in a single slot that `EnterWatchModel` also writes, so entering watch mode
// replaces what was saved here.
void CameraManager::SaveCurrentData() {
  SaveCameraAngleY = CameraAngleY;
  SaveCameraAngleX = CameraAngleX;
}

// Brings the yaw target along with the yaw, so that the target does not still name an older
// heading.
void CameraManager::UseSaveData() {
  CameraAngleY = CameraAngleTargetY = SaveCameraAngleY;
  CameraAngleX = SaveCameraAngleX;
}

// One frame of the seat view: reads the drag, limits the angles, puts the pivot on the seat bone
// and reports the result. When the bone is gone, it falls back to following and leaves the pivot
// alone for this call.
void CameraManager::FirstPersonStep() {
  engine::Transform* bone = FirstPersonBone.get();
  if (!bone) {
    CurCameraState = CameraState::Follow;
    return;
  }
  const IPresentationInput::SceneTouch in = PresentationPending::Input().InputData();
  // The angles at the click are the base of the whole drag. Each frame adds the full offset since
  // the click to them, so nothing accumulates: 200 pixels to the right with an adapter of 1 turn
  // the yaw by 200 * 0.1 = 20 degrees.
  if (in.IsClick) {
    CameraAngleStartX = CameraAngleX;
    CameraAngleStartY = CameraAngleY;
  }
  if (in.IsPressed) {
    const Vector2 d = in.Position - in.ClickPosition;
    if (d.x != 0 || d.y != 0) {
      CameraAngleY = CameraAngleStartY + d.x * AngleSpeedFirstPersonY * camFovAngleAdapter;
      CameraAngleX = CameraAngleStartX + d.y * AngleSpeedFirstPersonX * camFovAngleAdapter;
    }
  }
  // The limit is symmetric around zero and is not written back to the drag's start. With a limit
  // of 30, a drag worth 40 degrees shows 30, and the finger must return by 10 degrees' worth
  // before the view moves.
  CameraAngleX = engine::Mathf::Clamp(CameraAngleX, -FirstPersonAngleX, FirstPersonAngleX);
  // A yaw limit of at most 180 describes a seat with a restricted arc, where the angles are
  // relative to the bone. A larger limit means free turning, and the angles are then world angles
  // that ignore the bone's rotation.
  const bool seatRelative = FirstPersonAngleY <= 180;
  if (seatRelative) {
    CameraAngleY = engine::Mathf::Clamp(CameraAngleY, -FirstPersonAngleY, FirstPersonAngleY);
  } else if (CameraAngleY < -360) {
    // Two full turns leave the direction unchanged and bring the value back into range: -370
    // becomes 350.
    CameraAngleY += 720;
  } else if (CameraAngleY > 360) {
    CameraAngleY -= 720;
  }
  engine::Transform* pivot = transform();
  pivot->set_position(bone->position());
  const Quaternion view = Quaternion::Euler(-CameraAngleX, CameraAngleY, 0);
  pivot->set_rotation(seatRelative ? bone->rotation() * view : view);
  // Must come after the pivot has been turned, since the report reads the pivot's world angles.
  TurretReport();
}

// Sends the view's yaw to the scripts when the view has changed and the interval is over. The time
// and the angles are recorded only when the main player has a vehicle, so a change seen without
// one remains due.
void CameraManager::TurretReport() {
  const Vector3 e = transform()->eulerAngles();
  const float now = engine::Time::time();
  if (e == m_vecDirCamera || now <= m_fUpdateDirTime) return;
  RoleObject* main = MainPlayer();
  if (!main || !main->BusRole) return;
  m_fUpdateDirTime = now + kTurretReportInterval;
  m_vecDirCamera = e;
  const Vector3 own = main->TargetRotation().eulerAngles();
  // Takes over just the yaw; the role's own pitch and roll targets are kept.
  main->set_TargetRotation(Quaternion::Euler(own.x, e.y, own.z));
  if (LuaClient* host = LuaClient::Instance.get())
    host->CallFunction("GameData.SendClientSkill", int32_t{0}, int32_t{10000}, static_cast<uint32_t>(main->UserId),
                       int32_t{0}, int32_t{0}, e.y, int32_t{0}, int32_t{0}, int32_t{0}, int32_t{0}, int32_t{0});
}

// ---- the aiming circle ----

void CameraManager::SetBombCircle(float radius, float range) {
  if (radius <= 0.0001f) {
    // Cleared before the circle is destroyed, so that an asset still loading finds the mode off on
    // arrival and is released instead of shown.
    BombMode = false;
    DestroyBombCircle();
    return;
  }
  // A circle that exists, or is on its way, is only shown again.
  if (BombProjectorGo || (BombMode && bombLoading_)) {
    // The radius and range of this call are not taken over. To change them, end the circle first
    // with a radius of zero.
    m_bBombShowState = true;
    return;
  }
  // The mode and radius are set before the load because the callback reads both when the asset
  // arrives.
  BombMode = true;
  BombRadius = radius;
  BombRange = range;
  BombScreenPosition = Vector2(static_cast<float>(engine::Screen::width() / 2), static_cast<float>(engine::Screen::height() / 2));
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) {
    LogManager::LogError("CameraManager.SetBombCircle: there is no resource manager for the aiming circle");
    return;
  }
  // Raised before the request, so that a callback running within `Load` itself can lower it again.
  bombLoading_ = true;
  engine::Ref<CameraManager> self(this);
  resources->Load(kScreenEffect, false, engine::Variant(), AsyncLoadCallBack([self](engine::Variant, engine::Object* asset) {
                    CameraManager* cam = self.get();
                    if (!cam) return;
                    cam->bombLoading_ = false;
                    // Noted before the type check, so an asset of the wrong type is also released
                    // by `DestroyBombCircle`.
                    cam->bombAssetHeld_ = asset != nullptr;
                    auto* templ = dynamic_cast<engine::GameObject*>(asset);
                    if (!templ || !cam->BombMode) return cam->DestroyBombCircle();
                    engine::GameObject* go = engine::Instantiate(templ);
                    go->transform()->set_rotation(Quaternion::identity());
                    go->set_layer(ConstDefine::Layer::Terrain);
                    cam->BombProjectorGo = go;
                    // The projector is expected on the prefab's first child. Without one the
                    // object is kept and still moved, but it has no material to colour.
                    engine::Transform* first = go->transform()->childCount() > 0 ? go->transform()->GetChild(0) : nullptr;
                    engine::Projector* projector = first ? first->GetComponent<engine::Projector>() : nullptr;
                    if (!projector) return;
                    // Orthographic projection keeps the circle's size independent of the
                    // projector's height above the ground.
                    projector->orthographic = true;
                    projector->orthographicSize = cam->BombRadius;
                    projector->nearClipPlane = 0.1f;
                    projector->farClipPlane = 100;
                    using M = ConstDefine::LayerMask;
                    // The mask is inverted because it names the layers to leave out: the circle
                    // falls on buildings and terrain, and on nothing else.
                    projector->ignoreLayers = ~(M::BuildNear | M::BuildVeryFar | M::BuildFar | M::TerrainBuilding | M::Terrain);
                    cam->BombProjector = projector;
                    cam->BombMaterial = projector->material.get();
                  }));
}

// Removes the instance before releasing the asset it was made from. The flag limits the release to
// an asset that has arrived, so the call is harmless when there is no circle.
void CameraManager::DestroyBombCircle() {
  DestroyNow(BombProjectorGo);
  if (bombAssetHeld_) Release(kScreenEffect);
  bombAssetHeld_ = false;
  BombProjector = nullptr;
  BombMaterial = nullptr;
}

// Casts a ray through the aiming point on the screen, moves the circle towards the nearest surface
// and grades the target in `FireBullet`. It also works while the circle is hidden, so the aimed
// position stays current.
void CameraManager::AimingStep() {
  engine::GameObject* circle = BombProjectorGo.get();
  engine::Camera* camera = engine::Camera::main();
  if (!BombMode || !circle || !camera) return;
  circle->SetActive(m_bBombShowState);
  const engine::Ray ray = camera->ScreenPointToRay(Vector3(BombScreenPosition.x, BombScreenPosition.y, 0));
  using M = ConstDefine::LayerMask;
  // At most ten hits fit the buffer and they come in no guaranteed order, hence the search for the
  // smallest distance below.
  const int n = engine::Physics::RaycastNonAlloc(ray, m_RayCastHit, kBombRayLength, M::Water | M::TerrainBuilding | M::Terrain);
  const engine::RaycastHit* best = nullptr;
  for (int i = 0; i < n; ++i) {
    const engine::RaycastHit& hit = m_RayCastHit[static_cast<std::size_t>(i)];
    const engine::Collider* collider = hit.collider();
    if (collider && collider->gameObject() && (!best || hit.distance < best->distance)) best = &hit;
  }
  // When nothing is hit, the last position and the last `FireBullet` value stay in force.
  if (!best) return;
  BombRayHit = *best;
  BombPosition = best->point;
  if (const std::shared_ptr<BattleMapSupport>& ground = BattleMapSupport::Instance()) BombPosition = ground->GetHeightLowest(BombPosition);
  // The circle covers 40 percent of the remaining way per call, so a gap of 10 shrinks to 6, then
  // 3.6. `BombPosition` itself is not eased, and the range check below uses the exact point.
  circle->transform()->set_position(Vector3::Lerp(circle->transform()->position(), BombPosition + Vector3(0, 5, 0), 0.4f));
  RoleObject* main = MainPlayer();
  if (main) {
    const Vector3 p = main->transform()->position();
    // Measured on the ground plane, so height differences do not count. The range itself is
    // already outside: 50 with a range of 50 gives 2.
    const float ground = Vector2(p.x - BombPosition.x, p.z - BombPosition.z).magnitude();
    FireBullet = ground < BombRange ? 1 : 2;
    // The seat's surface rule comes after the range check and overrides it: a wrong surface gives
    // 3 even within range.
    if (const auto seat = std::dynamic_pointer_cast<BusSeatTab>(main->BusSeatTab)) {
      const bool onWater = best->collider()->gameObject()->layer() == ConstDefine::Layer::Water;
      switch (seat->ECheckWarter()) {
        case WaterCheck::TypeOther:
          if (onWater) FireBullet = 3;
          break;
        case WaterCheck::TypeWater:
          if (!onWater) FireBullet = 3;
          break;
        case WaterCheck::TypeDefault:
          m_bBombShowState = true;
          break;
      }
    }
  }
  // Out of range and wrong surface share one colour value; just 1 gets the other.
  if (engine::Material* material = BombMaterial.get()) material->SetFloat("_ShowColorType", FireBullet == 1 ? 0.5f : 1.5f);
}

// ---- watch mode and turns ----

float CameraManager::NearestTarget(float c) const {
  // Tries the angle one turn up and one turn down, so that a turn takes the short way. At yaw 350
  // a target of 10 is 340 away, but 370 is 20 away and is returned. On a tie the plain angle wins.
  const float here = std::fabs(c - CameraAngleY);
  if (std::fabs(c + 360 - CameraAngleY) < here) return c + 360;
  if (std::fabs(c - 360 - CameraAngleY) < here) return c - 360;
  return c;
}

void CameraManager::SetDirection(Vector2 dir, float fSpeed) {
  CameraAngleTargetY = NearestTarget(YawBehind(dir));
  // The speed carries the direction of the turn in its sign, and the zero acceleration below keeps
  // it constant.
  CameraAutoAngleSpeed = CameraAngleTargetY > CameraAngleY ? fSpeed : -fSpeed;
  CameraAutoAngleAcceleration = 0;
  IsAutoRotation = true;
}

void CameraManager::SetCameraLockPlayerDirect(bool state, float fangle, float fSpeed) {
  (void)state;
  // A heading and the yaw behind it differ by 180 degrees: heading 90 asks for yaw 270.
  CameraAngleTargetY = NearestTarget(fangle + 180);
  const float delta = CameraAngleTargetY - CameraAngleY;
  // Signed like the turn, which does no harm below because the time is squared there.
  CameraAutoTime = delta / 25;
  if (delta == 0 || std::fabs(delta) < 15) return;
  const float lead = CameraAccelerationParam * delta;
  CameraAngleTargetY2 = CameraAngleY + lead;
  const float leadTime = CameraAccelerationParam * CameraAutoTime;
  // From s = a * t * t / 2, applied to the first fifth of the turn. A turn of 100 degrees has a
  // time of 4 s, a lead of 20 degrees and a lead time of 0.8 s, so the acceleration is 40 / 0.64 =
  // 62.5, times `fSpeed`. A negative turn gives a negative acceleration through `lead`.
  CameraAutoAngleAcceleration = 2 * lead / (leadTime * leadTime) * fSpeed;
  CameraAutoAngleSpeed = 0;
  IsAutoRotation = true;
  m_IsLockCamera = true;
}

void CameraManager::SetDirectionExp(Vector2 dir, float fSpeed) {
  CameraAngleTargetY = NearestTarget(YawBehind(dir));
  const float delta = CameraAngleTargetY - CameraAngleY;
  // `fSpeed` must not be zero. A turn of -60 degrees at 30 gives -2 s, a lead of -12 degrees in
  // 0.4 s and so an acceleration of -24 / 0.16 = -150.
  CameraAutoTime = delta / fSpeed;
  if (delta == 0) return;
  const float lead = CameraAccelerationParam * delta;
  CameraAngleTargetY2 = CameraAngleY + lead;
  const float leadTime = CameraAccelerationParam * CameraAutoTime;
  CameraAutoAngleAcceleration = 2 * lead / (leadTime * leadTime);
  CameraAutoAngleSpeed = 0;
  IsAutoRotation = true;
}

void CameraManager::WatchTurn(Vector2 dir, float pitch, float distance, float t) {
  // This first call is needed for the yaw target it works out; the second call below turns the
  // remaining angle into a speed that covers it in `t` seconds.
  SetDirection(dir, 30);
  CameraAngleTargetX = pitch;
  if (t < 0.001f) return;
  SetDirection(dir, std::fabs(CameraAngleTargetY - CameraAngleY) / t);
  float pitchTurn = std::fabs(CameraAngleTargetX - CameraAngleX);
  // Takes the short way round when the two pitches are written a turn apart: 350 against 10 is 20
  // degrees, not 340.
  if (pitchTurn > 180) pitchTurn = 360 - pitchTurn;
  SetTopAngle(pitch, pitchTurn / t);
  // The distance gets the same duration, so yaw, pitch and distance are timed to finish together:
  // from 10 to 17 in 1 s is a speed of 7.
  SetCameraLen(distance, std::fabs(Shared.value().CameraDistance - distance) / t);
}

void CameraManager::EnterWatchModel(float fTargetY, float fTargetX, float fLen) {
  // Saved before the turn starts changing the angles; `LeaveWatchModel` returns to them. Entering
  // again without leaving overwrites them with the watch view's angles.
  SaveCameraAngleY = CameraAngleY;
  SaveCameraAngleX = CameraAngleX;
  const RoleObject* main = MainPlayer();
  const Quaternion facing = main ? main->transform()->rotation() : Quaternion::identity();
  // `fTargetY` is counted from the role's facing: 0 looks along it from behind, 180 looks at the
  // role's front. Without a main player it counts from the world's forward axis.
  const Vector3 f = (Quaternion::Euler(0, fTargetY, 0) * facing) * Vector3(0, 0, 1);
  WatchTurn(Vector2(f.x, f.z), fTargetX, fLen, 1);
  Shared.value().mbWatchModel = true;
}

void CameraManager::LeaveWatchModel() {
  Shared.value().mbWatchModel = false;
  // Converts the saved yaw back to a view direction, since `WatchTurn` adds the 180 degrees again:
  // yaw 90 gives heading 270, direction (-1, 0), and that leads to yaw 90. The distance goes to a
  // fixed value, as the one at entry is not saved.
  const float b = (SaveCameraAngleY + 180) * engine::Mathf::Deg2Rad;
  WatchTurn(Vector2(std::sin(b), std::cos(b)), SaveCameraAngleX, NEEDRECORDCAMERADIS, 1);
}

Vector3 CameraManager::GetDirection(Vector3 press, bool isOnGround) const {
  const engine::Transform* pivot = transform();
  Vector3 f = pivot->forward();
  // Flattened before normalizing, so a steep view does not weaken the forward part against the
  // sideways part. The result is a unit direction and does not carry how far the stick is pushed.
  if (isOnGround || Shared.value().bLockVertical) f.y = 0;
  return (pivot->right() * press.x + f.normalized() * press.y).normalized();
}

// The angle is unsigned, and without a target the result is 0, the same as for perfect alignment.
float CameraManager::GetAngleWithCurrent(Vector2 dir) const {
  const RoleObject* target = GetLookTarget();
  if (!target) return 0;
  const Vector3 v = target->transform()->position() - transform()->position();
  return Vector2::Angle(dir, Vector2(v.x, v.z));
}

Vector3 CameraManager::GetPosition() const { return transform()->position(); }

float CameraManager::LookHeight(const RoleObject& role) const {
  const BaseObjectTab* tab = nullptr;
  // A rider takes the height from the mount's table. When the mount is missing the height is 0,
  // not the role's own.
  if (role.IsRideHorse) {
    if (const BaseObject* horse = role.Horse.get()) tab = horse->RoleTab.get();
  } else {
    tab = role.RoleTab.get();
  }
  return tab ? tab->CamPointHeight : 0;
}

void CameraManager::SetCameraRotation(Vector3 p, Quaternion rotation) {
  engine::Transform* pivot = transform();
  pivot->set_position(p);
  pivot->set_rotation(rotation);
  if (const RoleObject* target = GetLookTarget()) {
    const Vector3 look = target->transform()->position() + Vector3(0, LookHeight(*target) + 0.1f, 0);
    // Measured from the same look point height that the easing back uses. Without a target the
    // shared distance keeps its value.
    Shared.value().CameraDistance = (look - p).magnitude();
  }
  const Vector3 e = rotation.eulerAngles();
  CameraAngleX = e.x;
  // The rotation gives the heading of the view, while the yaw is the bearing of the camera, half a
  // turn away.
  CameraAngleY = e.y + 180;
}

// ---- camera clips ----

void CameraManager::PlayAnim(const std::string& resPath) {
  // The component is added on demand because `StopPlayAnim` removes it after each clip.
  if (!GetComponent<engine::Animation>()) gameObject()->AddComponent<engine::Animation>();
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) {
    LogManager::LogError("CameraManager.PlayAnim: there is no resource manager for " + resPath);
    return;
  }
  engine::Ref<CameraManager> self(this);
  resources->Load(resPath, false, engine::Variant(), AsyncLoadCallBack([self, resPath](engine::Variant, engine::Object* asset) {
                    CameraManager* cam = self.get();
                    auto* clip = dynamic_cast<engine::AnimationClip*>(asset);
                    if (!cam) return;
                    if (!clip) return LogManager::LogError("CameraManager.PlayAnim: " + resPath + " is no animation clip");
                    engine::Animation* animation = cam->GetComponent<engine::Animation>();
                    if (!animation) return;
                    // Every clip plays under the same name, so the previous one has to leave
                    // first.
                    if (animation->GetClip(kClipName)) animation->RemoveClip(kClipName);
                    cam->AnimRes = resPath;
                    std::vector<engine::AnimationEvent> events;
                    for (const engine::AnimationEvent& e : clip->events()) {
                      // A clip played before keeps its last event: it is not made a frame event again.
                      if (e.functionName == "StopPlayAnim") continue;
                      engine::AnimationEvent frame;
                      frame.time = e.time;
                      frame.functionName = "CameraEventFunc";
                      // Turns the event's time into the nearest frame number: 1.52 s at 30 frames
                      // per second is 45.6, which gives 46.
                      frame.intParameter = static_cast<int32_t>(e.time * clip->frameRate + 0.5f);
                      events.push_back(frame);
                    }
                    engine::AnimationEvent last;
                    last.time = clip->length();
                    last.functionName = "StopPlayAnim";
                    events.push_back(last);
                    // The events are replaced on the loaded clip itself, so a later play of the
                    // same clip may meet the events written here.
                    clip->set_events(std::move(events));
                    animation->AddClip(clip, kClipName);
                    animation->Play(kClipName);
                    cam->IsPlayAnim = true;
                    if (CameraLayer* layers = CameraLayer::Instance.get()) {
                      layers->SetAreaLowDistance(false);
                      layers->SetSystemSettingLowDistance(1);
                      AreaMapManager::Instance()->SetCameraViewDistance(1);
                    }
                  }));
}

void CameraManager::CameraEventFunc(int32_t frame) {
  if (MovieClip* movie = MovieClip::Instance.get()) movie->OnCameraEventCall(AnimRes, frame);
}

void CameraManager::StopPlayAnim() {
  // Uses the deferred `Destroy`, because this method is called from an event of the very animation
  // it removes.
  if (engine::Animation* animation = GetComponent<engine::Animation>()) engine::Object::Destroy(animation);
  AnimRes.clear();
  // A stop during the easing back ends the easing as well. Otherwise the easing starts, unless
  // both adjustment values are at most 0.1; then the view returns without it.
  if (IsCameraAdJustPos || IsCameraAdJustRot) {
    IsCameraAdJustPos = IsCameraAdJustRot = false;
  } else if (adjustAngle > 0.1f || adjustLen > 0.1f) {
    StartEasingBack();
  }
  IsPlayAnim = false;
  AreaMapManager::Instance()->ForceReCheckArea();
  SystemSetting::SetCameraView();
}

void CameraManager::StartEasingBack() {
  engine::Transform* pivot = transform();
  IsCameraAdJustPos = IsCameraAdJustRot = true;
  // The starting pose must be stored before `LookAt` below turns the pivot, which is done to read
  // the angles to ease towards.
  CurrentStartPos = pivot->position();
  CurrentStartRot = pivot->rotation();
  const RoleObject* target = GetLookTarget();
  if (!target) return;
  pivot->LookAt(target->transform()->position() + Vector3(0, LookHeight(*target) + 0.1f, 0));
  const Vector3 e = pivot->eulerAngles();
  // The pitch is capped at 10: looking down by 40 degrees gives 10, by 4 degrees gives 4.
  CameraAngleX = std::min(e.x, 10.0f);
  CameraAngleY = e.y + 180;
}

// ---- the bit-plane effect and the quest-blur camera ----

void CameraManager::PlayBitPlaneEffect() {
  if (BitPlaneEffect) {
    DestroyNow(BitPlaneEffect);
    Release(kScreenEffect);
    // Stops the timer while the new effect loads, so `BitPlaneTick` does not release the asset a
    // second time.
    BitPlaneStartTime = kNever;
  }
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) return LogManager::LogError("CameraManager.PlayBitPlaneEffect: there is no resource manager");
  engine::Ref<CameraManager> self(this);
  resources->Load(kScreenEffect, false, engine::Variant(), AsyncLoadCallBack([self](engine::Variant, engine::Object* asset) {
                    CameraManager* cam = self.get();
                    auto* templ = dynamic_cast<engine::GameObject*>(asset);
                    engine::Camera* camera = engine::Camera::main();
                    if (!cam || !templ || !camera) return;
                    if (cam->BitPlaneEffect) {
                      // A second request arrived first: the older effect goes.
                      DestroyNow(cam->BitPlaneEffect);
                      Release(kScreenEffect);
                    }
                    engine::GameObject* go = engine::Instantiate(templ);
                    engine::Transform* t = go->transform();
                    t->SetParent(camera->transform(), false);
                    t->set_localPosition(Vector3::zero());
                    t->set_localScale(Vector3(1, 1, 1));
                    t->set_localRotation(Quaternion::identity());
                    cam->BitPlaneEffect = go;
                    // The five seconds count from the moment the effect appears, so loading time
                    // does not shorten it.
                    cam->BitPlaneStartTime = engine::Time::time();
                  }));
}

void CameraManager::BitPlaneTick() {
  // With no effect running the start is the largest float, which makes the difference hugely
  // negative and ends the call here.
  if (engine::Time::time() - BitPlaneStartTime <= kBitPlaneSeconds) return;
  DestroyNow(BitPlaneEffect);
  Release(kScreenEffect);
  BitPlaneStartTime = kNever;
}

void CameraManager::SetQuestBlur(bool active) {
  if (engine::Camera* blur = Shared.value().QuestBlurCamera.get()) blur->set_enabled(active);
}

// Sets up an overlay camera that shares the main camera's pose as its child. The lens values are
// copied once, here.
void CameraManager::CreateQuestBlurCamera(engine::Camera& main) {
  engine::GameObject* go = engine::GameObject::Create("QuestBlurCamera");
  engine::Transform* t = go->transform();
  t->SetParent(main.transform(), false);
  t->set_localPosition(Vector3::zero());
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localRotation(Quaternion::identity());
  auto* blur = go->AddComponent<engine::Camera>();
  blur->set_fieldOfView(main.fieldOfView());
  blur->set_aspect(main.aspect());
  blur->set_orthographic(main.orthographic());
  blur->set_nearClipPlane(main.nearClipPlane());
  blur->set_farClipPlane(200);
  blur->cullingMask = ConstDefine::LayerMask::QuestBlur;
  // Clearing just the depth keeps the main camera's picture, and the higher `depth` below draws
  // this layer on top of it.
  blur->clearFlags = engine::CameraClearFlags::Depth;
  blur->depth = main.depth + 1;
  // Stays off until `SetQuestBlur` turns it on.
  blur->set_enabled(false);
  Shared.value().QuestBlurCamera = blur;
}
