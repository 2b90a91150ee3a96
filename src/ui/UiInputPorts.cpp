/*
 * Keeps the touch-input and keyboard ports in the services of the current engine, so each call
 * reaches the slots of whichever engine is current at that moment.
 */
#include "ui/UiInputPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IUiInput> input;
  engine::ServiceSlot<IKeyboardMsg> keyboard;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IUiInput& UiInputPorts::Input() { return Ports().input.get(); }
IKeyboardMsg& UiInputPorts::Keyboard() { return Ports().keyboard.get(); }
void UiInputPorts::SetInput(IUiInput* s) { Ports().input.set(s); }
void UiInputPorts::SetKeyboard(IKeyboardMsg* s) { Ports().keyboard.set(s); }
