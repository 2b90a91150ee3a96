#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "toolkit/UICallbackList.h"

namespace toolkit {

class UITween;

// Plays the tweens of a target (of one group) on a trigger or on request; onFinished runs once
// every one of them has finished.
class UITweenPlayer : public engine::Behaviour {
  MM_OBJECT(UITweenPlayer, engine::Behaviour)
 public:
  enum class Trigger { OnClick = 0, OnHover = 1, OnPress = 2, OnHoverTrue = 3, OnHoverFalse = 4, OnPressTrue = 5,
                       OnPressFalse = 6, OnActivate = 7, OnActivateTrue = 8, OnActivateFalse = 9,
                       OnDoubleClick = 10, OnSelect = 11, OnSelectTrue = 12, OnSelectFalse = 13 };
  enum class Direction { Reverse = -1, Toggle = 0, Forward = 1 };

  UITweenPlayer() = default;

  engine::Ref<engine::GameObject> tweenTarget;
  int tweenGroup = 0;
  Trigger trigger = Trigger::OnClick;
  Direction playDirection = Direction::Forward;
  bool resetOnPlay = false;
  bool includeChildren = false;
  UICallbackList onFinished;

  void Play(bool forward);

  void OnClick();
  void OnDoubleClick();
  void OnHover(bool isOver);
  void OnPress(bool isPressed);
  void OnSelect(bool selected);

 private:
  void OnTweenFinished();
  int active_ = 0;
};

}  // namespace toolkit
