// The render step's phase-C parts: the camera object's render callbacks and post-processing
// chain, replacement-shader renders, projectors, and immediate mesh draws with the GL matrix
// calls, all read back from the frame's render log.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraTypes.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "engine/log/CapturedLog.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"
#include "engine/render/Projector.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

// What every render callback of one camera saw, in call order.
std::vector<std::string>* gTrace = nullptr;

// Copies its source into its destination and keeps the pair it was given; throws when asked.
class ImageHook : public Behaviour {
  MM_OBJECT(ImageHook, Behaviour)
 public:
  // The hooks write to one shared trace, so the order between different hooks on a camera can be
  // checked, not just the order within one.
  void OnPreCull() override { Note("PreCull"); }
  void OnPreRender() override { Note("PreRender"); }
  void OnPostRender() override { Note("PostRender"); }
  void OnRenderImage(RenderTexture* src, RenderTexture* dst) override {
    Note("RenderImage");
    // Stored before the possible throw, so a failing hook still shows which textures it was
    // handed.
    pairs.push_back({src, dst});
    // Leaves before the blit, so the destination never receives an image from a failing hook.
    if (throws) throw std::runtime_error(tag + " failed");
    Graphics::Blit(src, dst);
  }
  // Plain pointers that own nothing, kept to compare identities between hooks and frames. A null
  // destination stands for the screen.
  struct Pair {
    RenderTexture* src;
    RenderTexture* dst;
  };
  std::vector<Pair> pairs;
  bool throws = false;
  // Tells hooks apart in the trace and starts the exception text that a test looks for in the log.
  std::string tag;

 private:
  void Note(const char* what) {
    if (gTrace) gTrace->push_back(tag + ":" + what);
  }
};

// Asks its own camera to render again from inside its render.
class RenderAgain : public Behaviour {
  MM_OBJECT(RenderAgain, Behaviour)
 public:
  // Runs in the middle of the camera's own render. Unless the inner call is refused, it would
  // reach this callback again and recurse without end.
  void OnPreRender() override { GetComponent<Camera>()->Render(); }
};

class PostChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCameraTypes();
    Screen::SetResolution(1920, 1080, true);
    // The global points into the fixture, so TearDown has to clear it before the vector is
    // destroyed; the hooks skip tracing while it is null.
    gTrace = &trace;
  }
  void TearDown() override { gTrace = nullptr; }

  // Red by default, so a test that passes no colour can recognise this camera's clear on the
  // screen.
  Camera* MakeCamera(const char* name, Color clear = Color(1, 0, 0, 1)) {
    auto* c = GameObject::Create(name)->AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::SolidColor;
    c->backgroundColor = clear;
    return c;
  }
  // Hooks run in the order they are added to the object, so the order of these calls defines the
  // chain.
  ImageHook* AddHook(Camera* c, const char* tag) {
    auto* h = c->gameObject()->AddComponent<ImageHook>();
    h->tag = tag;
    return h;
  }
  Renderer* MakeCube(const char* name, Vector3 pos, int layer) {
    GameObject* go = GameObject::Create(name);
    AddPrimitiveRenderParts(*go, PrimitiveType::Cube);
    go->transform()->set_position(pos);
    go->set_layer(layer);
    return go->GetComponent<Renderer>();
  }
  Color32 ScreenAt(int x, int y) {
    int w = 0, h = 0;
    // ScreenPixels fills in the width before the index reads it, because a subscript's left side
    // is evaluated first since C++17. Pixels lie row by row: (960, 540) is entry 540 * 1920 + 960
    // = 1037760.
    return ScreenPixels(w, h)[static_cast<std::size_t>(y) * w + x];
  }

  Engine engine;
  Player player{engine};
  std::vector<std::string> trace;
};

