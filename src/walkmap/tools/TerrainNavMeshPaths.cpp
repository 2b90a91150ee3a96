// The baker's path stage: the way-point pair table on worker threads, and the triangle-level path
// tools the editors use.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/log/Log.h"
#include "walkmap/tools/TerrainNavMesh.h"

using engine::Vector2;

// The workers run on this object and use its members, so they are joined before any member is
// destroyed. Destroying a std::thread that is still joinable would also end the program.
TerrainNavMesh::~TerrainNavMesh() { WaitPath(); }

// Stores the link in both directions with one length, so the search can walk it either way. The
// stored pointers are addresses of the two way points, which therefore must not move afterwards.
void TerrainNavMesh::WayPoint::Link(WayPoint& other) {
  const float d = (Position - other.Position).magnitude();
  OtherPoints.push_back(&other);
  OtherLength.push_back(d);
  other.OtherPoints.push_back(this);
  other.OtherLength.push_back(d);
}

// The line returned belongs to this triangle, not to t, so its two ends come in this triangle's
// order. Null when the two do not touch; the test for a negative neighbour keeps an open border
// from matching.
const TerrainNavMesh::Line* TerrainNavMesh::Triangle::GetLinkLine(const Triangle& t) const {
  for (int k = 0; k < 3; ++k)
    if (otherTri[k] >= 0 && otherTri[k] == t.Id) return &line[k];
  return nullptr;
}

TerrainNavMesh::PointLineType TerrainNavMesh::LineLeftRight(Vector2 start, Vector2 end, Vector2 point) {
  return SceneData::LineLeftRight(start, end, point);
}

// ---------------------------------------------------------------- the way-point pair table

std::vector<std::pair<int32_t, int32_t>> TerrainNavMesh::PathSlices(int32_t n, int32_t workers) {
  if (workers == PathWorkers) {
    // The makers' cut. Below four pairs the second and fourth slices overlap; a pair searched
    // twice gives the same result both times.
    const int32_t q = n / 4;
    // Ten pairs give q = 2 and the slices 0-2, 2-5, 5-6 and 6-10; the last one takes the
    // remainder. Three pairs give 0-0, 0-1, 1-0 and 0-3, where the backward slice runs no step.
    return {{0, q}, {q, n / 2}, {n / 2, 3 * q}, {3 * q, n}};
  }
  std::vector<std::pair<int32_t, int32_t>> slices;
  // A worker count of zero or less becomes one slice. The 64-bit type keeps n * i from
  // overflowing; ten pairs on three workers are cut into 0-3, 3-6 and 6-10.
  const int64_t k = std::max(workers, 1);
  for (int64_t i = 0; i < k; ++i)
    slices.emplace_back(static_cast<int32_t>(n * i / k), static_cast<int32_t>(n * (i + 1) / k));
  return slices;
}

