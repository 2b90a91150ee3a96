#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"

namespace engine {
class GameObject;
}  // namespace engine

// How the arrows see a tracked role: on screen or not, and its screen sector (-1 for a role
// the scene does not know).
class IArrowRoleQueries {
 public:
  virtual ~IArrowRoleQueries() = default;
  virtual bool IsRoleInScreen(uint32_t uniqueId) = 0;
  virtual int32_t GetRoleUIArea(uint32_t uniqueId) = 0;
};

// Screen-edge arrows for tracked roles off screen: the scripts register one fixed arrow object
// per screen sector and the unique ids of the roles to track; ten times a second of game time
// the arrows of the sectors holding a tracked role off screen show and the others hide. Sector
// 3 (up, on the left half) never shows. Between checks, and while stopCheck is set, the arrows
// keep their state. Main thread only.
class UIArrowPromptMgr {
  MM_SHARED(UIArrowPromptMgr)
 public:
  static constexpr float kCheckInterval = 0.1f;
  static constexpr int32_t kHiddenSector = 3;

  static inline engine::PerEngine<std::shared_ptr<UIArrowPromptMgr>> Instance;
  // The one instance of the run, made on first use.
  static const std::shared_ptr<UIArrowPromptMgr>& GetInstance();

  bool stopCheck = false;
  float mLastUpdateTime = 0;
  std::map<int32_t, engine::Ref<engine::GameObject>> mArrowDic;
  std::vector<uint32_t> mRoleIdList;  // in order of adding; an id may come more than once
  // Null asks the scene manager; tests put a fake here (not owned).
  IArrowRoleQueries* roleQueries = nullptr;

  void UpdateArrowPrompt();
  void AddArrow(int32_t key, engine::GameObject* arrow) { mArrowDic[key] = arrow; }
  void AddRoleId(uint32_t uniqueId) { mRoleIdList.push_back(uniqueId); }
  // The first occurrence goes.
  void RomoveRoleId(uint32_t uniqueId);
  int32_t GetRoleCount() const { return static_cast<int32_t>(mRoleIdList.size()); }
  // Forgets arrows and roles; the arrows keep their active state.
  void Clear();

 private:
  std::vector<int32_t> otherOccupied_;  // occupied sectors outside -1 to 30, reused by every check
};

void ReflectUIArrowPromptMgr();
