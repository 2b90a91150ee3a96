/*
 * Works out where a move ends against the map's collider lines and rising ground. RayCastAll takes
 * candidate line ids from the tree, lets each line decide by area type and geometry whether it
 * blocks, and keeps the nearest hit; MovePostion backs that hit off by the mover's radius. The
 * client and server methods first look up the triangles under both ends, which decide whether a
 * move is refused, accepted as it is or tested. The jump and door helpers at the end walk the
 * lines of one area instead of the tree.
 */
#include "engine/math/Mathf.h"
#include "walkmap/SceneData.h"
#include "walkmap/WalkGeometry.h"

using engine::Mathf;
using engine::Vector2;
using WalkGeometry::Unit;
using AreaType = SceneData::AreaTypeEnum;

bool SceneData::TerrainColliderLine::RayCast(Vector2 start, Vector2 end, ColliderHit* hit, const DoorTable* door,
                                             bool jump, bool isdoor) const {
  if (AreaType == AreaType::MultiLayer) return false;
  if (AreaType == AreaType::Jump && !jump) return false;
  if (AreaType == AreaType::Door) {
    // A door line blocks when the caller asks for doors and the table does not hold true for
    // DoorId, so a null table or a missing id counts as a closed door.
    if (!isdoor) return false;
    if (door) {
      const auto it = door->find(DoorId);
      if (it != door->end() && it->second) return false;
    }
  }
  if (!AABB.InAABB(start, end)) return false;
  Vector2 p;
  if (!WalkGeometry::LineCrossLinePoint(start, end, vertex[0], vertex[1], p)) return false;
  if (hit) {
    hit->Point = p;
    hit->Edge = Normal;
    hit->AreaIndex = AreaIndex;
  }
  return true;
}

bool SceneData::RayCastAll(Vector2 start, Vector2 end, ColliderHit& hit, const DoorTable* openedDoor, bool jump,
                           bool door) {
  if (Tree.empty()) return false;
  float best = Mathf::MaxValue;
  bool any = false;
  for (int32_t id : GetLineRoot(start, end)) {
    const TerrainColliderLine* line = LineData.Find(id);
    if (!line) continue;
    ColliderHit scratch;
    if (!line->RayCast(start, end, &scratch, openedDoor, jump, door)) continue;
    any = true;
    // The loop cannot stop at the first hit, because a later id may be nearer: hits 5 and then 3
    // units away give 25 and 9, and the second replaces the first.
    const float d = (scratch.Point - start).sqrMagnitude();
    if (d < best) {
      hit = scratch;
      best = d;
    }
  }
  return any;
}

bool SceneData::IsRayCastAll(Vector2 start, Vector2 end, bool jump) {
  // Whether RayCastAll would hit anything: the first blocking line answers, so no nearest hit is
  // kept and no candidate list is built (repeated ids would only answer the same again).
  if (Tree.empty()) return false;
  for (int32_t id : Tree[static_cast<std::size_t>(CommonNode(start, end))].Lines) {
    const TerrainColliderLine* line = LineData.Find(id);
    if (line && line->RayCast(start, end, nullptr, nullptr, jump, false)) return true;
  }
  return false;
}

bool SceneData::Near(Vector2 l1, Vector2 l2, Vector2 p1, Vector2 p2) {
  // These are squared lengths, so 0.01 means closer than 0.1 units. All four pairings are tested
  // because the two segments may run in opposite directions.
  return (l1 - p1).sqrMagnitude() < 0.01f || (l2 - p2).sqrMagnitude() < 0.01f || (l1 - p2).sqrMagnitude() < 0.01f ||
         (l2 - p1).sqrMagnitude() < 0.01f;
}

bool SceneData::IsRayCastAllHitLine(Vector2 start, Vector2 end, bool jump) {
  if (Tree.empty()) return false;
  for (int32_t id : GetLineRoot(start, end)) {
    const TerrainColliderLine* line = LineData.Find(id);
    if (!line) continue;
    // A segment that starts or ends at a line's own corner touches that line without passing
    // through it, so such hits do not count.
    if (line->RayCast(start, end, nullptr, nullptr, jump, false) && !Near(line->vertex[0], line->vertex[1], start, end))
      return true;
  }
  return false;
}

// The ray runs r beyond end, so a wall just behind the target also stops the move. From (0,0) to
// (10,0) with r 0.5 and a wall at x = 10.2, the ray reaches 10.5, hits at 10.2 and the move ends
// at 9.7. Jump lines do not block here; closed doors do.
Vector2 SceneData::MovePostion(Vector2 start, Vector2 end, float r, const DoorTable* door) {
  const Vector2 e = Unit(end - start) * r;
  ColliderHit hit;
  if (RayCastAll(start, end + e, hit, door, false, true)) return hit.Point - e;
  return end;
}

