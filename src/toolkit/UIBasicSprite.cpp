/*
 * Turns a sprite's rectangle, colour and texture area into vertices, uvs and colours for its fill
 * type. The setters mark the widget as changed only when a value really differs, so repeated
 * assignments cost no rebuild. Fill chooses the layout: nine patches for bordered Sliced and
 * Advanced sprites, a cropped quad for linear fills, and otherwise one quad over the whole
 * rectangle. Quad is the single place that emits vertices and applies the flip.
 */
#include "toolkit/UIBasicSprite.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/math/Mathf.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

using engine::Color;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

void UIBasicSprite::set_type(Type t) {
  // The comma joins both actions under the if, so the mark is also skipped when the type stays the
  // same.
  if (t != type_) type_ = t, MarkAsChanged();
}
void UIBasicSprite::set_flip(Flip f) {
  if (f != flip_) flip_ = f, MarkAsChanged();
}
void UIBasicSprite::set_fillDirection(FillDirection d) {
  if (d != fillDirection_) fillDirection_ = d, MarkAsChanged();
}
void UIBasicSprite::set_fillAmount(float v) {
  // Clamped before the comparison: setting 1.5 on a sprite already at 1 counts as no change.
  v = engine::Mathf::Clamp01(v);
  if (v != fillAmount_) fillAmount_ = v, MarkAsChanged();
}
void UIBasicSprite::set_invert(bool v) {
  if (v != invert_) invert_ = v, MarkAsChanged();
}

// The widget's own alpha is replaced by finalAlpha(), while red, green and blue stay as set.
Color UIBasicSprite::drawingColor() const {
  Color c = color_;
  c.a = finalAlpha();
  return c;
}

void UIBasicSprite::Quad(std::vector<Vector3>& verts, std::vector<Vector2>& uvs, std::vector<Color>& cols, float x0,
                         float y0, float x1, float y1, float u0, float v0, float u1, float v1, const Color& c) const {
  // Flipping swaps texture coordinates only, so the corners keep their positions and their order.
  if (flip_ == Flip::Horizontally || flip_ == Flip::Both) std::swap(u0, u1);
  if (flip_ == Flip::Vertically || flip_ == Flip::Both) std::swap(v0, v1);
  // Corners run bottom left, top left, top right, bottom right. The uvs below must follow the same
  // order, and each vertex needs one uv and one colour to keep the three lists in step.
  verts.emplace_back(x0, y0, 0);
  verts.emplace_back(x0, y1, 0);
  verts.emplace_back(x1, y1, 0);
  verts.emplace_back(x1, y0, 0);
  uvs.emplace_back(u0, v0);
  uvs.emplace_back(u0, v1);
  uvs.emplace_back(u1, v1);
  uvs.emplace_back(u1, v0);
  for (int i = 0; i < 4; ++i) cols.push_back(c);
}

void UIBasicSprite::Fill(std::vector<Vector3>& verts, std::vector<Vector2>& uvs, std::vector<Color>& cols,
                         const engine::Rect& outer, const engine::Rect& inner, const Vector4& border) {
  // The components are the left, bottom, right and top edges, in that order.
  const Vector4 d = drawingDimensions();
  const Color c = drawingColor();
  float x0 = d.x, y0 = d.y, x1 = d.z, y1 = d.w;
  float u0 = outer.xMin(), v0 = outer.yMin(), u1 = outer.xMax(), v1 = outer.yMax();
  if (type_ == Type::Sliced || type_ == Type::Advanced) {
    // Without a border there is nothing to slice, so the sprite falls through to the single quad
    // at the end.
    const bool hasBorder = border.x + border.y + border.z + border.w > 0;
    if (hasBorder) {
      // Nine patches: the borders keep their pixel size, the middle stretches.
      float xs[4] = {x0, x0 + border.x, x1 - border.z, x1};
      // For a rectangle from 0 to 100 with a bottom border of 10 and a top border of 20, the cuts
      // are 0, 10, 80 and 100. The columns are cut the same way with the left and right borders.
      float ys[4] = {y0, y0 + border.y, y1 - border.w, y1};
      float us[4] = {u0, inner.xMin(), inner.xMax(), u1};
      float vs[4] = {v0, inner.yMin(), inner.yMax(), v1};
      for (int ix = 0; ix < 3; ++ix)
        for (int iy = 0; iy < 3; ++iy) {
          // Only an Advanced sprite can leave out its centre, which gives eight quads instead of
          // nine.
          if (ix == 1 && iy == 1 && type_ == Type::Advanced && centerType == AdvancedType::Invisible) continue;
          Quad(verts, uvs, cols, xs[ix], ys[iy], xs[ix + 1], ys[iy + 1], us[ix], vs[iy], us[ix + 1], vs[iy + 1], c);
        }
      return;
    }
  }
  if (type_ == Type::Filled) {
    // A practically empty fill adds no vertices at all.
    if (fillAmount_ < 0.001f) return;
    if (fillDirection_ == FillDirection::Horizontal) {
      if (invert_) {
        // Inverted fills keep the right edge: from 0 to 200 at 0.25, x0 becomes 150. The u range
        // is cut by the same share, so the picture is cropped rather than squeezed.
        x0 = x1 - (x1 - x0) * fillAmount_;
        u0 = u1 - (u1 - u0) * fillAmount_;
      } else {
        // Keeps the left edge: from 0 to 200 at 0.25, x1 becomes 50.
        x1 = x0 + (x1 - x0) * fillAmount_;
        u1 = u0 + (u1 - u0) * fillAmount_;
      }
    } else if (fillDirection_ == FillDirection::Vertical) {
      if (invert_) {
        // The vertical cases work alike: inverted keeps the top edge, otherwise the bottom edge
        // stays.
        y0 = y1 - (y1 - y0) * fillAmount_;
        v0 = v1 - (v1 - v0) * fillAmount_;
      } else {
        y1 = y0 + (y1 - y0) * fillAmount_;
        v1 = v0 + (v1 - v0) * fillAmount_;
      }
    }
    // Radial fills draw the whole picture: the geometry of the cut is not modelled.
  }
  Quad(verts, uvs, cols, x0, y0, x1, y1, u0, v0, u1, v1, c);
}

// The members templates, messages and scripts reach.
void ReflectUIBasicSprite() {
  using engine::Reflect;
  // These go through the setters instead of the raw fields, so a write from a template or script
  // is clamped and marks the widget as changed.
  Reflect<UIBasicSprite>()
      .Prop("type", &UIBasicSprite::type, &UIBasicSprite::set_type, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("flip", &UIBasicSprite::flip, &UIBasicSprite::set_flip, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("fillDirection", &UIBasicSprite::fillDirection, &UIBasicSprite::set_fillDirection,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("fillAmount", &UIBasicSprite::fillAmount, &UIBasicSprite::set_fillAmount,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("invert", &UIBasicSprite::invert, &UIBasicSprite::set_invert, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Enum<UIBasicSprite::Type>("Type", {{"Simple", UIBasicSprite::Type::Simple}, {"Sliced", UIBasicSprite::Type::Sliced},
                                          {"Tiled", UIBasicSprite::Type::Tiled}, {"Filled", UIBasicSprite::Type::Filled},
                                          {"Advanced", UIBasicSprite::Type::Advanced}})
      .Enum<UIBasicSprite::Flip>("Flip", {{"Nothing", UIBasicSprite::Flip::Nothing},
                                          {"Horizontally", UIBasicSprite::Flip::Horizontally},
                                          {"Vertically", UIBasicSprite::Flip::Vertically},
                                          {"Both", UIBasicSprite::Flip::Both}});
}

}  // namespace toolkit
