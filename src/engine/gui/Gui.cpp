/*
 * Turns immediate-mode GUI calls into entries of a GuiRecord and answers clicks and typing from
 * the frame's InputState. BeginPass puts the caller's context into a thread-local pointer; widget
 * calls fetch it through Current and append a command through Record, until EndPass drops it.
 * Buttons are answered at once by ClickInside, while text fields go through EditText, which also
 * moves the keyboard focus kept in the context. A text field is known only by its call order, so
 * the focus stays on the same field only while the text fields before it are the same from pass to
 * pass.
 */
#include "engine/gui/Gui.h"

#include <cstdint>

#include "engine/input/InputState.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

// Holds a bare pointer, so the context must outlive its pass. Being per thread, it lets threads
// run passes of their own side by side.
thread_local GuiContext* t_current = nullptr;
thread_local uint64_t t_passSerial = 0;
// Starts different from the serial's 0, so a stray call before the first pass is reported too.
// BeginPass raises the serial, which arms the report again.
thread_local uint64_t t_reportedSerial = UINT64_MAX;

// Gives the current context, or reports a call outside a pass once until the next pass.
GuiContext* Current(const char* call) {
  if (t_current) return t_current;
  if (t_reportedSerial != t_passSerial) {
    t_reportedSerial = t_passSerial;
    LogError(std::string("GUI.") + call + " called outside the GUI pass; ignored");
  }
  return nullptr;
}

bool Contains(const Rect& r, float x, float y) {
  // The right and bottom edges are outside, so neighbours that share an edge never both take a
  // click: with x 0 and width 10, 9.5 hits and 10 misses.
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

int ScreenHeight(const GuiContext& c) {
  if (c.screenHeight > 0) return c.screenHeight;
  return c.input ? c.input->screenHeight() : 0;
}

// A release of the left button that came from a canceled touch is no click.
bool MouseReleaseIsClick(const InputState& in) {
  if (!in.GetMouseButtonUp(0)) return false;
  // When the mouse follows touches, a canceled finger 0 releases button 0 just as an ended one
  // does, so only the touch's phase tells them apart.
  if (in.mouseFollowsTouch)
    for (const Touch& t : in.touches())
      if (t.fingerId == 0 && t.phase == TouchPhase::Canceled) return false;
  return true;
}

// Input positions are from the bottom-left; GUI rectangles from the top-left.
bool ClickInside(const GuiContext& c, const Rect& r) {
  if (!c.input) return false;
  const InputState& in = *c.input;
  // Flips y: with a height of 600, an input y of 550 becomes a GUI y of 50.
  const float h = static_cast<float>(ScreenHeight(c));
  if (MouseReleaseIsClick(in)) {
    auto m = in.mousePosition();
    if (Contains(r, m.x, h - m.y)) return true;
  }
  // Covers fingers other than 0, which press no mouse button, and finger 0 while the mouse does
  // not follow touches.
  for (const Touch& t : in.touches())
    if (t.phase == TouchPhase::Ended && Contains(r, t.position.x, h - t.position.y)) return true;
  return false;
}

bool AnyClick(const GuiContext& c) {
  if (!c.input) return false;
  if (MouseReleaseIsClick(*c.input)) return true;
  for (const Touch& t : c.input->touches())
    if (t.phase == TouchPhase::Ended) return true;
  return false;
}

// The reference points into the record's vector and may dangle after the next Append, so callers
// finish the command before recording another. The current colors are copied in, so a later
// set_color does not alter commands already recorded.
GuiCommand& Record(GuiContext& c, GuiCommandKind kind, const Rect& rect, std::string_view text,
                   const GUIStyle& style) {
  GuiCommand& cmd = c.record->Append();
  cmd.kind = kind;
  cmd.rect = rect;
  cmd.text.assign(text);
  cmd.style = {style.fontSize, style.normal.textColor, style.alignment};
  cmd.color = c.color;
  cmd.contentColor = c.contentColor;
  return cmd;
}

// UTF-8 continuation bytes look like 10xxxxxx, so counting the other bytes counts code points.
bool IsContinuation(char ch) { return (static_cast<unsigned char>(ch) & 0xC0) == 0x80; }

void PopCodePoint(std::string& s) {
  while (!s.empty() && IsContinuation(s.back())) s.pop_back();
  if (!s.empty()) s.pop_back();
}

// Cuts after `maxLength` code points.
void Truncate(std::string& s, int maxLength) {
  if (maxLength < 0) return;
  int count = 0;
  // Cuts at the first byte of the first character too many: for "aéb" and 2, 'b' at index 3 finds
  // the count at 2, and 3 bytes remain.
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsContinuation(s[i])) continue;
    if (count == maxLength) {
      s.resize(i);
      return;
    }
    ++count;
  }
}

size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (char ch : s) n += IsContinuation(ch) ? 0 : 1;
  return n;
}

