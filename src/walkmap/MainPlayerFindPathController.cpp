/*
 * Turns a movement request into one direction per frame for the main player. The entries record a
 * target and set m_state; OnUpdate then tests arrival for that state and, until it holds, lets
 * Steer press the matching direction. Walk and flight requests go through FindPath, which stores
 * the points and an index that the two follow methods advance and PathArrived reads. A finished
 * move leaves through EndHandling, a broken-off one through Stop. The fields behind Route() are
 * shared with the cross-map routes and outlive the component, so ending a move has to reset them
 * too.
 */
#include "walkmap/MainPlayerFindPathController.h"

#include <algorithm>
#include <exception>

#include "core/LogManager.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/sys/Random.h"
#include "net/NetWorkManager.h"
#include "walkmap/AutoMoveLua.h"
#include "walkmap/AutoMoveRole.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/WalkMapPorts.h"

using engine::Vector2;
using engine::Vector3;
using State = MainPlayerFindPathController::FindPathType;
using automove::CallLua;

namespace {

constexpr float kDeadBodyReachSqr = 2.25f;      // 1.5 units from a dead body
constexpr float kFallingReach = 3;              // the least landing distance of Falling
constexpr float kFallingSlack = 0.3f + 0.1f;    // added to it
constexpr int kShortcutFromEnd = 4;             // the straight shortcut from index length - 4 on
constexpr float kMoveStepShare = 0.9f;          // a ground step that reaches its point goes this share of the way
constexpr float kStuckSeconds = 0.5f;           // the stuck test's interval
constexpr float kStuckDistance = 0.01f;         // moved less than this: stuck
constexpr float kRideHintSeconds = 3;           // the riding hint at most this often
constexpr float kFearRun = 30;                  // the fear run's reach
constexpr float kFearMinSeconds = 1, kFearMaxSeconds = 3;
constexpr float kFlyRetrySeconds = 3;           // a failed flight request tries flying again after this
constexpr float kFlyReSearchSeconds = 1;        // a flown path is searched afresh this often

float Clock() { return engine::Time::time(); }
float FrameTime() { return engine::Time::deltaTime(); }

Vector2 Ground(Vector3 p) { return Vector2(p.x, p.z); }
Vector3 Flat(Vector3 v) { return Vector3(v.x, 0, v.z); }
float FlatSqr(Vector3 a, Vector3 b) { return Flat(a - b).sqrMagnitude(); }

Vector3 PositionOf(AutoMoveRole& role) { return role.RoleComponent().transform()->position(); }

// Roles are held as component references and cast back at each use; a null component or one that
// is no role gives null, which callers treat as a lost target.
AutoMoveRole* AsRole(const engine::Ref<engine::Component>& ref) { return dynamic_cast<AutoMoveRole*>(ref.get()); }

// Without a network manager the step is 0, so the offsets GetMoveOffset builds from it are zero as
// well.
float ServerStep() {
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  return net ? net->ServerDeltaTimeLimit : 0.0f;
}

BattleMapSupport& Walk() { return *BattleMapSupport::Instance(); }

// Sums the legs between neighbouring points: (0,0), (3,4), (3,10) gives 5 + 6 = 11. An empty path
// or a single point gives 0, the same value FindPath returns for failure.
template <class P>
float PathLength(const std::vector<P>& path) {
  float length = 0;
  for (std::size_t k = 1; k < path.size(); ++k) length += (path[k] - path[k - 1]).magnitude();
  return length;
}

}  // namespace

void MainPlayerFindPathController::Awake() {
  Instance = this;
  m_state = State::None;
  for (engine::Component* c : gameObject()->GetComponents<engine::Component>())
    if (auto* role = dynamic_cast<AutoMoveRole*>(c)) {
      roleObject = &role->RoleComponent();
      break;
    }
}

void MainPlayerFindPathController::Update() { WalkMapPorts::Control().StepFrame(*this); }