bool SceneData::MovePositionNormal(Vector2 start, Vector2 end, ColliderHit& hit, float r, const DoorTable* door) {
  const Vector2 e = Unit(end - start) * r;
  ColliderHit found;
  if (!RayCastAll(start, end + e, found, door, false, true)) return false;
  hit = found;
  hit.Point = found.Point - e;
  return true;
}

Vector2 SceneData::MovePositionClient(Vector2 start, Vector2 end, float r, const DoorTable* door) {
  const uint16_t a = GetTriangle(start);
  const uint16_t b = GetTriangle(end);
  if (a == NoTriangle) return start;
  // Tested before the multi-layer check, so a move that leaves the mesh is cast against the lines
  // even when it starts in a multi-layer cell.
  if (b == NoTriangle || Triangles[b].AreaType == AreaType::FlyOnly) return MovePostion(start, end, r, door);
  if (GetIsMultiLayer(start) || GetIsMultiLayer(end)) return end;
  const AreaType ta = Triangles[a].AreaType;
  if (ta == AreaType::CannotMove || ta == AreaType::FlyOnly) return end;
  return MovePostion(start, end, r, door);
}

// Makes the same choices as MovePositionClient but reports whether the move is blocked. A start
// off the mesh returns true with hit unwritten, so true alone does not mean that hit holds a
// point.
bool SceneData::MovePositionHit(Vector2 start, Vector2 end, ColliderHit& hit, float r, const DoorTable* door) {
  const uint16_t a = GetTriangle(start);
  const uint16_t b = GetTriangle(end);
  if (a == NoTriangle) return true;
  if (b == NoTriangle || Triangles[b].AreaType == AreaType::FlyOnly) return MovePositionNormal(start, end, hit, r, door);
  if (GetIsMultiLayer(start) || GetIsMultiLayer(end)) return false;
  const AreaType ta = Triangles[a].AreaType;
  if (ta == AreaType::CannotMove || ta == AreaType::FlyOnly) return false;
  return MovePositionNormal(start, end, hit, r, door);
}

namespace {
// Samples every 0.5 units along a move; bounded so that a far-off end cannot spin the loop.
int32_t SampleCount(Vector2 start, Vector2 end) {
  constexpr float kMaxSamples = 1000000;
  // A length of 3.2 gives floor(6.4) + 1 = 7 samples, the last one at 3.5, just past the end.
  const float n = Mathf::Floor(2 * WalkGeometry::Length(end - start)) + 1;
  // The negated comparison also sends a NaN length to the cap, so it never reaches the integer
  // cast.
  if (!(n < kMaxSamples)) return static_cast<int32_t>(kMaxSamples);
  return static_cast<int32_t>(n);
}
}  // namespace

// Finds two limits, m from the collider lines and e2 from the ground heights, and returns the one
// nearer to start; m wins a tie.
Vector2 SceneData::MovePositionServer(Vector2 start, Vector2 end, float r, const DoorTable* door, bool ignoreMulity) {
  const uint16_t a = GetTriangle(start);
  const uint16_t b = GetTriangle(end);
  if (a == NoTriangle) return start;
  if (b == NoTriangle) return MovePostion(start, end, r, door);
  if (ignoreMulity && (GetIsMultiLayer(start) || GetIsMultiLayer(end))) return end;
  const AreaType ta = Triangles[a].AreaType;
  const AreaType tb = Triangles[b].AreaType;
  Vector2 m = end;
  if (ta == AreaType::Move || ta == AreaType::Jump) m = MovePostion(start, end, r, door);
  Vector2 e2 = end;
  if (tb == AreaType::Jump || ta == AreaType::CannotMove || ta == AreaType::Jump || ta == AreaType::FlyOnly) {
    const float h0 = GetHeight(start);
    const Vector2 dir = Unit(end - start);
    const int32_t n = SampleCount(start, end);
    float prev = h0;
    for (int32_t i = 1; i <= n; ++i) {
      const Vector2 p = start + dir * static_cast<float>(i) * 0.5f;
      const float h = GetHeight(p);
      // Ground stops the move when it is more than 2 above the start, or above the start and more
      // than MoveOffset higher than the previous sample. If the eighth sample stops it, 4 units
      // out, with r 0.5, e2 lies 1.5 back, at 2.5.
      if (h > h0 + 2 || (h > h0 && h > prev + MoveOffset)) {
        e2 = p - dir * (r + 1);
        break;
      }
      prev = h;
    }
  }
  return (e2 - start).sqrMagnitude() < (m - start).sqrMagnitude() ? e2 : m;
}

