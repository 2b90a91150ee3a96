#pragma once

#include <string>

#include "engine/core/Behaviour.h"

// Receives the messages the Java side sends to the start-up object (by method name, one text)
// and forwards them to Lua. Before the Lua host exists they are dropped.
class PlatformSDKRecevier : public engine::Behaviour {
  MM_OBJECT(PlatformSDKRecevier, engine::Behaviour)
 public:
  // Lua "VerticalMsgPanel.ShowText"(key).
  void ShowNoramlTextTip(const std::string& key);
  // Lua "OpenIOSCameraSuccess"(); `key` is not used.
  void OpenCameraSuceess(const std::string& key);
};
