/*
 * Moves points over the walk map held by CurSceneData and casts into the scene for ground and
 * obstacles. FindPath classifies both ends with GetAreaType, shifts an end that lies in a jump or
 * blocked area to walkable ground, and lets the scene data search between the shifted points.
 * RayCastJumpArea and JumpAreaCanMove serve that shift. The physics casts share HitArray, so a
 * result must be read before the next cast.
 */
#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/WalkGeometry.h"

using engine::Vector2;
using engine::Vector3;
using AreaType = SceneData::AreaTypeEnum;
using WalkGeometry::Unit;

namespace {

constexpr float kDoorTestRadius = 0.1f;   // the move IsRayCastWithDoor tries
// Compared with a squared distance, so it stands for 0.01 units.
constexpr float kReachedSqr = 0.0001f;    // a move that ends this close reached its end
constexpr float kBlockedEndStep = 0.05f;  // an end in a blocked area moves this far past its outline
constexpr float kStepLength = 0.5f;       // ground samples of JumpAreaCanMove
constexpr float kMaxStep = 1;             // the most the ground may rise or fall between samples and start

}  // namespace

Vector3 BattleMapSupport::Move(Vector3 start, Vector3 end, float r) {
  const Vector2 m =
      CurSceneData->MovePositionClient(Vector2(start.x, start.z), Vector2(end.x, end.z), r, &openDoors_);
  return GetHeight(m);
}

bool BattleMapSupport::MoveNormal(Vector2 start, Vector2 end, float r, Vector2& pos, Vector2& normal) {
  // Off the walk map the move meets no wall, though the walk map reports a hit without a record.
  if (CurSceneData->GetTriangle(start) == SceneData::NoTriangle) return false;
  SceneData::ColliderHit hit;
  if (!CurSceneData->MovePositionHit(start, end, hit, r, &openDoors_)) return false;
  pos = hit.Point;
  normal = WalkGeometry::Right(hit.Edge);
  // The edge may run either way, so the normal is turned to the side the move came from. Start
  // (0,0), end (2,0) and normal (1,0) give a dot product of -2, and the normal becomes (-1,0).
  if (Vector2::Dot(normal, start - end) < 0) normal = normal * -1.0f;
  return true;
}

bool BattleMapSupport::IsPosOutRange(Vector2 start, Vector2 pos) {
  // Before the first walk map every point lies off it.
  if (WalkMapEmpty()) return true;
  return CurSceneData->IsPosOutRange(start, pos);
}

bool BattleMapSupport::ForwardRayCat(Vector3 pos, Vector3 dir, float radius) {
  return Cast(pos, dir, radius, GroundMask(), HitArray) > 0;
}

bool BattleMapSupport::ForwardRayCastNormal(Vector3 pos, Vector3 dir, float radius, Vector3& normal) {
  normal = Vector3(0, 1, 0);
  if (Cast(pos, dir, radius, GroundMask(), HitArray) == 0) return false;
  normal = HitArray[0].normal;
  return true;
}

BattleMapSupport::AreaTypeEnum BattleMapSupport::GetAreaType(Vector2 pos) const {
  const uint16_t t = CurSceneData->GetTriangle(pos);
  return t == SceneData::NoTriangle ? AreaType::CannotMove : CurSceneData->Triangles[t].AreaType;
}

bool BattleMapSupport::IsRayCastWithDoor(Vector2 start, Vector2 end) {
  const Vector2 m = CurSceneData->MovePositionClient(start, end, kDoorTestRadius, &openDoors_);
  return (m - end).sqrMagnitude() > kReachedSqr;
}

