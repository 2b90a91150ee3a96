/*
 * Finds walking routes between two points. Near targets go straight to FindPathNavMesh, a search
 * over linked triangles whose portals FindCorner then tightens into corner points. Far targets
 * first try the way point graph: a few way points near each end are joined to it by nav-mesh legs,
 * the cheapest combination is chosen, and the nav mesh takes over if that fails. The searches keep
 * their lists, costs and route buffers in members of SceneData, so two searches on the same object
 * must not overlap.
 */
#include <algorithm>
#include <bit>

#include "engine/math/Mathf.h"
#include "walkmap/SceneData.h"
#include "walkmap/WalkGeometry.h"

using engine::Mathf;
using engine::Vector2;
using WalkGeometry::Length;

namespace {

constexpr int kWayPointsPerEnd = 4;
// FindPath fills slots 0 to 3 for the start and 5 to 8 for the end. SetStartAndEndCost accepts up
// to five points per side, which is why the end side begins at 5.
constexpr int kEndSlots = 5;  // end-side cost slots start here
constexpr float kCornerRadius = 2.0f;

float RouteLength(const std::vector<Vector2>& route) {
  float sum = 0;
  for (std::size_t k = 1; k < route.size(); ++k) sum += Length(route[k] - route[k - 1]);
  return sum;
}

// One bubble pass by G + H: the lowest ends up last, the later-standing one among equals.
// The pass also fixes the order later pops see, so it is kept as it is.
template <class Nodes>
void BubblePass(std::vector<uint16_t>& open, const Nodes& nodes) {
  // Sums of 3, 1, 2 become 3, 2, 1: the 1 is carried along from where it is met. Writing k + 1 on
  // the left keeps an empty list from wrapping the unsigned size.
  for (std::size_t k = 0; k + 1 < open.size(); ++k) {
    const auto& a = nodes[open[k]];
    const auto& b = nodes[open[k + 1]];
    if (a.G + a.H < b.G + b.H) std::swap(open[k], open[k + 1]);
  }
}

// The foot of the perpendicular from start when it falls on the portal v0-v1, else the nearer end.
Vector2 NearPoint(Vector2 start, Vector2 v0, Vector2 v1) {
  const Vector2 d = v0 - v1;
  // Right gives one of the two perpendicular directions and start may be on either side of the
  // portal, so both are tried, long enough to reach across the map's portals.
  const Vector2 m = WalkGeometry::Unit(WalkGeometry::Right(d)) * 10000.0f;
  Vector2 p;
  if (WalkGeometry::LineCrossLinePoint(start, start + m, v0, v1, p)) return p;
  if (WalkGeometry::LineCrossLinePoint(start, start - m, v0, v1, p)) return p;
  return (start - v0).sqrMagnitude() < (start - v1).sqrMagnitude() ? v0 : v1;
}

// The open list of the nav-mesh search as a binary heap. It pops what one bubble pass over a
// plain list would leave last: the lowest G + H and, among equals, the one that joined the list
// later. When a triangle's G drops it is pushed again with its first joining number, and the
// entry it leaves behind is skipped when it comes up.
template <class Entry>
bool Before(const Entry& a, const Entry& b) {
  return a.F < b.F || (!(b.F < a.F) && a.Order > b.Order);
}

// Sifts up by moving parents down into the gap and writes entry once at its final place.
template <class Entry>
void Push(std::vector<Entry>& heap, Entry entry) {
  std::size_t at = heap.size();
  heap.push_back(entry);
  while (at > 0) {
    const std::size_t parent = (at - 1) / 2;
    if (!Before(entry, heap[parent])) break;
    heap[at] = heap[parent];
    at = parent;
  }
  heap[at] = entry;
}

// Needs a non-empty heap. The last entry is taken out and sunk from the root, with the better
// child moving up each time; when it was the sole entry, it is already the answer.
template <class Entry>
Entry PopFirst(std::vector<Entry>& heap) {
  const Entry top = heap[0];
  const Entry moving = heap.back();
  heap.pop_back();
  const std::size_t n = heap.size();
  if (n == 0) return top;
  std::size_t at = 0;
  while (true) {
    std::size_t child = 2 * at + 1;
    if (child >= n) break;
    if (child + 1 < n && Before(heap[child + 1], heap[child])) ++child;
    if (!Before(heap[child], moving)) break;
    heap[at] = heap[child];
    at = child;
  }
  heap[at] = moving;
  return top;
}

}  // namespace

