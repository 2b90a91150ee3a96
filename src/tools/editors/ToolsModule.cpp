/*
 * Describes the "tools" module to the engine: its name, the modules it lists, and two callbacks.
 * One callback declares the editor and tester components to the reflection registry; the other
 * hands out port objects. Through those ports the startup and control code can add a role tester,
 * or start and end a path recording, while knowing only an interface and not the component
 * classes. Registering a type creates no component; that happens later, for instance in the ports'
 * AddComponent calls.
 */
#include "tools/editors/ToolsModule.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "presentation/PresentationModule.h"
#include "roles/RolesModule.h"
#include "startup/StartupModule.h"
#include "startup/StartupPorts.h"
#include "control/ControlPorts.h"
#include "tools/editors/BirdFlyCamera.h"
#include "tools/editors/CameraHelper.h"
#include "tools/editors/GMEditor.h"
#include "tools/editors/GodRayEditor.h"
#include "tools/editors/GrabTest.h"
#include "tools/editors/ModelSceneEditor.h"
#include "tools/editors/RoleObjsTester.h"
#include "tools/editors/CameraPathEditorController.h"
#include "tools/editors/RectEditorContoller.h"
#include "tools/editors/TerrainCutController.h"
#include "tools/editors/TerrainEditorController.h"
#include "tools/editors/WayEditorController.h"
#include "walkmap/WalkMapModule.h"

namespace {

// The strings are the names the registry gets and are separate from the C++ identifiers, so
// renaming a member does not rename its entry. Each member pointer ties a name to its storage.
void RegisterTypes() {
  using E = editors::TerrainEditorController;
  // Tunable in a tool scene; the walk map, figure and marker template come from the tool window.
  engine::Reflect<E>()
      .Field("cameraMoveSpeed", &E::cameraMoveSpeed, engine::Serialized)
      .Field("cameraRotationSpeed", &E::cameraRotationSpeed, engine::Serialized)
      .Field("cameraScaleSpeed", &E::cameraScaleSpeed, engine::Serialized)
      .Field("cameraOrthSizeSpeed", &E::cameraOrthSizeSpeed, engine::Serialized)
      .Field("playerMoveSpeed", &E::playerMoveSpeed, engine::Serialized)
      .Field("lineDepthTest", &E::lineDepthTest, engine::Serialized)
      .Field("ShowWayLine", &E::ShowWayLine, engine::Serialized);
  // These four are declared by type alone. No field is exposed here, so a public member such as
  // WayEditorController::cameraMoveSpeed keeps its C++ default unless code sets it.
  engine::Reflect<editors::CameraPathEditorController>();
  engine::Reflect<editors::TerrainCutController>();
  engine::Reflect<editors::WayEditorController>();
  engine::Reflect<editors::RectEditorContoller>();
}

// The developer testers. The path recorder's `End` is bound for developer scripts, which add the
// recorder to the main player's object; the others are placed on scene objects by name.
void RegisterTesters() {
  using B = editors::BirdFlyCamera;
  engine::Reflect<B>().Method("End", &B::End);
  using C = editors::CameraHelper;
  engine::Reflect<C>()
      .Method("ChangeScreen", &C::ChangeScreen)
      .Method("CreateManyRoleTest", &C::CreateManyRoleTest)
      .Method("OutputResourcesLoadCount", &C::OutputResourcesLoadCount);
  using M = editors::modelSceneEditor;
  engine::Reflect<M>()
      .Field("hatredGroup", &M::hatredGroup, engine::Serialized)
      .Field("revenge", &M::revenge, engine::Serialized)
      .Field("aiId", &M::aiId, engine::Serialized)
      .Field("pathId", &M::pathId, engine::Serialized)
      .Field("tabName", &M::tabName, engine::Serialized)
      .Field("id", &M::id, engine::Serialized)
      .Field("battleId", &M::battleId, engine::Serialized)
      .Method("RefreshMonsterName", &M::RefreshMonsterName)
      .Method("RefreshFuncName", &M::RefreshFuncName)
      .Method("setLayer", &M::setLayer);
  engine::Reflect<editors::RoleObjsTester>();
  engine::Reflect<editors::SkillEditorInit>();
  using G = editors::GodRayEditor;
  engine::Reflect<G>()
      .Field("LightColor", &G::LightColor, engine::Serialized)
      .Field("LightPower", &G::LightPower, engine::Serialized)
      .Field("LightScatter", &G::LightScatter, engine::Serialized)
      .Field("LightPerviousnessRate", &G::LightPerviousnessRate, engine::Serialized)
      .Field("ShadowRange", &G::ShadowRange, engine::Serialized);
  using T = editors::GrabTest;
  engine::Reflect<T>().Method("Create", &T::Create);
#ifdef MM_DEVELOPER_BUILD
  // Compiled in only when MM_DEVELOPER_BUILD is defined; without it, nothing here declares the
  // type to the registry.
  engine::Reflect<editors::GMEditor>();
#endif
}

// The tester entry's role tester.
class RoleObjsTesterPort : public IRoleObjsTester {
 public:
  void AddRoleObjsTester(engine::GameObject& go) override { go.AddComponent<editors::RoleObjsTester>(); }
};

// The main-player controller's path recorder.
class BirdFlyPort : public IBirdFlyRecorder {
 public:
  void Begin(engine::GameObject& player) override {
    // The old recorder has to go before the new one is added. A second Begin then starts with a
    // fresh recorder, and End, which asks for a single component, cannot pick up a stale one.
    if (auto* old = player.GetComponent<editors::BirdFlyCamera>()) engine::Object::DestroyImmediate(old);
    player.AddComponent<editors::BirdFlyCamera>();
  }
  // A player without a recorder is accepted and nothing happens, so a caller may end a recording
  // that was never begun.
  void End(engine::GameObject& player) override {
    if (auto* recorder = player.GetComponent<editors::BirdFlyCamera>()) recorder->End();
  }
};

void RegisterAll() {
  RegisterTypes();
  RegisterTesters();
}

void InstallServices(engine::Engine& engine) {
  // The ports are given addresses, not copies, so both service objects must live for as long as
  // the ports may be used.
  StartupPorts::SetRoleObjsTester(&engine.services.Get<RoleObjsTesterPort>());
  ControlPorts::SetBirdFly(&engine.services.Get<BirdFlyPort>());
}

}  // namespace

const engine::Module& ToolsModule() {
  // Built on the first call and shared by every later one. Evaluating the list calls the four
  // other module functions, so none of them may lead back here: re-entering the initialisation of
  // a static local is undefined behaviour.
  static const engine::Module m{"tools", {&WalkMapModule(), &RolesModule(), &PresentationModule(), &StartupModule()},
                                &RegisterAll, &InstallServices};
  return m;
}
