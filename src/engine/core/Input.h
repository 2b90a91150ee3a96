/*
 * Declares a facade with static functions and no data of its own, so callers need no object, only
 * a running engine.
 */
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

// Static view of the running engine's input, sampled once per frame.
class Input {
 public:
  static int touchCount();
  // Returns a copy, which outlives later changes to the input.
  static Touch GetTouch(int index);
  // Unlike GetTouch this copies nothing: it is a view of touches stored elsewhere.
  static std::span<const Touch> touches();
  static bool multiTouchEnabled();
  static void set_multiTouchEnabled(bool v);
  static Vector3 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector2 mouseScrollDelta();
  static float GetAxis(std::string_view axis);
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();
  static bool anyKeyDown();
  static std::string inputString();
};

}  // namespace engine
