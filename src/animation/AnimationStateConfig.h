#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "core/ConfigBase.h"
#include "engine/core/Services.h"

// How a row of the player's animation-state table plays.
enum class AnimationType : int32_t { None = 0, Move = 1, Anim = 2, Mix = 3 };
// Where a clip's speed comes from.
enum class AnimationSpeedType : int32_t { None = 0, One = 1, Anim = 2, Jump = 3, Move = 4 };
// How a row names a clip's wrap mode.
enum class AnimationWrapMode : int32_t { None = 0, Once = 1, Loop = 2, Cur = 3, Clamp = 4 };
// Lock-on strafing while a lock-on skill holds.
enum class AnimationLockType : int32_t { None = 0, Normal = 1, OnlyDir = 2 };

// One row of "Config/AnimationState.txt": the clips of one state of the player's state machine and,
// for every event, the row that follows (below 1: the event changes nothing).
class AnimationStateTab : public TabBase {
  MM_SHARED_DERIVED(AnimationStateTab, TabBase)

 public:
  int32_t ChangeBattle = 0, ChangeNormal = 0, StopMove = 0, MoveMix = 0, Move = 0;
  bool MoveCut = false;
  int32_t JumpMix = 0, Jump = 0, DropMix = 0, Drop = 0, Down = 0, Hit = 0, AnimMix = 0, Anim = 0;
  int32_t Hide = 0, Show = 0, RideHorse = 0, DownHorse = 0, StartHide = 0, StartBattle = 0;
  int32_t UpdateEndBattle = 0, EndChangeNormal = 0, UpdateEnd = 0;
  AnimationType AnimType = AnimationType::None;
  AnimationSpeedType SpeedTypeBody = AnimationSpeedType::None, SpeedTypeUp = AnimationSpeedType::None;
  AnimationWrapMode WrapModeBody = AnimationWrapMode::None, WrapMode = AnimationWrapMode::None;
  int32_t AnimLayer = 0;
  std::string AnimBody, DefaultAnimBody, AnimUp;
  AnimationLockType UpdateLock = AnimationLockType::None;
  bool ReleaseLock = false, Relax = false;
  bool CrossStopStand = false, CrossStopMove = false, CrossStopJump = false, CrossStopBattle = false,
       CrossStopNormal = false;
  bool PlayPhraseAudio = false;
  std::string StartAudio, StartDelayAudio, EnterAudio;
  int32_t LandHorseJump = 0, LandHorseDown = 0;

  void LoadText() override;
};

// The player's animation-state table; row 1 is the stand row every player starts in.
class AnimationStateConfig : public ConfigBase {
  MM_SHARED_DERIVED(AnimationStateConfig, ConfigBase)

 public:
  static inline engine::PerEngine<std::shared_ptr<AnimationStateConfig>> Instance;
  std::shared_ptr<AnimationStateTab> GetTab(int32_t id) const { return GetRow<AnimationStateTab>(id); }
  // The row `next` that row `from` leads to, or null: a value that names no row is logged once
  // for each row and value.
  std::shared_ptr<AnimationStateTab> GetNextTab(int32_t from, int32_t next) const;
  // The row a controller starts or restarts in, or null (logged once for each row).
  std::shared_ptr<AnimationStateTab> GetStartTab(int32_t id) const;

 protected:
  std::shared_ptr<TabBase> LoadTab(std::string_view line, const ConfigTitleMap& titles) override {
    return LoadRow<AnimationStateTab>(line, titles);
  }

 private:
  mutable std::set<std::pair<int32_t, int32_t>> reportedMissing_;
};
