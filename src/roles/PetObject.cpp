/*
 * Runs a pet that chases its master, rests, wanders around him and now and then speaks.
 * `CreatePet` takes an object from the role pool, gives it surface and scale, optionally starts
 * its model and places it behind the master. Each frame `UpdateMaster` decides whether to chase
 * and sets targets and flags, which the move and fly steps then carry out; coming to rest arms the
 * wander timer. `Update` does nothing until `CreateModel` has run, and `ReInit` clears this state
 * for the next use.
 */
#include "roles/PetObject.h"

#include <cmath>
#include <exception>

#include "animation/RoleObjectAnimationLayer.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/sys/Random.h"
#include "lua/Function.h"
#include "roles/RoleObjectPool.h"
#include "roles/RolesModule.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "ui/UITools.h"
#include "walkmap/BattleMapSupport.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr int32_t kStand = static_cast<int32_t>(RoleObjectAnimationLayer::Stand);
constexpr const char* kRest = "normalstand";
constexpr const char* kRun = "normalrun";
constexpr const char* kTalkFunction = "GuardBeastData.GetTalkStr";
// A wander goes to a random point this far around the master, after this long at rest.
constexpr float kWanderRadius = 4;
constexpr float kWanderPause = 1;
// Closer than this to its target a move does not start, and a height change is done.
constexpr float kArrived = 0.1f;
// A height gap beyond this is closed at once.
constexpr float kFlySnap = 100;

float Now() { return engine::Time::time(); }