// Must run before a new query fills the slots, because SetStartAndEndCost skips invalid ids and
// would leave the previous query's route standing in them.
void SceneData::ClearCostSlots() {
  for (PathCost& slot : m_NavMeshPathCost) {
    slot.Has = false;
    slot.Cost = 0;
    slot.Route.clear();
  }
}

std::optional<std::vector<Vector2>> SceneData::FindPath(Vector2 start, Vector2 end) {
  std::vector<Vector2> path;
  if (!FindPath(start, end, path)) return std::nullopt;
  return path;
}

std::optional<std::vector<Vector2>> SceneData::FindPathNavMesh(Vector2 start, Vector2 end) {
  std::vector<Vector2> path;
  if (!FindPathNavMesh(start, end, path)) return std::nullopt;
  return path;
}

bool SceneData::FindPath(Vector2 start, Vector2 end, std::vector<Vector2>& path) {
  // Both sides are squared distances, so no root is taken.
  if ((start - end).sqrMagnitude() < FindWayPathLengthSqrt) return FindPathNavMesh(start, end, path);

  int32_t s[kWayPointsPerEnd], e[kWayPointsPerEnd];
  const int32_t ns = NearestWayPoints(start, s);
  const int32_t ne = NearestWayPoints(end, e);
  ClearCostSlots();
  SetStartAndEndCost({s, static_cast<std::size_t>(ns)}, start, true);
  SetStartAndEndCost({e, static_cast<std::size_t>(ne)}, end, false);

  float best = Mathf::MaxValue;
  int32_t bi = -1, bj = -1;
  for (int32_t i = 0; i < ns; ++i) {
    for (int32_t j = 0; j < ne; ++j) {
      if (s[i] < 0 || e[j] < 0 || s[i] == e[j]) continue;
      const float d = GetWayPointDistance(std::min(s[i], e[j]), std::max(s[i], e[j]));
      // GetWayPointDistance returns 0 when the table has no entry for the pair, and this keeps
      // such a pair from winning as the cheapest.
      if (d < 1) continue;
      const PathCost& c1 = m_NavMeshPathCost[static_cast<std::size_t>(i)];
      const PathCost& c2 = m_NavMeshPathCost[static_cast<std::size_t>(kEndSlots + j)];
      if (!c1.Has || !c2.Has) continue;
      // Start leg, table distance and end leg together: 6 + 40 + 5 gives 51, which beats a pair
      // with a shorter middle but longer legs, such as 15 + 30 + 10.
      const float total = d + c1.Cost + c2.Cost;
      if (total < best) {
        best = total;
        bi = i;
        bj = j;
      }
    }
  }
  if (bi >= 0 && FindPathWayPoint(static_cast<uint16_t>(s[bi]), static_cast<uint16_t>(e[bj]), wayRoute) &&
      wayRoute.size() > 2) {
    const std::vector<Vector2>& r1 = m_NavMeshPathCost[static_cast<std::size_t>(bi)].Route;
    const std::vector<Vector2>& r2 = m_NavMeshPathCost[static_cast<std::size_t>(kEndSlots + bj)].Route;
    path.clear();
    // Straight to the second way point when nothing is in the way.
    if (!IsRayCastAll(start, wayRoute[1], true)) path.push_back(start);
    else path.assign(r1.begin(), r1.end());
    // The first and last way points are left out because r1 already ends at the one and r2 starts
    // at the other. For W1 W2 W3 W4 the result is r1 up to W1, then W2, W3, then r2 from W4. With
    // the shortcut, W1 drops out altogether.
    path.insert(path.end(), wayRoute.begin() + 1, wayRoute.end() - 1);
    path.insert(path.end(), r2.begin(), r2.end());
    return true;
  }
  return FindPathNavMesh(start, end, path);
}

