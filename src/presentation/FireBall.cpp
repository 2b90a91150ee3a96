/*
 * Moves a projectile from its start to a target node, holds it there for a stay time, then cleans
 * up. A shared base stores the flight's parameters and poses the object; an effect and a sound
 * build on it, and each Update tries Fly, then Stay, then End. Init must run first, with the
 * object already at its start position, because that position and the current time are recorded
 * there. A target that disappears ends both flight and stay at once.
 */
#include "presentation/FireBall.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "presentation/EffectManager.h"
#include "presentation/PresentationModule.h"
#include "roles/RoleObject.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

// Shorter than this, a bent path has no direction to bend about.
constexpr float kMinCurveDistance = 1e-4f;

// False for a null role too, so the caller covers a vanished attacker with the same test.
bool Loading(const RoleObject* role) { return role && role->IsLoading != BaseObject::LoadingType::None; }

}  // namespace

// ---- the flight ----

void EffectFlight::InitCurve(float r, float a) {
  Curve = true;
  CurveRadius = r;
  CurveAngle = -a;
}

void EffectFlight::Begin(float time, float staytime, engine::Transform* target, RoleObject* attrole,
                         RoleObject* targetrole, bool add, bool ispos) {
  FlyTime = time;
  StayTime = staytime;
  Target = target;
  AttackRole = attrole;
  TargetRole = targetrole;
  AddSpeed = add;
  isTargetPosition = ispos;
  StartTime = engine::Time::time();
  StartPos = transform()->position();
}

// With easing, the first 60 % of the time runs at speed 5/7 and covers 3/7 of the way. Speed then
// rises linearly to 15/7, and the distance is the mean speed times the time since: at 0.8 that is
// 0.2 * 15/7 / 2 + 3/7, about 0.64, and at 1 exactly 1.
float EffectFlight::Progress(float f, bool addSpeed) {
  if (!addSpeed) return f;
  constexpr float kSlow = 5.0f / 7, kFast = 15.0f / 7, kCovered = 3.0f / 7;
  if (f <= 0.6f) return f * kSlow;
  const float g = f - 0.6f;
  const float v = engine::Mathf::Lerp(kSlow, kFast, g / 0.4f);
  return g * (v + kSlow) * 0.5f + kCovered;
}

void EffectFlight::Pose(const Vector3& start, const Vector3& target, float f, bool curve, float radius, float angle,
                        Vector3& position, Quaternion& rotation) {
  const Vector3 p = Vector3::Lerp(start, target, f);
  const Vector3 d = target - start;
  const float m = d.magnitude();
  if (!curve || !(m > kMinCurveDistance)) {
    position = p;
    const Vector3 look = target - p;
    // On the target there is no direction left to look in, so the caller's rotation stays.
    if (look.sqrMagnitude() > 0) rotation = Quaternion::LookRotation(look);
    return;
  }
  const Vector3 n = d / m;
  const Vector3 side = Quaternion::AngleAxis(angle, n) * Vector3::up();
  const float half = 2 * std::fabs(f - 0.5f);
  // A parabola, 0 at both ends and 1 halfway. Over a distance of 10 with radius 0.5 the path
  // bulges by 2.5 at the middle and 1.875 at a quarter.
  const float bump = 1 - half * half;
  position = p + side * (m * radius * bump * 0.5f);
  // The tilt is 90 degrees times the radius at either end and 0 at the middle, where its sign
  // turns.
  float tilt = engine::Mathf::Acos(engine::Mathf::Clamp(bump, -1.0f, 1.0f)) * 57.29578f * radius;
  if (f > 0.5f) tilt = -tilt;
  rotation = Quaternion::AngleAxis(tilt, Vector3::Cross(n, side)) * Quaternion::LookRotation(n, Vector3::up());
}

bool EffectFlight::Fly(float now) {
  engine::Transform* target = Target.get();
  if (!target || now > StartTime + FlyTime) return false;
  // A zero flight time would divide by zero; it counts as arrived.
  const float share = FlyTime > 0 ? (now - StartTime) / FlyTime : 1;
  const float f = engine::Mathf::Clamp01(Progress(share, AddSpeed));
  Vector3 position;
  Quaternion rotation = transform()->rotation();
  // Lerping from the fixed start to the target's present position lets the path follow a moving
  // target.
  Pose(StartPos, target->position(), f, Curve, CurveRadius, CurveAngle, position, rotation);
  transform()->set_position(position);
  transform()->set_rotation(rotation);
  return true;
}

