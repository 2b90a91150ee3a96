/*
 * Places an object at a side, corner or centre of a rectangle in screen space, then converts that
 * point back to a world position. The rectangle is the camera's pixel area, or the screen bounds
 * of a container widget when one is set. Start places the object once, and Update repeats the work
 * each frame only while runOnlyOnce is off. FindCamera supplies the camera for both conversions
 * and keeps the one it matched in uiCamera.
 */
#include "toolkit/UIAnchor.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/math/Rect.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIWidget.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

using engine::Vector2;
using engine::Vector3;

// Shared by every anchor. A change reaches an anchor only at its next Apply, so those with
// runOnlyOnce set keep their old place until Apply is called again.
float UIAnchor::FullPhoneScreenOffset = 0;

engine::Camera* UIAnchor::FindCamera() {
  // A camera assigned beforehand or found earlier wins, and its culling mask is not tested again.
  if (engine::Camera* c = uiCamera.get()) return c;
  // The UI camera that sees this object's layer, else the main camera.
  for (UIEventCamera* ec : UIEventCamera::list())
    if (engine::Camera* c = ec->cachedCamera(); c && (c->cullingMask & (1 << gameObject()->layer()))) {
      uiCamera = c;
      return c;
    }
  // The main camera is not stored in uiCamera, so a later call searches again and can still pick
  // up a UI camera that appears afterwards.
  return engine::Camera::main();
}

void UIAnchor::Apply() {
  engine::Camera* cam = FindCamera();
  if (!cam) return;
  engine::Rect rect = cam->pixelRect();
  bool inContainer = false;
  if (engine::GameObject* c = container.get()) {
    if (auto* w = c->GetComponent<UIWidget>()) {
      // The container's rectangle on the screen.
      auto corners = w->worldCorners();
      Vector3 a = cam->WorldToScreenPoint(corners[0]);
      Vector3 b = cam->WorldToScreenPoint(corners[2]);
      // Corners 0 and 2 are opposite ones. Taking the minimum and maximum keeps width and height
      // from going negative when the projection turns or mirrors the widget.
      rect = engine::Rect::MinMaxRect(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x), std::fmax(a.y, b.y));
      inContainer = true;
    }
  }
  const float cx = rect.x + rect.width * 0.5f, cy = rect.y + rect.height * 0.5f;
  // Starts at the centre, so sides such as Left or Top change one axis and stay centred on the
  // other.
  Vector3 v(cx, cy, 0);
  switch (side) {
    case Side::BottomLeft: v.x = rect.xMin(), v.y = rect.yMin(); break;
    case Side::Left: v.x = rect.xMin(); break;
    case Side::TopLeft: v.x = rect.xMin(), v.y = rect.yMax(); break;
    case Side::Top: v.y = rect.yMax(); break;
    case Side::TopRight: v.x = rect.xMax(), v.y = rect.yMax(); break;
    case Side::Right: v.x = rect.xMax(); break;
    case Side::BottomRight: v.x = rect.xMax(), v.y = rect.yMin(); break;
    case Side::Bottom: v.y = rect.yMin(); break;
    case Side::Center: break;
  }
  if (!inContainer) {
    // Phones with a notch or rounded corners keep left and right anchors off the edges.
    const float margin = static_cast<float>(engine::Screen::width()) * FullPhoneScreenOffset;
    // With a screen 2000 wide, an offset of 0.04 and a rectangle from 0 to 2000, the margin is 80:
    // left anchors go to x = 80 and right ones to 1920. Container anchors skip this.
    if (side == Side::BottomLeft || side == Side::Left || side == Side::TopLeft) v.x = rect.xMin() + margin;
    if (side == Side::TopRight || side == Side::Right || side == Side::BottomRight) v.x = rect.xMax() - margin;
  }
  // Relative offsets are fractions of the rectangle: 0.1 of a width of 1000 plus a pixel offset of
  // 5 moves the point 105 to the right.
  v.x += pixelOffset.x + relativeOffset.x * rect.width;
  v.y += pixelOffset.y + relativeOffset.y * rect.height;
  // Keep the object's depth in front of the camera.
  Vector3 current = cam->WorldToScreenPoint(transform()->position());
  v.z = current.z;
  Vector3 world = cam->ScreenToWorldPoint(v);
  Vector3 pos = transform()->position();
  // Skips the write when x and y are already in place, so a repeated Apply does not touch the
  // transform needlessly.
  if (std::fabs(pos.x - world.x) > 1e-6f || std::fabs(pos.y - world.y) > 1e-6f) transform()->set_position(world);
}

void UIAnchor::Start() { Apply(); }

void UIAnchor::Update() {
  if (!runOnlyOnce) Apply();
}

// The members templates, messages and scripts reach.
void ReflectUIAnchor() {
  using engine::Reflect;
  Reflect<UIAnchor>()
      .Field("side", &UIAnchor::side)
      .Field("container", &UIAnchor::container)
      .Field("relativeOffset", &UIAnchor::relativeOffset)
      .Field("pixelOffset", &UIAnchor::pixelOffset)
      .Field("runOnlyOnce", &UIAnchor::runOnlyOnce)
      .StaticField("FullPhoneScreenOffset", &UIAnchor::FullPhoneScreenOffset);
}

}  // namespace toolkit
