#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "animation/AnimationControllerBase.h"
#include "animation/AnimationStateConfig.h"
#include "engine/math/WrapMode.h"

// The players' animation controller: its states are rows of "Config/AnimationState.txt". Every
// event and every finished state moves it along the table; the current state plays its row's
// body and upper clips through the role's model base, keeps the run clip's speed in step with
// the movement, plays idle relax clips and phrases, and strafes while a lock-on skill holds.
class AnimationController : public AnimationControllerBase {
  MM_OBJECT(AnimationController, AnimationControllerBase)
 public:
  // One state of the machine. Every event returns the state that follows, or none.
  class AnimationStateBase : public std::enable_shared_from_this<AnimationStateBase> {
   public:
    using Next = std::shared_ptr<AnimationStateBase>;
    virtual ~AnimationStateBase() = default;

    engine::Ref<AnimationController> anim;
    float StartTime = 0;
    // Seconds from the start until the row's clip began to play.
    float LoadEndTime = std::numeric_limits<float>::max();
    bool lastIsLock = false;
    int32_t lastMoveDir = -1;

    virtual void Start(AnimationController& ac);
    // True when the state has finished.
    virtual bool Update();
    virtual Next OnUpdateEnd() { return nullptr; }
    virtual void OnEnd() {}
    virtual void OnCrossFadeOver() {}
    virtual Next Move() { return nullptr; }
    virtual Next StopMove() { return nullptr; }
    virtual Next LandHorseJump() { return nullptr; }
    virtual Next LandHorseDown() { return nullptr; }
    virtual Next Jump() { return nullptr; }
    virtual Next Drop() { return nullptr; }
    virtual Next EndDrop() { return nullptr; }
    virtual Next Behit() { return nullptr; }
    virtual Next PlayAnim() { return nullptr; }
    virtual Next ChangeBattle() { return nullptr; }
    virtual Next ChangeNormal() { return nullptr; }
    virtual Next RideHorse() { return nullptr; }
    virtual Next DownHorse() { return nullptr; }
    virtual Next OnHide() { return nullptr; }
    virtual Next OnShow() { return nullptr; }
    virtual Next OnMoveSpeedChange() { return nullptr; }

    // The row this state runs; 0 for none.
    virtual int32_t RowId() const { return 0; }

    // Lock-on strafing: faces the lock target and, with `playanim`, plays the strafe clip of the
    // direction the role now moves in relative to its facing.
    void UpdateBattleMoveLock(bool playanim);
    void StopMoveAnim();
    void StopStandAnim();
    void StopJumpAnim();
    void StopChangeBattleAnim();
    void StopChangeNormalAnim();

   protected:
    AnimatedRole* Role() const;

   private:
    bool isCrossOver = false;
  };

  // A state running one row of the table.
  class AnimationState : public AnimationStateBase {
   public:
    AnimationState(AnimationController& ac, std::shared_ptr<const AnimationStateTab> tab, float time);

    std::shared_ptr<const AnimationStateTab> Tab;
    std::string AnimUpName;
    float AnimTime = 0;
    float relaxStartTime = 0;
    float relaxTalkStartTime = 0;
    float relaxEndTime = std::numeric_limits<float>::max();
    float startAnimTime = 0;
    float lastMoveSpeed = 5;
    float lastScale = 1;
    bool lastRun = false;
    bool lastWalk = false;
    bool loadedAnim = false;
    bool playDelayAudio = false;

    void Start(AnimationController& ac) override;
    bool Update() override;
    Next OnUpdateEnd() override;
    void OnEnd() override;
    Next Move() override { return MoveLike(Tab->MoveMix, Tab->Move); }
    Next StopMove() override { return Column(Tab->StopMove); }
    Next LandHorseJump() override { return Column(Tab->LandHorseJump); }
    Next LandHorseDown() override { return Column(Tab->LandHorseDown); }
    Next Jump() override { return MoveLike(Tab->JumpMix, Tab->Jump); }
    Next Drop() override { return MoveLike(Tab->DropMix, Tab->Drop); }
    Next EndDrop() override { return Column(Tab->Down); }
    Next Behit() override { return Unmixed(Tab->Hit); }
    Next PlayAnim() override;
    Next ChangeBattle() override { return Unmixed(Tab->ChangeBattle); }
    Next ChangeNormal() override { return Unmixed(Tab->ChangeNormal); }
    Next RideHorse() override { return Column(Tab->RideHorse); }
    Next DownHorse() override { return Column(Tab->DownHorse); }
    Next OnHide() override { return Column(Tab->Hide); }
    Next OnShow() override { return Column(Tab->Show); }
    int32_t RowId() const override { return Tab->Id; }