void MainPlayerFindPathController::OnDestroy() {
  // Another component may have registered itself since; its registration must survive this one's
  // end.
  if (Instance.get() == this) Instance.reset();
}

AutoMoveRole* MainPlayerFindPathController::Role() const { return AsRole(roleObject); }

// --- the frame step ----------------------------------------------------------------------------

void MainPlayerFindPathController::OnUpdate() {
  AutoMoveRole* role = Role();
  // A dead role keeps its state and path untouched; the move is merely not stepped.
  if (!role || role->IsDeadRole() || m_state == State::None) return;
  try {
    if (isEndStopMove) {
      // Cleared before the end handling, so an exception in there cannot make the next frame end
      // the same move twice. Stop clears it too, which keeps a stopped move from being reported as
      // finished.
      isEndStopMove = false;
      EndHandling(m_state);
      return;
    }
    if (ArrivalHolds(*role)) {
      isEndStopMove = true;
      WalkMapPorts::Control().set_isStop(true);
      return;
    }
    Steer(*role);
  } catch (const std::exception& e) {
    LogManager::LogError(e.what());
  }
}

// Tests are made on squared distances. The reach is one frame's travel plus the body radius, so a
// fast role cannot step over its goal: speed 6 at 0.02 s with radius 0.5 gives 0.12 + 0.5 = 0.62.
// The two click-style ground states ignore height, the three-dimensional one does not.
bool MainPlayerFindPathController::ArrivalHolds(AutoMoveRole& role) {
  const Vector3 at = PositionOf(role);
  const float reach = role.MoveSpeed() * FrameTime() + role.BodyRadius();
  switch (m_state) {
    case State::ClickGround:
    case State::MoveToDest: return reach * reach >= FlatSqr(clickPosition, at);
    case State::MoveToDestVector3Direction: return reach * reach >= (clickPosition - at).sqrMagnitude();
    // Fear has no goal to reach; it is over as soon as the player may control the role again.
    case State::Fear: return WalkMapPorts::Control().CanControll();
    case State::Skill: {
      AutoMoveRole* target = AsRole(skillFindPathTarget);
      // A missing skill row or a lost target counts as arrival, otherwise the state would have no
      // way to end by itself.
      return !role.HasSkillRow(skillFindPathId) || !target ||
             FlatSqr(PositionOf(*target), at) <= skillFindPathRange * skillFindPathRange;
    }
    case State::DeadBody: {
      AutoMoveRole* body = AsRole(DeadBodyFindPathTarget);
      return !body || FlatSqr(PositionOf(*body), at) <= kDeadBodyReachSqr;
    }
    case State::Falling:
      // The distance is measured to the ground point stored when the fall began. A body 2 high
      // lands within max(3, 1) + 0.4 = 3.4, one 8 high within 4 + 0.4 = 4.4.
      return (clickPosition - at).magnitude() <= std::max(kFallingReach, 0.5f * role.BodyHeight()) + kFallingSlack;
    case State::FindPath:
    case State::FlyFindPath: return PathArrived(role);
    // These states end at the first test. For TransMap that is harmless to the route: EndHandling
    // leaves the route fields alone in this case, so OnChangeScene can still carry it on.
    case State::Object:
    case State::TransMap: return true;
    case State::AutoFly:
    case State::None: return false;
  }
  return false;
}

