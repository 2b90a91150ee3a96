#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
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

  bool value() const { return value_; }
  void set_value(bool v) { Set(v, true); }
  void Set(bool state, bool notify = true);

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
