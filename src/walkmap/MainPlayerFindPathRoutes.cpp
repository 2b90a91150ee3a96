/*
 * Plans moves that a single walk search cannot cover: routes over several maps, flights and rides
 * along a fixed vehicle line. A route request fills the shared route with one point per map,
 * ending in the real goal, and starts the first leg through the two-argument FindPath;
 * OnChangeScene then starts the next leg in each new map. Flight searches serve that same FindPath
 * and may end beside the goal, leaving the rest to be walked. A vehicle ride runs from
 * BeginAutoFly through StepAutoFly each frame until StopAutoFly.
 */
#include <algorithm>
#include <cmath>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "core/MapConfig.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "walkmap/AutoMoveLua.h"
#include "walkmap/AutoMoveRole.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"
#include "walkmap/BusWayClientTab.h"
#include "walkmap/WalkMapPorts.h"
#include "walkmap/WalkMapPorts.h"

using engine::Vector2;
using engine::Vector3;
using State = MainPlayerFindPathController::FindPathType;
using automove::CallLua;

namespace {

constexpr float kFlyRadius = 6;            // the flyer's clearance in flight searches
constexpr int kLandingPoints = 12;         // landing points tried around an unreachable end
constexpr float kLandingStep = 30;         // degrees between them
constexpr float kLandingDistance = 6;      // their distance from the end
constexpr float kOpenSky = 12;             // the sky above a landing point must be free this far
constexpr float kAutoFlyEndSeconds = 2;    // "OnAutoFlyEnd" this often at the last way point

int32_t CurrentMap() { return WalkMapPorts::MainPlayer().MapId(); }

// A missing configuration also gives null, so callers need to test just the row.
std::shared_ptr<MapTab> MapRow(int32_t id) {
  const std::shared_ptr<MapConfig>& maps = MapConfig::Instance;
  return maps ? maps->GetTab(id) : nullptr;
}

Vector3 PositionOf(AutoMoveRole& role) { return role.RoleComponent().transform()->position(); }

}  // namespace

// --- routes across maps ------------------------------------------------------------------------

float MainPlayerFindPathController::FindPath(Vector2 end, int32_t map, bool fly, bool bJump, float radius) {
  if (!CanFindPath()) return 0;
  ClassWide& route = Route();
  route.findPathRadius = radius;
  if (map == CurrentMap()) {
    // An earlier route must go, or PathArrived would take this goal for one of its legs.
    route.isMapFindPath = false;
    route.mapPath.clear();
    route.mapChain.clear();
    route.mapIndex = 0;
    return FindPath(end, fly);
  }
  route.isMapFindPath = true;
  route.FindPathEndMapId = map;
  route.mapIndex = 0;
  if (FindMapPath(map)) {
    // FindMapPath leaves the exits, and the goal completes them. From map 1 through 2 to 3,
    // mapPath holds the exit to 2, the exit to 3 and the end, beside a mapChain of 1, 2, 3.
    route.mapPath.push_back(end);
    return FindPath(route.mapPath[0], fly);
  }
  if (bJump) {
    route.mapPath = {end};
    route.mapChain = {map};
    m_state = State::FindPath;
    route.isMapFindPath = true;
    // Index -1 holds the role still in FollowWayPath until OnChangeScene makes the stored end the
    // first leg.
    route.mapIndex = -1;
    return 0;
  }
  WalkMapPorts::Control().set_isStop(true);
  Stop();
  return 0;
}

// Records every map reachable from this one with its hop count and the map it was reached from.
// New neighbours are all entered before any is expanded, so direct links are counted first.
// Recursion ends because a map already known is not expanded again.
void MainPlayerFindPathController::FindSingleMapPath(const MapPoint& from, std::unordered_map<int32_t, MapPoint>& reached) {
  const std::shared_ptr<MapTab> row = MapRow(from.mapid);
  if (!row) return;
  std::vector<int32_t> noted;
  for (const auto& [next, exit] : row->ChangeMapList) {
    (void)exit;
    auto known = reached.find(next);
    if (known != reached.end()) {
      // A shorter way relinks a known map. If 1 leads to 2 and 3, 2 to 4, and both 4 and 3 to 5,
      // expanding 2 first reaches 5 in 3 hops; expanding 3 later relinks it with 2.
      if (known->second.count > from.count + 1) {
        known->second.last = &from;
        known->second.count = from.count + 1;
      }
      continue;
    }
    // The links point into this table. Pointers to unordered_map elements stay valid when it
    // grows, but the table must outlive every use of them.
    reached.emplace(next, MapPoint{next, from.count + 1, &from});
    noted.push_back(next);
  }
  // Depth first: each map is expanded once, when it is first reached.
  for (int32_t n : noted) FindSingleMapPath(reached.at(n), reached);
}

