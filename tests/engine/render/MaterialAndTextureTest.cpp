/*
 * Loads textures, shaders, materials and meshes from bytes in memory and checks the objects that
 * come out, from names and fallbacks to refused input. Assets reach their loader function through
 * a test loader, which keeps the error text, or through a load context built by hand. Materials
 * tie the others together: they name a shader and point to textures by path, so those are loaded
 * first where they are meant to be found. The remaining tests work on textures and shaders made in
 * code, covering pixel access, look-up by name and global values. Each test builds its own Engine
 * before it makes objects.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderLoaders.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/render/RenderTestUtil.h"

using namespace engine;
using render_test::ToBytes;
using render_test::EncodePng;

namespace {

// Blue is half transparent, so comparing it after a load also shows that alpha survives the PNG.
const Color32 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 128), kWhite(255, 255, 255, 255);

// 3 x 2, top row red green blue, bottom row white white red.
std::vector<uint8_t> SamplePng() { return EncodePng(3, 2, {kRed, kGreen, kBlue, kWhite, kWhite, kRed}); }

// Texture and shader go through the same loader ahead of the material, which finds the one by its
// path and the other by the name inside its JSON, not by file name.
TEST(MaterialAndTextureTest, AMaterialLoadsWithItsShaderAndTexture) {
  Engine engine;
  RegisterRenderTypes();
  render_test::Loader loader;
  auto* tex = dynamic_cast<Texture2D*>(loader.Load(&LoadTexture2D, "assets/ui/icon.png", SamplePng()));
  ASSERT_NE(tex, nullptr) << loader.error;
  // The name is the file name without folder and extension.
  EXPECT_EQ(tex->name(), "icon");
  EXPECT_EQ(tex->width(), 3);
  EXPECT_EQ(tex->height(), 2);
  // Width and height came from the header; the pixels wait for the first access further down.
  EXPECT_FALSE(tex->pixelsDecoded());

  auto* shader = dynamic_cast<Shader*>(loader.Load(&LoadShader, "assets/shaders/glow.shader", ToBytes(R"({
    "name": "Custom/Glow", "renderQueue": 3000, "passCount": 2,
    "properties": [{"name": "_Color", "type": "Color", "default": [1, 1, 1, 1]},
                   {"name": "_MainTex", "type": "Texture"},
                   {"name": "_Power", "type": "Range", "default": 2.5}]})")));
  ASSERT_NE(shader, nullptr) << loader.error;

  // The material differs from its shader on purpose: its own queue 3100 beats the shader's 3000,
  // _TintColor has three components and so gets alpha 1, and the repeated keyword is kept once, in
  // first-seen order.
  auto* mat = dynamic_cast<Material*>(loader.Load(&LoadMaterial, "assets/ui/glow.mat", ToBytes(R"({
    "shader": "Custom/Glow", "renderQueue": 3100,
    "colors": {"_TintColor": [0.5, 0.25, 1]},
    "floats": {"_Cutoff": 0.3},
    "vectors": {"_Wave": [1, 2, 3, 4]},
    "textures": {"_MainTex": {"asset": "assets/ui/icon.png", "scale": [2, 1], "offset": [0.5, 0]}},
    "keywords": ["GLOW_ON", "GLOW_ON", "FOG"]})")));
  ASSERT_NE(mat, nullptr) << loader.error;

  EXPECT_EQ(mat->name(), "glow");
  EXPECT_EQ(mat->shader(), shader);
  EXPECT_EQ(mat->renderQueue(), 3100);
  EXPECT_EQ(mat->mainTexture(), tex);
  EXPECT_EQ(mat->mainTextureScale(), Vector2(2, 1));
  EXPECT_EQ(mat->mainTextureOffset(), Vector2(0.5f, 0));
  EXPECT_EQ(mat->GetColor("_TintColor"), Color(0.5f, 0.25f, 1, 1));
  EXPECT_FLOAT_EQ(mat->GetFloat("_Cutoff"), 0.3f);
  EXPECT_FLOAT_EQ(mat->GetFloat("_Power"), 2.5f);  // the shader's default
  EXPECT_EQ(mat->GetVector("_Wave"), Vector4(1, 2, 3, 4));
  EXPECT_EQ(mat->color(), Color::white());         // _Color declared with a default
  EXPECT_EQ(mat->shaderKeywords(), (std::vector<std::string>{"GLOW_ON", "FOG"}));
  EXPECT_TRUE(mat->HasProperty("_Power"));
  // The shader does not declare _Cutoff; a value set on the material is enough for HasProperty.
  EXPECT_TRUE(mat->HasProperty("_Cutoff"));
  EXPECT_FALSE(mat->HasProperty("_Nothing"));

  // The first pixel access decodes; (0, 0) is the bottom-left.
  EXPECT_EQ(Color32(tex->GetPixel(0, 0)), kWhite);
  EXPECT_TRUE(tex->pixelsDecoded());
  // Files store the top row first while y counts upwards, so the sample's second row is y = 0 and
  // its last pixel, red, is (2, 0). Blue ends the first row and is found at (2, 1).
  EXPECT_EQ(Color32(tex->GetPixel(2, 0)), kRed);
  EXPECT_EQ(Color32(tex->GetPixel(2, 1)), kBlue);
  EXPECT_EQ(Color32(tex->GetPixel(0, 1)), kRed);

  // -1 removes the material's own queue, and the shader's 3000 shows through again.
  mat->set_renderQueue(-1);
  EXPECT_EQ(mat->renderQueue(), 3000);
}

// A reference that cannot be resolved does not fail the load: the shader becomes the error shader,
// the texture stays null, and each of the two costs one warning.
TEST(MaterialAndTextureTest, AMissingShaderOrTextureFallsBackWithAWarning) {
  Engine engine;
  ResetLogCounts();
  render_test::Loader loader;
  auto* mat = dynamic_cast<Material*>(loader.Load(&LoadMaterial, "assets/a.mat", ToBytes(R"({
    "shader": "No/Such", "textures": {"_MainTex": {"asset": "assets/gone.png"}}})")));
  ASSERT_NE(mat, nullptr) << loader.error;
  EXPECT_TRUE(mat->shader()->IsErrorShader());
  EXPECT_EQ(mat->mainTexture(), nullptr);
  EXPECT_EQ(GetLogCounts().warnings, 2);
}

TEST(MaterialAndTextureTest, BadAssetJsonIsRefusedWithAnError) {
  struct Case {
    AssetLoader loader;
    const char* json;
    const char* expect;
  };
  // Each row breaks one rule, and the expected text names the offending field or value. 1e40 does
  // not fit an integer queue; index 1 is past the end when the single vertex is number 0; two
  // normals do not match one vertex.
  const Case cases[] = {
      {&LoadMaterial, "{\"shader\": ", "malformed JSON"},
      {&LoadMaterial, "[1, 2]", "not an object"},
      {&LoadMaterial, R"({"colors": {"_Color": [1, 2]}})", "_Color"},
      {&LoadMaterial, R"({"floats": {"_A": "x"}})", "_A"},
      {&LoadMaterial, R"({"renderQueue": 1e40})", "renderQueue"},
      {&LoadMaterial, R"({"shaderAsset": "assets/none.shader"})", "shaderAsset"},
      {&LoadShader, R"({"renderQueue": 3000})", "name"},
      {&LoadShader, R"({"name": "A", "properties": [{"name": "_X", "type": "Bogus"}]})", "Bogus"},
      {&LoadMesh, R"({"vertices": [[0, 0, 0]], "triangles": [0, 0, 1]})", "past the last vertex"},
      {&LoadMesh, R"({"vertices": [[0, 0]]})", "vertices"},
      {&LoadMesh, R"({"vertices": [[0, 0, 0]], "normals": [[0, 1, 0], [0, 1, 0]]})", "normals"},
      {&LoadShaderVariants, R"({"shaders": 5})", "shaders"},
  };
  Engine engine;
  // Asked for here so that it exists before objects are counted. Were a loader the first to need
  // it, the count would rise and look like a leftover.
  Shader::ErrorShader();
  for (const Case& c : cases) {
    // A new loader per case keeps an earlier error text from satisfying the search below.
    render_test::Loader loader;
    std::size_t before = engine.LiveObjectCount();
    EXPECT_EQ(loader.Load(c.loader, "assets/x", ToBytes(c.json)), nullptr) << c.json;
    EXPECT_NE(loader.error.find(c.expect), std::string::npos) << c.json << " gave: " << loader.error;
    EXPECT_EQ(engine.LiveObjectCount(), before) << c.json;  // nothing half-made is left behind
  }
}

// All six inputs must give null together with an error text, whether the signature, the header or
// the end of the file is what fails.
TEST(MaterialAndTextureTest, BrokenImagesAreRefusedBeforeDecoding) {
  std::vector<uint8_t> png = SamplePng();
  std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  // The four bytes patched below read 0x000186A0, that is 65536 + 34464 = 100000.
  std::vector<uint8_t> huge = png;
  // IHDR width (bytes 16..19) set to 100000: refused from the header alone.
  huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;
  // An IEND chunk is 12 bytes long: four of length, four of type, no data and four of checksum.
  std::vector<uint8_t> noEnd(png.begin(), png.end() - 12);  // IEND cut off
  // The segment length 0x10 counts itself and so promises 14 further bytes, of which five are
  // there.
  std::vector<uint8_t> jpegStart = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {{"empty", {}}, {"garbage", ToBytes("not an image at all")}, {"truncated", truncated},
                        {"huge", huge}, {"no IEND", noEnd}, {"jpeg header only", jpegStart}};
  Engine engine;
  for (const Case& c : cases) {
    std::string error;
    AssetLoadContext ctx{"assets/bad.png", c.bytes, nullptr};
    EXPECT_EQ(LoadTexture2D(ctx, error), nullptr) << c.label;
    EXPECT_FALSE(error.empty()) << c.label;
  }
}

TEST(MaterialAndTextureTest, PixelsFollowTheWrapModeAndLoadImageResizes) {
  Engine engine;
  ResetLogCounts();
  auto* t = Object::New<Texture2D>(2, 2, TextureFormat::RGBA32, false);
  t->SetPixel(0, 0, Color::red());
  t->SetPixel(1, 0, Color::green());
  // Writing does not wrap: under Repeat, (5, 5) would have landed on (1, 1), but the call has no
  // effect and logs no error.
  t->SetPixel(5, 5, Color::blue());  // outside: ignored
  t->Apply();
  EXPECT_EQ(t->applyCount(), 1);
  struct Case {
    TextureWrapMode mode;
    int x;
    Color expect;
  };
  // Row 0 is red at x = 0 and green at x = 1. Repeat takes 2 to 0 and -1 to 1; Clamp takes 7 to 1
  // and -3 to 0; Mirror runs back from the edge, so 2 gives 1 and 3 gives 0.
  const Case cases[] = {{TextureWrapMode::Repeat, 2, Color::red()},   {TextureWrapMode::Repeat, -1, Color::green()},
                        {TextureWrapMode::Clamp, 7, Color::green()},  {TextureWrapMode::Clamp, -3, Color::red()},
                        {TextureWrapMode::Mirror, 2, Color::green()}, {TextureWrapMode::Mirror, 3, Color::red()}};
  for (const Case& c : cases) {
    t->wrapMode = c.mode;
    EXPECT_EQ(t->GetPixel(c.x, 0), c.expect) << static_cast<int>(c.mode) << " x=" << c.x;
  }

  // A successful load replaces the 2 x 2 size with that of the file; the junk after it changes
  // nothing.
  EXPECT_TRUE(t->LoadImage(SamplePng()));
  EXPECT_EQ(t->width(), 3);
  EXPECT_EQ(t->height(), 2);
  EXPECT_EQ(Color32(t->GetPixel(1, 1)), kGreen);
  EXPECT_FALSE(t->LoadImage(ToBytes("junk")));
  EXPECT_EQ(t->width(), 3);  // kept

  // A size beyond the limit still yields an object, but an empty one, and logs the second error;
  // the first came from the junk.
  auto* tooBig = Object::New<Texture2D>(100000, 100000);
  EXPECT_EQ(tooBig->width(), 0);
  EXPECT_EQ(GetLogCounts().errors, 2);
}

// The look-up walks the engine's shader list: it follows shaders as they are made, renamed,
// marked and deleted in any order, the earliest made still winning.
TEST(MaterialAndTextureTest, FindFollowsShadersMadeRenamedAndDestroyed) {
  Engine engine;
  auto* a = Object::New<Shader>("Fx/Glow");
  auto* b = Object::New<Shader>("Fx/Glow");
  auto* c = Object::New<Shader>("Fx/Glow");
  // The list was a, b, c and is now c, b. Find must still answer b, so it cannot simply take the
  // first match in list order.
  Object::DestroyImmediate(a);  // the last one moves into its place in the list
  EXPECT_EQ(Shader::Find("Fx/Glow"), b);
  Object::Destroy(b);  // marked: no longer found, though not yet deleted
  EXPECT_EQ(Shader::Find("Fx/Glow"), c);
  // Renaming takes effect at once: the old name finds nothing and the new one finds the same
  // object.
  c->set_name("Fx/Dim");
  EXPECT_EQ(Shader::Find("Fx/Glow"), nullptr);
  EXPECT_EQ(Shader::Find("Fx/Dim"), c);
  EXPECT_EQ(ShaderList::Find()->shaders().size(), 2u);  // b goes at the end of the frame
}

// Built-in shaders are a fallback that yields the same object on each call. A shader made under
// the same name hides the built-in, and with several of them the earliest still alive wins.
TEST(MaterialAndTextureTest, FindPrefersLoadedShadersThenBuiltIns) {
  Engine engine;
  Shader* builtin = Shader::Find("Unlit/Texture");
  ASSERT_NE(builtin, nullptr);
  EXPECT_TRUE(builtin->isBuiltin());
  EXPECT_EQ(Shader::Find("Unlit/Texture"), builtin);
  EXPECT_EQ(Shader::Find("No/Such/Shader"), nullptr);
  EXPECT_TRUE(Shader::ErrorShader()->IsErrorShader());
  EXPECT_EQ(Shader::ErrorShader()->name(), "Hidden/ErrorShader");

  auto* first = Object::New<Shader>("Unlit/Texture");
  auto* second = Object::New<Shader>("Unlit/Texture");
  EXPECT_EQ(Shader::Find("Unlit/Texture"), first);
  Object::DestroyImmediate(first);
  EXPECT_EQ(Shader::Find("Unlit/Texture"), second);

  Shader::SetGlobalFloat("_Fade", 0.5f);
  Shader::SetGlobalColor("_Tint", Color::red());
  auto* cube = Object::New<Texture2D>(1, 1);
  Shader::SetGlobalTexture("_CubeMap", cube);
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_Fade"), 0.5f);
  EXPECT_EQ(Shader::GetGlobalColor("_Tint"), Color::red());
  EXPECT_EQ(Shader::GetGlobalTexture("_CubeMap"), cube);
  // A property name maps to a stable number, and different names to different numbers.
  EXPECT_EQ(Shader::PropertyToID("_Fade"), Shader::PropertyToID("_Fade"));
  EXPECT_NE(Shader::PropertyToID("_Fade"), Shader::PropertyToID("_Tint"));
}

// The inner scope ends the first engine before the second begins. A global that was never set in
// the new one reads as 0.
TEST(MaterialAndTextureTest, GlobalsBelongToTheirEngine) {
  {
    Engine engine;
    Shader::SetGlobalFloat("_Left", 3);
  }
  Engine engine;
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_Left"), 0);
}

}  // namespace
