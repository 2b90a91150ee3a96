#pragma once

#include <string>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// 2D rectangle from its corner (x, y) with width and height.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect zero() { return {}; }
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  constexpr void Set(float nx, float ny, float w, float h) { x = nx; y = ny; width = w; height = h; }

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }

  constexpr void SetPosition(Vector2 p) { x = p.x; y = p.y; }
  constexpr void SetSize(Vector2 s) { width = s.x; height = s.y; }
  constexpr void SetCenter(Vector2 c) { x = c.x - width / 2.0f; y = c.y - height / 2.0f; }
  // The edge setters keep the opposite edge where it is.
  constexpr void SetXMin(float v) { const float mx = xMax(); x = v; width = mx - x; }
  constexpr void SetYMin(float v) { const float my = yMax(); y = v; height = my - y; }
  constexpr void SetXMax(float v) { width = v - x; }
  constexpr void SetYMax(float v) { height = v - y; }

  // Lower edges inclusive, upper edges exclusive. With allowInverse a
  // negative width or height is taken as the mirrored rectangle.
  bool Contains(Vector2 point, bool allowInverse = false) const;
  bool Contains(Vector3 point, bool allowInverse = false) const {
    return Contains(Vector2(point.x, point.y), allowInverse);
  }
  // Strict: rectangles that only share an edge do not overlap.
  bool Overlaps(const Rect& other, bool allowInverse = false) const;

  static Vector2 NormalizedToPoint(const Rect& r, Vector2 normalized);
  static Vector2 PointToNormalized(const Rect& r, Vector2 point);

  // "(x:0.00, y:0.00, width:0.00, height:0.00)".
  std::string ToString() const;
};

constexpr bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

}  // namespace engine
