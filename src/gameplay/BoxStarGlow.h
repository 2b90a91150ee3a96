#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class GameObject;
class Material;
class RenderTexture;
class Shader;
class SkinnedMeshRenderer;
}  // namespace engine

// The chest camera's glow: each render, the glowing meshes alone are drawn in one flat colour at
// an eighth of the screen by a camera of its own, blurred four times and added over the chest
// camera's image. Without meshes the image passes through unchanged.
class BoxStarGlow : public engine::Behaviour {
  MM_OBJECT(BoxStarGlow, engine::Behaviour)
 public:
  static constexpr int kDownscale = 8;
  static constexpr const char* kBlurShader = "Hidden/Blur";
  static constexpr const char* kAddShader = "Hidden/GlowAdd";
  static constexpr const char* kGlowShader = "Hidden/GlowCamera";

  BoxStarGlow() = default;

  // The meshes that glow; empty: none.
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> ShowObjects;
  engine::Ref<engine::GameObject> cameraobject;
  engine::Ref<engine::Camera> camera_;
  engine::Ref<engine::Material> matblur, matadd;
  engine::Ref<engine::Shader> onecolorshader;

  void SetShowObjects(const std::vector<engine::SkinnedMeshRenderer*>& renderers);
  bool HasShowObjects() const { return !ShowObjects.empty(); }

  void Awake() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  void OnDestroy() override;
};
