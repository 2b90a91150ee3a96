#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class AnimatedRole;
namespace engine {
class GameObject;
}

// A scripted animation: a component on a role's object that drives the role for as long as a
// monster animation state lasts, where a clip alone cannot give the motion. The role owns it: it
// takes the script from `GetScript` when the state begins, sets itself as `roleObject` and calls
// `OnStart`, calls `OnEnd` when the state ends and `OnDestroyRes` when its model is released;
// removing the script destroys the component, which releases its resources as well.
class AnimationScriptBase : public engine::Behaviour {
  MM_OBJECT(AnimationScriptBase, engine::Behaviour)
 public:
  // The script of that number on `go`: the one already there or a new one; none for an unknown
  // number (only 1, the climbing spider, exists) or no object.
  static AnimationScriptBase* GetScript(int32_t id, engine::GameObject* go);

  // The role driven, or null once it is gone.
  AnimatedRole* roleObject() const { return roleRef_ ? role_ : nullptr; }
  void set_roleObject(AnimatedRole* role);

  // `create`: the role was made already in the state (true) or the state has just begun.
  virtual void OnStart(bool create) { (void)create; }
  virtual void OnEnd() {}
  virtual void OnDestroyRes() {}
  void OnDestroy() override { OnDestroyRes(); }

 private:
  AnimatedRole* role_ = nullptr;
  engine::Ref<engine::Component> roleRef_;
};
