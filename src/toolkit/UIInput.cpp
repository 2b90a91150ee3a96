/*
 * Runs a text field: while it is selected, Update takes the frame's typed characters, filters them
 * through Validate and commits the result with set_value, which refreshes the label and raises
 * onChange. Enter then leads to Submit. The selection is a single reference in UIRegistry shared
 * by all fields, so selecting one replaces the other. During a callback, current names the field
 * that raised it.
 */
#include "toolkit/UIInput.h"

#include <exception>

#include "engine/core/Input.h"
#include "engine/text/Utf.h"
#include "toolkit/ToolkitPorts.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UILabel.h"
#include "toolkit/UIRegistry.h"
#include "engine/core/Reflect.h"
#include "toolkit/ToolkitTypes.h"

namespace toolkit {

UIInput* UIInput::current = nullptr;

UIInput* UIInput::selection() {
  UIRegistry* r = UIRegistry::Find();
  // The cast gives null if the registry holds something other than a UIInput.
  return r ? dynamic_cast<UIInput*>(r->inputSelection.get()) : nullptr;
}

bool UIInput::isSelected() const { return selection() == this; }

void UIInput::set_isSelected(bool v) {
  if (v) UIEventCamera::set_selectedObject(gameObject());
  else if (isSelected()) UIEventCamera::set_selectedObject(nullptr);
  // Called directly so that the registry and label are updated whether or not the camera has
  // already delivered the message; a second run just sets the same state again.
  OnSelect(v);
}

void UIInput::OnSelect(bool selected) {
  if (selected) UIRegistry::Get().inputSelection = this;
  else if (isSelected()) UIRegistry::Get().inputSelection.reset();
  UpdateLabel();
}

void UIInput::OnDisable() {
  if (isSelected()) UIRegistry::Get().inputSelection.reset();
}

void UIInput::Start() { UpdateLabel(); }

void UIInput::set_value(const std::string& v) {
  std::string next = v;
  if (characterLimit > 0 && static_cast<int>(engine::Utf16Length(next)) > characterLimit) {
    std::string cut;
    std::size_t pos = 0;
    int n = 0;
    // Copies whole code points, so the cut never splits a UTF-8 sequence. The limit counts UTF-16
    // units, which is why a code point from 0x10000 up adds two.
    while (pos < next.size() && n < characterLimit) {
      char32_t c = engine::DecodeUtf8(next, pos);
      engine::AppendUtf8(cut, c);
      n += c >= 0x10000 ? 2 : 1;
    }
    next = cut;
  }
  // An unchanged value ends here without onChange, so a handler that assigns the same text again
  // doesn't start an endless loop.
  if (next == value_) return;
  value_ = std::move(next);
  UpdateLabel();
  // The previous field is saved because a handler may set another field's value and so nest these
  // calls. Catching the exception below lets the restore run after a failed handler too.
  UIInput* previous = current;
  current = this;
  try {
    onChange.Execute();
  } catch (const std::exception& e) {
    ToolkitPorts::HandlerErrors().Report(std::string("UIInput.onChange: ") + e.what());
  }
  current = previous;
}

void UIInput::Submit() {
  UIInput* previous = current;
  current = this;
  try {
    onSubmit.Execute();
  } catch (const std::exception& e) {
    ToolkitPorts::HandlerErrors().Report(std::string("UIInput.onSubmit: ") + e.what());
  }
  current = previous;
}

// Returns the character to append, possibly altered, or 0 to drop it. The text is what was
// accepted so far, so an empty text means the first position: typing 1.2.3 into a Float field
// leaves 1.23. Only typed characters pass through here; set_value doesn't call it.
char32_t UIInput::Validate(const std::string& text, char32_t ch) const {
  auto isDigit = [](char32_t c) { return c >= '0' && c <= '9'; };
  auto isLetter = [](char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  switch (validation) {
    case Validation::None: return ch;
    case Validation::Integer:
      if (isDigit(ch)) return ch;
      if (ch == '-' && text.empty()) return ch;
      return 0;
    case Validation::Float:
      if (isDigit(ch)) return ch;
      if (ch == '-' && text.empty()) return ch;
      if (ch == '.' && text.find('.') == std::string::npos) return ch;
      return 0;
    case Validation::Alphanumeric: return isDigit(ch) || isLetter(ch) ? ch : 0;
    case Validation::Username:
      if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 'a';
      return isDigit(ch) || isLetter(ch) || ch == '_' ? ch : 0;
    case Validation::Name:
      return isLetter(ch) || ch == ' ' || ch == '\'' ? ch : 0;
    case Validation::Filename:
      return ch == '/' || ch == '\\' || ch == ':' || ch == '*' || ch == '?' || ch == '"' || ch == '<' || ch == '>' ||
                     ch == '|'
                 ? 0
                 : ch;
  }
  return ch;
}

void UIInput::Update() {
  if (!isSelected()) return;
  const std::string typed = engine::Input::inputString();
  if (typed.empty()) return;
  // Edits go to a copy that is committed once, so onChange runs at most once per frame from
  // typing, however many characters arrived.
  std::string next = value_;
  bool submit = false;
  std::size_t pos = 0;
  while (pos < typed.size()) {
    char32_t ch = engine::DecodeUtf8(typed, pos);
    if (ch == '\b') {
      // Back one code point.
      while (!next.empty() && (static_cast<unsigned char>(next.back()) & 0xC0) == 0x80) next.pop_back();
      if (!next.empty()) next.pop_back();
    } else if (ch == '\n' || ch == '\r') {
      submit = true;
      // Characters typed after Enter in the same frame are discarded.
      break;
    } else if (ch >= ' ') {
      // Skips the character but keeps reading, so a backspace or Enter later in the same frame
      // still works on a full field.
      if (characterLimit > 0 && static_cast<int>(engine::Utf16Length(next)) >= characterLimit) continue;
      if (char32_t v = Validate(next, ch)) engine::AppendUtf8(next, v);
    }
  }
  // Committed before Submit so that onSubmit handlers read the final text.
  set_value(next);
  if (submit) Submit();
}

void UIInput::UpdateLabel() {
  UILabel* l = label.get();
  if (!l) return;
  l->isInput = true;
  // The default text depends on the selection as well as the value, which is why OnSelect
  // refreshes the label.
  if (value_.empty() && !isSelected()) {
    l->set_text(defaultText);
    return;
  }
  if (inputType == InputType::Password) {
    // One star per UTF-16 unit, the same measure the character limit uses.
    std::string stars(engine::Utf16Length(value_), '*');
    l->set_text(stars);
  } else {
    l->set_text(value_);
  }
}

// The members templates, messages and scripts reach.
void ReflectUIInput() {
  using engine::Reflect;
  // The selection and current properties have no setter; scripts change the selection through
  // isSelected.
  Reflect<UIInput>()
      .Field("label", &UIInput::label)
      .Field("defaultText", &UIInput::defaultText)
      .Field("inputType", &UIInput::inputType)
      .Field("keyboardType", &UIInput::keyboardType)
      .Field("characterLimit", &UIInput::characterLimit)
      .Field("validation", &UIInput::validation)
      .Prop("value", &UIInput::value, &UIInput::set_value)
      .Prop("isSelected", &UIInput::isSelected, &UIInput::set_isSelected)
      .StaticProp("selection", [] { return UIInput::selection(); })
      .StaticProp("current", [] { return UIInput::current; })
      .Method("Submit", &UIInput::Submit)
      .Method("AddOnSubmit", [](UIInput& i, engine::Delegate<void()> d) { i.onSubmit.Add(std::move(d)); })
      .Method("AddOnChange", [](UIInput& i, engine::Delegate<void()> d) { i.onChange.Add(std::move(d)); })
      .Method("OnSelect", &UIInput::OnSelect);
}

}  // namespace toolkit
