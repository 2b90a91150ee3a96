#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

class AutoMoveRole;
class BusWayClientTab;

// The main player's auto-move: each frame it hands the main-player controller one world direction
// toward a clicked point, a skill target, a dead body, along a walk or flight path, or along a
// vehicle way line, and tells the scripts when a path starts, ends or is cleared. It never moves
// the role itself. Arrival is handled one frame late: the frame whose arrival test holds only stops
// the role, the next frame runs the end handling.
//
// MainPlayerFindPathController.cpp: the states, the frame step, path following, arrival and end
// handling, `Stop` and the path request. MainPlayerFindPathRoutes.cpp: routes across maps through
// the maps' exit points, the flight search with its landing points, and automatic flight.
//
// Ground-plane points are world (x, z) taken as (x, y). Main thread only.
class MainPlayerFindPathController : public engine::Behaviour {
  MM_OBJECT(MainPlayerFindPathController, engine::Behaviour)
 public:
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;

  enum class FindPathType : int32_t {
    None = 0,
    ClickGround = 1,
    Fear = 2,
    Skill = 3,
    Object = 4,
    FindPath = 5,
    FlyFindPath = 6,
    MoveToDest = 7,
    DeadBody = 8,
    Falling = 9,
    TransMap = 10,
    AutoFly = 11,
    MoveToDestVector3Direction = 12,
  };

  // One map reached in a route search.
  struct MapPoint {
    int32_t mapid = 0;
    int32_t count = 0;
    const MapPoint* last = nullptr;
  };

  // The route fields, one copy for the run, kept while the component goes and comes back.
  struct ClassWide {
    float findPathRadius = 0;
    std::vector<Vector2> mapPath;
    // The map each point of mapPath lies on, so that a leg starts only in its own map.
    std::vector<int32_t> mapChain;
    int32_t mapIndex = 0;
    bool isMapFindPath = false;
    int32_t FindPathEndMapId = 0;
  };

  static constexpr int HitCapacity = 32;
  static constexpr float kLowest = std::numeric_limits<float>::lowest();

  static inline engine::PerEngine<engine::Ref<MainPlayerFindPathController>> Instance;
  static inline engine::PerEngine<ClassWide> Shared;
  static ClassWide& Route() { return Shared.value(); }

  void Awake() override;
  // The main-player controller's frame step, which runs `OnUpdate` first.
  void Update() override;
  void OnDestroy() override;

  // --- fields (declaration order of the component) ---
  engine::Ref<engine::Component> roleObject;
  FindPathType m_state = FindPathType::None;
  bool isEndStopMove = false;
  std::array<engine::RaycastHit, HitCapacity> HitArray{};
  Vector3 clickPosition{0, 0, 0};
  Vector3 fearPosition{0, 0, 0};
  float fearTime = 0;
  int32_t skillFindPathId = 0;
  float skillFindPathRange = 0;
  engine::Ref<engine::Component> skillFindPathTarget;
  engine::Ref<engine::Component> DeadBodyFindPathTarget;
  std::optional<std::vector<Vector2>> wayPath;
  int32_t findPathIndex = 0;
  Vector2 targetPos{0, 0};
  bool m_bUdpateStartRotation = false;
  Vector3 m_vecStartRotation{0, 0, 0};
  std::optional<std::vector<Vector3>> flyWayPath;
  int32_t flyFindPathIndex = 0;
  bool isFlyFindPath = false;
  Vector3 m_vecFlyPathTarget{0, 0, 0};
  bool flyReFindPath = false;
  float flyReFindPathTime = 0;
  bool IsReFindPath = false;
  Vector2 ReFindPathPoint{0, 0};
  bool m_bReFindFly = false;
  float lastCheckPositionTime = kLowest;
  Vector2 lastCheckedPosition{0, 0};
  std::shared_ptr<BusWayClientTab> autoFlyTab;
  int32_t autoFlyIndex = 0;
  float lastSendEndAutoFlyTime = kLowest;
  float lastCheckRideHorseTime = kLowest;
  bool banFindPath = false;
  float m_fUpdateFlyPathLineTime = 0;
  bool m_bFlyJoinFindPathState = false;
  Vector3 m_vecFlyJoinFindPathTargetPosition{0, 0, 0};

