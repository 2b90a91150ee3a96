/*
 * Moves a panel's object toward a target a step at a time, shifting the clip offset the opposite
 * way by the same amount so the window stays in place. Begin checks its input, then creates or
 * reuses the one component on the object and enables it; Update runs until it lands or can no
 * longer run, then disables itself. The scroll view reads that enabled state to tell whether its
 * content is still moving.
 */
#include "toolkit/UISpringPanel.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/UIMath.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIScrollView.h"

namespace toolkit {

using engine::Vector2;
using engine::Vector3;

UISpringPanel* UISpringPanel::Begin(engine::GameObject* go, Vector3 pos, float strength) {
  if (!go) {
    engine::LogError("UISpringPanel.Begin: no object to spring");
    return nullptr;
  }
  UIPanel* panel = go->GetComponent<UIPanel>();
  if (!panel) {
    engine::LogError("UISpringPanel.Begin: '" + go->name() + "' has no panel");
    return nullptr;
  }
  // The checks come before the component is touched, so a refused call leaves a running spring as
  // it was.
  if (!UIMath::CanSpring(strength, pos)) {
    engine::LogError("UISpringPanel.Begin: '" + go->name() + "' cannot spring at strength " + std::to_string(strength) +
                     " toward (" + std::to_string(pos.x) + ", " + std::to_string(pos.y) + ", " + std::to_string(pos.z) +
                     ")");
    return nullptr;
  }
  UISpringPanel* sp = go->GetComponent<UISpringPanel>();
  if (!sp) sp = go->AddComponent<UISpringPanel>();
  sp->panel_ = panel;
  sp->view_ = go->GetComponent<UIScrollView>();  // the view's bars follow the spring
  sp->target = pos;
  sp->strength = strength;
  // A handler from an earlier run must not hear about this one; callers set theirs on the returned
  // component after Begin.
  sp->onFinished = nullptr;
  sp->set_enabled(true);
  return sp;
}

void UISpringPanel::Awake() {
  panel_ = gameObject()->GetComponent<UIPanel>();
  view_ = gameObject()->GetComponent<UIScrollView>();
}

void UISpringPanel::Update() {
  UIPanel* panel = panel_.get();
  if (!panel) {
    // The panel went away under a running spring: nothing is left to move.
    set_enabled(false);
    return;
  }
  // Checked again on each update, because target and strength can be written directly after Begin.
  if (!UIMath::CanSpring(strength, target)) {
    engine::LogError("UISpringPanel on '" + name() + "': strength " + std::to_string(strength) +
                     " or its target cannot be sprung at; the spring stops");
    set_enabled(false);
    return;
  }
  engine::Transform* t = transform();
  const Vector3 before = t->localPosition();
  bool arrived = false;
  const Vector3 after = UIMath::SpringStep(before, target, strength, engine::Time::unscaledDeltaTime(), arrived);
  // Taken from the positions actually used, so the clip offset matches the last step onto the
  // target too: going from y 0 to 12 in all takes 12 from the offset's y.
  const Vector3 moved = after - before;
  t->set_localPosition(after);
  const Vector2 clip = panel->clipOffset();
  panel->set_clipOffset(Vector2(clip.x - moved.x, clip.y - moved.y));
  // The content box has not changed, so it is not measured again. The view ignores the bar changes
  // this causes; otherwise they would disable this spring.
  if (UIScrollView* view = view_.get()) view->UpdateScrollbars(false);
  if (!arrived) return;
  // Disabled before the handler runs, so that a new Begin inside it stays enabled.
  set_enabled(false);
  // A copy: the handler may begin the next spring (which clears the field) or destroy the object.
  const engine::Delegate<void()> finished = onFinished;
  if (finished) finished();
}

// The members templates, messages and scripts reach.
void ReflectUISpringPanel() {
  using engine::Reflect;
  Reflect<UISpringPanel>()
      .Field("target", &UISpringPanel::target)
      .Field("strength", &UISpringPanel::strength)
      .Field("onFinished", &UISpringPanel::onFinished, engine::LuaRead | engine::LuaWrite)
      .Static("Begin", [](engine::GameObject* go, Vector3 pos, float strength) { return UISpringPanel::Begin(go, pos, strength); });
}

}  // namespace toolkit
