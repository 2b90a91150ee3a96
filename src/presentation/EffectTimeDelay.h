#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

// Switches one part of an effect after a delay: shows or hides it, starts or stops its legacy
// emitter, plays or stops its legacy animation. Arming puts the part into its state before the
// switch; the switch fires once per arming. The effect pool re-arms it when it lends the instance
// again.
class EffectTimeDelay : public engine::Behaviour {
  MM_OBJECT(EffectTimeDelay, engine::Behaviour)
 public:
  enum class EffectTimeDelayMode : int32_t {
    None = 0,
    PartOn = 1,
    PartOff = 2,
    EmitterOn = 3,
    EmitterOff = 4,
    AnimationStart = 5,
    AnimationStop = 6,
  };

  EffectTimeDelayMode ModeSet = EffectTimeDelayMode::None;
  float timeDelay = 0;
  float startTime = 0;
  engine::Ref<engine::Transform> trans;
  bool IsPause = false;

  // Arms again from now.
  void Init();

  void Start() override;
  void Update() override;

 private:
  void Restart();
  void Switch();
  void ClearTrail();
};
