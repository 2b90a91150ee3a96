/*
 * Keeps a pivoted rectangle's size, colour and material, and turns them into panel-space geometry.
 * Setters compare with the old value, then set changed_ and, for size or SetRect moves, go through
 * NotifyChanged to the collider and onChange. The owning panel is found on enable or reparenting
 * and dropped on disable or destruction. UpdateGeometry consumes changed_ and the transform
 * versions, so an untouched widget costs neither a refill nor a transform.
 */
#include "toolkit/UIWidget.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "toolkit/UIPanel.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

Vector2 UIWidget::PivotOffset(Pivot p) {
  switch (p) {
    case Pivot::TopLeft: return {0, 1};
    case Pivot::Top: return {0.5f, 1};
    case Pivot::TopRight: return {1, 1};
    case Pivot::Left: return {0, 0.5f};
    case Pivot::Center: return {0.5f, 0.5f};
    case Pivot::Right: return {1, 0.5f};
    case Pivot::BottomLeft: return {0, 0};
    case Pivot::Bottom: return {0.5f, 0};
    case Pivot::BottomRight: return {1, 0};
  }
  // Reached just by a value outside the enum, such as a bad cast from an integer; it is treated as
  // centred.
  return {0.5f, 0.5f};
}

void UIWidget::set_depth(int d) {
  if (d == depth_) return;
  depth_ = d;
  if (UIPanel* p = panel_.get()) p->SortWidgets();
}

// The clamp to 2 comes before the comparison, so asking for 0 on a widget already 2 wide counts as
// no change and notifies nobody.
bool UIWidget::ApplySize(int w, int h) {
  w = std::max(w, 2);
  h = std::max(h, 2);
  if (w == width_ && h == height_) return false;
  width_ = w;
  height_ = h;
  return true;
}

// onChange runs last, so its handler sees the collider already fitted to the new size.
void UIWidget::NotifyChanged() {
  MarkAsChanged();
  if (autoResizeBoxCollider) ResizeCollider();
  if (onChange) onChange(this);
}

// With BasedOnWidth the height follows: width 100 at an aspectRatio of 2 gives height 50. In the
// other modes the height stays as it is, even under BasedOnHeight. The clamp is repeated here so
// that the height derives from the width really stored.
void UIWidget::set_width(int w) {
  if (keepAspectRatio == AspectRatioSource::BasedOnWidth) {
    SetDimensions(w, static_cast<int>(std::lround(static_cast<float>(std::max(w, 2)) / aspectRatio)));
    return;
  }
  if (ApplySize(w, height_)) NotifyChanged();
}

// The mirror of set_width: under BasedOnHeight, height 50 at a ratio of 1.5 gives width 75.
void UIWidget::set_height(int h) {
  if (keepAspectRatio == AspectRatioSource::BasedOnHeight) {
    SetDimensions(static_cast<int>(std::lround(static_cast<float>(std::max(h, 2)) * aspectRatio)), h);
    return;
  }
  if (ApplySize(width_, h)) NotifyChanged();
}

void UIWidget::SetDimensions(int w, int h) {
  if (ApplySize(w, h)) NotifyChanged();
}

Vector2 UIWidget::localSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

// Measures the bottom-left world corner under both pivots and shifts the position by the
// difference. Going from Center to BottomLeft on an unscaled, unrotated 100 by 100 widget moves
// that corner from -50 to 0 on each axis, so the position moves by (-50, -50). Working in world
// space keeps this right under rotation and scale.
void UIWidget::set_pivot(Pivot p) {
  if (p == pivot_) return;
  Corners before = worldCorners();
  pivot_ = p;
  Corners after = worldCorners();
  engine::Transform* t = transform();
  t->set_position(t->position() + (before[0] - after[0]));
  MarkAsChanged();
}

void UIWidget::set_color(const engine::Color& c) {
  if (c == color_) return;
  bool alphaChanged = c.a != color_.a;
  color_ = c;
  MarkAsChanged();
  if (alphaChanged) {
    // Children multiply this alpha.
    for (UIWidget* w : gameObject()->GetComponentsInChildren<UIWidget>())
      if (w != this) w->MarkAsChanged();
  }
}

