/*
 * Keeps a panel's widgets in depth order, groups them into draw calls and gives those their clip
 * rectangle and render queue. Setters and widget changes mostly just raise rebuild_, clipDirty_ or
 * a draw call's isDirty; UpdateSelf acts on these flags once per frame, either regrouping
 * everything or refilling only the dirty draw calls. Draw calls move between drawCalls_ and pool_,
 * so a rebuild can reuse their materials. AssignRenderQueues works from the draw calls and slot
 * counts of the last rebuild, so it belongs after the panels' UpdateSelf.
 */
#include "toolkit/UIPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/core/Time.h"
#include "toolkit/UIMath.h"
#include "toolkit/UIRegistry.h"
#include "toolkit/UIRoot.h"
#include "toolkit/UIWidget.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// The registry's panel order decides which panel gets the earlier render queues, so a new depth
// has to re-sort it.
void UIPanel::set_depth(int d) {
  if (d == depth_) return;
  depth_ = d;
  if (UIRegistry* r = UIRegistry::Find()) r->SortPanels();
}

// Clamping comes before the comparison, so setting 1.5 on a panel already at 1 changes nothing and
// marks no widget.
void UIPanel::set_alpha(float a) {
  a = engine::Mathf::Clamp01(a);
  if (a == alpha_) return;
  alpha_ = a;
  MarkWidgetsChanged();
}

void UIPanel::MarkWidgetsChanged() {
  for (UIWidget* w : gameObject()->GetComponentsInChildren<UIWidget>(true)) w->MarkAsChanged();
}

// A new mode alters both the rectangle handed to the draw calls and which widgets pass IsVisible,
// hence both flags.
void UIPanel::set_clipping(Clipping c) {
  if (c == clipping_) return;
  clipping_ = c;
  clipDirty_ = true;
  rebuild_ = true;
}

void UIPanel::set_baseClipRegion(const Vector4& r) {
  if (r == baseClipRegion_) return;
  baseClipRegion_ = r;
  clipDirty_ = true;
}

// The offset is stored before onClipMove runs, so a handler reads the new value; setting an equal
// offset does not call it.
void UIPanel::set_clipOffset(const Vector2& o) {
  if (o == clipOffset_) return;
  clipOffset_ = o;
  clipDirty_ = true;
  if (onClipMove) onClipMove(this);
}

void UIPanel::set_clipSoftness(const Vector2& s) {
  clipSoftness_ = s;
  clipDirty_ = true;
}

bool UIPanel::hasCumulativeClipping() const {
  if (hasClipping()) return true;
  for (engine::Transform* p = transform()->parent(); p; p = p->parent())
    if (auto* up = p->gameObject()->GetComponent<UIPanel>(); up && up->hasClipping()) return true;
  return false;
}

// Tests for None rather than hasClipping(), so ConstrainButDontClip also takes its size from the
// clip region although nothing is cut off.
Vector2 UIPanel::GetViewSize() const {
  if (clipping_ != Clipping::None) return {baseClipRegion_.z, baseClipRegion_.w};
  float adj = UIRoot::GetPixelSizeAdjustment(gameObject());
  return {static_cast<float>(engine::Screen::width()) * adj, static_cast<float>(engine::Screen::height()) * adj};
}

// With base centre (0, 0), size 300 by 200 and offset (0, -50), the result is centre (0, -50) with
// the size unchanged.
Vector4 UIPanel::finalClipRegion() const {
  Vector2 size = GetViewSize();
  if (clipping_ != Clipping::None)
    return {baseClipRegion_.x + clipOffset_.x, baseClipRegion_.y + clipOffset_.y, size.x, size.y};
  return {clipOffset_.x, clipOffset_.y, size.x, size.y};
}

Vector2 UIPanel::GetMax() const {
  Vector4 r = finalClipRegion();
  return {r.x + r.z * 0.5f, r.y + r.w * 0.5f};
}

