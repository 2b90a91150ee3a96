/*
 * Keeps a dynamic glyph atlas: characters are rendered when text first asks for them, packed into
 * one Alpha8 texture and remembered with metrics and uv corners. RequestCharactersInTexture marks
 * glyphs already present, adds new ones through AddGlyph, and turns to Rebuild once the packer has
 * no room. Rebuild keeps what the current frame used, enlarges the texture if needed and raises
 * textureRebuilt, because uv corners read earlier no longer hold. The glyph table, its
 * recent-lookup cache, the packer and the texture describe one layout and must change together.
 */
#include "engine/font/Font.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/font/FakeFontFace.h"
#include "engine/font/FontTypes.h"
#include "engine/font/FreeTypeFace.h"
#include "engine/log/Log.h"
#include "engine/render/Shader.h"
#include "engine/text/Utf.h"

namespace engine {

// The font module's state of one engine run; a hidden engine object so that handlers end
// with their engine.
class FontEvents : public Object {
  MM_OBJECT(FontEvents, Object)
 public:
  FontEvents() : Object("FontEvents") {}
  Event<Font*> textureRebuilt;

  static FontEvents& Get() {
    // Saves a scan of the object store on each call. An instance marked for destruction is passed
    // over, so the next call finds or creates another.
    thread_local Ref<Object> cached;
    if (auto* s = dynamic_cast<FontEvents*>(cached.get()); s && !s->destroyMarked()) return *s;
    Engine& e = Engine::Require();
    FontEvents* found = nullptr;
    e.store.ForEach([&](Object* o) {
      if (auto* s = dynamic_cast<FontEvents*>(o); s && !s->destroyMarked() && !found) found = s;
    });
    if (!found) found = Object::New<FontEvents>();
    cached = found;
    return *found;
  }
};

namespace {

// Rebuilds raised from inside textureRebuilt handlers nest at most this deep.
constexpr int kMaxNestedRebuilds = 2;
// Empty texels between glyphs, so that filtering never reads a neighbour.
constexpr int kPadding = 1;

FontAtlasOptions Checked(FontAtlasOptions o) {
  // maxSize is clamped first because it is the upper bound for initialSize on the next line.
  o.maxSize = std::clamp(o.maxSize, FontAtlasOptions::kSmallestSize, FontAtlasOptions::kLargestSize);
  o.initialSize = std::clamp(o.initialSize, FontAtlasOptions::kSmallestSize, o.maxSize);
  return o;
}

std::string CodePointText(char32_t ch) {
  char buf[16];
  // Pads to at least four digits: 'A' gives "U+0041", while 0x1F600 gives "U+1F600".
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
  return buf;
}

// An enum can hold any integer cast to it, so the range is checked before the style becomes part
// of a key.
bool ValidStyle(FontStyle s) { return static_cast<int>(s) >= 0 && static_cast<int>(s) <= 3; }

}  // namespace

// One event serves all fonts of the engine; handlers get the font as argument and must compare it
// with their own.
Event<Font*>& Font::textureRebuilt() { return FontEvents::Get().textureRebuilt; }

Font::Font(std::string name, std::unique_ptr<FontFace> face, FontAtlasOptions options)
    : Object(std::move(name)), face_(std::move(face)), options_(Checked(options)) {
  if (!face_) {
    LogError("Font '" + this->name() + "': no typeface; the font has no characters");
    // A face without glyphs keeps face_ non-null, so the other methods can call it unchecked;
    // HasGlyph then answers false for every character.
    face_ = std::make_unique<FakeFontFace>();
  }
  Texture2D* tex = Object::New<Texture2D>(options_.initialSize, options_.initialSize, TextureFormat::Alpha8, false);
  tex->set_name("Font Texture");
  tex->wrapMode = TextureWrapMode::Clamp;
  texture_ = tex;
  // Needs texture_ to be assigned already, since ClearTexture works on that member.
  ClearTexture(options_.initialSize, options_.initialSize);
  Shader* shader = Shader::Find("GUI/Text Shader");
  if (!shader) shader = Shader::Find("UI/Default");
  Material* mat = Object::New<Material>(shader);
  mat->set_name(this->name());
  mat->set_mainTexture(tex);
  material_ = mat;
  // The packer must cover the same area as the texture, or glyphs would be given places outside
  // it.
  packer_.Reset(options_.initialSize, options_.initialSize);
}

Font* Font::FromBytes(std::string name, std::span<const uint8_t> bytes, std::string& error, FontAtlasOptions options) {
  std::unique_ptr<FreeTypeFace> face = FreeTypeFace::Open(bytes, error);
  // The face is opened before any Font exists, so bad data gives nullptr and creates no object.
  if (!face) return nullptr;
  return Object::New<Font>(std::move(name), std::move(face), options);
}

void Font::ClearTexture(int width, int height) {
  Texture2D* tex = texture_.get();
  if (!tex) return;
  if (tex->width() != width || tex->height() != height) tex->Resize(width, height);
  // Clear texels are white with zero alpha, matching the white that StoreGlyph writes, so only
  // alpha varies at glyph edges.
  tex->SetPixels32(std::vector<Color32>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                        Color32(255, 255, 255, 0)));
}

