/*
 * Finds a character's glyph and the material, texture and sprite corner that go with it; an atlas,
 * when set, takes precedence over the font's own material.
 */
#include "toolkit/UIFont.h"

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "toolkit/UIAtlas.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

const BMGlyph* UIFont::GetGlyph(char32_t ch) const {
  // The lookup is built on first use and kept until MarkAsChanged empties it. If two glyphs share
  // an id, the later one wins.
  if (index_.empty() && !glyphs.empty()) {
    index_.clear();
    for (std::size_t i = 0; i < glyphs.size(); ++i) index_[glyphs[i].id] = i;
  }
  auto it = index_.find(static_cast<int>(ch));
  return it == index_.end() ? nullptr : &glyphs[it->second];
}

engine::Material* UIFont::GetMaterial() const {
  // An atlas without a sprite material gives null; the font's own material isn't tried.
  if (UIAtlas* a = atlas.get()) return a->spriteMaterial.get();
  return material.get();
}

engine::Texture* UIFont::texture() const {
  engine::Material* m = GetMaterial();
  return m ? m->mainTexture() : nullptr;
}

void UIFont::SpriteOrigin(int& x, int& y) const {
  // The origin stays at 0, 0 without an atlas or a matching sprite.
  x = y = 0;
  if (UIAtlas* a = atlas.get())
    if (const UISpriteData* s = a->GetSprite(spriteName)) {
      x = s->x;
      y = s->y;
    }
}

// The members templates, messages and scripts reach.
void ReflectUIFont() {
  using engine::Reflect;
  Reflect<UIFont>().Field("defaultSize", &UIFont::defaultSize).Field("lineHeight", &UIFont::lineHeight);
}

}  // namespace toolkit
