// The painted render step: what cameras draw reaches the screen and render targets when read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

const Color32 kClear(0, 0, 0, 255);

class CameraPaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterCameraTypes();
    Screen::SetResolution(64, 64, true);
    shader = Object::New<Shader>("Test/Paint");
  }

  // An orthographic camera at the origin looking along +z whose 64 × 64 view spans 64 units.
  Camera* MakeCamera(float depth = 0) {
    GameObject* go = GameObject::Create("Camera");
    auto* c = go->AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::SolidColor;
    c->backgroundColor = Color(0, 0, 0, 1);
    c->depth = depth;
    c->set_orthographic(true);
    c->set_orthographicSize(32);
    return c;
  }

  // A quad from (x0, y0) to (x1, y1) at depth z, UV 0..1 with v up.
  Mesh* QuadMesh(float x0, float y0, float x1, float y1, Color colour = Color::white()) {
    auto* m = Object::New<Mesh>("Quad");
    m->set_vertices({{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}});
    m->set_uv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    m->set_colors({colour, colour, colour, colour});
    m->set_triangles({0, 1, 2, 2, 3, 0});
    return m;
  }

  MeshRenderer* MakeQuad(Mesh* mesh, Material* material, float z = 10) {
    GameObject* go = GameObject::Create("QuadObject");
    go->AddComponent<MeshFilter>()->set_sharedMesh(mesh);
    auto* r = go->AddComponent<MeshRenderer>();
    r->set_sharedMaterial(material);
    go->transform()->set_position(Vector3(0, 0, z));
    return r;
  }

  Material* MakeMaterial(Color colour = Color::white(), Texture* texture = nullptr) {
    auto* m = Object::New<Material>(shader);
    m->set_color(colour);
    if (texture) m->set_mainTexture(texture);
    return m;
  }

  std::vector<Color32> Screen() {
    int w = 0, h = 0;
    return ScreenPixels(w, h);
  }
  static Color32 At(const std::vector<Color32>& px, int x, int y) { return px[static_cast<std::size_t>(y) * 64 + x]; }

  Engine engine;
  Player player{engine};
  Shader* shader = nullptr;
};

TEST_F(CameraPaintTest, ARedQuadPaintsExactlyTheCentreAndOnlyWhenRead) {
  MakeCamera();
  MeshRenderer* quad = MakeQuad(QuadMesh(-16, -16, 16, 16), MakeMaterial(Color(1, 0, 0, 1)));
  player.Step(1.0 / 30);

  // The frame recorded the draw, and nothing was painted yet.
  ASSERT_EQ(CurrentRenderLog().cameras.size(), 1u);
  const CameraRenderRecord& rec = CurrentRenderLog().cameras[0];
  ASSERT_EQ(rec.draws.size(), 1u);
  EXPECT_EQ(rec.draws[0].renderer.get(), quad);
  EXPECT_EQ(rec.draws[0].subMesh, 0);
  EXPECT_EQ(rec.draws[0].renderQueue, 2000);
  EXPECT_FALSE(RenderState::Get().screenPending.empty());
  for (const Color32& c : RenderState::Get().screenPixels) EXPECT_NE(c, Color32(255, 0, 0, 255));

  const std::vector<Color32> px = Screen();
  int red = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
      EXPECT_EQ(At(px, x, y), inside ? Color32(255, 0, 0, 255) : kClear) << x << "," << y;
      red += inside;
    }
  EXPECT_EQ(red, 32 * 32);
  EXPECT_EQ(ScreenDrawsPainted(), 1);

  // A read after a later clear shows only what came after it.
  GL::Clear(true, true, Color(0, 0, 1, 1));
  EXPECT_EQ(At(Screen(), 32, 32), Color32(0, 0, 255, 255));
  EXPECT_EQ(ScreenDrawsPainted(), 0);
  quad->set_enabled(false);
  player.Step(1.0 / 30);
  for (const Color32& c : Screen()) ASSERT_EQ(c, kClear);
}