// Keeps a short list sorted by squared distance while walking all way points. Distances 9, 4, 16
// grow it as [9], [4, 9], [4, 9, 16]. out needs room for four ids; the return value is how many
// places are in use, and a place that no valid distance filled holds -1.
int32_t SceneData::NearestWayPoints(Vector2 pos, int32_t out[4]) const {
  const int32_t n = std::min<int32_t>(kWayPointsPerEnd, static_cast<int32_t>(WayPoints.size()));
  float dist[kWayPointsPerEnd];
  int32_t filled = 0;
  for (int32_t k = 0; k < n; ++k) out[k] = -1;
  for (std::size_t k = 0; k < WayPoints.size(); ++k) {
    const float d = (WayPoints[k] - pos).sqrMagnitude();
    if (d != d) continue;  // NaN has no place in the order
    int32_t at = 0;
    while (at < filled && dist[at] < d) ++at;
    // An equal distance keeps the lower id, which came first.
    if (at >= n || (at < filled && dist[at] == d)) continue;
    // With a full list the shift starts at the last place, so the farthest entry is overwritten.
    const int32_t last = std::min(filled, n - 1);
    for (int32_t m = last; m > at; --m) {
      dist[m] = dist[m - 1];
      out[m] = out[m - 1];
    }
    dist[at] = d;
    out[at] = static_cast<int32_t>(k);
    filled = std::min(filled + 1, n);
  }
  return n;
}

std::vector<int32_t> SceneData::FindWayPoints(Vector2 pos) const {
  int32_t ids[kWayPointsPerEnd];
  const int32_t n = NearestWayPoints(pos, ids);
  return std::vector<int32_t>(ids, ids + n);
}

void SceneData::SetStartAndEndCost(std::span<const int32_t> PathPoint, Vector2 vecPoint, bool bStart) {
  const std::size_t count = std::min<std::size_t>(PathPoint.size(), kEndSlots);
  for (std::size_t i = 0; i < count; ++i) {
    const int32_t id = PathPoint[i];
    if (id < 0 || static_cast<std::size_t>(id) >= WayPoints.size()) continue;
    const Vector2 q = WayPoints[static_cast<std::size_t>(id)];
    PathCost& slot = m_NavMeshPathCost[bStart ? i : kEndSlots + i];
    // Legs run in walking order, from the start to its way point and from the way point to the
    // end, so FindPath can join them without reversing either.
    slot.Has = bStart ? FindPathNavMesh(vecPoint, q, slot.Route) : FindPathNavMesh(q, vecPoint, slot.Route);
    slot.Cost = slot.Has ? RouteLength(slot.Route) : 0;
    if (!slot.Has) slot.Route.clear();
  }
}

// A null route means that no leg was found. The pointer leads into the slot itself, so its
// contents change when the slots are cleared or filled again.
std::pair<float, const std::vector<Vector2>*> SceneData::GetStartAndEndCost(int32_t Index, bool bStart) const {
  const int32_t k = bStart ? Index : Index + kEndSlots;
  if (k < 0 || k >= static_cast<int32_t>(m_NavMeshPathCost.size())) return {0, nullptr};
  const PathCost& slot = m_NavMeshPathCost[static_cast<std::size_t>(k)];
  return {slot.Cost, slot.Has ? &slot.Route : nullptr};
}

// Maps a pair with iHeight below iWidth to its place in a table that stores each pair once, row
// after row. For n = 5, row 0 fills 0 to 3 and row 1 fills 4 to 6; the pair (2,3) gives row = 2 *
// (7 * 0.5) = 7 and index 0 + 7 = 7.
int32_t SceneData::GetWayPointDistanceIndex(int32_t iHeight, int32_t iWidth) const {
  const auto n = static_cast<int32_t>(WayPoints.size());
  if (iHeight < 0) return 0;
  if (iHeight == 0) return iWidth - 1;
  if (iHeight == 1) return iWidth + n - 3;
  // float32, as the baker and the server compute it.
  const float row = static_cast<float>(iHeight) * (static_cast<float>(2 * n - iHeight - 1) * 0.5f);
  return (iWidth - iHeight - 1) + static_cast<int32_t>(row);
}

float SceneData::GetWayPointDistance(int32_t iHeight, int32_t iWidth) const {
  const int32_t k = GetWayPointDistanceIndex(iHeight, iWidth);
  if (k < 0 || static_cast<std::size_t>(k) >= WayPointPathLength.size()) return 0;
  // Lengths are stored in tenths, so 123 means 12.3 units.
  return static_cast<float>(WayPointPathLength[static_cast<std::size_t>(k)]) * 0.1f;
}

