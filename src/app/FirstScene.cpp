#include "app/FirstScene.h"

#include <filesystem>
#include <memory>

#include "animation/AnimationModule.h"
#include "control/ControlModule.h"
#include "gameplay/GameplayModule.h"
#include "platform/PlatformModule.h"
#include "hud/HudModule.h"
#include "roles/RolesModule.h"
#include "presentation/CGPlayer.h"
#include "presentation/PresentationModule.h"
#include "scene/SceneModule.h"
#include "skills/SkillsModule.h"
#include "app/MiniClientStarter.h"
#include "app/RunReport.h"
#include "core/DevOverlays.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/audio/AudioListener.h"
#include "engine/camera/Camera.h"
#include "engine/core/Transform.h"
#include "engine/core/Reflect.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIRoot.h"
#include "toolkit/ToolkitUtil.h"
#include "tools/editors/ToolsModule.h"
#include "walkmap/WalkMapModule.h"

#include "startup/GameEnter.h"
#include "startup/StartupModule.h"

namespace fs = std::filesystem;

void ConfigureFolders(engine::DeviceProfile& profile, const std::string& packageDir, const std::string& dataDir) {
  fs::path package = fs::absolute(packageDir);
  fs::path data = fs::absolute(dataDir);
  profile.dataPath = package.string();
  profile.streamingAssetsPath = package.string();
  profile.persistentDataPath = data.string();
  profile.temporaryCachePath = (data / "cache").string();
}

const engine::Module& ClientModule() {
  static const engine::Module m{"client", {&PlatformModule(), &SceneModule(), &HudModule(), &StartupModule(), &WalkMapModule(), &AnimationModule(), &RolesModule(), &ControlModule(), &PresentationModule(), &SkillsModule(), &GameplayModule(), &ToolsModule()},
                                [] {
                                  engine::Reflect<RunMonitor>();
                                  engine::Reflect<MiniClientStarter>();
                                }};
  return m;
}

void AddOverlays() {
  engine::GameObject* overlays = engine::GameObject::Create("DevOverlays");
  engine::Object::DontDestroyOnLoad(overlays);
  overlays->AddComponent<DebugLog>();
  overlays->AddComponent<FrameLog>();
}

// Below any camera a map or a script makes.
constexpr float kBackgroundCameraDepth = -100;

void BuildFirstScene(RunReport& report, bool bounded) {
  // The UI root: one UI unit per pixel of a 1080-pixel-high screen, the root's origin at the
  // screen's centre, seen by the orthographic UI camera with its event camera. The panels hang
  // below the camera (the root's first child), so the camera sits at the root's origin and its
  // clip range reaches both ways.
  engine::GameObject* uiRoot = engine::GameObject::Create("UIRoot");
  uiRoot->AddComponent<toolkit::UIRoot>();
  uiRoot->AddComponent<toolkit::UIPanel>();
  engine::GameObject* cameraObject = engine::GameObject::Create("Camera");
  cameraObject->transform()->SetParent(uiRoot->transform(), false);
  engine::Camera* camera = cameraObject->AddComponent<engine::Camera>();
  camera->set_orthographic(true);
  camera->set_orthographicSize(1);
  camera->set_nearClipPlane(-10);
  camera->set_farClipPlane(10);
  cameraObject->AddComponent<toolkit::UIEventCamera>();
  // The UI camera clears depth only, as a UI camera over a map does. Below every other camera, a
  // background camera that draws nothing clears the screen to the colour the UI camera had, so a
  // screen without a map looks as before.
  camera->clearFlags = engine::CameraClearFlags::Depth;
  engine::GameObject* backgroundObject = engine::GameObject::Create("BackgroundCamera");
  backgroundObject->transform()->SetParent(uiRoot->transform(), false);
  engine::Camera* background = backgroundObject->AddComponent<engine::Camera>();
  background->clearFlags = engine::CameraClearFlags::SolidColor;
  background->backgroundColor = camera->backgroundColor;
  background->cullingMask = 0;
  background->depth = kBackgroundCameraDepth;
  // The UI is heard from its camera: UI sounds play on this listener's object.
  toolkit::ToolkitUtil::SetAudioListener(cameraObject->AddComponent<engine::AudioListener>());

  engine::GameObject* monitor = engine::GameObject::Create("RunMonitor");
  RunMonitor* watch = monitor->AddComponent<RunMonitor>();
  watch->report = &report;
  watch->endRunOnStartupFailure = bounded;

  engine::GameObject* starter = engine::GameObject::Create("MiniClientStarter");
  starter->AddComponent<MiniClientStarter>()->report = &report;

  // The start-up's video player, on an object of its own: its Stop removes that object.
  engine::GameObject* videos = engine::GameObject::Create("CGPlayer");
  auto player = std::make_shared<CGPlayerHandle>(videos->AddComponent<CGPlayer>());

  engine::GameObject* root = engine::GameObject::Create("GameEnter");
  root->AddComponent<GameEnter>()->cgPlayer = std::move(player);
}
