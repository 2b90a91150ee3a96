#include <algorithm>

#include "core/ConstDefine.h"
#include "engine/physics/Physics.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"
#include "walkmap/WalkMapPorts.h"

using engine::RaycastHit;
using engine::Vector2;
using engine::Vector3;
using Layer = SceneData::MultyLayerTypeEnum;

namespace {

const Vector3 kDown(0, -1, 0);
const Vector3 kUp(0, 1, 0);

constexpr float kStartAbove = 1.2f * 2;   // a single-ray cast starts this far above the point
constexpr float kNoHeight = 0.01f;        // a given height below this counts as none
constexpr float kHeightStart = 1000;      // start of the height cast and the layered casts
constexpr float kNormalStart = 5000;      // start of the normal casts
constexpr float kHeightLength = 2000;     // the height casts and the layered casts
constexpr float kNormalLength = 10000;    // the normal casts
constexpr float kKeyFactor = 100;         // a hit's key: its height in hundredths, truncated
constexpr float kRepeatStep = 0.01f;      // a repeated building cast starts this far beyond a hit
constexpr float kRoofShortcut = 2.4f;     // a building surface this far above the body is a roof
constexpr float kLowestBody = 2;          // body height of GetHeightLowest
constexpr float kTestPointAbove = 1.2f;   // riding and path tests look this far above the feet

int32_t Key(const RaycastHit& hit) { return static_cast<int32_t>(hit.point.y * kKeyFactor); }

}  // namespace

int32_t BattleMapSupport::GroundMask() { return ConstDefine::LayerMask::Terrain | ConstDefine::LayerMask::TerrainBuilding; }

int BattleMapSupport::Cast(Vector3 origin, Vector3 dir, float length, int32_t mask,
                           std::array<RaycastHit, HitCapacity>& into) {
  ++casts_;
  return engine::Physics::RaycastNonAlloc(origin, dir, into, length, mask);
}

const RaycastHit* BattleMapSupport::Highest(int n) const {
  const RaycastHit* best = nullptr;
  for (int k = 0; k < n; ++k) {
    const RaycastHit& h = HitArray[static_cast<std::size_t>(k)];
    if (!best || h.point.y > best->point.y) best = &h;
  }
  return best;
}

Vector3 BattleMapSupport::GetHeight(Vector3 p) {
  const float y0 = p.y < kNoHeight ? kHeightStart : p.y;
  const int n = Cast(Vector3(p.x, y0 + kStartAbove, p.z), kDown, kHeightLength, GroundMask(), HitArray);
  const RaycastHit* best = Highest(n);
  return best ? best->point : Vector3(p.x, y0, p.z);
}

Vector3 BattleMapSupport::GetHeightLowest(Vector3 p) {
  const int n = Cast(Vector3(p.x, kHeightStart, p.z), kDown, kHeightLength, ConstDefine::LayerMask::Terrain, HitArray);
  const RaycastHit* best = Highest(n);
  const Vector3 q = best ? best->point : Vector3(p.x, 0, p.z);
  if (!CurSceneData->GetIsMultiLayer(Vector2(q.x, q.z))) return q;
  float h = 0;
  Vector3 normal;
  GetHeightAndNormalMultiLayer(q, kLowestBody, h, normal, false);
  return Vector3(q.x, h, q.z);
}

Vector3 BattleMapSupport::GetHeightMutilayer(Vector2 p) {
  const Layer type = CurSceneData->GetMultiLayerType(p);
  return type == Layer::House || type == Layer::Gate ? GetHeightLowest(p) : GetHeight(p);
}

Vector3 BattleMapSupport::GetNormal(Vector3 p) {
  const float y0 = p.y < kNoHeight ? kNormalStart : p.y;
  const int n = Cast(Vector3(p.x, y0 + kStartAbove, p.z), kDown, kNormalLength, GroundMask(), HitArray);
  const RaycastHit* best = Highest(n);
  return best ? best->normal : kUp;
}

void BattleMapSupport::GetHeightAndNormal(Vector3 p, float& height, Vector3& normal) {
  height = 0;
  normal = kUp;
  const float y0 = p.y < kNoHeight ? kNormalStart : p.y;
  const int n = Cast(Vector3(p.x, y0 + kStartAbove, p.z), kDown, kNormalLength, GroundMask(), HitArray);
  if (const RaycastHit* best = Highest(n)) {
    height = best->point.y;
    normal = best->normal;
  }
}

void BattleMapSupport::AddHit(const RaycastHit& hit, bool isDown) {
  const int32_t key = Key(hit);
  for (const MulitySortedData& e : heightHits)
    if (e.Height == key) return;
  heightHits.push_back({key, isDown, hit});
}

void BattleMapSupport::CollectBuildingHits(const RaycastHit* hits, int count, Vector3 dir) {
  if (!hits || count == 0) return;
  // This pass's hits, copied out: the casts below reuse the hit buffer.
  std::array<RaycastHit, HitCapacity> pass;
  std::copy_n(hits, count, pass.begin());
  for (int k = 0; k < count; ++k) AddHit(pass[static_cast<std::size_t>(k)], false);
  for (int k = 0; k < count; ++k) {
    const RaycastHit& hit = pass[static_cast<std::size_t>(k)];
    // A cast from beyond a surface already cast from meets the same surfaces, whose keys were
    // all added then: skipping it changes nothing and keeps the casts linear in the surfaces,
    // where repeating it would make them exponential. A surface is its collider and its key
    // (the same surface met from two origins differs in the last bits of its point).
    const CastStart start{hit.colliderRef.get(), Key(hit)};
    if (std::find(castStarts_.begin(), castStarts_.end(), start) != castStarts_.end()) continue;
    castStarts_.push_back(start);
    const int n =
        Cast(hit.point + dir * kRepeatStep, dir, kHeightLength, ConstDefine::LayerMask::TerrainBuilding, HitArray);
    CollectBuildingHits(HitArray.data(), n, dir);
  }
}

