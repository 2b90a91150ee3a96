// Font files (.ttf, .otf, .ttc) from bundles, rendered into a font texture at several sizes and
// styles.
#include "FuzzSupport.h"
#include "engine/font/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  fuzz::Input in(data, size);
  const uint8_t size1 = in.Byte(), style = in.Byte();
  std::string error;
  engine::Font* font = engine::Font::FromBytes("fuzz", in.TakeBytes(), error);
  if (!font) return 0;
  const auto s = static_cast<engine::FontStyle>(style & 3);
  font->RequestCharactersInTexture("ABC Hello, \xE4\xBD\xA0\xE5\xA5\xBD! 0123 \xF0\x9F\x98\x80", size1 % 96, s);
  font->RequestCharactersInTexture("AAAA wwww", 200, engine::FontStyle::BoldAndItalic);
  engine::CharacterInfo info;
  font->GetCharacterInfo('H', info, size1 % 96, s);
  return 0;
}