// Corners run bottom left, top left, top right, bottom right; worldCorners keeps that order.
UIRect::Corners UIPanel::localCorners() const {
  Vector4 r = finalClipRegion();
  float x0 = r.x - r.z * 0.5f, y0 = r.y - r.w * 0.5f, x1 = x0 + r.z, y1 = y0 + r.w;
  return {Vector3(x0, y0, 0), Vector3(x0, y1, 0), Vector3(x1, y1, 0), Vector3(x1, y0, 0)};
}

UIRect::Corners UIPanel::worldCorners() const {
  Corners c = localCorners();
  for (auto& v : c) v = transform()->TransformPoint(v);
  return c;
}

// Compares the widget's axis-aligned box in panel space with the clip rectangle. A rotated widget
// can therefore count as visible when only its box overlaps, and one that just touches the edge
// counts too.
bool UIPanel::IsVisible(const UIWidget& w) const {
  if (!hasClipping()) return true;
  Corners c = w.worldCorners();
  Vector4 r = finalClipRegion();
  float left = r.x - r.z * 0.5f, right = r.x + r.z * 0.5f;
  float bottom = r.y - r.w * 0.5f, top = r.y + r.w * 0.5f;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  const engine::Matrix4x4 worldToPanel = transform()->worldToLocalMatrix();
  for (int i = 0; i < 4; ++i) {
    Vector3 v = worldToPanel.MultiplyPoint3x4(c[i]);
    // The first corner seeds the extents; starting from the zeros would stretch the box to the
    // panel's origin.
    if (i == 0 || v.x < minX) minX = v.x;
    if (i == 0 || v.x > maxX) maxX = v.x;
    if (i == 0 || v.y < minY) minY = v.y;
    if (i == 0 || v.y > maxY) maxY = v.y;
  }
  return !(maxX < left || minX > right || maxY < bottom || minY > top);
}

bool UIPanel::IsVisible(const Vector3& worldPos) const {
  if (!hasClipping()) return true;
  Vector3 v = transform()->InverseTransformPoint(worldPos);
  Vector4 r = finalClipRegion();
  return v.x >= r.x - r.z * 0.5f && v.x <= r.x + r.z * 0.5f && v.y >= r.y - r.w * 0.5f && v.y <= r.y + r.w * 0.5f;
}

Vector3 UIPanel::CalculateConstrainOffset(Vector2 min, Vector2 max) const {
  Vector4 r = finalClipRegion();
  // The soft border is taken off each side so that constrained content stays clear of the fade:
  // width 300 with softness 4 leaves a half-width of 146.
  float hx = r.z * 0.5f - clipSoftness_.x, hy = r.w * 0.5f - clipSoftness_.y;
  if (clipping_ == Clipping::None) hx = r.z * 0.5f, hy = r.w * 0.5f;
  // A box larger than the view keeps the view covered; a smaller one stays inside it.
  Vector2 o = UIMath::ConstrainRect(min, max, Vector2(r.x - hx, r.y - hy), Vector2(r.x + hx, r.y + hy));
  return {o.x, o.y, 0};
}

// Returns true only when the target was moved; false means it was null or already in place.
bool UIPanel::ConstrainTargetToBounds(engine::Transform* target, const engine::Bounds& b, bool) {
  if (!target) return false;
  Vector3 offset = CalculateConstrainOffset(Vector2(b.min().x, b.min().y), Vector2(b.max().x, b.max().y));
  if (offset.sqrMagnitude() <= 0) return false;
  // The offset is in the panel's space; the target moves in its parent's.
  Vector3 worldDelta = transform()->TransformVector(offset);
  target->set_position(target->position() + worldDelta);
  return true;
}

bool UIPanel::ConstrainTargetToBounds(engine::Transform* target, bool immediate) {
  if (!target) return false;
  engine::Bounds b;
  bool any = false;
  for (UIWidget* w : target->gameObject()->GetComponentsInChildren<UIWidget>()) {
    engine::Bounds wb = w->CalculateBounds(transform());
    // The first widget's box replaces the default one, which would otherwise pull the origin into
    // the result.
    if (!any) b = wb;
    else b.Encapsulate(wb);
    any = true;
  }
  return any && ConstrainTargetToBounds(target, b, immediate);
}

