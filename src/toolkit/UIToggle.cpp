/*
 * Keeps an on/off value, shows it through the alpha of a sprite and lets one toggle of a group
 * switch the others off. Clicks, scripts and the value setter all go through Set, which asks the
 * validator, stores the value, clears the rest of the group, updates the sprite and runs onChange.
 * Until Start has run, the sprite switches without a fade. Exceptions derived from std::exception
 * in handlers are reported, not passed on.
 */
#include "toolkit/UIToggle.h"

#include <exception>
#include <vector>

#include "engine/core/Engine.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/Tweens.h"
#include "toolkit/UIWidget.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

UIToggle* UIToggle::current = nullptr;

namespace {
// Group 0 means ungrouped and gives an empty list. Members are copied out first, so the handlers
// Set triggers do not run inside the walk over the object store.
std::vector<UIToggle*> GroupMembers(int group) {
  std::vector<UIToggle*> out;
  if (group == 0) return out;
  if (engine::Engine* e = engine::Engine::Current())
    e->store.ForEach([&](engine::Object* o) {
      if (auto* t = dynamic_cast<UIToggle*>(o); t && !t->destroyMarked() && t->group == group) out.push_back(t);
    });
  return out;
}
}  // namespace

UIToggle* UIToggle::GetActiveToggle(int group) {
  for (UIToggle* t : GroupMembers(group))
    if (t->value() && t->isActiveAndEnabled()) return t;
  return nullptr;
}

void UIToggle::Start() {
  if (!started_) {
    // Going through Set lets the validator refuse and switches off the rest of the group, but
    // tells no handler.
    if (startsActive && !value_) Set(true, false);
    else ShowActive(value_, true);
    // Set last, so that ShowActive above still sees a toggle that has not started and skips the
    // fade.
    started_ = true;
  }
}

void UIToggle::ShowActive(bool state, bool instant) {
  UIWidget* w = activeSprite.get();
  if (!w) return;
  const float alpha = state ? 1.0f : 0.0f;
  // Before the first frame, and with instantTween, the sprite switches at once; else it fades.
  if (instant || instantTween || !started_) {
    // A fade still running would overwrite the alpha on its next update.
    if (auto* running = w->gameObject()->GetComponent<TweenAlpha>()) running->set_enabled(false);
    w->set_alpha(alpha);
  } else {
    TweenAlpha::Begin(w->gameObject(), kFadeTime, alpha);
  }
}

void UIToggle::OnClick() {
  if (!enabled()) return;
  // Handlers run by Set may destroy this toggle, so the reference is checked before its members
  // are read again.
  const engine::Ref<UIToggle> self(this);
  // In a group, clicking the active one keeps it on unless none may be chosen.
  if (!(group != 0 && value_ && !optionCanBeNone)) Set(!value_, true);
  if (!self.get() || !onEventChange) return;
  try {
    onEventChange(gameObject(), value_);
  } catch (const std::exception& e) {
    ToolkitPorts::HandlerErrors().Report(std::string("UIToggle.onEventChange: ") + e.what());
  }
}

void UIToggle::resetValue(bool value) {
  if (started_) {
    Set(value, true);
    return;
  }
  if (validator && !validator(value)) return;
  value_ = value;
  // Keeps Start from switching the toggle back on after resetValue(false).
  startsActive = value;
  if (UIWidget* w = activeSprite.get()) w->set_alpha(value ? 1.0f : 0.0f);
}

void UIToggle::Set(bool state, bool notify) {
  if (validator && !validator(state)) return;
  if (state == value_) return;
  // Stored before the group is cleared: when B replaces A, A's onChange runs first and already
  // finds B on and A off. B's own follows.
  value_ = state;
  if (state && group != 0)
    for (UIToggle* t : GroupMembers(group))
      if (t != this && t->value_) t->Set(false, notify);
  ShowActive(state, false);
  if (!notify) return;
  // A handler may set another toggle, so the outer value is put back afterwards.
  UIToggle* previous = current;
  current = this;
  try {
    onChange.Execute();
  } catch (const std::exception& e) {
    ToolkitPorts::HandlerErrors().Report(std::string("UIToggle.onChange: ") + e.what());
  }
  current = previous;
}

// The members templates, messages and scripts reach.
void ReflectUIToggle() {
  using engine::Reflect;
  // Scripts pass Set the value only, so their changes notify.
  Reflect<UIToggle>()
      .Field("group", &UIToggle::group)
      .Field("startsActive", &UIToggle::startsActive)
      .Field("optionCanBeNone", &UIToggle::optionCanBeNone)
      .Field("instantTween", &UIToggle::instantTween)
      .Field("activeSprite", &UIToggle::activeSprite)
      .Prop("value", &UIToggle::value, &UIToggle::set_value)
      .StaticProp("current", [] { return UIToggle::current; })
      .Static("GetActiveToggle", [](int group) { return UIToggle::GetActiveToggle(group); })
      .Field("onEventChange", &UIToggle::onEventChange, engine::LuaRead | engine::LuaWrite)
      .Method("resetValue", &UIToggle::resetValue)
      .Method("Set", [](UIToggle& t, bool v) { t.Set(v); })
      .Method("AddOnChange", [](UIToggle& t, engine::Delegate<void()> d) { t.onChange.Add(std::move(d)); })
      .Method("OnClick", &UIToggle::OnClick);
}

}  // namespace toolkit