// Resets the whole CharacterInfo, uv corners included, so it must run before StoreGlyph. A glyph
// with no pixels keeps the default corners.
void Font::FillMetrics(Glyph& g, const Key& key, const GlyphBitmap& bitmap) {
  CharacterInfo& info = g.info;
  info = CharacterInfo{};
  info.index = static_cast<int>(key.ch);
  info.size = key.size;
  info.style = key.style;
  info.advance = bitmap.advance;
  info.glyphWidth = bitmap.width;
  info.glyphHeight = bitmap.height;
  info.minX = bitmap.left;
  info.maxX = bitmap.left + bitmap.width;
  info.maxY = bitmap.top;
  // With top 10 and height 12, the glyph spans y from -2 to 10, reaching two pixels below the
  // baseline.
  info.minY = bitmap.top - bitmap.height;
  info.bearing = bitmap.left;
}

// Expects g.rect without padding, since the uv corners are taken from its edges.
void Font::StoreGlyph(Glyph& g, const GlyphBitmap& bitmap) {
  Texture2D* tex = texture_.get();
  const int w = bitmap.width, h = bitmap.height;
  if (!tex || w <= 0 || h <= 0 || tex->width() <= 0 || tex->height() <= 0) return;
  const PackedRect& r = g.rect;
  for (int row = 0; row < h; ++row) {
    const int gy = h - 1 - row;  // bitmap rows are top first; texture rows bottom first
    const uint8_t* src = bitmap.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(w);
    for (int gx = 0; gx < w; ++gx) {
      const Color c(1, 1, 1, src[gx] / 255.0f);
      // Turned glyphs lie rotated a quarter turn anticlockwise: the glyph's bottom edge runs up
      // the stored rect's right side.
      if (r.turned) tex->SetPixel(r.x + (h - 1 - gy), r.y + gx, c);
      else tex->SetPixel(r.x + gx, r.y + gy, c);
    }
  }
  // The corners are texel edges, not centres: x 10 and width 20 in a 256-wide texture run from
  // 10/256 to 30/256.
  const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  const float x0 = r.x / tw, y0 = r.y / th, x1 = (r.x + r.width) / tw, y1 = (r.y + r.height) / th;
  CharacterInfo& info = g.info;
  // Follows the pixel mapping above. For a turned glyph 3 wide and 5 high, bottom-left pixel (0,
  // 0) lands at r.x + 4, r.y, the rect's lower right, and top-right pixel (2, 4) lands at r.x, r.y
  // + 2, its upper left.
  if (r.turned) {
    info.uvBottomLeft = {x1, y0};
    info.uvBottomRight = {x1, y1};
    info.uvTopLeft = {x0, y0};
    info.uvTopRight = {x0, y1};
  } else {
    info.uvBottomLeft = {x0, y0};
    info.uvBottomRight = {x1, y0};
    info.uvTopLeft = {x0, y1};
    info.uvTopRight = {x1, y1};
  }
}