bool BattleMapSupport::GetAllRayCastHit(Vector2 pos, bool down, int32_t& buildingcount, float& buildingheight,
                                        std::vector<RaycastHit>& out) {
  heightHits.clear();
  castStarts_.clear();
  out.clear();
  const Vector3 dir = down ? kDown : kUp;
  const Vector3 origin = Vector3(pos.x, 0, pos.y) - dir * kHeightStart;
  const int terrain = Cast(origin, dir, kHeightLength, ConstDefine::LayerMask::Terrain, HitArray);
  const int building = Cast(origin, dir, kHeightLength, ConstDefine::LayerMask::TerrainBuilding, HitArray1);
  buildingcount = building;
  buildingheight = building > 0 ? HitArray1[0].point.y : 0;
  for (int k = 0; k < terrain; ++k) AddHit(HitArray[static_cast<std::size_t>(k)], false);
  CollectBuildingHits(HitArray1.data(), building, dir);
  if (heightHits.empty()) return false;
  std::stable_sort(heightHits.begin(), heightHits.end(),
                   [](const MulitySortedData& a, const MulitySortedData& b) { return a.Height < b.Height; });
  for (const MulitySortedData& e : heightHits) out.push_back(e.Hit);
  return true;
}

void BattleMapSupport::GetHeightAndNormalMultiLayer(Vector3 pos, float bodyheight, float& h, Vector3& normal,
                                                    bool move) {
  h = 0;
  normal = kUp;
  const Vector2 ground(pos.x, pos.z);
  int32_t downBuildings = 0, upBuildings = 0;
  float downBuildingHeight = 0, upBuildingHeight = 0;
  if (!GetAllRayCastHit(ground, true, downBuildings, downBuildingHeight, downHits_)) return;
  GetAllRayCastHit(ground, false, upBuildings, upBuildingHeight, upHits_);

  // Under an open sky a building surface far above is a roof: stand on the highest floor below.
  if (downBuildings >= 1 && move && upBuildings == 0 && downBuildingHeight > pos.y + kRoofShortcut) {
    h = pos.y;
    for (auto it = downHits_.rbegin(); it != downHits_.rend(); ++it) {
      if (it->point.y <= pos.y) {
        h = it->point.y;
        break;
      }
    }
    return;
  }

  heightHits.clear();
  for (const RaycastHit& hit : downHits_) AddHit(hit, true);
  for (const RaycastHit& hit : upHits_) AddHit(hit, false);
  std::stable_sort(heightHits.begin(), heightHits.end(),
                   [](const MulitySortedData& a, const MulitySortedData& b) { return a.Height < b.Height; });

  // From the top down: the body stands on the floor above an underside it is above or touches.
  std::size_t k = heightHits.size() - 1;
  for (std::size_t i = heightHits.size() - 1; i >= 1; --i) {
    const MulitySortedData& entry = heightHits[i];
    if (entry.IsDown || !heightHits[i - 1].IsDown) continue;
    const float c = entry.Hit.point.y;
    const float top = heightHits[k].Hit.point.y;
    const bool above = pos.y > c;
    const bool touches =
        std::abs((pos.y + bodyheight * 0.5f) - (c + (top - c) * 0.5f)) < ((top - c) + bodyheight) * 0.5f;
    if (above || touches) break;
    k = i - 1;
  }
  h = heightHits[k].Hit.point.y;
  normal = GetNormal(Vector3(pos.x, h, pos.z));
}

bool BattleMapSupport::PosCanRideHorse(Vector3 p) {
  if (CurSceneData->GetMultiLayerType(Vector2(p.x, p.z)) != Layer::House) return true;
  const float low = GetHeightLowest(Vector2(p.x, p.z)).y;
  const float high = GetHeight(Vector2(p.x, p.z)).y;
  const float t = p.y + kTestPointAbove;
  return t <= low || t >= high;
}

bool BattleMapSupport::PosCanFindPath(Vector3 p) {
  const Layer type = CurSceneData->GetMultiLayerType(Vector2(p.x, p.z));
  if (type == Layer::Single) return true;
  const float low = GetHeightLowest(Vector2(p.x, p.z)).y;
  const float high = GetHeight(Vector2(p.x, p.z)).y;
  const float t = p.y + kTestPointAbove;
  if (high < low + kTestPointAbove) return true;
  const bool inside = low < t && t < high;
  switch (type) {
    case Layer::House:
    case Layer::Gate: return inside;
    case Layer::Brige: return !inside;
    default: return true;
  }
}

bool BattleMapSupport::IsAllowFall() {
  const std::optional<Vector3> player = WalkMapPorts::MainPlayer().MainPlayerPosition();
  if (!player) return false;
  const MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  if (!paths || paths->state() == MainPlayerFindPathController::FindPathType::FlyFindPath) return false;
  return player->y - GetHeightLowest(*player).y < m_fFlyDownHeightMaxOffset;
}
