#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/InputFeed.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// Touches, mouse, keys, typed text and screen size as of the current frame, sampled once per
// frame from an InputFeed.
class InputState {
 public:
  // More fingers than any phone reports; later ones are refused.
  static constexpr size_t kMaxTouches = 16;

  InputState();

  // Applies the events due at `frameNumber`. Down and up flags, scroll and text last one frame;
  // held keys and buttons persist; ended touches are reported once and gone the frame after.
  void Sample(int64_t frameNumber, float deltaTime, InputFeed& feed);

  // On phones the mouse follows the first touch, and finger 0 presses mouse button 0.
  bool mouseFollowsTouch = false;
  // When false, only one finger at a time is tracked.
  bool multiTouchEnabled = true;

  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Reports and gives a default touch for an index out of range.
  Touch GetTouch(int index) const;
  std::span<const Touch> touches() const { return touches_; }

  Vector3 mousePosition() const { return Vector3(mousePosition_); }
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vector2 mouseScrollDelta() const { return {0, scroll_}; }
  // "Mouse ScrollWheel" is this frame's scroll; other axes read 0.
  float GetAxis(std::string_view axisName) const;

  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool anyKey() const { return keyHeld_.any() || mouseHeld_.any(); }
  bool anyKeyDown() const { return keyDown_.any() || mouseDown_.any(); }
  const std::string& inputString() const { return inputString_; }

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  // Sets the size without raising a change (start-up from the device profile).
  void SetScreenSize(int width, int height);
  // The last size a screen event asked for, once.
  std::optional<std::pair<int, int>> TakeScreenChange();
  // The size the game renders at (Screen.SetResolution). Touches and the mouse arrive in the
  // screen's own pixels and are reported in the rendered ones, as a phone reports them after the
  // game lowered its resolution.
  void SetRenderSize(int width, int height);

 private:
  struct TouchSlot {
    Touch touch;
    float sinceChange = 0;  // seconds since the last change, for Touch::deltaTime
    bool changed = false;   // moved this frame
    bool endPending = false;  // ended in the frame it began; reported the next frame
    TouchPhase pendingPhase = TouchPhase::Ended;
    Vector2 pendingPosition;
  };

  void Apply(const InputEvent& e);
  Vector2 ToRendered(Vector2 screen) const;
  void ApplyTouch(const InputEvent& e);
  void EndTouch(TouchSlot& slot, TouchPhase phase, Vector2 position);
  void SetMouseButton(int button, bool down);
  TouchSlot* FindTouch(int fingerId);

  std::vector<TouchSlot> slots_;
  std::vector<Touch> touches_;
  std::bitset<kKeyCodeCount> keyHeld_, keyDown_, keyUp_;
  std::bitset<kMouseButtonCount> mouseHeld_, mouseDown_, mouseUp_;
  Vector2 mousePosition_;
  float scroll_ = 0;
  std::string inputString_;
  int screenWidth_ = 1920;
  int screenHeight_ = 1080;
  int renderWidth_ = 0, renderHeight_ = 0;  // 0: the screen's own size
  std::optional<std::pair<int, int>> screenChange_;
};

}  // namespace engine
