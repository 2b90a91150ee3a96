#pragma once

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Camera;
}

namespace toolkit {

// Bounds and spring maths for layouts and scroll views.
class UIMath {
 public:
  // The box of the world corners of the widgets under `child`, in `root`'s space; zero centre
  // and size when there is none.
  static engine::Bounds CalculateRelativeWidgetBounds(const engine::Transform* root, const engine::Transform* child,
                                                      bool considerInactive = false, bool considerChildren = true);
  static engine::Bounds CalculateRelativeWidgetBounds(const engine::Transform* trans) {
    return CalculateRelativeWidgetBounds(trans, trans);
  }
  // The same box in world space.
  static engine::Bounds CalculateAbsoluteWidgetBounds(const engine::Transform* trans);
  // Leaving out the widget on `without` only (its children still count); null leaves none out.
  static engine::Bounds CalculateRelativeWidgetBoundsWithout(const engine::Transform* root, const engine::Transform* child,
                                                             const engine::Transform* without, bool considerInactive = false);
  // Leaving out every widget under `without`.
  static engine::Bounds CalculateRelativeWidgetBoundsWithouts(const engine::Transform* root, const engine::Transform* child,
                                                              const engine::Transform* without, bool considerInactive = false);
  // And, when asked, every widget under a scroll view below `child`.
  static engine::Bounds CalculateRelativeWidgetBoundsWithoutsScrollView(const engine::Transform* root,
                                                                        const engine::Transform* child,
                                                                        const engine::Transform* without,
                                                                        bool ingoreScrollView, bool considerInactive = false);

  // Frame-rate independent damping of a velocity; returns the distance moved this step.
  static engine::Vector3 SpringDampen(engine::Vector3& velocity, float strength, float deltaTime);
  // The fraction 1 − e^(−strength × dt) from `from` toward `to`.
  static float SpringLerp(float strength, float deltaTime);
  static engine::Vector3 SpringLerp(engine::Vector3 from, engine::Vector3 to, float strength, float deltaTime);
  // Springs land on their target once less than this is left.
  static constexpr float kSpringArrival = 0.01f;
  // One frame of a spring toward `to`: the SpringLerp fraction of the way, a frame counting for
  // at most 1 s so that a hitch cannot carry it off; `to` itself (and `arrived`) once less than
  // kSpringArrival is left.
  static engine::Vector3 SpringStep(engine::Vector3 from, engine::Vector3 to, float strength, float deltaTime,
                                    bool& arrived);
  // What a spring can run at: a finite, non-negative strength toward a finite target (anything
  // else would fling its object off or fill it with NaN).
  static bool CanSpring(float strength, engine::Vector3 target) {
    return std::isfinite(strength) && strength >= 0 && std::isfinite(target.x) && std::isfinite(target.y) &&
           std::isfinite(target.z);
  }
  // How far a rectangle (min, max) must move to lie inside (areaMin, areaMax).
  static engine::Vector2 ConstrainRect(engine::Vector2 minRect, engine::Vector2 maxRect, engine::Vector2 minArea,
                                       engine::Vector2 maxArea);
  // A screen point in pixels of the render target (clamped to the screen).
  static engine::Vector2 ScreenToPixels(engine::Vector2 pos, const engine::Camera* cam);
  // A screen point on the plane of `relativeTo`, in its space.
  static engine::Vector3 WorldToLocalPoint(engine::Vector3 worldPos, const engine::Camera* worldCam,
                                           const engine::Camera* uiCam, const engine::Transform* relativeTo);
  // A world point seen by `worldCam` placed for `uiCam` at the depth of `trans`.
  static engine::Vector3 OverlayPosition(engine::Vector3 worldPos, const engine::Camera* worldCam,
                                         const engine::Camera* uiCam);
};

}  // namespace toolkit
