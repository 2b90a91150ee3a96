// Applying the settings to the engine and to a freshly loaded map scene.
#include <cmath>

#include "core/ConstDefine.h"
#include "engine/assets/Resources.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/render/Light.h"
#include "engine/render/Lightmaps.h"
#include "presentation/AutoSystemSetting.h"
#include "presentation/CameraLayer.h"
#include "presentation/ImageEffectController.h"
#include "presentation/SceneVisuals.h"
#include "presentation/SystemSetting.h"
#include "scene/AreaMapManager.h"
#include "scene/SceneParticle.h"
#include "ui/UITools.h"

namespace {

// Pushes the stored choices into the engine: screen size, frame rate, lights, trees, camera and
// image effects. InitScene runs the per-scene steps on a loaded map, while the other setters can
// also be called singly after a change. Scene objects are looked up by name and skipped when
// missing, so a map need not contain them all. The view distance comes from the cached state, the
// other choices from getters or the preference store.
constexpr int32_t kMinHeight = 540;

void DestroyIfPresent(const char* name) {
  if (engine::GameObject* go = engine::GameObject::Find(name)) engine::Object::Destroy(go);
}

}  // namespace

// Scales from the recorded maximum size, not the current one, so repeated calls don't shrink the
// picture further. An unknown index keeps the current size.
void SystemSetting::SetResolution() {
  const State& s = S();
  int32_t width = engine::Screen::width();
  int32_t height = engine::Screen::height();
  switch (GetCurResolution()) {
    case 0:
      width = s.MaxWidth / 2;
      height = s.MaxHeight / 2;
      break;
    case 1:
      // Divides before multiplying, so the result is a multiple of 3: 1920 x 1080 becomes 1440 x
      // 810.
      width = (s.MaxWidth / 4) * 3;
      height = (s.MaxHeight / 4) * 3;
      break;
    case 2:
      width = s.MaxWidth;
      height = s.MaxHeight;
      break;
    default:
      break;
  }
  // Keeps the height at 540 or more, with the width taken from the current screen's aspect ratio.
  // A 1280 x 720 maximum at index 0 gives 640 x 360, raised to 960 x 540 on a 16:9 screen. A
  // screen height of 0 would divide by zero, so the width then stays as computed.
  if (height < kMinHeight) {
    const int32_t screenHeight = engine::Screen::height();
    if (screenHeight > 0)
      width = static_cast<int32_t>(static_cast<float>(engine::Screen::width()) / static_cast<float>(screenHeight) *
                                   static_cast<float>(kMinHeight));
    height = kMinHeight;
  }
  engine::Screen::SetResolution(width, height, true);
  if (const std::shared_ptr<UITools>& tools = UITools::Instance()) tools->CaculateScale();
  if (ImageEffectController* effects = ImageEffectController::Instance.get()) effects->OnScreenSizeChange(width, height);
}

void SystemSetting::SetFPS() { engine::Application::set_targetFrameRate(GetCurFPS() ? 60 : 30); }

void SystemSetting::InitScene() {
  engine::Camera* main = engine::Camera::main();
  // Comes before SetImageEffect, which writes the stored switches to
  // ImageEffectController::Instance.
  if (main) ImageEffectController::Renew(*main->gameObject());
  SetGrassInitScene();
  SetShadow();
  SetImageEffect();
  SetCameraLayer();
  SetCameraView();
}

void SystemSetting::SetGrassInitScene() {
  // The far trees stay whatever the grass setting is; the setting decides over the near and sight
  // trees below.
  if (engine::GameObject* far = engine::GameObject::Find("Tree_Far")) engine::StaticBatchingUtility::Combine(far);
  const bool grass = GetCurGrass();
  for (const char* name : {"Tree_Near", "Tree_Sight"}) {
    engine::GameObject* trees = engine::GameObject::Find(name);
    if (!trees) continue;
    // Trees that stay are batched to save draw calls; the rest are destroyed, so turning grass
    // back on shows them again only after the scene is loaded anew.
    if (grass) engine::StaticBatchingUtility::Combine(trees);
    else engine::Object::Destroy(trees);
  }
  engine::Resources::UnloadUnusedAssets();
  // The check keeps a second call on the same scene from adding the component twice.
  if (engine::GameObject* near = engine::GameObject::Find("Effect_Near"))
    if (!near->GetComponent<SceneParticle>()) near->AddComponent<SceneParticle>();
  engine::RenderSettings::state().ambientMode = engine::AmbientMode::Trilight;
}

void SystemSetting::SetShadow() {
  if (engine::GameObject* go = engine::GameObject::Find("MainLight"))
    if (engine::Light* light = go->GetComponent<engine::Light>()) {
      light->shadows = GetCurShadow() ? engine::LightShadows::Hard : engine::LightShadows::None;
      using M = ConstDefine::LayerMask;
      // Set whether shadows are on or off. Layers left out, such as water, near trees and sky, get
      // no light from MainLight.
      light->cullingMask = M::Terrain | M::Player | M::Monster | M::Npc | M::BuildFar | M::BuildNear | M::BuildVeryFar |
                           M::RealTimeLight | M::QuestBlur;
    }
  if (engine::GameObject* monsterLight = engine::GameObject::Find("MonsterLight")) monsterLight->SetActive(false);
}

// Can only remove trees: with grass on it returns at once, since destroyed trees can't be brought
// back here.
void SystemSetting::SetGrass() {
  if (GetCurGrass()) return;
  DestroyIfPresent("Tree_Near");
  DestroyIfPresent("Tree_Sight");
  engine::Resources::UnloadUnusedAssets();
}

void SystemSetting::SetImageEffect() {
  if (ImageEffectController* effects = ImageEffectController::Instance.get()) {
    effects->set_GodRayActive(GetCurGodray());
    effects->set_DofActive(GetCurDof());
    effects->set_HdrActive(GetCurHdr());
  }
  // Distortion follows the effect quality switch, read from the store rather than the cache; a
  // missing key turns it off.
  if (Distortion* grab = Distortion::Instance.get()) grab->SetActive(StoredSwitch("EffectQulity", false));
}

void SystemSetting::SetCameraLayer() {
  engine::Camera* main = engine::Camera::main();
  if (!main) return;
  using M = ConstDefine::LayerMask;
  main->cullingMask = M::Water | M::Terrain | M::TreeFar | M::TreeNear | M::BuildNear | M::BuildFar | M::BuildVeryFar |
                      M::RealTimeLight | M::Effect | M::EffectBlend | M::EffectFar | M::EffectNear | M::Player |
                      M::Monster | M::Npc | M::Sky;
  main->set_nearClipPlane(0.3f);
  // Off whatever the stored HDR choice is; that choice goes to ImageEffectController instead.
  main->allowHDR = false;
  main->allowMSAA = false;
  main->gameObject()->AddComponent<AutoSystemSetting>();
}

// Reads the cached sceneView, so the cache must be current before this call. Level 0 gives 0.3, 1
// gives 0.6 and any other value the full 1.0.
void SystemSetting::SetCameraView() {
  const int32_t level = S().sceneView;
  const float factor = level == 0 ? 0.3f : level == 1 ? 0.6f : 1.0f;
  if (engine::Camera* main = engine::Camera::main())
    if (CameraLayer* layers = main->gameObject()->GetComponent<CameraLayer>()) layers->SetSystemSettingLowDistance(factor);
  // Outside the camera check, so the map gets the same factor even when there is no main camera.
  if (const std::shared_ptr<AreaMapManager> area = AreaMapManager::Instance()) area->SetCameraViewDistance(factor);
}
