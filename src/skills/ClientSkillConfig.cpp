#include "skills/ClientSkillConfig.h"

#include <string>

#include "core/LogManager.h"

namespace {

// A target type by number or by name; an empty cell is TypeAll, anything else is logged and
// read as TypeAll.
TargetType ReadTargetType(std::string_view cell) {
  static constexpr std::string_view kNames[] = {"TypeAll", "TypeEnemy", "TypeFriend"};
  if (cell.empty()) return TargetType::TypeAll;
  for (int32_t i = 0; i < 3; ++i)
    if (cell == kNames[i] || cell == std::to_string(i)) return static_cast<TargetType>(i);
  LogManager::LogError("ERROR:::ClientSkillTab::target_type:::" + std::string(cell));
  return TargetType::TypeAll;
}

}  // namespace

void ClientSkillTab::LoadText() {
  SkillType = static_cast<FirstPersonSkillType>(ReadInt("skill_type"));
  IsBusSkill = ReadBool("is_bus_skill");
  HitSkill = ReadInt("hit_skill");
  ActionId = ReadInt("action");
  AnimTime = ReadFloat("anim_time");
  Range = ReadFloat("range");
  Argu1 = ReadFloat("argu1");
  Argu2 = ReadFloat("argu2");
  Argu3 = ReadFloat("argu3");
  BusFireBone = ReadString("bus_fire_bone");
  eCurrentTargetType = ReadTargetType(ReadView("target_type"));
}

void RandomEventConstTab::LoadText() { ClientSkillID = ReadInt("client_skill_id"); }
