/*
 * Geometry helpers for widgets: boxes around widget trees, spring motion, keeping a rectangle
 * inside an area, and moving points between cameras. The relative bounds functions share Collect()
 * and differ only in the filter they pass to it, while the absolute one gathers world corners
 * itself. The functions keep no state between calls; SpringDampen() changes the caller's velocity
 * and SpringStep() reports arrival through its last argument. The bounds functions are also
 * registered for scripts at the end.
 */
#include "toolkit/UIMath.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "toolkit/UIScrollView.h"
#include "toolkit/UIWidget.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

using engine::Bounds;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace {

// A transform counts as under itself. A null ancestor matches nothing, because the loop stops
// before comparing null.
bool Under(const Transform* t, const Transform* ancestor) {
  for (const Transform* p = t; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

// Encloses the world corners of the chosen widgets under `child`, in `root`'s space.
Bounds Collect(const Transform* root, const Transform* child, bool considerInactive, bool considerChildren,
               const std::function<bool(const UIWidget&)>& skip) {
  // A default Bounds is also the answer when no widget qualifies, so callers cannot tell a missing
  // transform from an empty tree.
  if (!root || !child) return Bounds();
  std::vector<UIWidget*> widgets;
  if (considerChildren) widgets = child->gameObject()->GetComponentsInChildren<UIWidget>(considerInactive);
  else if (auto* w = child->gameObject()->GetComponent<UIWidget>()) widgets.push_back(w);
  bool any = false;
  Vector3 mn, mx;
  for (UIWidget* w : widgets) {
    // Also leaves out widgets that are disabled themselves while their object is active.
    if (!considerInactive && !w->isActiveAndEnabled()) continue;
    if (skip && skip(*w)) continue;
    for (const Vector3& c : w->worldCorners()) {
      // Corners are converted one by one before taking the extremes, so the box is aligned to
      // root's axes. Converting a finished world box would give a looser fit when root is rotated.
      Vector3 v = root->InverseTransformPoint(c);
      // The first corner seeds both extremes. Starting from zero vectors would stretch the box to
      // root's origin.
      if (!any) {
        mn = mx = v;
        any = true;
      } else {
        mn = Vector3::Min(mn, v);
        mx = Vector3::Max(mx, v);
      }
    }
  }
  if (!any) return Bounds();
  Bounds b;
  b.SetMinMax(mn, mx);
  return b;
}

}  // namespace

Bounds UIMath::CalculateRelativeWidgetBounds(const Transform* root, const Transform* child, bool considerInactive,
                                             bool considerChildren) {
  return Collect(root, child, considerInactive, considerChildren, nullptr);
}

// Aligned to the world axes and limited to active, enabled widgets. The box starts as a point at
// the first corner, so the world origin is not drawn in.
Bounds UIMath::CalculateAbsoluteWidgetBounds(const Transform* trans) {
  if (!trans) return Bounds();
  bool any = false;
  Bounds b;
  for (UIWidget* w : trans->gameObject()->GetComponentsInChildren<UIWidget>()) {
    if (!w->isActiveAndEnabled()) continue;
    for (const Vector3& c : w->worldCorners()) {
      if (!any) b = Bounds(c, Vector3(0, 0, 0)), any = true;
      else b.Encapsulate(c);
    }
  }
  return b;
}

// Leaves out only the widget on the `without` object itself; widgets on its children still count.
// Null leaves out nothing.
Bounds UIMath::CalculateRelativeWidgetBoundsWithout(const Transform* root, const Transform* child,
                                                    const Transform* without, bool considerInactive) {
  return Collect(root, child, considerInactive, true,
                 [without](const UIWidget& w) { return without && w.transform() == without; });
}

// Leaves out the whole subtree of `without`, including its own widget.
Bounds UIMath::CalculateRelativeWidgetBoundsWithouts(const Transform* root, const Transform* child,
                                                     const Transform* without, bool considerInactive) {
  return Collect(root, child, considerInactive, true,
                 [without](const UIWidget& w) { return without && Under(w.transform(), without); });
}

Bounds UIMath::CalculateRelativeWidgetBoundsWithoutsScrollView(const Transform* root, const Transform* child,
                                                               const Transform* without, bool ingoreScrollView,
                                                               bool considerInactive) {
  // Without the scroll view rule this is the plain subtree exclusion.
  if (!ingoreScrollView) return CalculateRelativeWidgetBoundsWithouts(root, child, without, considerInactive);
  std::vector<const Transform*> views;
  if (child)
    for (UIScrollView* sv : child->gameObject()->GetComponentsInChildren<UIScrollView>(true)) views.push_back(sv->transform());
  // Widgets below a scroll view are skipped, but one on the view's own object counts, so scrolled
  // content of any length does not enlarge the box. Inactive views are in the list too, so their
  // content is skipped even when considerInactive is set.
  return Collect(root, child, considerInactive, true, [&](const UIWidget& w) {
    if (without && Under(w.transform(), without)) return true;
    for (const Transform* v : views)
      if (w.transform() != v && Under(w.transform(), v)) return true;
    return false;
  });
}

// The share of the remaining distance to cover, independent of how time is cut into frames.
// Strength 10 over 0.1 seconds gives 0.632; two steps of 0.05 give 0.393 each and leave the same
// 0.368 of the way.
float UIMath::SpringLerp(float strength, float deltaTime) { return 1.0f - std::exp(-strength * deltaTime); }

Vector3 UIMath::SpringLerp(Vector3 from, Vector3 to, float strength, float deltaTime) {
  float k = SpringLerp(strength, deltaTime);
  return from + (to - from) * k;
}

// The lerp only approaches its target, so once the rest is shorter than kSpringArrival the exact
// target is returned and arrived is set. Squared lengths are compared to save the root. Steps
// longer than a second count as one second.
Vector3 UIMath::SpringStep(Vector3 from, Vector3 to, float strength, float deltaTime, bool& arrived) {
  Vector3 next = SpringLerp(from, to, strength, std::min(deltaTime, 1.0f));
  arrived = (next - to).sqrMagnitude() < kSpringArrival * kSpringArrival;
  return arrived ? to : next;
}

// Returns the movement for this step and leaves the slowed velocity in the argument. Strength must
// lie strictly between 0 and 1000: at 0 the logarithm below is 0 and the division has no result.
Vector3 UIMath::SpringDampen(Vector3& velocity, float strength, float deltaTime) {
  if (deltaTime > 1) deltaTime = 1;
  const float dampening = 1.0f - strength * 0.001f;
  const int ms = static_cast<int>(std::round(deltaTime * 1000));
  const float total = static_cast<float>(std::pow(dampening, ms));
  // The sum of a velocity that shrinks by the same factor every millisecond. With strength 9 and
  // 0.02 seconds the factor is 0.991 and total about 0.835, so a velocity of 10 drops to 8.35 and
  // about 10.98 is returned.
  Vector3 vTotal = velocity * ((total - 1.0f) / std::log(dampening));
  velocity = velocity * total;
  return vTotal * 0.06f;
}

// Returns the offset to add to the content, worked out separately for x and y; zero means it
// already fits the rule.
Vector2 UIMath::ConstrainRect(Vector2 minRect, Vector2 maxRect, Vector2 minArea, Vector2 maxArea) {
  Vector2 offset(0, 0);
  for (int a = 0; a < 2; ++a) {
    float contentSize = maxRect[a] - minRect[a], areaSize = maxArea[a] - minArea[a];
    // Content from 10 to 210 over an area from 0 to 100 moves by -10 to close the gap at its
    // start. Smaller content is kept inside instead: 90 to 140 in the same area moves by -40.
    if (contentSize > areaSize) {
      // Larger than the area: keep the area covered.
      if (minRect[a] > minArea[a]) offset[a] = minArea[a] - minRect[a];
      else if (maxRect[a] < maxArea[a]) offset[a] = maxArea[a] - maxRect[a];
    } else {
      if (minRect[a] < minArea[a]) offset[a] = minArea[a] - minRect[a];
      else if (maxRect[a] > maxArea[a]) offset[a] = maxArea[a] - maxRect[a];
    }
  }
  return offset;
}

// Limits the point to the camera's pixel size, or to the whole screen when there is no camera.
Vector2 UIMath::ScreenToPixels(Vector2 pos, const engine::Camera* cam) {
  const float w = cam ? static_cast<float>(cam->pixelWidth()) : static_cast<float>(engine::Screen::width());
  const float h = cam ? static_cast<float>(cam->pixelHeight()) : static_cast<float>(engine::Screen::height());
  return {engine::Mathf::Clamp(pos.x, 0.0f, w), engine::Mathf::Clamp(pos.y, 0.0f, h)};
}

// Finds the point that appears at the same place on the screen through the UI camera. The viewport
// position is the link between the two cameras; the original depth is dropped and the result lies
// on the UI camera's near plane. If either camera is null, the input comes back unchanged.
Vector3 UIMath::OverlayPosition(Vector3 worldPos, const engine::Camera* worldCam, const engine::Camera* uiCam) {
  if (!worldCam || !uiCam) return worldPos;
  Vector3 v = worldCam->WorldToViewportPoint(worldPos);
  v.z = 0;
  Vector3 w = uiCam->ViewportToWorldPoint(Vector3(v.x, v.y, uiCam->nearClipPlane()));
  return w;
}

Vector3 UIMath::WorldToLocalPoint(Vector3 worldPos, const engine::Camera* worldCam, const engine::Camera* uiCam,
                                  const Transform* relativeTo) {
  Vector3 w = OverlayPosition(worldPos, worldCam, uiCam);
  // Without a relativeTo the result stays in world space.
  return relativeTo ? relativeTo->InverseTransformPoint(w) : w;
}

// The members templates, messages and scripts reach.
void ReflectUIMath() {
  using engine::Reflect;
  using engine::Variant;
  // Scripts get the bounds functions only. CalculateRelativeWidgetBounds is offered without
  // considerChildren, so its C++ default applies. The strings are what scripts call and must stay
  // stable.
  engine::Reflect<UIMath>(engine::DeclareStaticClass("UIMath"))
      .Static("CalculateRelativeWidgetBounds",
              [](engine::Transform* root, engine::Transform* child, bool considerInactive) {
                return UIMath::CalculateRelativeWidgetBounds(root, child, considerInactive);
              },
              {Variant(false)})
      .Static("CalculateAbsoluteWidgetBounds",
              [](engine::Transform* t) { return UIMath::CalculateAbsoluteWidgetBounds(t); })
      .Static("CalculateRelativeWidgetBoundsWithout",
              [](engine::Transform* root, engine::Transform* child, engine::Transform* without, bool inactive) {
                return UIMath::CalculateRelativeWidgetBoundsWithout(root, child, without, inactive);
              },
              {Variant(false)})
      .Static("CalculateRelativeWidgetBoundsWithouts",
              [](engine::Transform* root, engine::Transform* child, engine::Transform* without, bool inactive) {
                return UIMath::CalculateRelativeWidgetBoundsWithouts(root, child, without, inactive);
              },
              {Variant(false)})
      .Static("CalculateRelativeWidgetBoundsWithoutsScrollView",
              [](engine::Transform* root, engine::Transform* child, engine::Transform* without, bool ignoreSv,
                 bool inactive) {
                return UIMath::CalculateRelativeWidgetBoundsWithoutsScrollView(root, child, without, ignoreSv, inactive);
              },
              {Variant(false)});
}

}  // namespace toolkit
