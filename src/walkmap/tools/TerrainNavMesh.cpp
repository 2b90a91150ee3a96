/*
 * Bakes the areas of a walk map into linked triangles. CreateNavMesh collects corner points and
 * closed outline edges, grows triangles outwards from a front of open edges, sorts them into a
 * grid and uses the grid to link neighbours; CopyData then writes the result into a SceneData. The
 * passes share points, lines and colliderlines, and the pass for the other area types refills them
 * for each area, so it has to follow the Move pass. Lines and triangles hold pointers into
 * pointStore, which is emptied only when a new bake starts.
 */
#include "walkmap/tools/TerrainNavMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include "core/LogManager.h"
#include "engine/core/Debug.h"
#include "engine/math/Color.h"
#include "core/MyMath.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/WalkGeometry.h"
#include "walkmap/tools/ColliderAreaClip.h"

using engine::Vector2;
using AreaType = SceneData::AreaTypeEnum;
using WalkGeometry::Unit;

namespace {

// The limits are squared distances: positions less than 0.01 apart are the same here, and less
// than 0.1 apart are near in NearPos.
bool SamePos(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 0.0001f; }
bool NearPos(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < 0.01f; }
Vector2 Mid(Vector2 a, Vector2 b) { return (a + b) / 2; }

// Tenths of a coordinate, in its 16-bit key field.
int64_t KeyField(float v) { return static_cast<int64_t>(v * 10.0f) & 0xFFFF; }

// A key field holds 16 bits of tenths, so 6553.5 (65535) is the last coordinate that fits; 6554
// would give 65540, cut to 4, the field of 0.4. A NaN coordinate fails the comparisons and is
// refused as well.
bool InKeyRange(Vector2 p) {
  return p.x >= 0 && p.x <= TerrainNavMesh::MaxCoordinate && p.y >= 0 && p.y <= TerrainNavMesh::MaxCoordinate;
}

// Door and MultiLayer areas get no triangles. The range check, the corner points and the bake
// passes all have to agree on this choice.
bool Triangulated(AreaType t) { return t != AreaType::Door && t != AreaType::MultiLayer; }

}  // namespace

// --- points and lines ---

bool TerrainNavMesh::Point::Same(const Point& other) const { return SamePos(pos, other.pos); }

// The normals are unit vectors along the line, one for each direction, not across it. The box is
// stored as centre and half extents: (0,0) to (4,2) gives (2,1) and (2,1).
TerrainNavMesh::Line::Line(Point* p0, Point* p1) : vertex{p0, p1} {
  normal[0] = Unit(p1->pos - p0->pos);
  normal[1] = Unit(p0->pos - p1->pos);
  aabb[0] = Mid(p0->pos, p1->pos);
  aabb[1] = Vector2(std::fabs(p0->pos.x - p1->pos.x) / 2, std::fabs(p0->pos.y - p1->pos.y) / 2);
  InitKey();
}

// Rebuilds normals and key from the shared end points and takes over box and CanMove; AreaIndex is
// not copied.
TerrainNavMesh::Line TerrainNavMesh::Line::CopyOf(const Line& other) {
  Line l;
  l.vertex[0] = other.vertex[0];
  l.vertex[1] = other.vertex[1];
  l.normal[0] = Unit(l.vertex[1]->pos - l.vertex[0]->pos);
  l.normal[1] = Unit(l.vertex[0]->pos - l.vertex[1]->pos);
  l.aabb[0] = other.aabb[0];
  l.aabb[1] = other.aabb[1];
  l.CanMove = other.CanMove;
  l.InitKey();
  return l;
}

// The ends are ordered by x, or by y where the x values are practically equal, so both directions
// of an edge give one key. From the top the 16-bit fields are a.x, a.y, b.x, b.y: (1,2) to (3,4),
// or the reverse, packs 10, 20, 30, 40. Ends that agree to the tenth share a key, so it is coarser
// than Same.
int64_t TerrainNavMesh::Line::KeyOf(Vector2 a, Vector2 b) {
  const bool swap = std::fabs(a.x - b.x) < 0.0001f ? a.y > b.y : a.x > b.x;
  if (swap) std::swap(a, b);
  return KeyField(b.y) | (KeyField(b.x) << 16) | (KeyField(a.y) << 32) | (KeyField(a.x) << 48);
}

// Compares positions in either direction, not pointers, so edges built from separate Point objects
// still match.
bool TerrainNavMesh::Line::Same(const Line& other) const {
  const Vector2 a0 = vertex[0]->pos, a1 = vertex[1]->pos;
  const Vector2 b0 = other.vertex[0]->pos, b1 = other.vertex[1]->pos;
  return (SamePos(a0, b0) && SamePos(a1, b1)) || (SamePos(a0, b1) && SamePos(a1, b0));
}

