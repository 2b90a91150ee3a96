#include "presentation/PresentationModule.h"

#include "engine/core/Engine.h"
#include "presentation/CameraManager.h"
#include "roles/RolesPorts.h"
#include "scene/SceneModule.h"
#include "scene/ScenePorts.h"
#include "ui/UiPorts.h"

namespace {

void RegisterTypes() {
  ReflectCameraManager();
  ReflectCameraShake();
  ReflectCameraTrans();
  ReflectCameraLayer();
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

void InstallServices(engine::Engine& engine) {
  CameraPorts& ports = engine.services.Get<CameraPorts>();
  ScenePorts::SetCamera(&ports);
  UiPorts::SetFollowCamera(&ports);
  RolesPorts::SetCamera(&ports);
}

}  // namespace

const engine::Module& PresentationModule() {
  static const engine::Module m{"presentation", {&SceneModule()}, &RegisterTypes, &InstallServices};
  return m;
}
