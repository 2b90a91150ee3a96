#include "control/ControlModule.h"

#include "control/ClickData.h"
#include "control/InputProjector.h"
#include "control/Joystick.h"
#include "control/KeyboardMsg.h"
#include "control/MainPlayerController.h"
#include "control/MoveForceConfig.h"
#include "control/MoveForceManager.h"
#include "control/QZUIInput.h"
#include "core/ConfigTableFactory.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Engine.h"
#include "scene/SceneModule.h"
#include "roles/RoleObject.h"
#include "roles/RolesPorts.h"
#include "scene/ScenePorts.h"
#include "walkmap/MainPlayerFindPathController.h"
#include "walkmap/WalkMapPorts.h"
#include "widgets/WidgetsModule.h"
#include "widgets/WidgetsPorts.h"
#include "startup/KeyboardPort.h"
#include "ui/UiInputPorts.h"

namespace {

// The UI's, the platform's and the start-up's seams to the input model and the keyboard state.
class ControlServices : public IUiInput, public IKeyboardMsg, public IKeyboardOperation {
 public:
  bool Exists() override { return true; }
  void Sample() override { QZUIInput::Instance()->Update(); }
  bool JoystickPressed() override { return QZUIInput::Instance()->MoveData()->IsPressed; }

  bool IsQwGameAssistant() override { return KeyboardMsg::Instance()->IsQwGameAssistant(); }
  bool IsQwKeyboad() override { return KeyboardMsg::Instance()->IsQwKeyboad(); }
  void QwGameAssistantInput(const std::string& msg) override { KeyboardMsg::Instance()->QwGameAssistantInput(msg); }
  bool CheckPlayerKey(int32_t slot) override { return KeyboardMsg::Instance()->CheckPlayerKey(slot); }

  void CreateQwKeyboardOperation() override { KeyboardMsg::Instance()->CreateQwKeyboardOperation(); }
};

MainPlayerController* Controller() { return MainPlayerController::Instance.get(); }
MainPlayerController* ControllerOf(engine::Component& c) { return dynamic_cast<MainPlayerController*>(&c); }

// The scene manager's seam to the move forces and the main-player controller: it adds the force
// manager to its own object, hands it the server's force areas and forwards the scripts' commands
// to the controller.
class SceneControlServices : public ISceneControl {
 public:
  bool HasMainPlayerController() override { return Controller() != nullptr; }
  void SetMoveState(bool move) override {
    if (MainPlayerController* c = Controller()) c->SetMoveState(move);
  }
  void SetFear(bool fear) override {
    if (MainPlayerController* c = Controller()) c->SetFear(fear);
  }
  void SetServerMove(bool server) override {
    if (MainPlayerController* c = Controller()) c->SetServerMove(server);
  }
  void InitHorseMoveState() override {
    if (MainPlayerController* c = Controller()) c->InitHorseMoveState();
  }
  void ReleaseLockFishing() override {
    if (MainPlayerController* c = Controller()) c->ReleaseLockFishing();
  }
  void AddComponents(engine::GameObject& go) override { go.AddComponent<MoveForceManager>(); }
  void RemoveAllForce() override {
    if (MoveForceManager* forces = MoveForceManager::Instance.get()) forces->RemoveAllForce();
  }
  void AddForce(int32_t id, uint32_t uid, engine::Vector2 pos, engine::Vector2 dir) override {
    if (MoveForceManager* forces = MoveForceManager::Instance.get()) forces->AddForce(id, uid, pos, dir);
  }
  void RemoveForce(uint32_t uid) override {
    if (MoveForceManager* forces = MoveForceManager::Instance.get()) forces->RemoveForce(uid);
  }
};

// The role's seam to its main-player controller.
class RoleControlServices : public IMainPlayerRole {
 public:
  engine::Component* AddController(RoleObject& role) override {
    return role.gameObject()->AddComponent<MainPlayerController>();
  }
  void OnCannotMove(engine::Component& c) override {
    if (MainPlayerController* m = ControllerOf(c)) m->OnCannotMove();
  }
  void OnDead(engine::Component& c) override {
    if (MainPlayerController* m = ControllerOf(c)) m->OnDead();
  }
  void StopTeleport(engine::Component& c) override {
    if (MainPlayerController* m = ControllerOf(c)) m->StopTeleport();
  }
  void StopMove(engine::Component& c) override {
    if (MainPlayerController* m = ControllerOf(c)) m->StopMove();
  }
  void SetFlyHeight(engine::Component& c, float height) override {
    if (MainPlayerController* m = ControllerOf(c)) m->FlyHeight = height;
  }
  bool IsRoleInWater(engine::Component& c) override {
    MainPlayerController* m = ControllerOf(c);
    return m && m->IsRoleInWater();
  }
  bool RelaxEnable(engine::Component& c) override {
    MainPlayerController* m = ControllerOf(c);
    return !m || m->RelaxEnable();
  }
};

// The auto-move's seam to the controller: the controller steps it and takes its directions. Without
// a controller (a role whose controller went) the walk map's own default serves.
class AutoMoveControlServices : public IAutoMoveControl {
 public:
  void StepFrame(MainPlayerFindPathController& paths) override {
    if (!Controller()) IAutoMoveControl::StepFrame(paths);
  }
  void PressMoveWorldDir(MainPlayerFindPathController& paths, engine::Vector3 dir) override {
    if (MainPlayerController* c = Controller()) c->PressMoveWorldDir(dir);
    else IAutoMoveControl::PressMoveWorldDir(paths, dir);
  }
  void set_isStop(bool stop) override {
    if (MainPlayerController* c = Controller()) c->isStop = stop;
  }
  bool CanMove() override {
    MainPlayerController* c = Controller();
    return !c || c->CanMove();
  }
  bool CanControll() override {
    MainPlayerController* c = Controller();
    return !c || c->CanControll();
  }
  void set_IsFlyDownButtonPress(bool pressed) override {
    if (MainPlayerController* c = Controller()) c->IsFlyDownButtonPress = pressed;
    IAutoMoveControl::set_IsFlyDownButtonPress(pressed);
  }
};

// The mini-map follows the controller's transform.
class WidgetMainPlayerServices : public IWidgetMainPlayer {
 public:
  engine::Transform* Transform() override {
    MainPlayerController* c = Controller();
    return c ? c->myTransform.get() : nullptr;
  }
};

void RegisterTypes() {
  ReflectClickData();
  ReflectQZUIInput();
  ReflectKeyboardMsg();
  ReflectJoystick();
  ReflectInputProjector();
  ReflectMainPlayerController();
  ConfigTableFactory::SetTable("MoveForceConfig", [] { return NewConfigInstance<MoveForceConfig>(); });
}

void InstallServices(engine::Engine& engine) {
  ControlServices& services = engine.services.Get<ControlServices>();
  UiInputPorts::SetInput(&services);
  UiInputPorts::SetKeyboard(&services);
  KeyboardPort::SetKeyboard(&services);
  ScenePorts::SetControl(&engine.services.Get<SceneControlServices>());
  RolesPorts::SetMainPlayer(&engine.services.Get<RoleControlServices>());
  WalkMapPorts::SetControl(&engine.services.Get<AutoMoveControlServices>());
  WidgetsPorts::SetMainPlayer(&engine.services.Get<WidgetMainPlayerServices>());
}

}  // namespace

const engine::Module& ControlModule() {
  static const engine::Module m{"control", {&SceneModule(), &WidgetsModule()}, &RegisterTypes, &InstallServices};
  return m;
}
