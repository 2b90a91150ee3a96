/*
 * Starts the tweens of one group on a target object when a chosen UI event arrives, and runs its
 * own onFinished once they have all ended. Event handlers compare the event with `trigger` and
 * call Play, which starts each matching tween and counts it. Each tween reports back through
 * OnTweenFinished, which counts down.
 */
#include "toolkit/UITweenPlayer.h"

#include "toolkit/UITween.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

void UITweenPlayer::Play(bool forward) {
  engine::GameObject* go = tweenTarget.get() ? tweenTarget.get() : gameObject();
  // Reverse inverts the request, so a click, which asks for forward, plays backward.
  if (playDirection == Direction::Reverse) forward = !forward;
  std::vector<UITween*> tweens = includeChildren ? go->GetComponentsInChildren<UITween>(true) : go->GetComponents<UITween>();
  // Each Play starts a new count.
  active_ = 0;
  const UICallbackList::Callback done = UICallbackList::Callback::Member(this, &UITweenPlayer::OnTweenFinished);
  for (UITween* t : tweens) {
    if (t->tweenGroup != tweenGroup) continue;
    ++active_;
    if (resetOnPlay) t->ResetToBeginning();
    // Toggle lets each tween choose by its own factor and ignores `forward`.
    if (playDirection == Direction::Toggle) t->Toggle();
    else t->Play(forward);
    // Added once per tween; a second entry after a repeated Play would count the same end twice.
    if (!t->onFinished.Contains(done)) t->onFinished.Add(done);
  }
}

void UITweenPlayer::OnTweenFinished() {
  // Ends arriving with the count at 0 are ignored. A Loop or PingPong tween reports no end, so one
  // in the group holds onFinished back.
  if (active_ > 0 && --active_ == 0) onFinished.Execute();
}

void UITweenPlayer::OnClick() {
  if (trigger == Trigger::OnClick) Play(true);
}
void UITweenPlayer::OnDoubleClick() {
  if (trigger == Trigger::OnDoubleClick) Play(true);
}
// OnHover plays forward on entering and backward on leaving. OnHoverTrue and OnHoverFalse react to
// one of the two, and OnHoverFalse therefore asks for backward.
void UITweenPlayer::OnHover(bool isOver) {
  if (trigger == Trigger::OnHover || (trigger == Trigger::OnHoverTrue && isOver) ||
      (trigger == Trigger::OnHoverFalse && !isOver))
    Play(isOver);
}
void UITweenPlayer::OnPress(bool isPressed) {
  if (trigger == Trigger::OnPress || (trigger == Trigger::OnPressTrue && isPressed) ||
      (trigger == Trigger::OnPressFalse && !isPressed))
    Play(isPressed);
}
// Selecting asks for forward and deselecting for backward, as with hover and press.
void UITweenPlayer::OnSelect(bool selected) {
  if (trigger == Trigger::OnSelect || (trigger == Trigger::OnSelectTrue && selected) ||
      (trigger == Trigger::OnSelectFalse && !selected))
    Play(selected);
}

// The members templates, messages and scripts reach.
void ReflectUITweenPlayer() {
  using engine::Reflect;
  Reflect<UITweenPlayer>()
      .Field("tweenTarget", &UITweenPlayer::tweenTarget)
      .Field("tweenGroup", &UITweenPlayer::tweenGroup)
      .Field("trigger", &UITweenPlayer::trigger)
      .Field("playDirection", &UITweenPlayer::playDirection)
      .Field("resetOnPlay", &UITweenPlayer::resetOnPlay)
      .Field("includeChildren", &UITweenPlayer::includeChildren)
      .Method("Play", &UITweenPlayer::Play)
      .Method("OnClick", &UITweenPlayer::OnClick)
      .Method("OnDoubleClick", &UITweenPlayer::OnDoubleClick)
      .Method("OnHover", &UITweenPlayer::OnHover)
      .Method("OnPress", &UITweenPlayer::OnPress)
      .Method("OnSelect", &UITweenPlayer::OnSelect);
}

}  // namespace toolkit