// Returns false only when the packer has no room, the one case a rebuild can help. A glyph that
// cannot be rendered or exceeds the largest texture returns true without an entry.
bool Font::AddGlyph(const Key& key, int64_t frame) {
  if (!face_->Render(key.ch, key.size, key.style, scratch_)) return true;  // nothing to place
  Glyph g;
  FillMetrics(g, key, scratch_);
  g.frame = frame;
  g.request = requestSerial_;
  if (scratch_.width > 0 && scratch_.height > 0) {
    // Padding counts towards the limit: with maxSize 512, a glyph 511 wide is accepted and one 512
    // wide is not.
    if (scratch_.width + kPadding > options_.maxSize || scratch_.height + kPadding > options_.maxSize) {
      LogError("Font '" + name() + "': the glyph of " + CodePointText(key.ch) +
               " at size " + std::to_string(key.size) + " is larger than the largest font texture");
      return true;
    }
    if (!packer_.Insert(scratch_.width + kPadding, scratch_.height + kPadding, options_.allowTurned, g.rect))
      return false;
    // Padding is reserved in the packer but removed from the stored rect, so quads do not include
    // the empty texels.
    g.rect.width -= kPadding;
    g.rect.height -= kPadding;
    StoreGlyph(g, scratch_);
  }
  // Glyphs without pixels, such as a space, are stored too, because their advance is still needed.
  glyphs_.emplace(KeyOf(key.ch, key.size, key.style), g);
  return true;
}

void Font::RequestCharactersInTexture(std::string_view text, int size, FontStyle style) {
  if (size < 0 || size > kMaxGlyphSize) {
    LogError("Font '" + name() + "': cannot render characters at size " + std::to_string(size));
    return;
  }
  if (!ValidStyle(style)) {
    LogError("Font '" + name() + "': unknown font style " + std::to_string(static_cast<int>(style)));
    return;
  }
  if (text.empty()) return;
  // Resolved before any key is built, so that lookups and stored glyphs use the same size.
  size = ResolveSize(size);
  const int64_t frame = Time::frameCount();
  // Each request gets a new serial. Rebuild uses it to tell this text's glyphs from others used in
  // the same frame.
  ++requestSerial_;
  bool added = false;
  bool overflow = false;
  std::vector<Key> rest;  // what is still to place once the texture is full
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    // ASCII bytes skip the decoder. Either branch has to move pos forward, or the loop would not
    // end.
    const char32_t ch = lead < 0x80 ? (++pos, char32_t{lead}) : DecodeUtf8(text, pos);
    const Key key{ch, size, style};
    // After the first failure nothing more is placed one by one. Characters already in the texture
    // are collected too, since Rebuild must know that they belong to this request.
    if (overflow) {
      if (face_->HasGlyph(ch)) rest.push_back(key);
      continue;
    }
    if (Glyph* g = FindGlyph(KeyOf(ch, size, style))) {
      // Marks the glyph as used now; Rebuild drops glyphs whose frame is older.
      g->frame = frame;
      g->request = requestSerial_;
      continue;
    }
    // Characters the typeface lacks get no entry and no error.
    if (!face_->HasGlyph(ch)) continue;
    if (AddGlyph(key, frame)) {
      added = true;
      continue;
    }
    overflow = true;
    rest.push_back(key);
  }
  if (overflow) {
    Rebuild(rest, frame);
    return;
  }
  // Pixel changes are applied once per request instead of once per glyph, and not at all when
  // every character was already there.
  if (added && texture_.get()) texture_->Apply(false);
}