std::optional<BattleMapSupport::Route> BattleMapSupport::FindPath(Vector2 s, Vector2 e) {
  const AreaType ts = GetAreaType(s);
  const AreaType te = GetAreaType(e);
  // A point on no triangle also counts as CannotMove. A blocked start ends the search here, while
  // a blocked end is shifted further down.
  if (ts == AreaType::CannotMove || ts == AreaType::FlyOnly || te == AreaType::FlyOnly) return std::nullopt;
  Vector2 from = s, to = e;
  if (ts == AreaType::Jump && !RayCastJumpArea(s, e, true, from)) return std::nullopt;
  if (te == AreaType::Jump && !RayCastJumpArea(e, s, false, to)) return std::nullopt;
  if (te == AreaType::CannotMove) {
    // Out of the blocked area towards the start, just past its outline.
    const Vector2 d = Unit(s - e);
    Vector2 edge;
    if (!CurSceneData->RayCastJumpArea(CurSceneData->GetCurCannotMoveArea(e), e, d, edge)) return std::nullopt;
    to = edge + d * kBlockedEndStep;
    // The step past the outline can land in another blocked area, a jump area or off the
    // triangles.
    if (GetAreaType(to) != AreaType::Move) return std::nullopt;
  }
  Route route;
  if (!CurSceneData->FindPath(from, to, route)) return std::nullopt;
  // The search ran between the shifted points, so the real jump-area ends are put back. A blocked
  // end is not: that route stops at the shifted point.
  if (ts == AreaType::Jump) route.insert(route.begin(), s);
  if (te == AreaType::Jump) route.push_back(e);
  for (std::size_t k = 1; k + 1 < route.size(); ++k) {
    if (!CurSceneData->IsPositionCanMove(route[k])) {
      LogManager::LogWarning("寻路失败!");
      return std::nullopt;
    }
  }
  return route;
}

bool BattleMapSupport::RayCastJumpArea(Vector2 start, Vector2 end, bool outarea, Vector2& hit) {
  const SceneData::TerrainColliderArea* area = CurSceneData->GetCurJumpArea(start);
  if (!area) return false;
  const Vector2 d0 = Unit(end - start);
  const Vector3 turned = engine::Quaternion::Euler(0, -45, 0) * Vector3(d0.x, 0, d0.y);
  const Vector2 d1 = Unit(Vector2(turned.x, turned.z));
  // With d0 = (1,0) and d1 = (0.7,0.7) this is (1.4,0) - (0.7,0.7) = (0.7,-0.7).
  const Vector2 d2 = d0 * (2 * Vector2::Dot(d1, d0)) - d1;  // d1 mirrored about d0
  const Vector2 d6(d0.y, -d0.x);
  // Eight directions 45 degrees apart, tried towards the other end first and at right angles to it
  // last; the first usable one wins.
  const Vector2 directions[] = {d0, d1, d2, d0 * -1.0f, d1 * -1.0f, d2 * -1.0f, d6, d6 * -1.0f};
  for (const Vector2& dir : directions) {
    Vector2 candidate;
    // A ray that leaves the area nowhere gives no candidate.
    if (!CurSceneData->RayCastJumpArea(area, start, dir, candidate)) continue;
    // Written before the tests, so after a false return hit may hold a rejected candidate.
    hit = candidate;
    const bool continuous = outarea ? JumpAreaCanMove(start, candidate) : JumpAreaCanMove(candidate, start);
    if (continuous && CurSceneData->IsPositionCanMove(candidate)) return true;
  }
  return false;
}

bool BattleMapSupport::JumpAreaCanMove(Vector2 start, Vector2 end) {
  const float d = (end - start).magnitude();
  // Keeps a zero length out of the division below.
  if (!(d + kStepLength > kStepLength)) return true;
  const Vector2 u = (end - start) / d;
  const float h0 = GetHeight(start).y;
  // The last sample lies at or beyond the end: for d = 1.2 the samples are 0.5, 1.0 and 1.5. Each
  // is compared with the start's height, so a gentle slope fails too once it adds up to more than
  // kMaxStep.
  for (float g = kStepLength; g < d + kStepLength; g += kStepLength) {
    if (std::abs(GetHeight(start + u * g).y - h0) > kMaxStep) return false;
  }
  return true;
}

bool BattleMapSupport::IsDirectReackTarget(Vector3 vecStart, Vector3 vecEnd, float fRadius, std::vector<Vector3>& list) {
  const Vector3 delta = vecEnd - vecStart;
  ++casts_;
  const int n = engine::Physics::SphereCastNonAlloc(vecStart, fRadius, delta.normalized(), HitArray, delta.magnitude(),
                                                    GroundMask());
  if (n > 0) return false;
  list = {vecStart, vecEnd};
  return true;
}