bool SceneData::FindPathWayPoint(uint16_t start, uint16_t end, std::vector<Vector2>& path) {
  path.clear();
  const std::size_t w = WayPointFindPathData.size();
  if (start >= w || end >= w) return false;
  m_closeList.assign(w, 0);
  wayPointInOpen.assign(w, 0);
  openWayPoints.clear();
  WayPoint& first = WayPointFindPathData[start];
  // H is not set for the start: it is alone in the open list on the first pass and closed at once,
  // so its sum is never compared.
  first.G = 0;
  first.Parent = -1;
  openWayPoints.push_back(start);
  wayPointInOpen[start] = 1;
  const Vector2 goal = WayPoints[end];
  while (true) {
    // Needed every round, since new nodes are appended and a lowered G does not move its node.
    // After the pass the cheapest node is at the back, ready to pop.
    BubblePass(openWayPoints, WayPointFindPathData);
    const uint16_t curId = openWayPoints.back();
    openWayPoints.pop_back();
    m_closeList[curId] = 1;
    if (curId == end) break;
    const WayPoint& cur = WayPointFindPathData[curId];
    for (std::size_t k = 0; k < cur.OtherPoints.size(); ++k) {
      const uint16_t nId = cur.OtherPoints[k];
      if (m_closeList[nId]) continue;
      WayPoint& n = WayPointFindPathData[nId];
      const float g = cur.G + cur.OtherLength[k];
      if (wayPointInOpen[nId]) {
        if (n.G > g) {
          n.Parent = curId;
          n.G = g;
        }
      } else {
        openWayPoints.push_back(nId);
        wayPointInOpen[nId] = 1;
        n.Parent = curId;
        // OtherLength runs parallel to OtherPoints, so index k must name the same neighbour in
        // both.
        n.G = g;
        n.H = Length(n.Position - goal);
      }
    }
    if (openWayPoints.empty()) return false;
  }
  // Parents always point at nodes closed earlier, so the walk ends at the start.
  int32_t at = end;
  for (std::size_t guard = 0; guard <= w && at >= 0; ++guard) {
    path.push_back(WayPointFindPathData[static_cast<std::size_t>(at)].Position);
    if (at == start) break;
    at = WayPointFindPathData[static_cast<std::size_t>(at)].Parent;
  }
  std::reverse(path.begin(), path.end());
  return true;
}

void SceneData::IndexPortals() {
  trianglePortals.assign(Triangles.size(), TrianglePortals{});
  for (std::size_t k = 0; k < Triangles.size(); ++k) {
    const Triangle& t = Triangles[k];
    TrianglePortals& out = trianglePortals[k];
    for (int s = 0; s < 3; ++s) {
      const uint16_t n = t.LinkTriangle[s];
      // Links out of range are dropped here, which lets the search index triangleCosts and
      // trianglePortals by Link without another check.
      if (n == NoTriangle || n >= Triangles.size()) continue;
      const Line* line = t.GetLinkLine(Triangles[n]);
      if (!line) continue;
      out.Link[s] = n;
      out.Ends[s][0] = line->Vertex[0];
      out.Ends[s][1] = line->Vertex[1];
    }
  }
}

