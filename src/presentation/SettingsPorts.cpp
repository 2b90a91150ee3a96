// The quality settings, crowd mode, the path mesh, the rotation keeper and the auto-move's camera
// as the lower layers reach them through their ports.
#include "presentation/SettingsPorts.h"

#include "core/CorePorts.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "presentation/AutoSystemSetting.h"
#include "presentation/CameraManager.h"
#include "presentation/PathMesh.h"
#include "presentation/PlatformSettingConfig.h"
#include "presentation/PresentationPending.h"
#include "presentation/SceneVisuals.h"
#include "presentation/SystemSetting.h"
#include "resource/ResourcePorts.h"
#include "roles/RolesPorts.h"
#include "scene/ScenePorts.h"
#include "startup/StartupPorts.h"
#include "ui/UiPorts.h"
#include "walkmap/WalkMapPorts.h"
#include "widgets/WidgetsPorts.h"

namespace {

// Answers false while no RoleLowQuality instance is registered.
bool Crowded() {
  const RoleLowQuality* crowd = RoleLowQuality::Instance.get();
  return crowd && crowd->IsLowQuality;
}

// One adapter without state of its own for eight interfaces of the lower layers: each call goes on
// to the settings, the watchdog or the path mesh, so answers are as fresh as their source.
// RoleSettingsPorts below has to stay a separate class, because its GetCurPlatformSetting differs
// from this one only in the return type and a class can't override both.
class SettingsPorts final : public IStartupSettings,
                            public IUiEffectSetting,
                            public IRecommendSetting,
                            public IScreenInset,
                            public IRoleLoadSettings,
                            public ISceneSettings,
                            public IScenePathMesh,
                            public IWidgetScreenSetting {
 public:
  // Start-up.
  void InitGame() override { SystemSetting::InitGame(); }
  int frameWhenAfterInit() override { return SystemSetting::S().frameWhenAfterInit; }
  bool IsLowQulity() override { return SystemSetting::S().IsLowQulity; }
  void set_IsLowQulity(bool on) override { SystemSetting::S().IsLowQulity = on; }
  void InitPlatformSetting() override { SystemSetting::InitPlatformSetting(); }

  // UI.
  int32_t GetCurUIEffectQulity() override { return SystemSetting::GetCurUIEffectQulity() ? 1 : 0; }
  void GetRecommendSetting() override {
    // Without a watchdog instance the request is dropped, not kept for later.
    if (AutoSystemSetting* watchdog = AutoSystemSetting::Instance.get()) watchdog->GetRecommendSetting();
  }

  // Core: the screen size recorded at start-up (the screen's own before that).
  int MaxWidth() override {
    // Zero or less counts as not recorded. With 0 recorded on a screen 1280 wide the answer is
    // 1280; with 1920 recorded it is 1920, whatever the screen says now.
    const int32_t recorded = SystemSetting::S().MaxWidth;
    return recorded > 0 ? recorded : engine::Screen::width();
  }
  int MaxHeight() override {
    // Judged by the height alone, whether or not a width was recorded.
    const int32_t recorded = SystemSetting::S().MaxHeight;
    return recorded > 0 ? recorded : engine::Screen::height();
  }

  // The role resource scheduler.
  RolePlatformBudget GetCurPlatformSetting() override {
    // Starts from the struct's own defaults, which the caller gets unchanged when the platform has
    // no row.
    RolePlatformBudget budget;
    if (const PlatformSettingTab* row = SystemSetting::GetCurPlatformSetting()) {
      budget.RoleMemSize = row->RoleMemSize;
      budget.ResourceCacheTime = row->ResourceCacheTime;
    }
    return budget;
  }
  int32_t GetCurPlayerCount() override { return SystemSetting::GetCurPlayerCount(); }

  // The scene manager.
  void AddComponents(engine::GameObject& go) override {
    // Checked first so that a repeated call on the same object doesn't add a second component.
    if (!go.GetComponent<RoleLowQuality>()) go.AddComponent<RoleLowQuality>();
  }
  void InitScene() override { SystemSetting::InitScene(); }
  bool IsHighMem() override { return SystemSetting::S().IsHighMem; }
  bool DeleteModel() override {
    // No platform row answers false.
    const PlatformSettingTab* row = SystemSetting::GetCurPlatformSetting();
    return row && row->DeleteModel;
  }
  // The scene layer knows the path mesh only as a Component and passes it back to AddPoint and
  // Build, which cast it to PathMesh again.
  engine::Component* Create() override { return PathMesh::Create(); }
  void AddPoint(engine::Component& pathMesh, engine::Vector2 point, float heading, float index) override {
    // The pointer form of dynamic_cast gives null for another type, so a wrong component is
    // ignored instead of throwing.
    if (auto* path = dynamic_cast<PathMesh*>(&pathMesh)) path->AddPoint(point, heading, index);
  }
  void Build(engine::Component& pathMesh) override {
    if (auto* path = dynamic_cast<PathMesh*>(&pathMesh)) path->Build();
  }
};

// The roles' reading of the settings, crowd mode and the rotation keeper, and the follow camera's
// seat modes as the vehicle seats drive them.
class RoleSettingsPorts final : public IRoleSettings, public IRolePresentation {
 public:
  // Returns a reference, so the values are kept in roleBudgets_ and refreshed from the row on each
  // call; a caller that holds the reference sees later refreshes. When no row is found the values
  // of the last successful call stay, or the struct's defaults if there was none. Only these three
  // fields are copied.
  const RolePlatformSetting& GetCurPlatformSetting() override {
    if (const PlatformSettingTab* row = SystemSetting::GetCurPlatformSetting()) {
      roleBudgets_.AnimationCacheTime = row->AnimationCacheTime;
      roleBudgets_.ModelEffectCount = row->ModelEffectCount;
      roleBudgets_.ModelQulity = row->ModelQulity;
    }
    return roleBudgets_;
  }
  bool EffectQualityHigh() override { return SystemSetting::GetCurEffectQulity(); }
  void KeepRotation(engine::GameObject& go) override {
    // NoRotation records the rotation in its Awake and holds it from then on, so the first call
    // decides what is kept and later calls change nothing.
    if (!go.GetComponent<NoRotation>()) go.AddComponent<NoRotation>();
  }
  bool ShowGuardBubble() override { return SystemSetting::S().showGuardBubble; }
  bool CameraAutoFollow() override { return SystemSetting::S().cameraAutoFollow; }
  bool GetPlayerVoice() override { return SystemSetting::GetPlayerVoice(); }
  bool ShowGuardModel(bool mainPlayer) override {
    // The main player's guard and other players' guards have separate switches.
    return mainPlayer ? SystemSetting::S().showSelfGuardModel : SystemSetting::S().showOtherGuardModel;
  }
  bool ShowGuardName(bool mainPlayer) override {
    return mainPlayer ? SystemSetting::S().showSelfGuardName : SystemSetting::S().showOtherGuardName;
  }
  bool PlayerQualityHigh() override { return SystemSetting::GetCurPlayerQulity(); }

