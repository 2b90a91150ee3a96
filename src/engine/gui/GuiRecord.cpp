/*
 * Hands out the next command slot of a frame's record, adding a slot only when a frame makes more
 * calls than any before.
 */
#include "engine/gui/GuiRecord.h"

namespace engine {

GuiCommand& GuiRecord::Append() {
  if (size_ == slots_.size()) slots_.emplace_back();
  GuiCommand& c = slots_[size_++];
  // Reset everything but the strings' storage.
  c.kind = GuiCommandKind::Label;
  c.rect = {};
  c.text.clear();
  c.style = {};
  c.color = c.contentColor = Color(1, 1, 1, 1);
  c.result = c.focused = false;
  c.texture.clear();
  c.scaleMode = ScaleMode::StretchToFill;
  return c;
}

}  // namespace engine
