/*
 * Connects the gameplay components to the subsystems that use them. One service object implements
 * the interfaces of the scene, walk map, head displays, UI and control; most of its calls find or
 * add a component on the given game object and pass the values on. The module names two callbacks:
 * RegisterTypes announces the configuration tables and the reflected types, and InstallServices
 * hands the same service object to each port.
 */
#include "gameplay/GameplayModule.h"

#include <memory>

#include "control/ControlPorts.h"
#include "core/ConfigTableFactory.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "gameplay/BoxStarEffect.h"
#include "gameplay/BoxStarEffectConfig.h"
#include "gameplay/BoxStarGlow.h"
#include "gameplay/FishingConfig.h"
#include "gameplay/FishingData.h"
#include "gameplay/GameNotification.h"
#include "gameplay/ProximityChecks.h"
#include "gameplay/TaskActionConfig.h"
#include "gameplay/TaskActionManager.h"
#include "gameplay/TaskAreaManager.h"
#include "hud/HudPorts.h"
#include "presentation/PresentationModule.h"
#include "scene/SceneModule.h"
#include "scene/ScenePorts.h"
#include "ui/UiPorts.h"
#include "walkmap/WalkMapPorts.h"

namespace {

// The seams of the scene manager, the walk map, the head displays and the UI facade to the gameplay.
class GameplayServices : public ISceneQuestAreas,
                         public ISceneTaskActions,
                         public ISceneRingCheckers,
                         public IFishingDataReader,
                         public IGatherFlags,
                         public IBoxStarEffect,
                         public ISceneGears,
                         public IControlGears {
 public:
  // False means that the object carries no gear and nothing was reported to the scripts.
  bool Click(engine::GameObject& go) override {
    auto* gear = go.GetComponent<GearObject>();
    if (!gear) return false;
    gear->Click();
    return true;
  }
  // A second call on the same object only changes the id, so one object never collects several
  // gears here.
  void AddGear(engine::GameObject& go, int32_t gearId) override {
    auto* gear = go.GetComponent<GearObject>();
    if (!gear) gear = go.AddComponent<GearObject>();
    gear->GearId = gearId;
  }
  bool HasGear(engine::GameObject& go) override { return go.GetComponent<GearObject>() != nullptr; }
  // An existing checker is reused. Init clears its inside flag, so a player who already stands in
  // the ring is reported as entering once more. The explicit enable is needed because Stop leaves
  // the component on the object, switched off.
  void Start(engine::GameObject& roleObject, float inner, float outer, uint32_t userId, int32_t param) override {
    auto* checker = roleObject.GetComponent<RingChecker>();
    if (!checker) checker = roleObject.AddComponent<RingChecker>();
    checker->Init(inner, outer, userId, param);
    checker->set_enabled(true);
  }
  void Stop(engine::GameObject& roleObject) override {
    if (auto* checker = roleObject.GetComponent<RingChecker>()) checker->set_enabled(false);
  }
  void Begin(engine::GameObject& cameraObject, int32_t configId) override { BoxStarEffectStarter::Begin(cameraObject, configId); }
  void Close() override { BoxStarEffectStarter::Close(); }
  void Add(engine::GameObject& effect, uint32_t uniqueId) override {
    if (auto* flag = effect.AddComponent<GatherFlag>()) flag->UniqueId = uniqueId;
  }
  void AddComponents(engine::GameObject& go) override {
    if (!go.GetComponent<TaskActionManager>()) go.AddComponent<TaskActionManager>();
  }
  void UpdateTaskArea() override { TaskAreaManager::GetInstance()->UpdateTaskArea(); }
  // Null tells the caller that the bytes did not load; a half-filled map is never handed out.
  std::shared_ptr<const IFishingMap> LoadData(std::span<const uint8_t> bytes) override {
    auto data = std::make_shared<FishingData>();
    if (!data->LoadData(bytes)) return nullptr;
    return data;
  }
};

// The tables are registered as factories, so a configuration object is made only when its lambda
// runs, not here.
void RegisterTypes() {
  ConfigTableFactory::SetTable("FishingConfig", [] { return NewConfigInstance<FishingConfig>(); });
  ConfigTableFactory::SetTable("BoxStarEffectConfig", [] { return NewConfigInstance<BoxStarEffectConfig>(); });
  ReflectTaskAreaManager();
  ReflectProximityChecks();
  ReflectFishingData();
  ReflectFishingConfig();
  ReflectGameNotification();
  ReflectBoxStarEffectConfig();
  engine::Reflect<BoxStarEffect>();
  engine::Reflect<BoxStarGlow>();
  ReflectJigsawTools();
  ReflectTaskActions();
  ConfigTableFactory::SetTable("TaskActionConfig", [] { return NewConfigInstance<TaskActionConfig>(); });
}

// The object belongs to the engine's services and the ports receive only its address, each as the
// one interface it needs. A new interface on GameplayServices has no effect until it is also set
// on its port here.
void InstallServices(engine::Engine& engine) {
  GameplayServices& services = engine.services.Get<GameplayServices>();
  ScenePorts::SetQuestAreas(&services);
  ScenePorts::SetRingCheckers(&services);
  ScenePorts::SetGears(&services);
  ScenePorts::SetTaskActions(&services);
  WalkMapPorts::SetFishingData(&services);
  HudPorts::SetGatherFlags(&services);
  UiPorts::SetBoxStarEffect(&services);
  // The check keeps a single notice component on an object even when the callback runs on it
  // again; a second one would check the shared windows twice a frame.
  UiPorts::SetManagerComponent("GameNotification", [](engine::GameObject& go) {
    if (!go.GetComponent<GameNotification>()) go.AddComponent<GameNotification>();
  });
  ControlPorts::SetGears(&services);
}

}  // namespace

// Built on the first call; later calls return the same object, so its address can serve as the
// module's identity. The braces list the modules this one depends on.
const engine::Module& GameplayModule() {
  static const engine::Module m{"gameplay", {&PresentationModule(), &SceneModule()}, &RegisterTypes, &InstallServices};
  return m;
}
