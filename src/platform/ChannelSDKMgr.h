#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/java/JavaObject.h"

// The Java side's channel SDK manager ("com.vendrakeqo.sdk.SDKManager"), bound on a bridge's first
// frame: its class and its single instance. A failed binding is logged and leaves both null.
struct ChannelSdkManager {
  engine::JavaObject curAndroidJavaClass;
  engine::JavaObject curAndroidJavaObject;
  void Bind(const char* bridge);
};

// The first channel's bridge: JSON requests from the scripts to the Java SDK manager
// ("onHandlerMessage") and the SDK's answers back to Lua "KD707SDKData.onKD707CallBack". Texts pass
// through unchanged. Requests and answers may hold tokens: they are logged at the normal level
// only, never as warnings or errors, so they stay out of the error reports.
class KD707SDKMgr : public engine::Behaviour {
  MM_OBJECT(KD707SDKMgr, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<KD707SDKMgr>> Instance;

  void Awake() override { Instance = this; }
  void Start() override { sdk.Bind("KD707SDKMgr"); }

  void callKD707(const std::string& jsonStr);
  // Called by the Java side by name (or by the scripts).
  void onKD707Callback(const std::string& jsonStr);
  bool isOfficalPackage() { return false; }

  ChannelSdkManager sdk;
};

// The second channel's bridge: the same interface, which only logs what it is given.
class OmbraSDKMgr : public engine::Behaviour {
  MM_OBJECT(OmbraSDKMgr, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<OmbraSDKMgr>> Instance;

  void Awake() override { Instance = this; }
  void Start() override { sdk.Bind("OmbraSDKMgr"); }

  void callOmbra(const std::string& jsonStr);
  void onOmbraCallback(const std::string& jsonStr);
  bool isOfficalPackage() { return false; }

  ChannelSdkManager sdk;
};
