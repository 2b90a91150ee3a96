#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"

namespace engine {
class Camera;
class GameObject;
class RenderTexture;
}  // namespace engine

class BitPlaneChange;
class DepthOfField;
class EffectBloom;
class GodRay;
class HDR;
class InkEraser;
class MaskBlur;
class QuestBlur;

// All full-screen post-processing of the game view, on the main camera's object. It owns one of
// each full-screen effect and runs the active ones in a fixed order inside the camera's
// post-processing hook; it is enabled only while an effect needs it, so a frame without effects
// runs no hook at all.
class ImageEffectController : public engine::Behaviour {
  MM_OBJECT(ImageEffectController, engine::Behaviour)
 public:
  // Long ago (as a start or end time) and not yet (as an end time).
  static constexpr float F = std::numeric_limits<float>::max();
  static inline engine::PerEngine<engine::Ref<ImageEffectController>> Instance;
  // Fade-in and fade-out of both blurs, in seconds.
  static inline float BlurFadeTimeLength = 0.5f;
  // The bit-plane transition's length, and how long a blur is drawn after its end.
  static constexpr float kBitPlaneSeconds = 2;

  ImageEffectController();
  ~ImageEffectController() override;

  // Destroys the controller on `host` at once, if there is one, and adds a new one: every
  // switch off, disabled, no depth texture asked for.
  static ImageEffectController* Renew(engine::GameObject& host);

  bool GodRayActive() const { return godRayActive; }
  void set_GodRayActive(bool value);
  bool DofActive() const { return dofActive; }
  void set_DofActive(bool value);
  bool HdrActive() const { return hdrActive; }
  void set_HdrActive(bool value);
  bool EffectBloomActive() const { return effectBloomActive; }
  void set_EffectBloomActive(bool value);

  void BeginChangeBitPlane();
  void BeginQuestBlur(int32_t Degree);
  void EndQuestBlur();
  void BeginMaskBlur(const std::string& maskTexturePath);
  void EndMaskBlur();
  void BeginEndInkEraser(bool begin);
  void OnScreenSizeChange(int32_t width, int32_t height);

  void Awake() override;
  void LateUpdate() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  void OnDestroy() override;

  float BitPlaneChangeTime = -F;
  float QuestBlurStartTime = -F;
  float QuestBlurEndTime = -F;
  int32_t QuestBlurDegree = 2;
  bool OnBlur = false;
  float MaskBlurStartTime = -F;
  float MaskBlurEndTime = -F;

  std::unique_ptr<GodRay> godRay;
  std::unique_ptr<DepthOfField> depthOfField;
  std::unique_ptr<EffectBloom> effectBloom;
  std::unique_ptr<HDR> hdr;
  std::unique_ptr<BitPlaneChange> bitPlaneChange;
  std::unique_ptr<QuestBlur> questBlur;
  std::unique_ptr<MaskBlur> maskBlur;
  std::unique_ptr<InkEraser> inkEraser;

  // What the run's controllers did, for the run summary: hooks run, blits made inside them, game
  // seconds of frames that drew the quest blur, and begins and ends of the masked blur.
  struct RunCounts {
    int64_t hooks = 0;
    int64_t blits = 0;
    int64_t unbalancedHooks = 0;
    int64_t questBlurFrames = 0;
    float questBlurSeconds = 0;
    int32_t maskBlurBegun = 0;
    int32_t maskBlurEnded = 0;
  };
  static inline engine::PerEngine<RunCounts> Counts;

 private:
  // Enabled while any effect needs the hook; the depth texture only for the effects that read it.
  void ApplySwitchRule();
  bool NeedsHook(float now, bool strict) const;
  bool InkActive() const;
  engine::Camera* MainCamera() const;

  bool godRayActive = false;
  bool dofActive = false;
  bool hdrActive = false;
  bool effectBloomActive = false;
};