std::vector<UIPanel*> UIPanel::list() {
  std::vector<UIPanel*> out;
  if (UIRegistry* r = UIRegistry::Find())
    for (const auto& p : r->panels())
      if (UIPanel* x = p.get()) out.push_back(x);
  return out;
}

// Looks from the transform itself upward, so the nearest panel wins, whether or not it is enabled.
UIPanel* UIPanel::Find(engine::Transform* t, bool createIfMissing) {
  engine::Transform* top = t;
  for (engine::Transform* p = t; p; p = p->parent()) {
    if (auto* panel = p->gameObject()->GetComponent<UIPanel>()) return panel;
    top = p;
  }
  // After the loop top is the root of the hierarchy, or null when t was null, in which case there
  // is nowhere to add a panel.
  if (!createIfMissing || !top) return nullptr;
  return top->gameObject()->AddComponent<UIPanel>();
}

// Goes further than RebuildAllDrawCalls, which regroups the widgets but does not mark them as
// changed.
void UIPanel::Refresh() {
  rebuild_ = true;
  MarkWidgetsChanged();
}

// Refills the present draw calls at the next UpdateSelf without regrouping their widgets.
void UIPanel::SetDirty() {
  for (auto& dc : drawCalls_) dc->isDirty = true;
}

void UIPanel::SortWidgets() {
  // Dead references must go first, because the comparison below dereferences both sides.
  std::erase_if(widgets_, [](const engine::Ref<UIWidget>& r) { return r.get() == nullptr; });
  std::stable_sort(widgets_.begin(), widgets_.end(), [](const engine::Ref<UIWidget>& a, const engine::Ref<UIWidget>& b) {
    // Equal depths fall back to the instance id, so the paint order does not depend on the order
    // in which widgets were added.
    if (a->depth() != b->depth()) return a->depth() < b->depth();
    return a->GetInstanceID() < b->GetInstanceID();
  });
  rebuild_ = true;
}

// Adding a widget twice has no effect; a new one re-sorts the list and so forces a rebuild.
void UIPanel::AddWidget(UIWidget* w) {
  for (const auto& r : widgets_)
    if (r.get() == w) return;
  widgets_.emplace_back(w);
  SortWidgets();
}

void UIPanel::RemoveWidget(UIWidget* w) {
  auto it = std::find_if(widgets_.begin(), widgets_.end(), [w](const engine::Ref<UIWidget>& r) { return r.get() == w; });
  if (it == widgets_.end()) return;
  widgets_.erase(it);
  // Unlinking stops the widget from still pointing at a draw call of a panel it has left.
  w->SetDrawCall(nullptr);
  rebuild_ = true;
}

void UIPanel::OnEnable() {
  UIRect::OnEnable();
  UIRegistry::Get().AddPanel(this);
  // Widgets below that belonged to a panel further up now belong here.
  for (UIWidget* w : gameObject()->GetComponentsInChildren<UIWidget>())
    if (w->panel() != this && Find(w->transform(), false) == this) w->AttachToPanel(this);
  rebuild_ = true;
}

// widgets_ is kept, so the raised rebuild_ lets the first UpdateSelf after enabling make the draw
// calls again from the same list.
void UIPanel::OnDisable() {
  if (UIRegistry* r = UIRegistry::Find()) r->RemovePanel(this);
  ReleaseDrawCalls();
  rebuild_ = true;
}

void UIPanel::OnDestroy() {
  ReleaseDrawCalls();
  for (auto& dc : pool_) dc->Release();
  pool_.clear();
  for (const auto& r : widgets_)
    if (UIWidget* w = r.get()) w->SetDrawCall(nullptr);
  widgets_.clear();
}

void UIPanel::ReleaseDrawCalls() {
  // Widgets point at draw calls owned by drawCalls_, so the links are cut before clear() destroys
  // them.
  for (const auto& r : widgets_)
    if (UIWidget* w = r.get()) w->SetDrawCall(nullptr);
  for (auto& dc : drawCalls_) dc->Release();
  drawCalls_.clear();
}