// Holds at the end of the whole route, not of a leg. An index outside the path also counts as
// arrived, which covers a follow method that has just advanced past the last point.
bool MainPlayerFindPathController::PathArrived(AutoMoveRole& role) const {
  const ClassWide& route = Route();
  // More legs follow, so reaching an exit point is no arrival. The cast to a signed count matters:
  // with one point and mapIndex -1 the test is -1 < 0, and the wait for a transfer goes on.
  if (route.isMapFindPath && route.mapIndex < static_cast<int32_t>(route.mapPath.size()) - 1) return false;
  const bool fly = m_state == State::FlyFindPath;
  const int32_t index = fly ? flyFindPathIndex : findPathIndex;
  const std::size_t count = fly ? (flyWayPath ? flyWayPath->size() : 0) : (wayPath ? wayPath->size() : 0);
  if (count == 0 || index < 0 || static_cast<std::size_t>(index) >= count) return true;
  if (static_cast<std::size_t>(index) < count - 1) return false;
  const Vector3 at = PositionOf(role);
  if (fly) {
    // The requested radius applies unless it is smaller than half the body radius; on the ground
    // the floor is the full body radius.
    const float r = std::max(route.findPathRadius, 0.5f * role.BodyRadius());
    return (at - flyWayPath->back()).sqrMagnitude() < r * r;
  }
  const float r = std::max(route.findPathRadius, role.BodyRadius());
  return (Ground(at) - wayPath->back()).sqrMagnitude() < r * r;
}

void MainPlayerFindPathController::Press(Vector3 dir) { WalkMapPorts::Control().PressMoveWorldDir(*this, dir); }

// Ground targets are flattened before normalizing, so a height difference does not shorten the
// horizontal part of the direction. Moving targets are read afresh each frame.
void MainPlayerFindPathController::Steer(AutoMoveRole& role) {
  const Vector3 at = PositionOf(role);
  switch (m_state) {
    case State::ClickGround:
    case State::MoveToDest: Press(Flat(clickPosition - at).normalized()); break;
    case State::MoveToDestVector3Direction: Press((clickPosition - at).normalized()); break;
    case State::Fear: StepFear(role); break;
    case State::Skill:
      if (AutoMoveRole* target = AsRole(skillFindPathTarget)) Press(Flat(PositionOf(*target) - at).normalized());
      break;
    case State::DeadBody:
      if (AutoMoveRole* body = AsRole(DeadBodyFindPathTarget)) Press(Flat(PositionOf(*body) - at).normalized());
      break;
    case State::FindPath: FollowWayPath(role); break;
    case State::FlyFindPath: FollowFlyPath(role); break;
    // A fall holds the fly-down button instead of pressing a direction; EndHandling or Stop must
    // release it.
    case State::Falling: WalkMapPorts::Control().set_IsFlyDownButtonPress(true); break;
    case State::AutoFly: StepAutoFly(role); break;
    case State::Object:
    case State::TransMap:
    case State::None: break;
  }
}

void MainPlayerFindPathController::StepFear(AutoMoveRole& role) {
  const Vector3 at = PositionOf(role);
  // A new run is drawn when the old one's time is up: a random heading, a point 30 units off and 1
  // to 3 seconds to run toward it. Between draws the same point is kept, so the role does not
  // jitter.
  if (Clock() > fearTime) {
    fearTime = Clock() + engine::Random::Range(kFearMinSeconds, kFearMaxSeconds);
    const float x = engine::Random::Range(-1.0f, 1.0f);
    const float z = engine::Random::Range(-1.0f, 1.0f);
    fearPosition = Walk().GetHeight(at) + Vector3(x, 0, z).normalized() * kFearRun;
  }
  Press(Flat(fearPosition - at).normalized());
}

// mapIndex -1 with a stored point marks a route whose first leg waits for a map change. The follow
// methods stand still meanwhile, and OnChangeScene raises the index to 0.
bool MainPlayerFindPathController::TransferAwaited() const {
  const ClassWide& route = Route();
  return route.mapIndex == -1 && !route.mapPath.empty();
}

