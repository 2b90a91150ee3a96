/*
 * Plugs the presentation layer's cameras, sounds, effects, movies and cutscenes into the rest of
 * the program. RegisterTypes makes components and tables known, and InstallServices hands adapter
 * objects to the other modules through their port setters. A call on a port interface thus reaches
 * an adapter here, which looks up the live component, often through its Instance, and forwards to
 * it. The adapters keep hardly any state, so a component may appear or vanish between calls; a
 * missing one usually gives a neutral answer, a fallback or no action. PresentationModule bundles
 * the two functions for the engine.
 */
#include "presentation/PresentationModule.h"

#include "animation/AnimationPorts.h"
#include <cmath>
#include <functional>
#include <memory>

#include "control/ControlModule.h"
#include "control/ControlPorts.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "presentation/PlayerAudioListener.h"
#include "engine/camera/Camera.h"
#include "platform/PlatformPorts.h"

#include "engine/core/Engine.h"
#include "core/ConfigTableFactory.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "presentation/CGPlayer.h"
#include "presentation/CameraLayer.h"
#include "presentation/CameraManager.h"
#include "presentation/SoundComponents.h"
#include "presentation/SoundConfig.h"
#include "presentation/SoundManager.h"
#include "engine/core/GameObject.h"
#include "presentation/EffectManager.h"
#include "presentation/FootEffects.h"
#include "presentation/FootStep.h"
#include "presentation/GodRay.h"
#include "presentation/ImageEffectController.h"
#include "presentation/ItemFlyEffectManager.h"
#include "presentation/MovieClip.h"
#include "presentation/MovieConfig.h"
#include "presentation/LoadAndPlayEffect.h"
#include "roles/BaseObjectTab.h"
#include "presentation/CameraShake.h"
#include "presentation/CutScenePlayController.h"
#include "engine/timeline/Cutscene.h"
#include "engine/timeline/TimelineItem.h"
#include "resource/ResourceManager.h"
#include "presentation/CameraTrans.h"
#include "core/LogManager.h"
#include "presentation/AutoSystemSetting.h"
#include "presentation/PathMesh.h"
#include "presentation/PlatformSettingConfig.h"
#include "presentation/SceneVisuals.h"
#include "presentation/SettingsPorts.h"
#include "presentation/SystemSetting.h"
#include "engine/core/Reflect.h"
#include "roles/RolesPorts.h"
#include "scene/SceneModule.h"
#include "scene/ScenePorts.h"
#include "startup/StartupPorts.h"
#include "toolkit/ToolkitPorts.h"
#include "ui/UiPorts.h"

