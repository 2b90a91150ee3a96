/*
 * Turns mesh geometry into walk-map areas in three stages: sampling vertices and triangle edges
 * near the ground, tracing an outline around the samples, and thinning that outline. The tracing
 * sorts the points into rows and columns of a grid, keeps the outermost ones as four side chains
 * and joins these clockwise at the corners. The thinning tests rely on that clockwise order. The
 * two entry points differ in scope: one makes an area for each mesh, the other a single area
 * around all of them.
 */
#include "tools/editors/MeshOutline.h"

#include <cmath>
#include <deque>

#include "engine/math/Mathf.h"

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace editors {
namespace {

constexpr float kHeightBandLow = -0.15f;
constexpr float kHeightBandHigh = 2.0f;
constexpr float kEdgeFractions[] = {0.2f, 0.4f, 0.6f, 0.8f};
constexpr float kStraightTurnDegrees = 20.0f;
constexpr float kRadToDeg = 57.29578f;

// The index is the point's position in the input. A point can enter both a row chain and a column
// chain, and the index lets the final walk output it once.
struct Entry {
  size_t index;
  Vector2 point;  // (x, z)
};

using Chain = std::deque<Entry>;

// Position of the first entry with the greatest measure, -1 for an empty chain.
template <typename Measure>
int ExtremePosition(const Chain& chain, Measure measure) {
  float best = -Mathf::MaxValue;
  int at = -1;
  for (size_t i = 0; i < chain.size(); ++i) {
    const float value = measure(chain[i].point);
    if (value > best) {
      best = value;
      at = static_cast<int>(i);
    }
  }
  return at;
}

// An outline whose bounding box has no area: the distinct ground-plane points in input order.
std::vector<Vector2> DistinctPoints(std::span<const Vector3> pos) {
  std::vector<Vector2> out;
  for (const Vector3& p : pos) {
    const Vector2 g{p.x, p.z};
    bool seen = false;
    for (const Vector2& q : out) seen = seen || (q.x == g.x && q.y == g.y);
    if (!seen) out.push_back(g);
  }
  return out;
}

// Neighbour directions of vertex k of a closed outline, as the thinning passes see them.
void NeighbourDirections(const std::vector<Vector2>& list, size_t k, Vector2& p, Vector2& q) {
  // The outline is closed, so the first vertex has the last as its predecessor and the last has
  // the first as its successor.
  const size_t count = list.size();
  const Vector2 prev = list[k == 0 ? count - 1 : k - 1];
  const Vector2 next = list[k == count - 1 ? 0 : k + 1];
  p = (prev - list[k]).normalized();
  q = (next - list[k]).normalized();
}

// Removes, in the order they were marked (descending), the vertices `marked` says.
template <typename Test>
void RemoveMarked(std::vector<Vector2>& list, Test test) {
  // All vertices are judged against the untouched outline before any is erased, so one removal
  // does not alter the verdict on its neighbour. Marks run from high to low: with 5 and 2 marked,
  // erasing 5 leaves position 2 where it was.
  std::vector<size_t> marked;
  for (size_t k = list.size(); k-- > 0;) {
    Vector2 p, q;
    NeighbourDirections(list, k, p, q);
    if (test(p, q)) marked.push_back(k);
  }
  for (size_t k : marked) list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
}

SceneData::TerrainColliderArea AreaFrom(const std::vector<Vector2>& outline) {
  SceneData::TerrainColliderArea area;
  area.Points = outline;
  // Must follow the assignment of the points, since the bounds are computed from them.
  area.SetAABB();
  return area;
}

}  // namespace

void AppendRetainedSamples(const MeshSource& mesh, std::vector<Vector3>& out) {
  std::vector<Vector3> samples = mesh.vertices;
  const auto& v = mesh.vertices;
  // Testing t + 2 against the size drops an incomplete triangle at the end of the list and avoids
  // subtracting from an unsigned size that may be 0.
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const auto at = [&](size_t k) -> const Vector3* {
      const int32_t i = mesh.triangles[t + k];
      return i >= 0 && static_cast<size_t>(i) < v.size() ? &v[static_cast<size_t>(i)] : nullptr;
    };
    const Vector3 *a = at(0), *b = at(1), *c = at(2);
    if (!a || !b || !c) continue;  // a broken index list samples what it can
    // Four points on each of three edges give twelve samples. An edge shared by two triangles is
    // sampled twice; the repeats raise the point count and so make the grid cell in GetBound
    // smaller.
    for (auto [from, to] : {std::pair{a, b}, std::pair{a, c}, std::pair{c, b}})
      for (float f : kEdgeFractions) samples.push_back(Vector3::Lerp(*from, *to, f));
  }
  for (const Vector3& s : samples) {
    const Vector3 world = mesh.localToWorld.MultiplyPoint(s);
    // The height is taken after the transform, so scaling and rotation of the object count. Both
    // limits are exclusive.
    const float above = world.y - mesh.groundHeight;
    if (above > kHeightBandLow && above < kHeightBandHigh) out.push_back(world);
  }
}

