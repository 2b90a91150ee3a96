/*
 * Gives a camera its cull distance for each layer and can draw its picture in grey. The setters of
 * CameraLayer each store one input and, if it changed, run Init, which rebuilds the whole table
 * from the fields. CCameraGray makes its material at Start and passes the picture through it.
 */
#include "presentation/CameraLayer.h"
#include "presentation/PresentationModule.h"
#include "engine/core/Reflect.h"

#include <array>
#include <cmath>

#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "resource/ResourceManager.h"


void CameraLayer::OnDestroy() {
  // A newer layer may have taken the slot already; it then stays.
  if (Instance.get() == this) Instance = nullptr;
}

void CameraLayer::SetAreaLowDistance(bool low) {
  if (low == AreaIsLowDistance) return;
  AreaIsLowDistance = low;
  Init();
}

void CameraLayer::SetPlayerCountLowDistance(bool low) {
  if (low == PlayerCountIsLowDistance) return;
  PlayerCountIsLowDistance = low;
  Init();
}

void CameraLayer::SetSystemSettingLowDistance(float f) {
  // Differences up to 0.001 count as no change and do not rebuild the table.
  if (std::fabs(f - SystemSettingLowDistance) <= 0.001f) return;
  SystemSettingLowDistance = f;
  Init();
}

void CameraLayer::Init() {
  engine::Camera* camera = gameObject()->GetComponent<engine::Camera>();
  if (!camera) return;
  const float s = SystemSettingLowDistance;
  // Halved once even when both flags are set: with s = 0.8 the terrain's 500 becomes 500 × 0.5 ×
  // 0.8 = 200.
  const float h = AreaIsLowDistance || PlayerCountIsLowDistance ? 0.5f : 1;
  using L = ConstDefine::Layer;
  std::array<float, 32> d{};
  // Layer numbers outside 0 to 31 are skipped, so they cannot write past the array; layers not set
  // below keep 0.
  auto set = [&d](int32_t layer, float distance) {
    if (layer >= 0 && layer < 32) d[static_cast<std::size_t>(layer)] = distance;
  };
  set(L::Water, Water * s);
  set(L::Terrain, Terrain * h * s);
  set(L::TreeFar, TreeFar * h * s);
  set(L::TreeNear, TreeNear * s);
  set(L::BuildNear, BuildNear * s);
  set(L::BuildFar, BuildFar * h * s);
  set(L::BuildVeryFar, BuildVeryFar * s);
  set(L::Player, Player);
  set(L::Monster, Monster);
  set(L::Npc, Npc);
  set(L::EffectNear, EffectNear * s);
  set(L::EffectFar, EffectFar * s);
  set(L::Effect, Effect);
  set(L::EffectBlend, Effect);
  set(L::Sky, Sky);
  set(L::RealTimeLight, BuildRealTime * s);
  camera->layerCullDistances = d;
  ++Applied;
}

void CCameraGray::Start() {
  m_matGray = engine::Object::New<engine::Material>(ResourceManager::FindShader(kShader));
}

void CCameraGray::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  engine::Graphics::Blit(source, destination, m_matGray.get());
}

void CCameraGray::OnDestroy() { m_matGray = nullptr; }

void ReflectCameraLayer() {
  engine::Reflect<CameraLayer>();
  engine::Reflect<CCameraGray>();
}