// True as soon as one end of the line is within 0.1 of one of the two positions.
bool TerrainNavMesh::Line::Near(Vector2 p1, Vector2 p2) const {
  const Vector2 a0 = vertex[0]->pos, a1 = vertex[1]->pos;
  return NearPos(a0, p1) || NearPos(a0, p2) || NearPos(a1, p1) || NearPos(a1, p2);
}

bool TerrainNavMesh::Line::Near(const Line& other) const { return Near(other.vertex[0]->pos, other.vertex[1]->pos); }

namespace {

// Line::Cross against a bare segment: a box test first, then the exact test; segments that meet
// at a shared end do not cross.
bool CrossesSegment(const TerrainNavMesh::Line& l, Vector2 s0, Vector2 s1) {
  const Vector2 mid = Mid(s0, s1);
  const Vector2 half(std::fabs(s0.x - s1.x) / 2, std::fabs(s0.y - s1.y) / 2);
  // Boxes are apart when their centres differ by more than the sum of the half extents: centres 2
  // and 7 with halves 2 and 1 give 5 > 3, so there is no crossing.
  if (std::fabs(l.aabb[0].x - mid.x) > l.aabb[1].x + half.x) return false;
  if (std::fabs(l.aabb[0].y - mid.y) > l.aabb[1].y + half.y) return false;
  Vector2 p;
  // Without the Near test, a line of sight that ends in an outline corner would be blocked by the
  // outline edges meeting there.
  return MyMath::LineCrossLinePoint(l.vertex[0]->pos, l.vertex[1]->pos, s0, s1, p) && !l.Near(s0, s1);
}

}  // namespace

bool TerrainNavMesh::Line::Cross(const Line& other) const {
  return CrossesSegment(*this, other.vertex[0]->pos, other.vertex[1]->pos);
}

// --- triangles ---

TerrainNavMesh::Triangle::Triangle(const Line& l0, const Line& l1, const Line& l2)
    : vertex{l2.vertex[0], l0.vertex[1], l1.vertex[0]}, line{l0, l1, l2} {
  // The lines must come as CreateTriangles passes them: the edge (a, b), then (a, q) and (q, b).
  // The vertices then become q, b, a, so vertex[i] lies opposite line[i], which GetLinePoint
  // relies on.
  Init();
}

// Keeps the same rule: line[i] joins the two vertices other than vertex[i].
TerrainNavMesh::Triangle::Triangle(Point* p0, Point* p1, Point* p2)
    : vertex{p0, p1, p2}, line{Line(p1, p2), Line(p2, p0), Line(p0, p1)} {
  Init();
}

// The centre weights the third vertex by half and the others by a quarter, which still lies inside
// the triangle: (0,0), (4,0), (0,4) gives (1,2). Unlike a line's box, this one is stored as low
// corner and size.
void TerrainNavMesh::Triangle::Init() {
  const Vector2 a = vertex[0]->pos, b = vertex[1]->pos, c = vertex[2]->pos;
  center = Mid(Mid(a, b), c);
  const Vector2 lo(std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}));
  const Vector2 hi(std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}));
  aabb[0] = lo;
  aabb[1] = hi - lo;
}

bool TerrainNavMesh::Triangle::InRect(const Vector2 rect[2]) const {
  for (const Line& l : line)
    if (MyMath::IsLineIntersectAABBRect(l.vertex[0]->pos, l.vertex[1]->pos, rect[0], rect[1])) return true;
  const Vector2 corners[3] = {vertex[0]->pos, vertex[1]->pos, vertex[2]->pos};
  // A cell wholly inside the triangle meets none of its edges. Then all its corners are inside, so
  // testing one is enough.
  return MyMath::IsPointInTriangle(rect[0], corners);
}

// Looks for the first edge the two triangles share and records the link on both sides, each under
// its own edge index: if line[2] matches other.line[0], otherTri[2] and other.otherTri[0] are set.
// Without a shared edge nothing changes. The ids must already have been given out by BuildGrid.
void TerrainNavMesh::Triangle::Link(Triangle& other) {
  const float d = (center - other.center).magnitude();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (!line[i].Same(other.line[j])) continue;
      otherTri[i] = other.Id;
      other.otherTri[j] = Id;
      OtherLength[i] = d;
      other.OtherLength[j] = d;
      return;
    }
  }
}