TEST_F(PostChainTest, EachHookGetsThePreviousOnesDestinationAndTheLastWritesTheScreen) {
  Camera* camera = MakeCamera("Main");
  ImageHook* a = AddHook(camera, "A");
  ImageHook* b = AddHook(camera, "B");
  player.Step(1.0 / 30);

  ASSERT_EQ(a->pairs.size(), 1u);
  ASSERT_EQ(b->pairs.size(), 1u);
  // The first hook reads the camera's image from one temporary and writes to a second. They must
  // differ, since a blit reads one while writing the other.
  RenderTexture* t1 = a->pairs[0].src;
  RenderTexture* t2 = a->pairs[0].dst;
  ASSERT_NE(t1, nullptr);
  ASSERT_NE(t2, nullptr);
  EXPECT_NE(t1, t2);
  for (RenderTexture* t : {t1, t2}) {
    EXPECT_EQ(t->width(), 1920);
    EXPECT_EQ(t->height(), 1080);
  }
  EXPECT_EQ(b->pairs[0].src, t2);
  // The last hook gets null for its destination, so its own blit is what puts the image on the
  // screen.
  EXPECT_EQ(b->pairs[0].dst, nullptr);

  const RenderLog& log = CurrentRenderLog();
  ASSERT_EQ(log.postHooks.size(), 2u);
  ASSERT_EQ(log.blits.size(), 2u);
  EXPECT_EQ(log.blits[0].source.get(), t1);
  EXPECT_EQ(log.blits[0].target.get(), t2);
  EXPECT_EQ(log.blits[1].source.get(), t2);
  EXPECT_EQ(log.blits[1].target.get(), nullptr);
  EXPECT_EQ(log.postHooks[0].behaviour.get(), a);
  // firstBlit indexes the log's blit list and blitCount says how many entries belong to the hook.
  // A owns entry 0, so B starts at entry 1.
  EXPECT_EQ(log.postHooks[0].firstBlit, 0u);
  EXPECT_EQ(log.postHooks[0].blitCount, 1u);
  EXPECT_EQ(log.postHooks[1].behaviour.get(), b);
  EXPECT_EQ(log.postHooks[1].firstBlit, 1u);
  EXPECT_TRUE(log.postHooks[1].toScreen);
  // Counts temporaries not yet given back. Anything above 0 after a step would mean the chain
  // leaks a texture per frame.
  EXPECT_EQ(RenderTexture::temporariesOut(), 0);
  // The camera's clear went through both hooks to the screen.
  EXPECT_EQ(ScreenAt(960, 540), Color32(255, 0, 0, 255));

  a->set_enabled(false);
  player.Step(1.0 / 30);
  ASSERT_EQ(b->pairs.size(), 2u);
  // With A disabled, B becomes first and last at once: it reads the camera's image and writes to
  // the screen. Getting the same t1 as in the previous frame shows that returned temporaries are
  // reused.
  EXPECT_EQ(b->pairs[1].src, t1);
  EXPECT_EQ(b->pairs[1].dst, nullptr);
  EXPECT_EQ(a->pairs.size(), 1u);
  EXPECT_EQ(RenderTexture::temporariesOut(), 0);
}

TEST_F(PostChainTest, ACameraWithoutHooksTakesNoTemporary) {
  Camera* camera = MakeCamera("Main");
  camera->gameObject()->AddComponent<Projector>();  // a behaviour, but no image hook
  player.Step(1.0 / 30);
  // Looks at the list of temporaries itself and not at the count still out, which would also be 0
  // if one had been taken and given back.
  EXPECT_TRUE(RenderState::Get().temporaries.empty());
  EXPECT_TRUE(CurrentRenderLog().postHooks.empty());
  EXPECT_EQ(ScreenAt(0, 0), Color32(255, 0, 0, 255));
}

