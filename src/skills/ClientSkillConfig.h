#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// The kinds of vehicle weapon skill.
enum class FirstPersonSkillType : int32_t {
  None = 0,
  Bullet = 1,        // flies straight, stops at the first role or wall
  Fire = 2,          // a flame cone that ticks for a while
  Ball = 3,          // a burst around the muzzle
  GroundBomb = 4,    // dropped onto the bomb sight's ground point
  TypeLighting = 5,  // a strike at the bomb sight
  TypeShell = 6,     // explodes where it lands
};

// Who a weapon skill may hit; the main player never.
enum class TargetType : int32_t { TypeAll = 0, TypeEnemy = 1, TypeFriend = 2 };

// One weapon skill. What `Range` and the arguments mean by kind:
//
//   kind          range             argu1                argu2                 argu3            hit radius
//   Bullet        flight distance   speed                bullet radius         -                -
//   Fire          flame sphere      full cone, degrees   burn time after shot  seconds per tick range
//   Ball          hit radius        -                    -                     -                range
//   GroundBomb    -                 drop speed           largest height gap    -                seat's, on the ground
//   TypeLighting  -                 -                    -                     -                seat's, in 3D
//   TypeShell     flight distance   speed                shell radius          -                -
class ClientSkillTab : public TabBase {
  MM_SHARED_DERIVED(ClientSkillTab, TabBase)

 public:
  FirstPersonSkillType SkillType = FirstPersonSkillType::None;
  bool IsBusSkill = false;
  int32_t HitSkill = 0;   // the skill id reported for a hit
  int32_t ActionId = 0;   // the presentation action of the stages
  float AnimTime = 0;     // seconds from the trigger to the shot
  float Range = 0;
  float Argu1 = 0;
  float Argu2 = 0;
  float Argu3 = 0;
  std::string BusFireBone;  // the muzzle bone on the vehicle model
  TargetType eCurrentTargetType = TargetType::TypeAll;

  void LoadText() override;
};

// "Config/clientskill.txt".
class ClientSkillConfig : public ConfigBase {
  MM_SHARED_DERIVED(ClientSkillConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<ClientSkillConfig>> Instance;
  std::shared_ptr<ClientSkillTab> GetTab(int32_t id) const { return GetRow<ClientSkillTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<ClientSkillTab>(line, titles);
  }
};

// One random-event constant: row 1 names the weapon skill that is the random-event bomb.
class RandomEventConstTab : public TabBase {
  MM_SHARED_DERIVED(RandomEventConstTab, TabBase)

 public:
  int32_t ClientSkillID = 0;

  void LoadText() override;
};

// "Config/randomeventconst.txt".
class RandomEventConstConfig : public ConfigBase {
  MM_SHARED_DERIVED(RandomEventConstConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<RandomEventConstConfig>> Instance;
  std::shared_ptr<RandomEventConstTab> GetTab(int32_t id) const { return GetRow<RandomEventConstTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<RandomEventConstTab>(line, titles);
  }
};