// Turns each edge that has the centre on its left, so that afterwards no edge has. The normals are
// swapped along with the ends to keep normal[0] pointing from vertex[0] to vertex[1]; the key does
// not depend on direction and stays valid.
void TerrainNavMesh::Triangle::ResetFindPath() {
  for (Line& l : line) {
    if (SceneData::LineLeftRight(l.vertex[0]->pos, l.vertex[1]->pos, center) != PointLineType::Left) continue;
    std::swap(l.vertex[0], l.vertex[1]);
    std::swap(l.normal[0], l.normal[1]);
  }
}

// Returns the vertex opposite the given edge, or null when the triangle has no such edge.
TerrainNavMesh::Point* TerrainNavMesh::Triangle::GetLinePoint(const Line& l) const {
  for (int i = 0; i < 3; ++i)
    if (line[i].Same(l)) return vertex[i];
  return nullptr;
}

// --- lookups ---

TerrainNavMesh::Point* TerrainNavMesh::AddPoint(Point p) {
  // The returned pointer goes into points, lines and triangles, so pointStore must not move its
  // elements as it grows.
  Point* stored = &pointStore.emplace_back(p);
  points.push_back(stored);
  return stored;
}

// Returns the first stored point within 0.01 of pos, or null. Corners that several outlines share
// thus become one Point.
TerrainNavMesh::Point* TerrainNavMesh::GetPoint(Vector2 pos) const {
  for (Point* p : points)
    if (SamePos(p->pos, pos)) return p;
  return nullptr;
}

int32_t TerrainNavMesh::InPointList(const Point& p, const std::vector<Point*>& list) {
  for (std::size_t k = 0; k < list.size(); ++k)
    if (list[k]->Same(p)) return static_cast<int32_t>(k);
  return -1;
}

int32_t TerrainNavMesh::InLineList(const Line& l, const std::vector<Line>& list) {
  for (std::size_t k = 0; k < list.size(); ++k)
    if (list[k].Same(l)) return static_cast<int32_t>(k);
  return -1;
}

// --- the bake ---

bool TerrainNavMesh::CreateNavMesh(SceneData& data) {
  // The passes read the walk map through this pointer, so data must stay alive while the bake
  // runs.
  sceneData = &data;
  points.clear();
  pointStore.clear();
  colliderlines.Clear();
  lines.Clear();
  triangles.clear();
  rects.clear();
  RectsX = RectsY = 0;

  // Checks every corner before anything is built, because a coordinate outside the key range would
  // wrap and let distant edges share a key.
  for (std::size_t i = 0; i < data.MoveAreaData.size(); ++i) {
    const SceneData::TerrainColliderArea& area = data.MoveAreaData[i];
    if (!Triangulated(area.AreaType)) continue;
    for (const Vector2& p : area.Points) {
      if (InKeyRange(p)) continue;
      LogManager::LogError("TerrainNavMesh: area " + std::to_string(i + 1) + " has the corner " + p.ToString(3) +
                           " outside 0 ... 6553.5; nothing is baked");
      return false;
    }
  }

  // The order matters: constraint lines look up the points stored by the corner pass, and the Move
  // pass needs the complete point and line sets that the pass after it clears.
  AddCornerPoints();
  AddConstraintLines();
  TriangulateWalkableAreas();
  TriangulateOtherAreas();
  // Ids have 16 bits and NoTriangle marks a missing neighbour, so ids must stay below it.
  // CreateTriangles stops at the same count, so an area that does not close ends here as a failed
  // bake.
  if (triangles.size() >= SceneData::NoTriangle) {
    LogManager::LogError("TerrainNavMesh: the bake made " + std::to_string(triangles.size()) +
                         " triangles, more than a walk map holds (65535)");
    triangles.clear();
    return false;
  }
  // BuildGrid gives out the ids and fills the cells that LinkNeighbours works from.
  BuildGrid();
  LinkNeighbours();
  for (Triangle& t : triangles) t.ResetFindPath();
  return true;
}

