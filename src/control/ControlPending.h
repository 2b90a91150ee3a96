#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

// Pending stand-ins of character control: services of subsystems not built yet. Each names its
// subsystem and the classes it waits for and goes when those land, which then installs the real
// service. Each engine holds one slot per stand-in; tests install fakes, null puts the stand-in
// back.

// Pending skills (ClientSkillActionManager): the replay of another player's vehicle weapon stage
// (`ClientSkillActionManager.PlayAction`). The stand-in records each stage as
// "PlayAction(<skill>,<type>,<attacker id>,<target id>)".
class IWeaponStageReplay {
 public:
  virtual ~IWeaponStageReplay() = default;
  virtual void PlayAction(int32_t skill, int32_t type, uint32_t att, uint32_t target, engine::Vector3 pos1,
                          engine::Vector3 pos2) {
    (void)pos1, (void)pos2;
    Calls.push_back("PlayAction(" + std::to_string(skill) + "," + std::to_string(type) + "," + std::to_string(att) +
                    "," + std::to_string(target) + ")");
  }
  std::vector<std::string> Calls;
};

class ControlPending {
 public:
  static IWeaponStageReplay& WeaponStages();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetWeaponStages(IWeaponStageReplay* s);
};