  bool IsLowQuality() override { return Crowded(); }

  // The follow camera's seat modes.
  void SetCameraState(int32_t state) override {
    // The port carries the state as a plain number that has to match a CameraState value; the cast
    // doesn't check it.
    if (CameraManager* cam = Camera()) cam->SetCameraState(static_cast<CameraManager::CameraState>(state), false);
  }
  void SetSpecialFollowObject(engine::Transform* node) override {
    if (CameraManager* cam = Camera()) cam->SetSpecialFollowObject(node);
  }
  void SetBombCircle(float radius, float range) override {
    if (CameraManager* cam = Camera()) cam->SetBombCircle(radius, range);
  }
  void SaveCurrentData() override {
    if (CameraManager* cam = Camera()) cam->SaveCurrentData();
  }
  void UseSaveData() override {
    if (CameraManager* cam = Camera()) cam->UseSaveData();
  }
  void SetFirstPerson(engine::Transform* bone, float pitchMax, float yawMax) override {
    if (CameraManager* cam = Camera()) cam->SetFirstPerson(bone, pitchMax, yawMax);
  }
  void LoadFirstPersonModel(const std::string& model, engine::Vector3 position, engine::Quaternion rotation) override {
    if (CameraManager* cam = Camera()) cam->LoadFirstPersonModel(model, position, rotation);
  }
  void DeleteFirstPersonModel() override {
    if (CameraManager* cam = Camera()) cam->DeleteFirstPersonModel();
  }

 private:
  // Looked up on each call instead of being stored. It is null while there is no camera manager,
  // and the seat calls above then do nothing.
  static CameraManager* Camera() { return CameraManager::Instance.get(); }
  // Backs the reference that GetCurPlatformSetting hands out, so it must be a member and not a
  // local.
  RolePlatformSetting roleBudgets_;
};

// The auto-move's camera: the player's follow switch and the follow camera's turn with the path.
class AutoMovePorts final : public IAutoMovePresentation {
 public:
  // The same switch as RoleSettingsPorts::CameraAutoFollow, offered to another layer under that
  // layer's own name.
  bool cameraAutoFollow() override { return SystemSetting::S().cameraAutoFollow; }
  void SetAutoPathRotate(bool state) override {
    // Dropped when there is no camera manager; the state isn't remembered for one that comes
    // later.
    if (CameraManager* camera = CameraManager::Instance.get()) camera->SetAutoPathRotate(state);
  }
  void StopAutoRotation() override {
    if (CameraManager* camera = CameraManager::Instance.get()) camera->StopAutoRotation();
  }
};

}  // namespace

// The adapters belong to the engine's services and are handed over as plain pointers, so the ports
// must not be used once those services are gone. A new interface on one of the adapters also needs
// its own Set call here, or the layer that asks for it won't reach it.
void InstallSettingsPorts(engine::Engine& engine) {
  SettingsPorts& ports = engine.services.Get<SettingsPorts>();
  StartupPorts::SetSettings(&ports);
  UiPorts::SetSetting(&ports);
  UiPorts::SetRecommendSetting(&ports);
  CorePorts::SetScreenInset(&ports);
  ResourcePorts::SetRoleSettings(&ports);
  // A service of its own beside SettingsPorts; both role ports get the same object and so the same
  // roleBudgets_.
  RoleSettingsPorts& roles = engine.services.Get<RoleSettingsPorts>();
  RolesPorts::SetSettings(&roles);
  RolesPorts::SetPresentation(&roles);
  ScenePorts::SetSettings(&ports);
  ScenePorts::SetPathMesh(&ports);
  WidgetsPorts::SetScreenSetting(&ports);
  WalkMapPorts::SetPresentation(&engine.services.Get<AutoMovePorts>());
}