// Prepares all shared tables first and starts the threads last, then returns while they still run.
// The caller has to keep data alive and leave it alone until IsPathTheadEnd is true or WaitPath
// has returned.
void TerrainNavMesh::CreatePath(SceneData& data, int32_t workers) {
  // Workers of an earlier call may still be reading the way points and pairs that are rebuilt
  // below.
  WaitPath();
  sceneData = &data;
  wayPoints.clear();
  const std::size_t w = data.WayPoints.size();
  if (w > 0xFFFF)
    engine::LogError("TerrainNavMesh.CreatePath: " + std::to_string(w) + " way points, more than a walk map holds; the first 65535 are used");
  // Indices are kept as uint16_t, so the highest one in use is 65534.
  const std::size_t count = std::min<std::size_t>(w, 0xFFFF);
  // Link stores addresses of the elements, so the vector gets its full size now; growing later
  // would leave those pointers dangling.
  wayPoints.reserve(count);
  for (std::size_t i = 0; i < count; ++i) wayPoints.emplace_back(data.WayPoints[i], static_cast<uint16_t>(i));
  for (const auto& [a, b] : data.WayLines) {
    if (a >= count || b >= count) {
      engine::LogError("TerrainNavMesh.CreatePath: way link " + std::to_string(a) + "-" + std::to_string(b) +
                       " names a missing way point; skipped");
      continue;
    }
    wayPoints[a].Link(wayPoints[b]);
  }

  // Every pair a < b once, ordered by a, then b.
  pathPairs.clear();
  // Four way points give 4 * 3 / 2 = 6 pairs, from (0, 1) to (2, 3).
  pathPairs.reserve(count * (count > 0 ? count - 1 : 0) / 2);
  for (std::size_t a = 0; a < count; ++a)
    for (std::size_t b = a + 1; b < count; ++b) pathPairs.emplace_back(static_cast<uint16_t>(a), static_cast<uint16_t>(b));

  data.WayPointDatas.Clear();
  // Sized before the threads start, because they write by index and never grow it.
  data.WayPointPathLength.assign(pathPairs.size(), 0);

  // Even 65535 way points make 2147385345 pairs, which still fits int32_t.
  const auto slices = PathSlices(static_cast<int32_t>(pathPairs.size()), workers);
  // With one slot per slice, a worker appends to its own list without a lock.
  pathResults.assign(slices.size(), {});
  pathEnded = false;
  // Set before the first thread starts, so that a quick worker cannot find a wrong count and merge
  // too early or not at all.
  pathRunning = static_cast<int32_t>(slices.size());
  pathThreads.clear();
  for (std::size_t k = 0; k < slices.size(); ++k)
    pathThreads.emplace_back(&TerrainNavMesh::FindPathThread, this, k, slices[k].first, slices[k].second);
}

// The acquire load pairs with the release store at the end of FindPathThread: a caller that reads
// true also sees the merged routes.
bool TerrainNavMesh::IsPathTheadEnd() const { return pathEnded.load(std::memory_order_acquire); }

// Clearing the list makes a second call harmless. A worker must not call this, since a thread
// cannot join itself.
void TerrainNavMesh::WaitPath() {
  for (std::thread& t : pathThreads)
    if (t.joinable()) t.join();
  pathThreads.clear();
}

// Cuts every leg to whole tenths before adding, so two legs of 1.26 give 12 + 12 = 24 and not 25.
// A route of one way point, or an empty one, has length 0.
uint32_t TerrainNavMesh::RouteTenths(const std::vector<uint16_t>& route, const std::vector<Vector2>& positions) {
  uint32_t tenths = 0;
  for (std::size_t k = 1; k < route.size(); ++k)
    tenths += static_cast<uint32_t>(10 * (positions[route[k - 1]] - positions[route[k]]).magnitude());
  return tenths;
}

