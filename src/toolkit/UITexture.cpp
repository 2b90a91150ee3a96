/*
 * Shows a texture of its own, without an atlas, cut to a uv rectangle. The texture and shader set
 * here win over those of the base widget, and changing either makes the panel rebuild its draw
 * calls. OnFill passes the uv rectangle and a border-inset inner one to the base class's Fill. A
 * delayed texture change waits in a single slot that Update checks against game time.
 */
#include "toolkit/UITexture.h"

#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/core/Time.h"
#include "toolkit/UIPanel.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

engine::Texture* UITexture::mainTexture() const {
  if (engine::Texture* t = texture_.get()) return t;
  return UIWidget::mainTexture();
}

void UITexture::set_mainTexture(engine::Texture* t) {
  if (texture_.get() == t) return;
  texture_ = t;
  MarkAsChanged();
  if (UIPanel* p = panel()) p->RebuildAllDrawCalls();
}

engine::Shader* UITexture::shader() const {
  if (engine::Shader* s = shader_.get()) return s;
  if (engine::Shader* s = UIWidget::shader()) return s;
  // Last resort when neither this widget nor its base names a shader.
  return engine::Shader::Find("Unlit/Transparent Colored");
}

void UITexture::set_shader(engine::Shader* s) {
  if (shader_.get() == s) return;
  shader_ = s;
  MarkAsChanged();
  if (UIPanel* p = panel()) p->RebuildAllDrawCalls();
}

void UITexture::set_uvRect(const engine::Rect& r) {
  if (r == uvRect_) return;
  uvRect_ = r;
  // The uv rectangle affects only the vertices, so the draw calls can stay as they are.
  MarkAsChanged();
}

void UITexture::MakePixelPerfect() {
  UIWidget::MakePixelPerfect();
  engine::Texture* t = mainTexture();
  if (!t || type_ == Type::Sliced || type_ == Type::Tiled) return;
  // Sized to the visible part: a texture 256 wide with a uv width of 0.5 gives 128.
  SetDimensions(static_cast<int>(std::lround(static_cast<float>(t->width()) * uvRect_.width)),
                static_cast<int>(std::lround(static_cast<float>(t->height()) * uvRect_.height)));
}

void UITexture::SetGrey(bool grey) {
  float a = color_.a;
  set_color(grey ? engine::Color{0, 0, 0, a} : engine::Color{1, 1, 1, a});
}

// A new delay replaces the one still waiting, and a delay of zero or less applies the texture now
// and cancels it. A negative pendingAt_ means nothing is waiting.
void UITexture::SetMainTextrueDelay(engine::Texture* t, float delay) {
  if (delay <= 0) {
    set_mainTexture(t);
    pendingAt_ = -1;
    return;
  }
  pendingTexture_ = t;
  pendingAt_ = engine::Time::timeAsDouble() + delay;
}

void UITexture::Update() {
  UIBasicSprite::Update();
  if (pendingAt_ >= 0 && engine::Time::timeAsDouble() >= pendingAt_) {
    // Cleared first so the change is applied once; a null pending texture is passed on too and
    // removes the widget's own.
    pendingAt_ = -1;
    set_mainTexture(pendingTexture_.get());
  }
}

void UITexture::OnFill(std::vector<engine::Vector3>& verts, std::vector<engine::Vector2>& uvs,
                       std::vector<engine::Color>& cols) {
  engine::Texture* t = mainTexture();
  if (!t) return;
  // At least 1, since both are divisors below.
  float tw = static_cast<float>(std::max(t->width(), 1)), th = static_cast<float>(std::max(t->height(), 1));
  // The border is in texture pixels, ordered left, bottom, right, top: a left border of 16 on a
  // texture 128 wide moves the inner edge by 0.125. With uv y already running upward, no flip is
  // needed.
  engine::Rect inner = engine::Rect::MinMaxRect(uvRect_.xMin() + border.x / tw, uvRect_.yMin() + border.y / th,
                                                uvRect_.xMax() - border.z / tw, uvRect_.yMax() - border.w / th);
  Fill(verts, uvs, cols, uvRect_, inner, border);
}

// The members templates, messages and scripts reach.
void ReflectUITexture() {
  using engine::Reflect;
  Reflect<UITexture>()
      .Prop("mainTexture", &UITexture::mainTexture, &UITexture::set_mainTexture,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("shader", &UITexture::shader, &UITexture::set_shader, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("uvRect", &UITexture::uvRect, &UITexture::set_uvRect, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Method("SetGrey", &UITexture::SetGrey)
      .Method("SetMainTextrueDelay", &UITexture::SetMainTextrueDelay);
}

}  // namespace toolkit