bool SceneData::FindPathNavMesh(Vector2 start, Vector2 end, std::vector<Vector2>& path) {
  path.clear();
  const uint16_t a = GetTriangle(start);
  const uint16_t b = GetTriangle(end);
  if (a == NoTriangle || b == NoTriangle) return false;
  // An unblocked straight line needs no search. Jump lines count as blocking here, doors do not.
  if (!IsRayCastAll(start, end, true)) {
    path.push_back(start);
    path.push_back(end);
    return true;
  }

  if (triangleCosts.size() != Triangles.size()) {
    triangleCosts.assign(Triangles.size(), TriangleCost{});
    triangleSearch = 0;
  }
  if (trianglePortals.size() != Triangles.size()) IndexPortals();
  // Raising the number makes all earlier marks stale without touching the array. When the counter
  // wraps to 0, old marks could match again, so they are cleared and counting restarts at 1.
  if (++triangleSearch == 0) {
    for (TriangleCost& c : triangleCosts) c.Search = 0;
    triangleSearch = 1;
  }
  const uint32_t mark = triangleSearch;
  openTriangles.clear();
  // The state of a triangle counts only once this search has touched it.
  auto touch = [&](uint16_t id) -> TriangleCost& {
    TriangleCost& c = triangleCosts[id];
    c.Search = mark;
    c.Closed = false;
    return c;
  };
  TriangleCost& first = touch(a);
  first.LastPoint = start;
  first.G = 0;
  first.H = Length(start - end);
  first.Parent = NoTriangle;
  uint32_t order = 0;
  first.Order = order++;
  Push(openTriangles, {first.G + first.H, first.Order, a});
  while (true) {
    if (openTriangles.empty()) return false;
    const OpenTriangle top = PopFirst(openTriangles);
    TriangleCost& cur = triangleCosts[top.Id];
    // Skips entries that a lower G left behind. If G drops by 2, a triangle may stand in the heap
    // with sums 12 and 10; the 10 is popped and closed, and the 12 is dropped later. The bits can
    // be compared exactly because F came from the same sum.
    if (cur.Closed || std::bit_cast<uint32_t>(top.F) != std::bit_cast<uint32_t>(cur.G + cur.H)) continue;
    const uint16_t curId = top.Id;
    cur.Closed = true;
    if (curId == b) break;
    const TrianglePortals& portals = trianglePortals[curId];
    for (int s = 0; s < 3; ++s) {
      const uint16_t nId = portals.Link[s];
      if (nId == NoTriangle) continue;
      TriangleCost& n = triangleCosts[nId];
      const bool seen = n.Search == mark;
      if (seen && n.Closed) continue;
      // Cost is measured through one point per portal, the nearest to where the route entered the
      // current triangle. It guides the choice of triangles; the final shape comes from
      // FindCorner.
      const Vector2 p = NearPoint(cur.LastPoint, portals.Ends[s][0], portals.Ends[s][1]);
      const float g = cur.G + Length(p - cur.LastPoint);
      if (!seen) {
        touch(nId);
        n.Parent = curId;
        n.H = Length(p - end);
        n.G = g;
        n.LastPoint = p;
        n.Order = order++;
        Push(openTriangles, {n.G + n.H, n.Order, nId});
        __builtin_prefetch(&trianglePortals[nId]);
      } else if (n.G > g) {
        // H and Order stay from the first touch, so the new entry differs from the old one in G
        // alone and keeps its rank among equals.
        n.Parent = curId;
        n.G = g;
        n.LastPoint = p;
        Push(openTriangles, {n.G + n.H, n.Order, nId});
      }
    }
  }

  routeTriangles.clear();
  // Follows the parents back from b to a; the size test bounds the walk.
  for (uint16_t at = b; at != NoTriangle && routeTriangles.size() <= Triangles.size(); at = triangleCosts[at].Parent) {
    routeTriangles.push_back(at);
    if (at == a) break;
  }
  std::reverse(routeTriangles.begin(), routeTriangles.end());
  routePortals.clear();
  for (std::size_t k = 0; k + 1 < routeTriangles.size(); ++k) {
    // The line exists for each neighbouring pair, because IndexPortals links two triangles only
    // when GetLinkLine finds one. Triangles 4, 9, 2 give the portals 4-9 and 9-2.
    routePortals.push_back(*Triangles[routeTriangles[k]].GetLinkLine(Triangles[routeTriangles[k + 1]]));
  }
  path.push_back(start);
  FindCorner(start, end, routePortals, 0, path, kCornerRadius);
  path.push_back(end);
  return true;
}

Vector2 SceneData::FindNearPoint(Vector2 start, const Line& line) {
  return NearPoint(start, line.Vertex[0], line.Vertex[1]);
}

