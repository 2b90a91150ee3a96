/*
 * Passes a timeline event on to a tween player on the actor, which plays the chosen group forward.
 */
#include "widgets/tween/TriggerTweenAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/log/Log.h"
#include "toolkit/UITweenPlayer.h"

void TriggerTweenAnimation::Trigger(engine::GameObject* actor) {
  if (!actor) {
    engine::LogError("TriggerTweenAnimation on '" + name() + "': the track has no actor");
    return;
  }
  auto* player = actor->GetComponent<toolkit::UITweenPlayer>();
  // An added player stays on the actor, so later triggers reuse it and overwrite its group and
  // reset flag.
  if (!player) player = actor->AddComponent<toolkit::UITweenPlayer>();
  player->tweenGroup = playGroup;
  player->resetOnPlay = true;
  player->Play(true);
}

// Authored in cutscene templates; the scripts do not reach it.
void ReflectTriggerTweenAnimation() {
  engine::Reflect<TriggerTweenAnimation>().Field("playGroup", &TriggerTweenAnimation::playGroup, engine::Serialized);
}
