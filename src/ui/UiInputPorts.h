#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Ports of the UI framework to the input of the control module above it: the touch input model
// the panel manager's frame step samples, and the keyboard state the panels and the platform's
// PC-assistant bridge reach. Each engine holds one slot per port; the control module installs
// itself, tests install fakes, null puts the default back.

// The touch input model (QZUIInput), sampled once per frame after the panel work, so that
// everything reading touches in that frame reads the same records. Without it there is nothing
// to sample and no stick is held.
class IUiInput {
 public:
  virtual ~IUiInput() = default;
  virtual bool Exists() { return false; }
  virtual void Sample() {}
  // The published move record (the joystick's touch, QZUIInput.MoveData) is held.
  virtual bool JoystickPressed() { return false; }
};

// The keyboard state (KeyboardMsg): the PC-assistant mode, the assistant's raw key texts and the
// movement key slots. Without it there is no assistant, no movement key is held, and the texts
// given are kept in order.
class IKeyboardMsg {
 public:
  // The movement slots (PlayerCtlKey).
  static constexpr int32_t MoveUp = 0, MoveDown = 1, MoveLeft = 2, MoveRight = 3, Jump = 4;
  virtual ~IKeyboardMsg() = default;
  virtual bool IsQwGameAssistant() { return false; }
  virtual bool IsQwKeyboad() { return false; }
  virtual void QwGameAssistantInput(const std::string& msg) { assistantInput.push_back(msg); }
  // Whether the key of a movement slot (0 up, 1 down, 2 left, 3 right, 4 jump) is held.
  virtual bool CheckPlayerKey(int32_t slot) {
    (void)slot;
    return false;
  }
  std::vector<std::string> assistantInput;
};

class UiInputPorts {
 public:
  static IUiInput& Input();
  static IKeyboardMsg& Keyboard();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetInput(IUiInput* s);
  static void SetKeyboard(IKeyboardMsg* s);
};
