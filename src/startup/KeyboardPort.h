#pragma once

// The start-up's port to the keyboard state of the control module above it: the call that
// settles the PC-assistant flag (KeyboardMsg.Instance.CreateQwKeyboardOperation). The control
// module installs it; without it there is nothing to settle.
class IKeyboardOperation {
 public:
  virtual ~IKeyboardOperation() = default;
  virtual void CreateQwKeyboardOperation() {}
};

class KeyboardPort {
 public:
  static IKeyboardOperation& Keyboard();
  // Not owned: the installer keeps the object alive while it is installed; null puts the default back.
  static void SetKeyboard(IKeyboardOperation* s);
};