TEST_F(PostChainTest, CallbacksRunAroundTheChainInComponentOrder) {
  Camera* camera = MakeCamera("Main");
  AddHook(camera, "A");
  AddHook(camera, "B");
  player.Step(1.0 / 30);
  // The order goes by phase and then by component: both hooks finish a callback before either
  // starts the next. OnPostRender comes after the image chain, not before it.
  EXPECT_EQ(trace, (std::vector<std::string>{"A:PreCull", "B:PreCull", "A:PreRender", "B:PreRender", "A:RenderImage",
                                             "B:RenderImage", "A:PostRender", "B:PostRender"}));
  // Camera.Render runs the same callbacks.
  trace.clear();
  camera->Render();
  // Two hooks with four callbacks each.
  EXPECT_EQ(trace.size(), 8u);
}

TEST_F(PostChainTest, AHookThatThrowsGivesItsDestinationBackAndTheNextGetsTheSameSource) {
  // Created before the step so that it catches the exception the render step logs for the failing
  // hook.
  logtest::CapturedLog log;
  Camera* camera = MakeCamera("Main", Color(0, 0, 1, 1));
  ImageHook* a = AddHook(camera, "A");
  ImageHook* b = AddHook(camera, "B");
  a->throws = true;
  player.Step(1.0 / 30);
  ASSERT_EQ(b->pairs.size(), 1u);
  // A threw before copying anything, so its destination holds no image. Passing A's source on lets
  // B work from the last good picture.
  EXPECT_EQ(b->pairs[0].src, a->pairs[0].src);
  EXPECT_EQ(b->pairs[0].dst, nullptr);
  EXPECT_TRUE(CurrentRenderLog().postHooks[0].failed);
  // The destination meant for A has to be returned although the hook never finished with it.
  EXPECT_EQ(RenderTexture::temporariesOut(), 0);
  EXPECT_EQ(log.Count(LogType::Exception, "A failed"), 1);
  EXPECT_EQ(ScreenAt(5, 5), Color32(0, 0, 255, 255));

  // The last hook failing: the image it was given still reaches the screen.
  a->throws = false;
  b->throws = true;
  // B throws before its blit and has no hook after it, so here the chain itself must deliver the
  // image.
  player.Step(1.0 / 30);
  EXPECT_EQ(RenderTexture::temporariesOut(), 0);
  EXPECT_EQ(ScreenAt(5, 5), Color32(0, 0, 255, 255));
}

TEST_F(PostChainTest, ACameraThatKeepsTheColourPostProcessesWhatIsUnderIt) {
  // The lower depth makes this camera draw first, leaving green on the screen for Top to build on.
  MakeCamera("Below", Color(0, 1, 0, 1))->depth = -1;
  Camera* top = MakeCamera("Top");
  top->clearFlags = CameraClearFlags::Depth;
  AddHook(top, "A");
  player.Step(1.0 / 30);
  // Green shows that the hook's source started from what was already on the screen. Top's own
  // background is red, so a clear to that colour would be noticed.
  EXPECT_EQ(ScreenAt(100, 100), Color32(0, 255, 0, 255));
  EXPECT_EQ(RenderTexture::temporariesOut(), 0);
}

TEST_F(PostChainTest, AHookRenderingItsOwnCameraIsRefused) {
  logtest::CapturedLog log;
  Camera* camera = MakeCamera("Main");
  camera->gameObject()->AddComponent<RenderAgain>();
  player.Step(1.0 / 30);
  // One error for the one inner call. The outer render carries on and leaves the frame's single
  // camera record; the refused call adds none.
  EXPECT_EQ(log.Count(LogType::Error, "is rendering already"), 1);
  EXPECT_EQ(CurrentRenderLog().cameras.size(), 1u);
}

