#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector3.h"

// The state of one shake: `count` swings of `per` seconds between two local points, the first
// starting half-way (at the rest point), the last one half a swing back to rest.
struct ShakeSwings {
  int32_t shakeCount = 0;
  int32_t beleftCount = 0;
  float startTime = 0;
  float perStartTime = 0;
  float shakeTime = 0;
  float perShakeTime = 0;
  float shakeIntensity = 0;
  int32_t shakeMode = 0;
  engine::Vector3 startPoint{0, 0, 0};
  engine::Vector3 nextPoint{0, 0, 0};
  bool UpLeft = true;

  // Starts a shake at `now`; `fading` tells whether modes 1, 2 and 4 set points (ForwordAndBack
  // is one of the full shake's modes only).
  void Begin(int32_t count, float per, float power, int32_t mode, float now, bool withForwardAndBack);
  // Advances to `now`: false once the total time is over (the caller ends the shake); else the
  // offset from the rest point in `offset`.
  bool Step(float now, bool withForwardAndBack, engine::Vector3& offset);
  // True when a shake longer than count × per runs.
  bool Refuses(bool running, int32_t count, float per) const { return running && shakeTime > count * per; }
};

// Shakes the main camera's own object inside the follow pivot by moving its local position back
// and forth; each accepted shake gets an id, and only the latest can be stopped by it.
class CameraShake : public engine::Behaviour {
  MM_OBJECT(CameraShake, engine::Behaviour)
 public:
  enum class CameraShakeMode : int32_t { Horizontal = 1, vertical = 2, Random = 3, ForwordAndBack = 4 };
  static inline engine::PerEngine<engine::Ref<CameraShake>> Instance;


  // The id of the new shake, or −1 when a longer shake runs.
  int32_t Shake(int32_t count, float per, float power, CameraShakeMode mode);
  int32_t Shake_Lua(int32_t count, float per, float power, int32_t mode) {
    return Shake(count, per, power, static_cast<CameraShakeMode>(mode));
  }
  // Stops the shake at once when `id` is the latest; the camera goes back to its rest pose.
  void EndShake(int32_t id);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  ShakeSwings swings;
  int32_t lastShakeId = 0;
  // Shakes accepted on this engine so far (the run summary's figure).
  static inline engine::PerEngine<int32_t> Accepted;

 private:
  void Stop();
};

// A lighter shake without ids, which the cutscene's camera-shake action adds to the object it
// acts on. It shakes around the object's local position when the shake began and leaves the
// object where its last step put it.
class ShortCameraShake : public engine::Behaviour {
  MM_OBJECT(ShortCameraShake, engine::Behaviour)
 public:
  enum class CameraShakeMode : int32_t { Horizontal = 1, vertical = 2, Random = 3 };


  void Shake(int32_t count, float per, float power, CameraShakeMode mode);
  void EndShake(bool args);
  void Awake() override;
  void Update() override;

  ShakeSwings swings;
  engine::Vector3 normalPoint{0, 0, 0};
};
