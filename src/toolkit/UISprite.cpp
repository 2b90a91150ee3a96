/*
 * Shows one named sprite of an atlas. The name is the stored state: the sprite's data is looked up
 * in the atlas on each use, so a new atlas or name takes effect without a cached entry to refresh.
 * Setters mark the widget changed, and OnFill turns the sprite's pixel rectangle into uv
 * rectangles for the base class's Fill. Material and texture come from the atlas while one is set,
 * otherwise from the base widget.
 */
#include "toolkit/UISprite.h"

#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "toolkit/UIPanel.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

void UISprite::set_atlas(UIAtlas* a) {
  if (atlas.get() == a) return;
  atlas = a;
  MarkAsChanged();
  // The atlas supplies the material, so the panel's draw calls must be regrouped; a new name
  // within one atlas needs only MarkAsChanged.
  if (UIPanel* p = panel()) p->RebuildAllDrawCalls();
}

void UISprite::set_spriteName(const std::string& name) {
  if (name == spriteName_) return;
  spriteName_ = name;
  MarkAsChanged();
}

const UISpriteData* UISprite::GetAtlasSprite() const {
  UIAtlas* a = atlas.get();
  return a ? a->GetSprite(spriteName_) : nullptr;
}

engine::Material* UISprite::material() const {
  if (UIAtlas* a = atlas.get()) return a->spriteMaterial.get();
  return UIWidget::material();
}

engine::Texture* UISprite::mainTexture() const {
  engine::Material* m = material();
  return m ? m->mainTexture() : nullptr;
}

void UISprite::MakePixelPerfect() {
  UIWidget::MakePixelPerfect();
  const UISpriteData* s = GetAtlasSprite();
  // These types stretch or repeat to fit, so they keep the size the base call left. Past this line
  // `atlas` is non-null, because a sprite was found in it.
  if (!s || type_ == Type::Sliced || type_ == Type::Tiled || type_ == Type::Advanced) return;
  float ps = atlas->pixelSize;
  // Padding counts toward the size: width 30 with 1 + 1 padding at pixel size 0.5 gives 16.
  int w = static_cast<int>(std::lround(static_cast<float>(s->width + s->paddingLeft + s->paddingRight) * ps));
  int h = static_cast<int>(std::lround(static_cast<float>(s->height + s->paddingTop + s->paddingBottom) * ps));
  SetDimensions(w, h);
}

void UISprite::SetGrey(bool grey) {
  float a = color_.a;
  set_color(grey ? engine::Color{0, 0, 0, a} : engine::Color{1, 1, 1, a});
}

void UISprite::OnFill(std::vector<engine::Vector3>& verts, std::vector<engine::Vector2>& uvs,
                      std::vector<engine::Color>& cols) {
  const UISpriteData* s = GetAtlasSprite();
  engine::Texture* tex = mainTexture();
  if (!s) return;
  float tw = tex ? static_cast<float>(tex->width()) : 1.0f, th = tex ? static_cast<float>(tex->height()) : 1.0f;
  if (tw <= 0) tw = 1;
  if (th <= 0) th = 1;
  // Atlas y runs from the texture's top; uv y from its bottom.
  auto U = [&](int px) { return static_cast<float>(px) / tw; };
  auto V = [&](int py) { return 1.0f - static_cast<float>(py) / th; };
  // V flips the axis, so the sprite's lower edge gives yMin: in a texture 100 high, y 10 and
  // height 20 span 0.7 to 0.9.
  engine::Rect outer = engine::Rect::MinMaxRect(U(s->x), V(s->y + s->height), U(s->x + s->width), V(s->y));
  engine::Rect inner = engine::Rect::MinMaxRect(U(s->x + s->borderLeft), V(s->y + s->height - s->borderBottom),
                                                U(s->x + s->width - s->borderRight), V(s->y + s->borderTop));
  float ps = atlas->pixelSize;
  // Order is left, bottom, right, top. Only this widget-space border is scaled by the pixel size;
  // `inner` is cut in unscaled atlas pixels.
  engine::Vector4 border(static_cast<float>(s->borderLeft) * ps, static_cast<float>(s->borderBottom) * ps,
                         static_cast<float>(s->borderRight) * ps, static_cast<float>(s->borderTop) * ps);
  Fill(verts, uvs, cols, outer, inner, border);
}

// The members templates, messages and scripts reach.
void ReflectUISprite() {
  using engine::Reflect;
  Reflect<UISprite>()
      .Prop("atlas", [](UISprite& s) { return s.atlas.get(); }, &UISprite::set_atlas,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("spriteName", &UISprite::spriteName, &UISprite::set_spriteName,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("isValid", &UISprite::isValid)
      .Method("SetGrey", &UISprite::SetGrey);
}

}  // namespace toolkit
