#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "animation/AnimationControllerBase.h"
#include "engine/math/WrapMode.h"

// The monsters' and NPCs' animation controller: a fixed set of states instead of a table. Each
// event asks the current state for its successor; a state's `Start` plays the clips that show
// it, and it stops the clips of the state it replaced once the 0.2 s cross-fade is over. Standing
// out of battle it plays the idle relax clips, bubbles and actions of the role's monster
// animation-state row.
class AnimationControllerMonster : public AnimationControllerBase {
  MM_OBJECT(AnimationControllerMonster, AnimationControllerBase)
 public:
  class AnimationStateBase;
  using State = std::shared_ptr<AnimationStateBase>;

  // One state. Events return the successor, or none for no change.
  class AnimationStateBase : public std::enable_shared_from_this<AnimationStateBase> {
   public:
    virtual ~AnimationStateBase() = default;

    engine::Ref<AnimationControllerMonster> anim;
    // Game time of the last Start; the highest float once its cross-fade is over.
    float StartTime = 0;

    virtual void Start(AnimationControllerMonster& ac);
    // True when the state has finished.
    virtual bool Update();
    virtual State OnUpdateEnd() { return nullptr; }
    virtual void OnEnd() {}
    virtual void OnCrossFadeOver() {}
    virtual void OnLoadBody() {}
    virtual State ChangeBattle() { return nullptr; }
    virtual State ChangeNormal() { return nullptr; }
    virtual State Walk() { return nullptr; }
    virtual State Move() { return nullptr; }
    virtual State ChangeNormalMove() { return nullptr; }
    virtual State ChangeWalkMove() { return nullptr; }
    virtual State StopMove() { return nullptr; }
    virtual State Behit() { return nullptr; }
    virtual State PlayAnim() { return nullptr; }
    virtual State RideHorse() { return nullptr; }
    virtual State DownHorse() { return nullptr; }
    virtual void OnMoveSpeedChange() {}
    // The state's class name without its common prefix ("NormalStand", ...).
    virtual const char* Name() const = 0;

    // Stops the run clips, with the model parts' clips.
    void StopMoveAnim();

   protected:
    AnimatedRole* Role() const;
  };

  class AnimationStateNormalStand;
  class AnimationStateNormalWalk;
  class AnimationStateBattleStand;
  class AnimationStateBattleMove;
  class AnimationStateBattleStandAnim;
  class AnimationStateBattleMoveAnim;
  class AnimationStateBattleStandBehit;
  class AnimationStateBattleMoveBehit;
  class AnimationStateHorseStand;
  class AnimationStateHorseWalk;

  void OnLoadBody() override;
  void OnLoadFinish() override;
  void OnStand() override;
  void ChangeBattle() override;
  void ChangeNormal() override;
  void ChangeNormalMove() override { Raise(&AnimationStateBase::ChangeNormalMove); }
  void ChangeWalkMove() override { Raise(&AnimationStateBase::ChangeWalkMove); }
  // Stores the ride clip and rides; the horse states always play "ridestand" and "riderun".
  void RideHorse(const std::string& rideanim) override;
  // Unlike the base, keeps `isRideHorse` set.
  void DownHorse() override { Raise(&AnimationStateBase::DownHorse); }
  void Walk(engine::Vector3) override { Raise(&AnimationStateBase::Walk); }
  void Move(engine::Vector3) override { Raise(&AnimationStateBase::Move); }
  void StopMove() override { Raise(&AnimationStateBase::StopMove); }
  void BeHit() override;
  void OnMoveSpeedChange() override;
  using AnimationControllerBase::PlayAnim;
  // Mixes only for a role whose description names a mix bone.
  void PlayAnim(const std::string& name, float speed, bool loop, bool mix, bool moveplay, bool interrupt,
                bool changenormal, bool cross, bool stopend) override;
  void Alive() override;
  void OnShow() override;

  void LateUpdate() override;

  // Ends the current state, makes `s` current and starts it.
  void ChangeState(State s);
  const AnimationStateBase* CurrentState() const { return state.get(); }

  // The stand state: battle stand in battle, else normal stand; the move state: normal walk for a
  // role that walks, else battle move.
  State MakeStandState() const;
  State MakeMoveState() const;
  // The move clips' speeds: the role's speed over its description's walk or run reference speed
  // and its scale; 1 without a description.
  float WalkSpeedFactor() const;
  float RunSpeedFactor() const;
  // The wrap mode of the requested clip.
  engine::WrapMode RequestedWrapMode() const;
  // How many relax clips the normal stand played; the run summary and the benchmarks read it.
  int64_t RelaxClipsPlayed() const { return relaxClipsPlayed_; }

 private:
  using Event = State (AnimationStateBase::*)();
  // Asks the current state; a successor replaces it. True when the state changed.
  bool Raise(Event event);

  State state;
  int64_t relaxClipsPlayed_ = 0;
};
