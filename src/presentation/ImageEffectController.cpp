/*
 * Decides when the post-processing hook must run and, inside it, draws the active effects one
 * after another on the source image before copying it out. The shared state is a set of switches
 * and start and end times: setters and Begin or End calls change them and bring the component's
 * enabled state in line, and LateUpdate disables it once nothing needs the hook. An end time of F
 * marks a blur still running.
 */
#include "presentation/SceneVisuals.h"
#include "presentation/ImageEffectController.h"

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderTexture.h"
#include "presentation/EffectBloom.h"
#include "presentation/FullScreenEffects.h"
#include "presentation/GodRay.h"
#include "presentation/InkEraser.h"
#include "scene/SceneManager.h"

namespace {

float Now() { return engine::Time::time(); }

}  // namespace

ImageEffectController::ImageEffectController() = default;
ImageEffectController::~ImageEffectController() = default;

ImageEffectController* ImageEffectController::Renew(engine::GameObject& host) {
  if (auto* old = host.GetComponent<ImageEffectController>()) engine::Object::DestroyImmediate(old);
  return host.AddComponent<ImageEffectController>();
}

void ImageEffectController::Awake() {
  Instance = this;
  godRay = std::make_unique<GodRay>();
  depthOfField = std::make_unique<DepthOfField>();
  effectBloom = std::make_unique<EffectBloom>();
  hdr = std::make_unique<HDR>();
  bitPlaneChange = std::make_unique<BitPlaneChange>();
  questBlur = std::make_unique<QuestBlur>();
  maskBlur = std::make_unique<MaskBlur>();
  inkEraser = std::make_unique<InkEraser>();
  // The screen grab lives beside the controller; a renewed controller finds it there.
  if (!gameObject()->GetComponent<Distortion>()) gameObject()->AddComponent<Distortion>();
  ApplySwitchRule();
}

void ImageEffectController::OnDestroy() {
  // God rays, depth of field, HDR and the bit plane give their resources back; effect bloom stays
  // as it is (its camera goes with the main camera's object).
  if (godRay) godRay->Clear();
  if (depthOfField) depthOfField->Clear();
  if (hdr) hdr->Clear();
  if (bitPlaneChange) bitPlaneChange->Clear();
  // A newer controller may hold the slot by now, and its entry must stay.
  if (Instance.get() == this) Instance = nullptr;
}

engine::Camera* ImageEffectController::MainCamera() const {
  if (auto* own = gameObject()->GetComponent<engine::Camera>()) return own;
  return engine::Camera::main();
}

bool ImageEffectController::InkActive() const { return inkEraser && inkEraser->IsActive(); }

bool ImageEffectController::NeedsHook(float now, bool strict) const {
  if (godRayActive || dofActive || hdrActive || effectBloomActive || InkActive()) return true;
  // Adding seconds to F or -F changes nothing in float, so a running blur counts as unfinished and
  // one never begun as over.
  const float ends[] = {BitPlaneChangeTime + kBitPlaneSeconds, QuestBlurEndTime + BlurFadeTimeLength,
                        MaskBlurEndTime + BlurFadeTimeLength};
  // The two tests differ only at the very moment of an end: for a blur ended at 10 s with a 0.5 s
  // fade, strict says over at 10.5 and the other still needed.
  for (float end : ends)
    if (strict ? now < end : now <= end) return true;
  return false;
}

void ImageEffectController::ApplySwitchRule() {
  set_enabled(NeedsHook(Now(), true));
  // Replaces the camera's mode outright on each call. HDR, the timed effects and the ink eraser
  // ask for no depth.
  if (engine::Camera* camera = MainCamera())
    camera->depthTextureMode = godRayActive || dofActive || effectBloomActive ? engine::DepthTextureMode::Depth
                                                                               : engine::DepthTextureMode::None;
}

void ImageEffectController::LateUpdate() {
  // Off only once every timed effect is strictly over.
  if (!NeedsHook(Now(), false)) set_enabled(false);
}

void ImageEffectController::set_GodRayActive(bool value) {
  godRayActive = value;
  // SetActive rebuilds even when the value is unchanged, so setting true twice makes all resources
  // again and restarts the gathered light.
  if (godRay) godRay->SetActive(value);
  ApplySwitchRule();
}

void ImageEffectController::set_DofActive(bool value) {
  dofActive = value;
  ApplySwitchRule();
}

void ImageEffectController::set_HdrActive(bool value) {
  hdrActive = value;
  if (hdr) hdr->SetActive(value);
  if (effectBloom) effectBloom->SetPower(value);
  // Every role picks its shader variants again, with or without "Hdr".
  if (SceneManager* scene = SceneManager::Instance.get()) scene->ChangeRoleMaterial();
  ApplySwitchRule();
}

void ImageEffectController::set_EffectBloomActive(bool value) {
  effectBloomActive = value;
  if (effectBloom) effectBloom->SetActive(value);
  ApplySwitchRule();
}

void ImageEffectController::BeginChangeBitPlane() {
  // A call during a transition starts it again from 0. The new time alone makes NeedsHook true for
  // 2 s, so enabling directly is enough.
  BitPlaneChangeTime = Now();
  set_enabled(true);
}

void ImageEffectController::BeginQuestBlur(int32_t Degree) {
  // A second begin keeps the first one's start time and degree. Once ended, a blur can begin again
  // even during its fade-out, as OnBlur is already false.
  if (OnBlur) return;
  OnBlur = true;
  QuestBlurStartTime = Now();
  QuestBlurEndTime = F;
  QuestBlurDegree = Degree;
  ApplySwitchRule();
}

