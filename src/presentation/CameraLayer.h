#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"

namespace engine {
class Material;
class RenderTexture;
}  // namespace engine

// Per-layer cull distances of its camera: how far each kind of scene content is drawn, scaled by
// the view-distance setting, with terrain, far trees and far buildings halved in crowded or
// low-detail areas. Roles, the near effects and the sky are never scaled.
class CameraLayer : public engine::Behaviour {
  MM_OBJECT(CameraLayer, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<CameraLayer>> Instance;


  float Sky = 1000, Water = 100, Terrain = 500, TreeFar = 200, TreeNear = 100;
  float BuildNear = 50, BuildFar = 300, BuildVeryFar = 1000, BuildRealTime = 300;
  float EffectNear = 50, EffectFar = 300, Effect = 50;
  float Player = 50, Monster = 50, Npc = 100;
  bool AreaIsLowDistance = false;
  bool PlayerCountIsLowDistance = false;
  float SystemSettingLowDistance = 1;

  void SetAreaLowDistance(bool low);
  void SetPlayerCountLowDistance(bool low);
  void SetSystemSettingLowDistance(float f);
  // Hands the distances to the camera (nothing without one).
  void Init();
  // Times the distances were handed to the camera.
  int32_t Applied = 0;

  void Awake() override {
    Instance = this;
    Init();
  }
  void OnDestroy() override;
};

// Turns its camera's picture grey while it is enabled.
class CCameraGray : public engine::Behaviour {
  MM_OBJECT(CCameraGray, engine::Behaviour)
 public:
  static constexpr const char* kShader = "Custom/CameraGray";
  engine::Ref<engine::Material> m_matGray;

  void Start() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  void OnDestroy() override;
};
