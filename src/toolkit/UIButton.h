#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "toolkit/UICallbackList.h"

namespace toolkit {

class UIWidget;

// A clickable object: its state colours a target widget and a click runs onClick.
class UIButton : public engine::Behaviour {
  MM_OBJECT(UIButton, engine::Behaviour)
 public:
  enum class State { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

  UIButton() = default;

  engine::Ref<engine::GameObject> tweenTarget;
  engine::Color defaultColor = engine::Color::white();
  engine::Color hover{225 / 255.0f, 200 / 255.0f, 150 / 255.0f, 1};
  engine::Color pressed{183 / 255.0f, 163 / 255.0f, 123 / 255.0f, 1};
  engine::Color disabledColor = engine::Color::grey();
  float duration = 0.2f;
  std::string normalSprite, hoverSprite, pressedSprite, disabledSprite;
  UICallbackList onClick;

  State state() const { return state_; }
  void SetState(State s, bool immediate);
  // Enabled with an enabled collider.
  bool isEnabled() const;
  void set_isEnabled(bool v);

  // The button whose onClick is running.
  static UIButton* current;

  void OnClick();
  void OnPress(bool isPressed);
  void OnHover(bool isOver);
  void Awake() override;
  void OnEnable() override;

 private:
  UIWidget* TargetWidget() const;
  State state_ = State::Normal;
  bool colorCaptured_ = false;
};

}  // namespace toolkit
