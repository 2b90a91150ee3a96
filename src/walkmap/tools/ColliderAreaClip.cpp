#include "walkmap/tools/ColliderAreaClip.h"

#include <deque>
#include <vector>

#include "core/MyMath.h"
#include "engine/log/Log.h"

namespace ColliderAreaClip {

using engine::Vector2;
using AreaType = SceneData::AreaTypeEnum;

namespace {

// A walk that has not come back to its start after this many nodes follows a broken ring.
constexpr std::size_t kMaxWalk = 10001;

// A closed ring of nodes, one per corner, linked through `next`; returns the node of corner 0.
// Reversed rings run P[n-1] -> ... -> P[0] -> P[n-1].
LinkPoint* BuildRing(std::deque<LinkPoint>& pool, const std::vector<Vector2>& corners, LinkPoint* LinkPoint::*next,
                     bool reversed) {
  const std::size_t n = corners.size();
  std::vector<LinkPoint*> nodes;
  nodes.reserve(n);
  for (const Vector2& p : corners) nodes.push_back(&pool.emplace_back(p));
  for (std::size_t k = 0; k < n; ++k) {
    if (reversed)
      nodes[k]->*next = nodes[(k + n - 1) % n];
    else
      nodes[k]->*next = nodes[(k + 1) % n];
  }
  return nodes[0];
}

}  // namespace

bool GetOrder(const Area& area) {
  const std::vector<Vector2>& p = area.Points;
  const std::size_t n = p.size();
  if (n < 3) return false;
  std::size_t i = 0;
  for (std::size_t k = 1; k < n; ++k)
    if (p[k].x > p[i].x) i = k;
  const Vector2 prev = p[(i + n - 1) % n];
  const Vector2 next = p[(i + 1) % n];
  return MyMath::Cross(p[i] - prev, next - p[i]) > 0;
}

int32_t GetAreaCollisionType(const Area& area, const Area& other) {
  if (other.AreaType == AreaType::Move || other.AreaType == AreaType::Door || other.AreaType == AreaType::MultiLayer)
    return 2;
  const std::vector<Vector2>& p = area.Points;
  const std::vector<Vector2>& q = other.Points;
  Vector2 hit;
  for (std::size_t k = 0; k < p.size(); ++k)
    for (std::size_t j = 0; j < q.size(); ++j)
      if (MyMath::LineCrossLinePoint(p[k], p[(k + 1) % p.size()], q[j], q[(j + 1) % q.size()], hit)) return 1;
  if ((!q.empty() && area.IsPointInArea(q[0])) || (!p.empty() && other.IsPointInArea(p[0]))) return 2;
  return 0;
}

bool ClipArea(Area& area, Area& other, bool normal) {
  const std::size_t n = area.Points.size();
  const std::size_t m = other.Points.size();
  if (n < 2 || m < 2) return false;

  // Rings wind alike for an overlap (flag) and oppositely for a difference.
  const bool flag = normal ? other.AreaType == AreaType::Move : other.AreaType != AreaType::Move;
  const bool reversed = flag != (GetOrder(area) == GetOrder(other));
  std::deque<LinkPoint> pool;
  LinkPoint* const sStart = BuildRing(pool, area.Points, &LinkPoint::NextThis, reversed);
  LinkPoint* const oStart = BuildRing(pool, other.Points, &LinkPoint::NextOther, false);

  // Crossings, inserted on both rings. Each S edge is scanned against ring O as split so far;
  // a second crossing on one S edge takes the first one's place on ring S.
  bool first = true, nextIn = true;
  int count = 0;
  LinkPoint* e = sStart;
  for (std::size_t k = 0; k < n; ++k) {
    LinkPoint* const eNext = e->NextThis;
    LinkPoint* d = oStart;
    for (;;) {
      LinkPoint* const dNext = d->NextOther;
      Vector2 p;
      if (MyMath::LineCrossLinePoint(e->Pos, eNext->Pos, d->Pos, dNext->Pos, p)) {
        LinkPoint& x = pool.emplace_back(p);
        x.IsInsertPoint = true;
        e->NextThis = &x;
        x.NextThis = eNext;
        d->NextOther = &x;
        x.NextOther = dNext;
        x.IsInPoint = first ? !other.IsPointInArea(e->Pos) : nextIn;
        nextIn = !x.IsInPoint;
        first = false;
        ++count;
      }
      if (dNext == oStart) break;
      d = dNext;
    }
    e = eNext;
  }
  if (count == 0) return false;

  // The walk starts at the first node of ring S that lies inside `other` (overlap) or outside it
  // (difference); one lap at most.
  const auto qualifies = [&](const LinkPoint* node) { return other.IsPointInArea(node->Pos) == flag; };
  LinkPoint* start = sStart;
  std::size_t lap = 0;
  while (!qualifies(start)) {
    start = start->NextThis;
    if (start == sStart || ++lap > pool.size()) {
      engine::LogWarning("ColliderAreaClip: no corner of the clipped area lies on the kept side; both areas stay");
      return false;
    }
  }

  std::vector<Vector2> walked;
  const LinkPoint* f = start;
  do {
    const LinkPoint* next = f->IsInsertPoint ? (f->IsInPoint == flag ? f->NextThis : f->NextOther)
                                             : (f->NextThis ? f->NextThis : f->NextOther);
    if (!next || walked.size() >= kMaxWalk) {
      engine::LogWarning("ColliderAreaClip: the clip's rings do not lead back to their start; both areas stay");
      return false;
    }
    walked.push_back(next->Pos);
    f = next;
  } while (f != start);

  area.Points = std::move(walked);
  area.SetAABB();
  std::vector<Vector2> ring;
  const LinkPoint* o = oStart;
  do {
    ring.push_back(o->Pos);
    o = o->NextOther;
  } while (o != oStart);
  other.Points = std::move(ring);
  other.SetAABB();
  return true;
}

void ClipJumpArea(SceneData& data, std::size_t index, bool normal) {
  if (index >= data.MoveAreaData.size()) return;
  for (std::size_t k = 0; k < data.MoveAreaData.size(); ++k) {
    Area& other = data.MoveAreaData[k];
    const bool clips = other.AreaType == AreaType::Move || other.AreaType == AreaType::CannotMove ||
                       other.AreaType == AreaType::FlyOnly;
    Area& area = data.MoveAreaData[index];
    if (!clips || k == index || area.Points.size() <= 1 || other.Points.size() <= 1) continue;
    ClipArea(area, other, normal);
  }
}

}  // namespace ColliderAreaClip
