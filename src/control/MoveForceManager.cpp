/*
 * Keeps the active force areas by unique id and finds those acting at a point. AddForce resolves
 * the table row once and stores it with the area, so InRange and GetDir need no lookup;
 * GetCurForceData refills one reused list.
 */
#include "control/MoveForceManager.h"

#include "control/MoveForceConfig.h"
#include "core/MyMath.h"

using engine::Vector2;
using Type = MoveForceTab::MoveForceType;

bool MoveForceManager::MoveForceData::InRange(Vector2 pos) const {
  if (!Tab) return false;
  switch (static_cast<Type>(Tab->ForceType)) {
    case Type::Wind: return true;
    // Comparing squares avoids a root, and the edge is outside: with radius 5, a point 5 away
    // fails 25 < 25.
    case Type::BlackHole: return (pos - Center).sqrMagnitude() < Tab->RangeParam1 * Tab->RangeParam1;
    case Type::ConveyerBelt: return MyMath::IsPointIntersectRect(pos, Center, Dir, Tab->RangeParam1, Tab->RangeParam2);
  }
  return false;
}

Vector2 MoveForceManager::MoveForceData::GetDir(Vector2 pos) const {
  if (Tab && static_cast<Type>(Tab->ForceType) == Type::BlackHole) {
    const Vector2 toCenter = Center - pos;
    // Closer than 0.01 to the centre there is no usable direction.
    if (toCenter.sqrMagnitude() < 0.0001f) return Vector2(0, 0);
    return toCenter.normalized();
  }
  return Dir;
}

void MoveForceManager::Awake() { Instance = this; }

void MoveForceManager::OnDestroy() {
  // An older manager destroyed late must not unregister its successor.
  if (Instance.get() == this) Instance.reset();
}

void MoveForceManager::AddForce(int32_t id, uint32_t uniId, Vector2 center, Vector2 dir) {
  const std::shared_ptr<MoveForceConfig>& table = MoveForceConfig::Instance;
  std::shared_ptr<MoveForceTab> tab = table ? table->GetTab(id) : nullptr;
  if (!tab || AllMoveForceData.ContainsKey(uniId)) return;
  AllMoveForceData.Add(uniId, std::make_shared<const MoveForceData>(std::move(tab), center, dir));
}

void MoveForceManager::RemoveForce(uint32_t uniId) { AllMoveForceData.Remove(uniId); }

void MoveForceManager::RemoveAllForce() { AllMoveForceData.Clear(); }

const MoveForceManager::ForceList* MoveForceManager::GetCurForceData(Vector2 pos) {
  if (AllMoveForceData.Empty()) return nullptr;
  tempList.clear();
  for (const auto& [uid, force] : AllMoveForceData)
    if (force->InRange(pos)) tempList.push_back(force);
  return &tempList;
}
