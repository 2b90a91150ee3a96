#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TabBase.h"

// One skill's rules as the roles and the scene manager read them when a skill is used, channelled
// or lands: whom it targets and whether the caster turns, how the caster moves, the shape and size
// of its area and the ground warning that shows it. The scripts build the rows (the class is
// bound with its constructor) and answer "GetSkillTab" with them, by setting fields or from a
// table line through `LoadFromText`.
class SkillTab : public TabBase {
  MM_SHARED_DERIVED(SkillTab, TabBase)

 public:
  int32_t TargetType = 0;
  // 1 ring, 2 sector, 3 rectangle; any other value has no shape.
  int32_t RangeType = 0;
  int32_t FireType = 0;
  int32_t FireTargetType = 0;
  int32_t MoveType = 0;
  // Ring: inner, outer radius; sector: angle, radius; rectangle: length, width, gap to the caster.
  std::optional<std::vector<float>> RangeParam;
  bool RotationToTarget = false;
  // Seconds (the table gives milliseconds).
  float WarningTime = 0;
  std::string WarningMat;
  int32_t Profession = 0;
  // One of its profession's shown skills.
  bool IsShowSkill = false;
  bool IsShowHurt = false;

  void LoadText() override;
  // True exactly for the columns a row reads.
  bool IsNeedTtile(std::string_view title) const;
};
