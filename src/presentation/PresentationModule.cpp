#include "presentation/PresentationModule.h"

#include "platform/PlatformPorts.h"

#include "engine/core/Engine.h"
#include "core/ConfigTableFactory.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "presentation/CGPlayer.h"
#include "presentation/CameraManager.h"
#include "presentation/SoundComponents.h"
#include "presentation/SoundConfig.h"
#include "presentation/SoundManager.h"
#include "roles/RolesPorts.h"
#include "scene/SceneModule.h"
#include "scene/ScenePorts.h"
#include "startup/StartupPorts.h"
#include "ui/UiPorts.h"

namespace {

void RegisterTypes() {
  ReflectCameraManager();
  ReflectCameraShake();
  ReflectCameraTrans();
  ReflectCameraLayer();
  ReflectSoundManager();
  ReflectSoundComponents();
  ReflectVideos();
  ConfigTableFactory::SetTable("SoundConfig", [] { return NewConfigInstance<SoundConfig>(); });
}

// The follow camera as the lower layers read it.
class CameraPorts final : public ISceneCamera, public IFollowCamera, public IRoleCamera {
 public:
  void InitCamera() override { CameraManager::InitCamera(); }
  bool Exists() override { return CameraManager::Instance.get() != nullptr; }
  float CameraAngleX() override { return Camera() ? Camera()->CameraAngleX : 0; }
  float CameraAngleY() override { return Camera() ? Camera()->CameraAngleY : 0; }
  bool CutScenePlaying() override { return Camera() && Camera()->bPlayCutScene; }
  RoleObject* LookTarget() override { return Camera() ? Camera()->GetLookTarget() : nullptr; }
  void OnRideHorse(bool ride) override {
    if (Camera()) Camera()->OnRideHorse(ride);
  }

 private:
  static CameraManager* Camera() { return CameraManager::Instance.get(); }
};

// The sound manager as the start-up, the main loop, the scene manager and role sounds drive it.
class SoundPorts final : public IStartupSound, public ISceneSound, public IRoleSound, public IMasterVolume {
 public:
  float AllVolume() override { return Sound().AllVolume(); }
  void SetAllVolume(float volume) override { Sound().set_AllVolume(volume); }
  void Init() override { Sound().Init(); }
  void InitSoundDefault() override { Sound().InitSoundDefault(); }
  void Update() override { Sound().Update(); }
  void OnChangeScene() override { Sound().OnChangeScene(); }
  void PlayMusic(const std::string& path) override { Sound().PlayMusic(path); }
  float SFXVolume() override { return Sound().SFXVolume(); }
  void SetSoundDefaultParam(engine::AudioSource& source) override { Sound().SetSoundDefaultParam(source); }

 private:
  static SoundManager& Sound() { return *SoundManager::Instance(); }
};

void InstallServices(engine::Engine& engine) {
  CameraPorts& ports = engine.services.Get<CameraPorts>();
  ScenePorts::SetCamera(&ports);
  UiPorts::SetFollowCamera(&ports);
  RolesPorts::SetCamera(&ports);
  SoundPorts& sound = engine.services.Get<SoundPorts>();
  StartupPorts::SetSound(&sound);
  ScenePorts::SetSound(&sound);
  RolesPorts::SetSound(&sound);
  PlatformPorts::SetMasterVolume(&sound);
}

}  // namespace

const engine::Module& PresentationModule() {
  static const engine::Module m{"presentation", {&SceneModule()}, &RegisterTypes, &InstallServices};
  return m;
}
