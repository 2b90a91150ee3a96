/*
 * Drives cameras through player frames and direct render calls, then checks the result from three
 * sides: pixels read back from the screen or a texture, the per-camera records of the current
 * render log, and the visibility flag on the renderers. The fixture fixes the screen at 1920 by
 * 1080, so pixel positions can be written as constants. Tests change the scene between steps and
 * read the log after a step or render, because the log describes the latest frame and not the
 * whole test.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraTypes.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererList.h"

using namespace engine;

namespace {

class CameraRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCameraTypes();
    Screen::SetResolution(1920, 1080, true);
  }
  // The clear colour doubles as the camera's signature in the pixel checks. Depth sets the drawing
  // order, so a camera with a higher depth paints over a lower one where their rects overlap.
  Camera* MakeCamera(const char* name, Color clear, float depth) {
    GameObject* go = GameObject::Create(name);
    auto* c = go->AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::SolidColor;
    c->backgroundColor = clear;
    c->depth = depth;
    return c;
  }
  Renderer* MakeCube(const char* name, Vector3 pos, int layer = 0) {
    GameObject* go = GameObject::Create(name);
    AddPrimitiveRenderParts(*go, PrimitiveType::Cube);
    go->transform()->set_position(pos);
    go->set_layer(layer);
    return go->GetComponent<Renderer>();
  }
  // ReadPixels takes its data from the active render texture, so this gives the screen as long as
  // none is active. RGB24 holds no alpha, which is why the expected colours have alpha 255.
  Texture2D* ReadScreen() {
    auto* t = Object::New<Texture2D>(1920, 1080, TextureFormat::RGB24, false);
    t->ReadPixels(Rect(0, 0, 1920, 1080), 0, 0);
    return t;
  }
  Engine engine;
  // Declared after the engine it refers to, so it is built second and destroyed first.
  Player player{engine};
};

TEST_F(CameraRenderTest, TheFrameClearsEachCameraRectToItsColour) {
  MakeCamera("Main", Color(0.2f, 0.4f, 0.6f, 1), 0);
  player.Step(1.0 / 30);
  Texture2D* t = ReadScreen();
  // Channels scale by 255: 0.2, 0.4 and 0.6 become 51, 102 and 153. The points take in two
  // opposite corners and the centre, so a clear that missed part of the screen would show.
  for (Vector2 p : {Vector2(0, 0), Vector2(1919, 1079), Vector2(960, 540), Vector2(10, 1000)})
    EXPECT_EQ(Color32(t->GetPixel(static_cast<int>(p.x), static_cast<int>(p.y))), Color32(51, 102, 153, 255));

  Camera* left = MakeCamera("Left", Color(0, 0, 0, 1), 1);
  // Half of 1920 is 960, so this camera owns columns 0 to 959 and column 960 still belongs to
  // Main. The checks below sit on both sides of that border.
  left->set_rect(Rect(0, 0, 0.5f, 1));
  player.Step(1.0 / 30);
  t = ReadScreen();
  EXPECT_EQ(Color32(t->GetPixel(0, 0)), Color32(0, 0, 0, 255));
  EXPECT_EQ(Color32(t->GetPixel(959, 1079)), Color32(0, 0, 0, 255));
  EXPECT_EQ(Color32(t->GetPixel(960, 0)), Color32(51, 102, 153, 255));
  EXPECT_EQ(Color32(t->GetPixel(1919, 1079)), Color32(51, 102, 153, 255));
  // Two records, not three: the first step's record is gone because a new frame starts the log
  // afresh. The assert guards the index on the next line.
  ASSERT_EQ(CurrentRenderLog().cameras.size(), 2u);
  EXPECT_EQ(CurrentRenderLog().cameras[1].cameraName, "Left");
}

TEST_F(CameraRenderTest, VisibilityFollowsMaskFrustumAndTarget) {
  Camera* cam = MakeCamera("Capture", Color(1, 0, 0, 1), 0);
  // Sets all bits but bit 5, so layer 5, where the Masked cube sits, is the one layer this camera
  // skips.
  cam->cullingMask = ~(1 << 5);
  // The square target makes the aspect 1. With the screen's 16:9 shape the view would be wider and
  // the edge positions used further down would not hold.
  auto* target = Object::New<RenderTexture>(64, 64, 24);
  cam->set_targetTexture(target);
  Renderer* seen = MakeCube("Seen", Vector3(0, 0, 10));
  Renderer* masked = MakeCube("Masked", Vector3(1, 0, 10), 5);
  Renderer* away = MakeCube("Away", Vector3(0, 0, -10));

  player.Step(1.0 / 30);
  ASSERT_EQ(CurrentRenderLog().cameras.size(), 1u);
  EXPECT_EQ(CurrentRenderLog().cameras[0].visibleCount, 1);
  EXPECT_TRUE(seen->isVisible());
  EXPECT_FALSE(masked->isVisible());
  EXPECT_FALSE(away->isVisible());

  // Half out of the frustum: at z 10 with a 60-degree view and aspect 1 the edge is near x 5.77.
  seen->transform()->set_position(Vector3(5.77f, 0, 10));
  // The cube's centre now lies on the edge plane (10 tan 30 = 5.77), so it counts as visible
  // because of its extent, not its centre.
  player.Step(1.0 / 30);
  EXPECT_TRUE(seen->isVisible());
  seen->transform()->set_position(Vector3(8, 0, 10));
  player.Step(1.0 / 30);
  EXPECT_FALSE(seen->isVisible());

  // The capture path: render, make the target active, read it back.
  target->Fill(0, 0, 64, 64, Color32(0, 0, 0, 0));
  // The target was just filled with zeros, so red in the checks below can come only from this
  // direct call, which needs no player step.
  EXPECT_TRUE(cam->Render());
  RenderTexture::set_active(target);
  auto* shot = Object::New<Texture2D>(64, 64, TextureFormat::RGB24, false);
  shot->ReadPixels(Rect(0, 0, 64, 64), 0, 0);
  RenderTexture::set_active(nullptr);
  EXPECT_EQ(Color32(shot->GetPixel(0, 0)), Color32(255, 0, 0, 255));
  EXPECT_EQ(Color32(shot->GetPixel(63, 63)), Color32(255, 0, 0, 255));

  cam->set_enabled(false);
  player.Step(1.0 / 30);
  EXPECT_TRUE(CurrentRenderLog().cameras.empty());
  EXPECT_FALSE(masked->isVisible());
}

// The render step reads the engine's renderer list: renderers of every kind join it when made
// and leave it when deleted, wherever they sit in the object store.
TEST_F(CameraRenderTest, TheRenderStepFollowsRenderersAsTheyComeAndGo) {
  MakeCamera("Main", Color(0, 0, 0, 1), 0);
  Renderer* first = MakeCube("First", Vector3(0, 0, 10));
  Renderer* doomed = MakeCube("Doomed", Vector3(1, 0, 10));
  player.Step(1.0 / 30);
  EXPECT_EQ(CurrentRenderLog().cameras.at(0).visibleCount, 2);

  // Made between frames, in slots freed by the cube's destruction or new ones.
  Object::DestroyImmediate(doomed->gameObject());
  GameObject* line = GameObject::Create("Line");
  auto* lineRenderer = line->AddComponent<LineRenderer>();
  // Both ends lie at z 10 close to the view axis, so the line is inside the frustum.
  lineRenderer->SetPositions({Vector3(-1, 0, 10), Vector3(1, 0, 10)});
  GameObject* skinned = GameObject::Create("Skinned");
  auto* skin = skinned->AddComponent<SkinnedMeshRenderer>();
  skinned->transform()->set_position(Vector3(0, 1, 10));
  Renderer* hidden = MakeCube("Hidden", Vector3(0, -1, 10));
  hidden->gameObject()->SetActive(false);
  Renderer* off = MakeCube("Off", Vector3(0, 2, 10));
  off->set_enabled(false);
  player.Step(1.0 / 30);
  // First, Line and Skinned count. Hidden is inactive and Off is disabled, so neither is drawn.
  EXPECT_EQ(CurrentRenderLog().cameras.at(0).visibleCount, 3);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(lineRenderer->isVisible());
  EXPECT_TRUE(skin->isVisible());
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_FALSE(off->isVisible());
  ASSERT_NE(RendererList::Find(), nullptr);
  // Membership is wider than visibility: the three drawn renderers plus Hidden and Off, which stay
  // listed while switched off.
  EXPECT_EQ(RendererList::Find()->size(), 5u);

  // Marked for destruction: left out of the frame that marks it, gone from the list after it.
  Object::Destroy(first);
  player.Step(1.0 / 30);
  EXPECT_EQ(CurrentRenderLog().cameras.at(0).visibleCount, 2);
  EXPECT_EQ(RendererList::Find()->size(), 4u);
  // Unlike Destroy, this takes effect at once, so the list shrinks from 4 to 3 without a step. Its
  // game object stays.
  Object::DestroyImmediate(skin);
  EXPECT_EQ(RendererList::Find()->size(), 3u);
  player.Step(1.0 / 30);
  EXPECT_EQ(CurrentRenderLog().cameras.at(0).visibleCount, 1);
  EXPECT_TRUE(lineRenderer->isVisible());
}

TEST_F(CameraRenderTest, KeepingFlagsLeaveTheColourAndSkyboxFallsBackToTheBackground) {
  Camera* cam = MakeCamera("Sky", Color(0, 1, 0, 1), 0);
  auto* target = Object::New<RenderTexture>(8, 8, 0);
  cam->set_targetTexture(target);
  cam->clearFlags = CameraClearFlags::Skybox;
  cam->Render();
  EXPECT_EQ(target->pixels()[0], Color32(0, 255, 0, 255));
  for (CameraClearFlags keep : {CameraClearFlags::Depth, CameraClearFlags::Nothing}) {
    // A marker colour unlike the green background, alpha included, so an unwanted clear would
    // change the pixel.
    target->Fill(0, 0, 8, 8, Color32(1, 2, 3, 4));
    cam->clearFlags = keep;
    cam->Render();
    EXPECT_EQ(target->pixels()[0], Color32(1, 2, 3, 4));
  }
}

TEST_F(CameraRenderTest, RenderToCubemapFillsEveryMaskedFace) {
  Camera* cam = MakeCamera("Probe", Color(0, 0, 1, 1), 0);
  auto* cube = Object::New<Cubemap>(128);
  // 63 is binary 111111, one bit for each of the six faces. Each face rendered adds its own camera
  // record, in face order.
  ASSERT_TRUE(cam->RenderToCubemap(cube, 63));
  const RenderLog& log = CurrentRenderLog();
  ASSERT_EQ(log.cameras.size(), 6u);
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(log.cameras[static_cast<std::size_t>(f)].face, f);
    EXPECT_EQ(cube->GetPixel(static_cast<CubemapFace>(f), 0, 0), Color(0, 0, 1, 1));
    EXPECT_EQ(cube->GetPixel(static_cast<CubemapFace>(f), 127, 127), Color(0, 0, 1, 1));
  }
  EXPECT_FALSE(cam->RenderToCubemap(nullptr, 63));
}

}  // namespace
