#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/gui/GUIStyle.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"

namespace engine {

enum class GuiCommandKind { Label, Button, TextField, TextArea, Box, DrawTexture };

// One immediate-mode GUI call as it would have been drawn.
struct GuiCommand {
  GuiCommandKind kind = GuiCommandKind::Label;
  Rect rect;         // screen pixels, top-left origin
  std::string text;  // the label, the button's caption or the field's text after the call
  struct StyleSnapshot {
    int fontSize = 0;
    Color textColor{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
  } style;
  Color color{1, 1, 1, 1};
  Color contentColor{1, 1, 1, 1};
  bool result = false;   // Button: clicked; TextField and TextArea: text changed
  bool focused = false;  // TextField and TextArea: holds the keyboard focus
  std::string texture;   // DrawTexture: the texture's name
  ScaleMode scaleMode = ScaleMode::StretchToFill;
};

// The GUI calls of one frame, in call order. Slots are reused from frame to frame so that a
// steady GUI allocates nothing.
class GuiRecord {
 public:
  void Clear() { size_ = 0; }
  // A fresh command at the end of the record.
  GuiCommand& Append();
  std::span<const GuiCommand> commands() const { return {slots_.data(), size_}; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  std::vector<GuiCommand> slots_;
  size_t size_ = 0;
};

}  // namespace engine
