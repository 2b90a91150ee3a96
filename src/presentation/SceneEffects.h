#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
class Material;
class MeshRenderer;
class Transform;
}  // namespace engine
class RoleObject;

// An ice shell that stays opaque for `DelayTime`, then fades its (shared) material's "_Alpha" to 0
// over `disappearTime` and hides itself. It starts again each time it is shown.
class IceDisappear : public engine::Behaviour {
  MM_OBJECT(IceDisappear, engine::Behaviour)
 public:
  float disappearTime = 0.5f;
  float DelayTime = 2;
  float startTime = 0;
  engine::Ref<engine::Material> mtrl;

  void OnEnable() override;
  void Update() override;
};

// The guild-wage sphere's water: eases its level towards a target and places the water surface
// inside the sphere (or along authored curves); the water effects follow the level.
class GuildWageSphereEffCtrl : public engine::Behaviour {
  MM_OBJECT(GuildWageSphereEffCtrl, engine::Behaviour)
 public:
  engine::Ref<engine::Transform> waterSurfaceEff;
  engine::Ref<engine::Transform> waterLevel;
  engine::Ref<engine::GameObject> waterEffectGo;
  engine::Ref<engine::GameObject> waterEffectGo2;
  float offsetWaterLevel = 0;  // not read
  float offsetSurface = 0;     // not read
  engine::Vector3 surfaceScale{5, 5, 2};
  float lerpRate = 0.5f;
  engine::AnimationCurve m_ScaleCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  engine::AnimationCurve m_PositionCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  bool m_IsUpdateCurve = false;
  engine::Ref<engine::MeshRenderer> render;
  int32_t _count = 0;  // times the target was set through DestLevl
  float curLevel = 0;
  float destLevel = 0;
  bool isInit = false;
  float correctionValue = 0;

  // The target, clamped to [0, 1].
  void LerpWaterLevel(float rate);
  // Shows the water at `rate` at once (below 0.01 counts as empty, above 0.99 as full).
  void SetWaterLevel(float rate);
  float GetWaterLevel() const { return curLevel; }
  float DestLevl() const { return destLevel; }
  // The target as given, not clamped; counts the writes.
  void set_DestLevl(float level);

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  void UpdateEffects();
};

// Destroys its object once its particle systems have finished.
class DestroyTransform : public engine::Behaviour {
  MM_OBJECT(DestroyTransform, engine::Behaviour)
 public:
  float time = 0;
  // The longest play of the emitting particle systems below it; -1 when one loops.
  static float ParticleLength(engine::GameObject& go);
  void Start() override;
};

// Plays a looping animation and walks the role forward for 5 s, then puts it back where it
// started and removes itself.
class StepMove : public engine::Behaviour {
  MM_OBJECT(StepMove, engine::Behaviour)
 public:
  static constexpr float kSeconds = 5;
  engine::Ref<RoleObject> Ro;
  float MoveSpeed = 0;
  float startTime = 0;
  engine::Vector3 startPos{0, 0, 0};

  void Begin(const std::string& name, float movespeed, float step);
  void Update() override;

 private:
  bool begun_ = false;
};