// Stores one Point per distinct corner, with a normal averaged from the two edges that meet there
// and turned towards walkable ground.
void TerrainNavMesh::AddCornerPoints() {
  for (const SceneData::TerrainColliderArea& area : sceneData->MoveAreaData) {
    if (!Triangulated(area.AreaType)) continue;
    const std::vector<Vector2>& P = area.Points;
    const std::size_t n = P.size();
    const bool jump = area.AreaType == AreaType::Jump || area.AreaType == AreaType::FlyOnly;
    for (std::size_t k = 0; k < n; ++k) {
      // Adding n before subtracting 1 keeps the unsigned index from wrapping at k = 0; the
      // neighbour is then the last corner.
      const Vector2 prev = P[(k + n - 1) % n], next = P[(k + 1) % n];
      // Both edge directions are made unit length first, so a long edge does not outweigh a short
      // one.
      const Vector2 a = Unit(MyMath::Right(P[k] - prev));
      const Vector2 b = Unit(MyMath::Right(next - P[k]));
      Vector2 N = Unit(Mid(a, b));
      // Probes one step along the normal; if that position is not walkable, the opposite side is
      // taken without a further test.
      if (!sceneData->IsPositionCanMoveEditor(P[k] + N)) N = -N;
      // A corner met a second time is marked like one of a Jump or FlyOnly area, which keeps the
      // Move pass from starting at an edge that touches it.
      if (Point* existing = GetPoint(P[k])) {
        existing->IsJump = true;
        continue;
      }
      Point* p = AddPoint(Point(P[k], N));
      p->IsJump = jump;
    }
  }
}

void TerrainNavMesh::AddConstraintLines() {
  const auto areaCount = static_cast<int32_t>(sceneData->MoveAreaData.size());
  for (const auto& [id, collider] : sceneData->LineData) {
    Point* p0 = GetPoint(collider.vertex[0]);
    Point* p1 = GetPoint(collider.vertex[1]);
    // A collider line counts only when both its ends are stored corners.
    if (!p0 || !p1) continue;
    if (collider.AreaIndex < 0 || collider.AreaIndex >= areaCount) {
      LogManager::LogWarning("TerrainNavMesh: collider line " + std::to_string(id) + " names area " +
                             std::to_string(collider.AreaIndex) + ", which the walk map does not have; left out");
      continue;
    }
    const SceneData::TerrainColliderArea& area = sceneData->MoveAreaData[static_cast<std::size_t>(collider.AreaIndex)];
    const bool walk = area.AreaType == AreaType::Move || area.AreaType == AreaType::Jump || area.AreaType == AreaType::FlyOnly;
    // FindDt accepts only points on the side where the cross product is positive, so the direction
    // decides which side gets filled. Walkable outlines are turned to face inwards and the others
    // outwards, towards the ground around them.
    Line l = ColliderAreaClip::GetOrder(area) == walk ? Line(p0, p1) : Line(p1, p0);
    l.AreaIndex = collider.AreaIndex;
    colliderlines.TryAdd(l.Key, l);
  }
}

// Seeds the front with a single outline edge per Move area and lets CreateTriangles spread from
// it. Without a suitable edge the front stays empty and the area gets no triangles.
void TerrainNavMesh::TriangulateWalkableAreas() {
  const auto areaCount = static_cast<int32_t>(sceneData->MoveAreaData.size());
  for (int32_t i = 0; i < areaCount; ++i) {
    const SceneData::TerrainColliderArea& area = sceneData->MoveAreaData[static_cast<std::size_t>(i)];
    if (area.AreaType != AreaType::Move) continue;
    lines.Clear();
    for (const Line& l : colliderlines.Values()) {
      // The seed must belong to this area, touch no corner marked IsJump and start at a point that
      // the area itself contains.
      if (l.AreaIndex != i || l.vertex[0]->IsJump || l.vertex[1]->IsJump || !area.IsPointInArea(l.vertex[0]->pos))
        continue;
      lines.Set(l.Key, l);
      break;
    }
    CreateTriangles(AreaType::Move, i);
  }
}

void TerrainNavMesh::TriangulateOtherAreas() {
  const auto areaCount = static_cast<int32_t>(sceneData->MoveAreaData.size());
  for (int32_t i = 0; i < areaCount; ++i) {
    const SceneData::TerrainColliderArea& area = sceneData->MoveAreaData[static_cast<std::size_t>(i)];
    if (area.AreaType == AreaType::Move || !Triangulated(area.AreaType)) continue;
    // Each of these areas is filled from its own outline alone, so the shared lists are replaced.
    // Triangles already made keep their corners, because pointStore is not cleared.
    points.clear();
    lines.Clear();
    colliderlines.Clear();
    const std::vector<Vector2>& P = area.Points;
    const std::size_t n = P.size();
    for (std::size_t k = 0; k < n; ++k) {
      const Vector2 prev = P[(k + n - 1) % n], next = P[(k + 1) % n];
      // Points are added without looking for an existing one, so points[k] is corner k of this
      // area; the edge loop below depends on that.
      Point* p = AddPoint(Point(P[k], Unit(Mid(MyMath::Right(P[k] - prev), MyMath::Right(next - P[k])))));
      p->AreaIndex = i;
    }
    const bool ccw = ColliderAreaClip::GetOrder(area);
    for (std::size_t k = 0; k < n; ++k) {
      Point* a = points[k];
      Point* b = points[(k + 1) % n];
      Line l = ccw ? Line(a, b) : Line(b, a);
      l.AreaIndex = i;
      colliderlines.TryAdd(l.Key, l);
    }
    for (const Line& l : colliderlines.Values()) {
      const Point* q = FindDt(l, false);
      // In a concave outline the point found for an edge may lie across ground outside the area.
      // Such an edge is passed over, and the first one whose triangle starts inside becomes the
      // seed.
      if (!q || !area.IsPointInArea(Mid(l.aabb[0], q->pos))) continue;
      lines.Set(l.Key, l);
      break;
    }
    CreateTriangles(area.AreaType, i);
  }
}

