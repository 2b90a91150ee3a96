// Fonts over the Debian TrueType files the client ships.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/AssetLoaders.h"
#include "engine/core/Engine.h"
#include "engine/font/Font.h"
#include "engine/font/FontTypes.h"
#include "engine/font/FreeTypeFace.h"
#include "engine/log/Log.h"
#include "engine/render/Material.h"
#include "engine/text/Utf.h"
#include "engine/core/Player.h"
#include "engine/font/FontTestUtil.h"

using namespace engine;
using font_test::CoverageAt;
using font_test::IsTurned;
using font_test::ReadFile;

namespace {

// Each test gets its own engine and player and reads both font files afresh. The helpers compare a
// glyph fetched through a Font's texture with the same glyph rendered directly by a separate
// FreeTypeFace.
class FreeTypeFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFontTypes();
    latin_ = ReadFile(font_test::kLatinFont);
    chinese_ = ReadFile(font_test::kChineseFont);
    // A fatal failure in SetUp keeps the test body from running, so the tests may index into these
    // bytes. An unreadable file arrives here as an empty vector.
    ASSERT_FALSE(latin_.empty()) << font_test::kLatinFont;
    ASSERT_FALSE(chinese_.empty()) << font_test::kChineseFont;
  }
  // The event is reached through a static call and outlives a test, while handlers capture the
  // test's locals by reference. Clearing it stops a later rebuild from calling into a dead stack
  // frame.
  void TearDown() override { Font::textureRebuilt().Clear(); }

  // Picks the loader by the name's extension, so the bytes needn't match the name. The name must
  // contain a dot: without one, rfind gives npos and substr throws. References to other assets
  // resolve to null.
  Object* LoadAsset(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error) {
    AssetLoadContext ctx;
    ctx.name = name;
    ctx.bytes = bytes;
    ctx.resolve = [](std::string_view) -> Object* { return nullptr; };
    const std::size_t dot = name.rfind('.');
    AssetLoader loader = FindAssetLoader(name.substr(dot));
    if (!loader) {
      error = "no loader";
      return nullptr;
    }
    return loader(ctx, error);
  }
  Font* Latin(FontAtlasOptions options = {}) {
    std::string error;
    Font* f = Font::FromBytes("DejaVuSans", latin_, error, options);
    // ASSERT_* can't be used in a function that returns a value, so a failed open is recorded here
    // and the null pointer still reaches the caller.
    EXPECT_NE(f, nullptr) << error;
    return f;
  }
  // The glyph as FreeType renders it on its own, for comparing texels.
  GlyphBitmap Reference(const std::vector<uint8_t>& bytes, char32_t ch, int size, FontStyle style) {
    // Opens a new face on each call, so the reference can't be affected by what the Font under
    // test has rendered before.
    std::string error;
    auto face = FreeTypeFace::Open(bytes, error);
    GlyphBitmap bm;
    EXPECT_TRUE(face && face->Render(ch, size, style, bm)) << error;
    return bm;
  }
  // Checks metrics first, then each texel. The size checks are fatal because the loop indexes the
  // reference by its own width and height. A fatal failure leaves this helper but not the test
  // that called it.
  void ExpectSameGlyph(Font* f, const std::vector<uint8_t>& bytes, char32_t ch, int size, FontStyle style) {
    CharacterInfo info;
    ASSERT_TRUE(f->GetCharacterInfo(ch, info, size, style));
    const GlyphBitmap ref = Reference(bytes, ch, size, style);
    ASSERT_EQ(info.glyphWidth, ref.width);
    ASSERT_EQ(info.glyphHeight, ref.height);
    EXPECT_EQ(info.advance, ref.advance);
    EXPECT_EQ(info.minX, ref.left);
    EXPECT_EQ(info.maxY, ref.top);
    // CoverageAt counts rows from the glyph's bottom, while the reference bitmap stores its top
    // row first, hence the flipped index: in a glyph 12 rows high, y = 0 reads row 11.
    for (int y = 0; y < ref.height; ++y)
      for (int x = 0; x < ref.width; ++x)
        ASSERT_EQ(CoverageAt(*f->texture(), info, x, y),
                  ref.pixels[static_cast<std::size_t>(ref.height - 1 - y) * ref.width + x])
            << "U+" << static_cast<uint32_t>(ch) << " at " << x << "," << y << (IsTurned(info) ? " turned" : "");
  }

  // The player is built from the engine, so the engine must be declared first; it is then also
  // destroyed last.
  Engine engine_;
  Player player_{engine_};
  std::vector<uint8_t> latin_, chinese_;
};

