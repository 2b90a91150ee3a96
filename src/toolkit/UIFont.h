#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

namespace toolkit {

class UIAtlas;

// One glyph of a bitmap font, in pixels of its texture (y from the top edge); the offsets place
// it from the pen at the line's top, y downward.
struct BMGlyph {
  int id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int offsetX = 0, offsetY = 0;
  int advance = 0;
};

// A bitmap font on a template: a glyph table over an atlas sprite or a texture.
class UIFont : public engine::Behaviour {
  MM_OBJECT(UIFont, engine::Behaviour)
 public:
  UIFont() = default;

  engine::Ref<UIAtlas> atlas;
  // The atlas sprite holding the glyphs; empty: the whole texture.
  std::string spriteName;
  engine::Ref<engine::Material> material;  // used when there is no atlas
  int defaultSize = 16;
  int lineHeight = 16;
  int texWidth = 256, texHeight = 256;
  std::vector<BMGlyph> glyphs;

  const BMGlyph* GetGlyph(char32_t ch) const;
  engine::Material* GetMaterial() const;
  engine::Texture* texture() const;
  // Glyph rectangle origin inside the texture (the atlas sprite's corner).
  void SpriteOrigin(int& x, int& y) const;
  // Drops the lookup so that edits of `glyphs` are seen.
  void MarkAsChanged() { index_.clear(); }

 private:
  mutable std::unordered_map<int, std::size_t> index_;
};

}  // namespace toolkit
