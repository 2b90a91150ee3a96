/*
 * Keeps the state of touches, keys, mouse and screen that a frame can query. Sample runs once per
 * frame: it clears the one-frame flags, ages the touches, applies the events due from the feed and
 * then publishes the touch list. Working touches live in slots_ and readers see the copy in
 * touches_. Finger 0 can also drive the mouse, and positions are scaled from screen to render size
 * as they arrive. Down and up flags last until the next Sample, while held flags last until a
 * release.
 */
#include "engine/input/InputState.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log/Log.h"

namespace engine {
namespace {

constexpr int kMouseKeyBase = static_cast<int>(KeyCode::Mouse0);

// The mouse buttons are also a run of key codes from Mouse0 on, so code minus base gives the
// button.
bool IsMouseKey(int code) { return code >= kMouseKeyBase && code < kMouseKeyBase + kMouseButtonCount; }
bool IsEnding(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

InputState::InputState() {
  // ApplyTouch never goes past kMaxTouches, so with this reserve the vector does not reallocate
  // when a finger lands.
  slots_.reserve(kMaxTouches);
  touches_.reserve(kMaxTouches);
}

void InputState::Sample(int64_t frameNumber, float deltaTime, InputFeed& feed) {
  keyDown_.reset();
  keyUp_.reset();
  mouseDown_.reset();
  mouseUp_.reset();
  scroll_ = 0;
  inputString_.clear();

  // Touches reported as ended last frame are gone now; the rest rest until an event moves them.
  slots_.erase(std::remove_if(slots_.begin(), slots_.end(),
                              [](const TouchSlot& s) { return IsEnding(s.touch.phase) && !s.endPending; }),
               slots_.end());
  for (auto& s : slots_) {
    // Time since the touch last changed, which becomes its deltaTime: a finger still for two
    // frames of 0.02 s and moved in the third reports 0.06.
    s.sinceChange += deltaTime;
    s.touch.deltaPosition = {};
    s.touch.phase = TouchPhase::Stationary;
    // An end held over from the last frame is played before the new events, so the finger shows as
    // ended for this frame and its slot goes at the next Sample.
    if (s.endPending) {
      s.endPending = false;
      EndTouch(s, s.pendingPhase, s.pendingPosition);
    }
  }

  feed.TakeDue(frameNumber, [this](const InputEvent& e) { Apply(e); });

  // Runs after the events, so while a finger is down the oldest touch overrides mouse position
  // events of the same frame.
  if (mouseFollowsTouch && !slots_.empty()) mousePosition_ = slots_.front().touch.position;
  // Copied once all events are in, so every reader in the frame sees the same touches.
  touches_.clear();
  for (const auto& s : slots_) touches_.push_back(s.touch);
}

void InputState::Apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEventKind::Touch:
      if (renderWidth_ > 0 && (renderWidth_ != screenWidth_ || renderHeight_ != screenHeight_)) {
        InputEvent rendered = e;
        rendered.position = ToRendered(e.position);
        ApplyTouch(rendered);
      } else {
        ApplyTouch(e);
      }
      break;
    case InputEventKind::Key:
      // Mouse buttons sent as key codes share the state of mouse events, so both ways of asking
      // agree.
      if (IsMouseKey(e.code)) {
        SetMouseButton(e.code - kMouseKeyBase, e.down);
      } else if (e.code > 0 && e.code < kKeyCodeCount) {
        // A repeated down for a held key is no new press. Down and up in one frame leave both
        // flags set and the key not held.
        if (e.down && !keyHeld_[e.code]) {
          keyHeld_[e.code] = true;
          keyDown_[e.code] = true;
        } else if (!e.down && keyHeld_[e.code]) {
          keyHeld_[e.code] = false;
          keyUp_[e.code] = true;
        }
      } else {
        LogWarning("Input: key code " + std::to_string(e.code) + " is not a key; event ignored");
      }
      break;
    case InputEventKind::Mouse:
      if (e.code >= 0 && e.code < kMouseButtonCount) {
        SetMouseButton(e.code, e.down);
      } else {
        LogWarning("Input: mouse button " + std::to_string(e.code) + " does not exist; event ignored");
      }
      break;
    case InputEventKind::MousePos:
      if (Finite(e.position)) mousePosition_ = ToRendered(e.position);
      else LogWarning("Input: mouse position is not a finite number; event ignored");
      break;
    case InputEventKind::Scroll:
      if (std::isfinite(e.scroll)) scroll_ += e.scroll;
      break;
    case InputEventKind::Text:
      // Several text events of one frame join in queue order.
      inputString_ += e.text;
      break;
    case InputEventKind::Screen:
      if (e.width > 0 && e.height > 0) {
        screenWidth_ = e.width;
        screenHeight_ = e.height;
        // A new screen is rendered at its own size.
        renderWidth_ = e.width;
        renderHeight_ = e.height;
        // Kept until TakeScreenChange fetches it; with several changes in between, the last one
        // wins.
        screenChange_ = std::pair(e.width, e.height);
      } else {
        LogWarning("Input: screen size " + std::to_string(e.width) + "x" + std::to_string(e.height) +
                   " is not valid; event ignored");
      }
      break;
  }
}

InputState::TouchSlot* InputState::FindTouch(int fingerId) {
  for (auto& s : slots_)
    if (s.touch.fingerId == fingerId) return &s;
  return nullptr;
}

void InputState::ApplyTouch(const InputEvent& e) {
  if (!Finite(e.position)) {
    LogWarning("Input: touch position is not a finite number; event ignored");
    return;
  }
  TouchSlot* slot = FindTouch(e.code);
  // A Stationary event is handled as a Began: it starts a touch for an unknown finger and restarts
  // a known one.
  if (e.phase == TouchPhase::Began || e.phase == TouchPhase::Stationary) {
    if (!slot) {
      // With multi-touch off, a further finger is dropped without a warning as long as any slot is
      // in use.
      if (!multiTouchEnabled && !slots_.empty()) return;
      if (slots_.size() >= kMaxTouches) {
        LogWarning("Input: more than " + std::to_string(kMaxTouches) + " touches; finger " +
                   std::to_string(e.code) + " ignored");
        return;
      }
      slot = &slots_.emplace_back();
    }
    *slot = TouchSlot();
    slot->touch.fingerId = e.code;
    slot->touch.position = e.position;
    slot->touch.tapCount = 1;
    slot->touch.phase = TouchPhase::Began;
    if (mouseFollowsTouch && e.code == 0) {
      mousePosition_ = e.position;
      SetMouseButton(0, true);
    }
    return;
  }

  // Also refuses a finger that has already ended in this frame or has an end waiting, so a touch
  // ends only once.
  if (!slot || IsEnding(slot->touch.phase) || slot->endPending) {
    LogWarning("Input: finger " + std::to_string(e.code) + " is not touching; event ignored");
    return;
  }
  Touch& t = slot->touch;
  if (e.phase == TouchPhase::Moved) {
    // A move in the first frame updates just the position, so the touch still shows as Began with
    // no delta.
    if (t.phase != TouchPhase::Began) {
      // Adds up the moves of one frame: x going 0, 3, 5 gives a delta of 3 + 2 = 5.
      t.deltaPosition += e.position - t.position;
      t.phase = TouchPhase::Moved;
      t.deltaTime = slot->sinceChange;
      slot->sinceChange = 0;
    }
    t.position = e.position;
    return;
  }
  // Ended or canceled. A touch must be seen as began for one frame, so an end in the same frame
  // is held over to the next.
  if (t.phase == TouchPhase::Began) {
    slot->endPending = true;
    slot->pendingPhase = e.phase;
    slot->pendingPosition = e.position;
    return;
  }
  EndTouch(*slot, e.phase, e.position);
}

void InputState::EndTouch(TouchSlot& slot, TouchPhase phase, Vector2 position) {
  Touch& t = slot.touch;
  // Adds the last stretch to what the finger already moved in this frame.
  t.deltaPosition += position - t.position;
  t.position = position;
  t.phase = phase;
  t.deltaTime = slot.sinceChange;
  slot.sinceChange = 0;
  // A canceled touch releases the button too, otherwise it would stay held with no finger down.
  if (mouseFollowsTouch && t.fingerId == 0) {
    mousePosition_ = position;
    SetMouseButton(0, false);
  }
}

void InputState::SetMouseButton(int button, bool down) {
  // Flags change only on a real switch of state. The button indexes the sets unchecked, so callers
  // must pass one in range.
  if (down && !mouseHeld_[button]) {
    mouseHeld_[button] = true;
    mouseDown_[button] = true;
  } else if (!down && mouseHeld_[button]) {
    mouseHeld_[button] = false;
    mouseUp_[button] = true;
  }
}

Touch InputState::GetTouch(int index) const {
  if (index < 0 || index >= touchCount()) {
    LogError("Input.GetTouch: index " + std::to_string(index) + " out of bounds (" + std::to_string(touchCount()) +
             " touches)");
    return Touch();
  }
  return touches_[static_cast<size_t>(index)];
}

bool InputState::GetMouseButton(int button) const {
  // The range test comes first, so an unknown button reads as not pressed.
  return button >= 0 && button < kMouseButtonCount && mouseHeld_[button];
}
bool InputState::GetMouseButtonDown(int button) const {
  return button >= 0 && button < kMouseButtonCount && mouseDown_[button];
}
bool InputState::GetMouseButtonUp(int button) const {
  return button >= 0 && button < kMouseButtonCount && mouseUp_[button];
}

float InputState::GetAxis(std::string_view axisName) const {
  if (axisName == "Mouse ScrollWheel") return scroll_;
  return 0;
}

bool InputState::GetKey(KeyCode key) const {
  int c = static_cast<int>(key);
  if (IsMouseKey(c)) return GetMouseButton(c - kMouseKeyBase);
  return c > 0 && c < kKeyCodeCount && keyHeld_[c];
}
bool InputState::GetKeyDown(KeyCode key) const {
  int c = static_cast<int>(key);
  if (IsMouseKey(c)) return GetMouseButtonDown(c - kMouseKeyBase);
  return c > 0 && c < kKeyCodeCount && keyDown_[c];
}
bool InputState::GetKeyUp(KeyCode key) const {
  int c = static_cast<int>(key);
  if (IsMouseKey(c)) return GetMouseButtonUp(c - kMouseKeyBase);
  return c > 0 && c < kKeyCodeCount && keyUp_[c];
}

void InputState::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    LogWarning("Input: screen size " + std::to_string(width) + "x" + std::to_string(height) + " is not valid");
    return;
  }
  // Changes neither the render size nor the pending screen change, unlike a Screen event.
  screenWidth_ = width;
  screenHeight_ = height;
}

void InputState::SetRenderSize(int width, int height) {
  // A size of 0 or less turns the scaling off, as ToRendered then returns its input.
  renderWidth_ = width;
  renderHeight_ = height;
}

Vector2 InputState::ToRendered(Vector2 screen) const {
  if (renderWidth_ <= 0 || renderHeight_ <= 0 || (renderWidth_ == screenWidth_ && renderHeight_ == screenHeight_))
    return screen;
  // With a screen 1920 wide rendered at 960, x 400 becomes 400 * 960 / 1920 = 200.
  return Vector2(screen.x * static_cast<float>(renderWidth_) / static_cast<float>(screenWidth_),
                 screen.y * static_cast<float>(renderHeight_) / static_cast<float>(screenHeight_));
}

std::optional<std::pair<int, int>> InputState::TakeScreenChange() {
  // Hands the change out once; a second call gives nullopt until another Screen event.
  auto change = screenChange_;
  screenChange_.reset();
  return change;
}

}  // namespace engine
