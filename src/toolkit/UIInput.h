#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "toolkit/UICallbackList.h"

namespace toolkit {

class UILabel;

// A text field: while selected it takes the frame's typed text (Input.inputString), shown on
// its label; Return submits.
class UIInput : public engine::Behaviour {
  MM_OBJECT(UIInput, engine::Behaviour)
 public:
  enum class InputType { Standard = 0, AutoCorrect = 1, Password = 2 };
  enum class KeyboardType { Default = 0, ASCIICapable = 1, NumbersAndPunctuation = 2, URL = 3, NumberPad = 4,
                            PhonePad = 5, NamePhonePad = 6, EmailAddress = 7 };
  enum class Validation { None = 0, Integer = 1, Float = 2, Alphanumeric = 3, Username = 4, Name = 5, Filename = 6 };

  UIInput() = default;

  engine::Ref<UILabel> label;
  std::string defaultText;
  InputType inputType = InputType::Standard;
  KeyboardType keyboardType = KeyboardType::Default;
  int characterLimit = 0;  // 0: none
  Validation validation = Validation::None;
  UICallbackList onSubmit, onChange;

  const std::string& value() const { return value_; }
  void set_value(const std::string& v);
  bool isSelected() const;
  void set_isSelected(bool v);
  void Submit();

  // The field being edited, or null.
  static UIInput* selection();
  static UIInput* current;

  void OnSelect(bool selected);
  void Update() override;
  void OnDisable() override;
  void Start() override;

 private:
  // The character as it may be typed here (0: refused).
  char32_t Validate(const std::string& text, char32_t ch) const;
  void UpdateLabel();
  std::string value_;
};

}  // namespace toolkit