// Lays out the atlas again from the glyphs used in this frame plus `rest`. Everything is packed
// and measured before the old table and texture are cleared.
void Font::Rebuild(std::vector<Key>& rest, int64_t frame) {
  // Depth rises only while handlers run, so a first rebuild and one nested inside it proceed, and
  // a third is refused. Glyphs placed before the overflow are still applied.
  if (rebuildDepth_ >= kMaxNestedRebuilds) {
    LogError("Font '" + name() + "': the font texture is full; " + std::to_string(rest.size()) +
             " characters were left out");
    if (texture_.get()) texture_->Apply(false);
    return;
  }
  const uint64_t request = requestSerial_;
  struct Pending {
    Key key;
    bool inRequest = false;
    GlyphBitmap bitmap;
    PackedRect rect;
    bool placed = false;
  };
  std::vector<Pending> pending;
  pending.reserve(glyphs_.size() + rest.size());
  auto keyLess = [](const Key& a, const Key& b) { return KeyOf(a.ch, a.size, a.style) < KeyOf(b.ch, b.size, b.style); };
  std::vector<std::pair<Key, bool>> keep;
  for (const auto& [k, g] : glyphs_)
    if (g.frame == frame) keep.push_back({Key{static_cast<char32_t>(g.info.index), g.info.size, g.info.style}, g.request == request});
  for (const Key& k : rest) keep.push_back({k, true});
  // Equal keys become neighbours. A character used earlier in the frame and again in this request
  // appears as both false and true; true sorts first, and unique keeps the first.
  std::sort(keep.begin(), keep.end(), [&](const auto& a, const auto& b) {
    if (keyLess(a.first, b.first)) return true;
    if (keyLess(b.first, a.first)) return false;
    return a.second > b.second;  // the entry marked as part of the request first
  });
  keep.erase(std::unique(keep.begin(), keep.end(),
                         [&](const auto& a, const auto& b) { return !keyLess(a.first, b.first) && !keyLess(b.first, a.first); }),
             keep.end());
  for (const auto& [key, inRequest] : keep) {
    Pending p;
    p.key = key;
    p.inRequest = inRequest;
    // The face renders again because glyphs_ keeps metrics and places but not the bitmaps.
    if (!face_->Render(key.ch, key.size, key.style, p.bitmap)) continue;
    // Such a glyph fits at no allowed size and would only drive the texture to its maximum.
    if (p.bitmap.width + kPadding > options_.maxSize || p.bitmap.height + kPadding > options_.maxSize) continue;
    pending.push_back(std::move(p));
  }
  // Tallest first packs a skyline tightly; the key keeps the order fixed.
  std::sort(pending.begin(), pending.end(), [&](const Pending& a, const Pending& b) {
    if (a.bitmap.height != b.bitmap.height) return a.bitmap.height > b.bitmap.height;
    if (a.bitmap.width != b.bitmap.width) return a.bitmap.width > b.bitmap.width;
    return keyLess(a.key, b.key);
  });

  // Tries the whole list at one size. The non-greedy pass stops at the first failure because a
  // larger size follows; the greedy pass goes on, letting smaller glyphs fill remaining gaps.
  // Rects and placed flags are used only from the last pass, which visited every entry.
  auto packAll = [&](int w, int h, bool greedy) {
    packer_.Reset(w, h);
    bool all = true;
    for (Pending& p : pending) {
      p.placed = false;
      // Without pixels there is nothing to pack, but the entry must count as placed to keep its
      // metrics.
      if (p.bitmap.width <= 0 || p.bitmap.height <= 0) {
        p.placed = true;
        continue;
      }
      if (packer_.Insert(p.bitmap.width + kPadding, p.bitmap.height + kPadding, options_.allowTurned, p.rect)) {
        p.placed = true;
        continue;
      }
      all = false;
      if (!greedy) return false;
    }
    return all;
  };

  int w = texture_.get() ? texture_->width() : options_.initialSize;
  int h = texture_.get() ? texture_->height() : options_.initialSize;
  w = std::clamp(w, FontAtlasOptions::kSmallestSize, options_.maxSize);
  h = std::clamp(h, FontAtlasOptions::kSmallestSize, options_.maxSize);
  bool fits = packAll(w, h, false);
  // Sides double in turn, width first when equal: from 256 by 256 with a limit of 1024 the sizes
  // are 512 by 256, 512 by 512, 1024 by 512 and 1024 by 1024. The texture never shrinks below its
  // present size.
  while (!fits && (w < options_.maxSize || h < options_.maxSize)) {
    if (w <= h && w < options_.maxSize) w = std::min(options_.maxSize, w * 2);
    else h = std::min(options_.maxSize, h * 2);
    fits = packAll(w, h, false);
  }
  if (!fits) {
    // Even the largest texture cannot hold the frame's text: keep the current request only,
    // and of that as much as fits.
    std::erase_if(pending, [](const Pending& p) { return !p.inRequest; });
    if (!packAll(w, h, true)) {
      const auto left = std::count_if(pending.begin(), pending.end(), [](const Pending& p) { return !p.placed; });
      LogError("Font '" + name() + "': the font texture is full; " + std::to_string(left) +
               " characters were left out");
    }
  }

  glyphs_.clear();
  // The cache points into glyphs_, so its entries would dangle after the clear.
  recent_.fill({});
  // The texture needs its final size before StoreGlyph runs, because uv corners are divided by
  // that size.
  ClearTexture(w, h);
  for (Pending& p : pending) {
    if (!p.placed) continue;
    Glyph g;
    FillMetrics(g, p.key, p.bitmap);
    g.frame = frame;
    g.request = p.inRequest ? request : 0;
    if (p.bitmap.width > 0 && p.bitmap.height > 0) {
      g.rect = p.rect;
      g.rect.width -= kPadding;
      g.rect.height -= kPadding;
      StoreGlyph(g, p.bitmap);
    }
    glyphs_.emplace(KeyOf(p.key.ch, p.key.size, p.key.style), g);
  }
  if (texture_.get()) texture_->Apply(false);
  ++rebuildCount_;

  // Handlers re-request their text from here; a handler may even destroy the font.
  Ref<Font> self(this);
  // Tells requests made by handlers how deep they are nested. It is lowered again even when a
  // handler throws; otherwise later rebuilds would be refused.
  ++rebuildDepth_;
  try {
    textureRebuilt().Invoke(this);
  } catch (...) {
    if (self.get()) --rebuildDepth_;
    throw;
  }
  // The Ref no longer yields the font once it is destroyed, so the member is not touched in that
  // case.
  if (self.get()) --rebuildDepth_;
}