// Presses toward the current point, then advances the index, then checks for being stuck, then
// handles pending new searches. The later steps may replace or drop wayPath, which is why the
// current and last points are copied first and wayPath is tested again further down.
void MainPlayerFindPathController::FollowWayPath(AutoMoveRole& role) {
  if (!wayPath || findPathIndex < 0 || static_cast<std::size_t>(findPathIndex) >= wayPath->size() || TransferAwaited())
    return;
  BattleMapSupport& walk = Walk();
  const Vector3 at = PositionOf(role);
  const Vector2 p = Ground(at);
  const Vector2 w = (*wayPath)[static_cast<std::size_t>(findPathIndex)];
  const Vector2 last = wayPath->back();

  if (!role.RidesHorse() && Clock() > lastCheckRideHorseTime + kRideHintSeconds && walk.PosCanRideHorse(at)) {
    lastCheckRideHorseTime = Clock();
    // Length still to walk: from the role to its current point, plus the legs after it. At (0,0)
    // with (3,4) and (3,10) ahead, the hint carries 11.
    float remaining = (w - p).magnitude();
    for (std::size_t k = static_cast<std::size_t>(findPathIndex) + 1; k < wayPath->size(); ++k)
      remaining += ((*wayPath)[k] - (*wayPath)[k - 1]).magnitude();
    CallLua("OnMapRideMsgChange", true, remaining);
  }

  // Both ends pass through GetHeight, so the direction follows the ground and the role's own
  // height does not enter it.
  Press((walk.GetHeight(w) - walk.GetHeight(p)).normalized());

  const float step = role.MoveSpeed() * FrameTime();
  // Closer than one frame's travel, the point counts as reached; waiting for an exact hit would
  // make the role swing around it.
  if ((w - p).sqrMagnitude() < step * step) {
    const int32_t count = static_cast<int32_t>(wayPath->size());
    // With 10 points, indices up to 5 simply advance; from index 6 on the ray test is asked too.
    // If it returns false, the rest of the path becomes one straight leg from here to the end, and
    // index 1 aims at that end. Paths of fewer than 3 points have nothing to cut.
    if (count < 3 || findPathIndex < count - kShortcutFromEnd || walk.IsRayCastWithJump(p, last)) {
      ++findPathIndex;
    } else {
      *wayPath = {p, last};
      findPathIndex = 1;
    }
    IAutoMovePresentation& camera = WalkMapPorts::Presentation();
    // The camera turns to a next leg, so there must be one left.
    if (camera.cameraAutoFollow() && wayPath && findPathIndex < static_cast<int32_t>(wayPath->size()))
      camera.SetAutoPathRotate(true);
  }

  // Every half second the position is compared with the last sample. A role that hardly moved gets
  // a new search from where it stands to the same end, and only if that finds nothing is the move
  // stopped.
  if (Clock() > lastCheckPositionTime + kStuckSeconds) {
    lastCheckPositionTime = Clock();
    if ((lastCheckedPosition - p).magnitude() < kStuckDistance && !(FindPath(last, false) > 0)) Stop();
    lastCheckedPosition = p;
  }

  // The role is walking because a flight search failed; once the delay is over flight is tried
  // again to the same end. The path is tested because the stuck check above may just have called
  // Stop.
  if (flyReFindPath && Clock() > flyReFindPathTime) {
    if (wayPath && !wayPath->empty()) FindPath(wayPath->back(), true);
  } else if (IsReFindPath && walk.GetAreaType(p) == BattleMapSupport::AreaTypeEnum::Move) {
    FindPath(ReFindPathPoint, isFlyFindPath);
  }
}

// Flies at the current point in three dimensions and advances as on the ground, without the
// shortcut or the stuck test. The search is renewed every second instead, which starts from the
// present position and sets the index back to 1.
void MainPlayerFindPathController::FollowFlyPath(AutoMoveRole& role) {
  if (!flyWayPath || flyFindPathIndex < 0 || static_cast<std::size_t>(flyFindPathIndex) >= flyWayPath->size() ||
      TransferAwaited())
    return;
  const Vector3 q = PositionOf(role);
  const Vector3 t = (*flyWayPath)[static_cast<std::size_t>(flyFindPathIndex)];
  Press((t - q).normalized());
  const float step = role.MoveSpeed() * FrameTime();
  if ((t - q).sqrMagnitude() < step * step) {
    ++flyFindPathIndex;
    IAutoMovePresentation& camera = WalkMapPorts::Presentation();
    if (camera.cameraAutoFollow() && flyFindPathIndex < static_cast<int32_t>(flyWayPath->size()))
      camera.SetAutoPathRotate(true);
  }
  // The flight target keeps its ground-plane point in x and y, not in x and z.
  const Vector2 target(m_vecFlyPathTarget.x, m_vecFlyPathTarget.y);
  if (m_bReFindFly) {
    m_bReFindFly = false;
    FindPath(target, true);
  } else if (m_fUpdateFlyPathLineTime < Clock()) {
    // The next time is set before searching, so a search that fails or throws is not repeated on
    // every frame.
    m_fUpdateFlyPathLineTime = Clock() + kFlyReSearchSeconds;
    FindPath(target, true);
  }
}

