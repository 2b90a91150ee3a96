#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/TabBase.h"

// One monster or NPC template row: how the role looks and is presented. The scripts build the
// rows themselves (the class is bound with its constructor) and hand them to the roles they make.
class MonsterTab : public TabBase {
  MM_SHARED_DERIVED(MonsterTab, TabBase)

 public:
  int32_t TabId = 0;
  std::string Surface;
  std::string Name;
  std::optional<std::vector<std::string>> SummonSurface;
  std::optional<std::vector<std::string>> Equips;
  int32_t Alert_Range = 0;
  bool AlwaysShowName = false;
  bool ShowName = false;
  bool HitShowName = false;
  // 4 draws the monster on the player layer.
  int32_t Quality = 0;
  int32_t type = 0;
  float SelectRadius = 0;
  bool CanSelect = false;
  bool HideGatherEffect = false;
  bool LowHide = false;
  bool IgnoreCollider = false;

  void LoadText() override;
  // The titles a script's title map must keep for `LoadText` (exact, case-sensitive); "Surface"
  // and "hit_show_name" are read but not among them.
  static bool IsNeedTtile(const std::string& title);
};