void TerrainNavMesh::FindPathThread(std::size_t slot, int32_t start, int32_t end) {
  // Private to this worker, which lets several threads run the const search over the same way
  // points.
  WayPointScratch scratch;
  std::vector<std::pair<std::string, std::vector<uint16_t>>>& results = pathResults[slot];
  const std::vector<Vector2>& positions = sceneData->WayPoints;
  for (int32_t k = start; k < end; ++k) {
    const auto [a, b] = pathPairs[static_cast<std::size_t>(k)];
    std::vector<uint16_t> route = FindPathWayPoint(a, b, scratch);
    // Stays 0 when no route is found, so a length of 0 can mean a failed search.
    uint16_t stored = 0;
    if (route.empty()) {
      engine::LogError("路点寻路失败:" + std::to_string(a) + "," + std::to_string(b));
    } else {
      const uint32_t tenths = RouteTenths(route, positions);
      if (tenths > MaxPathLength)
        engine::LogError("路点寻路长度过大:" + std::to_string(a) + "," + std::to_string(b));
      // Capped before it is narrowed to 16 bits. Only the length is capped; the route itself is
      // kept whole.
      stored = static_cast<uint16_t>(std::min<uint32_t>(tenths, MaxPathLength));
    }
    const int32_t index = sceneData->GetWayPointDistanceIndex(a, b);
    {
      std::lock_guard lock(lengthLock);
      if (index >= 0 && static_cast<std::size_t>(index) < sceneData->WayPointPathLength.size())
        sceneData->WayPointPathLength[static_cast<std::size_t>(index)] = stored;
    }
    // A failed pair is passed on too, with an empty route.
    results.emplace_back(PairKey(a, b), std::move(route));
  }
  // The last worker to finish merges every slot, in slice order.
  if (pathRunning.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  {
    std::lock_guard lock(routeLock);
    // A fixed order gives the same sequence of entries whichever worker happens to finish last.
    for (auto& slotResults : pathResults) {
      for (auto& [key, route] : slotResults) sceneData->WayPointDatas.Set(key, std::move(route));
      slotResults.clear();
      slotResults.shrink_to_fit();
    }
  }
  // Raised only after the merge, so nobody polling the flag sees a half-filled table.
  pathEnded.store(true, std::memory_order_release);
}

// A* over the way links, with the straight distance to the goal as H. The route includes both
// ends; it is empty for an index out of range or an unreachable end, and holds one point when
// start equals end.
std::vector<uint16_t> TerrainNavMesh::FindPathWayPoint(uint16_t start, uint16_t end, WayPointScratch& s) const {
  const std::size_t w = wayPoints.size();
  std::vector<uint16_t> route;
  if (start >= w || end >= w) return route;
  // The arrays are rebuilt only when the number of way points differs, so later searches of a
  // worker allocate little.
  if (s.data.size() != w) {
    s.data.assign(w, {});
    s.seen.assign(w, 0);
    s.closed.assign(w, 0);
    s.open.assign(w, 0);
    s.stamp = 0;
  }
  // A mark counts only if it equals the current stamp, so raising the stamp voids the marks of the
  // last search without clearing the arrays.
  const uint32_t stamp = ++s.stamp;
  s.openList.clear();
  s.openList.push_back(start);
  s.data[start] = {};
  s.seen[start] = s.open[start] = stamp;
  const Vector2 goal = wayPoints[end].Position;

  while (!s.openList.empty()) {
    // One bubble pass brings the lowest G + H to the end; of equal ones the later stays last.
    for (std::size_t i = 0; i + 1 < s.openList.size(); ++i) {
      // Sums of 5, 3 and 4 become 5, 4 and 3, and the 3 is popped. Only the last place is sure to
      // be right, so the pass is repeated for every step.
      const WayPointData& x = s.data[s.openList[i]];
      const WayPointData& y = s.data[s.openList[i + 1]];
      if (x.G + x.H < y.G + y.H) std::swap(s.openList[i], s.openList[i + 1]);
    }
    const uint16_t cur = s.openList.back();
    s.openList.pop_back();
    // Stamps start at 1, so 0 never reads as open.
    s.open[cur] = 0;
    s.closed[cur] = stamp;
    if (cur == end) {
      // Follows the parents from the end back to the start, then turns the list round. The start
      // is recognised by its index; its own Parent is not followed.
      for (const WayPoint* p = &wayPoints[cur];; p = s.data[p->Index].Parent) {
        route.push_back(p->Index);
        if (p->Index == start) break;
      }
      std::reverse(route.begin(), route.end());
      return route;
    }
    const WayPoint& c = wayPoints[cur];
    const float g = s.data[cur].G;
    for (std::size_t i = 0; i < c.OtherPoints.size(); ++i) {
      const WayPoint* n = c.OtherPoints[i];
      // Closed points are not opened again: links are as long as the straight line between their
      // ends, so H never overestimates and a closed point already has its shortest G.
      if (!n || s.closed[n->Index] == stamp) continue;
      WayPointData& nd = s.data[n->Index];
      const float through = g + c.OtherLength[i];
      if (s.open[n->Index] != stamp) {
        s.openList.push_back(n->Index);
        s.open[n->Index] = s.seen[n->Index] = stamp;
        nd = {through, (n->Position - goal).magnitude(), &c};
      } else if (nd.G > through) {
        // A shorter way to an open point changes only G and Parent, as H depends on position
        // alone.
        nd.Parent = &c;
        nd.G = through;
      }
    }
  }
  // The open list ran dry, so no chain of links joins the two points.
  return route;
}

// ---------------------------------------------------------------- triangle paths

namespace {

// A crossed edge's ends, each moved by radius towards the other end.
Vector2 EndA(const TerrainNavMesh::Line& l, float radius) { return l.vertex[0]->pos + radius * l.normal[0]; }
Vector2 EndB(const TerrainNavMesh::Line& l, float radius) { return l.vertex[1]->pos + radius * l.normal[1]; }

}  // namespace

// A* from triangle to triangle, then four corner paths, one for each pairing of an end of the
// first crossed line with an end of the last. tri receives the triangles from start to end and
// pathline the lines between them. Found stays false for equal or out-of-range ids and for an
// unreachable end.
TerrainNavMesh::Path TerrainNavMesh::FindPath(int32_t startId, int32_t endId, std::vector<const Triangle*>& tri,
                                              std::vector<const Line*>& pathline) const {
  Path path;
  tri.clear();
  pathline.clear();
  const auto n = static_cast<int32_t>(triangles.size());
  if (startId < 0 || endId < 0 || startId >= n || endId >= n || startId == endId) return path;

  struct TriangleData {
    float G = 0, H = 0;
    int32_t Parent = -1;
    bool Open = false, Closed = false;
  };
  std::vector<TriangleData> data(triangles.size());
  std::vector<int32_t> open{startId};  // enumeration order: joining order
  data[static_cast<std::size_t>(startId)].Open = true;
  const Triangle& e = triangles[static_cast<std::size_t>(endId)];

  while (!open.empty()) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < open.size(); ++k) {
      const TriangleData& a = data[static_cast<std::size_t>(open[k])];
      const TriangleData& b = data[static_cast<std::size_t>(open[best])];
      // The strict comparison lets the triangle that joined first win a tie.
      if (a.G + a.H < b.G + b.H) best = k;
    }
    const int32_t cur = open[best];
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
    TriangleData& cd = data[static_cast<std::size_t>(cur)];
    cd.Open = false;
    cd.Closed = true;
    if (cur == endId) {
      // The start keeps Parent -1, which ends the walk; inserting at the front gives start-to-end
      // order.
      for (int32_t t = endId; t >= 0; t = data[static_cast<std::size_t>(t)].Parent)
        tri.insert(tri.begin(), &triangles[static_cast<std::size_t>(t)]);
      // Three triangles give two lines. The earlier triangle is asked each time, so the ends are
      // ordered as seen from the side being left.
      for (std::size_t k = 1; k < tri.size(); ++k) pathline.push_back(tri[k - 1]->GetLinkLine(*tri[k]));
      // Returns with Found false, although tri and pathline are already filled.
      if (pathline.empty() || !pathline.front() || !pathline.back()) return path;
      const Vector2 a[2] = {EndA(*pathline.front(), MonsterBody), EndB(*pathline.front(), MonsterBody)};
      const Vector2 b[2] = {EndA(*pathline.back(), MonsterBody), EndB(*pathline.back(), MonsterBody)};
      for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
          std::vector<Vector2>& list = path.list[i][j];
          list.push_back(a[i]);
          // FindCorner appends only the turns between, so both end points are added here.
          FindCorner(a[i], b[j], pathline, 0, list, MonsterBody);
          list.push_back(b[j]);
        }
      }
      path.Found = true;
      return path;
    }
    const Triangle& c = triangles[static_cast<std::size_t>(cur)];
    for (int k = 0; k < 3; ++k) {
      const int32_t nb = c.otherTri[k];
      if (nb < 0 || nb >= n) continue;
      TriangleData& nd = data[static_cast<std::size_t>(nb)];
      if (nd.Closed) continue;
      const float through = cd.G + c.OtherLength[k];
      if (nd.Open) {
        if (nd.G > through) {
          nd.Parent = cur;
          nd.G = through;
        }
        continue;
      }
      const Triangle& t = triangles[static_cast<std::size_t>(nb)];
      // H is the x difference plus the y difference of the centres: 7 for centres 3 and 4 apart.
      nd = {through, std::fabs(t.center.x - e.center.x) + std::fabs(t.center.y - e.center.y), cur, true, false};
      open.push_back(nb);
    }
  }
  return path;
}