    // The state of row `id` carrying the upper clip's time: restarted (`cleartime` 1, the same
    // row, or another upper clip) unless `cleartime` is 2. None when the table has no such row.
    Next GetNextState(int32_t id, int32_t cleartime = 0);
    float GetSpeed(AnimationSpeedType type) const;
    engine::WrapMode GetWrapMode(AnimationWrapMode mode) const;
    void ResetMoveAnimSpeed();
    void ReInitRelaxTalkTime();
    void EnableRelax(bool) {}

   private:
    Next MoveLike(int32_t mixColumn, int32_t column);
    Next Column(int32_t column);
    Next Unmixed(int32_t column);
    // How the row plays for this role: a role whose description forbids mixes plays every row
    // that is not a Move row as an Anim row.
    AnimationType PlayedType() const;
    // The body clip this row plays: walk clips while walking, the ride clip while riding, the
    // row's default when the role lacks the chosen clip.
    std::string ChooseBody(bool ride) const;
    void StartMove(AnimatedRole& role);
    void StartAnim(AnimatedRole& role);
    void StartMix(AnimatedRole& role);
    void UpdateRelax(AnimatedRole& role, float now);
    // This state is the controller's current state and its row has idle relax clips.
    bool RelaxStillCurrent() const;
    void ClipLoaded();

    // The body clip the state plays.
    std::string bodyName_;
  };

  using State = std::shared_ptr<AnimationStateBase>;

  void OnLoadBody() override;
  void OnLoadFinish() override;
  void OnStand() override;
  void ChangeBattle() override { Raise(&AnimationStateBase::ChangeBattle); }
  void ChangeNormal() override;
  void RideHorse(const std::string& rideanim) override;
  void DownHorse() override;
  void Move(engine::Vector3 dir) override;
  void StopMove() override { Raise(&AnimationStateBase::StopMove); }
  void LandHorseJump() override { Raise(&AnimationStateBase::LandHorseJump); }
  void LandHorseDown() override { Raise(&AnimationStateBase::LandHorseDown); }
  void BeginJump() override { Raise(&AnimationStateBase::Jump); }
  void BeginDrop() override { Raise(&AnimationStateBase::Drop); }
  void EndDrop() override { Raise(&AnimationStateBase::EndDrop); }
  void BeHit() override { Raise(&AnimationStateBase::Behit); }
  void OnMoveSpeedChange() override { Raise(&AnimationStateBase::OnMoveSpeedChange); }
  using AnimationControllerBase::PlayAnim;
  void PlayAnim(const std::string& name, float speed, bool loop, bool mix, bool moveplay, bool interrupt,
                bool changenormal, bool cross, bool stopend) override;
  void Alive() override;
  void OnHide() override { Raise(&AnimationStateBase::OnHide); }
  void OnShow() override { Raise(&AnimationStateBase::OnShow); }

  // Ends the current state, makes `s` current and starts it.
  void ChangeState(State s);
  // The state that runs now, or none.
  const AnimationStateBase* CurrentState() const { return state.get(); }

  // The driving rule's late step: a finished state gives way to the one its row names.
  void LateUpdate() override;

 private:
  friend class AnimationState;
  using Event = AnimationStateBase::Next (AnimationStateBase::*)();
  void Raise(Event event);
  // A fresh state of row 1 becomes current and starts; the old one is not ended.
  void StartStandRow();
  // A fresh state of row `id` at `time`; none (logged) without the table or the row.
  State MakeState(int32_t id, float time);

  State state;
  // How deep the start-of-state row redirections go; a table whose redirections loop stops here.
  int32_t redirectDepth_ = 0;
};
