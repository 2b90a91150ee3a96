#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
class GameObject;
class Material;
class RenderTexture;
class Texture2D;
}  // namespace engine

namespace editors {

// God rays on the camera that carries it, for tool scenes: the sun, colour and strength are set
// on the component; the static shadow follows the main camera and is rendered again every frame
// the sun's ray meets the terrain. Without a sun the image passes unchanged.
class GodRayEditor : public engine::Behaviour {
  MM_OBJECT(GodRayEditor, engine::Behaviour)
 public:
  static constexpr float kSunRayLength = 10000;

  float lightDistance = 200;
  engine::Vector3 LightPos{520, 364.7f, 575};
  engine::Vector3 LightDirection{-0.57735026f, -0.57735026f, -0.57735026f};
  engine::Color LightColor{0.3f, 0.5f, 1, 1};
  float LightPower = 2;
  float LightScatter = 0.5f;
  float LightPerviousnessRate = 0.001f;
  float ShadowRange = 150;
  engine::Ref<engine::GameObject> Sun;

  engine::Ref<engine::RenderTexture> shadowRT, shadowAddRT;
  engine::Ref<engine::Texture2D> randomTex;
  engine::Ref<engine::Material> matShadow, matGodRay, matBlur;
  engine::Ref<engine::GameObject> shadowCamera;
  engine::Vector3 lastPosition{0, 0, 0}, lastDir{0, 0, 0};
  float cameraRoatationTime = 0;
  // Static-shadow renders so far.
  int staticShadowRenders = 0;

  void Awake() override;
  void OnDestroy() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

 private:
  // The sun's ray against the terrain; on a hit the static shadow around the main camera and the
  // light values.
  void RenderStaticShadow(engine::Camera& main);
};

}  // namespace editors
