/*
 * Keeps the engine in one hidden holder and builds the scripted fake only when sdk() finds none,
 * so an Install before that keeps the fake from being made.
 */
#include "engine/sdk/VoiceSdk.h"

#include "engine/core/GameObject.h"
#include "engine/core/HiddenService.h"
#include "engine/sdk/FakeVoiceEngine.h"

namespace engine::voice {

namespace {
VoiceSdk& Holder() {
  return GetHiddenService<VoiceSdk>([] { return Object::New<VoiceSdk>(); });
}
}  // namespace

VoiceEngine& VoiceSdk::Get() { return Holder().sdk(); }

VoiceSdk* VoiceSdk::Find() { return FindHiddenService<VoiceSdk>(); }

// Destroys the previous engine, so references from an earlier Get() dangle.
void VoiceSdk::Install(std::unique_ptr<VoiceEngine> sdk) { Holder().sdk_ = std::move(sdk); }

VoiceEngine& VoiceSdk::sdk() {
  if (!sdk_) sdk_ = FakeVoiceEngine::FromRunningEngine();
  return *sdk_;
}

GameObject* VoiceSdk::CreatePollingObject() {
  GameObject* go = GameObject::Create("[VoicePoller]");
  Object::DontDestroyOnLoad(go);
  go->AddComponent<VoicePoller>();
  return go;
}

void VoicePoller::Update() { VoiceSdk::Get().Poll(); }

}  // namespace engine::voice
