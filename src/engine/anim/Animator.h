/*
 * Declares an animator that stores what callers set and ask for, and a controller that holds a
 * list of clip references. Parameters go through the typed setters and getters, and Play leaves
 * its trace in a short record that playedStates exposes.
 */
#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {

// The clips an animator controller uses.
class RuntimeAnimatorController : public Object {
  MM_OBJECT(RuntimeAnimatorController, Object)
 public:
  RuntimeAnimatorController() : Object("") {}
  std::vector<AnimationClip*> animationClips() const;
  std::vector<Ref<AnimationClip>> clips;
};

enum class AnimatorCullingMode { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };

// The animator as data: its controller, parameters and the states asked for.
class Animator : public Behaviour {
  MM_OBJECT(Animator, Behaviour)
 public:
  Animator() = default;

  RuntimeAnimatorController* runtimeAnimatorController() const { return controller_.get(); }
  // Replaces the reference alone: parameters and the play record carry over to the new controller.
  void set_runtimeAnimatorController(RuntimeAnimatorController* c) { controller_ = c; }
  float speed = 1;
  AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
  bool applyRootMotion = false;

  // Recorded: the latest calls, newest last.
  void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);
  // This is the live record, so a reference kept by the caller changes with the next Play.
  const std::deque<std::string>& playedStates() const { return played_; }

  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  float GetFloat(const std::string& name) const;
  void SetInteger(const std::string& name, int v) { ints_[name] = v; }
  int GetInteger(const std::string& name) const;
  void SetBool(const std::string& name, bool v) { bools_[name] = v; }
  bool GetBool(const std::string& name) const;
  // A trigger is stored as a bool: SetTrigger("Jump") and SetBool("Jump", true) leave the same
  // state.
  void SetTrigger(const std::string& name) { bools_[name] = true; }
  void ResetTrigger(const std::string& name) { bools_[name] = false; }

  static constexpr std::size_t kPlayRecordSize = 32;

 private:
  Ref<RuntimeAnimatorController> controller_;
  std::deque<std::string> played_;
  // With one map per type, the same name can hold a float, an int and a bool independently.
  std::unordered_map<std::string, float> floats_;
  std::unordered_map<std::string, int> ints_;
  std::unordered_map<std::string, bool> bools_;
};

}  // namespace engine
