/*
 * Passes JSON text between the scripts and a Java SDK object for one bridge, while the other
 * bridge only logs. Start binds the Java object, requests go to it through callKD707, and answers
 * come back separately through onKD707Callback, which forwards them to Lua. The string that the
 * request call itself returns is discarded. ReflectChannelSDKMgr registers both classes by member
 * name.
 */
#include "platform/ChannelSDKMgr.h"

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/Reflect.h"
#include "engine/java/AndroidFakes.h"
#include "platform/PlatformModule.h"

void ChannelSdkManager::Bind(const char* bridge) {
  // Goes on only while both references are null, so a repeated call does not replace a bound
  // object.
  if (!curAndroidJavaClass.isNull() || !curAndroidJavaObject.isNull()) return;
  try {
    curAndroidJavaClass = engine::JavaClass(engine::android::kChannelSdkManagerClass);
    curAndroidJavaObject = curAndroidJavaClass.CallStatic<engine::JavaObject>("getInstance");
  } catch (const engine::JavaException& e) {
    LogManager::LogError(std::string(bridge) + ": the channel SDK manager cannot be bound: " + e.what());
  }
}

void KD707SDKMgr::callKD707(const std::string& jsonStr) {
  LogManager::Log("call KD707 SDK str = " + jsonStr);
  // Still null before Start or after a failed binding: the request has been logged but goes
  // nowhere, and the caller is not told.
  if (sdk.curAndroidJavaObject.isNull()) return;
  try {
    (void)sdk.curAndroidJavaObject.Call<std::string>("onHandlerMessage", jsonStr);
  } catch (const engine::JavaException& e) {
    // The exception names the member only, never the request.
    LogManager::LogError(std::string("KD707SDKMgr: onHandlerMessage failed: ") + e.what());
  }
}

void KD707SDKMgr::onKD707Callback(const std::string& jsonStr) {
  LogManager::Log("onKD707CallBack = " + jsonStr);
  // Without a LuaClient the answer is dropped, not kept for later.
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("KD707SDKData.onKD707CallBack", jsonStr);
}

void OmbraSDKMgr::callOmbra(const std::string& jsonStr) { LogManager::Log("call Ombra SDK str = " + jsonStr); }

void OmbraSDKMgr::onOmbraCallback(const std::string& jsonStr) { LogManager::Log("onOmbraCallBack = " + jsonStr); }

void ReflectChannelSDKMgr() {
  engine::Reflect<KD707SDKMgr>()
      .StaticProp("Instance", [] { return KD707SDKMgr::Instance.get(); },
                  [](KD707SDKMgr* m) { KD707SDKMgr::Instance = m; })
      .Method("callKD707", &KD707SDKMgr::callKD707)
      .Method("onKD707Callback", &KD707SDKMgr::onKD707Callback)
      .Method("isOfficalPackage", &KD707SDKMgr::isOfficalPackage);
  engine::Reflect<OmbraSDKMgr>()
      .StaticProp("Instance", [] { return OmbraSDKMgr::Instance.get(); },
                  [](OmbraSDKMgr* m) { OmbraSDKMgr::Instance = m; })
      .Method("callOmbra", &OmbraSDKMgr::callOmbra)
      .Method("onOmbraCallback", &OmbraSDKMgr::onOmbraCallback)
      .Method("isOfficalPackage", &OmbraSDKMgr::isOfficalPackage);
}