void UIWidget::set_alpha(float a) {
  engine::Color c = color_;
  c.a = a;
  set_color(c);
}

// The pivot is the origin of this space: a 100 by 40 widget with a TopLeft pivot gives (0, -40,
// 100, 0).
Vector4 UIWidget::drawingDimensions() const {
  Vector2 po = pivotOffset();
  float x0 = -po.x * static_cast<float>(width_);
  float y0 = -po.y * static_cast<float>(height_);
  return {x0, y0, x0 + static_cast<float>(width_), y0 + static_cast<float>(height_)};
}

// Corner order is bottom-left, top-left, top-right, bottom-right. set_pivot relies on index 0
// being the same corner before and after.
UIRect::Corners UIWidget::localCorners() const {
  Vector2 po = pivotOffset();
  float x0 = -po.x * static_cast<float>(width_);
  float y0 = -po.y * static_cast<float>(height_);
  float x1 = x0 + static_cast<float>(width_);
  float y1 = y0 + static_cast<float>(height_);
  return {Vector3(x0, y0, 0), Vector3(x0, y1, 0), Vector3(x1, y1, 0), Vector3(x1, y0, 0)};
}

UIRect::Corners UIWidget::worldCorners() const {
  Corners c = localCorners();
  const engine::Transform* t = transform();
  for (auto& v : c) v = t->TransformPoint(v);
  return c;
}

engine::Material* UIWidget::material() const { return material_.get(); }

UIPanel* UIWidget::panel() const { return panel_.get(); }

void UIWidget::set_material(engine::Material* m) {
  if (material_.get() == m) return;
  material_ = m;
  MarkAsChanged();
  // Draw calls are grouped by material, so a new one can change the grouping and not just this
  // widget's vertices.
  if (UIPanel* p = panel_.get()) p->RebuildAllDrawCalls();
}

engine::Texture* UIWidget::mainTexture() const {
  engine::Material* m = material();
  return m ? m->mainTexture() : nullptr;
}

engine::Shader* UIWidget::shader() const {
  engine::Material* m = material();
  return m ? m->shader() : nullptr;
}

void UIWidget::MarkAsChanged() { changed_ = true; }

// Snaps the local x and y to whole units and the scale to 1, keeping the sign of x and y so that a
// mirrored widget stays mirrored. Local z position is kept; a scale of 0 becomes 1.
void UIWidget::MakePixelPerfect() {
  engine::Transform* t = transform();
  Vector3 p = t->localPosition();
  p.x = engine::Mathf::Round(p.x);
  p.y = engine::Mathf::Round(p.y);
  t->set_localPosition(p);
  Vector3 s = t->localScale();
  t->set_localScale(Vector3(s.x < 0 ? -1.0f : 1.0f, s.y < 0 ? -1.0f : 1.0f, 1));
}

// Follows the drawn rectangle, so the centre is offset whenever the pivot is not Center. The
// centre's z is kept, while the depth of the box becomes 0.
void UIWidget::ResizeCollider() {
  auto* box = gameObject()->GetComponent<engine::BoxCollider>();
  if (!box) return;
  Vector4 d = drawingDimensions();
  box->center = Vector3((d.x + d.z) * 0.5f, (d.y + d.w) * 0.5f, box->center.z);
  box->size = Vector3(d.z - d.x, d.w - d.y, 0);
}

engine::Bounds UIWidget::CalculateBounds() const { return CalculateBounds(transform()); }

engine::Bounds UIWidget::CalculateBounds(const engine::Transform* relativeTo) const {
  Corners c = worldCorners();
  engine::Bounds b;
  for (int i = 0; i < 4; ++i) {
    Vector3 v = relativeTo ? relativeTo->InverseTransformPoint(c[i]) : c[i];
    // The first corner seeds the box; starting from a default one could pull the origin into the
    // result. A null relativeTo leaves the corners in world space.
    if (i == 0) b = engine::Bounds(v, Vector3(0, 0, 0));
    else b.Encapsulate(v);
  }
  return b;
}

void UIWidget::OnFill(std::vector<Vector3>&, std::vector<Vector2>&, std::vector<engine::Color>&) {}

