#pragma once

#include <cstdint>

namespace engine {
class Object;
}

// The skill presentation the UI's skill show plays (`UITools.SkillShow`): whether the skill action
// table has the row, and a play of it on a role's skill-action player with a target role and the
// position zero. The skill library installs it; the default has no table.
class ISkillActions {
 public:
  // SkillActionEventTime values.
  static constexpr int32_t SkillUse = 2;
  static constexpr int32_t SkillHit = 4;
  static constexpr int32_t SkillUseTarget = 9;
  virtual ~ISkillActions() = default;
  virtual bool HasTab(int32_t action) {
    (void)action;
    return false;
  }
  virtual void Play(engine::Object* role, int32_t action, int32_t timing, engine::Object* target) {
    (void)role, (void)action, (void)timing, (void)target;
  }
};

class UiSkillPorts {
 public:
  static ISkillActions& SkillActions();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSkillActions(ISkillActions* s);
};
