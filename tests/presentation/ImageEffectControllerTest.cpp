/*
 * Checks the controller that owns the full-screen effects: when it switches itself on and off, how
 * timed effects fade and expire, and which blits a frame makes in which order. Tests start effects
 * directly or through the scene, UI and role ports, step the clock, and read the blits that the
 * controller's hook left in the render log. The effects share one enabled flag and one camera
 * depth mode, so an effect going off must not take away what another still needs. Blit records
 * belong to the frame just drawn and are read before the next step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ImageEffectTestSupport.h"
#include "core/ConstDefine.h"
#include "engine/math/Quaternion.h"
#include "presentation/CameraManager.h"
#include "presentation/EffectBloom.h"
#include "presentation/FullScreenEffects.h"
#include "presentation/GodRay.h"
#include "presentation/InkEraser.h"
#include "presentation/SceneVisuals.h"
#include "resource/ResourceTestSupport.h"
#include "roles/ModelObject.h"
#include "roles/RolesPorts.h"
#include "scene/SceneManager.h"
#include "scene/ScenePorts.h"
#include "ui/UiPorts.h"

namespace {

using fxtest::Blit;
using fxtest::ImageEffectTest;
using engine::DepthTextureMode;

// Cuts blits down to shader:pass strings, so that a whole sequence can be compared in one check
// and a mismatch prints readably.
std::vector<std::string> Keys(const std::vector<Blit>& blits) {
  std::vector<std::string> out;
  for (const Blit& b : blits) out.push_back(b.Key());
  return out;
}

using ImageEffectControllerTest = ImageEffectTest;

TEST_F(ImageEffectControllerTest, StartsOffAndEnablesOnlyWhileAnEffectNeedsItWithDepthOnlyForItsReaders) {
  EXPECT_EQ(ImageEffectController::Instance.get(), controller);
  EXPECT_FALSE(controller->enabled());
  EXPECT_EQ(camera->depthTextureMode, DepthTextureMode::None);
  EXPECT_NE(camera->gameObject()->GetComponent<Distortion>(), nullptr);  // the screen grab beside it
  Frame();
  EXPECT_TRUE(HookBlits().empty());  // a frame without effects runs no hook

  // A local copy, so that the lambdas capture the controller itself rather than the fixture.
  ImageEffectController* c = controller;
  const std::vector<std::pair<std::function<void(bool)>, DepthTextureMode>> cases = {
      {[c](bool on) { c->set_HdrActive(on); }, DepthTextureMode::None},
      {[c](bool on) { c->set_DofActive(on); }, DepthTextureMode::Depth},
      {[c](bool on) { c->set_GodRayActive(on); }, DepthTextureMode::Depth},
      {[c](bool on) { c->set_EffectBloomActive(on); }, DepthTextureMode::Depth}};
  // Each effect runs alone and is switched off before the next, so a depth mode seen here can only
  // come from that effect. No frame is stepped: the switches act at once. HDR is the one that asks
  // for no depth.
  for (const auto& [set, depth] : cases) {
    set(true);
    EXPECT_TRUE(controller->enabled());
    EXPECT_EQ(camera->depthTextureMode, depth);
    set(false);
    EXPECT_FALSE(controller->enabled());
    EXPECT_EQ(camera->depthTextureMode, DepthTextureMode::None);
  }
}

// The fade lasts 0.5 s each way. Ending at 0.2 does not cut the fade-in short: it climbs until
// 0.5, then the value drops onto the fade-out line counted from the end, (0.2 + 0.5 - now) / 0.5.
// So 0.499 gives 0.998, 0.501 gives 0.398, and past 0.7 nothing is drawn.
TEST_F(ImageEffectControllerTest, QuestBlurFadesInAndOutAndTheControllerStopsStrictlyAfterTheLastExpiry) {
  const double t0 = engine::Time::timeAsDouble();
  controller->BeginQuestBlur(2);
  EXPECT_TRUE(controller->OnBlur);
  StepTo(t0 + 0.2);
  controller->EndQuestBlur();
  EXPECT_FALSE(controller->OnBlur);
  // The controller has to outlive the end call, or the fade-out would have nothing to draw it.
  EXPECT_TRUE(controller->enabled());
  // (seconds after the begin, fade value; -1: not drawn)
  const std::pair<double, float> samples[] = {{0.25, 0.5f}, {0.499, 0.998f}, {0.501, 0.398f},
                                              {0.6, 0.2f},  {0.69, 0.02f},   {0.701, -1}};
  // The samples must stay in rising order, because the clock only steps forward.
  for (const auto& [at, p] : samples) {
    StepTo(t0 + at);
    const std::vector<Blit> blur = BlitsOf("Hidden/QuestBlur");
    if (p < 0) {
      EXPECT_TRUE(blur.empty()) << at;
      EXPECT_FALSE(controller->enabled()) << at;
      continue;
    }
    ASSERT_EQ(blur.size(), 2u) << at;
    EXPECT_NEAR(FloatOf(blur[0], "_BlurPower"), p, 0.002f) << at;
    EXPECT_TRUE(controller->enabled()) << at;
  }
  // Ending again does nothing.
  const float end = controller->QuestBlurEndTime;
  controller->EndQuestBlur();
  EXPECT_EQ(controller->QuestBlurEndTime, end);
}

TEST_F(ImageEffectControllerTest, FadeValueTable) {
  // Begun at 0, ended at 0.2, fade 0.5.
  const std::pair<float, float> cases[] = {{0, 0}, {0.25f, 0.5f}, {0.49f, 0.98f}, {0.5f, 0.4f}, {0.6f, 0.2f}, {0.7f, 0}};
  // The arguments are now, begin, end and fade length. At exactly 0.5 the fade-in is already over,
  // so the value is (0.7 - 0.5) / 0.5 = 0.4 and not 1.
  for (const auto& [now, p] : cases) EXPECT_NEAR(BlurFade(now, 0, 0.2f, 0.5f), p, 1e-5f) << now;
  // Still on: up to 1 and held.
  EXPECT_FLOAT_EQ(BlurFade(3, 0, ImageEffectController::F, 0.5f), 1);
}

TEST_F(ImageEffectControllerTest, SelfDisableWaitsForTheLastOfTheTimedEffects) {
  const double t0 = engine::Time::timeAsDouble();
  controller->BeginChangeBitPlane();
  controller->BeginMaskBlur("");
  // The mask blur ends last but runs out first. Its expiry must not shorten the bit plane's two
  // seconds, so the controller is still on at 1.9 and off by 2.05.
  controller->EndMaskBlur();
  EXPECT_TRUE(controller->enabled());
  StepTo(t0 + 1.9);
  EXPECT_TRUE(controller->enabled());
  StepTo(t0 + 2.05);
  EXPECT_FALSE(controller->enabled());
  EXPECT_TRUE(HookBlits().empty());
}

TEST_F(ImageEffectControllerTest, SecondQuestBlurKeepsTheFirstAndDegreesChooseThePasses) {
  controller->BeginQuestBlur(1);
  const float begun = controller->QuestBlurStartTime;
  // Time has to pass between the two begins; otherwise an overwritten start time would equal the
  // first one and go unnoticed.
  Frame();
  controller->BeginQuestBlur(2);
  EXPECT_EQ(controller->QuestBlurDegree, 1);
  EXPECT_EQ(controller->QuestBlurStartTime, begun);
  Frame();
  // Degree 1 has its own pair of passes, 2 and 3. The other degrees tried below, even 0 and 7,
  // fall back to passes 0 and 1.
  EXPECT_EQ(Keys(BlitsOf("Hidden/QuestBlur")), (std::vector<std::string>{"Hidden/QuestBlur:2", "Hidden/QuestBlur:3"}));
  controller->EndQuestBlur();
  // Longer than the 0.5 s fade-out. A begin during a running blur is ignored, so the next degree
  // would not be taken up any earlier.
  StepTo(engine::Time::timeAsDouble() + 0.6);
  for (int degree : {2, 0, 7}) {
    controller->BeginQuestBlur(degree);
    Frame();
    EXPECT_EQ(Keys(BlitsOf("Hidden/QuestBlur")), (std::vector<std::string>{"Hidden/QuestBlur:0", "Hidden/QuestBlur:1"}))
        << degree;
    controller->EndQuestBlur();
    StepTo(engine::Time::timeAsDouble() + 0.6);
  }
}

TEST_F(ImageEffectControllerTest, BitPlaneRestartsAtZeroAndLastsTwoSecondsFromTheLastStart) {
  const double t0 = engine::Time::timeAsDouble();
  controller->BeginChangeBitPlane();
  StepTo(t0 + 1);
  ASSERT_EQ(BlitsOf("Hidden/BitPlane").size(), 1u);
  // The property is the elapsed share of two seconds: 1 s gives 0.5. After the restart 0.1 s gives
  // 0.05 and 1.95 s gives 0.975. The first start alone would have run out at t0 + 2.
  EXPECT_NEAR(FloatOf(BlitsOf("Hidden/BitPlane")[0], "_BitPlaneTime"), 0.5f, 1e-3f);
  controller->BeginChangeBitPlane();
  StepTo(t0 + 1.1);
  EXPECT_NEAR(FloatOf(BlitsOf("Hidden/BitPlane")[0], "_BitPlaneTime"), 0.05f, 1e-3f);
  StepTo(t0 + 2.95);
  ASSERT_EQ(BlitsOf("Hidden/BitPlane").size(), 1u);
  EXPECT_NEAR(FloatOf(BlitsOf("Hidden/BitPlane")[0], "_BitPlaneTime"), 0.975f, 1e-3f);
  StepTo(t0 + 3.01);
  EXPECT_TRUE(BlitsOf("Hidden/BitPlane").empty());
  EXPECT_FALSE(controller->enabled());
}

// Effects are started here in another order than they are drawn in, so the expected list shows
// that the chain's order is fixed and does not follow the calls.
TEST_F(ImageEffectControllerTest, EverythingOnRunsInItsFixedOrderAtItsSizesAndGivesEveryTemporaryBack) {
  engine::GameObject* sun = engine::GameObject::Create("Sun");
  sun->transform()->set_position(engine::Vector3(0, 100, 0));
  sun->transform()->set_rotation(engine::Quaternion::LookRotation(engine::Vector3(-1, -1, -1)));
  // The eraser leaves Loading only once its blot textures are there, and the test waits for
  // Splashing below.
  for (const std::string& ink : ConstDefine::ResourcePaht::InkTexture) Single(ink, restest::TinyPng());
  controller->set_GodRayActive(true);
  controller->set_DofActive(true);
  controller->set_HdrActive(true);
  controller->BeginQuestBlur(1);
  controller->BeginMaskBlur("GUIResource/UITexture/PostProcessTextures/MaskBlurForAim.png");
  controller->BeginEndInkEraser(true);
  ASSERT_TRUE(player->StepUntil([&] { return controller->inkEraser->State == InkEraser::Splashing; }, 30));
  controller->BeginChangeBitPlane();
  // HDR has already been drawing during the wait, so its lasting image is counted both before and
  // after. Any rise in this frame is a temporary that was not given back.
  const int out = engine::RenderTexture::temporariesOut();
  Frame();
  EXPECT_EQ(engine::RenderTexture::temporariesOut(), out);  // only HDR's adaptation image stays out

  std::vector<Blit> blits = HookBlits();
  ASSERT_GE(blits.size(), 4u);
  const Blit last = blits.back();
  EXPECT_EQ(last.Key(), "copy:-1");
  std::vector<Blit> ink;
  // The ink draws sit between the effect chain and the closing copy. They are taken out from the
  // back and put in at the front, which keeps their order and leaves the chain to be compared by
  // itself.
  while (blits.size() > 1 && blits[blits.size() - 2].shader == "Hidden/InkAdd") {
    ink.insert(ink.begin(), blits[blits.size() - 2]);
    blits.erase(blits.end() - 2);
  }
  // While splashing there are two: the layer so far and the blot still growing.
  EXPECT_EQ(ink.size(), 2u);
  blits.pop_back();
  const std::vector<std::string> expected = {
      // god rays
      "Hidden/GodRayShadow:-1", "Hidden/GodRayFilter:-1", "Hidden/GodRay:-1",
      // depth of field
      "Hidden/Blur:0", "Hidden/Blur:1", "Hidden/Dof:-1",
      // HDR
      "Hidden/DownSampler:0", "Hidden/DownSampler:1", "Hidden/DownSampler:1", "Hidden/DownSampler:1",
      "Hidden/DownSampler:1", "copy:-1", "Hidden/HdrLumave:-1", "Hidden/HdrTone:-1", "Hidden/HdrMask:-1", "Hidden/Blur:0",
      "Hidden/Blur:3", "copy:-1",
      // bit plane
      "copy:-1", "Hidden/BitPlane:-1",
      // quest blur of degree 1, masked blur
      "Hidden/QuestBlur:2", "Hidden/QuestBlur:3", "Hidden/MaskBlur:0", "Hidden/MaskBlur:1"};
  // Has to stop the test on a mismatch, because the checks below pick blits by their index in this
  // list.
  ASSERT_EQ(Keys(blits), expected);
  auto size = [&](std::size_t i) { return std::make_pair(blits[i].width, blits[i].height); };
  using P = std::pair<int, int>;
  EXPECT_EQ(size(1), P(960, 540));  // god rays' blurred light term
  EXPECT_EQ(size(3), P(960, 540));
  EXPECT_EQ(size(4), P(960, 540));
  // One texel of the half-size target, not of the full screen.
  EXPECT_EQ(VectorOf(blits[3], "_Size"), engine::Vector4(1.0f / 960, 1.0f / 540, 0, 0));
  // The brightness chain starts at 256 and goes down by a quarter a side, 64, 16, 4, 1, so one
  // texel ends up holding the whole picture's value.
  EXPECT_EQ(size(6), P(256, 256));
  EXPECT_EQ(size(7), P(64, 64));
  EXPECT_EQ(size(8), P(16, 16));
  EXPECT_EQ(size(9), P(4, 4));
  EXPECT_EQ(size(10), P(1, 1));
  EXPECT_EQ(size(11), P(1, 1));
  EXPECT_EQ(size(13), P(1920, 1080));
  // Mask and blur work at a quarter of the screen a side; index 16 brings the result back to full
  // size.
  EXPECT_EQ(size(14), P(480, 270));
  EXPECT_EQ(size(15), P(480, 270));
  EXPECT_EQ(size(16), P(1920, 1080));
  EXPECT_EQ(size(18), P(1920, 1080));
  EXPECT_EQ(size(20), P(480, 270));
  EXPECT_EQ(size(22), P(480, 270));
  // The adapted brightness is written to the texture that HDR keeps from frame to frame, which is
  // the one temporary still out.
  EXPECT_EQ(blits[12].record->target.get(), controller->hdr->lumaveRT);
  EXPECT_FLOAT_EQ(FloatOf(blits[13], "_Key"), 0.1f);
  EXPECT_EQ(controller->hdr->lumaveRT->format(), engine::RenderTextureFormat::ARGBHalf);
}

TEST_F(ImageEffectControllerTest, HdrSwitchRepicksRoleMaterialsAndMovesTheBloomPower) {
  // A loaded role whose one part picks its shader's "Hdr" variant while HDR is on.
  engine::Object::New<engine::Shader>("Role/Body");
  engine::Object::New<engine::Shader>("Role/BodyHdr");
  auto part = std::make_shared<ModelObject>();
  part->baseObject = mainPlayer;
  part->ShaderName = "Role/Body";
  part->mat = engine::Object::New<engine::Material>(engine::Shader::Find("Role/Body"));
  mainPlayer->AllMeshRender.push_back(part);
  mainPlayer->IsLoading = BaseObject::LoadingType::Finish;
  // A known value that neither bloom power uses, so the checks below can tell whether the switch
  // wrote the global.
  engine::Shader::SetGlobalFloat(EffectBloom::kPowerProperty, 0);

  controller->set_HdrActive(true);
  EXPECT_TRUE(RolesPorts::ImageEffects().HdrActive());
  EXPECT_EQ(part->mat->shader()->name(), "Role/BodyHdr");
  EXPECT_FLOAT_EQ(controller->effectBloom->Power, 1.25f);
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat(EffectBloom::kPowerProperty), 0);  // bloom is off
  // Switching bloom on publishes the power that HDR chose earlier. From here on an HDR switch
  // reaches the shaders at once: 1.25 with HDR, 1.5 without.
  controller->set_EffectBloomActive(true);
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat(EffectBloom::kPowerProperty), 1.25f);
  controller->set_HdrActive(false);
  EXPECT_EQ(part->mat->shader()->name(), "Role/Body");
  EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat(EffectBloom::kPowerProperty), 1.5f);
  EXPECT_EQ(controller->hdr->lumaveRT, nullptr);

  // Bloom alone keeps the controller on with a depth texture and an effect camera, and draws no
  // bloom image.
  EXPECT_TRUE(controller->enabled());
  EXPECT_EQ(camera->depthTextureMode, DepthTextureMode::Depth);
  ASSERT_NE(controller->effectBloom->effectCamera.get(), nullptr);
  EXPECT_EQ(controller->effectBloom->effectCamera->cullingMask, ConstDefine::LayerMask::Effect);
  // The camera is kept disabled, so it does not render by itself along with the scene's cameras.
  EXPECT_FALSE(controller->effectBloom->effectCamera->enabled());
  Frame();
  EXPECT_EQ(Keys(HookBlits()), std::vector<std::string>{"copy:-1"});
  controller->set_EffectBloomActive(false);
  EXPECT_EQ(controller->effectBloom->effectCamera.get(), nullptr);
  EXPECT_EQ(EffectBloom::matBlur.get(), nullptr);
}

TEST_F(ImageEffectControllerTest, BloomEditorRunsThePassOnItsCamera) {
  // Tool scenes find their shaders through the engine, among the shaders loaded so far.
  ASSERT_NE(ResourceManager::FindShader("Hidden/EffectBloom"), nullptr);
  auto* editor = cameraObject->AddComponent<EffectBloomEditor>();
  EXPECT_EQ(camera->depthTextureMode, DepthTextureMode::Depth);
  Frame();
  const engine::RenderLog& log = engine::CurrentRenderLog();
  std::vector<std::string> keys;
  for (const engine::PostHookRecord& hook : log.postHooks) {
    // The fixture's blit helper keeps only the controller's hook, so the editor's share is cut out
    // here: each hook owns blitCount entries of the common list, starting at firstBlit.
    if (hook.behaviourClass != "EffectBloomEditor") continue;
    for (std::size_t i = hook.firstBlit; i < hook.firstBlit + hook.blitCount; ++i)
      keys.push_back((log.blits[i].shader.get() ? log.blits[i].shader->name() : "copy") + ":" +
                     std::to_string(log.blits[i].pass));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"Hidden/Blur:0", "Hidden/Blur:2", "copy:-1"}));
  bool rendered = false;
  for (const engine::CameraRenderRecord& r : log.cameras)
    if (r.camera.get() == editor->effectCamera.get() && r.replacementShader.get() &&
        r.replacementShader->name() == "Hidden/EffectBloom")
      rendered = true;
  EXPECT_TRUE(rendered);
}

TEST_F(ImageEffectControllerTest, LateMaskLoadsGiveTheirPictureBackAndSetNothing) {
  const std::string first = "GUIResource/UITexture/PostProcessTextures/first.png";
  const std::string second = "GUIResource/UITexture/PostProcessTextures/second.png";
  Single(first, restest::TinyPng());
  Single(second, restest::TinyPng());
  controller->BeginMaskBlur(first);
  // No frame runs between the two begins, so the first picture is out of date before the loads are
  // settled. Whichever finishes last, the material must end up with the second.
  controller->BeginMaskBlur(second);  // a second begin restarts the fade-in and swaps the mask
  EXPECT_EQ(controller->maskBlur->maskTexturePath, second);
  ASSERT_TRUE(Settle());
  engine::Texture* mask = controller->maskBlur->material->GetTexture("_MaskTex");
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->name(), "second");
  EXPECT_EQ(UiPorts::MaskBlur().begun, 0);  // the port is the controller's
  UiPorts::MaskBlur().EndMaskBlur();
  // Ending through the UI port moves the controller's own end time, which shows that the two are
  // connected.
  EXPECT_NEAR(controller->MaskBlurEndTime, Now(), 1e-6f);
  EXPECT_EQ(ImageEffectController::Counts.value().maskBlurBegun, 2);
  EXPECT_EQ(ImageEffectController::Counts.value().maskBlurEnded, 1);
}

TEST_F(ImageEffectControllerTest, SceneCommandsReachTheMainCameraController) {
  ScenePorts::ImageEffect().BeginChangeBitPlane();
  EXPECT_NEAR(controller->BitPlaneChangeTime, Now(), 1e-6f);
  EXPECT_TRUE(controller->enabled());
  // Puts a new controller on the camera and makes it the instance, with its switches off and no
  // bit plane running. The fixture's pointer still means the former one, so the checks use the
  // component fetched anew.
  ScenePorts::ImageEffect().RenewImageEffect();
  Frame();
  ImageEffectController* fresh = cameraObject->GetComponent<ImageEffectController>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(ImageEffectController::Instance.get(), fresh);
  EXPECT_FALSE(fresh->enabled());
  EXPECT_EQ(fresh->BitPlaneChangeTime, -ImageEffectController::F);
}

TEST_F(ImageEffectControllerTest, TheSceneManagersQuestBlurAndAnAreasLightShaftsReachTheController) {
  CameraManager::InitCamera();
  ASSERT_TRUE(ScenePorts::Camera().Exists());
  RoleObject* npc = AddMonster(8, 3, 5, 5);
  // Role 8 with degree 3. The scene manager both starts the controller's blur and moves the role
  // to the blur layer; ending has to undo both and forget the role.
  sm->BeginBlur(8, 3);
  EXPECT_TRUE(controller->OnBlur);
  EXPECT_EQ(controller->QuestBlurDegree, 3);
  EXPECT_NEAR(controller->QuestBlurStartTime, Now(), 1e-6f);
  EXPECT_TRUE(controller->enabled());
  EXPECT_EQ(npc->gameObject()->layer(), ConstDefine::Layer::QuestBlur);
  sm->EndBlur(8);
  EXPECT_FALSE(controller->OnBlur);
  EXPECT_NEAR(controller->QuestBlurEndTime, Now(), 1e-6f);
  EXPECT_EQ(npc->gameObject()->layer(), npc->GetLayer());
  EXPECT_EQ(sm->m_QuestBlurRoleId, SceneManager::kNoRole);

  // God rays were never switched on here, yet the light's values are stored.
  ScenePorts::ImageEffect().GodRaySetLight(engine::Color(1, 0, 0, 1), 3, false);
  EXPECT_EQ(controller->godRay->LightColor, engine::Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(controller->godRay->LightPower, 3);
  EXPECT_FALSE(controller->godRay->activeLight);

  // Without the controller the blur is not begun and the role keeps its layer; an area's light
  // shafts go nowhere.
  engine::Object::DestroyImmediate(controller);
  EXPECT_FALSE(ScenePorts::ImageEffect().HasImageEffect());
  ScenePorts::ImageEffect().GodRaySetLight(engine::Color(0, 1, 0, 1), 1, true);
  sm->BeginBlur(8, 3);
  // The end above had already reset this id, so finding no role again means that the begin was
  // refused and not left half done.
  EXPECT_EQ(sm->m_QuestBlurRoleId, SceneManager::kNoRole);
  EXPECT_NE(npc->gameObject()->layer(), ConstDefine::Layer::QuestBlur);
}

}  // namespace