TEST_F(CameraPaintTest, ATwoByTwoTextureShowsFourBlocksVUp) {
  auto* tex = Object::New<Texture2D>(2, 2, TextureFormat::RGBA32, false);
  // Bottom row first: red, green, then blue, white.
  tex->SetPixels32({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
  tex->Apply();
  MakeCamera();
  MakeQuad(QuadMesh(-16, -16, 16, 16), MakeMaterial(Color::white(), tex));
  player.Step(1.0 / 30);
  const std::vector<Color32> px = Screen();
  const struct {
    int x, y;
    Color32 colour;
  } blocks[] = {{16, 16, {255, 0, 0, 255}}, {32, 16, {0, 255, 0, 255}}, {16, 32, {0, 0, 255, 255}},
                {32, 32, {255, 255, 255, 255}}};
  for (const auto& b : blocks)
    for (int y = b.y; y < b.y + 16; ++y)
      for (int x = b.x; x < b.x + 16; ++x) ASSERT_EQ(At(px, x, y), b.colour) << x << "," << y;
}

TEST_F(CameraPaintTest, HalfAlphaBlendsAndQueuesOrderTheDraws) {
  MakeCamera();
  // White at vertex alpha 0.5 over black: 255 × 0.5 = 127.5, rounded half up to 128.
  MakeQuad(QuadMesh(-32, -32, -16, -16, Color(1, 1, 1, 0.5f)), MakeMaterial());
  // Queue 3002 is recorded first and still paints over 3001; a farther draw of one queue goes
  // first, whatever the record order.
  Material* top = MakeMaterial(Color(0, 1, 0, 1));
  top->set_renderQueue(3002);
  Material* under = MakeMaterial(Color(1, 0, 0, 1));
  under->set_renderQueue(3001);
  MakeQuad(QuadMesh(0, 0, 16, 16), top);
  MakeQuad(QuadMesh(0, 0, 16, 16), under);
  MakeQuad(QuadMesh(-16, 0, 0, 16), MakeMaterial(Color(0, 0, 1, 1)), 5);
  MakeQuad(QuadMesh(-16, 0, 0, 16), MakeMaterial(Color(1, 1, 0, 1)), 20);
  player.Step(1.0 / 30);
  const std::vector<Color32> px = Screen();
  EXPECT_EQ(At(px, 5, 5), Color32(128, 128, 128, 255));
  EXPECT_EQ(At(px, 40, 40), Color32(0, 255, 0, 255));
  EXPECT_EQ(At(px, 24, 40), Color32(0, 0, 255, 255));
}

TEST_F(CameraPaintTest, PaintWordsDecideHowAShaderPaints) {
  MakeCamera();
  auto* tex = Object::New<Texture2D>(1, 1, TextureFormat::Alpha8, false);
  tex->SetPixel(0, 0, Color(0, 0, 0, 1));
  tex->Apply();
  // A glyph cell whose UV channel 1 runs from 0 to 2 upwards paints only its lower half.
  Shader* glyph = Object::New<Shader>("Test/Glyph");
  glyph->set_paintMode(PaintMode::Glyph);
  Mesh* cell = QuadMesh(-32, -32, 0, 0, Color(1, 0, 0, 1));
  cell->set_uv2({{0, 0}, {0, 2}, {0, 2}, {0, 0}});
  auto* glyphMat = Object::New<Material>(glyph);
  glyphMat->set_mainTexture(tex);
  MakeQuad(cell, glyphMat);
  // "colour" ignores the texture; an Alpha8 texture reads as white coverage.
  Shader* colour = Object::New<Shader>("Test/Colour");
  colour->set_paintMode(PaintMode::Colour);
  auto* black = Object::New<Texture2D>(1, 1, TextureFormat::RGBA32, false);
  black->SetPixel(0, 0, Color(0, 0, 0, 1));
  auto* colourMat = Object::New<Material>(colour);
  colourMat->set_mainTexture(black);
  MakeQuad(QuadMesh(0, 0, 32, 32, Color(0, 1, 0, 1)), colourMat);
  MakeQuad(QuadMesh(0, -32, 32, 0, Color(0, 0, 1, 1)), MakeMaterial(Color::white(), tex));
  player.Step(1.0 / 30);
  const std::vector<Color32> px = Screen();
  EXPECT_EQ(At(px, 10, 5), Color32(255, 0, 0, 255));
  EXPECT_EQ(At(px, 10, 15), Color32(255, 0, 0, 255));
  EXPECT_EQ(At(px, 10, 16), kClear);
  EXPECT_EQ(At(px, 10, 30), kClear);
  EXPECT_EQ(At(px, 40, 40), Color32(0, 255, 0, 255));
  EXPECT_EQ(At(px, 40, 10), Color32(0, 0, 255, 255));
}

TEST_F(CameraPaintTest, ARenderTextureShowsTheQuadAndTwoReadsEncodeAlike) {
  Camera* cam = MakeCamera();
  auto* target = Object::New<RenderTexture>(64, 64, 24);
  cam->set_targetTexture(target);
  MakeQuad(QuadMesh(-16, -16, 16, 16), MakeMaterial(Color(1, 0, 0, 1)));
  player.Step(1.0 / 30);
  RenderTexture::set_active(target);
  std::vector<uint8_t> files[2];
  for (auto& file : files) {
    auto* read = Object::New<Texture2D>(64, 64, TextureFormat::RGBA32, false);
    read->ReadPixels(Rect(0, 0, 64, 64), 0, 0);
    EXPECT_EQ(Color32(read->GetPixel(32, 32)), Color32(255, 0, 0, 255));
    EXPECT_EQ(Color32(read->GetPixel(8, 8)), kClear);
    file = read->EncodeToPNG();
  }
  RenderTexture::set_active(nullptr);
  ASSERT_FALSE(files[0].empty());
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(target->drawsPainted(), 1);
  // The screen saw nothing of it.
  EXPECT_EQ(At(Screen(), 32, 32), Color32(0, 0, 0, 255));
}

TEST_F(CameraPaintTest, AQuadShowingAPendingRenderTextureKeepsItsOwnShape) {
  // A camera draws a small green quad into a target cleared blue; the screen's camera draws a
  // larger quad that shows the target. Reading the screen paints the target first, inside the
  // screen's paint: the screen's quad must still be its own, showing the whole target.
  Camera* targetCamera = MakeCamera(-1);
  targetCamera->backgroundColor = Color(0, 0, 1, 1);
  targetCamera->cullingMask = 1 << 8;
  auto* target = Object::New<RenderTexture>(64, 64, 24);
  targetCamera->set_targetTexture(target);
  MeshRenderer* inner = MakeQuad(QuadMesh(-8, -8, 8, 8), MakeMaterial(Color(0, 1, 0, 1)));
  inner->gameObject()->set_layer(8);
  Camera* screenCamera = MakeCamera(0);
  screenCamera->cullingMask = 1 << 9;
  MeshRenderer* shown = MakeQuad(QuadMesh(-16, -16, 16, 16), MakeMaterial(Color::white(), target));
  shown->gameObject()->set_layer(9);
  player.Step(1.0 / 30);
  const std::vector<Color32> px = Screen();
  // The outer ring of the shown quad is the target's blue, its middle the green quad.
  EXPECT_EQ(At(px, 18, 18), Color32(0, 0, 255, 255));
  EXPECT_EQ(At(px, 45, 45), Color32(0, 0, 255, 255));
  EXPECT_EQ(At(px, 32, 32), Color32(0, 255, 0, 255));
  EXPECT_EQ(At(px, 8, 8), kClear);
  EXPECT_EQ(target->drawsPainted(), 1);
}

TEST_F(CameraPaintTest, ASmallerBlitOfAPendingRenderPaintsOnlyItsPixelsAsAWholeReadWould) {
  // A target holding slanted, blended, textured triangles and a quad that shows the target itself
  // (which its own draws see as white), still unpainted when a blit takes a smaller copy of it.
  Camera* cam = MakeCamera();
  cam->backgroundColor = Color(0.2f, 0.3f, 0.4f, 1);
  auto* target = Object::New<RenderTexture>(64, 64, 24);
  cam->set_targetTexture(target);
  auto* tex = Object::New<Texture2D>(2, 2, TextureFormat::RGBA32, false);
  tex->SetPixels32({{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {255, 255, 255, 60}});
  tex->Apply();
  auto* slanted = Object::New<Mesh>("Slanted");
  slanted->set_vertices({{-30.3f, -27.1f, 0}, {5.7f, 29.9f, 0}, {28.2f, -11.6f, 0}, {-12, 31, 0}});
  slanted->set_uv({{0, 0}, {0.5f, 1.7f}, {1.3f, 0.2f}, {0, 1}});
  slanted->set_colors({Color(1, 1, 1, 0.7f), Color(1, 0.5f, 1, 1), Color(0.2f, 1, 1, 0.4f), Color::white()});
  slanted->set_triangles({0, 1, 2, 0, 3, 1});
  MakeQuad(slanted, MakeMaterial(Color::white(), tex), 12);
  MakeQuad(QuadMesh(-20, -5, 9, 24, Color(1, 1, 1, 0.5f)), MakeMaterial(Color::white(), target), 8);
  player.Step(1.0 / 30);
  ASSERT_TRUE(target->hasPending());

  // Sizes that take every second pixel, and ones that take an uneven choice of them.
  const std::pair<int, int> sizes[] = {{32, 32}, {23, 17}, {64, 5}};
  std::vector<RenderTexture*> picked, fromWhole;
  for (const auto& [w, h] : sizes) {
    picked.push_back(Object::New<RenderTexture>(w, h, 0));
    Graphics::Blit(target, picked.back());
  }
  EXPECT_TRUE(target->hasPending()) << "the smaller copies leave the render pending";
  EXPECT_EQ(target->drawsPainted(), 0);
  const std::vector<Color32> whole = target->pixels();
  EXPECT_EQ(target->drawsPainted(), 2);
  for (const auto& [w, h] : sizes) {
    fromWhole.push_back(Object::New<RenderTexture>(w, h, 0));
    Graphics::Blit(target, fromWhole.back());
  }
  for (std::size_t i = 0; i < picked.size(); ++i) EXPECT_EQ(picked[i]->pixels(), fromWhole[i]->pixels()) << i;
  // The copies show the paint: the clear colour in a corner and something else in the middle.
  EXPECT_EQ(picked[0]->pixels()[0], whole[0]);
  EXPECT_NE(picked[0]->pixels()[16 * 32 + 16], whole[0]);
  EXPECT_EQ(whole, target->pixels());
}

TEST_F(CameraPaintTest, ABlitDropsWhatItsTargetHadPendingUnpainted) {
  // A render waiting for a target and for the screen is hidden by a blit over the whole of each.
  Camera* cam = MakeCamera();
  auto* target = Object::New<RenderTexture>(64, 64, 24);
  cam->set_targetTexture(target);
  Camera* screenCamera = MakeCamera(1);
  MakeQuad(QuadMesh(-16, -16, 16, 16), MakeMaterial(Color(1, 0, 0, 1)));
  player.Step(1.0 / 30);
  ASSERT_TRUE(target->hasPending());
  ASSERT_FALSE(RenderState::Get().screenPending.empty());
  auto* source = Object::New<Texture2D>(2, 1, TextureFormat::RGBA32, false);
  source->SetPixels32({{0, 0, 255, 255}, {0, 255, 0, 255}});
  source->Apply();
  Graphics::Blit(source, target);
  Graphics::Blit(source, nullptr);
  EXPECT_FALSE(target->hasPending());
  EXPECT_TRUE(RenderState::Get().screenPending.empty());
  EXPECT_EQ(target->drawsPainted(), 0);
  EXPECT_EQ(ScreenDrawsPainted(), 0);
  const std::vector<Color32> onScreen = Screen();
  const std::vector<Color32> inTarget = target->pixels();
  for (const std::vector<Color32>* px : {&inTarget, &onScreen}) {
    EXPECT_EQ(At(*px, 10, 32), Color32(0, 0, 255, 255));
    EXPECT_EQ(At(*px, 32, 32), Color32(0, 255, 0, 255));
  }
  // A target blitted onto itself keeps its paint.
  cam->set_targetTexture(nullptr);
  screenCamera->set_targetTexture(target);
  player.Step(1.0 / 30);
  ASSERT_TRUE(target->hasPending());
  Graphics::Blit(target, target);
  EXPECT_EQ(At(target->pixels(), 32, 32), Color32(255, 0, 0, 255));
  EXPECT_EQ(target->drawsPainted(), 1);
}

TEST_F(CameraPaintTest, DestroyedPartsAndBadGeometryPaintNothing) {
  logtest::CapturedLog log;
  MakeCamera();
  MeshRenderer* gone = MakeQuad(QuadMesh(-32, -32, -16, -16), MakeMaterial(Color(1, 0, 0, 1)));
  Mesh* goneMesh = QuadMesh(-16, -32, 0, -16);
  MakeQuad(goneMesh, MakeMaterial(Color(1, 0, 0, 1)));
  auto* goneTex = Object::New<Texture2D>(1, 1, TextureFormat::RGBA32, false);
  goneTex->SetPixel(0, 0, Color(0, 0, 1, 1));
  MakeQuad(QuadMesh(0, -32, 16, -16), MakeMaterial(Color::white(), goneTex));
  // A non-finite vertex drops its triangle; the quad's other triangle paints.
  Mesh* nan = QuadMesh(16, -32, 32, -16, Color(0, 1, 0, 1));
  const float inf = std::numeric_limits<float>::infinity();
  nan->set_vertices({{16, -32, 0}, {16, -16, 0}, {32, -16, 0}, {inf, -32, 0}});
  MakeQuad(nan, MakeMaterial());
  // A draw source's triangles naming vertices it lacks paint nothing, logged once.
  AddDrawSource([](Camera&, std::vector<RenderDraw>& draws) {
    auto g = std::make_shared<DrawGeometry>();
    g->vertices = {{0, 0, 10}, {0, 32, 10}, {32, 32, 10}};
    g->indices = {0, 1, 2, 0, 2, 7};
    RenderDraw d;
    d.geometry = g;
    draws.push_back(d);
  });
  player.Step(1.0 / 30);
  Object::DestroyImmediate(gone->gameObject());
  Object::DestroyImmediate(goneMesh);
  Object::DestroyImmediate(goneTex);
  std::vector<Color32> px = Screen();
  EXPECT_EQ(At(px, 8, 8), kClear);                           // renderer gone
  EXPECT_EQ(At(px, 24, 8), kClear);                          // mesh gone
  EXPECT_EQ(At(px, 40, 8), Color32(255, 255, 255, 255));     // texture gone: untextured
  EXPECT_EQ(At(px, 50, 14), Color32(0, 255, 0, 255));        // kept triangle (upper left)
  EXPECT_EQ(At(px, 62, 2), kClear);                          // dropped triangle (lower right)
  EXPECT_EQ(At(px, 36, 60), kClear);                         // bad geometry
  player.Step(1.0 / 30);
  Screen();
  int errors = 0;
  for (const auto& [type, line] : log.lines()) {
    EXPECT_EQ(line.find("Hidden"), std::string::npos);
    errors += line.find("triangle indices exceed") != std::string::npos;
  }
  EXPECT_EQ(errors, 1);
}

}  // namespace
