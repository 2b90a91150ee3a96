#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Services.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace engine {
class Collider;
}
#include "engine/core/ClassInfo.h"
#include "walkmap/PvpAreaData.h"
#include "walkmap/SceneData.h"

class IFishingMap;

// The ground of the current map: its walk map, fishing map and PvP grid with the open doors
// (map change and lookups, BattleMapSupport.cpp), ground heights and normals from the physics
// casts on the terrain and building layers (BattleMapSupportHeights.cpp), and moves, line tests
// and path requests on the walk map (BattleMapSupportMoves.cpp).
//
// Ground-plane points are (x, z) taken as (x, y); 3D points have y up. The hit buffers and
// scratch lists are shared by every query (main thread only, one query at a time).
class BattleMapSupport {
  MM_SHARED(BattleMapSupport)

 public:
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;
  using AreaTypeEnum = SceneData::AreaTypeEnum;
  using MultyLayerTypeEnum = SceneData::MultyLayerTypeEnum;
  using Route = std::vector<Vector2>;

  // One surface of the layered casts: its height times 100 (truncated), whether a downward
  // cast met it (a surface facing up), and the hit.
  struct MulitySortedData {
    int32_t Height = 0;
    bool IsDown = false;
    engine::RaycastHit Hit;
  };

  static constexpr int HitCapacity = 32;

  BattleMapSupport();

  // The facade of the running engine, made on first use; scripts may replace it.
  static const std::shared_ptr<BattleMapSupport>& Instance();
  static void SetInstance(std::shared_ptr<BattleMapSupport> instance);

  // The walk map of the current map: one object for every map, each completed load replaces
  // its content. Empty until the first load.
  std::shared_ptr<SceneData> CurSceneData = std::make_shared<SceneData>();
  float m_fFlyDownHeightOffset = 7;
  float m_fFlyDownHeightMaxOffset = 10;

  // --- map change, doors, fishing and PvP ---
  // Closes every door and loads map id's walk map and fishing map (nothing more for an id
  // without a map row). A later change supersedes the loads of an earlier one.
  void ChangeScene(int32_t id);
  // Loads the PvP grid at path; an empty path removes the grid at once. A later call
  // supersedes the load of an earlier one.
  void EnterScenePvpArea(const std::string& path);
  void SetDoor(int32_t id, bool open);
  bool GetDoor(int32_t id) const;
  bool GetPosFishing(Vector2 pos) const;
  bool CheckFishData() const;
  uint8_t GetPosPvpState(float x, float y) const;
  const SceneData::DoorTable& OpenDoors() const { return openDoors_; }

  // --- ground heights and normals ---
  Vector3 GetHeight(Vector3 p);
  Vector3 GetHeight(Vector2 p) { return GetHeight(Vector3(p.x, 0, p.y)); }
  Vector3 GetHeightLowest(Vector3 p);
  Vector3 GetHeightLowest(Vector2 p) { return GetHeightLowest(Vector3(p.x, 0, p.y)); }
  Vector3 GetHeightMutilayer(Vector2 p);
  Vector3 GetNormal(Vector3 p);
  Vector3 GetNormal(Vector2 p) { return GetNormal(Vector3(p.x, 0, p.y)); }
  void GetHeightAndNormal(Vector3 p, float& height, Vector3& normal);
  void GetHeightAndNormal(Vector2 p, float& height, Vector3& normal) {
    GetHeightAndNormal(Vector3(p.x, 0, p.y), height, normal);
  }
  // The floor a body of bodyheight at pos stands on in a multilayer zone.
  void GetHeightAndNormalMultiLayer(Vector3 pos, float bodyheight, float& h, Vector3& normal, bool move = true);
  bool GetIsMultiLayer(Vector2 p) const { return CurSceneData->GetIsMultiLayer(p); }
  bool GetIsMultiLayer(Vector3 p) const { return GetIsMultiLayer(Vector2(p.x, p.z)); }
  MultyLayerTypeEnum GetMultiLayerType(Vector2 p) const { return CurSceneData->GetMultiLayerType(p); }
  MultyLayerTypeEnum GetMultiLayerType(Vector3 p) const { return GetMultiLayerType(Vector2(p.x, p.z)); }
  bool PosCanRideHorse(Vector3 p);
  bool PosCanFindPath(Vector3 p);
  bool IsAllowFall();

