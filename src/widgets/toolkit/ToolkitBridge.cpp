/*
 * Connects the UI toolkit to the game's log and Lua scripts. InstallToolkitBridge hands the
 * toolkit pointers to two ports; handler errors then go to the log, and clicks and drags to the
 * guide's functions.
 */
#include "widgets/toolkit/ToolkitBridge.h"

#include <string>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "toolkit/ToolkitPorts.h"

namespace {

class HandlerErrorsPort : public toolkit::IHandlerErrors {
 public:
  void Report(const std::string& message) override { LogManager::LogError(message); }
};

// The guide's scripts are called only while the Lua host exists; what they raise reaches the
// listener's guard.
class ListenerGuidePort : public toolkit::IListenerGuide {
 public:
  void OnClick(engine::GameObject* go) override {
    if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction("GuideEventManager.OnClickBtn", go);
  }
  void OnDragOver(engine::GameObject* go) override {
    // The object's name is read below, so null has to stop here; OnClick passes the object itself
    // on.
    if (!go) return;
    if (LuaClient* host = LuaClient::Instance.get()) host->CallFunction("GuideEventManager.OnSliderBtn", go->name());
  }
};

struct ToolkitBridge {
  HandlerErrorsPort errors;
  ListenerGuidePort guide;
};

}  // namespace

void InstallToolkitBridge(engine::Engine& engine) {
  // The ports are given by address, so the bridge lives in the engine's services instead of on
  // this function's stack.
  ToolkitBridge& bridge = engine.services.Get<ToolkitBridge>();
  toolkit::ToolkitPorts::SetHandlerErrors(&bridge.errors);
  toolkit::ToolkitPorts::SetListenerGuide(&bridge.guide);
}
