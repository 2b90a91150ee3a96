#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One client area skill: its shape and the shape's arguments (see ClientAoeSkillShapes.h for what
// each argument means to each shape). A missing column or an unreadable cell reads as 0.
class ClientAoeSkillTab : public TabBase {
  MM_SHARED_DERIVED(ClientAoeSkillTab, TabBase)

 public:
  enum class ClientAoeSkillType : int32_t {
    None = 0,
    RotationRect = 1,
    RoleLine = 2,
    Back = 3,
    ColliderLine = 4,
    MoveRotationRect = 5,
    BulletBarrage = 6,
    ColliderMove = 7,
    SpaceRect = 8,
    HighRing = 9,
  };

  int32_t SkillType = 0;
  int32_t HitSkill = 0;
  std::string EffectPath;
  float PreTime = 0;     // seconds added to the announced start
  float Time = 0;        // seconds the skill runs after its start
  float DamageTime = 0;  // least seconds between two hits of one skill
  float Argu1 = 0;
  float Argu2 = 0;
  float Argu3 = 0;  // also the height tolerance of the rectangle shapes
  float Argu4 = 0;
  int32_t Count = 0;
  float Speed = 0;

  void LoadText() override;
};

// "Config/client_aoe_skill.txt".
class ClientAoeSkillConfig : public ConfigBase {
  MM_SHARED_DERIVED(ClientAoeSkillConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<ClientAoeSkillConfig>> Instance;
  std::shared_ptr<ClientAoeSkillTab> GetTab(int32_t id) const { return GetRow<ClientAoeSkillTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<ClientAoeSkillTab>(line, titles);
  }
};