void MainPlayerFindPathController::EndHandling(FindPathType ended) {
  // Reset first, so that a move started by one of the calls below is not wiped afterwards.
  m_state = State::None;
  IAutoMoveControl& control = WalkMapPorts::Control();
  switch (ended) {
    case State::Skill: {
      AutoMoveRole* target = AsRole(skillFindPathTarget);
      if (!target) break;
      // The skill is sent with its target selected, then the earlier selection and its manual flag
      // are put back. The earlier role is kept as a component reference and cast again, in place
      // of a raw pointer held across the script call.
      AutoMoveRole* before = control.SelectTarget();
      engine::Ref<engine::Component> kept = before ? &before->RoleComponent() : nullptr;
      const bool manual = control.IsManualSelect();
      control.Select(target, manual);
      const Vector3 at = PositionOf(*target);
      CallLua("GameData.SendUseSkill", skillFindPathId, target->ServerId(), at.x, at.z);
      control.Select(AsRole(kept), manual);
      break;
    }
    case State::FindPath:
    case State::FlyFindPath:
      flyReFindPath = false;
      WalkMapPorts::Presentation().StopAutoRotation();
      Route().isMapFindPath = false;
      CallLua("FindPathData.OnFindPathEndMove", true);
      break;
    case State::MoveToDest:
    case State::MoveToDestVector3Direction: CallLua("FindPathData.OnFindPathEndMove", true); break;
    case State::Falling:
      control.set_IsFlyDownButtonPress(false);
      CallLua("OnPlayerFlyDown", true);
      break;
    default: break;
  }
}

// --- entries -----------------------------------------------------------------------------------

void MainPlayerFindPathController::Stop() {
  if (m_state == State::AutoFly) return;
  if (m_state == State::Falling) {
    WalkMapPorts::Control().set_IsFlyDownButtonPress(false);
    CallLua("OnPlayerFlyDown", false);
  } else if (m_state == State::FindPath) {
    CallLua("FindPathData.OnFindPathEndMove", false);
  }
  if (m_state != State::None) CallLua("FindPathData.ClearWayPoint");
  // Set after the script calls, since those are chosen by the state being left.
  m_state = State::None;
  ClassWide& route = Route();
  route.isMapFindPath = false;
  flyReFindPath = false;
  if (AutoMoveRole* role = Role()) role->SetFastSpeed(false);
  isEndStopMove = false;
  wayPath.reset();
  route.mapPath.clear();
  route.mapChain.clear();
}

// Gate for most entries. True also guarantees that Role() is not null, and FindPath and Falling
// dereference it on that ground.
bool MainPlayerFindPathController::CanFindPath() const {
  AutoMoveRole* role = Role();
  if (!role || role->IsDeadRole()) return false;
  const AutoMoveRole::SeatState seat = role->CurrentSeatState();
  if (seat == AutoMoveRole::SeatState::Jump || seat == AutoMoveRole::SeatState::Down) return false;
  if (role->IsMountPassenger() || role->OwnMountJumping()) return false;
  return !banFindPath;
}

