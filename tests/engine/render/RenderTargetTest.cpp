/*
 * Checks pixel work done on the CPU side: encoding textures, filling and reading render targets,
 * blits, clears and the pool of temporary targets. Pixels in memory run bottom row first and image
 * files top row first, so expected lists depend on which side they are read from. The active
 * target and the render log are state shared by these calls: a test that sets the active target
 * puts it back to null, and records are read in the order they were made. Refusals are recognised
 * by an empty result together with a captured log line.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderState.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

const Color32 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);

// Captures warnings and errors while it is in scope. The sink holds this object's address, so the
// destructor has to take it out again, and the object must not be copied or moved while installed.
struct LogLines {
  LogLines() {
    SetLogSink([this](LogType t, std::string_view m, std::string_view) {
      if (t != LogType::Log) lines.emplace_back(m);
    });
  }
  ~LogLines() { SetLogSink(nullptr); }
  bool Has(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

// Decoded top row first, as the file stores it.
std::vector<Color32> Decode(const std::vector<uint8_t>& bytes, int& w, int& h) {
  int n = 0;
  // The final 4 makes stb return four channels whatever the file holds; n receives the file's own
  // count and is not used. The buffer belongs to stb and is freed once copied. On failure the
  // result is empty.
  unsigned char* p = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  std::vector<Color32> out;
  if (!p) return out;
  for (int i = 0; i < w * h; ++i) out.emplace_back(p[i * 4], p[i * 4 + 1], p[i * 4 + 2], p[i * 4 + 3]);
  stbi_image_free(p);
  return out;
}

class RenderTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderTypes();
    // The screen size matters to the test that clears and reads back the screen's last row.
    Screen::SetResolution(1920, 1080, true);
  }
  Engine engine;
};

TEST_F(RenderTargetTest, PngIsWrittenTopRowFirstAndLoadsBack) {
  auto* t = Object::New<Texture2D>(2, 2, TextureFormat::RGBA32, false);
  // Red and green are the lower row. The file begins with the upper one, so decoding gives blue,
  // white, red, green, and LoadImage turns the rows back.
  t->SetPixels32({kRed, kGreen, kBlue, kWhite});  // bottom row first
  std::vector<uint8_t> png = t->EncodeToPNG();
  ASSERT_GT(png.size(), 8u);
  int w = 0, h = 0;
  EXPECT_EQ(Decode(png, w, h), (std::vector<Color32>{kBlue, kWhite, kRed, kGreen}));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);

  auto* back = Object::New<Texture2D>(1, 1);
  ASSERT_TRUE(back->LoadImage(png));
  EXPECT_EQ(back->GetPixels32(), (std::vector<Color32>{kRed, kGreen, kBlue, kWhite}));
}

TEST_F(RenderTargetTest, JpegOfAFlatPictureDecodesClose) {
  auto* t = Object::New<Texture2D>(480, 270, TextureFormat::RGB24, false);
  t->SetPixels32(std::vector<Color32>(480 * 270, Color32(128, 128, 128, 255)));
  std::vector<uint8_t> jpg = t->EncodeToJPG();
  ASSERT_GT(jpg.size(), 2u);
  EXPECT_EQ(jpg[0], 0xFF);
  EXPECT_EQ(jpg[1], 0xD8);
  int w = 0, h = 0;
  std::vector<Color32> px = Decode(jpg, w, h);
  ASSERT_EQ(px.size(), 480u * 270u);
  // JPEG is lossy, so a flat grey is compared with a tolerance of 2 per channel.
  for (const Color32& c : px) {
    ASSERT_LE(std::abs(c.r - 128), 2);
    ASSERT_LE(std::abs(c.g - 128), 2);
    ASSERT_LE(std::abs(c.b - 128), 2);
  }
}

TEST_F(RenderTargetTest, EncodingRefusesUnreadableAndUnwritableTextures) {
  LogLines log;
  auto* locked = Object::New<Texture2D>(4, 4);
  // The second argument gives up the readable copy of the pixels, and encoding needs that copy.
  locked->Apply(false, true);
  EXPECT_TRUE(locked->EncodeToPNG().empty());
  EXPECT_TRUE(log.Has("not readable"));
  auto* alpha = Object::New<Texture2D>(4, 4, TextureFormat::Alpha8);
  EXPECT_TRUE(alpha->EncodeToJPG().empty());
  EXPECT_TRUE(log.Has("cannot be encoded"));
}

TEST_F(RenderTargetTest, ReadPixelsFromTheActiveTargetClipsToItsSource) {
  auto* rt = Object::New<RenderTexture>(4, 4, 0);
  rt->Fill(0, 0, 4, 4, kRed);
  // Blue covers x and y from 2 to 3, the upper right quarter.
  rt->Fill(2, 2, 2, 2, kBlue);
  RenderTexture::set_active(rt);
  auto* t = Object::New<Texture2D>(4, 4, TextureFormat::RGB24, false);
  t->SetPixels32(std::vector<Color32>(16, kWhite));
  LogLines log;
  // The rectangle runs from (2, 2) to (6, 6) but the source ends at 4, so a 2 x 2 block is copied
  // to (0, 0). The rest of the texture keeps its white.
  t->ReadPixels(Rect(2, 2, 4, 4), 0, 0);  // half beyond the source
  EXPECT_TRUE(log.Has("clipped"));
  EXPECT_EQ(Color32(t->GetPixel(0, 0)), kBlue);
  EXPECT_EQ(Color32(t->GetPixel(1, 1)), kBlue);
  EXPECT_EQ(Color32(t->GetPixel(2, 2)), kWhite);  // outside the copied part
  RenderTexture::set_active(nullptr);
  EXPECT_EQ(RenderTexture::active(), nullptr);
}

TEST_F(RenderTargetTest, SizesBeyondTheLimitsAreRefusedBeforeAllocation) {
  LogLines log;
  struct Case {
    // 16385 x 1 has one side too long. No side of 8192 x 8193 comes near that, so it falls for its
    // area of 67,117,056 pixels.
    int w, h;
  } cases[] = {{0, 16}, {-4, 4}, {16385, 1}, {8192, 8193}};
  for (const Case& c : cases) {
    // The constructor accepts any size and gives an object; refusal comes from Create, whereas
    // GetTemporary returns null straight away.
    auto* rt = Object::New<RenderTexture>(c.w, c.h, 24);
    EXPECT_FALSE(rt->Create()) << c.w << "x" << c.h;
    EXPECT_TRUE(rt->pixels().empty());
    EXPECT_EQ(RenderTexture::GetTemporary(c.w, c.h), nullptr);
  }
  EXPECT_EQ(Object::New<Cubemap>(0)->width(), 0);
  EXPECT_EQ(Object::New<Cubemap>(20000)->width(), 0);
  auto* t = Object::New<Texture2D>(4, 4);
  // Kept to show that rectangles of absurd or negative width change no pixel.
  const auto before = t->GetPixels32();
  t->ReadPixels(Rect(0, 0, 1e9f, 4), 0, 0);
  t->ReadPixels(Rect(0, 0, -5, 4), 0, 0);
  EXPECT_EQ(t->GetPixels32(), before);
  EXPECT_TRUE(log.Has("outside the allowed range"));
  auto* ok = Object::New<RenderTexture>(64, 32, 16);
  EXPECT_TRUE(ok->Create());
  EXPECT_TRUE(ok->IsCreated());
  ok->Release();
  EXPECT_FALSE(ok->IsCreated());
}

TEST_F(RenderTargetTest, TemporariesComeFromThePoolByDescription) {
  RenderTexture* a = RenderTexture::GetTemporary(256, 256, 0);
  RenderTexture* b = RenderTexture::GetTemporary(256, 256, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(RenderTexture::temporariesOut(), 2);
  RenderTexture::ReleaseTemporary(a);
  EXPECT_EQ(RenderTexture::temporariesOut(), 1);
  // The released target comes back because size and depth match. Depth 24 differs from both
  // others, so the next request cannot be served with a or b.
  EXPECT_EQ(RenderTexture::GetTemporary(256, 256, 0), a);
  RenderTexture* other = RenderTexture::GetTemporary(256, 256, 24);
  EXPECT_NE(other, a);
  EXPECT_NE(other, b);
  RenderTexture::ReleaseTemporary(other);
  EXPECT_EQ(RenderTexture::temporariesOut(), 2);
  RenderTexture::ReleaseTemporary(other);  // a second give-back counts once
  const engine::RenderState& pool = engine::RenderState::Get();
  // Taken four times: a, b, a again and other. Given back twice: a and other, whose second release
  // is ignored. That leaves a and b out, which the report groups under one description.
  EXPECT_EQ(pool.temporariesTaken, 4);
  EXPECT_EQ(pool.temporariesGivenBack, 2);

  LogLines log;
  RenderTexture::ReportTemporariesOut();
  EXPECT_TRUE(log.Has("2 temporaries of 256x256 depth 0 ARGB32 never given back")) << log.lines.size();
  // A target made directly was never lent by the pool, so giving it back draws a warning.
  RenderTexture::ReleaseTemporary(Object::New<RenderTexture>(8, 8, 0));
  EXPECT_TRUE(log.Has("is not a temporary"));
}

TEST_F(RenderTargetTest, BlitCopiesWithNearestScalingAndRecordsMaterials) {
  auto* src = Object::New<Texture2D>(2, 2, TextureFormat::RGBA32, false);
  src->SetPixels32({kRed, kGreen, kBlue, kWhite});
  auto* dst = Object::New<RenderTexture>(4, 4, 0);
  Graphics::Blit(src, dst);
  // Doubling the size makes each source pixel a 2 x 2 block; as in all pixel lists, the bottom row
  // comes first.
  const std::vector<Color32> expected = {kRed,  kRed,  kGreen, kGreen, kRed,  kRed,  kGreen, kGreen,
                                         kBlue, kBlue, kWhite, kWhite, kBlue, kBlue, kWhite, kWhite};
  EXPECT_EQ(dst->pixels(), expected);

  auto* mat = Object::New<Material>(Shader::Find("Unlit/Texture"));
  mat->SetFloat("_Power", 2.5f);
  mat->SetColor("_Color", Color(1, 0, 0, 1));
  auto* dst2 = Object::New<RenderTexture>(2, 2, 0);
  Graphics::Blit(src, dst2, mat, 1);
  // Changed after the blit to show that the record holds its own copy of the values.
  mat->SetFloat("_Power", 9);  // the snapshot keeps the value at the blit
  const RenderLog& log = CurrentRenderLog();
  ASSERT_EQ(log.blits.size(), 2u);
  // Index 1, because the plain blit above was recorded as well.
  const BlitRecord& rec = log.blits[1];
  EXPECT_EQ(rec.source.get(), src);
  EXPECT_EQ(rec.target.get(), dst2);
  EXPECT_EQ(rec.material.get(), mat);
  EXPECT_EQ(rec.shader.get(), mat->shader());
  EXPECT_EQ(rec.pass, 1);
  EXPECT_FLOAT_EQ(rec.properties.floats.at("_Power"), 2.5f);
  EXPECT_EQ(rec.properties.colors.at("_Color"), Color(1, 0, 0, 1));
  EXPECT_EQ(dst2->pixels(), (std::vector<Color32>{kRed, kGreen, kBlue, kWhite}));
}

TEST_F(RenderTargetTest, AWindowShaderBlitsAWindowOfItsSourceInsideAnEllipse) {
  // A 4 × 4 source whose columns are red, green, blue, white; the window is its right half's
  // lower half, partly off the source at the top.
  auto* src = Object::New<Texture2D>(4, 4, TextureFormat::RGBA32, false);
  std::vector<Color32> columns;
  for (int y = 0; y < 4; ++y)
    for (Color32 c : {kRed, kGreen, kBlue, kWhite}) columns.push_back(c);
  src->SetPixels32(columns);
  auto* shader = Object::New<Shader>("Test/Window");
  shader->set_paintMode(PaintMode::Window);
  auto* mat = Object::New<Material>(shader);
  // Read as scale (0.5, 1) and offset (0.5, 0.5), which the pixels below bear out. Target pixel
  // (1, 0) has its centre at u = 0.375 x 0.5 + 0.5 = 0.6875, column 2, blue. Pixel (1, 2) gets v =
  // 0.625 + 0.5 = 1.125, above the source, and stays empty.
  mat->SetVector("_Offset", Vector4(0.5f, 1, 0.5f, 0.5f));
  auto* dst = Object::New<RenderTexture>(4, 4, 0);
  Graphics::Blit(src, dst, mat);
  const Color32 none(0, 0, 0, 0);
  // Index is row times the width of 4 plus column, with row 0 at the bottom.
  auto at = [&](int x, int y) { return dst->pixels()[static_cast<std::size_t>(y) * 4 + x]; };
  // Corners lie outside the ellipse; the window's left half is blue, its right white.
  EXPECT_EQ(at(0, 0), none);
  EXPECT_EQ(at(3, 3), none);
  EXPECT_EQ(at(1, 0), kBlue);
  EXPECT_EQ(at(2, 1), kWhite);
  // The window's upper half lies above the source.
  EXPECT_EQ(at(1, 2), none);
  EXPECT_EQ(at(2, 3), none);
}

TEST_F(RenderTargetTest, GlClearFillsTheActiveTargetOrTheScreen) {
  auto* rt = Object::New<RenderTexture>(8, 8, 0);
  RenderTexture::set_active(rt);
  GL::Clear(true, true, Color(0, 1, 0, 1));
  // Index 63 is the last of the 8 x 8 pixels, so the fill reached the far corner.
  EXPECT_EQ(rt->pixels()[63], kGreen);
  RenderTexture::set_active(nullptr);
  GL::Clear(false, true, Color(1, 0, 0, 1));
  auto* t = Object::New<Texture2D>(4, 1, TextureFormat::RGB24, false);
  // With no active target the read comes from the screen: 1916 + 4 = 1920 and row 1079 are its
  // last columns and top row, so the rectangle just fits.
  t->ReadPixels(Rect(1916, 1079, 4, 1), 0, 0);
  EXPECT_EQ(Color32(t->GetPixel(3, 0)), kRed);
  EXPECT_EQ(CurrentRenderLog().clears.size(), 2u);
}

}  // namespace

#include "engine/core/Transform.h"
#include "engine/render/Lightmaps.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"

namespace {

// The second lightmap carries no texture and must still count as an entry.
TEST_F(RenderTargetTest, LightmapsAndStaticBatchesCarryTheirData) {
  auto map = std::make_shared<LightmapData>();
  map->lightmapColor = Object::New<Texture2D>(4, 4);
  LightmapSettings::set_lightmaps({map, std::make_shared<LightmapData>()});
  ASSERT_EQ(LightmapSettings::lightmaps().size(), 2u);
  EXPECT_EQ(LightmapSettings::lightmaps()[0]->lightmapColor.get(), map->lightmapColor.get());

  GameObject* root = GameObject::Create("Area");
  GameObject* a = GameObject::Create("Rock");
  AddPrimitiveRenderParts(*a, PrimitiveType::Cube);
  a->transform()->SetParent(root->transform(), false);
  GameObject* b = GameObject::Create("Tree");
  AddPrimitiveRenderParts(*b, PrimitiveType::Cylinder);
  // Tree is a grandchild of the root and inactive. The result of 2 shows that Combine walks the
  // whole hierarchy, includes inactive objects and does not count the root, which has no renderer.
  b->transform()->SetParent(a->transform(), false);
  b->SetActive(false);
  EXPECT_EQ(StaticBatchingUtility::Combine(root), 2);
  EXPECT_TRUE(a->GetComponent<MeshRenderer>()->isPartOfStaticBatch);
  EXPECT_TRUE(b->GetComponent<MeshRenderer>()->isPartOfStaticBatch);
}

}  // namespace
