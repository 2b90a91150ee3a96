/*
 * Moves any object toward a target position with a damped step per update, with no panel involved.
 * Begin checks its input, sets up the one component on the object and enables it; Update steps the
 * local or world position until it arrives, then disables the component and calls onFinished.
 */
#include "toolkit/UISpringPosition.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/UIMath.h"

namespace toolkit {

using engine::Vector3;

UISpringPosition* UISpringPosition::Begin(engine::GameObject* go, Vector3 pos, float strength) {
  if (!go) {
    engine::LogError("UISpringPosition.Begin: no object to spring");
    return nullptr;
  }
  // A refused call returns before the component is looked up, so a spring already running keeps
  // its target.
  if (!UIMath::CanSpring(strength, pos)) {
    engine::LogError("UISpringPosition.Begin: '" + go->name() + "' cannot spring at strength " +
                     std::to_string(strength) + " toward (" + std::to_string(pos.x) + ", " + std::to_string(pos.y) +
                     ", " + std::to_string(pos.z) + ")");
    return nullptr;
  }
  // An existing component is retargeted instead of adding a second one that would pull against it.
  // Its worldSpace and ignoreTimeScale keep their earlier values, so a caller that depends on them
  // sets them after Begin.
  UISpringPosition* sp = go->GetComponent<UISpringPosition>();
  if (!sp) sp = go->AddComponent<UISpringPosition>();
  sp->target = pos;
  sp->strength = strength;
  sp->onFinished = nullptr;
  sp->set_enabled(true);
  return sp;
}

void UISpringPosition::Update() {
  // The fields can change while the spring runs, so they are checked again before each step.
  if (!UIMath::CanSpring(strength, target)) {
    engine::LogError("UISpringPosition on '" + name() + "': strength " + std::to_string(strength) +
                     " or its target cannot be sprung at; the spring stops");
    set_enabled(false);
    return;
  }
  // With scaled time, the spring slows down or halts along with the game.
  const float dt = ignoreTimeScale ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
  engine::Transform* t = transform();
  bool arrived = false;
  // The target is read in the same space as the position, so switching worldSpace gives the same
  // numbers another meaning.
  if (worldSpace) t->set_position(UIMath::SpringStep(t->position(), target, strength, dt, arrived));
  else t->set_localPosition(UIMath::SpringStep(t->localPosition(), target, strength, dt, arrived));
  if (!arrived) return;
  // Comes before the handler, so that a Begin called from it is not switched off again.
  set_enabled(false);
  // A copy: the handler may begin the next spring (which clears the field) or destroy the object.
  const engine::Delegate<void()> finished = onFinished;
  if (finished) finished();
}

// The members templates, messages and scripts reach.
void ReflectUISpringPosition() {
  using engine::Reflect;
  // Scripts and templates use these strings, so they have to stay stable when members are renamed.
  Reflect<UISpringPosition>()
      .Field("target", &UISpringPosition::target)
      .Field("strength", &UISpringPosition::strength)
      .Field("worldSpace", &UISpringPosition::worldSpace)
      .Field("ignoreTimeScale", &UISpringPosition::ignoreTimeScale)
      .Field("onFinished", &UISpringPosition::onFinished, engine::LuaRead | engine::LuaWrite)
      .Static("Begin",
              [](engine::GameObject* go, Vector3 pos, float strength) { return UISpringPosition::Begin(go, pos, strength); });
}

}  // namespace toolkit
