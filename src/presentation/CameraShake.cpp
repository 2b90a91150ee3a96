/*
 * Shakes an object by moving its local position back and forth, with swings that fade out except
 * in the random mode. Both components leave the timing to ShakeSwings: Begin sets the end points
 * and the clocks, then Step turns the current time into an offset on each Update until the total
 * time is over. Begin must come before the first Step, and each component passes the same
 * forward-and-back flag to both. The enabled flag doubles as the sign that a shake is running, and
 * Refuses is given it as such.
 */
#include "presentation/CameraShake.h"
#include "presentation/PresentationModule.h"
#include "engine/core/Reflect.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/sys/Random.h"

using engine::Vector3;

namespace {

// A random direction in the local x-y plane.
Vector3 RandomInPlane() {
  const float x = engine::Random::Range(-1.0f, 1.0f);
  const float y = engine::Random::Range(-1.0f, 1.0f);
  return Vector3(x, y, 0).normalized();
}

// The two ends of a swing of amplitude `a` for `mode`; false for a mode that sets no points.
bool SwingEnds(int32_t mode, float a, bool withForwardAndBack, Vector3& first, Vector3& second) {
  switch (mode) {
    case 1: first = Vector3::left() * a; second = Vector3::right() * a; return true;
    case 2: first = Vector3::up() * a; second = Vector3::down() * a; return true;
    case 3: first = RandomInPlane() * a; second = RandomInPlane() * a; return true;
    case 4:
      if (!withForwardAndBack) return false;
      first = Vector3::forward() * a;
      second = Vector3::back() * a;
      return true;
    default: return false;
  }
}

}  // namespace

void ShakeSwings::Begin(int32_t count, float per, float power, int32_t mode, float now, bool withForwardAndBack) {
  shakeCount = beleftCount = count;
  shakeMode = mode;
  shakeTime = count * per;
  perShakeTime = per;
  shakeIntensity = power;
  startTime = now;
  // Backdating the first swing by half its length makes the first offset the midpoint of the two
  // points. For left and right that is zero, so the shake starts without a jump.
  perStartTime = now - per / 2;
  UpLeft = true;
  SwingEnds(mode, power, withForwardAndBack, startPoint, nextPoint);
}

bool ShakeSwings::Step(float now, bool withForwardAndBack, Vector3& offset) {
  if (now - startTime > shakeTime) return false;
  if (now - perStartTime > perShakeTime) {
    startPoint = nextPoint;
    // With 4 swings of 0.2 s and power 1, the turns just after 0.1, 0.3 and 0.5 s aim at 0.75, 0.5
    // and 0.25. The turn after 0.7 s has half a swing left, so it aims at zero and halves the
    // swing time to arrive by 0.8 s.
    if (now - startTime > shakeTime - perShakeTime / 2) {
      nextPoint = Vector3::zero();
      perShakeTime /= 2;
    } else {
      --beleftCount;
      // The float factor comes first, so 1.0 * 3 / 4 gives 0.75 and not the 0 of an integer
      // division.
      const float a = shakeCount > 0 ? shakeIntensity * beleftCount / shakeCount : 0;
      Vector3 first, second;
      if (shakeMode == 3) {
        nextPoint = RandomInPlane() * shakeIntensity;
      } else if (SwingEnds(shakeMode, a, withForwardAndBack, first, second)) {
        nextPoint = UpLeft ? first : second;
      }
      UpLeft = !UpLeft;
    }
    // A turn noticed late delays the next one, but not the end, which is measured from startTime.
    perStartTime = now;
    offset = startPoint;
    return true;
  }
  offset = Vector3::LerpUnclamped(startPoint, nextPoint, (now - perStartTime) / perShakeTime);
  return true;
}

void CameraShake::Awake() {
  set_enabled(false);
  Instance = this;
}

int32_t CameraShake::Shake(int32_t count, float per, float power, CameraShakeMode mode) {
  // Total lengths are compared, not the time left: a new shake of equal or greater length replaces
  // the running one.
  if (swings.Refuses(enabled(), count, per)) return -1;
  const float now = engine::Time::time();
  set_enabled(true);
  transform()->set_localPosition(Vector3::zero());
  transform()->set_localRotation(engine::Quaternion::identity());
  swings.Begin(count, per, power, static_cast<int32_t>(mode), now, true);
  ++Accepted.value();
  return ++lastShakeId;
}

void CameraShake::Stop() {
  set_enabled(false);
  transform()->set_localPosition(Vector3::zero());
  transform()->set_localRotation(engine::Quaternion::identity());
}

void CameraShake::EndShake(int32_t id) {
  if (id == lastShakeId) Stop();
}

void CameraShake::Update() {
  Vector3 offset;
  if (!swings.Step(engine::Time::time(), true, offset)) {
    Stop();
    return;
  }
  transform()->set_localPosition(offset);
}

void CameraShake::OnDestroy() {
  // A later Awake may have put another object here, and that one must stay registered.
  if (Instance.get() == this) Instance = nullptr;
}

void ShortCameraShake::Awake() { set_enabled(false); }

void ShortCameraShake::Shake(int32_t count, float per, float power, CameraShakeMode mode) {
  if (swings.Refuses(enabled(), count, per)) return;
  set_enabled(true);
  // Read before the first step adds an offset, because Update adds each offset to this fixed
  // point.
  normalPoint = transform()->localPosition();
  swings.Begin(count, per, power, static_cast<int32_t>(mode), engine::Time::time(), false);
}

void ShortCameraShake::EndShake(bool args) {
  (void)args;
  set_enabled(false);
}

void ShortCameraShake::Update() {
  Vector3 offset;
  if (!swings.Step(engine::Time::time(), false, offset)) {
    set_enabled(false);
    return;
  }
  transform()->set_localPosition(normalPoint + offset);
}

void ReflectCameraShake() {
  using C = CameraShake;
  using M = C::CameraShakeMode;
  engine::Reflect<C>()
      .Enum<M>("CameraShakeMode", {{"Horizontal", M::Horizontal},
                                   {"vertical", M::vertical},
                                   {"Random", M::Random},
                                   {"ForwordAndBack", M::ForwordAndBack}})
      .StaticProp("Instance", [] { return C::Instance.get(); })
      .Method("Shake", [](C& c, int32_t count, float per, float power, M mode) { return c.Shake(count, per, power, mode); })
      .Method("Shake_Lua", &C::Shake_Lua)
      .Method("EndShake", &C::EndShake);
  using SC = ShortCameraShake;
  using SM = SC::CameraShakeMode;
  // Three modes only: this component passes false to Begin and Step, so mode 4 sets no points
  // here.
  engine::Reflect<SC>().Enum<SM>("CameraShakeMode",
                                 {{"Horizontal", SM::Horizontal}, {"vertical", SM::vertical}, {"Random", SM::Random}});
}
