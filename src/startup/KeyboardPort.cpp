/*
 * Reads and replaces the keyboard service through one slot in the current Services, so both calls
 * share it.
 */
#include "startup/KeyboardPort.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

IKeyboardOperation& KeyboardPort::Keyboard() {
  return engine::Services::Current().Get<engine::ServiceSlot<IKeyboardOperation>>().get();
}
void KeyboardPort::SetKeyboard(IKeyboardOperation* s) {
  engine::Services::Current().Get<engine::ServiceSlot<IKeyboardOperation>>().set(s);
}
