/*
 * Passes two platform messages on to Lua functions with fixed names, looking up the Lua host anew
 * on each call; nothing is queued for later.
 */
#include "platform/PlatformSDKRecevier.h"

#include "core/LuaClient.h"
#include "engine/core/Reflect.h"
#include "platform/PlatformModule.h"

void PlatformSDKRecevier::ShowNoramlTextTip(const std::string& key) {
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("VerticalMsgPanel.ShowText", key);
}

void PlatformSDKRecevier::OpenCameraSuceess(const std::string& key) {
  (void)key;
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("OpenIOSCameraSuccess");
}

void ReflectPlatformSDKRecevier() {
  // Callers find these methods by the registered text, so the spellings must stay exactly as they
  // are.
  engine::Reflect<PlatformSDKRecevier>()
      .Method("ShowNoramlTextTip", &PlatformSDKRecevier::ShowNoramlTextTip)
      .Method("OpenCameraSuceess", &PlatformSDKRecevier::OpenCameraSuceess);
}