  // Every surface on the vertical line through pos seen from above (down) or below, by
  // ascending height, each hundredth of a unit once; false when there is none. Not for scripts.
  bool GetAllRayCastHit(Vector2 pos, bool down, int32_t& buildingcount, float& buildingheight,
                        std::vector<engine::RaycastHit>& out);
  // Physics casts made since the facade was created (the benchmark reads it).
  uint64_t CastCount() const { return casts_; }

  // --- moves, ray tests and path requests ---
  // The client move on the walk map (closed doors block), put on the ground.
  Vector3 Move(Vector3 start, Vector3 end, float r);
  // The first wall the move meets: the stop point r before it and the wall's normal facing the
  // start. False when nothing stops the move or the start lies off the walk map.
  bool MoveNormal(Vector2 start, Vector2 end, float r, Vector2& pos, Vector2& normal);
  bool IsPosOutRange(Vector2 start, Vector2 pos);
  bool ForwardRayCat(Vector3 pos, Vector3 dir, float radius);
  bool ForwardRayCastNormal(Vector3 pos, Vector3 dir, float radius, Vector3& normal);
  AreaTypeEnum GetAreaType(Vector2 pos) const;
  bool IsRayCast(Vector2 start, Vector2 end) { return CurSceneData->IsRayCastAll(start, end, false); }
  bool IsRayCast(Vector3 start, Vector3 end) { return IsRayCast(Vector2(start.x, start.z), Vector2(end.x, end.z)); }
  bool IsRayCastWithJump(Vector2 start, Vector2 end) { return CurSceneData->IsRayCastAll(start, end, true); }
  bool IsRayCastWithDoor(Vector2 start, Vector2 end);
  bool IsRayCastWithDoor(Vector3 start, Vector3 end) {
    return IsRayCastWithDoor(Vector2(start.x, start.z), Vector2(end.x, end.z));
  }
  // The walking path from s to e, with starts and ends in jump and blocked areas handled.
  std::optional<Route> FindPath(Vector2 s, Vector2 e);

  // Not for scripts: the usable edge point of the jump area holding start, whether the ground
  // is continuous along a straight line, and the free sphere sweep of the flight search.
  bool RayCastJumpArea(Vector2 start, Vector2 end, bool outarea, Vector2& hit);
  bool JumpAreaCanMove(Vector2 start, Vector2 end);
  bool IsDirectReackTarget(Vector3 vecStart, Vector3 vecEnd, float fRadius, std::vector<Vector3>& list);

  // --- flight paths (BattleMapSupportFly.cpp) ---
  // A flight from start to m_fFlyDownHeightOffset above the lowest ground at end, keeping fRadius
  // clear of terrain and buildings: [start, end point] when the straight line is clear, else
  // [start, climb end (left out when it is the start), descent start, end point], taken only when
  // shorter than walking. False leaves list as it was when end is out of range, and otherwise
  // holds the walking path on the lowest ground (none without one).
  bool FlyFindPath(Vector3 start, Vector2 end, float fRadius, std::optional<std::vector<Vector3>>& list);

 private:
  static int32_t GroundMask();
  int Cast(Vector3 origin, Vector3 dir, float length, int32_t mask, std::array<engine::RaycastHit, HitCapacity>& into);
  // Whether a sphere of radius swept from `from` along the unit dir over length meets the ground.
  bool SphereHits(Vector3 from, Vector3 dir, float length, float radius);
  // The highest of the first n hits (the first reported among equals).
  const engine::RaycastHit* Highest(int n) const;
  void AddHit(const engine::RaycastHit& hit, bool isDown);
  void CollectBuildingHits(const engine::RaycastHit* hits, int count, Vector3 dir);
  bool WalkMapEmpty() const { return CurSceneData->TriangleRects.Empty(); }

  // Liveness of this facade for load completions that arrive later.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  uint64_t sceneTicket_ = 0;
  uint64_t pvpTicket_ = 0;

  std::shared_ptr<const IFishingMap> curFishingData_;
  std::shared_ptr<PvpAreaData> curPvpAreaData_;
  SceneData::DoorTable openDoors_;

  std::vector<MulitySortedData> heightHits;
  std::array<engine::RaycastHit, HitCapacity> HitArray{};
  std::array<engine::RaycastHit, HitCapacity> HitArray1{};
  // The surfaces this layered cast has repeated its cast from.
  struct CastStart {
    const engine::Collider* collider = nullptr;
    int32_t key = 0;
    bool operator==(const CastStart&) const = default;
  };
  std::vector<CastStart> castStarts_;
  std::vector<engine::RaycastHit> downHits_, upHits_;
  uint64_t casts_ = 0;

  static inline engine::PerEngine<std::shared_ptr<BattleMapSupport>> instance_;
};