bool EffectFlight::Stay(float now) {
  engine::Transform* target = Target.get();
  // The stay is timed from the planned arrival, not from the first frame after it.
  if (!target || !(now < StartTime + FlyTime + StayTime)) return false;
  transform()->set_position(target->position());
  return true;
}

void EffectFlight::DestroyTargetNode() {
  if (engine::Transform* target = Target.get()) engine::Object::Destroy(target->gameObject());
  Target = nullptr;
}

// ---- the effect projectile ----

void FireBall::Init(float time, float staytime, engine::Transform* target, RoleObject* attrole, RoleObject* targetrole,
                    std::shared_ptr<const RoleActionRow> tab, bool nohit, bool add, bool ispos, bool grab,
                    bool force, bool bloom, const std::string& path, int32_t count) {
  (void)count;
  Begin(time, staytime, target, attrole, targetrole, add, ispos);
  HitAction = std::move(tab);
  NoHit = nohit;
  PlayAction = false;
  IsGrab = grab;
  IsForce = force;
  IsBloom = bloom;
  LoadPath = path;
  ended_ = false;
}

void FireBall::Update() {
  if (ended_) return;
  const float now = engine::Time::time();
  if (Fly(now)) return;
  // Runs before Stay so that a flight without stay time still hits.
  Hit();
  if (Stay(now)) return;
  End();
}

void FireBall::Hit() {
  if (NoHit || PlayAction) return;
  RoleObject* attacker = AttackRole.get();
  // PlayAction remains false here, so each further frame of the stay tries again.
  if (!Loading(attacker) || !attacker->ActionPlayer) return;
  PlayAction = true;
  ++Record.value().hits;
  attacker->ActionPlayer->PlayAction(HitAction, RoleActionPlayer::FireBallHit, TargetRole.get(),
                                     transform()->position());
}

void FireBall::End() {
  ended_ = true;
  // The marker of a ground target goes with every flight, one without a hit too.
  if (isTargetPosition) DestroyTargetNode();
  engine::GameObject* instance = gameObject();
  instance->SetActive(false);
  EffectManager* pool = EffectManager::Instance.get();
  if (!pool) {
    engine::Object::Destroy(instance);
    return;
  }
  if (!IsForce) --pool->effectCount;
  if (IsBloom) --pool->effectBloomCount;
  if (IsGrab) --pool->grabEffectCount;
  // The pool removes this component: nothing of it may be touched afterwards.
  const std::string path = LoadPath;
  ++Record.value().returned;
  // The path is a local copy because DeleteEffect takes a reference, and LoadPath goes with this
  // component.
  pool->DeleteEffect(path, instance);
}

// ---- the sound projectile ----

void AudioFireBall::Init(float time, float staytime, engine::Transform* target, RoleObject* attrole,
                         RoleObject* targetrole, bool add, bool ispos, const std::string& path) {
  Begin(time, staytime, target, attrole, targetrole, add, ispos);
  LoadPath = path;
  audio = gameObject()->GetComponent<engine::AudioSource>();
  if (engine::AudioSource* source = audio.get()) startVolume = source->volume;
  ended_ = false;
}

void AudioFireBall::Update() {
  if (ended_) return;
  const float now = engine::Time::time();
  if (Fly(now)) return;
  if (Stay(now)) {
    if (engine::AudioSource* source = audio.get()) {
      // With 2 s of flight and 4 s of stay, 3 s after the start the share is 0.25 and a volume of
      // 0.8 has dropped to 0.6.
      const float share = StayTime > 0 ? (now - StartTime - FlyTime) / StayTime : 1;
      source->volume = engine::Mathf::Lerp(startVolume, 0, share);
    }
    return;
  }
  End();
}

void AudioFireBall::End() {
  ended_ = true;
  // The temporary node of a ground target goes with the sound, as it does with the effect.
  if (isTargetPosition) DestroyTargetNode();
  engine::Object::Destroy(gameObject());
  // For a ground position the attacker gives the sound back, otherwise the target role does.
  RoleObject* owner = isTargetPosition ? AttackRole.get() : TargetRole.get();
  if (owner) owner->ReleaseActionRes(LoadPath);
}

void ReflectFireBall() {
  engine::Reflect<EffectFlight>();
  engine::Reflect<FireBall>();
  engine::Reflect<AudioFireBall>();
}
