/*
 * Steers a direction effect from the main player to a target, frame by frame. Init supplies the
 * effect, the target and the arrival distance; Update then hides the effect, or turns and shows
 * it, from the current positions.
 */
#include "widgets/small/MoveToDestPrompt.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

void MoveToDestPrompt::Init(engine::GameObject* _effect, engine::GameObject* _target, float radius) {
  effect = _effect;
  targetObject = _target;
  // A radius of 5 gives 2, a radius of 1.5 stays 1.5.
  arriveDis = std::min(2.0f, radius);
}

void MoveToDestPrompt::Update() {
  engine::GameObject* shown = effect.get();
  const engine::GameObject* target = targetObject.get();
  const SceneManager* scene = SceneManager::Instance.get();
  const RoleObject* main = scene ? scene->MainPlayer.get() : nullptr;
  const engine::Transform* root = main ? main->RootTransform.get() : nullptr;
  if (!target || !root) {
    // Without a target or a player there is no direction to show, so the effect must not linger
    // with its last one.
    if (shown) shown->SetActive(false);
    return;
  }
  engine::Vector3 d = target->transform()->position() - root->position();
  d.y = 0;
  if (!shown) return;
  // Height was dropped above, so a target straight overhead counts as reached. A zero offset also
  // ends here and never gets to set_forward, which needs a direction.
  if (d.sqrMagnitude() <= arriveDis * arriveDis) {
    if (shown->activeSelf()) shown->SetActive(false);
    return;
  }
  shown->transform()->set_forward(d);
  if (!shown->activeSelf()) shown->SetActive(true);
}

void ReflectMoveToDestPrompt() {
  using T = MoveToDestPrompt;
  engine::Reflect<T>()
      .Field("effect", &T::effect)
      .Field("targetObject", &T::targetObject)
      .Field("arriveDis", &T::arriveDis)
      .Method("Init", &T::Init);
}
