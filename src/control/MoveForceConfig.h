#pragma once

#include <memory>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One kind of move force, a row of "Config/move_force.txt": its kind, its range and how fast it
// pushes. A missing column or an unreadable cell reads as 0.
class MoveForceTab : public TabBase {
  MM_SHARED_DERIVED(MoveForceTab, TabBase)

 public:
  // Any other value is a force that is never in range.
  enum class MoveForceType : int32_t { Wind = 1, BlackHole = 2, ConveyerBelt = 3 };

  int32_t ForceType = 0;
  // Black hole: radius; conveyor belt: length along its direction.
  float RangeParam1 = 0;
  // Conveyor belt: width across its direction.
  float RangeParam2 = 0;
  // Units per second, multiplied with the force's direction.
  float Speed = 0;

  void LoadText() override;
};

// The kinds of move force by row id.
class MoveForceConfig : public ConfigBase {
  MM_SHARED_DERIVED(MoveForceConfig, ConfigBase)

 public:
  static constexpr const char* kFile = "Config/move_force.txt";
  static inline engine::PerEngine<std::shared_ptr<MoveForceConfig>> Instance;

  std::shared_ptr<MoveForceTab> GetTab(int32_t id) const { return GetRow<MoveForceTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<MoveForceTab>(line, titles);
  }
};
