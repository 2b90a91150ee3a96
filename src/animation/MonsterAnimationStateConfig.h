#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// One row of "Config/MonsterAnimationState.txt": a scripted pose a monster or NPC can be put into
// by number, with the clips of its begin, its duration and its end, its skill action and
// animation script, and the relax clip, speech bubble and action it repeats while standing.
class MonsterAnimationStateTab : public TabBase {
  MM_SHARED_DERIVED(MonsterAnimationStateTab, TabBase)

 public:
  std::string BeginAnim;
  std::string LoopAnim;
  std::string EndAnim;
  // The LoopAnim clip holds its last frame instead of looping.
  bool ClampAnim = false;
  std::string RelaxAnim;
  float RelaxLoopTime = 0;
  // A localisation key.
  std::string RelaxBubble;
  float RelaxLoopTimeBubble = 0;
  // Below 1: none.
  int32_t RelaxAction = 0;
  float RelaxLoopTimeAction = 0;
  int32_t Action = 0;
  // -1 until the row reads its text; 0 when the text has no such column. Above 0 runs that
  // animation script.
  int32_t Script = -1;

  void LoadText() override;
};

class MonsterAnimationStateConfig : public ConfigBase {
  MM_SHARED_DERIVED(MonsterAnimationStateConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<MonsterAnimationStateConfig>> Instance;
  std::shared_ptr<MonsterAnimationStateTab> GetTab(int32_t id) const { return GetRow<MonsterAnimationStateTab>(id); }

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<MonsterAnimationStateTab>(line, titles);
  }
};
