#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/sdk/VoiceEngine.h"

namespace engine {
class GameObject;
}

namespace engine::voice {

// The running engine's voice SDK: the fake scripted from the device profile unless a test or a
// later integration installs another one.
class VoiceSdk : public Object {
  MM_OBJECT(VoiceSdk, Object)
 public:
  VoiceSdk() : Object("VoiceSdk") {}

  // The running engine's SDK, made on first use.
  static VoiceEngine& Get();
  // The running engine's holder if the SDK was asked for; null otherwise.
  static VoiceSdk* Find();
  // Replaces the running engine's SDK.
  static void Install(std::unique_ptr<VoiceEngine> sdk);
  // A hidden object, kept across scene loads, that polls the SDK once per frame (in Update), so
  // that its notifications arrive on the main thread. Every call makes one more.
  static GameObject* CreatePollingObject();

  VoiceEngine& sdk();
  // Whether the SDK has been initialised (false while none was made).
  bool IsInitialised() const { return sdk_ && sdk_->IsInitialised(); }

 private:
  std::unique_ptr<VoiceEngine> sdk_;
};

// The component of a polling object.
class VoicePoller : public Behaviour {
  MM_OBJECT(VoicePoller, Behaviour)
 public:
  void Update() override;
};

}  // namespace engine::voice
