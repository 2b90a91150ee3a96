#pragma once

#include "engine/math/Rect.h"
#include "toolkit/UIWidget.h"

namespace toolkit {

// What sprites and textures share: how a picture fills the rectangle.
class UIBasicSprite : public UIWidget {
  MM_OBJECT(UIBasicSprite, UIWidget)
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3, Advanced = 4 };
  enum class Flip { Nothing = 0, Horizontally = 1, Vertically = 2, Both = 3 };
  enum class FillDirection { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
  enum class AdvancedType { Invisible = 0, Sliced = 1, Tiled = 2 };

  Type type() const { return type_; }
  void set_type(Type t);
  Flip flip() const { return flip_; }
  void set_flip(Flip f);
  FillDirection fillDirection() const { return fillDirection_; }
  void set_fillDirection(FillDirection d);
  float fillAmount() const { return fillAmount_; }
  void set_fillAmount(float v);
  bool invert() const { return invert_; }
  void set_invert(bool v);
  AdvancedType centerType = AdvancedType::Sliced;

 protected:
  UIBasicSprite() = default;
  // Fills the rectangle from the texture rectangle `outer` (uv) with borders `border`
  // (left, bottom, right, top, in pixels) of which `inner` is the uv inside.
  void Fill(std::vector<engine::Vector3>& verts, std::vector<engine::Vector2>& uvs, std::vector<engine::Color>& cols,
            const engine::Rect& outer, const engine::Rect& inner, const engine::Vector4& border);
  engine::Color drawingColor() const;

  Type type_ = Type::Simple;
  Flip flip_ = Flip::Nothing;
  FillDirection fillDirection_ = FillDirection::Radial360;
  float fillAmount_ = 1;
  bool invert_ = false;

 private:
  void Quad(std::vector<engine::Vector3>& verts, std::vector<engine::Vector2>& uvs, std::vector<engine::Color>& cols,
            float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const engine::Color& c) const;
};

}  // namespace toolkit