// Pulls the route tight through the portals. From the apex cur it keeps a left and a right bound,
// narrows them portal by portal and adds a corner once the way ahead falls outside them. Portal
// ends are first shifted by radius along their normals, which sets the corners off from the mesh
// edges. Neither start nor end is added; FindPathNavMesh does that.
void SceneData::FindCorner(Vector2 cur, Vector2 end, std::span<const Line> line, int32_t index,
                           std::vector<Vector2>& list, float radius) {
  const auto count = static_cast<int32_t>(line.size());
  auto leftEnd = [&](int32_t k) {
    const Line& l = line[static_cast<std::size_t>(k)];
    return l.Vertex[0] + l.Normal[0] * radius;
  };
  auto rightEnd = [&](int32_t k) {
    const Line& l = line[static_cast<std::size_t>(k)];
    return l.Vertex[1] + l.Normal[1] * radius;
  };
  // Each corner becomes the next apex, scanning from the portal after the one that gave it;
  // the index grows every round, so the loop ends.
  while (index >= 0 && index < count) {
    Vector2 left = leftEnd(index), right = rightEnd(index);
    int32_t leftIdx = index, rightIdx = index;
    bool turned = false;
    for (int32_t k = index + 1;; ++k) {
      if (k == count) {
        // Past the last portal the target itself is tested. If it lies between both bounds, it can
        // be seen from cur and no further corner is needed.
        if (LineLeftRight(cur, left, end) == PointLineType::Left) {
          list.push_back(left);
          cur = left;
          index = leftIdx + 1;
          turned = true;
        } else if (LineLeftRight(cur, right, end) == PointLineType::Right) {
          list.push_back(right);
          cur = right;
          index = rightIdx + 1;
          turned = true;
        }
        break;
      }
      const Vector2 lk = leftEnd(k), rk = rightEnd(k);
      const PointLineType sL = LineLeftRight(cur, left, lk);
      const PointLineType sR = LineLeftRight(cur, left, rk);
      const PointLineType tL = LineLeftRight(cur, right, lk);
      const PointLineType tR = LineLeftRight(cur, right, rk);
      // If even the right end of portal k lies left of the left bound, the whole portal does, so
      // the route must turn at the left corner. The test on the right mirrors this.
      if (sR == PointLineType::Left) {
        list.push_back(left);
        cur = left;
        // Resumes behind the portal that gave the corner, not where the scan stood: a bound from
        // portal 2 found while looking at portal 5 restarts at 3.
        index = leftIdx + 1;
        turned = true;
        break;
      }
      if (tL == PointLineType::Right) {
        list.push_back(right);
        cur = right;
        index = rightIdx + 1;
        turned = true;
        break;
      }
      // A bound moves only when the new end does not widen the opening; otherwise the older,
      // tighter one stays.
      if (sL != PointLineType::Left) {
        left = lk;
        leftIdx = k;
      }
      if (tR != PointLineType::Right) {
        right = rk;
        rightIdx = k;
      }
    }
    if (!turned) return;
  }
}

// Picks the pair with the smallest table distance among the way points near each end. Unlike
// FindPath it leaves out the cost of the legs. Both indices are -1 when no pair qualifies.
void SceneData::SetWayPoint(Vector2 start, Vector2 end, int32_t& startindex, int32_t& endindex) const {
  int32_t s[kWayPointsPerEnd], e[kWayPointsPerEnd];
  const int32_t ns = NearestWayPoints(start, s);
  const int32_t ne = NearestWayPoints(end, e);
  startindex = -1;
  endindex = -1;
  float best = Mathf::MaxValue;
  for (int32_t i = 0; i < ns; ++i) {
    for (int32_t j = 0; j < ne; ++j) {
      if (s[i] < 0 || e[j] < 0 || s[i] == e[j]) continue;
      const float d = GetWayPointDistance(std::min(s[i], e[j]), std::max(s[i], e[j]));
      if (d < best) {
        best = d;
        startindex = s[i];
        endindex = e[j];
      }
    }
  }
}

int32_t SceneData::FindWayPoint(Vector2 pos) const {
  int32_t best = -1;
  float bestDistance = Mathf::MaxValue;
  for (std::size_t k = 0; k < WayPoints.size(); ++k) {
    const float d = (WayPoints[k] - pos).sqrMagnitude();
    // The first distance that is not NaN is always taken, and later ones must be strictly smaller,
    // so equal distances keep the lower id.
    if (best < 0 ? d == d : d < bestDistance) {
      best = static_cast<int32_t>(k);
      bestDistance = d;
    }
  }
  return best;
}

void SceneData::SetMoveLine(const std::vector<Vector2>&, int32_t) const {
  // Debug drawing of a route; the headless client draws nothing.
}