// Takes an open edge, finds its third point, stores the triangle and toggles its two new edges in
// the front: a new edge is added, one already there is removed. In a square ABCD with seed AB and
// third point C, BC is outline and AC opens; AC then finds D, both remaining edges are outline,
// and the front is empty after two triangles.
void TerrainNavMesh::CreateTriangles(AreaTypeEnum type, int32_t areaindex) {
  const bool movearea = sceneData->MoveAreaData[static_cast<std::size_t>(areaindex)].AreaType == AreaType::Move;
  while (!lines.Empty()) {
    if (triangles.size() >= SceneData::NoTriangle) {
      // A front that keeps growing crosses itself: outlines that cross, or corners met twice.
      LogManager::LogError("TerrainNavMesh: area " + std::to_string(areaindex + 1) +
                           " does not close; the bake stops at 65535 triangles");
      lines.Clear();
      return;
    }
    // Copied, because the entry is removed from the front before the edge is used.
    const Line e = *lines.Values().begin();
    lines.Remove(e.Key);
    Point* q = FindDt(e, movearea);
    if (!q) continue;
    // Search reads this mark when it decides whether to widen its window.
    q->IsFind = true;
    // The point midway between edge centre and q must lie in this area. Otherwise the edge is
    // dropped without a triangle, which keeps the front from spreading into other areas.
    if (sceneData->GetAreaIndex(Mid(e.aabb[0], q->pos)) != areaindex) continue;

    // These directions make the new edges face away from the triangle. With the edge (0,0) to
    // (4,0) and q (2,3), the end (4,0) has the cross product -12 against (0,0) to q, so the next
    // search looks on the far side.
    Line l1(e.vertex[0], q);
    Line l2(q, e.vertex[1]);
    l1.AreaIndex = l2.AreaIndex = e.AreaIndex;
    for (Line* l : {&l1, &l2}) {
      if (colliderlines.ContainsKey(l->Key)) continue;  // an outline edge is closed
      l->CanMove = true;
      if (!lines.Remove(l->Key)) lines.Set(l->Key, *l);  // an edge met twice has both sides done
    }
    Triangle t(Line::CopyOf(e), l1, l2);
    t.AreaType = type;
    triangles.push_back(t);
  }
}

TerrainNavMesh::Point* TerrainNavMesh::FindDt(const Line& l, bool movearea) {
  // The window reaches a tenth of the map's width from the edge centre, but at least 1000: a width
  // of 20000 gives 2000, one of 5000 gives 1000.
  return Search(l, movearea, std::max(static_cast<float>(sceneData->Width) * 0.1f, 1000.0f), true);
}

TerrainNavMesh::Point* TerrainNavMesh::FindDt(const Line& l, bool movearea, float size) {
  return Search(l, movearea, size, true);
}

