/*
 * Builds input events and queues them for the frame that should see them. The InputEvent factories
 * fill just the fields their kind uses, and the InputFeed methods of the same names wrap them
 * around Push. Nothing is checked here: range and finiteness tests happen when InputState applies
 * the events.
 */
#include "engine/input/InputFeed.h"

#include <utility>

namespace engine {

InputEvent InputEvent::Touch(int fingerId, TouchPhase phase, float x, float y) {
  InputEvent e;
  e.kind = InputEventKind::Touch;
  e.code = fingerId;
  e.phase = phase;
  e.position = {x, y};
  return e;
}

InputEvent InputEvent::Key(KeyCode code, bool down) {
  InputEvent e;
  e.kind = InputEventKind::Key;
  // Stored as a plain int because finger ids, key codes and mouse buttons share this field; the
  // kind says which one it is.
  e.code = static_cast<int>(code);
  e.down = down;
  return e;
}

InputEvent InputEvent::Mouse(int button, bool down) {
  InputEvent e;
  e.kind = InputEventKind::Mouse;
  e.code = button;
  e.down = down;
  return e;
}

InputEvent InputEvent::MousePos(float x, float y) {
  InputEvent e;
  e.kind = InputEventKind::MousePos;
  e.position = {x, y};
  return e;
}

InputEvent InputEvent::Scroll(float dy) {
  InputEvent e;
  e.kind = InputEventKind::Scroll;
  e.scroll = dy;
  return e;
}

InputEvent InputEvent::Text(std::string_view utf8) {
  InputEvent e;
  e.kind = InputEventKind::Text;
  // Copies the bytes, so the caller's buffer need not live until the event is taken.
  e.text = utf8;
  return e;
}

InputEvent InputEvent::Screen(int width, int height) {
  InputEvent e;
  e.kind = InputEventKind::Screen;
  e.width = width;
  e.height = height;
  return e;
}

// Kept in push order, not sorted by frame; TakeDue scans the whole queue, so later frames may be
// queued first.
void InputFeed::Push(InputEvent event, int64_t frame) { pending_.push_back({frame, std::move(event)}); }

void InputFeed::Touch(int fingerId, TouchPhase phase, float x, float y, int64_t frame) {
  Push(InputEvent::Touch(fingerId, phase, x, y), frame);
}
void InputFeed::Key(KeyCode code, bool down, int64_t frame) { Push(InputEvent::Key(code, down), frame); }
void InputFeed::Mouse(int button, bool down, int64_t frame) { Push(InputEvent::Mouse(button, down), frame); }
void InputFeed::MousePos(float x, float y, int64_t frame) { Push(InputEvent::MousePos(x, y), frame); }
void InputFeed::Scroll(float dy, int64_t frame) { Push(InputEvent::Scroll(dy), frame); }
void InputFeed::Text(std::string_view utf8, int64_t frame) { Push(InputEvent::Text(utf8), frame); }
void InputFeed::Screen(int width, int height, int64_t frame) { Push(InputEvent::Screen(width, height), frame); }

}  // namespace engine