// Searches from the current map, follows the links back from the target and turns the chain into
// exit points. Expects a target other than the current map. On success mapPath is one shorter than
// mapChain until the caller adds the end point.
bool MainPlayerFindPathController::FindMapPath(int32_t target) {
  const int32_t start = CurrentMap();
  std::unordered_map<int32_t, MapPoint> reached;
  reached.emplace(start, MapPoint{start, 0, nullptr});
  FindSingleMapPath(reached.at(start), reached);
  auto found = reached.find(target);
  if (found == reached.end()) return false;

  // Every link steps to a map reached with fewer hops, so the walk back ends at the start.
  std::vector<int32_t> chain;
  for (const MapPoint* p = &found->second; p && p->mapid != start; p = p->last) {
    chain.insert(chain.begin(), p->mapid);
    // Stops the walk should the links ever form a ring: a chain cannot hold more maps than were
    // reached.
    if (chain.size() > reached.size()) return false;
  }
  chain.insert(chain.begin(), start);

  ClassWide& route = Route();
  route.mapPath.clear();
  route.mapChain.clear();
  for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
    const std::shared_ptr<MapTab> row = MapRow(chain[k]);
    const std::optional<Vector2> exit = row ? row->ChangeMapPoint(chain[k + 1]) : std::nullopt;
    // One link without an exit point makes the whole route unusable, so no half-filled route is
    // left behind.
    if (!exit) {
      route.mapPath.clear();
      route.mapChain.clear();
      return false;
    }
    route.mapPath.push_back(*exit);
    route.mapChain.push_back(chain[k]);
  }
  // The target's own entry pairs with the end point that the caller appends.
  route.mapChain.push_back(target);
  return true;
}

// Plans nothing: it stores the goal and waits for a transfer made by other means. The result is 0
// even when accepted. The TransMap state soon ends by itself, while the route fields stay and are
// picked up by OnChangeScene.
float MainPlayerFindPathController::JumpMapFindPath(Vector2 end, int32_t map, bool fly, float radius) {
  (void)fly;
  if (!CanFindPath()) return 0;
  ClassWide& route = Route();
  route.FindPathEndMapId = map;
  route.mapPath = {end};
  route.mapChain = {map};
  m_state = State::TransMap;
  route.isMapFindPath = true;
  route.mapIndex = -1;
  route.findPathRadius = radius;
  return 0;
}

bool MainPlayerFindPathController::IsJumpMapTrans() const {
  const ClassWide& route = Route();
  return CurrentMap() != route.FindPathEndMapId && route.mapIndex == -1 && route.isMapFindPath && !route.mapPath.empty();
}

// Continues the route in the map just entered: to the goal in the end map, to the next leg in the
// expected map, or by a new plan elsewhere. On route 1, 2, 3 at index 0, entering 2 starts leg 1,
// entering 3 skips to leg 2, and entering 4 plans again from there. With no leg left, route and
// state are reset.
void MainPlayerFindPathController::OnChangeScene() {
  CallLua("FindPathData.ClearWayPoint");
  ClassWide& route = Route();
  if (route.isMapFindPath) {
    const int32_t count = static_cast<int32_t>(route.mapPath.size());
    if (CurrentMap() == route.FindPathEndMapId && count > 0) {
      route.mapIndex = count - 1;
      const float length = FindPath(route.mapPath[static_cast<std::size_t>(route.mapIndex)], isFlyFindPath);
      CallLua("FindPathData.EnterNewMapFindPath", length);
      m_state = State::FindPath;
      return;
    }
    if (route.mapIndex + 1 < count) {
      const std::size_t next = static_cast<std::size_t>(route.mapIndex + 1);
      // A leg starts only in the map it lies on; a transfer wait walks on wherever it lands.
      if (route.mapIndex != -1 && next < route.mapChain.size() && route.mapChain[next] != CurrentMap()) {
        // The goal is passed by value, which matters because planning again clears mapPath.
        FindPath(route.mapPath.back(), route.FindPathEndMapId, isFlyFindPath, false, route.findPathRadius);
        return;
      }
      // Raised before the search, since PathArrived judges by this index whether more legs follow.
      route.mapIndex += 1;
      m_state = State::FindPath;
      FindPath(route.mapPath[next], isFlyFindPath);
      return;
    }
  }
  route.isMapFindPath = false;
  m_state = State::None;
}

