#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/font/CharacterInfo.h"
#include "engine/font/FontAtlasOptions.h"
#include "engine/font/FontFace.h"
#include "engine/font/FontStyle.h"
#include "engine/font/SkylinePacker.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine {

// A dynamic font: characters are rendered on request into one Alpha8 texture and found there
// by (code point, size, style) until a rebuild drops them.
//
// A request that does not fit rebuilds the texture, grown when needed, with only the glyphs
// of that request and those requested earlier in the same frame, and raises textureRebuilt
// before it returns; text drawn from older glyphs must be requested again.
class Font : public Object {
  MM_OBJECT(Font, Object)
 public:
  Font(std::string name, std::unique_ptr<FontFace> face, FontAtlasOptions options = {});
  // Null, with `error`, for bytes that are no readable font.
  static Font* FromBytes(std::string name, std::span<const uint8_t> bytes, std::string& error,
                         FontAtlasOptions options = {});

  // The face's default size: what a request of size 0 uses.
  int fontSize() const { return face_->defaultSize(); }
  bool dynamic() const { return true; }
  int ascent() const { return face_->Ascent(fontSize()); }
  int lineHeight() const { return face_->LineHeight(fontSize()); }
  // Its main texture is the font texture.
  Material* material() const { return material_.get(); }
  void set_material(Material* m) { material_ = m; }
  Texture2D* texture() const { return texture_.get(); }

  bool HasCharacter(char32_t ch) const { return face_->HasGlyph(ch); }
  // Puts every character of the UTF-8 text the face has into the texture. Size 0 is the
  // default size; sizes above kMaxGlyphSize are refused with an error.
  void RequestCharactersInTexture(std::string_view text, int size = 0, FontStyle style = FontStyle::Normal);
  // False when the texture holds no glyph for that key: never requested, missing from the
  // face, or dropped by a rebuild.
  bool GetCharacterInfo(char32_t ch, CharacterInfo& info, int size = 0, FontStyle style = FontStyle::Normal) const {
    const CharacterInfo* found = FindCharacterInfo(ch, size, style);
    if (!found) return false;
    info = *found;
    return true;
  }
  // The same glyph's entry in place, or null: valid until the next request or rebuild.
  const CharacterInfo* FindCharacterInfo(char32_t ch, int size = 0, FontStyle style = FontStyle::Normal) const {
    if (size < 0 || size > kMaxGlyphSize || static_cast<unsigned>(style) > 3u) return nullptr;
    const Glyph* g = FindGlyph(KeyOf(ch, ResolveSize(size), style));
    return g ? &g->info : nullptr;
  }

  // Raised, with the font, each time a font texture is rebuilt; inside the request.
  static Event<Font*>& textureRebuilt();

  static constexpr int kMaxGlyphSize = 1024;

  const FontAtlasOptions& atlasOptions() const { return options_; }
  std::size_t glyphCount() const { return glyphs_.size(); }
  int rebuildCount() const { return rebuildCount_; }
  FontFace& face() { return *face_; }

 private:
  struct Glyph {
    CharacterInfo info;
    PackedRect rect;   // in the texture; empty for a glyph without pixels
    int64_t frame = 0;  // last frame it was requested in
    uint64_t request = 0;  // last request it was part of
  };
  struct Key {
    char32_t ch;
    int size;
    FontStyle style;
  };
  static uint64_t KeyOf(char32_t ch, int size, FontStyle style) {
    return (static_cast<uint64_t>(ch) << 16) | (static_cast<uint64_t>(size) << 2) | static_cast<uint64_t>(style);
  }
  int ResolveSize(int size) const { return size == 0 ? fontSize() : size; }
  // The glyph of the key, or null; through `recent_` first.
  Glyph* FindGlyph(uint64_t key) const {
    const RecentGlyph& recent = recent_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits)];
    return recent.key == key ? recent.glyph : FindGlyphInMap(key);
  }
  Glyph* FindGlyphInMap(uint64_t key) const;

  // Renders and packs one new glyph; false when it does not fit.
  bool AddGlyph(const Key& key, int64_t frame);
  void Rebuild(std::vector<Key>& rest, int64_t frame);
  // Writes `bitmap` into the texture at its packed place and fills the glyph's uvs.
  void StoreGlyph(Glyph& g, const GlyphBitmap& bitmap);
  static void FillMetrics(Glyph& g, const Key& key, const GlyphBitmap& bitmap);
  void ClearTexture(int width, int height);

  std::unique_ptr<FontFace> face_;
  FontAtlasOptions options_;
  Ref<Texture2D> texture_;
  Ref<Material> material_;
  SkylinePacker packer_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  // Glyphs found lately, by a hash of the key (one place each): text repeats a few hundred
  // characters, which then cost one probe. The map's entries stay put as others join; a rebuild
  // empties this along with the map.
  struct RecentGlyph {
    uint64_t key = ~uint64_t{0};  // no key: a code point has at most 21 bits
    Glyph* glyph = nullptr;
  };
  static constexpr int kRecentBits = 10;
  mutable std::array<RecentGlyph, std::size_t{1} << kRecentBits> recent_{};
  GlyphBitmap scratch_;
  uint64_t requestSerial_ = 0;
  int rebuildCount_ = 0;
  int rebuildDepth_ = 0;
};

}  // namespace engine
