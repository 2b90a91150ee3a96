/*
 * Shows and hides the registered arrows according to the screen sectors of the tracked roles. The
 * scripts fill the arrow map and the id list; a check first gathers the sectors of the roles off
 * screen, then walks the arrows and sets their active state. Positions are asked anew at each
 * check, so a role added, removed or moved takes effect at the next one.
 */
#include "hud/UIArrowPromptMgr.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "scene/SceneManager.h"

namespace {

// The scene manager's view of its roles; without a scene manager no role is known.
class SceneRoleQueries : public IArrowRoleQueries {
 public:
  bool IsRoleInScreen(uint32_t uniqueId) override {
    const SceneManager* scene = SceneManager::Instance.get();
    return scene && scene->IsRoleInScreen(uniqueId);
  }
  int32_t GetRoleUIArea(uint32_t uniqueId) override {
    const SceneManager* scene = SceneManager::Instance.get();
    // Without a scene manager a role counts as off screen in sector -1, so an arrow registered
    // under -1 would show.
    return scene ? scene->GetRoleUIArea(uniqueId) : -1;
  }
};

}  // namespace

const std::shared_ptr<UIArrowPromptMgr>& UIArrowPromptMgr::GetInstance() {
  std::shared_ptr<UIArrowPromptMgr>& slot = Instance.value();
  if (!slot) slot = std::make_shared<UIArrowPromptMgr>();
  return slot;
}

void UIArrowPromptMgr::UpdateArrowPrompt() {
  if (stopCheck) return;
  const float now = engine::Time::time();
  if (now - mLastUpdateTime < kCheckInterval) return;
  // The interval counts from this frame, not from the time the check was due, so a long frame
  // brings one check and no catching up.
  mLastUpdateTime = now;
  SceneRoleQueries sceneQueries;
  IArrowRoleQueries& roles = roleQueries ? *roleQueries : sceneQueries;
  // The sectors -1 to 30 (the scene manager reports -1 to 7) as bits; any other value goes to a list.
  const auto bit = [](int32_t sector) { return sector >= -1 && sector <= 30 ? 1u << (sector + 1) : 0u; };
  uint32_t occupied = 0;
  otherOccupied_.clear();
  for (uint32_t id : mRoleIdList) {
    if (roles.IsRoleInScreen(id)) continue;
    const int32_t sector = roles.GetRoleUIArea(id);
    // Sector -1 sets bit 0 and 30 sets bit 31; bit gives 0 for a sector outside the range, which
    // sends it to the list.
    if (const uint32_t b = bit(sector)) occupied |= b;
    else otherOccupied_.push_back(sector);
  }
  for (const auto& [sector, ref] : mArrowDic) {
    engine::GameObject* arrow = ref.get();
    if (!arrow) continue;
    const uint32_t b = bit(sector);
    const bool inList = b ? (occupied & b) != 0
                          : std::find(otherOccupied_.begin(), otherOccupied_.end(), sector) != otherOccupied_.end();
    arrow->SetActive(inList && sector != kHiddenSector);
  }
}

// A role added twice stays tracked until it is removed twice; an unknown id changes nothing.
void UIArrowPromptMgr::RomoveRoleId(uint32_t uniqueId) {
  if (auto at = std::find(mRoleIdList.begin(), mRoleIdList.end(), uniqueId); at != mRoleIdList.end())
    mRoleIdList.erase(at);
}

void UIArrowPromptMgr::Clear() {
  mArrowDic.clear();
  mRoleIdList.clear();
}

void ReflectUIArrowPromptMgr() {
  using T = UIArrowPromptMgr;
  engine::Reflect<T>()
      .Static("GetInstance", [] { return T::GetInstance(); })
      .Field("stopCheck", &T::stopCheck)
      .Method("UpdateArrowPrompt", &T::UpdateArrowPrompt)
      .Method("AddArrow", &T::AddArrow)
      .Method("AddRoleId", &T::AddRoleId)
      .Method("RomoveRoleId", &T::RomoveRoleId)
      .Method("GetRoleCount", &T::GetRoleCount)
      .Method("Clear", &T::Clear);
}