std::vector<Vector2> GetBound(std::span<const Vector3> pos) {
  const size_t n = pos.size();
  if (n == 0) return {};
  float minX = Mathf::MaxValue, minZ = Mathf::MaxValue;
  float maxX = -Mathf::MaxValue, maxZ = -Mathf::MaxValue;
  for (const Vector3& p : pos) {
    if (p.x < minX) minX = p.x;
    if (p.z < minZ) minZ = p.z;
    if (p.x > maxX) maxX = p.x;
    if (p.z > maxZ) maxZ = p.z;
  }
  const float width = maxX - minX, depth = maxZ - minZ;
  // Without an area the cell size below is zero or undefined (one point gives 0 / 0).
  if (!(width > 0) || !(depth > 0) || n < 2) return DistinctPoints(pos);
  const float cx = minX + width * 0.5f, cz = minZ + depth * 0.5f;
  // Twice the average point spacing. A 10 x 10 box with 26 points gives 10 / 5 * 2 = 4.
  const float cell = (std::sqrt(depth * width) / std::sqrt(static_cast<float>(n - 1))) * 2;

  // Adding half a cell before truncating can push the far edge one band further, hence the two
  // extra slots. With depth 10 and cell 4 there are trunc(2.5) + 2 = 4 rows, and the farthest
  // point falls in trunc(12 / 4) = 3, the last one.
  std::vector<std::vector<Entry>> rows(static_cast<size_t>(std::trunc(depth / cell)) + 2);
  std::vector<std::vector<Entry>> columns(static_cast<size_t>(std::trunc(width / cell)) + 2);
  for (size_t i = 0; i < n; ++i) {
    const Entry e{i, {pos[i].x, pos[i].z}};
    rows[static_cast<size_t>(std::trunc(((cell * 0.5f + e.point.y) - minZ) / cell))].push_back(e);
    columns[static_cast<size_t>(std::trunc(((cell * 0.5f + e.point.x) - minX) / cell))].push_back(e);
  }

  // With x to the right and z up, each chain runs clockwise: top left to right, right downwards,
  // bottom right to left, left upwards. Rows and columns are visited in ascending order, so right
  // and bottom are filled from the front to reverse them.
  Chain top, right, bottom, left;
  for (const auto& row : rows) {
    if (row.empty()) continue;
    if (row.size() == 1) {
      // A lone point goes to one side only, chosen by the centre line; one exactly on it counts as
      // left.
      if (row[0].point.x > cx) right.push_front(row[0]);
      else left.push_back(row[0]);
      continue;
    }
    size_t least = 0, greatest = 0;
    for (size_t i = 1; i < row.size(); ++i) {
      if (row[i].point.x < row[least].point.x) least = i;
      if (row[i].point.x > row[greatest].point.x) greatest = i;
    }
    right.push_front(row[greatest]);
    left.push_back(row[least]);
  }
  for (const auto& column : columns) {
    if (column.empty()) continue;
    if (column.size() == 1) {
      if (column[0].point.y > cz) top.push_back(column[0]);
      else bottom.push_front(column[0]);
      continue;
    }
    size_t least = 0, greatest = 0;
    for (size_t i = 1; i < column.size(); ++i) {
      if (column[i].point.y < column[least].point.y) least = i;
      if (column[i].point.y > column[greatest].point.y) greatest = i;
    }
    top.push_back(column[greatest]);
    bottom.push_front(column[least]);
  }

  // Each measure grows towards one corner of the box. With the centre at (5, 5), the point (1, 9)
  // scores 4 + 4 = 8 for north-west and -4 + 4 = 0 for north-east. The best scorers mark where one
  // side ends and the next begins.
  const auto northWest = [&](Vector2 p) { return (cx - p.x) + (p.y - cz); };
  const auto northEast = [&](Vector2 p) { return (p.x - cx) + (p.y - cz); };
  const auto southEast = [&](Vector2 p) { return (p.x - cx) + (cz - p.y); };
  const auto southWest = [&](Vector2 p) { return (cx - p.x) + (cz - p.y); };

  std::vector<Vector2> outline;
  std::vector<bool> output(n, false);
  const auto walk = [&](const Chain& chain, int from, int to) {
    // An empty chain gives -1 and adds nothing; a start behind its end adds nothing either, as the
    // loop does not run.
    if (from < 0 || to < 0) return;
    for (int i = from; i <= to; ++i) {
      const Entry& e = chain[static_cast<size_t>(i)];
      if (output[e.index]) continue;
      output[e.index] = true;
      outline.push_back(e.point);
    }
  };
  // The order of these four calls makes the outline clockwise, each side starting at the corner
  // where the previous one ended.
  walk(top, ExtremePosition(top, northWest), ExtremePosition(top, northEast));
  walk(right, ExtremePosition(right, northEast), ExtremePosition(right, southEast));
  walk(bottom, ExtremePosition(bottom, southEast), ExtremePosition(bottom, southWest));
  walk(left, ExtremePosition(left, southWest), ExtremePosition(left, northWest));
  return outline;
}

