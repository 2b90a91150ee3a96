#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "animation/AnimatedRole.h"
#include "animation/RoleObjectAnimationLayer.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

// The standard clips of a role, indexing `AnimationControllerBase::AnimationNames`. `Max` shares
// its value with `MultiplayerDoubleToSingle`.
enum class AnimationNameEnum : int32_t {
  None = 0, NormalStand = 1, NormalMove = 2, ChangeBattle = 3, ChangeNormal = 4, BattleStand = 5, BattleBehit = 6,
  BattleMove = 7, BattleMoveLeft = 8, BattleMoveRight = 9, BattleMoveBack = 10, HorseStand = 11, HorseMove = 12,
  Jump = 13, Drop = 14, Down = 15, BattleJump = 16, BattleDrop = 17, BattleDown = 18, Dead = 19, Relax = 20,
  HideStand = 21, HideMove = 22, Tremble = 23, Walk = 24, FlyGliding = 25, FlyLandHorseIdle = 26,
  FlyLandHorseMove = 27, FlyLandHorseJump = 28, FlyLandHorseDown = 29, MultiplayerDoubleToSingle = 30,
  MultiplayerSingleToDouble = 31, Max = 30
};

// The base of every role's animation controller: the component on the role's object that decides
// which clips the role's skeleton plays. It keeps the current play request, the death clip, the
// lock-on skill's facing and movement lock, and the events the role raises when something happens
// to it. A concrete controller keeps one current state and moves it along on events and finished
// states (`StepAllowed` gives the late step's rule). It reaches its role only through
// `AnimatedRole` and plays clips only through the role's model base.
class AnimationControllerBase : public engine::Behaviour {
  MM_OBJECT(AnimationControllerBase, engine::Behaviour)
 public:
  static const std::array<std::string, 32> AnimationNames;

  std::string CurAnimName;
  bool CurLoop = false;
  bool CurMix = false;
  bool CurMovePlay = false;
  bool CurInterrupt = false;
  bool CurChangeNormal = false;
  bool CurCrossFade = true;
  float CurSpeed = 1;
  bool CurStopEnd = false;
  std::string CurRideAnimName;
  bool isRideHorse = false;
  bool LoadFinishFirstAnim = true;
  float UseLockSkillEndTime = std::numeric_limits<float>::lowest();

  // Running client knock-back area skills; while above 0 no role is move-locked. One per engine.
  static int32_t& UnLockAoeSkill();

  // Finds the role on its own object and raises `Alive`.
  void Awake() override;

  // Events the role raises.
  virtual void OnLoadBody() {}
  virtual void OnLoadFinish();
  virtual void OnStand() {}
  virtual void ChangeBattle() {}
  virtual void ChangeNormal() { CurChangeNormal = true; }
  virtual void ChangeNormalMove() {}
  virtual void ChangeWalkMove() {}
  virtual void RideHorse(const std::string& rideanim);
  virtual void DownHorse() { isRideHorse = false; }
  virtual void Walk(engine::Vector3 dir) { (void)dir; }
  virtual void Move(engine::Vector3 dir) { (void)dir; }
  virtual void StopMove() {}
  virtual void LandHorseJump() {}
  virtual void LandHorseDown() {}
  virtual void BeginJump() {}
  virtual void BeginDrop() {}
  virtual void EndDrop() {}
  virtual void BeHit() {}
  virtual void OnMoveSpeedChange() {}
  // Stores the play request.
  virtual void PlayAnim(const std::string& name, float speed, bool loop, bool mix, bool moveplay, bool interrupt,
                        bool changenormal, bool cross, bool stopend);
  // Enables the controller and resumes the role's paused animation.
  virtual void Alive();
  virtual void OnHide() {}
  virtual void OnShow() {}

  // A request at speed 1 that mixes, keeps playing while moving and cross-fades in.
  void PlayAnim(const std::string& name, bool loop);
  void PlayAnim(const std::string& name, float speed, bool loop, bool mix, bool moveplay, bool interrupt,
                bool changenormal, bool stopend);

  // The role died: its death clip.
  void Dead() { OnDead(); }
  void OnDead();
  // The role finished loading while dead: the last pose of its death clip.
  void OnLoadDead();

  // The role used a lock-on skill on `target`: it faces the target at once.
  void UseLockSkill(AnimatedRole* target);
  // The lock holds for 2 s after the last use while the target lives and no knock-back skill runs.
  bool IsMoveLock() const;
  AnimatedRole* LockTarget() const;
  // The standard clip name; the two-rider variant ("_m") on a two-seat mount.
  std::string GetAnimationName(AnimationNameEnum eType) const;

  // The role, or null once it is gone.
  AnimatedRole* Role() const { return roleRef_ ? roleObject : nullptr; }
  engine::Transform* UpBodyTrans() const { return upBodyTrans.get(); }

 protected:
  // The late step's rule: a state advances while the role lives and is shown.
  bool StepAllowed() const;

  AnimatedRole* roleObject = nullptr;
  engine::Ref<engine::Transform> upBodyTrans;

 private:
  // Loads the death clip; once it is there and the role is still dead (and, with `sameLoad`, not
  // reloaded since), plays it, holds its last pose when `lastPose`, and disables the controller.
  void PlayDeadClip(bool cross, bool lastPose, bool sameLoad);

  engine::Ref<engine::Component> roleRef_;
  AnimatedRole* lockTarget_ = nullptr;
  engine::Ref<engine::Component> lockTargetRef_;
};