TEST_F(FreeTypeFontTest, RequestedCharactersHaveAdvancesAndUvsInsideTheTexture) {
  Font* f = Latin();
  EXPECT_EQ(f->fontSize(), 16);
  EXPECT_TRUE(f->dynamic());
  EXPECT_GT(f->ascent(), 0);
  EXPECT_GT(f->lineHeight(), f->ascent());
  EXPECT_EQ(f->material()->mainTexture(), f->texture());
  EXPECT_EQ(f->texture()->format(), TextureFormat::Alpha8);
  EXPECT_EQ(f->texture()->width(), 256);

  // Mixes Latin, punctuation, a space and Cyrillic, so the UTF-8 text has fewer code points than
  // bytes. ForEachCodePoint walks it by character.
  const std::string text = "Hello, World! Привет";
  f->RequestCharactersInTexture(text);
  ForEachCodePoint(text, [&](char32_t ch) {
    CharacterInfo info;
    // Inside the lambda a fatal failure returns from this call alone, and the walk goes on with
    // the next character.
    ASSERT_TRUE(f->GetCharacterInfo(ch, info)) << static_cast<uint32_t>(ch);
    EXPECT_GT(info.advance, 0);
    EXPECT_EQ(info.size, 16);
    EXPECT_EQ(info.glyphWidth, info.maxX - info.minX);
    EXPECT_EQ(info.glyphHeight, info.maxY - info.minY);
    for (Vector2 uv : {info.uvBottomLeft, info.uvBottomRight, info.uvTopLeft, info.uvTopRight}) {
      EXPECT_GE(uv.x, 0);
      EXPECT_LE(uv.x, 1);
      EXPECT_GE(uv.y, 0);
      EXPECT_LE(uv.y, 1);
    }
    // A space has an advance but no pixels to compare.
    if (ch != ' ') ExpectSameGlyph(f, latin_, ch, 16, FontStyle::Normal);
  });
  // Despite its name, i holds the metrics of 'l', a narrow letter to set against the wide 'W'.
  CharacterInfo w, i;
  ASSERT_TRUE(f->GetCharacterInfo('W', w));
  ASSERT_TRUE(f->GetCharacterInfo('l', i));
  EXPECT_GT(w.advance, i.advance);
  EXPECT_GT(w.maxY, 8);   // a capital stands on the baseline
  EXPECT_EQ(w.minY, 0);
  // 'Z' isn't in the text, and 'W' was requested at size 16 but not at 24: a lookup doesn't render
  // what it fails to find.
  CharacterInfo unrequested;
  EXPECT_FALSE(f->GetCharacterInfo('Z', unrequested));
  EXPECT_FALSE(f->GetCharacterInfo('W', unrequested, 24));
}

TEST_F(FreeTypeFontTest, BoldEmboldensAndItalicShears) {
  Font* f = Latin();
  // Every style is a separate glyph in the texture, so each needs its own request before the
  // lookups below.
  for (FontStyle s : {FontStyle::Normal, FontStyle::Bold, FontStyle::Italic, FontStyle::BoldAndItalic})
    f->RequestCharactersInTexture("Hl", 32, s);
  CharacterInfo normal, bold, italic, both;
  ASSERT_TRUE(f->GetCharacterInfo('H', normal, 32, FontStyle::Normal));
  ASSERT_TRUE(f->GetCharacterInfo('H', bold, 32, FontStyle::Bold));
  ASSERT_TRUE(f->GetCharacterInfo('H', italic, 32, FontStyle::Italic));
  ASSERT_TRUE(f->GetCharacterInfo('H', both, 32, FontStyle::BoldAndItalic));
  EXPECT_GT(bold.glyphWidth, normal.glyphWidth);
  EXPECT_GT(bold.advance, normal.advance);
  // The shear moves pixels sideways: the bitmap gets wider, but neither the advance nor the height
  // changes. Bold differs in that it widens the advance too.
  EXPECT_EQ(italic.advance, normal.advance);
  EXPECT_GT(italic.glyphWidth, normal.glyphWidth + 3);  // the top leans right
  EXPECT_EQ(italic.glyphHeight, normal.glyphHeight);
  EXPECT_GT(both.glyphWidth, italic.glyphWidth);
  for (FontStyle s : {FontStyle::Bold, FontStyle::Italic, FontStyle::BoldAndItalic}) {
    ExpectSameGlyph(f, latin_, 'H', 32, s);
    ExpectSameGlyph(f, latin_, 'l', 32, s);
  }
}

TEST_F(FreeTypeFontTest, ChineseComesFromTheChineseFace) {
  std::string error;
  Font* zh = Font::FromBytes("simhei", chinese_, error);
  ASSERT_NE(zh, nullptr) << error;
  Font* latin = Latin();
  const std::string text = "你好，世界 abc";
  // Both fonts get the same mixed text, so the Latin one is also asked for characters its face
  // lacks.
  zh->RequestCharactersInTexture(text, 24);
  latin->RequestCharactersInTexture(text, 24);
  CharacterInfo info;
  ForEachCodePoint(text, [&](char32_t ch) {
    EXPECT_TRUE(zh->GetCharacterInfo(ch, info, 24)) << static_cast<uint32_t>(ch);
  });
  ASSERT_TRUE(zh->GetCharacterInfo(0x4F60, info, 24));
  EXPECT_GE(info.advance, 20);  // full width
  ExpectSameGlyph(zh, chinese_, 0x4E16, 24, FontStyle::Normal);
  EXPECT_FALSE(latin->HasCharacter(0x4F60));
  EXPECT_FALSE(latin->GetCharacterInfo(0x4F60, info, 24));
  // The characters the face lacks, which come first in the text, don't keep the rest of the
  // request from being placed.
  EXPECT_TRUE(latin->GetCharacterInfo('a', info, 24));
}

