/*
 * Turns the sizes of a warning into vertices, texture coordinates and triangle indices. A builder
 * clears its output, refuses sizes that give no usable shape, picks the number of rows from the
 * length and compares the vertex count with the limit before it allocates. Filled areas are laid
 * column by column with equal row counts, so Quad can join neighbouring columns by index
 * arithmetic alone. Both sectors share SectorBody and differ in the distances of their rows, the
 * border's v and the apex.
 */
#include "skills/SkillWarningShapes.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Quaternion.h"

namespace {

using engine::Vector2;
using engine::Vector3;

bool Finite(float v) { return std::isfinite(v); }
float NotBelowZero(float v) { return std::max(v, 0.0f); }

// `forward` turned by `degrees` about world up.
Vector3 Turned(float degrees) { return engine::Quaternion::AngleAxis(degrees, Vector3::up()) * Vector3(0, 0, 1); }

// The radial steps of a band `length` long: about one vertex row every 2 units.
int Steps(float length) { return std::max(static_cast<int>(length) / 2, 0); }

std::string TooMany(int64_t vertices) {
  return "it would need " + std::to_string(vertices) + " vertices, more than " +
         std::to_string(WarningShapes::kMaxVertices);
}

// `d` and `f` are the same row in two neighbouring columns, and d + 1 and f + 1 the row after.
// Both triangles wind the same way, so a cell has one front side.
void Quad(std::vector<int>& t, int d, int f) {
  t.insert(t.end(), {d, d + 1, f, d + 1, f + 1, f});
}

// The spokes of a sector's fill: every 10 degrees from the left edge while below the right edge.
int SectorSpokes(float angle) {
  // At 45 degrees the spokes run from -45 to 45 and make 10; the extra 0.1 keeps the last one,
  // which lands on the edge itself.
  int spokes = 0;
  while (-angle + 10.0f * static_cast<float>(spokes) < angle + 0.1f) ++spokes;
  return spokes;
}

// The border strips and the fill of a sector whose radial steps lie at `distance(j)`; `first` is
// the index of the first border vertex, `borderV(j)` the border strips' v.
template <class Distance, class BorderV>
void SectorBody(float angle, int n, int first, Distance distance, BorderV borderV, WarningMeshData& out) {
  const Vector3 L = Turned(-angle), R = Turned(angle);
  // Both point away from the sector, so the border strips lie outside its straight edges.
  const Vector3 Lo = Turned(-angle - 90), Ro = Turned(angle + 90);
  const float rows = static_cast<float>(n + 1);
  for (int j = 0; j <= n + 1; ++j) {
    const float t = distance(j), v = borderV(j);
    out.vertices.insert(out.vertices.end(), {L * t, L * t + Lo * 0.3f, R * t, R * t + Ro * 0.3f});
    out.uv.insert(out.uv.end(), {Vector2(0.1f, v), Vector2(0, v), Vector2(0.9f, v), Vector2(1, v)});
  }
  const int spokes = SectorSpokes(angle);
  for (int p = 0; p < spokes; ++p) {
    const float a = -angle + 10.0f * static_cast<float>(p);
    const Vector3 dir = Turned(a);
    for (int j = 0; j <= n + 1; ++j) {
      out.vertices.push_back(dir * distance(j));
      // Maps -angle to 0.1, 0 to 0.5 and angle to 0.9. The callers have already refused an angle
      // of 0, which would be a division by zero here.
      out.uv.emplace_back(a / angle * 0.4f + 0.5f, static_cast<float>(j) / rows);
    }
  }
  for (int j = 0; j <= n; ++j) {
    // A border row holds four vertices, so q + 4 to q + 7 are the next row. The outer vertex lies
    // left on one strip and right on the other, hence two index orders for the same winding.
    const int q = first + 4 * j;
    out.triangles.insert(out.triangles.end(), {q, q + 1, q + 4, q + 4, q + 1, q + 5});
    out.triangles.insert(out.triangles.end(), {q + 2, q + 6, q + 3, q + 6, q + 7, q + 3});
  }
  const int base = first + 4 * (n + 2);
  for (int p = 0; p + 1 < spokes; ++p)
    for (int j = 0; j <= n; ++j) Quad(out.triangles, base + p * (n + 2) + j, base + (p + 1) * (n + 2) + j);
}

// Must agree with what SectorBody appends after the `first` vertices. A solid sector of radius 5
// and 45 degrees has n = 2, which gives 2 + 4 * 4 + 10 * 4 = 58.
int64_t SectorVertices(int first, int n, float angle) {
  return first + 4 * static_cast<int64_t>(n + 2) + static_cast<int64_t>(SectorSpokes(angle)) * (n + 2);
}

}  // namespace

