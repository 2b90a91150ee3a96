#pragma once

#include <limits>
#include <string>

#include "animation/AnimationControllerMonster.h"

// The ten states of the monsters' controller. States are made fresh on every change and dropped
// when replaced; the four with a clip time start their clip there, so a clip that moves between
// a standing and a moving state goes on where it was.

using MonsterState = AnimationControllerMonster::State;

class AnimationControllerMonster::AnimationStateNormalStand : public AnimationStateBase {
 public:
  // Next due times of the relax clip, bubble and action, and the last relax check.
  float relaxTime = std::numeric_limits<float>::lowest();
  float relaxTimeBubble = std::numeric_limits<float>::lowest();
  float relaxTimeAction = std::numeric_limits<float>::lowest();
  float lastUpdateRelaxTime = std::numeric_limits<float>::lowest();

  void Start(AnimationControllerMonster& ac) override;
  bool Update() override;
  void OnCrossFadeOver() override { StopMoveAnim(); }
  State Move() override;
  State Behit() override;
  State PlayAnim() override;
  State ChangeBattle() override;
  State RideHorse() override;
  const char* Name() const override { return "NormalStand"; }

  // The relax step: at most every 0.5 s, the row's relax clip, bubble and action when due.
  void UpdateRelax();
};

class AnimationControllerMonster::AnimationStateNormalWalk : public AnimationStateBase {
 public:
  void Start(AnimationControllerMonster& ac) override;
  State StopMove() override;
  State Behit() override;
  State PlayAnim() override;
  State ChangeBattle() override;
  State ChangeNormalMove() override;
  State RideHorse() override;
  void OnMoveSpeedChange() override;
  const char* Name() const override { return "NormalWalk"; }
};

class AnimationControllerMonster::AnimationStateBattleStand : public AnimationStateBase {
 public:
  void Start(AnimationControllerMonster& ac) override;
  void OnCrossFadeOver() override { StopMoveAnim(); }
  State Move() override;
  State Behit() override;
  State PlayAnim() override;
  State ChangeNormal() override;
  State RideHorse() override;
  const char* Name() const override { return "BattleStand"; }
};

class AnimationControllerMonster::AnimationStateBattleMove : public AnimationStateBase {
 public:
  void Start(AnimationControllerMonster& ac) override;
  State StopMove() override;
  State Behit() override;
  State PlayAnim() override;
  State ChangeNormal() override;
  State ChangeWalkMove() override;
  State RideHorse() override;
  void OnMoveSpeedChange() override;
  const char* Name() const override { return "BattleMove"; }
};

class AnimationControllerMonster::AnimationStateBattleStandAnim : public AnimationStateBase {
 public:
  AnimationStateBattleStandAnim() = default;
  explicit AnimationStateBattleStandAnim(float time) : animTime(time) {}
  // The clip time the requested clip starts at.
  float animTime = 0;

  void Start(AnimationControllerMonster& ac) override;
  bool Update() override;
  State OnUpdateEnd() override;
  void OnCrossFadeOver() override;
  State Move() override;
  State Behit() override;
  State PlayAnim() override;
  State ChangeNormal() override;
  State RideHorse() override;
  const char* Name() const override { return "BattleStandAnim"; }
};

class AnimationControllerMonster::AnimationStateBattleMoveAnim : public AnimationStateBase {
 public:
  AnimationStateBattleMoveAnim() = default;
  explicit AnimationStateBattleMoveAnim(float time) : animTime(time) {}
  // The requested clip's time, kept up to date while it plays.
  float animTime = 0;
  // The clip this state started.
  std::string lastAnim;

  void Start(AnimationControllerMonster& ac) override;
  bool Update() override;
  State OnUpdateEnd() override;
  void OnEnd() override;
  void OnLoadBody() override;
  State StopMove() override;
  State Behit() override;
  State PlayAnim() override;
  State ChangeNormal() override;
  State RideHorse() override;
  const char* Name() const override { return "BattleMoveAnim"; }
};

class AnimationControllerMonster::AnimationStateBattleStandBehit : public AnimationStateBase {
 public:
  AnimationStateBattleStandBehit() = default;
  explicit AnimationStateBattleStandBehit(float time) : animTime(time) {}
  // The time the hit clip starts at.
  float animTime = 0;

  void Start(AnimationControllerMonster& ac) override;
  bool Update() override;
  State OnUpdateEnd() override;
  void OnEnd() override;
  void OnCrossFadeOver() override { StopMoveAnim(); }
  State Move() override;
  State PlayAnim() override;
  State ChangeNormal() override;
  const char* Name() const override { return "BattleStandBehit"; }
};

class AnimationControllerMonster::AnimationStateBattleMoveBehit : public AnimationStateBase {
 public:
  AnimationStateBattleMoveBehit() = default;
  explicit AnimationStateBattleMoveBehit(float time) : animTime(time) {}
  // The hit clip's time, kept up to date while it plays.
  float animTime = 0;

  void Start(AnimationControllerMonster& ac) override;
  bool Update() override;
  State OnUpdateEnd() override;
  void OnEnd() override;
  void OnLoadBody() override;
  State StopMove() override;
  State PlayAnim() override;
  State ChangeNormal() override;
  State RideHorse() override;
  const char* Name() const override { return "BattleMoveBehit"; }
};

class AnimationControllerMonster::AnimationStateHorseStand : public AnimationStateBase {
 public:
  void Start(AnimationControllerMonster& ac) override;
  void OnCrossFadeOver() override;
  State Move() override;
  State DownHorse() override;
  const char* Name() const override { return "HorseStand"; }
};

class AnimationControllerMonster::AnimationStateHorseWalk : public AnimationStateBase {
 public:
  void Start(AnimationControllerMonster& ac) override;
  void OnCrossFadeOver() override;
  State StopMove() override;
  State DownHorse() override;
  const char* Name() const override { return "HorseWalk"; }
};
