/*
 * Works out what a rectangle takes from others: alpha multiplied through its parents, and side
 * positions read from anchor targets. Anchor points are plain data until UpdateAnchors, called
 * directly or by Start or Update as updateAnchors says, runs the virtual OnAnchor, where a derived
 * class does the actual moving. The anchorsReset_ flag is lowered only after OnAnchor, so an
 * override can still read it.
 */
#include "toolkit/UIRect.h"

#include "engine/core/Reflect.h"
#include "engine/math/Mathf.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

using engine::Transform;
using engine::Vector3;

float UIRect::finalAlpha() const { return CalculateFinalAlpha(); }

float UIRect::CalculateFinalAlpha() const {
  const UIRect* p = parentRect();
  // Recurses upward on every call with nothing cached: 0.5 under 0.8 under 1 gives 0.4. Each level
  // goes through the virtual CalculateFinalAlpha, so a derived parent can supply its own result.
  return p ? alpha() * p->finalAlpha() : alpha();
}

UIRect* UIRect::parentRect() const {
  const Transform* t = transform();
  // The walk starts above this object and passes over objects that carry no rectangle.
  for (Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
    if (auto* r = p->gameObject()->GetComponent<UIRect>()) return r;
  return nullptr;
}

UIRect::Corners UIRect::GetSides(const Transform* relativeTo) const {
  Corners c = worldCorners();
  // The order is left, top, right, bottom, and AnchorValue relies on these indices: 0 and 2 for x,
  // 3 and 1 for y.
  Corners s{(c[0] + c[1]) * 0.5f, (c[1] + c[2]) * 0.5f, (c[2] + c[3]) * 0.5f, (c[0] + c[3]) * 0.5f};
  if (relativeTo)
    for (auto& v : s) v = relativeTo->InverseTransformPoint(v);
  return s;
}

bool UIRect::isAnchored() const {
  return leftAnchor.target || rightAnchor.target || bottomAnchor.target || topAnchor.target;
}

bool UIRect::isFullyAnchored() const {
  return leftAnchor.target && rightAnchor.target && bottomAnchor.target && topAnchor.target;
}

void UIRect::SetAnchor(engine::GameObject* go) {
  // A null object clears all four targets, after which UpdateAnchors no longer calls OnAnchor.
  Transform* t = go ? go->transform() : nullptr;
  leftAnchor.Set(t, 0, 0);
  rightAnchor.Set(t, 1, 0);
  bottomAnchor.Set(t, 0, 0);
  topAnchor.Set(t, 1, 0);
  ResetAnchors();
  UpdateAnchors();
}

void UIRect::SetAnchor(Transform* t, int left, int bottom, int right, int top) {
  leftAnchor.Set(t, 0, left);
  rightAnchor.Set(t, 1, right);
  bottomAnchor.Set(t, 0, bottom);
  topAnchor.Set(t, 1, top);
  // The reset must come first, as UpdateAnchors lowers the flag again when it is done.
  ResetAnchors();
  UpdateAnchors();
}

float UIRect::AnchorValue(const AnchorPoint& a, bool horizontal, float current) const {
  Transform* target = a.target.get();
  // A side without a target keeps the position the caller passed in.
  if (!target) return current;
  const Transform* parent = transform()->parent();
  // A rectangle that targets its own object is treated as a plain point, since following its own
  // sides would feed each result into the next.
  if (auto* rect = target->gameObject()->GetComponent<UIRect>(); rect && rect != this) {
    Corners sides = rect->GetSides(parent);
    float lo = horizontal ? sides[0].x : sides[3].y;
    float hi = horizontal ? sides[2].x : sides[1].y;
    // Sides at -100 and 100 with relative 0.25 and absolute 10 give -50 + 10 = -40. Unclamped, so
    // a relative value above 1 or below 0 lies outside the target.
    return engine::Mathf::LerpUnclamped(lo, hi, a.relative) + static_cast<float>(a.absolute);
  }
  // A plain object has no sides, so relative plays no part here.
  Vector3 p = parent ? parent->InverseTransformPoint(target->position()) : target->position();
  return (horizontal ? p.x : p.y) + static_cast<float>(a.absolute);
}

void UIRect::UpdateAnchors() {
  if (isAnchored()) OnAnchor();
  anchorsReset_ = false;
}

void UIRect::OnEnable() {
  // Only noted here; the next Update applies the anchors once and clears the note.
  pendingEnableAnchor_ = updateAnchors == AnchorUpdate::OnEnable;
  anchorsReset_ = true;
}

void UIRect::Start() {
  started_ = true;
  if (updateAnchors == AnchorUpdate::OnStart) UpdateAnchors();
}

void UIRect::Update() {
  const Transform* parent = transform()->parent();
  // A null parent is a valid state, so a separate flag tells whether one was recorded. The first
  // pass only records it, which keeps OnParentChanged for real changes. The cached pointer is
  // compared but never followed.
  if (!parentCached_ || parent != cachedParent_) {
    bool first = !parentCached_;
    parentCached_ = true;
    cachedParent_ = parent;
    if (!first) OnParentChanged();
  }
  if (updateAnchors == AnchorUpdate::OnUpdate || pendingEnableAnchor_) {
    pendingEnableAnchor_ = false;
    UpdateAnchors();
  }
  // Repeats each update until OnAnchor reports that nothing moved. A rectangle without anchors
  // counts as settled at once.
  if (mResetUpdateAnchor) {
    ResetAnchors();
    bool moved = isAnchored() && OnAnchor();
    anchorsReset_ = false;
    if (!moved) mResetUpdateAnchor = false;
  }
  // Runs last so that derived classes work with this update's anchored position.
  OnUpdate();
}

// The members templates, messages and scripts reach.
void ReflectUIRect() {
  using engine::Reflect;
  Reflect<UIRect>()
      .Prop("alpha", &UIRect::alpha, &UIRect::set_alpha)
      .Prop("finalAlpha", &UIRect::finalAlpha)
      .Prop("isAnchored", &UIRect::isAnchored)
      .Prop("isFullyAnchored", &UIRect::isFullyAnchored)
      .Field("updateAnchors", &UIRect::updateAnchors)
      .Field("mResetUpdateAnchor", &UIRect::mResetUpdateAnchor, engine::LuaRead | engine::LuaWrite)
      .Method("ResetAnchors", &UIRect::ResetAnchors)
      .Method("UpdateAnchors", &UIRect::UpdateAnchors)
      .Method("makeResetAndUpdateAnchor", &UIRect::makeResetAndUpdateAnchor)
      .Method("SetAnchor", [](UIRect& r, engine::GameObject* go) { r.SetAnchor(go); })
      .Method("GetSides", [](UIRect& r, engine::Transform* rel) {
        auto s = r.GetSides(rel);
        return std::vector<engine::Vector3>(s.begin(), s.end());
      })
      .Prop("worldCorners", [](UIRect& r) {
        auto c = r.worldCorners();
        return std::vector<engine::Vector3>(c.begin(), c.end());
      })
      .Prop("localCorners", [](UIRect& r) {
        auto c = r.localCorners();
        return std::vector<engine::Vector3>(c.begin(), c.end());
      })
      .Enum<UIRect::AnchorUpdate>("AnchorUpdate", {{"OnEnable", UIRect::AnchorUpdate::OnEnable},
                                                   {"OnUpdate", UIRect::AnchorUpdate::OnUpdate},
                                                   {"OnStart", UIRect::AnchorUpdate::OnStart}});
}

}  // namespace toolkit