std::string EditText(GuiCommandKind kind, const Rect& rect, std::string_view text, int maxLength) {
  GuiContext* c = Current(kind == GuiCommandKind::TextArea ? "TextArea" : "TextField");
  std::string value(text);
  if (!c) return value;

  // Taken whether or not the field is focused, so the numbers follow the call order.
  const int id = c->nextTextControl++;
  // Works whichever field is drawn first: a clicked field drawn later takes the focus after the
  // old one dropped it, and one drawn earlier has already overwritten the number.
  if (ClickInside(*c, rect)) c->focusedControl = id;
  else if (c->focusedControl == id && AnyClick(*c)) c->focusedControl = -1;

  const bool focused = c->focusedControl == id;
  Truncate(value, maxLength);
  // Copied after the cut, so shortening an overlong argument is not reported as a change.
  const std::string before = value;
  if (focused && c->input) {
    const bool multiline = kind == GuiCommandKind::TextArea;
    const size_t limit = maxLength < 0 ? SIZE_MAX : static_cast<size_t>(maxLength);
    size_t length = CodePoints(value);
    const std::string& typed = c->input->inputString();
    for (size_t i = 0; i < typed.size(); ++i) {
      char ch = typed[i];
      if (ch == '\b') {
        if (length > 0) {
          PopCodePoint(value);
          --length;
        }
        continue;
      }
      // Folded first, so a text area stores one kind of line break and the next test drops both
      // kinds from a text field.
      if (ch == '\r') ch = '\n';
      // Control characters other than a new line in a text area are keys, not text.
      if (static_cast<unsigned char>(ch) < 0x20 && !(multiline && ch == '\n')) continue;
      if (ch == 0x7F) continue;
      if (!IsContinuation(ch)) {
        // Without the skip, the continuation bytes of a refused character would be appended alone
        // and break the UTF-8.
        if (length >= limit) {
          // Skip the whole refused character.
          while (i + 1 < typed.size() && IsContinuation(typed[i + 1])) ++i;
          continue;
        }
        ++length;
      }
      value += ch;
    }
  }

  GuiCommand& cmd = Record(*c, kind, rect, value, GUI::DefaultTextFieldStyle());
  cmd.result = value != before;
  cmd.focused = focused;
  return value;
}

}  // namespace

bool GUI::BeginPass(GuiContext& context) {
  // Both checks come before any change, so a refused call leaves a running pass and its record as
  // they were.
  if (t_current) {
    LogError("GUI.BeginPass: a GUI pass is already running on this thread");
    return false;
  }
  if (!context.record) {
    LogError("GUI.BeginPass: the context has no record");
    return false;
  }
  ++t_passSerial;
  t_current = &context;
  context.record->Clear();
  // The focus is not reset here, because it has to last from one pass to the next.
  context.nextTextControl = 0;
  context.color = context.contentColor = Color(1, 1, 1, 1);
  return true;
}

void GUI::EndPass() {
  if (!t_current) return;
  // A focused field that was not drawn this pass is gone.
  if (t_current->focusedControl >= t_current->nextTextControl) t_current->focusedControl = -1;
  t_current = nullptr;
}

bool GUI::inPass() { return t_current != nullptr; }

GUIStyle GUI::DefaultLabelStyle() { return GUIStyle(0, Color(1, 1, 1, 1), TextAnchor::UpperLeft); }
GUIStyle GUI::DefaultButtonStyle() { return GUIStyle(0, Color(1, 1, 1, 1), TextAnchor::MiddleCenter); }
GUIStyle GUI::DefaultTextFieldStyle() { return GUIStyle(0, Color(1, 1, 1, 1), TextAnchor::UpperLeft); }
GUIStyle GUI::DefaultBoxStyle() { return GUIStyle(0, Color(1, 1, 1, 1), TextAnchor::UpperCenter); }

void GUI::Label(const Rect& rect, std::string_view text) { Label(rect, text, DefaultLabelStyle()); }

void GUI::Label(const Rect& rect, std::string_view text, const GUIStyle& style) {
  if (GuiContext* c = Current("Label")) Record(*c, GuiCommandKind::Label, rect, text, style);
}

bool GUI::Button(const Rect& rect, std::string_view text) { return Button(rect, text, DefaultButtonStyle()); }

bool GUI::Button(const Rect& rect, std::string_view text, const GUIStyle& style) {
  GuiContext* c = Current("Button");
  if (!c) return false;
  GuiCommand& cmd = Record(*c, GuiCommandKind::Button, rect, text, style);
  cmd.result = ClickInside(*c, rect);
  return cmd.result;
}

std::string GUI::TextField(const Rect& rect, std::string_view text, int maxLength) {
  return EditText(GuiCommandKind::TextField, rect, text, maxLength);
}

std::string GUI::TextArea(const Rect& rect, std::string_view text, int maxLength) {
  return EditText(GuiCommandKind::TextArea, rect, text, maxLength);
}

void GUI::Box(const Rect& rect, std::string_view text) { Box(rect, text, DefaultBoxStyle()); }

void GUI::Box(const Rect& rect, std::string_view text, const GUIStyle& style) {
  if (GuiContext* c = Current("Box")) Record(*c, GuiCommandKind::Box, rect, text, style);
}

void GUI::DrawTexture(const Rect& rect, std::string_view textureName, ScaleMode scaleMode) {
  GuiContext* c = Current("DrawTexture");
  if (!c) return;
  GuiCommand& cmd = Record(*c, GuiCommandKind::DrawTexture, rect, {}, GUIStyle());
  // Set after Record, because Append hands out the slot with these two fields cleared.
  cmd.texture.assign(textureName);
  cmd.scaleMode = scaleMode;
}

Color GUI::color() {
  GuiContext* c = Current("color");
  return c ? c->color : Color(1, 1, 1, 1);
}

void GUI::set_color(Color col) {
  if (GuiContext* c = Current("color")) c->color = col;
}

Color GUI::contentColor() {
  GuiContext* c = Current("contentColor");
  return c ? c->contentColor : Color(1, 1, 1, 1);
}

void GUI::set_contentColor(Color col) {
  if (GuiContext* c = Current("contentColor")) c->contentColor = col;
}

}  // namespace engine
