#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"

namespace engine {

enum class InputEventKind { Touch, Key, Mouse, MousePos, Scroll, Text, Screen };

// One injected input event. Fields that a kind does not use stay at their defaults.
struct InputEvent {
  InputEventKind kind = InputEventKind::Key;
  int code = 0;                         // finger id, key code or mouse button
  TouchPhase phase = TouchPhase::Began;  // touches
  bool down = false;                    // keys and mouse buttons
  Vector2 position;                     // touches and mouse position, pixels from the bottom-left
  float scroll = 0;                     // scroll dy
  int width = 0, height = 0;            // screen size
  std::string text;                     // typed text, UTF-8

  static InputEvent Touch(int fingerId, TouchPhase phase, float x, float y);
  static InputEvent Key(KeyCode code, bool down);
  static InputEvent Mouse(int button, bool down);
  static InputEvent MousePos(float x, float y);
  static InputEvent Scroll(float dy);
  static InputEvent Text(std::string_view utf8);
  static InputEvent Screen(int width, int height);
};

// The events waiting for the input step of a frame. Main thread only.
class InputFeed {
 public:
  // Frame number meaning "whichever frame samples next".
  static constexpr int64_t kNextSample = -1;

  void Push(InputEvent event, int64_t frame = kNextSample);

  void Touch(int fingerId, TouchPhase phase, float x, float y, int64_t frame = kNextSample);
  void Key(KeyCode code, bool down, int64_t frame = kNextSample);
  void Mouse(int button, bool down, int64_t frame = kNextSample);
  void MousePos(float x, float y, int64_t frame = kNextSample);
  void Scroll(float dy, int64_t frame = kNextSample);
  void Text(std::string_view utf8, int64_t frame = kNextSample);
  void Screen(int width, int height, int64_t frame = kNextSample);

  // Hands every event due at `frame` to `apply` in the order queued, and drops them. Events of a
  // frame that was never sampled are due at the next sample, so none is lost.
  template <class F>
  void TakeDue(int64_t frame, F&& apply);

  size_t pending() const { return pending_.size(); }
  bool empty() const { return pending_.empty(); }
  void Clear() { pending_.clear(); }

 private:
  struct Pending {
    int64_t frame;
    InputEvent event;
  };
  std::vector<Pending> pending_;
};

template <class F>
void InputFeed::TakeDue(int64_t frame, F&& apply) {
  // Compacts in place so that the vector's storage is reused from frame to frame.
  size_t kept = 0;
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i].frame == kNextSample || pending_[i].frame <= frame) {
      apply(static_cast<const InputEvent&>(pending_[i].event));
    } else {
      if (kept != i) std::swap(pending_[kept], pending_[i]);
      ++kept;
    }
  }
  pending_.resize(kept);
}

}  // namespace engine