namespace {

// Runs as the module's registration step. The Reflect calls announce the component types; the
// three tables are registered by name with a function that makes them, so no table is built here.
void RegisterTypes() {
  ReflectCameraManager();
  ReflectCameraShake();
  ReflectCameraTrans();
  ReflectCameraLayer();
  ReflectSoundManager();
  ReflectSoundComponents();
  ReflectVideos();
  ConfigTableFactory::SetTable("SoundConfig", [] { return NewConfigInstance<SoundConfig>(); });
  ReflectEffectManager();
  ReflectEffectTimeDelay();
  ReflectDorvinTransform();
  ReflectFireBall();
  ReflectLineEffect();
  ReflectItemFlyEffectManager();
  ReflectLoadAndPlayEffect();
  ReflectFootStep();
  ReflectFootEffects();
  ReflectSceneEffects();
  ReflectImageEffectController();
  ReflectEffectBloom();
  ReflectSystemSetting();
  ReflectAutoSystemSetting();
  ReflectSceneVisuals();
  engine::Reflect<PathMesh>();
  ConfigTableFactory::SetTable("PlatformSettingConfig", [] { return NewConfigInstance<PlatformSettingConfig>(); });
  ReflectMovieClip();
  ConfigTableFactory::SetTable("MovieConfig", [] { return NewConfigInstance<MovieConfig>(); });
  ReflectCutsceneModels();
  ReflectCutScenePlayController();
  ReflectCutsceneActions();
  ReflectCutsceneRoleEvents();
}

// Keeps a component single on its object: a second call returns the one found instead of adding
// another.
template <class T>
T& AddOnce(engine::GameObject& go) {
  T* c = go.GetComponent<T>();
  return c ? *c : *go.AddComponent<T>();
}

// Lends an instance of the effect at `path` from the pool to `arrived` (null when none came);
// false when there is no pool.
bool LendFromPool(const std::string& path, const std::function<void(engine::GameObject*)>& arrived) {
  // With no pool `arrived` is neither copied nor called, so a caller that gets false can still
  // move its own callback into a fallback.
  EffectManager* pool = EffectManager::Instance.get();
  if (!pool) return false;
  // The callback keeps a copy of `arrived`, since the load may finish after this function has
  // returned. True therefore means the request was made, not that an effect came; an asset that is
  // not a GameObject arrives as null.
  pool->LoadEffect(path, engine::Variant(), AsyncLoadCallBack([arrived](engine::Variant, engine::Object* asset) {
                     if (arrived) arrived(dynamic_cast<engine::GameObject*>(asset));
                   }));
  return true;
}

// The player's own listener behind the controller's port.
class PlayerListener final : public IPlayerListener {
 public:
  explicit PlayerListener(engine::GameObject& parent) : listener_(parent) {}
  void UpdateDir() override { listener_.UpdateDir(); }
  void Enable(bool bEnable) override { listener_.Enable(bEnable); }
  void Release() override { listener_.Release(); }
  // m_Obj is set only when the constructor found a listener on the main camera, so it tells
  // whether anything was made. After Release this is false as well.
  bool Made() const { return static_cast<bool>(listener_.m_Obj); }

 private:
  PlayerAudioListener listener_;
};

// The follow camera and the listener as the main-player controller uses them.
class ControlCamera final : public IControlCamera {
 public:
  // The manager is looked up anew for each call, so callers need not follow its creation or
  // removal. Without one, the getters that read it give 0, false or Follow, and commands are
  // dropped.
  bool Exists() override { return Camera() != nullptr; }
  engine::Vector3 GetDirection(engine::Vector3 press, bool isOnGround) override {
    CameraManager* cam = Camera();
    // The limit is on the squared length: a press shorter than 0.000001 counts as none and gives
    // the zero vector, so no direction is worked out from a near-zero input.
    if (!cam || press.sqrMagnitude() < 1e-12f) return engine::Vector3(0, 0, 0);
    return cam->GetDirection(press, isOnGround);
  }
  CameraState GetCameraState() override {
    // The cast goes by number, so the manager's states and the port's CameraState must keep equal
    // values. Follow is the answer when there is no manager.
    return Camera() ? static_cast<CameraState>(Camera()->GetCameraState()) : CameraState::Follow;
  }
  bool isInWatchModel() override { return Camera() && Camera()->isInWatchModel(); }
  void SetDirectionExp(engine::Vector2 dir, float speed) override {
    CameraManager* cam = Camera();
    // Squared again: a turn shorter than 0.0001 is ignored, as is a speed of 0 or less.
    if (cam && dir.sqrMagnitude() >= 1e-8f && speed > 0) cam->SetDirectionExp(dir, speed);
  }
  void StopAutoRotation() override {
    if (Camera()) Camera()->StopAutoRotation();
  }
  void SetLookTarget(RoleObject* role) override {
    if (Camera()) Camera()->SetLookTarget(role);
  }
  // Read from the shared camera values, not from the manager, so it has an answer with no follow
  // camera present. CameraDistance below works the same way.
  bool bTempDistance() override { return CameraManager::Shared.value().bTempDistance; }
  void UseSaveDistance() override {
    if (Camera()) Camera()->UseSaveDistance();
  }
  std::unique_ptr<IPlayerListener> CreateAudioListener(engine::GameObject& parent) override {
    auto listener = std::make_unique<PlayerListener>(parent);
    // Null tells the controller there is no listener to drive. The wrapper dropped here has
    // created no object and left the camera untouched, so nothing needs undoing.
    if (!listener->Made()) return nullptr;
    return listener;
  }
  bool cameraAutoFollow() override { return SystemSetting::S().cameraAutoFollow; }
  void SetAutoPathRotate(bool on) override {
    if (Camera()) Camera()->SetAutoPathRotate(on);
  }
  // The angles live on the manager itself, unlike the distance: a value set while there is no
  // manager is lost, and reading gives 0.
  float CameraAngleX() override { return Camera() ? Camera()->CameraAngleX : 0; }
  void set_CameraAngleX(float v) override {
    if (Camera()) Camera()->CameraAngleX = v;
  }
  float CameraAngleY() override { return Camera() ? Camera()->CameraAngleY : 0; }
  void set_CameraAngleY(float v) override {
    if (Camera()) Camera()->CameraAngleY = v;
  }
  float CameraDistance() override { return CameraManager::Shared.value().CameraDistance; }
  void set_CameraDistance(float v) override { CameraManager::Shared.value().CameraDistance = v; }