// Takes the nearest visible point in a square window around the edge centre, then improves it with
// later points inside the circle through that point and the edge. Returns null, after logging,
// when no point is visible.
TerrainNavMesh::Point* TerrainNavMesh::Search(const Line& e, bool movearea, float size, bool mayWiden) {
  if (points.empty()) return nullptr;
  const Vector2 M = e.aabb[0];
  // sortpoints is a member that each call refills. The widening call below overwrites it, so its
  // result is returned at once.
  sortpoints.clear();
  for (Point* p : points) {
    if (std::fabs(p->pos.x - M.x) > size || std::fabs(p->pos.y - M.y) > size) continue;
    if (p->Same(*e.vertex[0]) || p->Same(*e.vertex[1])) continue;
    sortpoints.emplace_back((p->pos - M).sqrMagnitude(), p);
  }
  // Ascending distance; of equal distances the first in points order.
  std::stable_sort(sortpoints.begin(), sortpoints.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  sortpoints.erase(std::unique(sortpoints.begin(), sortpoints.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   sortpoints.end());

  const Vector2 a = e.vertex[0]->pos, b = e.vertex[1]->pos;
  for (std::size_t k = 0; k < sortpoints.size(); ++k) {
    Point* q = sortpoints[k].second;
    if (!Visible(e, *q, movearea)) continue;
    // Towards the Delaunay choice: a later point inside the circle through q and the edge sees
    // the edge under a larger angle.
    Vector2 C = MyMath::TriangleRoundCenter(q->pos, a, b);
    // Example: for the edge (0,0) to (4,0) and q (4,1) the centre is (2,0.5) and r about 2.06. The
    // point (2,2.5) is farther from the edge centre but 2.0 from C, and it sees the edge under
    // about 77.3 degrees instead of 76, so it takes q's place if visible.
    float r = (C - q->pos).magnitude();
    // Starting at the lowest value lets the first visible point inside the circle win; after that
    // the angle must not shrink.
    float best = std::numeric_limits<float>::lowest();
    for (std::size_t s = k + 1; s < sortpoints.size(); ++s) {
      Point* cand = sortpoints[s].second;
      if (cand->Same(*q) || !MyMath::IsPointIntersectRound(cand->pos, C, r)) continue;
      const float angle = GetPointAngleCos(*cand, e);
      // The angle is compared first, so the sight test runs only for points that could win. The
      // negated comparison also drops a NaN angle.
      if (!(angle >= best) || !Visible(e, *cand, movearea)) continue;
      q = cand;
      C = MyMath::TriangleRoundCenter(cand->pos, a, b);
      r = (C - cand->pos).magnitude();
      best = angle;
    }
    return q;
  }

  if (movearea) {
    // Widening happens only when each point in the window is already a corner found earlier, which
    // includes an empty window. The 10000 exceeds the largest allowed coordinate, so the second
    // search covers every stored point.
    const bool allFound = std::all_of(sortpoints.begin(), sortpoints.end(), [](const auto& c) { return c.second->IsFind; });
    // Once, over the whole map; a second miss is a broken outline.
    if (allFound && mayWiden) return Search(e, true, 10000, false);
  }
  ReportAreaError(e);
  return nullptr;
}

// Logs the one-based area number and both ends of the edge, with a hint to look for crossing
// outlines. For index 0 the number is taken from a ray cast along the edge instead.
void TerrainNavMesh::ReportAreaError(const Line& e) {
  int32_t area = e.AreaIndex + 1;
  if (e.AreaIndex == 0) {
    SceneData::ColliderHit hit;
    sceneData->RayCastAll(e.vertex[0]->pos, e.vertex[1]->pos, hit, nullptr, true, false);
    area = hit.AreaIndex + 1;
  }
  LogManager::LogError(std::to_string(area) + "," + e.vertex[0]->pos.ToString() + "," + e.vertex[1]->pos.ToString() +
                       "号区域生成错误，请查找是否存在交叉");
}

// Accepts a point strictly on the positive side of the edge with free sight to both its ends. A
// point in line with the edge has the cross product 0 and is refused, so no flat triangle arises.
// Sight is tested against the walk map's own lines.
bool TerrainNavMesh::IsVisiableMoveArea(const Line& l, const Point& p) {
  if (p.Same(*l.vertex[0]) || p.Same(*l.vertex[1])) return false;
  // The side test first: it is the cheap one, and all three must hold.
  if (!(MyMath::Cross(l.vertex[1]->pos - l.vertex[0]->pos, p.pos - l.vertex[0]->pos) > 0)) return false;
  return !sceneData->IsRayCastAllHitLine(p.pos, l.vertex[0]->pos, true) &&
         !sceneData->IsRayCastAllHitLine(p.pos, l.vertex[1]->pos, true);
}

// Same side rule, but sight is tested only against colliderlines, so while a single area is being
// filled, other outlines do not block it.
bool TerrainNavMesh::IsVisiable(const Line& l, const Point& p) const {
  if (p.Same(*l.vertex[0]) || p.Same(*l.vertex[1])) return false;
  if (!(MyMath::Cross(l.vertex[1]->pos - l.vertex[0]->pos, p.pos - l.vertex[0]->pos) > 0)) return false;
  for (const Line& c : colliderlines.Values())
    if (CrossesSegment(c, l.vertex[0]->pos, p.pos) || CrossesSegment(c, l.vertex[1]->pos, p.pos)) return false;
  return true;
}

// Returns the angle itself in radians, 0 to pi, not its cosine: from (0,0) the edge (1,0) to (0,1)
// is seen under pi/2. Callers treat a larger value as better.
float TerrainNavMesh::GetPointAngleCos(const Point& p, const Line& l) {
  const Vector2 u = Unit(l.vertex[0]->pos - p.pos), v = Unit(l.vertex[1]->pos - p.pos);
  // Rounding can put the product of two unit vectors just past +-1.
  return std::acos(std::clamp(u.x * v.x + u.y * v.y, -1.0f, 1.0f));
}

// --- grid, links ---

void TerrainNavMesh::BuildGrid() {
  // The extra cell takes in positions exactly on the far border when the size is a multiple of the
  // cell width.
  RectsX = sceneData->Width / TriangleRectWidth + 1;
  RectsY = sceneData->Height / TriangleRectWidth + 1;
  rects.assign(static_cast<std::size_t>(RectsX) * static_cast<std::size_t>(RectsY), {});
  std::size_t outside = 0;
  const auto cell = [](float v) { return static_cast<int64_t>(v / static_cast<float>(TriangleRectWidth)); };
  for (std::size_t n = 0; n < triangles.size(); ++n) {
    Triangle& t = triangles[n];
    // The id equals the index in triangles, and LinkNeighbours uses it as such. The count check in
    // CreateNavMesh ensures that it fits 16 bits.
    t.Id = static_cast<uint16_t>(n);
    int64_t i0 = cell(t.aabb[0].x), i1 = cell(t.aabb[0].x + t.aabb[1].x);
    int64_t j0 = cell(t.aabb[0].y), j1 = cell(t.aabb[0].y + t.aabb[1].y);
    // The grid covers the map; what lies beyond it is listed nowhere.
    if (i0 < 0 || j0 < 0 || i1 >= RectsX || j1 >= RectsY) ++outside;
    i0 = std::max<int64_t>(i0, 0), j0 = std::max<int64_t>(j0, 0);
    i1 = std::min<int64_t>(i1, RectsX - 1), j1 = std::min<int64_t>(j1, RectsY - 1);
    for (int64_t i = i0; i <= i1; ++i) {
      for (int64_t j = j0; j <= j1; ++j) {
        const Vector2 rect[2] = {Vector2(static_cast<float>(i * TriangleRectWidth), static_cast<float>(j * TriangleRectWidth)),
                                 Vector2(static_cast<float>((i + 1) * TriangleRectWidth),
                                         static_cast<float>((j + 1) * TriangleRectWidth))};
        // The box only narrows down the cells; the exact test keeps a slanted triangle out of box
        // cells it does not touch. A triangle may be listed in several cells, which are stored
        // column by column, j running fastest.
        if (t.InRect(rect)) rects[static_cast<std::size_t>(i * RectsY + j)].push_back(t.Id);
      }
    }
  }
  if (outside > 0)
    LogManager::LogWarning("TerrainNavMesh: " + std::to_string(outside) + " triangles reach outside the map's " +
                           std::to_string(sceneData->Width) + " x " + std::to_string(sceneData->Height) +
                           "; their cells beyond the grid are left out");
}

// Compares only triangles listed in a common cell, as two that share an edge both touch the cells
// it runs through. Only Move triangles are linked.
void TerrainNavMesh::LinkNeighbours() {
  std::unordered_set<uint32_t> offered;
  const auto isMove = [&](int32_t id) { return triangles[static_cast<std::size_t>(id)].AreaType == AreaType::Move; };
  for (const std::vector<int32_t>& L : rects) {
    for (std::size_t a = 0; a < L.size(); ++a) {
      if (!isMove(L[a])) continue;
      // Starting at 1 loses no pair: the first entry meets all the others as a, and one Link call
      // serves both sides.
      for (std::size_t b = 1; b < L.size(); ++b) {
        if (b == a || !isMove(L[b])) continue;
        // Two 16-bit ids fit one key: a = 2 and b = 5 give 131077. The reverse, 327682, is entered
        // as well, so the pair is not tried again in either order or in another cell.
        const uint32_t key = static_cast<uint32_t>(L[b]) + static_cast<uint32_t>(L[a]) * 65536u;
        if (!offered.insert(key).second) continue;
        offered.insert(static_cast<uint32_t>(L[a]) + static_cast<uint32_t>(L[b]) * 65536u);
        triangles[static_cast<std::size_t>(L[a])].Link(triangles[static_cast<std::size_t>(L[b])]);
      }
    }
  }
}

// --- into the walk map ---

void TerrainNavMesh::CopyData(SceneData& data) const {
  data.TriangleRectWidth = TriangleRectWidth;
  data.Triangles.clear();
  data.Triangles.reserve(triangles.size());
  for (const Triangle& t : triangles) {
    SceneData::Triangle& w = data.Triangles.emplace_back();
    w.Id = t.Id;
    w.AreaType = t.AreaType;
    for (int k = 0; k < 3; ++k) {
      // Positions and normals are copied by value, so the walk map does not depend on pointStore.
      w.Vertex[k] = t.vertex[k]->pos;
      w.Normal[k] = t.vertex[k]->normal;
      // A negative index means that no neighbour was linked at this edge.
      w.LinkTriangle[k] = t.otherTri[k] < 0 ? SceneData::NoTriangle : static_cast<uint16_t>(t.otherTri[k]);
    }
  }
  // The cells are flattened into one id list: cell c owns the ids from Offsets[c] up to, not
  // including, Offsets[c + 1]. Cells {4, 7}, {} and {7} give the ids 4, 7, 7 and the offsets 0, 2,
  // 2, 3.
  SceneData::CellGrid grid;
  grid.SizeX = RectsX;
  grid.SizeY = RectsY;
  grid.Offsets.reserve(rects.size() + 1);
  grid.Offsets.push_back(0);
  for (const std::vector<int32_t>& cell : rects) {
    for (int32_t id : cell) grid.Ids.push_back(static_cast<uint16_t>(id));
    grid.Offsets.push_back(static_cast<uint32_t>(grid.Ids.size()));
  }
  data.TriangleRects = std::move(grid);
  CopyDataTemp(data);
}

// Packs the layer value at the centre of each 1 x 1 cell into two bits, 16 cells along x to an
// integer. The cell at x = 37 is in column 2, bits 10 and 11.
void TerrainNavMesh::CopyDataTemp(SceneData& data) {
  SceneData::Grid2D<int32_t> bits;
  // The added column holds the remainder when Width is not a multiple of 16; a negative size
  // counts as 0.
  bits.SizeX = std::max(data.Width, 0) / 16 + 1;
  bits.SizeY = std::max(data.Height, 0);
  bits.Data.assign(static_cast<std::size_t>(bits.SizeX) * static_cast<std::size_t>(bits.SizeY), 0);
  bool spilled = false;
  for (int32_t i = 0; i < bits.SizeX; ++i) {
    for (int32_t j = 0; j < bits.SizeY; ++j) {
      uint32_t v = 0;
      for (int32_t l = 0; l < 16; ++l) {
        const Vector2 centre(static_cast<float>(16 * i + l) + 0.5f, static_cast<float>(j) + 0.5f);
        const auto m = static_cast<uint32_t>(data.IsPositionMultiLayer(centre));
        spilled |= m > 3;
        v |= (m & 3u) << (2 * l);  // two bits a cell: a larger parameter would spill into the next
      }
      // The cell with l = 15 fills bits 30 and 31, so the stored integer can be negative; the bits
      // are assembled unsigned for that reason.
      bits.At(i, j) = static_cast<int32_t>(v);
    }
  }
  if (spilled)
    LogManager::LogWarning("TerrainNavMesh: a MultiLayer area's parameter is not a layer type (0 ... 3); its cells keep "
                           "the lowest two bits");
  data.MultiLayerRects = std::move(bits);
}

engine::Color TerrainNavMesh::LineColor(AreaTypeEnum type) {
  switch (type) {
    case AreaType::FlyOnly: return engine::Color::blue();
    case AreaType::Jump: return engine::Color::green();
    case AreaType::CannotMove: return engine::Color::red();
    default: return engine::Color::white();
  }
}

// An edge shared by two triangles is drawn twice, once in the colour of each triangle's area type.
void TerrainNavMesh::LogTriangle(const SceneData* data, bool draw) {
  if (!data || !draw) return;
  for (const SceneData::Triangle& t : data->Triangles) {
    DrawLine(t.Vertex[0], t.Vertex[1], t.AreaType);
    DrawLine(t.Vertex[1], t.Vertex[2], t.AreaType);
    DrawLine(t.Vertex[2], t.Vertex[0], t.AreaType);
  }
}

void TerrainNavMesh::DrawLine(Vector2 p1, Vector2 p2, AreaTypeEnum type) {
  const std::shared_ptr<BattleMapSupport>& support = BattleMapSupport::Instance();
  if (!support) {
    LogManager::LogError("TerrainNavMesh.DrawLine: there is no walk-map facade to lift the line to the ground");
    return;
  }
  // Only the two ends are lifted to the ground, so a long line runs straight through or over
  // uneven ground between them.
  const engine::Vector3 a = support->GetHeight(p1);
  const engine::Vector3 b = support->GetHeight(p2);
  engine::Debug::DrawLine(a, b, LineColor(type), 1000.0f, false);
}