TEST_F(FreeTypeFontTest, ASmallTextureRebuildsInsideTheRequestAndTurnsGlyphs) {
  // Starts at 64 pixels a side, may grow to 128, and allows turned glyphs.
  Font* f = Latin({64, 128, true});
  int raised = 0;
  bool foundInHandler = false;
  Font::textureRebuilt() += [&](Font* font) {
    ++raised;
    CharacterInfo info;
    // 'z' is the last letter of the request, so finding it here shows that the whole text is in
    // place before handlers are told.
    foundInHandler = font->GetCharacterInfo('z', info, 20);
  };
  f->RequestCharactersInTexture("0123456789", 20);
  // Ends the frame in which the digits were requested. Without this step they would count as part
  // of the current frame, and the rebuild would have to keep them.
  player_.Step(1.0 / 30);
  EXPECT_EQ(raised, 0);
  const std::string text = "abcdefghijklmnopqrstuvwxyz";
  f->RequestCharactersInTexture(text, 20);
  // Dropping the digits and growing the texture are reported together, in one notification.
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(foundInHandler);
  CharacterInfo info;
  EXPECT_FALSE(f->GetCharacterInfo('0', info, 20));  // from the earlier frame: dropped
  int turned = 0;
  ForEachCodePoint(text, [&](char32_t ch) {
    ASSERT_TRUE(f->GetCharacterInfo(ch, info, 20));
    if (IsTurned(info)) ++turned;
    ExpectSameGlyph(f, latin_, ch, 20, FontStyle::Normal);
  });
  // The texel comparison above covers turned glyphs only if some exist; this makes sure that it
  // did.
  EXPECT_GT(turned, 0);
  EXPECT_GT(f->texture()->width(), 64);  // grown to hold the frame's text
}

TEST_F(FreeTypeFontTest, TheLoaderReadsFontFilesAndRefusesOthers) {
  std::string error;
  auto* f = dynamic_cast<Font*>(LoadAsset("assets/guiresource/uifont/hya0gjm_0.ttf", latin_, error));
  ASSERT_NE(f, nullptr) << error;
  // The font is named after the file, without its folders and extension.
  EXPECT_EQ(f->name(), "hya0gjm_0");
  auto* zh = dynamic_cast<Font*>(LoadAsset("assets/guiresource/uifont/simhei.ttf", chinese_, error));
  ASSERT_NE(zh, nullptr) << error;
  EXPECT_TRUE(zh->HasCharacter(0x4F60));
  EXPECT_NE(FindAssetLoader(".otf"), nullptr);

  // 12 bytes hold just the file header, with no table directory after it; 600 bytes end long
  // before the font's data does. Both need latin_ to be at least that long.
  const std::vector<uint8_t> header(latin_.begin(), latin_.begin() + 12);
  const std::vector<uint8_t> truncated(latin_.begin(), latin_.begin() + 600);
  std::vector<uint8_t> garbage(4096);
  // A fixed pattern rather than random bytes, so each run sees the same input: 11, 48, 85, 122 and
  // so on, wrapping at 256.
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  const std::string text = "not a font at all";
  struct Bad {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  for (const Bad& bad : {Bad{"empty", {}}, Bad{"text", {text.begin(), text.end()}}, Bad{"garbage", garbage},
                         Bad{"header only", header}, Bad{"truncated tables", truncated}}) {
    SCOPED_TRACE(bad.what);
    // Otherwise a message left by the previous case would satisfy the check that this refusal gave
    // a reason.
    error.clear();
    // The .ttf name has a loader, as the loads above showed, so the refusal comes from reading the
    // bytes.
    EXPECT_EQ(LoadAsset("assets/ui/bad.ttf", bad.bytes, error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(FreeTypeFontTest, AFontCutShortStillAnswersWithoutCrashing) {
  // Tables cut off past the directory: the face may open, but nothing it lacks is invented.
  for (std::size_t keep : {latin_.size() / 2, latin_.size() - 1000}) {
    std::string error;
    const std::vector<uint8_t> part(latin_.begin(), latin_.begin() + static_cast<std::ptrdiff_t>(keep));
    Font* f = Font::FromBytes("part", part, error);
    // Either outcome is accepted: a refusal with a message, or a font that opens and must then
    // survive a request.
    if (!f) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    // Bold italic takes the glyphs through both style changes, and U+4F60 adds a character the
    // face lacks.
    f->RequestCharactersInTexture("Hello \xE4\xBD\xA0 world", 18, FontStyle::BoldAndItalic);
    CharacterInfo info;
    if (f->GetCharacterInfo('H', info, 18, FontStyle::BoldAndItalic)) {
      EXPECT_GE(info.glyphWidth, 0);
    }
  }
}

}  // namespace