// Asks the controller for permission instead of CanFindPath, so banFindPath does not block a plain
// click on the ground.
void MainPlayerFindPathController::ClickGround(Vector3 pos) {
  AutoMoveRole* role = Role();
  IAutoMoveControl& control = WalkMapPorts::Control();
  if (!role || role->IsDeadRole() || !control.CanMove() || !control.CanControll()) return;
  Stop();
  clickPosition = pos;
  m_state = State::ClickGround;
}

void MainPlayerFindPathController::Fear() {
  Stop();
  m_state = State::Fear;
}

void MainPlayerFindPathController::SkillFindPath(AutoMoveRole* target, int32_t skill, float range) {
  if (!CanFindPath()) return;
  // Stop comes before the new fields are written, so the previous move is reported and cleared
  // first. The same order holds in the other click entries.
  Stop();
  skillFindPathTarget = target ? &target->RoleComponent() : nullptr;
  skillFindPathId = skill;
  skillFindPathRange = range;
  m_state = State::Skill;
}

// Sets no state of its own: the old move is stopped and the click handed to the scripts, with
// nothing sent for a null target.
void MainPlayerFindPathController::ClickObject(AutoMoveRole* target) {
  if (!CanFindPath()) return;
  Stop();
  if (target) CallLua("OnClickObject", target->TableId(), target->ServerId());
}

void MainPlayerFindPathController::ClickNpc(AutoMoveRole* npc) {
  if (!CanFindPath()) return;
  Stop();
  if (npc) CallLua("OnClickNpc", npc->TableId());
}

void MainPlayerFindPathController::ClickDeadBody(AutoMoveRole* deadbody) {
  if (!CanFindPath()) return;
  Stop();
  DeadBodyFindPathTarget = deadbody ? &deadbody->RoleComponent() : nullptr;
  m_state = State::DeadBody;
}

// Replaces the state without calling Stop, so no end or clear event goes out for the move before
// it.
void MainPlayerFindPathController::MoveToDest(Vector2 end) {
  if (!CanFindPath()) return;
  m_state = State::MoveToDest;
  clickPosition = Walk().GetHeight(end);
}

void MainPlayerFindPathController::MoveToDestThreeDimensional(Vector3 target) {
  if (!CanFindPath()) return;
  m_state = State::MoveToDestVector3Direction;
  clickPosition = target;
}

void MainPlayerFindPathController::Falling() {
  // A flight path is not interrupted by a fall.
  if (!CanFindPath() || m_state == State::FlyFindPath) return;
  m_state = State::Falling;
  // The landing point is taken once, from the position at the start; the arrival test measures
  // against it.
  clickPosition = Walk().GetHeight(PositionOf(*Role()));
}

// Only notes the request. FollowWayPath starts it, so it takes effect during a walk.
void MainPlayerFindPathController::ReFindPath(Vector2 end, bool fly) {
  if (!CanFindPath()) return;
  IsReFindPath = true;
  ReFindPathPoint = end;
  isFlyFindPath = fly;
}

// A bare search from the role's position: state, stored path and scripts are left alone.
std::optional<std::vector<Vector2>> MainPlayerFindPathController::GetPathData(Vector2 end) {
  AutoMoveRole* role = Role();
  if (!role) return std::nullopt;
  return Walk().FindPath(Ground(PositionOf(*role)), end);
}

bool MainPlayerFindPathController::IsAutoMoveState() const {
  return m_state == State::Skill || m_state == State::Object || m_state == State::FindPath ||
         m_state == State::MoveToDest;
}