 private:
  static CameraManager* Camera() { return CameraManager::Instance.get(); }
  static engine::Transform* View() {
    if (engine::Camera* main = engine::Camera::main()) return main->transform();
    return Camera() ? Camera()->transform() : nullptr;
  }
};

// The effect pool and the effect components as the lower layers reach them.
class EffectPorts final : public ISceneEffects, public IRoleEffects, public IRoleFootprints, public ILoadAndPlayEffect {
 public:
  void AddTo(engine::GameObject& go) override { AddOnce<EffectManager>(go); }
  void ClearEffect() override {
    if (EffectManager* pool = Pool()) pool->ClearEffect();
  }
  void ReleaseAllEffect() override {
    if (EffectManager* pool = Pool()) pool->ReleaseAllEffect();
  }
  void DeleteEffect(const std::string& path, engine::GameObject* obj) override {
    // With a pool the instance goes back to it. Without one the interface's own default takes
    // over, matching LoadEffect, which falls back the same way.
    if (EffectManager* pool = Pool()) pool->DeleteEffect(path, obj);
    else ISceneEffects::DeleteEffect(path, obj);
  }
  void SetEffectActive(engine::GameObject* go, bool active) override { EffectManager::SetEffectActive(go, active); }
  void LoadEffect(const std::string& path, Arrived arrived) override {
    // Moving `arrived` is fine here because LendFromPool returns false only before it has used it.
    if (!LendFromPool(path, arrived)) ISceneEffects::LoadEffect(path, std::move(arrived));
  }

  engine::Component* AddStealthTrail(RoleObject& role, float lrDis) override {
    FootStep* trail = role.gameObject()->AddComponent<FootStep>();
    trail->m_fLRDistance = lrDis;
    return trail;
  }
  engine::Component* AddFireTrail(RoleObject& role, const std::string& path, float lrDis) override {
    CFootFireEffect* trail = role.gameObject()->AddComponent<CFootFireEffect>();
    trail->Create(path, lrDis);
    return trail;
  }
  // Both kinds of trail were handed out as a plain Component, so the type is found again here.
  // Another kind of component is ignored.
  void OnAddStep(engine::Component& trail, bool left) override {
    if (auto* prints = dynamic_cast<FootStep*>(&trail)) prints->OnAddStep(left);
    else if (auto* fire = dynamic_cast<CFootFireEffect*>(&trail)) fire->OnAddStep(left);
  }
  void SetDestroy(engine::Component& trail) override {
    if (auto* prints = dynamic_cast<FootStep*>(&trail)) prints->SetDestroy();
  }
  engine::Component* AddLandHorseFootEffect(RoleObject& role, const BaseObjectTab& mount, float lrDis) override {
    BaseObject* horse = role.Horse.get();
    // Create takes a shared pointer to the description, but the port passes a reference. The
    // pointer is therefore taken from the role's current horse, and only when it holds the very
    // same object: addresses are compared, so an equal copy of the row gives null.
    std::shared_ptr<BaseObjectTab> tab = horse && horse->RoleTab.get() == &mount ? horse->RoleTab : nullptr;
    if (!tab) return nullptr;  // only the mount's own description is asked for
    auto* effect = role.gameObject()->AddComponent<CFootLandHorseEffect>();
    effect->Create(std::move(tab), &role, lrDis);
    return effect;
  }
  void OnLandHorseStep(engine::Component& effect, bool left) override {
    if (auto* c = dynamic_cast<CFootLandHorseEffect*>(&effect)) c->OnAddStep(left);
  }
  void SetShowFootEffectState(engine::Component& effect, bool show) override {
    if (auto* c = dynamic_cast<CFootLandHorseEffect*>(&effect)) c->SetShowFootEffectState(show);
  }