void DeleteWrongPoint(std::vector<Vector2>& list) {
  // The cross product of the directions to the previous and next vertex is positive at a convex
  // clockwise corner: at (0, 10) between (0, 0) and (10, 10) it is 1. Negative means concave; a
  // straight run gives 0 and stays.
  RemoveMarked(list, [](Vector2 p, Vector2 q) { return p.x * q.y - p.y * q.x < 0; });
}

void DeletePoint(std::vector<Vector2>& list) {
  RemoveMarked(list, [](Vector2 p, Vector2 q) {
    // Opposite directions mean a straight run: a dot of -1 is 180 degrees, so the turn is 0 and
    // the vertex goes. A right angle has dot 0, a turn of 90, and stays. Rounding can carry the
    // dot just outside the range acos accepts.
    const float dot = Vector2::Dot(p, q);
    if (dot < -1.0f || dot > 1.0f) return false;  // no angle: the vertex stays
    return 180.0f - std::acos(dot) * kRadToDeg < kStraightTurnDegrees;
  });
}

void CreateEveryMeshMoveData(std::span<const MeshSource* const> objectMeshes, SceneData& data) {
  for (const MeshSource* mesh : objectMeshes) {
    if (!mesh) continue;
    std::vector<Vector3> samples;
    AppendRetainedSamples(*mesh, samples);
    std::vector<Vector2> outline = GetBound(samples);
    DeleteWrongPoint(outline);
    // Each pass gives the surviving vertices new neighbours and so new turn angles, which is why a
    // later pass can still find vertices to remove.
    for (int pass = 0; pass < 4; ++pass) DeletePoint(outline);
    data.MoveAreaData.push_back(AreaFrom(outline));
  }
}

void CreateMeshMoveData(std::span<const MeshObject> objects, SceneData& data) {
  // Collected over all objects before tracing, because the outline has to enclose them together.
  std::vector<Vector3> samples;
  for (const MeshObject& object : objects)
    for (const MeshSource& mesh : object.meshes) AppendRetainedSamples(mesh, samples);
  std::vector<Vector2> outline = GetBound(samples);
  DeleteWrongPoint(outline);
  data.MoveAreaData.push_back(AreaFrom(outline));
}

}  // namespace editors