void ImageEffectController::EndQuestBlur() {
  if (!OnBlur) return;
  OnBlur = false;
  QuestBlurEndTime = Now();
  ApplySwitchRule();
}

void ImageEffectController::BeginMaskBlur(const std::string& maskTexturePath) {
  // There is no guard as in the quest blur: another begin restarts the time, swaps the picture and
  // counts again, so begins can outnumber ends.
  MaskBlurStartTime = Now();
  MaskBlurEndTime = F;
  if (maskBlur) maskBlur->SetMaskTexture(maskTexturePath);
  ++Counts.value().maskBlurBegun;
  ApplySwitchRule();
}

void ImageEffectController::EndMaskBlur() {
  // Only a running blur has F here; before the first begin it is -F and after an end a real time,
  // so repeated ends neither move the time nor count.
  if (MaskBlurEndTime != F) return;
  MaskBlurEndTime = Now();
  ++Counts.value().maskBlurEnded;
  ApplySwitchRule();
}

void ImageEffectController::BeginEndInkEraser(bool begin) {
  if (!inkEraser) return;
  if (begin) {
    inkEraser->Begin();
    set_enabled(true);
  } else {
    // The component is not disabled here; LateUpdate does that once the eraser reports inactive
    // and nothing else needs the hook.
    inkEraser->End();
  }
}

void ImageEffectController::OnScreenSizeChange(int32_t width, int32_t height) {
  if (godRay) godRay->OnScreenSizeChange(width, height);
}

void ImageEffectController::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  RunCounts& counts = Counts;
  const std::size_t blitsBefore = engine::CurrentRenderLog().blits.size();
  const int temporariesBefore = engine::RenderTexture::temporariesOut();
  const float now = Now();
  // The order matters: each effect draws into source, so a later one works on what the earlier
  // ones left.
  if (godRayActive && godRay) godRay->Draw(source);
  if (dofActive && depthOfField) depthOfField->Draw(source);
  if (hdrActive && hdr) hdr->Draw(source);
  // The factor 0.5 is 1 / kBitPlaneSeconds, so both must change together: begun at 10 s, the
  // progress is 0.5 at 11 s and stays below 1.
  if (now < BitPlaneChangeTime + kBitPlaneSeconds && bitPlaneChange)
    bitPlaneChange->Draw(source, (now - BitPlaneChangeTime) * 0.5f);
  if (now < QuestBlurEndTime + BlurFadeTimeLength && questBlur) {
    questBlur->Draw(source, BlurFade(now, QuestBlurStartTime, QuestBlurEndTime, BlurFadeTimeLength), QuestBlurDegree);
    ++counts.questBlurFrames;
    counts.questBlurSeconds += engine::Time::deltaTime();
  }
  if (maskBlur && now < MaskBlurEndTime + BlurFadeTimeLength)
    maskBlur->Draw(source, BlurFade(now, MaskBlurStartTime, MaskBlurEndTime, BlurFadeTimeLength));
  if (InkActive()) inkEraser->Draw(source);
  engine::Graphics::Blit(source, destination);
  ++counts.hooks;
  // Temporaries taken in the hook have to be given back in it; a different total at the end marks
  // a frame that broke this.
  if (engine::RenderTexture::temporariesOut() != temporariesBefore) ++counts.unbalancedHooks;
  counts.blits += static_cast<int64_t>(engine::CurrentRenderLog().blits.size() - blitsBefore);
}

void ReflectImageEffectController() {
  using C = ImageEffectController;
  // Prop entries go through the setters and so apply the switch rule. Writing a Field such as
  // QuestBlurEndTime sets only the value and does not enable the hook; the Begin methods do both.
  engine::Reflect<C>()
      .StaticProp("Instance", [] { return C::Instance.get(); }, [](C* c) { C::Instance = c; })
      .StaticField("BlurFadeTimeLength", &C::BlurFadeTimeLength)
      .Prop("GodRayActive", &C::GodRayActive, &C::set_GodRayActive)
      .Prop("DofActive", &C::DofActive, &C::set_DofActive)
      .Prop("HdrActive", &C::HdrActive, &C::set_HdrActive)
      .Prop("EffectBloomActive", &C::EffectBloomActive, &C::set_EffectBloomActive)
      .Field("OnBlur", &C::OnBlur)
      .Field("BitPlaneChangeTime", &C::BitPlaneChangeTime)
      .Field("QuestBlurStartTime", &C::QuestBlurStartTime)
      .Field("QuestBlurEndTime", &C::QuestBlurEndTime)
      .Field("QuestBlurDegree", &C::QuestBlurDegree)
      .Field("MaskBlurStartTime", &C::MaskBlurStartTime)
      .Field("MaskBlurEndTime", &C::MaskBlurEndTime)
      .Method("BeginChangeBitPlane", &C::BeginChangeBitPlane)
      .Method("BeginQuestBlur", &C::BeginQuestBlur)
      .Method("EndQuestBlur", &C::EndQuestBlur)
      .Method("BeginMaskBlur", &C::BeginMaskBlur)
      .Method("EndMaskBlur", &C::EndMaskBlur)
      .Method("BeginEndInkEraser", &C::BeginEndInkEraser)
      .Method("OnScreenSizeChange", &C::OnScreenSizeChange)
      .Method("OnRenderImage", &C::OnRenderImage);
}