// --- flight search -----------------------------------------------------------------------------

bool MainPlayerFindPathController::FindFlyPath(Vector2 vecEnd, std::optional<std::vector<Vector3>>& list) {
  AutoMoveRole* role = Role();
  if (!role) return false;
  BattleMapSupport& walk = *BattleMapSupport::Instance();
  const Vector3 from = PositionOf(*role);
  if (walk.FlyFindPath(from, vecEnd, kFlyRadius, list) && list && list->size() > 1) return true;

  const int32_t mask = ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TerrainBuilding;
  for (int i = 0; i < kLandingPoints; ++i) {
    const float a = static_cast<float>(i) * kLandingStep * engine::Mathf::Deg2Rad;
    // The ring starts along the second axis: i = 0 gives the end plus (0, 6), i = 3 at 90 degrees
    // gives the end plus (6, 0).
    const Vector2 c = vecEnd + Vector2(std::sin(a), std::cos(a)) * kLandingDistance;
    // The sky over the landing point, from where the flight would end: a sphere resting on the
    // ground would touch that ground and never find open sky.
    const Vector3 landing = walk.GetHeightLowest(c) + Vector3(0, walk.m_fFlyDownHeightOffset, 0);
    // Only the number of hits counts; HitArray serves as a buffer. One hit of terrain or building
    // rules the point out.
    if (engine::Physics::SphereCastNonAlloc(landing, kFlyRadius, Vector3(0, 1, 0), HitArray, kOpenSky, mask) > 0) continue;
    std::optional<std::vector<Vector3>> attempt = std::vector<Vector3>();
    if (walk.FlyFindPath(from, c, kFlyRadius, attempt) && attempt && attempt->size() > 1) {
      // The flight will end beside the goal, so the goal is kept for UpdateFlyJoinFindPathState to
      // walk to. FindPath clears this mark before it searches, so it belongs to the latest flight.
      m_bFlyJoinFindPathState = true;
      m_vecFlyJoinFindPathTargetPosition = Vector3(vecEnd.x, vecEnd.y, 0);
      list = std::move(attempt);
      return true;
    }
  }
  list = std::vector<Vector3>();
  return false;
}

void MainPlayerFindPathController::ClearFlyJoinFindPathState() {
  m_bFlyJoinFindPathState = false;
  m_vecFlyJoinFindPathTargetPosition = Vector3(0, 0, 0);
}

void MainPlayerFindPathController::UpdateFlyJoinFindPathState() {
  if (!m_bFlyJoinFindPathState) return;
  // Copied first, because FindPath clears the stored goal as its opening step.
  const Vector3 target = m_vecFlyJoinFindPathTargetPosition;
  FindPath(Vector2(target.x, target.y), false);
  ClearFlyJoinFindPathState();
}

// --- automatic flight --------------------------------------------------------------------------

void MainPlayerFindPathController::BeginAutoFly(int32_t id) {
  autoFlyTab = WalkMapPorts::BusWays().GetTab(id);
  // A way line needs a first leg: a line of fewer than two points has nowhere to fly.
  if (!autoFlyTab || autoFlyTab->Points.size() < 2) return;
  AutoMoveRole* role = Role();
  if (!role) return;
  m_state = State::AutoFly;
  const std::vector<Vector3>& points = autoFlyTab->Points;
  engine::Transform* self = role->RoleComponent().transform();
  const Vector3 q = self->position();
  std::size_t next = 1;
  if (role->BoardedWithAnimation()) {
    autoFlyIndex = 0;
  } else {
    std::size_t nearest = 0;
    // The last point is left out so that a next one exists: with 5 points the nearest is sought
    // among 0 to 3, and next is at most 4.
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
      if ((points[i] - q).sqrMagnitude() < (points[nearest] - q).sqrMagnitude()) nearest = i;
    autoFlyIndex = static_cast<int32_t>(nearest);
    next = nearest + 1;
  }
  // Takes the next point's place but the role's own height, so the first heading is not tilted by
  // the line's altitude.
  const Vector3 s(points[next].x, q.y, points[next].z);
  AutoMoveRole* vehicle = role->Vehicle();
  if (!vehicle) return;
  const std::optional<bool> jumps = role->SeatPlaysJumpAnimation();
  // The role is moved ahead only when the seat is known to play no jump animation; an unknown
  // answer leaves it in place.
  if (jumps && !*jumps) self->set_position(s);
  m_vecStartRotation = (s - vehicle->RoleComponent().transform()->position()).normalized();
  m_bUdpateStartRotation = true;
}