namespace WarningShapes {

std::string Rect(float width, float height, WarningMeshData& out) {
  out = {};
  // Tested first because comparisons with a NaN are false, so it would pass the area test.
  if (!Finite(width) || !Finite(height)) return "a size is no number";
  width = NotBelowZero(width);
  height = NotBelowZero(height);
  if (width <= 0 || height <= 0) return "it has no area";
  const int a = std::max(static_cast<int>(height * 0.5f), 0), b = std::max(static_cast<int>(width * 0.5f), 0);
  const int64_t count = static_cast<int64_t>(a + 2) * (b + 2);
  if (height * 0.5f >= static_cast<float>(kMaxVertices) || width * 0.5f >= static_cast<float>(kMaxVertices) ||
      count > kMaxVertices)
    return TooMany(count);
  out.vertices.reserve(static_cast<std::size_t>(count));
  out.uv.reserve(static_cast<std::size_t>(count));
  for (int e = 0; e <= b + 1; ++e)
    for (int i = 0; i <= a + 1; ++i) {
      const float u = static_cast<float>(e) / static_cast<float>(b + 1), v = static_cast<float>(i) / static_cast<float>(a + 1);
      out.vertices.emplace_back(u * width - width / 2, 0, v * height - height / 2);
      out.uv.emplace_back(u, v);
    }
  out.triangles.reserve(static_cast<std::size_t>(6 * (a + 1) * (b + 1)));
  for (int e = 0; e <= b; ++e)
    for (int i = 0; i <= a; ++i) Quad(out.triangles, e * (a + 2) + i, (e + 1) * (a + 2) + i);
  return {};
}

std::string Ring(float radius, float empty, WarningMeshData& out) {
  out = {};
  if (!Finite(radius) || !Finite(empty)) return "a size is no number";
  radius = NotBelowZero(radius);
  empty = NotBelowZero(empty);
  if (radius <= 0 || radius == empty) return "it has no area";
  const float band = radius - empty;
  // Compared as a float before Steps casts the band to int. The absolute value is for an `empty`
  // beyond `radius`, which makes the band negative.
  if (std::fabs(band) >= 2.0f * static_cast<float>(kMaxVertices)) return TooMany(19 * (static_cast<int64_t>(band) / 2 + 2));
  const int a = Steps(band);
  const int64_t count = 19 * static_cast<int64_t>(a + 2);
  if (count > kMaxVertices) return TooMany(count);
  out.vertices.reserve(static_cast<std::size_t>(count));
  out.uv.reserve(static_cast<std::size_t>(count));
  // The last spoke, at 360 degrees, repeats the place of the first, so the 18 segments close
  // without wrapping an index. Radius 5 and empty 1 give four rows, at 1, 2.33, 3.67 and 5.
  for (int k = 0; k <= 18; ++k) {
    const Vector3 dir = Turned(20.0f * static_cast<float>(k));
    for (int i = 0; i <= a + 1; ++i) {
      out.vertices.push_back(dir * (band / static_cast<float>(a + 1) * static_cast<float>(i) + empty));
      out.uv.emplace_back(0.5f, static_cast<float>(i) / static_cast<float>(a + 1));
    }
  }
  out.triangles.reserve(static_cast<std::size_t>(18 * 6 * (a + 1)));
  for (int k = 0; k <= 17; ++k)
    for (int i = 0; i <= a; ++i) Quad(out.triangles, k * (a + 2) + i, (k + 1) * (a + 2) + i);
  return {};
}

std::string Sector(float radius, float angle, WarningMeshData& out) {
  out = {};
  if (!Finite(radius) || !Finite(angle)) return "a size is no number";
  radius = NotBelowZero(radius);
  angle = NotBelowZero(angle);
  if (radius <= 0 || angle <= 0) return "it has no area";
  // Keeps the cast in Steps in range and the loop in SectorSpokes bounded. The count is not worked
  // out at this point, so the message gives INT32_MAX.
  if (radius >= 2.0f * static_cast<float>(kMaxVertices) || angle >= 10.0f * static_cast<float>(kMaxVertices))
    return TooMany(INT32_MAX);
  const int n = Steps(radius);
  const int64_t count = SectorVertices(2, n, angle);
  if (count > kMaxVertices) return TooMany(count);
  const float rows = static_cast<float>(n + 1);
  out.vertices = {Vector3(0, 0, -0.3f), Vector3(0, 0, -0.3f)};
  out.uv = {Vector2(0, 0.1f), Vector2(1, 0.1f)};
  // Closes the corner behind the apex: vertices 2 and 4 are the apex itself, 3 and 5 the starts of
  // the outer border lines. The rear point exists twice because the left triangle needs u 0 and
  // the right one u 1.
  out.triangles = {0, 3, 2, 1, 4, 5};
  SectorBody(
      angle, n, 2, [&](int j) { return radius / rows * static_cast<float>(j); },
      [&](int j) { return std::max(static_cast<float>(j) / rows, 0.1f); }, out);
  return {};
}

std::string RingSector(float radius, float empty, float angle, WarningMeshData& out) {
  out = {};
  if (!Finite(radius) || !Finite(empty) || !Finite(angle)) return "a size is no number";
  radius = NotBelowZero(radius);
  empty = NotBelowZero(empty);
  angle = NotBelowZero(angle);
  if (radius <= 0 || radius == empty || angle <= 0) return "it has no area";
  const float band = radius - empty;
  if (std::fabs(band) >= 2.0f * static_cast<float>(kMaxVertices) || angle >= 10.0f * static_cast<float>(kMaxVertices))
    return TooMany(INT32_MAX);
  const int n = Steps(band);
  const int64_t count = SectorVertices(0, n, angle);
  if (count > kMaxVertices) return TooMany(count);
  const float step = band / static_cast<float>(n + 1), rows = static_cast<float>(n + 1);
  SectorBody(
      angle, n, 0, [&](int j) { return step * static_cast<float>(j) + empty; },
      [&](int j) { return static_cast<float>(j) / rows; }, out);
  return {};
}

}  // namespace WarningShapes