TEST_F(PostChainTest, RenderWithShaderRecordsTheShaderAndCountsTheMaskOnly) {
  Camera* camera = MakeCamera("Effect");
  camera->cullingMask = 1 << 17;
  // Keeps the camera out of the frame's own step, so it renders when a test asks it to and not
  // otherwise.
  camera->set_enabled(false);
  MakeCamera("Main")->depth = 0;
  // All three cubes stand at the same visible spot, so the layer mask alone decides the count: two
  // on layer 17 pass and the one on layer 8 does not.
  for (int layer : {17, 17, 8}) MakeCube("Cube", Vector3(0, 0, 10), layer);
  Shader* shader = Shader::Find("Mobile/Diffuse");
  ASSERT_NE(shader, nullptr);

  player.Step(1.0 / 30);
  ASSERT_TRUE(camera->RenderWithShader(shader, ""));
  const RenderLog& log = CurrentRenderLog();
  // A direct render after the step adds to the current log instead of starting a new one, so Main
  // is at the front and Effect at the back.
  ASSERT_EQ(log.cameras.size(), 2u);
  const CameraRenderRecord& rec = log.cameras.back();
  EXPECT_EQ(rec.cameraName, "Effect");
  EXPECT_EQ(rec.visibleCount, 2);
  ASSERT_NE(rec.replacementShader.get(), nullptr);
  EXPECT_EQ(rec.replacementShader->name(), "Mobile/Diffuse");
  EXPECT_EQ(rec.replacementTag, "");
  // The replacement belongs to that one call and does not touch the record of another camera.
  EXPECT_EQ(log.cameras.front().replacementShader.get(), nullptr);
  EXPECT_FALSE(camera->enabled());

  // The frame's own step leaves the disabled camera out.
  player.Step(1.0 / 30);
  ASSERT_EQ(CurrentRenderLog().cameras.size(), 1u);
  EXPECT_EQ(CurrentRenderLog().cameras[0].cameraName, "Main");

  // Starts capturing here, so the count covers just the null shader call below.
  logtest::CapturedLog errors;
  EXPECT_FALSE(camera->RenderWithShader(nullptr, ""));
  EXPECT_EQ(errors.Count(LogType::Error, "no replacement shader"), 1);
}

TEST_F(PostChainTest, AReplacementShaderHoldsForTheCamerasRendersUntilReset) {
  Camera* camera = MakeCamera("Main");
  Shader* shader = Shader::Find("Mobile/Diffuse");
  // In contrast to RenderWithShader, this is state on the camera, so an ordinary frame step picks
  // it up until the reset. The reset drops the tag along with the shader.
  camera->SetReplacementShader(shader, "RenderType");
  player.Step(1.0 / 30);
  EXPECT_EQ(CurrentRenderLog().cameras[0].replacementShader.get(), shader);
  EXPECT_EQ(CurrentRenderLog().cameras[0].replacementTag, "RenderType");
  camera->ResetReplacementShader();
  player.Step(1.0 / 30);
  EXPECT_EQ(CurrentRenderLog().cameras[0].replacementShader.get(), nullptr);
  EXPECT_EQ(CurrentRenderLog().cameras[0].replacementTag, "");
}

TEST_F(PostChainTest, AProjectorCountsTheRenderersOfItsLayersInsideItsBox) {
  GameObject* go = GameObject::Create("Circle");
  auto* projector = go->AddComponent<Projector>();
  projector->orthographic = true;
  projector->orthographicSize = 5;
  projector->nearClipPlane = 0.1f;
  projector->farClipPlane = 100;
  // The opposite sense of a camera's culling mask: a set bit excludes a layer. Inverting the two
  // bits leaves layers 8 and 20 as the ones projected on.
  projector->ignoreLayers = ~((1 << 8) | (1 << 20));
  // Looking straight down from 50 units up: the box spans x and z in [-5, 5], y in [-50, 50).
  go->transform()->set_position(Vector3(0, 50, 0));
  go->transform()->set_rotation(Quaternion::Euler(90, 0, 0));
  // Each rejected case breaks one condition. Layer 9 is in the ignored set though the cube is
  // inside the box; x 20 and z 30 exceed the half size of 5; y -60 is 110 units below the
  // projector, past the far plane at 100.
  struct Case {
    Vector3 at;
    int layer;
    bool counted;
  } cases[] = {
      {{0, 0, 0}, 8, true},     {{3, 0, -3}, 20, true},  {{0, 0, 0}, 9, false},  // ignored layer
      {{20, 0, 0}, 8, false},   {{0, 0, 30}, 20, false},                         // outside the box
      {{0, -60, 0}, 8, false},                                                   // beyond the far plane
  };
  // Summed from the table, so adding a case keeps the expectation in step. The rows shown give 2.
  int expected = 0;
  for (const Case& c : cases) {
    MakeCube("Cube", c.at, c.layer);
    expected += c.counted ? 1 : 0;
  }
  MakeCamera("Main");
  player.Step(1.0 / 30);
  const RenderLog& log = CurrentRenderLog();
  ASSERT_EQ(log.projectors.size(), 1u);
  EXPECT_EQ(log.projectors[0].projector.get(), projector);
  EXPECT_EQ(log.projectors[0].projectedCount, expected);

  projector->set_enabled(false);
  player.Step(1.0 / 30);
  EXPECT_TRUE(CurrentRenderLog().projectors.empty());
}