// Narrows a funnel seen from cur, with the A ends as its left side and the B ends as its right,
// and appends a side's point wherever the way must bend round it. Neither the first cur nor end is
// appended.
void TerrainNavMesh::FindCorner(Vector2 cur, Vector2 end, const std::vector<const Line*>& lines, std::size_t index,
                                std::vector<Vector2>& list, float radius) {
  // Each corner starts a new funnel further along the lines, so the walk ends after at most one
  // corner per line.
  while (index < lines.size()) {
    Vector2 a = EndA(*lines[index], radius), b = EndB(*lines[index], radius);
    // The line each side was last taken from; after a turn the next funnel begins one line beyond
    // it.
    std::size_t ia = index, ib = index;
    bool turned = false;
    for (std::size_t k = index + 1; k < lines.size() && !turned; ++k) {
      const Vector2 nA = EndA(*lines[k], radius), nB = EndB(*lines[k], radius);
      // The next right end lies left of the left side, so the opening has closed and the way turns
      // at a.
      if (LineLeftRight(cur, a, nB) == PointLineType::Left) {
        list.push_back(a);
        cur = a;
        index = ia + 1;
        turned = true;
      } else if (LineLeftRight(cur, b, nA) == PointLineType::Right) {
        list.push_back(b);
        cur = b;
        index = ib + 1;
        turned = true;
      } else {
        // A side moves only when the new end does not widen the funnel; otherwise the tighter one
        // stays, with its line index.
        const bool narrowA = LineLeftRight(cur, a, nA) != PointLineType::Left;
        const bool narrowB = LineLeftRight(cur, b, nB) != PointLineType::Right;
        if (narrowA) a = nA, ia = k;
        if (narrowB) b = nB, ib = k;
      }
    }
    if (turned) continue;
    // All lines fit in one funnel, so end itself is now tested against both sides. If the corner
    // came from the last line, index reaches lines.size() and the walk stops.
    if (LineLeftRight(cur, a, end) == PointLineType::Left) {
      list.push_back(a);
      cur = a;
      index = ia + 1;
    } else if (LineLeftRight(cur, b, end) == PointLineType::Right) {
      list.push_back(b);
      cur = b;
      index = ib + 1;
    } else {
      return;  // end is seen from cur
    }
  }
}