// Tries flight first if asked, then falls back to a walk. Success stores the path, sets the state
// and tells the scripts. Failure returns 0 and leaves the state and the previous wayPath as they
// were, so callers must check the length.
float MainPlayerFindPathController::FindPath(Vector2 end, bool fly) {
  ClearFlyJoinFindPathState();
  if (!CanFindPath()) return 0;
  AutoMoveRole& role = *Role();
  BattleMapSupport& walk = Walk();
  IAutoMovePresentation& camera = WalkMapPorts::Presentation();
  IsReFindPath = false;
  // An end on blocked ground cannot be met with a special radius, so the one set by the route
  // request is replaced with the body's.
  if (walk.GetAreaType(end) == BattleMapSupport::AreaTypeEnum::CannotMove) Route().findPathRadius = role.BodyRadius();
  isFlyFindPath = false;
  flyReFindPath = false;
  targetPos = end;

  if (fly) {
    if (role.LandFly() == AutoMoveRole::LandFlyState::TypeGroundMove)
      role.SetLandFly(AutoMoveRole::LandFlyState::TypeSkyMove);
    m_vecFlyPathTarget = Vector3(end.x, end.y, 0);
    std::optional<std::vector<Vector3>> flight;
    if (FindFlyPath(end, flight)) {
      flyWayPath = std::move(flight);
      isFlyFindPath = true;
      // Point 0 is where the search began, so following starts at 1. FindFlyPath returns true only
      // for two points or more, so that index exists.
      flyFindPathIndex = 1;
      m_state = State::FlyFindPath;
      // The scripts get the flight's ground track, while the returned length keeps the climbs and
      // descents.
      std::vector<Vector2> ground;
      ground.reserve(flyWayPath->size());
      for (const Vector3& p : *flyWayPath) ground.push_back(Ground(p));
      Announce(ground);
      if (camera.cameraAutoFollow()) camera.SetAutoPathRotate(true);
      return PathLength(*flyWayPath);
    }
    // The walk found below stands in for the flight until FollowWayPath tries again.
    flyReFindPath = true;
    flyReFindPathTime = Clock() + kFlyRetrySeconds;
  }

  std::optional<BattleMapSupport::Route> path = walk.FindPath(Ground(PositionOf(role)), end);
  // A single point gives no leg to walk and counts as no path.
  if (path && path->size() > 1) {
    wayPath = std::move(path);
    findPathIndex = 1;
    m_state = State::FindPath;
    Announce(*wayPath);
    if (camera.cameraAutoFollow()) camera.SetAutoPathRotate(true);
    return PathLength(*wayPath);
  }
  Route().isMapFindPath = false;
  return 0;
}

// Renewed searches toward an unchanged end do not raise the count: a flight searched five times to
// one point adds 1 to LegsStarted.
void MainPlayerFindPathController::Announce(const std::vector<Vector2>& path) {
  if (!path.empty() && (!lastAnnouncedEnd_ || !(*lastAnnouncedEnd_ == path.back()))) ++LegsStarted;
  if (!path.empty()) lastAnnouncedEnd_ = path.back();
  LastPathPoints = static_cast<int32_t>(path.size());
  CallLua("FindPathData.OnFindPathMove", engine::ToVariantResult(path));
}

// Turns a pressed direction into this step's offset. On a walk path it is flattened, and near the
// point it is cut to 90 percent of the remaining distance so the role does not overshoot: speed 5
// at 0.02 s is a step of 0.1, so from 0.08 away it moves 0.072. Otherwise the length is speed
// times the server step. No role gives zero.
Vector3 MainPlayerFindPathController::GetMoveOffset(Vector3 dir) {
  AutoMoveRole* role = Role();
  if (!role) return Vector3(0, 0, 0);
  const float speed = role->MoveSpeed();
  if (m_state == State::FindPath && wayPath && findPathIndex >= 0 &&
      static_cast<std::size_t>(findPathIndex) < wayPath->size()) {
    const Vector3 n = Flat(dir).normalized();
    const Vector2 w = (*wayPath)[static_cast<std::size_t>(findPathIndex)];
    const Vector2 p = Ground(PositionOf(*role));
    const float step = speed * FrameTime();
    if ((w - p).sqrMagnitude() < step * step) return n * (kMoveStepShare * (w - p).magnitude());
    return n * (speed * ServerStep());
  }
  return dir.normalized() * (speed * ServerStep());
}
