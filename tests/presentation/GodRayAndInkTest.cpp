/*
 * Checks the god rays and the ink eraser by stepping real frames and reading what they leave
 * behind: the effects' fields, their material values and the frame's render log. Both fixtures
 * build on the shared image-effect scene, switch an effect through the controller, step the game
 * clock and then look at the result. The god-ray results hang on the sun found at switch-on, the
 * player's place and the camera's motion. The ink tests walk one state machine from Loading
 * through Splashing, Erasing and Fading back to Idle, with scripted touches as the finger.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ImageEffectTestSupport.h"
#include "core/ConstDefine.h"
#include "engine/core/Application.h"
#include "engine/math/Quaternion.h"
#include "engine/sys/Random.h"
#include "presentation/CameraManager.h"
#include "presentation/GodRay.h"
#include "presentation/InkEraser.h"
#include "resource/ResourceTestSupport.h"

namespace {

using engine::Vector3;
using engine::Vector4;
using fxtest::ImageEffectTest;

// God rays over a sun that shines along (-1, -1, -1).
class GodRayTest : public ImageEffectTest {
 protected:
  // The sun has to stand in the scene before the switch goes on, because switching on is when the
  // light is looked up. The rays pointer is borrowed from the controller, so a test that switches
  // the effect on again fetches it anew.
  void SetUp() override {
    ImageEffectTest::SetUp();
    sun = engine::GameObject::Create("Sun");
    sun->transform()->set_position(Vector3(100, 100, 100));
    sun->transform()->set_rotation(engine::Quaternion::LookRotation(Vector3(-1, -1, -1)));
    controller->set_GodRayActive(true);
    rays = controller->godRay.get();
  }
  engine::Transform* ShadowView() { return rays->shadowCamera->transform(); }
  float FramePower() { return rays->matShadow->GetFloat("_FramePower"); }

  engine::GameObject* sun = nullptr;
  GodRay* rays = nullptr;
};

TEST_F(GodRayTest, SetUpFindsTheSunAndTheFirstDrawRendersTheStaticShadowAtThePlayer) {
  EXPECT_TRUE(rays->findLight);
  EXPECT_EQ(rays->LightDirection, Vector3(-1, -1, -1).normalized());
  ASSERT_NE(rays->shadowRT.get(), nullptr);
  EXPECT_EQ(rays->shadowRT->width(), 1024);
  // Half the 1920x1080 screen on each side; the 1024 shadow map above does not follow the screen.
  EXPECT_EQ(rays->shadowAddRT->width(), 960);
  EXPECT_EQ(rays->shadowAddRT->height(), 540);
  EXPECT_EQ(rays->randomTex->width(), 128);
  auto* shadowCamera = rays->shadowCamera->GetComponent<engine::Camera>();
  EXPECT_TRUE(shadowCamera->orthographic());
  EXPECT_FLOAT_EQ(shadowCamera->orthographicSize(), 150);
  EXPECT_FALSE(shadowCamera->enabled());
  EXPECT_EQ(shadowCamera->cullingMask,
            ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TreeFar | ConstDefine::LayerMask::BuildFar);
  // The value before any draw. The first frame replaces it with the player's x and z, so (10, 0,
  // 20) is stored as (10, 20).
  EXPECT_EQ(rays->lastStaticShadowPos, engine::Vector2(-1000, -1000));
  // The scene tests' ground is at height 0 on the terrain layer: the sun's ray finds it.
  EXPECT_NEAR(rays->lightDistance, std::sqrt(3.0f) * 100, 0.01f);

  mainPlayer->transform()->set_position(Vector3(10, 0, 20));
  Frame();
  EXPECT_EQ(rays->staticShadowRenders, 1);
  EXPECT_EQ(rays->lastStaticShadowPos, engine::Vector2(10, 20));
  EXPECT_TRUE(rays->matShadow->HasProperty("_ShadowMatrix"));
  EXPECT_EQ(Vector4(ShadowView()->position().x, ShadowView()->position().y, ShadowView()->position().z, 0),
            rays->matShadow->GetVector("_LightPos"));
  // The static shadow shows in the log as a camera render, not a blit: it needs both the depth
  // replacement shader and the shadow texture as its target.
  bool depthRender = false;
  for (const engine::CameraRenderRecord& r : engine::CurrentRenderLog().cameras)
    if (r.replacementShader.get() && r.replacementShader->name() == "Hidden/GodRayShadowDepth" &&
        r.target.get() == rays->shadowRT.get())
      depthRender = true;
  EXPECT_TRUE(depthRender);
  EXPECT_EQ(BlitsOf("Hidden/GodRay").size(), 1u);
}

// Distances run along the shadow camera's own axes, not the world's. One render means the first
// frame's shadow still serves, two that the move forced a new one. The cases close in on each
// limit: between 134 and 136 to either side, 149 and 151 up (the orthographic size is 150), but
// already between 112 and 113 down.
TEST_F(GodRayTest, TheStaticShadowFollowsThePlayerPastTheEdgesOfItsArea) {
  struct Case {
    const char* name;
    Vector3 (engine::Transform::*axis)() const;
    float distance;
    int renders;
  };
  const Case cases[] = {{"sideways 134", &engine::Transform::right, 134, 1},   {"sideways 136", &engine::Transform::right, 136, 2},
                        {"sideways -136", &engine::Transform::right, -136, 2}, {"up 149", &engine::Transform::up, 149, 1},
                        {"up 151", &engine::Transform::up, 151, 2},            {"down 112", &engine::Transform::up, -112, 1},
                        {"down 113", &engine::Transform::up, -113, 2}};
  for (const Case& c : cases) {
    // Switching on while already on starts over with a render count of zero, so the cases do not
    // add up.
    controller->set_GodRayActive(true);
    rays = controller->godRay.get();
    mainPlayer->transform()->set_position(Vector3(0, 0, 0));
    Frame();
    ASSERT_EQ(rays->staticShadowRenders, 1) << c.name;
    // Read after the first frame, once the shadow camera has been placed for a player at the
    // origin; the step is then also the player's new position.
    const Vector3 step = (ShadowView()->*c.axis)() * c.distance;
    mainPlayer->transform()->set_position(step);
    Frame();
    EXPECT_EQ(rays->staticShadowRenders, c.renders) << c.name;
  }
}

TEST_F(GodRayTest, FramePowerWeighsTheFrameByTheCameraMotion) {
  Frame();
  EXPECT_FLOAT_EQ(FramePower(), 1);  // the first frame counts as a turn
  // Fifteen frames of 1/30 s make half a second, enough to outlast the hold that the first frame's
  // turn began.
  for (int i = 0; i < 15; ++i) Frame();
  EXPECT_NEAR(FramePower(), 0.1f, 1e-4f);  // still at 30 frames a second
  for (int i = 0; i < 3; ++i) {
    cameraObject->transform()->set_position(cameraObject->transform()->position() + Vector3(0.1f, 0, 0));
    Frame();
  }
  EXPECT_NEAR(FramePower(), 0.4f, 1e-4f);  // moving
  cameraObject->transform()->set_rotation(engine::Quaternion::Euler(0, 5, 0));
  // Taken before the frame that notices the turn. The weight is still 1 at 0.38 s and has dropped
  // by 0.45 s, so the hold ends between the two.
  const double turned = engine::Time::timeAsDouble();
  Frame();
  EXPECT_FLOAT_EQ(FramePower(), 1);
  StepTo(turned + 0.38);
  EXPECT_FLOAT_EQ(FramePower(), 1);
  StepTo(turned + 0.45);
  // Back to the value for a still camera, three times the frame time. The last step runs from 0.38
  // to 0.45, so 0.07 s gives 0.21, just as 1/30 s gave 0.1 above.
  EXPECT_NEAR(FramePower(), engine::Time::deltaTime() * 3, 1e-3f);
}

TEST_F(GodRayTest, WithoutTheSunOrTheAreaLightNothingIsDrawn) {
  // Colour and power reach the materials even with the light switched off; the flag only stops the
  // drawing.
  rays->SetLight(engine::Color(1, 0, 0, 1), 3, false);
  EXPECT_EQ(rays->matGodRay->GetColor("_LightColor"), engine::Color(1, 0, 0, 1));
  EXPECT_EQ(rays->matShadow->GetVector("_Light"), Vector4(0.5f, 0.001f, 3, 0));
  Frame();
  EXPECT_TRUE(controller->enabled());
  EXPECT_TRUE(BlitsOf("Hidden/GodRay").empty());
  EXPECT_EQ(HookBlits().size(), 1u);  // the final copy alone

  // Light on again, so that the missing sun is the only thing left to stop the drawing. The sun is
  // looked up at switch-on, hence the second switch below.
  rays->SetLight(engine::Color(1, 0, 0, 1), 3, true);
  engine::Object::DestroyImmediate(sun);
  controller->set_GodRayActive(true);
  rays = controller->godRay.get();
  EXPECT_FALSE(rays->findLight);
  EXPECT_NE(rays->shadowRT.get(), nullptr);  // set up all the same
  Frame();
  EXPECT_TRUE(BlitsOf("Hidden/GodRay").empty());
  EXPECT_EQ(rays->staticShadowRenders, 0);

  controller->OnScreenSizeChange(1280, 720);
  EXPECT_EQ(rays->shadowAddRT->width(), 640);
  // Switching off frees the textures, and a later size change must not bring them back.
  controller->set_GodRayActive(false);
  EXPECT_EQ(rays->shadowRT.get(), nullptr);
  controller->OnScreenSizeChange(1920, 1080);  // off: nothing to resize
  EXPECT_EQ(rays->shadowAddRT.get(), nullptr);
}

// The ink eraser with its six textures in the package, the follow camera built and the scene
// touch record scripted.
class InkEraserTest : public ImageEffectTest {
 protected:
  // Hands out whatever the test last wrote to touch, so a press lasts over frames until the test
  // clears it.
  struct Touch : IPresentationInput {
    SceneTouch touch;
    SceneTouch SceneData() override { return touch; }
  };
  void SetUp() override {
    ImageEffectTest::SetUp();
    // Inside this loop ink is a texture path and hides the fixture's member of that name, which is
    // set further down.
    for (const std::string& ink : ConstDefine::ResourcePaht::InkTexture) Single(ink, restest::TinyPng());
    PresentationPending::SetInput(&input);
    CameraManager::InitCamera();
    ink = controller->inkEraser.get();
  }
  void TearDown() override {
    // The input is a member of this fixture, so the port has to let go of it before the fixture is
    // destroyed.
    PresentationPending::SetInput(nullptr);
    ImageEffectTest::TearDown();
  }
  // Also false when there is no camera manager, which is why the set-up builds the camera first.
  bool Locked() { return CameraManager::Instance.get() && CameraManager::Instance->isCameraLock; }
  void UntilState(int32_t state, double dt = kFrame) {
    ASSERT_TRUE(player->StepUntil([&] { return ink->State == state; }, 200, dt)) << state;
  }
  // The blot a slot shows.
  std::size_t BlotOf(std::size_t slot) const {
    // Undoes the shuffle: finds which entry of the fixed path list landed in this slot. A path not
    // in the list gives the list's size, which callers rule out before using the result as an
    // index.
    const auto& paths = ConstDefine::ResourcePaht::InkTexture;
    return static_cast<std::size_t>(std::find(paths.begin(), paths.end(), ink->InkTexPaths[slot]) - paths.begin());
  }

  Touch input;
  InkEraser* ink = nullptr;
};

TEST_F(InkEraserTest, EachSlotCarriesThePlaceAndSizeOfItsBlot) {
  controller->BeginEndInkEraser(true);
  EXPECT_EQ(ink->State, InkEraser::Loading);
  EXPECT_TRUE(controller->enabled());
  EXPECT_TRUE(Locked());
  const float aspect = 1920.0f / 1080.0f;
  for (std::size_t k = 0; k < 6; ++k) {
    const std::size_t j = BlotOf(k);
    ASSERT_LT(j, 6u);
    // Scale first, then centre. The width is divided by the aspect to keep the blot's shape, and
    // the horizontal offset shrinks on screens wider than 16:9. Blot 0 has scale 0.7, so its width
    // here is 0.7 / 1.7778 = 0.39375.
    const Vector4 expected(InkEraser::TexScale[j] / aspect, InkEraser::TexScale[j],
                           InkEraser::TexPos[j].x / (aspect / 1.77778f) + 0.5f, InkEraser::TexPos[j].y + 0.5f);
    EXPECT_EQ(ink->InkTexPosition[k], expected) << k;
    if (j == 0) {
      EXPECT_NEAR(ink->InkTexPosition[k].x, 0.39375f, 1e-4f);
      EXPECT_FLOAT_EQ(ink->InkTexPosition[k].y, 0.7f);
      EXPECT_NEAR(ink->InkTexPosition[k].z, 0.875f, 1e-4f);
      EXPECT_FLOAT_EQ(ink->InkTexPosition[k].w, 0.35f);
    }
  }
}

TEST_F(InkEraserTest, TheShuffleComesFromTheRunsSeed) {
  // Saved before the first begin, since the shuffle draws from this shared generator; putting it
  // back must give the same order.
  const engine::RandomState seed = engine::Random::Shared().state();
  controller->BeginEndInkEraser(true);
  const auto first = ink->InkTexPaths;
  controller->BeginEndInkEraser(false);
  engine::Random::Shared().setState(seed);
  controller->BeginEndInkEraser(true);
  EXPECT_EQ(ink->InkTexPaths, first);
}

TEST_F(InkEraserTest, BlotsSplashOneByOneThenTheFingerErasesAndTheEndFades) {
  controller->BeginEndInkEraser(true);
  // Steps of 0.01 s, because the whole splash of six blots takes only about 0.42 s, or 0.07 s a
  // blot.
  UntilState(InkEraser::Splashing, 0.01);
  const float splashBegan = ink->StateBeginTime;
  // While a blot grows the layer is drawn under it; then it is laid into the layer.
  Frame(0.01);
  EXPECT_EQ(HookBlits().size(), 3u);
  UntilState(InkEraser::Erasing, 0.01);
  EXPECT_NEAR(ink->StateBeginTime - splashBegan, 0.42f, 0.07f);
  EXPECT_EQ(ink->AddTexIndex, 6);

  // A press that starts with a click erases from the click point.
  ink->lastPressPosition = engine::Vector2(5, 5);
  input.touch = {true, true, false, engine::Vector2(960, 540), engine::Vector2(960, 540)};
  Frame();
  std::vector<fxtest::Blit> erase = BlitsOf("Hidden/InkEraser");
  ASSERT_EQ(erase.size(), 2u);
  EXPECT_EQ(VectorOf(erase[0], "_EraserPosition"), Vector4(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(VectorOf(erase[0], "_EraserRadius"), Vector4(0.03f, 0.03f, 0.7f, 1920.0f / 1080.0f));
  input.touch = {false, true, false, engine::Vector2(1152, 540), engine::Vector2(960, 540)};
  Frame();
  // The stroke runs from the last press to the present one, both as shares of the screen: 960 /
  // 1920 = 0.5 to 1152 / 1920 = 0.6.
  EXPECT_EQ(VectorOf(BlitsOf("Hidden/InkEraser")[0], "_EraserPosition"), Vector4(0.5f, 0.5f, 0.6f, 0.5f));
  input.touch = {};
  Frame();
  EXPECT_TRUE(BlitsOf("Hidden/InkEraser").empty());
  EXPECT_EQ(BlitsOf("Hidden/InkAdd").size(), 1u);

  const double ended = engine::Time::timeAsDouble();
  controller->BeginEndInkEraser(false);
  EXPECT_EQ(ink->State, InkEraser::Fading);
  // The fade lasts one second, so half of it leaves an alpha of 0.5. Camera lock and layer are
  // held until it is over.
  StepTo(ended + 0.5);
  ASSERT_EQ(BlitsOf("Hidden/InkAdd").size(), 1u);
  EXPECT_NEAR(FloatOf(BlitsOf("Hidden/InkAdd")[0], "_InkAlpha"), 0.5f, 1e-3f);
  EXPECT_TRUE(Locked());
  StepTo(ended + 1.01);
  EXPECT_EQ(ink->State, InkEraser::Idle);
  EXPECT_FALSE(Locked());
  EXPECT_EQ(ink->RT.get(), nullptr);
  Frame();
  EXPECT_FALSE(controller->enabled());
}

// Only an end during Erasing fades. Here the layer, the material and the camera lock are gone
// before another frame runs.
TEST_F(InkEraserTest, EndingWhileSplashingCleansUpAtOnce) {
  controller->BeginEndInkEraser(true);
  UntilState(InkEraser::Splashing);
  Frame();
  controller->BeginEndInkEraser(false);
  EXPECT_EQ(ink->State, InkEraser::Idle);
  EXPECT_EQ(ink->RT.get(), nullptr);
  EXPECT_EQ(ink->matInkAdd.get(), nullptr);
  EXPECT_FALSE(Locked());
  Frame();
  EXPECT_TRUE(BlitsOf("Hidden/InkAdd").empty());
  EXPECT_FALSE(controller->enabled());
}

TEST_F(InkEraserTest, AWideScreenWidensTheEraserAndMovesTheBlots) {
  engine::Screen::SetResolution(2340, 1080, true);
  controller->BeginEndInkEraser(true);
  for (std::size_t k = 0; k < 6; ++k) {
    if (BlotOf(k) != 0) continue;
    // The aspect is 2.1667, or 1.21875 times 16:9, so blot 0's offset of 0.375 becomes 0.3077 and
    // its centre 0.8077.
    EXPECT_NEAR(ink->InkTexPosition[k].z, 0.8077f, 1e-3f);
  }
  UntilState(InkEraser::Erasing);
  input.touch = {true, true, false, engine::Vector2(100, 100), engine::Vector2(100, 100)};
  Frame();
  const Vector4 radius = VectorOf(BlitsOf("Hidden/InkEraser")[0], "_EraserRadius");
  // Twice the 0.03 of the 16:9 screen; the vertical radius stays as it was.
  EXPECT_NEAR(radius.x, 0.06f, 1e-6f);
  EXPECT_NEAR(radius.y, 0.03f, 1e-6f);
  EXPECT_NEAR(radius.w, 2340.0f / 1080.0f, 1e-5f);
}

TEST_F(InkEraserTest, AMissingTextureKeepsItLoadingUntilTheEnd) {
  // Removed before the begin, which is what asks for the textures. With one of six absent the
  // splash never starts, and ending from Loading still releases the camera.
  std::filesystem::remove(PackagePath(resource_path::WithBytesExtension(
      engine::ToLowerInvariant(ConstDefine::ResourcePaht::InkTexture[3]))));
  controller->BeginEndInkEraser(true);
  ASSERT_TRUE(Settle());
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(ink->State, InkEraser::Loading);
  EXPECT_TRUE(BlitsOf("Hidden/InkAdd").empty());
  controller->BeginEndInkEraser(false);
  EXPECT_EQ(ink->State, InkEraser::Idle);
  EXPECT_FALSE(Locked());
}

}  // namespace