// Keeps the order and number of points. The new ones are built from the shifted position alone, so
// the old normals are not copied.
std::vector<TerrainNavMesh::Point> TerrainNavMesh::SetPathMonsterBody(const std::vector<Point>& list, Vector2, Vector2) {
  std::vector<Point> out;
  out.reserve(list.size());
  for (const Point& p : list) out.emplace_back(p.pos + MonsterBody * p.normal);
  return out;
}

// The result is keyed by triangle id and includes t itself: a maxlayer of 0 gives only t, a
// negative one nothing.
std::map<int32_t, const TerrainNavMesh::Triangle*> TerrainNavMesh::NearTriangles(const Triangle& t, int32_t maxlayer) const {
  std::map<int32_t, const Triangle*> out;
  NearTriangles(t, 0, maxlayer, out);
  return out;
}

void TerrainNavMesh::NearTriangles(const Triangle& t, int32_t layer, int32_t maxlayer,
                                   std::map<int32_t, const Triangle*>& out) const {
  if (layer > maxlayer) return;
  out[t.Id] = &t;
  for (int k = 0; k < 3; ++k) {
    const int32_t nb = t.otherTri[k];
    // Borders and lines that cannot be crossed stop the spread, and the test on out keeps the
    // recursion from going round in circles.
    if (nb < 0 || static_cast<std::size_t>(nb) >= triangles.size() || !t.line[k].CanMove || out.contains(nb)) continue;
    NearTriangles(triangles[static_cast<std::size_t>(nb)], layer + 1, maxlayer, out);
  }
}