// Runs in a fixed order: widget geometry and visibility first, since they decide whether to
// rebuild, then the draw calls, then the clip values, which must reach draw calls made in this
// same frame.
void UIPanel::UpdateSelf(int frame) {
  if (transform()->version() != lastVersion_) {
    lastVersion_ = transform()->version();
    clipDirty_ = true;
  }
  bool clipped = hasClipping();
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    UIWidget* w = widgets_[i].get();
    if (!w) {
      rebuild_ = true;
      continue;
    }
    // Must precede the hasVertices test below, which looks at the geometry this call updates.
    bool changed = w->UpdateGeometry(frame);
    bool visible = !clipped || IsVisible(*w);
    if (w->UpdateVisibility(visible)) rebuild_ = true;
    bool drawn = visible && w->geometry().hasVertices();
    // A widget that should be drawn but has no draw call, or the reverse, changes the grouping and
    // needs a full rebuild. If it merely changed, refilling its own draw call is enough.
    if (drawn != (w->drawCall() != nullptr)) rebuild_ = true;
    else if (changed && w->drawCall()) w->drawCall()->isDirty = true;
  }
  // A full rebuild also covers dirty draw calls, as TakeDrawCall clears and unmarks each one it
  // hands out.
  if (rebuild_) {
    FillAllDrawCalls();
  } else {
    for (auto& dc : drawCalls_)
      if (dc->isDirty) FillDrawCall(*dc);
  }
  if (clipDirty_) {
    clipDirty_ = false;
    Vector4 clip = clipped ? finalClipRegion() : Vector4(0, 0, 0, 0);
    for (auto& dc : drawCalls_) {
      dc->clipRange = clip;
      dc->clipSoftness = clipped ? clipSoftness_ : Vector2(0, 0);
    }
  }
}

