// The package's three preloaded fonts load from their bundles and draw the scripts' texts.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Bundle.h"
#include "engine/core/Engine.h"
#include "engine/font/Font.h"
#include "engine/font/FontTypes.h"

using namespace engine;

namespace {

struct PackagedFont {
  const char* bundle;
  const char* asset;
  const char* sampleText;
  char32_t probe;  // a character of the text that the face must hold
};

TEST(PackagedFontTest, PreloadedFontsLoadFromThePackage) {
  Engine e;
  RegisterFontTypes();
  const PackagedFont fonts[] = {
      {"guiresource/uifont/simhei.bytes", "assets/guiresource/uifont/simhei.ttf", "登录 Login", U'登'},
      {"guiresource/uifont/hya0gjm_0.bytes", "assets/guiresource/uifont/hya0gjm_0.ttf", "战斗力", U'战'},
      {"guiresource/uifont/hurt.bytes", "assets/guiresource/uifont/hurt.ttf", "-12345", U'1'},
  };
  for (const PackagedFont& f : fonts) {
    SCOPED_TRACE(f.bundle);
    Bundle* b = Bundle::LoadFromFile(std::string(MM_BINARY_DIR) + "/package/" + f.bundle);
    ASSERT_NE(b, nullptr);
    Font* font = b->LoadAsset<Font>(f.asset);
    ASSERT_NE(font, nullptr);
    font->RequestCharactersInTexture(f.sampleText, 20);
    CharacterInfo info;
    EXPECT_TRUE(font->GetCharacterInfo(f.probe, info, 20));
    EXPECT_GT(info.advance, 0);
    b->Unload(true);
  }
}

}  // namespace