TEST_F(PostChainTest, DrawMeshNowDrawsWithTheLastPassSet) {
  logtest::CapturedLog log;
  Mesh* mesh = RenderState::Get().PrimitiveMesh(PrimitiveType::Quad);
  // No pass has been set yet, so the draw is refused with an error and leaves no mesh record.
  Graphics::DrawMeshNow(mesh, Matrix4x4::identity());
  EXPECT_EQ(log.Count(LogType::Error, "call Material.SetPass first"), 1);
  EXPECT_TRUE(CurrentRenderLog().meshesDrawn.empty());

  auto* material = Object::New<Material>(Shader::Find("Mobile/Diffuse"));
  // Selects the material and pass that later immediate draws use. The choice stays in force across
  // both draws below, with no need to repeat it.
  ASSERT_TRUE(material->SetPass(0));
  // Push saves the current matrices, LoadOrtho replaces them and Pop restores them. The two draws
  // use the same mesh and matrix, so the ortho flag is what tells them apart: true inside the
  // pair, false after it.
  GL::PushMatrix();
  GL::LoadOrtho();
  const Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::identity(), Vector3(1, 1, 1));
  Graphics::DrawMeshNow(mesh, m);
  GL::PopMatrix();
  Graphics::DrawMeshNow(mesh, m);
  const RenderLog& rl = CurrentRenderLog();
  ASSERT_EQ(rl.meshesDrawn.size(), 2u);
  EXPECT_EQ(rl.meshesDrawn[0].mesh.get(), mesh);
  EXPECT_EQ(rl.meshesDrawn[0].material.get(), material);
  EXPECT_EQ(rl.meshesDrawn[0].pass, 0);
  EXPECT_EQ(rl.meshesDrawn[0].matrix, m);
  EXPECT_TRUE(rl.meshesDrawn[0].ortho);
  EXPECT_FALSE(rl.meshesDrawn[1].ortho);
  // The test never steps the player, so the log keeps collecting, and the three matrix calls stand
  // in it in call order.
  ASSERT_EQ(rl.gl.size(), 3u);
  EXPECT_EQ(rl.gl[0].op, GLRecord::Op::PushMatrix);
  EXPECT_EQ(rl.gl[1].op, GLRecord::Op::LoadOrtho);
  EXPECT_EQ(rl.gl[2].op, GLRecord::Op::PopMatrix);

  // A pass the shader lacks sets none; an empty matrix stack refuses to pop.
  EXPECT_FALSE(material->SetPass(7));
  // The failed SetPass also dropped the earlier pass 0, so this draw is refused instead of reusing
  // it. The error count goes from 1 to 2 and the mesh records stay at two.
  Graphics::DrawMeshNow(mesh, m);
  EXPECT_EQ(log.Count(LogType::Error, "call Material.SetPass first"), 2);
  GL::PopMatrix();
  EXPECT_EQ(log.Count(LogType::Error, "matrix stack is empty"), 1);
  EXPECT_EQ(CurrentRenderLog().meshesDrawn.size(), 2u);
}

}  // namespace
