#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/render/Material.h"

namespace engine {
class Material;
class RenderTexture;
class Texture;
}  // namespace engine

// The full-screen effects the image-effect controller runs in its post-processing hook. Each is a
// plain object owned by the controller; each constructor makes its object the class's `Instance`
// for the run, so the last one made is the one in use. Every draw step draws into the source
// image in place and gives back every temporary it took before it returns.

// Sizes the effects take their images at: the screen, its integer halves and quarters.
struct ScreenSize {
  int width = 0, height = 0;
  static ScreenSize Current();
  ScreenSize Half() const { return {width / 2, height / 2}; }
  ScreenSize Quarter() const { return {width / 4, height / 4}; }
};

// Fade value of a blur begun at `begin` and ended at `end` (+F while it is on), `length` seconds
// in and out.
float BlurFade(float now, float begin, float end, float length);

// Destroys what `r` holds (at the end of the frame) and clears it.
template <class T>
void DestroyRef(engine::Ref<T>& r) {
  if (r.get()) engine::Object::Destroy(r.get());
  r = nullptr;
}

// A load's result as a texture for a "_MaskTex" slot, when the material has one.
void SetMaskTexture(engine::Material* material, engine::Object* asset);

// Half-resolution depth of field: a two-pass blur of the frame mixed back by depth.
class DepthOfField {
 public:
  static inline engine::PerEngine<DepthOfField*> Instance;
  static constexpr const char* kDofShader = "Hidden/Dof";
  static constexpr const char* kBlurShader = "Hidden/Blur";

  DepthOfField();
  ~DepthOfField();
  void Draw(engine::RenderTexture* source);
  void Clear();

  engine::Ref<engine::Material> matDof, matBlur;
};

// Tone mapping on the frame's adapted average luminance, with a glow of its bright parts.
class HDR {
 public:
  static inline engine::PerEngine<HDR*> Instance;
  static constexpr float Key = 0.1f;

  HDR();
  ~HDR();
  // Always releases first; switched on, it makes its materials and the adaptation image.
  void SetActive(bool active);
  void Draw(engine::RenderTexture* source);
  void Clear();

  engine::Ref<engine::Material> matDownSampler, matToneMap, matMask, matBlur, matLumave;
  // 1 x 1, half-float: the adapted luminance carried from frame to frame while HDR stays on.
  engine::RenderTexture* lumaveRT = nullptr;
};

// The 2 s transition that covers a change between two maps of one scene file.
class BitPlaneChange {
 public:
  static inline engine::PerEngine<BitPlaneChange*> Instance;
  static constexpr const char* maskTexturePath = "GUIResource/UITexture/PostProcessTextures/BitPlaneMask.png";

  BitPlaneChange();
  ~BitPlaneChange();
  engine::Material* material() const { return matBitplane.get(); }
  // Progress `t` runs from 0 to 1 over the transition.
  void Draw(engine::RenderTexture* source, float t);
  void Clear();

  engine::Ref<engine::Material> matBitplane;

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool maskRequested_ = false;
};

// The quarter-resolution blur the scene manager puts over the view around quest talks.
class QuestBlur {
 public:
  static inline engine::PerEngine<QuestBlur*> Instance;

  QuestBlur();
  ~QuestBlur();
  void Draw(engine::RenderTexture* source, float p, int32_t degree);

  engine::Ref<engine::Material> matQuestBlur;
};

// The blur outside a mask picture (the first-person aim's view).
class MaskBlur {
 public:
  static inline engine::PerEngine<MaskBlur*> Instance;

  MaskBlur();
  ~MaskBlur();
  // Swaps the mask picture: the old one is released, the new one loaded. Each load carries a
  // ticket, so one that arrives after a later change gives its picture back and sets nothing.
  void SetMaskTexture(const std::string& path);
  void Draw(engine::RenderTexture* source, float p);

  engine::Ref<engine::Material> material;
  std::string maskTexturePath;
  int32_t LoadCount = 0;

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
