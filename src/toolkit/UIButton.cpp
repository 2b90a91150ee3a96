/*
 * Runs a clickable button whose state decides the colour and sprite of a target widget. Awake
 * settles the target and records its normal look, and OnEnable then applies the state at once.
 * Press and hover events pass through SetState, which tweens the colour and swaps the sprite,
 * while OnClick runs the callback list. The static current is shared by all buttons and both names
 * the running button and blocks nested clicks.
 */
#include "toolkit/UIButton.h"

#include <exception>

#include "engine/physics/Collider.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/Tweens.h"
#include "toolkit/UISprite.h"
#include "toolkit/UIWidget.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

// Null except while a button's onClick callbacks run.
UIButton* UIButton::current = nullptr;

UIWidget* UIButton::TargetWidget() const {
  // Falls back to the button's own object when no target is set or the target no longer exists.
  engine::GameObject* go = tweenTarget.get() ? tweenTarget.get() : gameObject();
  return go->GetComponent<UIWidget>();
}

void UIButton::Awake() {
  if (!tweenTarget.get()) tweenTarget = gameObject();
  if (UIWidget* w = TargetWidget()) {
    // The widget's colour must be read before SetState first recolours it; otherwise a state
    // colour would be taken for the normal one. It replaces any defaultColor set earlier.
    defaultColor = w->color();
    colorCaptured_ = true;
    // A configured normalSprite is kept; only an empty one is taken from the widget.
    if (auto* s = dynamic_cast<UISprite*>(w); s && normalSprite.empty()) normalSprite = s->spriteName();
  }
}

void UIButton::OnEnable() { SetState(isEnabled() ? State::Normal : State::Disabled, true); }

bool UIButton::isEnabled() const {
  if (!enabled()) return false;
  auto* c = gameObject()->GetComponent<engine::Collider>();
  // An object without a collider counts as disabled, whatever the component's own flag says.
  return c && c->enabled();
}

void UIButton::set_isEnabled(bool v) {
  // With a collider present only the collider is switched, and the component's own enabled flag
  // stays as it was.
  if (auto* c = gameObject()->GetComponent<engine::Collider>()) c->set_enabled(v);
  else set_enabled(v);
  SetState(v ? State::Normal : State::Disabled, false);
}

void UIButton::SetState(State s, bool immediate) {
  // Stored before the widget check, so state() is right even for a button with nothing to colour.
  state_ = s;
  UIWidget* w = TargetWidget();
  if (!w) return;
  engine::Color c = defaultColor;
  switch (s) {
    case State::Normal: c = defaultColor; break;
    case State::Hover: c = hover; break;
    case State::Pressed: c = pressed; break;
    case State::Disabled: c = disabledColor; break;
  }
  // The target's colour tweens to the state's over `duration` (real time); at once when asked.
  if (immediate || duration <= 0) {
    // A colour tween still running would overwrite the colour set below on its next update, so it
    // is stopped first.
    if (auto* running = w->gameObject()->GetComponent<TweenColor>()) running->set_enabled(false);
    w->set_color(c);
  } else {
    TweenColor::Begin(w->gameObject(), duration, c);
  }
  if (auto* sp = dynamic_cast<UISprite*>(w)) {
    // States without a sprite of their own use normalSprite, so leaving such a state also restores
    // the picture. If that is empty too, the widget keeps its present sprite.
    const std::string* name = &normalSprite;
    if (s == State::Hover && !hoverSprite.empty()) name = &hoverSprite;
    if (s == State::Pressed && !pressedSprite.empty()) name = &pressedSprite;
    if (s == State::Disabled && !disabledSprite.empty()) name = &disabledSprite;
    if (!name->empty()) sp->set_spriteName(*name);
  }
}

void UIButton::OnClick() {
  // While one button's callbacks run, a click on any button is dropped, including one that a
  // handler raises itself.
  if (current || !isEnabled()) return;
  current = this;
  try {
    onClick.Execute();
  } catch (const std::exception& e) {
    // The exception ends here as a report, so control still reaches the line that clears current.
    ToolkitPorts::HandlerErrors().Report(std::string("UIButton.onClick: ") + e.what());
  }
  // Must be cleared after each run, or every later click would be ignored.
  current = nullptr;
}

void UIButton::OnPress(bool isPressed) {
  // A disabled button ignores the event and keeps its disabled look.
  if (!isEnabled()) return;
  SetState(isPressed ? State::Pressed : State::Normal, false);
}

void UIButton::OnHover(bool isOver) {
  if (!isEnabled()) return;
  SetState(isOver ? State::Hover : State::Normal, false);
}

// The members templates, messages and scripts reach.
void ReflectUIButton() {
  using engine::Reflect;
  // AddOnClick appends a callback, while SetOnClick replaces the whole list, including callbacks
  // added by others. The current property has only a getter here, so scripts can read it but not
  // assign it.
  Reflect<UIButton>()
      .Field("tweenTarget", &UIButton::tweenTarget)
      .Field("defaultColor", &UIButton::defaultColor)
      .Field("hover", &UIButton::hover)
      .Field("pressed", &UIButton::pressed)
      .Field("disabledColor", &UIButton::disabledColor)
      .Field("duration", &UIButton::duration)
      .Field("normalSprite", &UIButton::normalSprite)
      .Field("hoverSprite", &UIButton::hoverSprite)
      .Field("pressedSprite", &UIButton::pressedSprite)
      .Field("disabledSprite", &UIButton::disabledSprite)
      .Prop("isEnabled", &UIButton::isEnabled, &UIButton::set_isEnabled)
      .Prop("state", &UIButton::state)
      .StaticProp("current", [] { return UIButton::current; })
      .Method("SetState", &UIButton::SetState)
      .Method("AddOnClick", [](UIButton& b, engine::Delegate<void()> d) { b.onClick.Add(std::move(d)); })
      .Method("SetOnClick", [](UIButton& b, engine::Delegate<void()> d) { b.onClick.Set(std::move(d)); })
      .Method("OnClick", &UIButton::OnClick)
      .Method("OnPress", &UIButton::OnPress)
      .Method("OnHover", &UIButton::OnHover);
}

}  // namespace toolkit