// x and y name the bottom-left corner, while the transform sits at the pivot: x 10 and w 100 with
// a centred pivot put local x at 60. Position and size are rounded to whole units, and one
// notification covers both.
void UIWidget::SetRect(float x, float y, float w, float h) {
  Vector2 po = pivotOffset();
  float fx = engine::Mathf::Round(x + w * po.x);
  float fy = engine::Mathf::Round(y + h * po.y);
  engine::Transform* t = transform();
  Vector3 lp = t->localPosition();
  bool moved = lp.x != fx || lp.y != fy;
  if (moved) t->set_localPosition(Vector3(fx, fy, lp.z));
  bool resized = ApplySize(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
  if (resized || moved) NotifyChanged();
}

// Compares the four edges in the parent's space with the values the anchors ask for, and returns
// whether SetRect was called. An unanchored axis keeps its current edges.
bool UIWidget::OnAnchor() {
  engine::Transform* t = transform();
  Vector4 d = drawingDimensions();
  Vector3 lp = t->localPosition();
  float left = lp.x + d.x, bottom = lp.y + d.y, right = lp.x + d.z, top = lp.y + d.w;
  float nl = AnchorValue(leftAnchor, true, left);
  float nr = AnchorValue(rightAnchor, true, right);
  float nb = AnchorValue(bottomAnchor, false, bottom);
  float nt = AnchorValue(topAnchor, false, top);
  // A side anchored alone moves the rectangle, keeping its size.
  if (leftAnchor.target && !rightAnchor.target) nr = nl + static_cast<float>(width_);
  // With just the right side anchored, at 300 for a width of 100, the left edge becomes 200.
  if (!leftAnchor.target && rightAnchor.target) nl = nr - static_cast<float>(width_);
  if (bottomAnchor.target && !topAnchor.target) nt = nb + static_cast<float>(height_);
  if (!bottomAnchor.target && topAnchor.target) nb = nt - static_cast<float>(height_);
  if (nl == left && nr == right && nb == bottom && nt == top) return false;
  SetRect(nl, nb, nr - nl, nt - nb);
  return true;
}

// With a delay of 0.5 and frames of 0.25 s, the second update brings the time to 0 and opens the
// guard in that same call.
void UIWidget::OnUpdate() {
  if (bCanClick) return;
  if (fDelayTime > 0) fDelayTime -= engine::Time::deltaTime();
  if (fDelayTime <= 0) bCanClick = true;
}

void UIWidget::Awake() { OnInit(); }

void UIWidget::OnEnable() {
  UIRect::OnEnable();
  changed_ = true;
  CreatePanel();
}

void UIWidget::OnDisable() { RemoveFromPanel(); }

void UIWidget::OnDestroy() { RemoveFromPanel(); }

// Switches panel when the lookup from the new place gives a different one; a disabled widget
// leaves the old panel and joins the new one when enabled. A move within the same panel keeps the
// registration and just forces a refill.
void UIWidget::OnParentChanged() {
  UIPanel* now = UIPanel::Find(transform(), false);
  if (now != panel_.get()) {
    RemoveFromPanel();
    CreatePanel();
  }
  MarkAsChanged();
}

void UIWidget::CreatePanel() {
  if (panel_.get() || !isActiveAndEnabled()) return;
  if (UIPanel* p = UIPanel::Find(transform(), true)) AttachToPanel(p);
}

// Leaves the old panel first, so a widget is never registered with two. panel_ is set before
// AddWidget, which lets the panel see the widget as its own. Resetting the versions makes the next
// UpdateGeometry treat the widget as moved.
void UIWidget::AttachToPanel(UIPanel* p) {
  if (panel_.get() == p) return;
  RemoveFromPanel();
  panel_ = p;
  changed_ = true;
  lastVersion_ = lastPanelVersion_ = ~0u;
  if (p) p->AddWidget(this);
}

// Can be called repeatedly, as OnDisable followed by OnDestroy does: the first call empties
// panel_, and the next finds no panel to tell.
void UIWidget::RemoveFromPanel() {
  if (UIPanel* p = panel_.get()) p->RemoveWidget(this);
  panel_.reset();
  drawCall_ = nullptr;
}

bool UIWidget::UpdateVisibility(bool visible) {
  if (visible == isVisible_) return false;
  isVisible_ = visible;
  return true;
}

bool UIWidget::UpdateGeometry(int) {
  UIPanel* p = panel_.get();
  if (!p) return false;
  float fa = finalAlpha();
  if (fa != lastAlpha_) {
    lastAlpha_ = fa;
    changed_ = true;
  }
  const engine::Transform* t = transform();
  const engine::Transform* pt = p->transform();
  // Either transform moving alters the matrix between widget and panel, so both versions are
  // watched. A pure move skips OnFill and just transforms the stored vertices again.
  bool moved = t->version() != lastVersion_ || pt->version() != lastPanelVersion_;
  if (!changed_ && !moved) return false;
  lastVersion_ = t->version();
  lastPanelVersion_ = pt->version();
  if (changed_) {
    // Cleared before OnFill, so a MarkAsChanged made during the fill survives until the next call.
    changed_ = false;
    geometry_.Clear();
    // A practically transparent widget leaves the cleared geometry empty. When its alpha rises
    // again, the lastAlpha_ comparison triggers the refill.
    if (fa > 0.001f) OnFill(geometry_.verts, geometry_.uvs, geometry_.cols);
  }
  geometry_.ApplyTransform(pt->worldToLocalMatrix() * t->localToWorldMatrix());
  return true;
}

// The members templates, messages and scripts reach.
void ReflectUIWidget() {
  using engine::Reflect;
  // The first five properties carry explicit flags for serialisation and Lua access; the rest take
  // the defaults. CalculateBounds needs the lambda because a plain member pointer would be
  // ambiguous between its two overloads.
  Reflect<UIWidget>()
      .Prop("depth", &UIWidget::depth, &UIWidget::set_depth, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("width", &UIWidget::width, &UIWidget::set_width, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("height", &UIWidget::height, &UIWidget::set_height, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("pivot", &UIWidget::pivot, &UIWidget::set_pivot, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("color", &UIWidget::color, &UIWidget::set_color, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("localSize", &UIWidget::localSize)
      .Prop("pivotOffset", &UIWidget::pivotOffset)
      .Prop("drawingDimensions", &UIWidget::drawingDimensions)
      .Prop("panel", &UIWidget::panel)
      .Prop("isVisible", &UIWidget::isVisible)
      .Prop("hasChanged", &UIWidget::hasChanged)
      .Prop("material", &UIWidget::material, &UIWidget::set_material)
      .Prop("mainTexture", &UIWidget::mainTexture)
      .Field("autoResizeBoxCollider", &UIWidget::autoResizeBoxCollider)
      .Field("keepAspectRatio", &UIWidget::keepAspectRatio)
      .Field("aspectRatio", &UIWidget::aspectRatio)
      .Field("renderCount", &UIWidget::renderCount)
      .Field("fDelayTime", &UIWidget::fDelayTime)
      .Field("bCanClick", &UIWidget::bCanClick)
      .Method("setDisableTime", &UIWidget::setDisableTime)
      .Method("MarkAsChanged", &UIWidget::MarkAsChanged)
      .Method("MakePixelPerfect", &UIWidget::MakePixelPerfect)
      .Method("ResizeCollider", &UIWidget::ResizeCollider)
      .Method("CalculateBounds", [](UIWidget& w) { return w.CalculateBounds(); })
      .Method("SetDimensions", &UIWidget::SetDimensions)
      .Method("SetRect", &UIWidget::SetRect)
      .Enum<UIWidget::Pivot>("Pivot", {{"TopLeft", UIWidget::Pivot::TopLeft}, {"Top", UIWidget::Pivot::Top},
                                       {"TopRight", UIWidget::Pivot::TopRight}, {"Left", UIWidget::Pivot::Left},
                                       {"Center", UIWidget::Pivot::Center}, {"Right", UIWidget::Pivot::Right},
                                       {"BottomLeft", UIWidget::Pivot::BottomLeft}, {"Bottom", UIWidget::Pivot::Bottom},
                                       {"BottomRight", UIWidget::Pivot::BottomRight}});
}

}  // namespace toolkit