// Height is left out, so a pet flying above its master is not far from him: (0, 0, 0) and (3, 9,
// 4) are 5 apart.
float GroundDistance(Vector3 a, Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

PetObject* PetObject::CreatePet(RoleObject* master, const std::string& name, const std::string& surface, float scale,
                                bool createModel, OnObjectLoadFinish callBack) {
  (void)name;
  RoleObjectPool* pool = RoleObjectPool::Instance.get();
  // Null both without a pool and when the pool hands out a role of another type.
  auto* pet = pool ? dynamic_cast<PetObject*>(&pool->GetPet()->RoleComponent()) : nullptr;
  if (!pet) {
    LogManager::LogError("PetObject.CreatePet: no role pool hands out pets");
    return nullptr;
  }
  // Surface and scale come before `CreateModel`, which reads both.
  pet->surfacePath = surface;
  pet->SetRoleScale(scale);
  if (createModel) pet->CreateModel(std::move(callBack));
  pet->SetMaster(master);
  return pet;
}

void PetObject::SetSurfaceAndScale(const std::string& surface, float scale) {
  surfacePath = surface;
  SetRoleScale(scale);
}

void PetObject::CreateModel(OnObjectLoadFinish callBack) {
  IsModelCeate = true;
  IsCountLimitResObj = true;
  IsImportant = false;
  IsLoadNow = false;
  const float scale = RoleScale();
  transform()->set_localScale(Vector3(scale, scale, scale));
  // The load may finish after the pet is gone, so the callback holds a reference it can test
  // rather than `this`.
  engine::Ref<PetObject> self(this);
  LoadSurface(surfacePath, [self, callBack](engine::GameObject* loaded) {
    PetObject* pet = self.get();
    if (!pet) return;
    pet->BaseObject::PlayAnim(kRest, 1, kStand, engine::WrapMode::Loop);
    // The rest clip is requested even when nothing was loaded, but the caller hears only of a
    // loaded object.
    if (loaded && callBack) callBack(loaded);
  });
  IsPlayer = true;
  CreateHeadName();
  // Counting from now makes the first spoken line wait a full interval.
  mTalkCheckTime = Now();
  bFollowing = bMoving = bFlying = false;
}

void PetObject::SetMaster(RoleObject* newMaster) {
  master = newMaster;
  bFollowing = bMoving = bFlying = false;
  if (!newMaster) return;
  const Quaternion rotation = newMaster->transform()->rotation();
  transform()->set_rotation(rotation);
  // `UpdateMaster` measures the master's travel from this point, which a chase does not move.
  masterPos = newMaster->transform()->position();
  // Rotation times the z axis is the master's forward direction, so subtracting it puts the pet
  // behind him: a master at z = 10 facing +z gets his pet at z = 10 - BORNLEN, on the ground.
  transform()->set_position(Ground(masterPos - rotation * Vector3(0, 0, 1) * BORNLEN));
}

Vector3 PetObject::Ground(Vector3 p) {
  const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance();
  return map ? map->GetHeight(p) : p;
}

// --- Each frame ------------------------------------------------------------------------------

void PetObject::Update() {
  if (!IsModelCeate) return;
  // A step that throws ends this frame's remaining steps, but the next frame tries them again.
  try {
    BaseObject::Update();
    if (!master) return;
    IsInScreen = true;
    // The decision comes before the movement steps, so a chase begun here already moves the pet in
    // the same frame.
    UpdateMaster();
    UpdateMove();
    UpdateFly();
    UpdatePlay();
    UpdateTalk();
  } catch (const std::exception& e) {
    LogManager::LogError(e.what());
  } catch (...) {
    LogManager::LogError("PetObject: a step failed with an exception that carries no text");
  }
}

void PetObject::UpdateMaster() {
  RoleObject* m = master.get();
  // A hidden master starts no new chase, though one already under way goes on in `UpdateMove`.
  if (m->IsHide) return;
  const Vector3 at = transform()->position();
  const Vector3 masterAt = m->transform()->position();
  const float flen = GroundDistance(at, masterAt);
  const float half = m->BodyHeight() * 0.5f;
  const float since = Now() - fLastCheckTime;
  // Beyond MAXLEN the pet follows at once; between MINLEN and MAXLEN it waits until CHECKTIME has
  // passed since the last chase or jump.
  bool follow = flen > MAXLEN || (flen > MINLEN && since > CHECKTIME);
  if (!follow && bFly) {
    // A flying pet aims at the middle of the master's body, so a height gap alone can also start a
    // chase.
    const float dy = std::fabs(masterAt.y + half - at.y);
    follow = dy > MAXFLYLEN || (dy > MINFLYLEN && since > CHECKTIME);
  }
  if (follow) {
    // A running move goes on while the master stays near where it was when the pet was placed.
    if ((masterAt - masterPos).magnitude() < RECACULATELEN && bMoving) return;
    if (flen > RELOADLENGTH) {
      transform()->set_position(masterAt);
      transform()->set_rotation(m->transform()->rotation());
      ++JumpCount;
    } else {
      bFollowing = true;
      ++FollowCount;
      resetCurSpeed(flen);
      // Passing MINLEN as the stopping distance ends the chase at the edge of the zone where
      // following begins, not on top of the master.
      MoveTo(masterAt, runSpeed, MINLEN);
      if (bFly) FlyTo(masterAt.y + half);
    }
    fLastCheckTime = Now();
  }
  if (m->gameObject()->destroyMarked()) engine::Object::Destroy(gameObject());
}

void PetObject::resetCurSpeed(float flen) {
  RoleObject* m = master.get();
  // Speed grows with the gap: 10 away from a master moving at 4 gives 10 * 0.15 * 4 = 6, while 1
  // away gives 0.6, raised to 1. Without a master it is 1.
  runSpeed = std::max(1.0f, flen * 0.15f * (m ? m->MoveSpeed() : 0));
}

void PetObject::MoveTo(Vector3 target, float spd, float mincheck) {
  // Returns before any state changes, so a wander whose random point is too close stays armed and
  // draws another point next frame.
  if ((transform()->position() - target).magnitude() <= kArrived) return;
  bMoving = true;
  targetPos = target;
  runSpeed = spd;
  fMinMoveCheck = mincheck;
  // A chase decided again while the run clip plays only changes its speed, as playing it again
  // would, without a new play request each frame.
  const float clipSpeed = bChangePlaySpeed ? spd : 1;
  if (CurAnimName == kRun && IsPlaying(kRun)) SetAnimSpeed(kRun, clipSpeed);
  else BaseObject::PlayAnim(kRun, clipSpeed, kStand, engine::WrapMode::Loop);
  // Stops the wander timer while the pet moves; `StopMove` arms it again.
  bTryPlaying = false;
}

void PetObject::UpdateMove() {
  if (!bMoving) return;
  RoleObject* m = master.get();
  // A chase aims at the master anew each frame, while a wander keeps the point it was given.
  // `Update` has checked that there is a master.
  if (bFollowing) targetPos = m->transform()->position();
  const Vector3 at = transform()->position();
  Vector3 v = targetPos - at;
  v.y = 0;
  const float flen = v.magnitude();
  if (bFollowing) resetCurSpeed(flen);
  const float step = runSpeed * engine::Time::deltaTime();
  // Moves only while the pet is outside the stopping distance and this frame's step falls short of
  // the target. At speed 6 and 0.05 s a step is 0.3, so with 0.25 left the pet stops where it
  // stands instead of overshooting.
  if (flen > fMinMoveCheck && v.sqrMagnitude() > step * step) {
    if (bChangePlaySpeed) SetAnimSpeed(kRun, runSpeed);
    v = v.normalized();
    Vector3 next = at + v * step;
    // A walking pet takes the map's height at each step; a flying one keeps its own, which
    // `UpdateFly` changes.
    if (!bFly) next = Ground(next);
    transform()->set_position(next);
    transform()->set_rotation(Quaternion::LookRotation(Vector3(v.x, 0, v.z)));
  } else {
    StopMove();
  }
}

// Also starts the rest period: the time stamp and `bTryPlaying` together let `UpdatePlay` begin a
// wander later.
void PetObject::StopMove() {
  bMoving = false;
  BaseObject::PlayAnim(kRest, 1, kStand, engine::WrapMode::Loop);
  fPlayCheckTime = Now();
  bTryPlaying = true;
  bFollowing = false;
}

void PetObject::FlyTo(float height) {
  const float gap = height - transform()->position().y;
  if (std::fabs(gap) <= kArrived) return;
  bFlying = true;
  // Signed and fixed at the start, so it works for climbing and sinking alike: a gap of 3 gives 6
  // units a second, about half a second of flight.
  flyupSpeed = gap * 2;
  targetHeight = height;
}

void PetObject::UpdateFly() {
  if (!bFlying) return;
  Vector3 at = transform()->position();
  const float gap = std::fabs(targetHeight - at.y);
  if (gap <= kArrived) {
    bFlying = false;
    return;
  }
  at.y = gap > kFlySnap ? targetHeight : at.y + flyupSpeed * engine::Time::deltaTime();
  transform()->set_position(at);
}

void PetObject::UpdatePlay() {
  if (!bTryPlaying || Now() - fPlayCheckTime <= kWanderPause) return;
  // The random point also has a height, but `UpdateMove` flattens the direction, so only its
  // ground part steers the pet.
  const Vector3 around = engine::Random::Shared().insideUnitSphere() * kWanderRadius;
  MoveTo(master->transform()->position() + around, 1, 0);
}

// The main player's beast says a line every 30 s while the guard bubbles are on. Anything but text
// or nil from the scripts is refused: no bubble, and the next attempt comes 30 s later.
void PetObject::UpdateTalk() {
  if (!master->IsMainPlayer || !RolesPorts::Settings().ShowGuardBubble()) return;
  if (Now() - mTalkCheckTime <= kTalkSeconds) return;
  // Stamped before the host is looked up or called, so a missing host, a nil or a failure also
  // waits a full interval instead of asking again each frame.
  mTalkCheckTime = Now();
  IsInScreen = true;
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return;
  std::optional<lua::Results> results;
  try {
    results = lua->CallFunction(kTalkFunction);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string(kTalkFunction) + " failed: " + e.what());
    return;
  }
  if (!results || results->empty() || (*results)[0].IsNil()) return;
  const std::string* key = (*results)[0].As<std::string>();
  if (!key) {
    LogManager::LogError(std::string(kTalkFunction) + " answered a " + engine::VariantKindName((*results)[0].kind()) +
                         " where a text key belongs");
    return;
  }
  // The scripts answer with a text key, which is translated here; without a head name the line is
  // dropped.
  if (engine::Component* headName = HeadNameObj.get())
    RolesPorts::HeadNames().ShowBubbleTextEmotion(*headName, UITools::GetString(*key), kBubbleSeconds);
}