  FindPathType state() const { return m_state; }
  void set_state(FindPathType s) { m_state = s; }
  AutoMoveRole* Role() const;

  // --- the frame step and the ground step ---
  void OnUpdate();
  Vector3 GetMoveOffset(Vector3 dir);

  // --- entries ---
  void Stop();
  void ClickGround(Vector3 pos);
  void Fear();
  void SkillFindPath(AutoMoveRole* target, int32_t skill, float range);
  bool IsSkillFindPath() const { return m_state == FindPathType::Skill; }
  void ClickObject(AutoMoveRole* target);
  void ClickNpc(AutoMoveRole* npc);
  void ClickDeadBody(AutoMoveRole* deadbody);
  void MoveToDest(Vector2 end);
  void MoveToDestThreeDimensional(Vector3 target);
  void Falling();
  // The path request: the path's length, 0 when refused or none was found.
  float FindPath(Vector2 end, bool fly);
  void ReFindPath(Vector2 end, bool fly);
  void ReFindFlyPath(bool bState) { m_bReFindFly = bState; }
  std::optional<std::vector<Vector2>> GetPathData(Vector2 end);
  bool IsAutoMoveState() const;
  bool IsFinding() const { return m_state == FindPathType::FindPath || m_state == FindPathType::FlyFindPath; }
  bool IsTransMap() const { return m_state == FindPathType::TransMap; }
  Vector2 GetTargetPos() const { return targetPos; }
  bool GetFlyState() const { return isFlyFindPath; }

  // --- routes across maps, flight search and automatic flight (MainPlayerFindPathRoutes.cpp) ---
  // The route request: the first leg's length, 0 when refused or failed.
  float FindPath(Vector2 end, int32_t map, bool fly, bool bJump, float radius);
  float JumpMapFindPath(Vector2 end, int32_t map, bool fly, float radius);
  void OnChangeScene();
  bool IsJumpMapTrans() const;
  void UpdateFlyJoinFindPathState();
  void BeginAutoFly(int32_t id);
  void SetStartRotation();
  void SetFlyLoopState(int32_t FlyLineID, bool bState);
  void StopAutoFly();

  // For the run summary: the paths announced toward a new end point, and the points of the last.
  int32_t LegsStarted = 0;
  int32_t LastPathPoints = 0;

 private:
  bool CanFindPath() const;
  bool ArrivalHolds(AutoMoveRole& role);
  bool PathArrived(AutoMoveRole& role) const;
  void Steer(AutoMoveRole& role);
  void EndHandling(FindPathType ended);
  void FollowWayPath(AutoMoveRole& role);
  void FollowFlyPath(AutoMoveRole& role);
  void StepFear(AutoMoveRole& role);
  void StepAutoFly(AutoMoveRole& role);
  bool TransferAwaited() const;
  void ClearFlyJoinFindPathState();
  void Press(Vector3 dir);
  // The route search over the maps' exit lists into mapPath.
  bool FindMapPath(int32_t target);
  void FindSingleMapPath(const MapPoint& from, std::unordered_map<int32_t, MapPoint>& reached);
  bool FindFlyPath(Vector2 vecEnd, std::optional<std::vector<Vector3>>& list);
  // Tells the scripts of a new path ("FindPathData.OnFindPathMove").
  void Announce(const std::vector<Vector2>& path);
  std::optional<Vector2> lastAnnouncedEnd_;
  // Way lines whose loop indices were refused, each logged once.
  std::vector<int32_t> badLoops_;
};

// Registers the component's members for the scripts (MainPlayerFindPathBindings.cpp).
void ReflectMainPlayerFindPathController();