// Applies the heading found by BeginAutoFly. The flag is not cleared here, so repeated calls keep
// the heading until StopAutoFly. Target and actual rotation get the same value, so the two agree
// at once.
void MainPlayerFindPathController::SetStartRotation() {
  AutoMoveRole* role = Role();
  if (!m_bUdpateStartRotation || !role || !role->IsMainPlayerRole()) return;
  AutoMoveRole* vehicle = role->Vehicle();
  if (!vehicle) return;
  const engine::Quaternion facing = engine::Quaternion::LookRotation(m_vecStartRotation, Vector3(0, 1, 0));
  vehicle->set_TargetRotation(facing);
  vehicle->RoleComponent().transform()->set_rotation(facing);
}

void MainPlayerFindPathController::StepAutoFly(AutoMoveRole& role) {
  // The flight waits until the role is seated.
  if (role.CurrentSeatState() != AutoMoveRole::SeatState::Sit || !autoFlyTab) return;
  BusWayClientTab& line = *autoFlyTab;
  const int32_t count = static_cast<int32_t>(line.Points.size());
  const Vector3 q = PositionOf(role);
  // Loop indices outside the line fly without the loop.
  const bool loop = line.FlyLoop() && 0 <= line.LoopStartIndex() && line.LoopStartIndex() < line.LoopEndIndex() &&
                    line.LoopEndIndex() <= count - 1;
  if (line.FlyLoop() && !loop && std::find(badLoops_.begin(), badLoops_.end(), line.Id) == badLoops_.end()) {
    badLoops_.push_back(line.Id);
    LogManager::LogError("way line " + std::to_string(line.Id) + ": loop " + std::to_string(line.LoopStartIndex()) +
                         " to " + std::to_string(line.LoopEndIndex()) + " lies outside its " + std::to_string(count) +
                         " points, flown without the loop");
  }
  if (autoFlyIndex < count - 1) {
    const Vector3 t = line.Points[static_cast<std::size_t>(autoFlyIndex + 1)];
    const float step = role.MoveSpeed() * engine::Time::deltaTime();
    if ((q - t).sqrMagnitude() < step * step) {
      ++autoFlyIndex;
      // Reaching the loop's end rewinds the index. In a loop from 2 to 5, arriving at 5 sets the
      // index to 2, so the role flies on to point 3. If the loop ends at the line's last point,
      // the end branch below is not reached while it is on.
      if (loop && autoFlyIndex == line.LoopEndIndex()) autoFlyIndex = line.LoopStartIndex();
    }
    // Tested again, as the step above may just have reached the last point, after which there is
    // no next one to read.
    if (autoFlyIndex < count - 1) Press((line.Points[static_cast<std::size_t>(autoFlyIndex + 1)] - q).normalized());
    return;
  }
  // The role stays in this state at the end of the line, so the event repeats until something ends
  // the ride.
  if (engine::Time::time() > lastSendEndAutoFlyTime + kAutoFlyEndSeconds) {
    lastSendEndAutoFlyTime = engine::Time::time();
    CallLua("OnAutoFlyEnd");
  }
}

void MainPlayerFindPathController::SetFlyLoopState(int32_t FlyLineID, bool bState) {
  if (std::shared_ptr<BusWayClientTab> row = WalkMapPorts::BusWays().GetTab(FlyLineID)) row->set_FlyLoop(bState);
  // The running flight reads the tab it holds, so the flag is set there as well as on the table
  // row.
  if (autoFlyTab && autoFlyTab->Id == FlyLineID) autoFlyTab->set_FlyLoop(bState);
}

// Ends a ride, which Stop refuses to do, and clears path and route in the same way.
void MainPlayerFindPathController::StopAutoFly() {
  if (m_state != State::AutoFly) return;
  // The flag is stored on the line, not in this component, so it is switched off to keep it from
  // carrying over to the next ride.
  if (autoFlyTab) SetFlyLoopState(autoFlyTab->Id, false);
  m_state = State::None;
  ClassWide& route = Route();
  route.isMapFindPath = false;
  CallLua("FindPathData.ClearWayPoint");
  if (AutoMoveRole* role = Role()) role->SetFastSpeed(false);
  wayPath.reset();
  route.mapPath.clear();
  route.mapChain.clear();
  m_bUdpateStartRotation = false;
  m_vecStartRotation = Vector3(0, 0, 0);
}