// Searches the full table and records a hit in recent_. A miss is not recorded, so a glyph added
// later is not hidden.
Font::Glyph* Font::FindGlyphInMap(uint64_t key) const {
  auto it = glyphs_.find(key);
  if (it == glyphs_.end()) return nullptr;
  // The cache hands out the map's own entries; callers that may change them hold a non-const font.
  RecentGlyph& recent = recent_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits)];
  // The slot comes from the top kRecentBits bits of the mixed key. Another key with the same slot
  // simply replaces the entry, as glyphs_ remains the full record.
  recent = {key, const_cast<Glyph*>(&it->second)};
  return recent.glyph;
}

// HasCharacter takes a signed int and rejects negatives before the cast, since -1 would otherwise
// turn into 0xFFFFFFFF.
void ReflectFont() {
  ReflectEnum<FontStyle>("FontStyle", {{"Normal", FontStyle::Normal},
                                       {"Bold", FontStyle::Bold},
                                       {"Italic", FontStyle::Italic},
                                       {"BoldAndItalic", FontStyle::BoldAndItalic}});
  // CharacterInfo and the rebuilt event have no script value kind yet; the toolkit reads
  // them in C++.
  Reflect<Font>()
      .Prop("fontSize", &Font::fontSize)
      .Prop("dynamic", &Font::dynamic)
      .Prop("ascent", &Font::ascent)
      .Prop("lineHeight", &Font::lineHeight)
      .Prop("material", &Font::material, &Font::set_material)
      .Method("HasCharacter", [](Font& f, int ch) { return ch >= 0 && f.HasCharacter(static_cast<char32_t>(ch)); })
      .Method(
          "RequestCharactersInTexture",
          [](Font& f, const std::string& text, int size, FontStyle style) {
            f.RequestCharactersInTexture(text, size, style);
          },
          {Variant(int32_t{0}), Variant(int32_t{0})});
}

}  // namespace engine
