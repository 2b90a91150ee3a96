/*
 * Finds or adds the scripted animation component on an object and ties a script to its role.
 */
#include "animation/AnimationScriptBase.h"

#include "animation/AnimatedRole.h"
#include "animation/AnimationScriptSpider.h"
#include "engine/core/GameObject.h"

AnimationScriptBase* AnimationScriptBase::GetScript(int32_t id, engine::GameObject* go) {
  if (!go || id != AnimationScriptSpider::kScriptId) return nullptr;
  if (auto* spider = go->GetComponent<AnimationScriptSpider>()) return spider;
  return go->AddComponent<AnimationScriptSpider>();
}

// The plain pointer cannot tell when the role is gone; the reference to its component can, so both
// are set together.
void AnimationScriptBase::set_roleObject(AnimatedRole* role) {
  role_ = role;
  roleRef_ = role ? &role->RoleComponent() : nullptr;
}
