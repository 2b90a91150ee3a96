/*
 * Fills a skill row from the titled columns of a table line and tells which column titles such a
 * row wants.
 */
#include "roles/SkillTab.h"

#include <array>

namespace {

// Keep this in step with LoadText: a column read there must be listed here too. "ID" is listed
// although LoadText does not read it.
constexpr std::array<std::string_view, 13> kTitles = {
    "ID",           "use_target_type", "apply_range_type",   "fire_type",        "move_type",
    "apply_range_params", "is_turn_target", "early_warning_time", "WarningMat", "profession_limit",
    "IsShowSkill",  "IsShowHurt",      "fire_target_range_type"};

}  // namespace

void SkillTab::LoadText() {
  TargetType = ReadInt("use_target_type");
  RangeType = ReadInt("apply_range_type");
  FireType = ReadInt("fire_type");
  FireTargetType = ReadInt("fire_target_range_type");
  MoveType = ReadInt("move_type");
  RangeParam = ReadFloatList("apply_range_params", '|');
  RotationToTarget = ReadBool("is_turn_target");
  // Milliseconds to seconds: 1500 becomes 1.5.
  WarningTime = ReadFloat("early_warning_time") / 1000.0f;
  WarningMat = ReadString("WarningMat");
  Profession = ReadInt("profession_limit");
  IsShowSkill = ReadBool("IsShowSkill");
  IsShowHurt = ReadBool("IsShowHurt");
}

bool SkillTab::IsNeedTtile(std::string_view title) const {
  // The match is exact, including case.
  for (std::string_view t : kTitles)
    if (t == title) return true;
  return false;
}
