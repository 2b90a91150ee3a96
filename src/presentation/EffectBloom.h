#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"

namespace engine {
class Camera;
class Material;
class RenderTexture;
class Shader;
}  // namespace engine

// Effect bloom: the global "_EffectBloowPower" every effect shader may read, and the bloom pass,
// in which a camera of the effect layer alone renders the effects again with a replacement shader
// into a quarter-size image that is blurred and added over the frame.

// The bloom pass on `source` with `camera` (the effect camera), the replacement `shader` and the
// blur `matBlur`; nothing without any of them.
void RunBloomPass(engine::Camera* camera, engine::Shader* shader, engine::Material* matBlur, engine::RenderTexture* source);
// A disabled child camera of the main camera's object that sees only the effect layer; null
// without a main camera.
engine::Camera* MakeEffectCamera();

// The run-time object the image-effect controller switches; its power follows HDR.
class EffectBloom {
 public:
  static inline engine::PerEngine<EffectBloom*> Instance;
  // Looked up once and kept for the run.
  static inline engine::PerEngine<engine::Ref<engine::Shader>> effectShader;
  // Exists exactly while effect bloom is on.
  static inline engine::PerEngine<engine::Ref<engine::Material>> matBlur;
  static constexpr const char* kPowerProperty = "_EffectBloowPower";
  static constexpr float kPower = 1.5f;
  static constexpr float kHdrPower = 1.25f;

  EffectBloom();
  ~EffectBloom();
  // Always switches off first; on: the replacement shader, the blur, the published power and a
  // fresh effect camera.
  void SetActive(bool active);
  // 1.25 with HDR, else 1.5; published at once while bloom is on, else at the next switch-on.
  void SetPower(bool hdr);
  // The run-time pass: as the tool component's, but only while the effect pool counts live bloom
  // or role effects. The controller's hook has no step for it.
  void BloomPass(engine::RenderTexture* source);
  void Clear();

  engine::Ref<engine::Camera> effectCamera;
  float Power = kPower;
};

// The tool scenes' bloom: on a camera, it runs the bloom pass on every frame of that camera.
class EffectBloomEditor : public engine::Behaviour {
  MM_OBJECT(EffectBloomEditor, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<engine::Shader>> effectShader;
  static inline engine::PerEngine<engine::Ref<engine::Material>> matBlur;

  void Awake() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  void OnDestroy() override;

  engine::Ref<engine::Camera> effectCamera;
};

void ReflectEffectBloom();