Vector2 SceneData::JumpPositionServer(Vector2 start, Vector2 end, float starth, float r, const DoorTable* door) {
  const uint16_t a = GetTriangle(start);
  const uint16_t b = GetTriangle(end);
  if (a == NoTriangle) return start;
  if (b == NoTriangle) return MovePostion(start, end, r, door);
  if (GetIsMultiLayer(start) || GetIsMultiLayer(end)) return end;
  const AreaType ta = Triangles[a].AreaType;
  const AreaType tb = Triangles[b].AreaType;
  if (ta == AreaType::Move) {
    const Vector2 m = MovePostion(start, end, r, door);
    // MovePostion hands back end itself when nothing is hit, so exact comparison is enough to tell
    // that the line test passed.
    if (m.x != end.x || m.y != end.y) return m;
    if (tb == AreaType::Move) return end;
  }
  const Vector2 dir = Unit(end - start);
  const int32_t n = SampleCount(start, end);
  for (int32_t i = 1; i <= n; ++i) {
    const Vector2 p = start + dir * static_cast<float>(i) * 0.5f;
    // The limit is relative to the caller's starth, not to the ground under start: with starth 5,
    // ground at 8 is cleared and anything higher stops the jump.
    if (GetHeight(p) > starth + 3) return p - dir * (r + 1);
  }
  return end;
}

Vector2 SceneData::MovePositionEditor(Vector2 start, Vector2 end) { return MovePostion(start, end, 0.5f, nullptr); }

bool SceneData::IsPosOutRange(Vector2 start, Vector2 end) {
  if (Tree.empty()) return false;
  bool crossed = false;
  for (int32_t id : GetLineRoot(start, end)) {
    const TerrainColliderLine* line = LineData.Find(id);
    if (!line || line->AreaType != AreaType::Move) continue;
    if (line->RayCast(start, end, nullptr, nullptr, false, false)) {
      crossed = true;
      break;
    }
  }
  return (GetTriangle(start) != NoTriangle && crossed) || GetTriangle(end) == NoTriangle;
}

// A miss returns (0,0), which cannot be told from a real point there; the overload with the bool
// result can tell them apart.
Vector2 SceneData::RayCastJumpArea(const TerrainColliderArea* area, Vector2 start, Vector2 dir) const {
  Vector2 hit(0, 0);
  RayCastJumpArea(area, start, dir, hit);
  return hit;
}

bool SceneData::RayCastJumpArea(const TerrainColliderArea* area, Vector2 start, Vector2 dir, Vector2& hit) const {
  if (!area) return false;
  const Vector2 far = start + dir * 1000.0f;
  float bestDistance = Mathf::MaxValue;
  bool any = false;
  for (int32_t id : area->Lines) {
    const TerrainColliderLine* line = LineData.Find(id);
    if (!line || !line->AABB.InAABB(start, far)) continue;
    Vector2 p;
    if (!WalkGeometry::LineCrossLinePoint(start, far, line->vertex[0], line->vertex[1], p)) continue;
    // The exit point lies two lengths of dir past the crossing. Every candidate is pushed equally
    // along the same ray, so ranking the pushed points also ranks the crossings.
    const Vector2 candidate = p + dir * 2.0f;
    const float d = (candidate - start).sqrMagnitude();
    if (!any || d < bestDistance) {
      hit = candidate;
      bestDistance = d;
      any = true;
    }
  }
  return any;
}

Vector2 SceneData::CloseDoor(int32_t door, Vector2 pos) const {
  const TerrainColliderArea* area = nullptr;
  for (const TerrainColliderArea& a : MoveAreaData) {
    if (a.AreaType == AreaType::Door && a.AreaParam == door) {
      area = &a;
      break;
    }
  }
  if (!area || !area->IsPointInArea(pos)) return pos;
  // Out across the longest side (the first of equals): a door zone's long sides face the rooms it joins.
  const TerrainColliderLine* chosen = nullptr;
  float longest = -1;
  for (int32_t id : area->Lines) {
    const TerrainColliderLine* line = LineData.Find(id);
    if (!line) continue;
    const float len = (line->vertex[1] - line->vertex[0]).sqrMagnitude();
    if (len > longest) {
      longest = len;
      chosen = line;
    }
  }
  if (!chosen) return pos;
  const Vector2 m = (chosen->vertex[0] + chosen->vertex[1]) * 0.5f;
  // Steps half a unit outward from the middle of the side. With the centre at (0,0) and a side
  // from (-3,1) to (3,1), m is (0,1) and the result is (0,1.5).
  return m + Unit(m - area->CenterPosition) * 0.5f;
}