  bool IsOn(engine::GameObject& managerObject) override { return managerObject.GetComponent<LoadAndPlayEffect>(); }
  void Play(engine::GameObject& managerObject, std::string_view prefabPath, float timeValue,
            const engine::Vector3& pos) override {
    if (auto* player = managerObject.GetComponent<LoadAndPlayEffect>()) player->Play(std::string(prefabPath), timeValue, pos);
  }

 private:
  static EffectManager* Pool() { return EffectManager::Instance.get(); }
};

// The effect pool as the scripted animations borrow from it; without a pool object the port's own
// thread object serves.
class AnimationEffects final : public IAnimationEffects {
 public:
  void LoadEffect(const std::string& path, Arrived arrived) override {
    // The same order as for the scene's effects, pool first, but with this interface's own
    // fallback.
    if (!LendFromPool(path, arrived)) IAnimationEffects::LoadEffect(path, std::move(arrived));
  }
  void DeleteEffect(const std::string& path, engine::GameObject* effect) override {
    if (EffectManager* pool = EffectManager::Instance.get()) pool->DeleteEffect(path, effect);
    else IAnimationEffects::DeleteEffect(path, effect);
  }
};

// The effect pool as the main player's timed effects borrow from it.
class ControlEffects final : public IControlEffects {
 public:
  void LoadEffect(const std::string& path, Arrived arrived) override {
    if (!LendFromPool(path, arrived)) IControlEffects::LoadEffect(path, std::move(arrived));
  }
  void DeleteEffect(const std::string& path, engine::GameObject* instance) override {
    if (EffectManager* pool = EffectManager::Instance.get()) pool->DeleteEffect(path, instance);
  }
};

// The follow camera and the main camera's shake as the lower layers read them.
class CameraPorts final : public ISceneCamera, public IFollowCamera, public IRoleCamera, public IMainCameraShake {
 public:
  bool Shake(int32_t count, float per, float power, int32_t mode) override {
    engine::Camera* main = engine::Camera::main();
    // False tells the caller that no shake took place: there is no main camera, or it has no
    // CameraShake. The lookup is made on each call, so a change of main camera is followed.
    CameraShake* shake = main ? main->gameObject()->GetComponent<CameraShake>() : nullptr;
    if (!shake) return false;
    shake->Shake_Lua(count, per, power, mode);
    return true;
  }
  void InitCamera() override { CameraManager::InitCamera(); }
  bool Exists() override { return CameraManager::Instance.get() != nullptr; }
  float CameraAngleX() override { return Camera() ? Camera()->CameraAngleX : 0; }
  float CameraAngleY() override { return Camera() ? Camera()->CameraAngleY : 0; }
  float FirstPersonAngleX() override { return Camera() ? Camera()->FirstPersonAngleX : 0; }
  float FirstPersonAngleY() override { return Camera() ? Camera()->FirstPersonAngleY : 0; }
  bool CutScenePlaying() override { return Camera() && Camera()->bPlayCutScene; }
  RoleObject* LookTarget() override { return Camera() ? Camera()->GetLookTarget() : nullptr; }
  void OnRideHorse(bool ride) override {
    if (Camera()) Camera()->OnRideHorse(ride);
  }
  void SetAutoPathRotate(bool on) override {
    if (Camera()) Camera()->SetAutoPathRotate(on);
  }
  void Set3DCameraAngle(bool force3DAngle) override {
    if (Camera()) Camera()->Set3DCameraAngle(force3DAngle);
  }
  void SetCameraLockPlayerDirect(bool state, float angle, float speed) override {
    if (Camera()) Camera()->SetCameraLockPlayerDirect(state, angle, speed);
  }
  void SetCameraRotation(engine::Vector3 position, engine::Quaternion rotation) override {
    if (Camera()) Camera()->SetCameraRotation(position, rotation);
  }
  void SetMoveMsg(engine::Vector3 moveTarget, float moveTime, engine::Vector3 lookAt, float lookTime, float stayTime,
                  float revertTime) override {
    // A flight needs the CameraTrans component, not the follow camera. Its absence is logged,
    // since the caller gets no return value to see it by; StopMove and IsCamOnTrans stay quiet in
    // that case.
    if (CameraTrans* flight = CameraTrans::Instance.get())
      flight->SetMoveMsg(moveTarget, moveTime, lookAt, lookTime, stayTime, revertTime);
    else LogManager::LogError("CameraTrans.SetMoveMsg: there is no camera flight component");
  }
  void StopMove() override {
    if (CameraTrans* flight = CameraTrans::Instance.get()) flight->StopMove();
  }
  bool IsCamOnTrans() override {
    CameraTrans* flight = CameraTrans::Instance.get();
    return flight && flight->IsCamOnTrans();
  }
  // Gives -1 with no follow camera, unlike ControlCamera, which answers Follow then.
  int32_t CameraState() override { return Camera() ? static_cast<int32_t>(Camera()->GetCameraState()) : -1; }
  bool SetAreaLowDistance(bool low) override {
    CameraLayer* layers = CameraLayer::Instance.get();
    if (!layers) return false;
    layers->SetAreaLowDistance(low);
    return true;
  }
  void AddCameraGray() override {
    engine::Camera* main = engine::Camera::main();
    if (!main) return;
    // The component is switched on and off rather than added and removed: the first call adds it,
    // DeleteCameraGray only disables it, and a later call enables the same one, so repeated calls
    // do not pile up components.
    if (auto* gray = main->gameObject()->GetComponent<CCameraGray>()) gray->set_enabled(true);
    else main->gameObject()->AddComponent<CCameraGray>();
  }
  void DeleteCameraGray() override {
    engine::Camera* main = engine::Camera::main();
    if (auto* gray = main ? main->gameObject()->GetComponent<CCameraGray>() : nullptr) gray->set_enabled(false);
  }

