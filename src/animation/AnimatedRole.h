#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/WrapMode.h"

namespace engine {
class Component;
class Transform;
}  // namespace engine

// What the animation controllers need of the role they animate: its state, the animation settings
// of its description, the model base's clip operations and the role's own sound, relax and mount
// operations. The scene role implements it; the controllers never see the role's class, since the
// role module sits above this one.
class AnimatedRole {
 public:
  using Callback = std::function<void()>;
  virtual ~AnimatedRole() = default;

  // The role's component; its object carries the controller.
  virtual engine::Component& RoleComponent() = 0;

  // State.
  virtual bool IsDeadRole() const = 0;
  virtual bool IsHiddenRole() const = 0;
  virtual bool IsInBattleRole() const = 0;
  virtual bool IsMainPlayerRole() const = 0;
  // The role uses walk clips instead of run clips.
  virtual bool UsesWalkClips() const = 0;
  virtual bool IsFastSpeedModeRole() const = 0;
  virtual bool IsMovingRole() const = 0;
  virtual engine::Vector3 MoveDirection() const = 0;
  virtual float MoveSpeed() const = 0;
  // The product of the role's four scale factors.
  virtual float RoleScale() const = 0;
  virtual bool IsShowRole() const = 0;
  // The model's load ticket: it changes with every load.
  virtual int32_t LoadTicket() const = 0;
  virtual void set_TargetRotation(const engine::Quaternion& q) = 0;

  // Mounts and vehicle seats.
  // The role rides and its mount has finished loading.
  virtual bool RidesLoadedHorse() const = 0;
  // The role sits on its multi-seat mount as a passenger; the mount then plays its ride animation.
  virtual bool IsMountPassenger() const = 0;
  virtual void PlayMountRideAnimation() = 0;
  // The role's multi-seat mount is in its two-rider form.
  virtual bool IsTwoSeatMount() const = 0;
  // The role sits on a vehicle seat, whose clip is `SeatAnim`.
  virtual bool IsSeated() const = 0;
  virtual const std::string& SeatAnim() const = 0;

  // The description's animation settings; the defaults of an empty description without one.
  virtual bool HasDescription() const = 0;
  virtual bool DescriptionNoRotation() const = 0;
  virtual bool DescriptionNoMix() const = 0;
  virtual const std::string& DescriptionMixBone() const = 0;
  virtual float DescriptionMoveAnimSpeed() const = 0;
  virtual float DescriptionMoveAnimWalk() const = 0;
  virtual float DescriptionMoveAnimSpeedRun() const = 0;

  // The model base's clip and bone operations.
  virtual bool HasAnim(const std::string& name) const = 0;
  virtual bool IsPlaying(const std::string& name) const = 0;
  virtual float GetAnimTime(const std::string& name) const = 0;
  virtual float GetAnimLength(const std::string& name) const = 0;
  virtual void SetAnimTime(const std::string& name, float time) = 0;
  virtual void SetAnimSpeed(const std::string& name, float speed) = 0;
  virtual void PlayAnim(const std::string& name, float speed, int32_t layer, engine::WrapMode wrapmode, bool cross,
                        float fcrossTime) = 0;
  virtual bool PlayAnimWithoutLoad(const std::string& name, float speed, int32_t layer, engine::WrapMode wrapmode,
                                   bool cross, float fcrossTime) = 0;
  // `callback` runs at once when the role has the clip, after loading otherwise, and never when
  // the role has no clip of that name.
  virtual void LoadAnim(const std::string& name, int32_t layer, Callback callback) = 0;
  virtual void StopAnim(const std::string& name, bool stopsub) = 0;
  virtual void StopAllAnim() = 0;
  virtual void DePause() = 0;
  virtual void AddAnimTrans(const std::string& name, engine::Transform* trans) = 0;
  virtual void RemoveAnimTrans(const std::string& name, engine::Transform* trans) = 0;
  virtual engine::Transform* FindBone(const std::string& name) const = 0;
  virtual engine::Transform* FindBoneWithLoading(const std::string& name) const = 0;

  // The role's sounds, relax actions and phrases, and its attached models.
  virtual void PlayRoleAudio(const std::string& name, bool loop) = 0;
  virtual bool IsShowRelax() const = 0;
  virtual bool PlayRelaxAction() = 0;
  virtual bool IsPlayingRelax() const = 0;
  virtual float GetRelaxTime() const = 0;
  virtual void PlayRelaxSound(bool inUI) = 0;
  virtual void ExRolePlayAnim(const std::string& name) = 0;

  // What the monsters' controller reads and asks of its role: the role's monster pose (its
  // monster animation-state id, below 1 for none; the pose's idle clip, "" for the normal one;
  // whether that clip holds its last frame), whether hits show, a sound of the model, a skill
  // presentation action at a timing, a speech bubble over the role, and a restart of the
  // skeletal player.
  virtual int32_t MonsterPoseId() const = 0;
  virtual const std::string& MonsterPoseClip() const = 0;
  virtual bool MonsterPoseClamped() const = 0;
  virtual bool IsShowBeHit() const = 0;
  virtual void PlayModelSound(const std::string& name, bool loop) = 0;
  virtual void PlaySkillAction(int32_t action, int32_t timing) = 0;
  virtual void ShowBubbleText(const std::string& text, float seconds) = 0;
  virtual void RestartAnimationPlayer() = 0;

  // What a scripted animation reads and asks of its role: whether the model has finished loading,
  // the pose's idle clip ("" for the normal one), the controller's stand, and the removal of the
  // script (the role destroys it at once and stands again).
  virtual bool IsLoadFinished() const = 0;
  virtual void SetMonsterPoseClip(const std::string& clip) = 0;
  virtual void PlayStandAnimation() = 0;
  virtual void RemoveAnimationScript() = 0;
};
