/*
 * Resolves the toolkit's ports through a set of slots kept in the current engine's services.
 * Getters and setters share the same lookup, so a port installed under one engine answers calls
 * made while that engine is current.
 */
#include "toolkit/ToolkitPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/log/Log.h"

namespace toolkit {

namespace {

struct Slots {
  engine::ServiceSlot<ILabelText> labelText;
  engine::ServiceSlot<IHandlerErrors> handlerErrors;
  engine::ServiceSlot<IListenerGuide> listenerGuide;
  engine::ServiceSlot<IUiSoundVolume> soundVolume;
};

// Looked up anew on each call: a stored reference would keep pointing at one engine's slots after
// another became current.
Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

// Also runs for an installed port that does not override it.
void IHandlerErrors::Report(const std::string& message) { engine::LogError(message); }

ILabelText& ToolkitPorts::LabelText() { return Ports().labelText.get(); }
IHandlerErrors& ToolkitPorts::HandlerErrors() { return Ports().handlerErrors.get(); }
IListenerGuide& ToolkitPorts::ListenerGuide() { return Ports().listenerGuide.get(); }
IUiSoundVolume& ToolkitPorts::SoundVolume() { return Ports().soundVolume.get(); }

void ToolkitPorts::SetLabelText(ILabelText* port) { Ports().labelText.set(port); }
void ToolkitPorts::SetHandlerErrors(IHandlerErrors* port) { Ports().handlerErrors.set(port); }
void ToolkitPorts::SetListenerGuide(IListenerGuide* port) { Ports().listenerGuide.set(port); }
void ToolkitPorts::SetSoundVolume(IUiSoundVolume* port) { Ports().soundVolume.set(port); }

}  // namespace toolkit