 private:
  static CameraManager* Camera() { return CameraManager::Instance.get(); }
};

// The sound manager as the start-up, the main loop, the scene manager, role sounds, clip events
// and the voice chat's volume ducking drive it, and the volumes the toolkit's UI sounds follow.
class SoundPorts final : public IStartupSound,
                         public ISceneSound,
                         public IRoleSound,
                         public IMasterVolume,
                         public IAnimationSound,
                         public toolkit::IUiSoundVolume {
 public:
  float AllVolume() override { return Sound().AllVolume(); }
  void SetAllVolume(float volume) override { Sound().set_AllVolume(volume); }
  void PlaySound(const std::string& name) override { Sound().PlaySound(name); }
  void Init() override { Sound().Init(); }
  void InitSoundDefault() override { Sound().InitSoundDefault(); }
  void Update() override { Sound().Update(); }
  void OnChangeScene() override { Sound().OnChangeScene(); }
  void PlayMusic(const std::string& path) override { Sound().PlayMusic(path); }
  float SFXVolume() override { return Sound().SFXVolume(); }
  void SetSoundDefaultParam(engine::AudioSource& source) override { Sound().SetSoundDefaultParam(source); }
  float UiVolume() override { return Sound().UIVolume(); }
  float EffectsVolume() override { return Sound().SFXVolume(); }

 private:
  // Dereferenced without a check, so the methods above rely on Instance() giving a manager
  // whenever a port is called.
  static SoundManager& Sound() { return *SoundManager::Instance(); }
};

// The movie player and the movie table as the scene manager reaches them.
class MoviePorts final : public ISceneMovies {
 public:
  std::optional<Row> GetTab(int32_t id) override {
    // A missing table and an id without a row both give nullopt. The values are copied into Row,
    // so the caller keeps no hold on the table.
    const std::shared_ptr<MovieConfig>& table = MovieConfig::Instance.value();
    const std::shared_ptr<MovieTab> row = table ? table->GetTab(id) : nullptr;
    if (!row) return std::nullopt;
    return Row{row->Path, row->ForceShowNpc, row->SkipEnable};
  }
  engine::Component* Create(engine::GameObject& go, int32_t id) override {
    auto* movie = go.AddComponent<MovieClip>();
    // The id is set before Play, because the clip passes it on with "OnMovieEnd" when it finishes.
    movie->mID = id;
    return movie;
  }
  std::vector<engine::Component*> Find(engine::GameObject& go) override {
    // Create adds a new clip each time, so one object can carry several and all of them are
    // returned.
    std::vector<engine::Component*> found;
    for (MovieClip* movie : go.GetComponents<MovieClip>()) found.push_back(movie);
    return found;
  }
  void Play(engine::Component& movie, const Row& row) override {
    auto* clip = dynamic_cast<MovieClip*>(&movie);
    if (!clip) return;
    // Set before LoadAndPlay, so that the clip already has it when its script arrives.
    // ForceShowNpc is not passed on; the clip has no field for it.
    clip->bSkipEnable = row.SkipEnable;
    clip->LoadAndPlay(row.Path);
  }
};

// Looks on the current main camera's object, whereas most methods of the adapter below go through
// the controller's Instance.
ImageEffectController* MainCameraController() {
  engine::Camera* main = engine::Camera::main();
  return main ? main->gameObject()->GetComponent<ImageEffectController>() : nullptr;
}

// The main camera's image effects as the scene manager (the map-change transition, the quest
// blur, the areas' light shafts), the aim panel and model materials reach them.
class ImageEffectPorts final : public ISceneImageEffect, public IMaskBlur, public IRoleImageEffects {
 public:
  void BeginChangeBitPlane() override {
    if (ImageEffectController* c = MainCameraController()) c->BeginChangeBitPlane();
  }
  void RenewImageEffect() override {
    // Renew gets the camera's object, not a controller, so the call is made even when no
    // controller is on it.
    if (engine::Camera* main = engine::Camera::main()) ImageEffectController::Renew(*main->gameObject());
  }
  bool HasImageEffect() override { return ImageEffectController::Instance.get() != nullptr; }
  void BeginQuestBlur(int32_t degree) override {
    if (ImageEffectController* c = ImageEffectController::Instance.get()) c->BeginQuestBlur(degree);
  }
  void EndQuestBlur() override {
    if (ImageEffectController* c = ImageEffectController::Instance.get()) c->EndQuestBlur();
  }
  bool OnBlur() override {
    const ImageEffectController* c = ImageEffectController::Instance.get();
    // Without a controller the answer is false, which reads the same as a controller that is not
    // blurring.
    return c && c->OnBlur;
  }
  void GodRaySetLight(engine::Color color, float power, bool active) override {
    if (GodRay* rays = GodRay::Instance.value()) rays->SetLight(color, power, active);
  }
  void BeginMaskBlur(std::string_view maskTexturePath) override {
    if (ImageEffectController* c = ImageEffectController::Instance.get()) c->BeginMaskBlur(std::string(maskTexturePath));
  }
  void EndMaskBlur() override {
    if (ImageEffectController* c = ImageEffectController::Instance.get()) c->EndMaskBlur();
  }
  bool HdrActive() override {
    const ImageEffectController* c = ImageEffectController::Instance.get();
    return c && c->HdrActive();
  }
};

// The cutscene player as the UI facade starts and skips it, and the audio items' clip preload.
class CutscenePorts final : public ICutScenes, public engine::AudioItemLoader {
 public:
  void Begin(engine::GameObject& host, const std::string& path, int32_t map, const std::string& finishStr,
             std::shared_ptr<engine::IScriptFunction> finishCb) override {
    // A new controller is added for each cutscene, and the finish callback is moved into its
    // Begin, so this adapter keeps nothing of the cutscene.
    host.AddComponent<CutScenePlayController>()->Begin(path, map, finishStr, std::move(finishCb));
  }
  void StopTimeline(engine::GameObject& playCutScne) override {
    if (auto* cutscene = playCutScne.GetComponent<engine::Cutscene>()) cutscene->Stop();
  }
  void Load(engine::AudioItem& item) override {
    ResourceManager* rm = ResourceManager::Instance.get();
    if (!rm) return;
    // The item may be gone before the clip arrives, so the callback keeps a Ref and asks it again
    // instead of using the reference. A failed load sets no clip, and with no resource manager
    // none is requested.
    engine::Ref<engine::AudioItem> ref(&item);
    rm->Load(item.audioPath, true, engine::Variant(), AsyncLoadCallBack([ref](engine::Variant, engine::Object* asset) {
               engine::AudioItem* live = ref.get();
               if (live && asset) live->SetLoadedClip(asset);
             }));
  }
};

// Gives out the adapters. The setters take the address of what services.Get returns, so those
// objects must live as long as the ports are used. An adapter with several interfaces goes to
// several setters as one object: the same CameraPorts, for example, answers the scene, the UI, the
// roles and the animations.
void InstallServices(engine::Engine& engine) {
  CutscenePorts& cutscenes = engine.services.Get<CutscenePorts>();
  UiPorts::SetCutScenes(&cutscenes);
  // The same object also loads the clips of the timeline's audio items, besides starting cutscenes
  // for the UI.
  engine::AudioItemLoader::Set(&cutscenes);
  ImageEffectPorts& imageEffects = engine.services.Get<ImageEffectPorts>();
  ScenePorts::SetImageEffect(&imageEffects);
  UiPorts::SetMaskBlur(&imageEffects);
  RolesPorts::SetImageEffects(&imageEffects);
  CameraPorts& ports = engine.services.Get<CameraPorts>();
  ScenePorts::SetCamera(&ports);
  UiPorts::SetFollowCamera(&ports);
  RolesPorts::SetCamera(&ports);
  SoundPorts& sound = engine.services.Get<SoundPorts>();
  StartupPorts::SetSound(&sound);
  ScenePorts::SetSound(&sound);
  RolesPorts::SetSound(&sound);
  PlatformPorts::SetMasterVolume(&sound);
  toolkit::ToolkitPorts::SetSoundVolume(&sound);
  ScenePorts::SetMovies(&engine.services.Get<MoviePorts>());
  EffectPorts& effects = engine.services.Get<EffectPorts>();
  ScenePorts::SetEffects(&effects);
  RolesPorts::SetEffects(&effects);
  RolesPorts::SetFootprints(&effects);
  UiPorts::SetPanelEffect(&effects);
  // These two managers are registered under a name with a function that adds them, so the UI side
  // needs no knowledge of their types. AddOnce keeps a repeated request from adding a second one.
  UiPorts::SetManagerComponent("ItemFlyEffectManager", [](engine::GameObject& go) { AddOnce<ItemFlyEffectManager>(go); });
  UiPorts::SetManagerComponent("LoadAndPlayEffect", [](engine::GameObject& go) { AddOnce<LoadAndPlayEffect>(go); });
  AnimationPorts::SetCameraShake(&ports);
  AnimationPorts::SetSound(&sound);
  // Animations, the main player and the scene each have their own effects interface, so three
  // adapters share one pool through LendFromPool.
  AnimationPorts::SetEffects(&engine.services.Get<AnimationEffects>());
  InstallSettingsPorts(engine);
  ControlPorts::SetCamera(&engine.services.Get<ControlCamera>());
  ControlPorts::SetEffects(&engine.services.Get<ControlEffects>());
}

}  // namespace

// Built on the first call and shared by later ones, so the reference stays valid. It names the
// control and scene modules, whose ports InstallServices fills, and passes the two functions above
// as pointers for the engine to call.
const engine::Module& PresentationModule() {
  static const engine::Module m{"presentation", {&ControlModule(), &SceneModule()}, &RegisterTypes, &InstallServices};
  return m;
}
