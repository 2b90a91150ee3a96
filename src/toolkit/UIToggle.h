#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "toolkit/UICallbackList.h"

namespace toolkit {

class UIWidget;

// A checkbox; toggles of one group (non-zero) allow one active member. Its active sprite fades
// in and out over kFadeTime (real time) unless instantTween.
class UIToggle : public engine::Behaviour {
  MM_OBJECT(UIToggle, engine::Behaviour)
 public:
  UIToggle() = default;

  static constexpr float kFadeTime = 0.15f;

  int group = 0;
  bool startsActive = false;
  bool optionCanBeNone = false;
  bool instantTween = false;
  engine::Ref<UIWidget> activeSprite;
  UICallbackList onChange;
  // Asked before a change; false keeps the value.
  std::function<bool(bool)> validator;
  // Told after every accepted click with the value it left, also when the click changed nothing
  // (the active member of a group that keeps one on reports true). Changes by code are not told.
  using OnEventChange = engine::Delegate<void(engine::GameObject* go, bool choice)>;
  OnEventChange onEventChange;

  bool value() const { return value_; }
  void set_value(bool v) { Set(v, true); }
  void Set(bool state, bool notify = true);
  // Sets the state directly: unlike value it switches a grouped toggle off, and before the
  // first frame it also becomes the starting state with the active sprite switched at once.
  void resetValue(bool value);

  // The toggle whose onChange is running.
  static UIToggle* current;
  // The active toggle of a group in the running engine, or null.
  static UIToggle* GetActiveToggle(int group);

  void OnClick();
  void Start() override;

 private:
  void ShowActive(bool state, bool instant);
  bool value_ = false;
  bool started_ = false;
};

}  // namespace toolkit