// --- Reuse -----------------------------------------------------------------------------------

void PetObject::ReInit() {
  // The base goes first, so the pet's own defaults are the last values written.
  RoleObject::ReInit();
  ResetPetFields();
}

void PetObject::ResetPetFields() {
  master = nullptr;
  masterPos = targetPos = Vector3(0, 0, 0);
  // Clearing `IsModelCeate` keeps `Update` idle until `CreateModel` runs again for the next user.
  bMoving = bFlying = bTryPlaying = bFly = bFollowing = IsModelCeate = false;
  runSpeed = 2;
  bChangePlaySpeed = true;
  flyupSpeed = 2;
  targetHeight = fLastCheckTime = fPlayCheckTime = fMinMoveCheck = mTalkCheckTime = 0;
  surfacePath.clear();
  FollowCount = JumpCount = 0;
}

void ReflectPetObject() {
  using P = PetObject;
  // Scripts may read the two counters but not set them. The cast on `StopMove` selects the
  // overload without arguments.
  engine::Reflect<P>()
      .Field("master", &P::master)
      .Field("masterPos", &P::masterPos)
      .Field("bMoving", &P::bMoving)
      .Field("bFlying", &P::bFlying)
      .Field("bTryPlaying", &P::bTryPlaying)
      .Field("targetPos", &P::targetPos)
      .Field("runSpeed", &P::runSpeed)
      .Field("bChangePlaySpeed", &P::bChangePlaySpeed)
      .Field("bFly", &P::bFly)
      .Field("flyupSpeed", &P::flyupSpeed)
      .Field("targetHeight", &P::targetHeight)
      .Field("fLastCheckTime", &P::fLastCheckTime)
      .Field("fPlayCheckTime", &P::fPlayCheckTime)
      .Field("fMinMoveCheck", &P::fMinMoveCheck)
      .Field("bFollowing", &P::bFollowing)
      .Field("mTalkCheckTime", &P::mTalkCheckTime)
      .Field("surfacePath", &P::surfacePath)
      .Field("IsModelCeate", &P::IsModelCeate)
      .Field("FollowCount", &P::FollowCount, engine::LuaRead)
      .Field("JumpCount", &P::JumpCount, engine::LuaRead)
      .Static("CreatePet", &P::CreatePet)
      .Method("SetSurfaceAndScale", &P::SetSurfaceAndScale)
      .Method("CreateModel", &P::CreateModel)
      .Method("SetMaster", &P::SetMaster)
      .Method("MoveTo", &P::MoveTo)
      .Method("FlyTo", &P::FlyTo)
      .Method("StopMove", static_cast<void (P::*)()>(&P::StopMove))
      .Method("StopFly", &P::StopFly)
      .Method("resetCurSpeed", &P::resetCurSpeed);
}