// Tries a pooled draw call with the same material, texture and shader, then any pooled one, then a
// new one. The result is empty, carries the current clip values and is owned by drawCalls_; the
// returned pointer only borrows it.
UIDrawCall* UIPanel::TakeDrawCall(engine::Material* mat, engine::Texture* tex, engine::Shader* sh) {
  std::unique_ptr<UIDrawCall> dc;
  // A pooled draw call of the same kind keeps its material instance.
  for (std::size_t i = 0; i < pool_.size(); ++i) {
    UIDrawCall& c = *pool_[i];
    if (c.baseMaterial.get() == mat && c.texture.get() == tex && c.shader.get() == sh) {
      dc = std::move(pool_[i]);
      // The move left a null slot, which has to go because the search dereferences every entry of
      // pool_.
      pool_.erase(pool_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  bool fresh = false;
  if (!dc && !pool_.empty()) {
    dc = std::move(pool_.back());
    pool_.pop_back();
    fresh = true;
  }
  if (!dc) {
    dc = std::make_unique<UIDrawCall>();
    fresh = true;
  }
  dc->panel = this;
  dc->Clear();
  // A matching draw call may have lost its material instance through Release, so it is set up
  // again like a repurposed one.
  if (fresh || !dc->dynamicMaterial.get()) {
    dc->baseMaterial = mat;
    dc->texture = tex;
    dc->shader = sh;
    dc->UpdateMaterial();
  }
  dc->isDirty = false;
  Vector4 clip = hasClipping() ? finalClipRegion() : Vector4(0, 0, 0, 0);
  dc->clipRange = clip;
  dc->clipSoftness = hasClipping() ? clipSoftness_ : Vector2(0, 0);
  drawCalls_.push_back(std::move(dc));
  return drawCalls_.back().get();
}

// Walks the widgets in depth order and starts a new draw call whenever material, texture or shader
// differs from the one before. Only neighbours are merged, which keeps the paint order: kinds A,
// A, B, A give three draw calls, not two.
void UIPanel::FillAllDrawCalls() {
  rebuild_ = false;
  ++rebuildCount_;
  // The draw calls go to the pool while widgets still point at them; the loop below gives every
  // widget a fresh link or null.
  for (auto& dc : drawCalls_) pool_.push_back(std::move(dc));
  drawCalls_.clear();
  renderQueneCount = 0;
  std::erase_if(widgets_, [](const engine::Ref<UIWidget>& r) { return r.get() == nullptr; });
  UIDrawCall* dc = nullptr;
  for (const auto& r : widgets_) {
    UIWidget* w = r.get();
    if (!w->isVisible() || !w->geometry().hasVertices()) {
      w->SetDrawCall(nullptr);
      continue;
    }
    engine::Material* mat = w->material();
    engine::Texture* tex = w->mainTexture();
    engine::Shader* sh = w->shader();
    if (!dc || dc->baseMaterial.get() != mat || dc->texture.get() != tex || dc->shader.get() != sh) {
      dc = TakeDrawCall(mat, tex, sh);
      dc->depthStart = w->depth();
    }
    dc->Append(*w);
    dc->depthEnd = w->depth();
    w->SetDrawCall(dc);
    renderQueneCount += w->renderCount;
    dc->renderQueueCount = w->renderCount;
  }
  // Whatever was not taken back gives up its resources here, so unused draw calls do not hold on
  // to materials.
  for (auto& left : pool_) left->Release();
  // Released draw calls stay pooled, without materials, for the next rebuild.
}

// Relies on the links set by the last rebuild: it appends the widgets pointing at this draw call
// in widgets_ order and leaves its material and depth range alone.
void UIPanel::FillDrawCall(UIDrawCall& dc) {
  dc.verts.clear();
  dc.uvs.clear();
  dc.cols.clear();
  dc.widgets.clear();
  for (const auto& r : widgets_) {
    UIWidget* w = r.get();
    if (w && w->drawCall() == &dc) dc.Append(*w);
  }
  dc.isDirty = false;
}

// Hands out queues in the order of the given list, with rq as the next free start. If an Automatic
// panel has three draw calls of one widget and one slot each, they get 3001, 3002 and 3003, and rq
// becomes 3003, so the next Automatic panel begins at 3004.
void UIPanel::AssignRenderQueues(const std::vector<engine::Ref<UIPanel>>& panels) {
  int rq = 3000;
  for (const auto& ref : panels) {
    UIPanel* p = ref.get();
    if (!p) continue;
    // Only Automatic panels have their start overwritten; the other modes keep the value set on
    // them.
    if (p->renderQueue == RenderQueue::Automatic) p->startingRenderQueue = rq;
    int q = p->startingRenderQueue;
    for (auto& dc : p->drawCalls_) {
      dc->ApplyQueue(p->renderQueue == RenderQueue::Explicit ? q : q + 1);
      q += dc->renderQueueCount;
    }
    switch (p->renderQueue) {
      case RenderQueue::Automatic: rq += p->renderQueneCount; break;
      case RenderQueue::StartAt:
        // The maximum means a panel can push later ones forward but never back: a start of 3100
        // with 5 slots lifts rq from 3003 to 3105. A panel without draw calls reserves nothing.
        if (!p->drawCalls_.empty()) rq = std::max(rq, p->startingRenderQueue + p->renderQueneCount);
        break;
      case RenderQueue::Explicit:
        if (!p->drawCalls_.empty()) rq = std::max(rq, p->startingRenderQueue + 1);
        break;
    }
  }
}

// The change is measured from the present height, so a call during a running animation carries on
// from where the clip stands. A time of zero or less starts nothing.
void UIPanel::LerpChangeClipHeight(float height, float time) {
  mLerpChangeTime = time;
  mLerpChangeTimeCounter = 0;
  mDeltaClipHeight = height - baseClipRegion_.w;
}

void UIPanel::StepClipAnimation() {
  // Written as a negated comparison so that a NaN time also stops here.
  if (!(mLerpChangeTime > mLerpChangeTimeCounter)) return;
  // The last step is cut to the time left, so the steps add up to the requested change and do not
  // overshoot.
  float step = std::min(engine::Time::deltaTime(), mLerpChangeTime - mLerpChangeTimeCounter);
  mLerpChangeTimeCounter += step;
  // Going from 200 to 260 in 0.5 s, a frame of 0.1 s gives 0.1 * 60 / 0.5 = 12.
  float d = step * mDeltaClipHeight / mLerpChangeTime;
  onPanelSizeChange.Invoke(Vector2(0, d));
  // Read after the handlers have run, so a region they changed is kept and not overwritten with an
  // older copy.
  Vector4 r = baseClipRegion_;
  // Moving the centre by half the growth holds the bottom edge still: centre 0 and height 200
  // become 6 and 212, with the bottom at -100 both times.
  set_baseClipRegion(Vector4(r.x, r.y + d * 0.5f, r.z, r.w + d));
  if (mLerpChangeTimeCounter >= mLerpChangeTime && mLerpChangeTime > 0) {
    mLerpChangeTime = 0;
    mLerpChangeTimeCounter = 0;
  }
}

// The members templates, messages and scripts reach.
void ReflectUIPanel() {
  using engine::Reflect;
  // The strings are the names used for lookup, so they must keep their spelling even if a C++
  // member is renamed. Properties that affect clipping or order go through their setters, because
  // a direct write would not raise the dirty flags or re-sort the panels.
  Reflect<UIPanel>()
      .Prop("depth", &UIPanel::depth, &UIPanel::set_depth, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Field("sortingOrder", &UIPanel::sortingOrder)
      .Field("renderQueue", &UIPanel::renderQueue)
      .Field("startingRenderQueue", &UIPanel::startingRenderQueue)
      .Prop("clipping", &UIPanel::clipping, &UIPanel::set_clipping, engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("baseClipRegion", &UIPanel::baseClipRegion, &UIPanel::set_baseClipRegion,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("clipOffset", &UIPanel::clipOffset, &UIPanel::set_clipOffset,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("clipSoftness", &UIPanel::clipSoftness, &UIPanel::set_clipSoftness,
            engine::Serialized | engine::LuaRead | engine::LuaWrite)
      .Prop("finalClipRegion", &UIPanel::finalClipRegion)
      .Prop("hasClipping", &UIPanel::hasClipping)
      .Field("renderQueneCount", &UIPanel::renderQueneCount, engine::LuaRead | engine::LuaWrite)
      // Assigning a handler replaces the list.
      .Prop("onPanelSizeChange", [](UIPanel&) { return engine::Delegate<void(Vector2)>(); },
            [](UIPanel& p, engine::Delegate<void(Vector2)> d) {
              // The getter above returns an empty delegate, so a caller cannot read the old
              // handlers and put them back after this clears them.
              p.onPanelSizeChange.Clear();
              p.onPanelSizeChange += std::move(d);
            })
      .Method("LerpChangeClipHeight", &UIPanel::LerpChangeClipHeight)
      .Method("GetMax", &UIPanel::GetMax)
      .Method("GetViewSize", &UIPanel::GetViewSize)
      .Method("Refresh", &UIPanel::Refresh)
      .Method("RebuildAllDrawCalls", &UIPanel::RebuildAllDrawCalls)
      .Method("SetDirty", &UIPanel::SetDirty)
      .Method("IsVisible", [](UIPanel& p, UIWidget* w) { return w && p.IsVisible(*w); })
      .Method("ConstrainTargetToBounds",
              [](UIPanel& p, engine::Transform* t, bool immediate) { return p.ConstrainTargetToBounds(t, immediate); })
      .Enum<UIPanel::Clipping>("Clipping", {{"None", UIPanel::Clipping::None},
                                            {"TextureMask", UIPanel::Clipping::TextureMask},
                                            {"SoftClip", UIPanel::Clipping::SoftClip},
                                            {"ConstrainButDontClip", UIPanel::Clipping::ConstrainButDontClip}})
      .Enum<UIPanel::RenderQueue>("RenderQueue", {{"Automatic", UIPanel::RenderQueue::Automatic},
                                                  {"StartAt", UIPanel::RenderQueue::StartAt},
                                                  {"Explicit", UIPanel::RenderQueue::Explicit}});
}

}  // namespace toolkit
