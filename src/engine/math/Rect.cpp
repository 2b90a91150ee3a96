/*
 * Implements hit tests, coordinate mapping and text output for rectangles. Contains and Overlaps
 * first reorder mirrored rectangles when asked to, then compare edges; the mapping functions work
 * on the edges as stored.
 */
#include "engine/math/Rect.h"

#include "engine/math/FloatFormat.h"

namespace engine {

namespace {

Rect OrderedMinMax(const Rect& r) {
  Rect o = r;
  // The corner must move before the sign flips: x = 10, width = -4 becomes x = 6, width = 4,
  // covering the same span.
  if (o.width < 0) {
    o.x += o.width;
    o.width = -o.width;
  }
  if (o.height < 0) {
    o.y += o.height;
    o.height = -o.height;
  }
  return o;
}

}  // namespace

bool Rect::Contains(Vector2 p, bool allowInverse) const {
  const Rect r = allowInverse ? OrderedMinMax(*this) : *this;
  // Without reordering, a negative width or height leaves no value that passes both tests, so
  // nothing is contained.
  return p.x >= r.xMin() && p.x < r.xMax() && p.y >= r.yMin() && p.y < r.yMax();
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
  const Rect a = allowInverse ? OrderedMinMax(*this) : *this;
  const Rect b = allowInverse ? OrderedMinMax(other) : other;
  return b.xMax() > a.xMin() && b.xMin() < a.xMax() && b.yMax() > a.yMin() && b.yMin() < a.yMax();
}

Vector2 Rect::NormalizedToPoint(const Rect& r, Vector2 n) {
  return {Mathf::Lerp(r.x, r.xMax(), n.x), Mathf::Lerp(r.y, r.yMax(), n.y)};
}

Vector2 Rect::PointToNormalized(const Rect& r, Vector2 p) {
  return {Mathf::InverseLerp(r.x, r.xMax(), p.x), Mathf::InverseLerp(r.y, r.yMax(), p.y)};
}

std::string Rect::ToString() const {
  return "(x:" + FormatFixed(x, 2) + ", y:" + FormatFixed(y, 2) + ", width:" + FormatFixed(width, 2) +
         ", height:" + FormatFixed(height, 2) + ")";
}

}  // namespace engine
