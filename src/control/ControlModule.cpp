/*
 * Connects the input, controller, mover and vehicle-table code to the ports through which the
 * other modules call it. The adapter classes keep no state: they look up the current singleton, or
 * cast the component they are given, and forward the call. Where the target is absent they drop
 * the command, answer with a neutral value or fall back to the port's own default. ControlModule
 * hands the engine two callbacks, one that registers script types and table factories and one that
 * installs the adapters in the ports.
 */
#include "control/ControlModule.h"

#include "control/BusConfig.h"
#include "control/CBusMove.h"
#include "control/ClickData.h"
#include "control/InputProjector.h"
#include "control/Joystick.h"
#include "control/KeyboardMsg.h"
#include "control/MainPlayerController.h"
#include "control/MonsterController.h"
#include "control/PlayerController.h"
#include "control/MoveForceConfig.h"
#include "control/MoveForceManager.h"
#include "control/QZUIInput.h"
#include "control/SegChecker.h"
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
  // Sampling is a separate call: JoystickPressed only reads the stored flag and does not refresh
  // the input.
  void Sample() override { QZUIInput::Instance()->Update(); }
  bool JoystickPressed() override { return QZUIInput::Instance()->MoveData()->IsPressed; }

  bool IsQwGameAssistant() override { return KeyboardMsg::Instance()->IsQwGameAssistant(); }
  bool IsQwKeyboad() override { return KeyboardMsg::Instance()->IsQwKeyboad(); }
  void QwGameAssistantInput(const std::string& msg) override { KeyboardMsg::Instance()->QwGameAssistantInput(msg); }
  bool CheckPlayerKey(int32_t slot) override { return KeyboardMsg::Instance()->CheckPlayerKey(slot); }

  void CreateQwKeyboardOperation() override { KeyboardMsg::Instance()->CreateQwKeyboardOperation(); }
};

// Looked up anew on every call and null while there is no main-player controller, so callers test
// the result and should not keep it.
MainPlayerController* Controller() { return MainPlayerController::Instance.get(); }
// Casting the pointer rather than the reference makes a component of another kind come back as
// null instead of throwing.
MainPlayerController* ControllerOf(engine::Component& c) { return dynamic_cast<MainPlayerController*>(&c); }

// The scene manager's seam to the move forces and the main-player controller: it adds the force
// manager to its own object, hands it the server's force areas and forwards the scripts' commands
// to the controller.
class SceneControlServices : public ISceneControl {
 public:
  bool HasMainPlayerController() override { return Controller() != nullptr; }
  // Like the other commands in this class, it is lost when no controller exists; nothing is stored
  // for a controller that arrives later.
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
  void Select(uint32_t id, bool manual) override {
    if (MainPlayerController* c = Controller()) c->Select(id, manual);
  }
  // Null has two meanings here: no controller, or a controller with nothing selected. A caller
  // that must tell them apart asks HasMainPlayerController.
  RoleObject* SelectTarget() override {
    MainPlayerController* c = Controller();
    return c ? c->SelectTarget.get() : nullptr;
  }
  void ownSideFlagChange(RoleObject& player, bool state) override {
    if (MainPlayerController* c = Controller()) c->ownSideFlagChange(&player, state);
  }
  void enemySideFlagChange(RoleObject& player, bool state) override {
    if (MainPlayerController* c = Controller()) c->enemySideFlagChange(&player, state);
  }
  void LevelUp() override {
    if (MainPlayerController* c = Controller()) c->LevelUp();
  }
  // The force calls below find the manager through its static Instance, not through this object.
  // Forces sent while there is no instance are dropped, so the component has to be added before
  // the server's areas are handed over.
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
  // The new controller is returned as a plain component. The role passes it back into the calls
  // below, where it is cast to its real type again.
  engine::Component* AddController(RoleObject& role) override {
    return role.gameObject()->AddComponent<MainPlayerController>();
  }
  // The event goes to the component passed in, not to the global controller, so it reaches the
  // controller of the role that raised it.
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
  // The fallback is true, unlike that of IsRoleInWater: without a controller nothing forbids
  // relaxing, whereas being in water has to be confirmed by one.
  bool RelaxEnable(engine::Component& c) override {
    MainPlayerController* m = ControllerOf(c);
    return !m || m->RelaxEnable();
  }
  // Only a user id is given here, so the global controller is asked. The marker is returned only
  // if the selected role has that id; another selection, or none, gives null.
  engine::GameObject* SelectionMarkerOn(uint32_t userId) override {
    MainPlayerController* m = Controller();
    const RoleObject* target = m ? m->SelectTarget.get() : nullptr;
    return target && target->UserId == userId ? m->SelectEffect.get() : nullptr;
  }
  RoleObject* SelectTarget(engine::Component& c) override {
    MainPlayerController* m = ControllerOf(c);
    return m ? m->SelectTarget.get() : nullptr;
  }
  void ClearSelect(engine::Component& c) override {
    // The cast gives the null a type, so that the overload taking a role is chosen over the one
    // taking an id. A null target drops the selection, and false marks it as not made by hand.
    if (MainPlayerController* m = ControllerOf(c)) m->Select(static_cast<RoleObject*>(nullptr), false);
  }
};

// The roles' and the scene manager's seam to the replay controllers: each queues its event on the
// role's player or monster controller; a component of another kind keeps the port's default.
class RoleReplayServices : public IRoleReplay {
 public:
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;
  using Targets = std::vector<engine::Ref<RoleObject>>;

  engine::Component* AddController(RoleObject& role, Controller kind) override {
    // Only the Player kind gets a player controller; any other value ends up with a monster
    // controller.
    if (kind == Controller::Player) return role.gameObject()->AddComponent<PlayerController>();
    return role.gameObject()->AddComponent<MonsterController>();
  }
  void AddMove(engine::Component& c, Vector3 pos, int32_t type, double time) override {
    if (auto* p = Player(c)) p->AddMove(pos, type, time);
    else IRoleReplay::AddMove(c, pos, type, time);
  }
  void AddForceMove(engine::Component& c, Vector3 pos, int32_t type, double time, float speed, float dir,
                    bool ismove) override {
    if (auto* p = Player(c)) p->AddForceMove(pos, type, time, speed, dir, ismove);
    else IRoleReplay::AddForceMove(c, pos, type, time, speed, dir, ismove);
  }
  // Monster moves have their own entry because they carry a ground point and no move type. A
  // player controller passed here gets the port's default, not a converted move.
  void AddMonsterMove(engine::Component& c, Vector2 pos, double time) override {
    if (auto* m = Monster(c)) m->AddMove(pos, time);
    else IRoleReplay::AddMonsterMove(c, pos, time);
  }
  void AddTaskMove(engine::Component& c, float x, float y, bool finishhide) override {
    if (auto* m = Monster(c)) m->AddTaskMove(x, y, finishhide);
    else IRoleReplay::AddTaskMove(c, x, y, finishhide);
  }
  void AddSetDir(engine::Component& c, float dir, double time) override {
    if (auto* m = Monster(c)) m->AddSetDir(dir, time);
    else IRoleReplay::AddSetDir(c, dir, time);
  }
  // This call gets the role instead of a component, so it picks the controller from the role's own
  // fields, the player's first. Either field may be null; the pointer overloads of the casts let
  // that through and the next branch is tried.
  void AddBlink(RoleObject& role, Vector2 pos, int32_t type, int32_t action, RoleObject* target, double time) override {
    if (auto* p = Player(role.PlayerController.get())) p->AddBlink(pos, type, action, target, time);
    else if (auto* m = Monster(role.MonsterController.get())) m->AddBlink(pos, type, action, target, time);
    else IRoleReplay::AddBlink(role, pos, type, action, target, time);
  }
  // Both kinds of controller can replay a skill, so the casts are tried in turn and at most one
  // controller queues the event. The arguments pass through in the same order for both.
  void AddUseSkill(engine::Component& c, int32_t skill, int32_t action, int32_t type, RoleObject* target, Vector2 pos,
                   bool enemy, double time) override {
    if (auto* p = Player(c)) p->AddUseSkill(skill, action, type, target, pos, enemy, time);
    else if (auto* m = Monster(c)) m->AddUseSkill(skill, action, type, target, pos, enemy, time);
    else IRoleReplay::AddUseSkill(c, skill, action, type, target, pos, enemy, time);
  }
  void AddUseLinkSkill(engine::Component& c, int32_t action, const Targets& target, double time) override {
    if (auto* p = Player(c)) p->AddUseLinkSkill(action, target, time);
    else if (auto* m = Monster(c)) m->AddUseLinkSkill(action, target, time);
    else IRoleReplay::AddUseLinkSkill(c, action, target, time);
  }
  void AddUseChainSkill(engine::Component& c, int32_t action, const Targets& target, double time) override {
    if (auto* p = Player(c)) p->AddUseChainSkill(action, target, time);
    else if (auto* m = Monster(c)) m->AddUseChainSkill(action, target, time);
    else IRoleReplay::AddUseChainSkill(c, action, target, time);
  }
  void AddSkillStop(engine::Component& c, int32_t action, double time) override {
    if (auto* p = Player(c)) p->AddSkillStop(action, time);
    else if (auto* m = Monster(c)) m->AddSkillStop(action, time);
    else IRoleReplay::AddSkillStop(c, action, time);
  }
  void AddFindDeadBody(engine::Component& c, RoleObject* target, double time) override {
    if (auto* p = Player(c)) p->AddFindDeadBody(target, time);
    else IRoleReplay::AddFindDeadBody(c, target, time);
  }
  // Boarding is replayed by player controllers alone; for a monster controller the cast fails and
  // the port's default handles the event.
  void AddGetOnBus(engine::Component& c, RoleObject* bus, int32_t seatid, bool anim, double time) override {
    if (auto* p = Player(c)) p->AddGetOnBus(bus, seatid, anim, time);
    else IRoleReplay::AddGetOnBus(c, bus, seatid, anim, time);
  }
  void AddGetOffBus(engine::Component& c, Vector3 pos, bool anim, double time) override {
    if (auto* p = Player(c)) p->AddGetOffBus(pos, anim, time);
    else IRoleReplay::AddGetOffBus(c, pos, anim, time);
  }
  // This is the one queued event without a server time, so the controller receives no stamp to
  // schedule it by.
  void AddAliveType(engine::Component& c, int32_t type) override {
    if (auto* p = Player(c)) p->AddAliveType(type);
    else if (auto* m = Monster(c)) m->AddAliveType(type);
    else IRoleReplay::AddAliveType(c, type);
  }
  void AddSpeedChange(engine::Component& c, float speed, double time) override {
    if (auto* p = Player(c)) p->AddSpeedChange(speed, time);
    else if (auto* m = Monster(c)) m->AddSpeedChange(speed, time);
    else IRoleReplay::AddSpeedChange(c, speed, time);
  }
  void AddGetOnRide(engine::Component& c, RoleObject* passenger, const std::string& strBoneName, bool anim, double time,
                    const std::string& strAnimName) override {
    if (auto* p = Player(c)) p->AddGetOnRide(passenger, strBoneName, anim, time, strAnimName);
    else IRoleReplay::AddGetOnRide(c, passenger, strBoneName, anim, time, strAnimName);
  }
  void AddGetOffRide(engine::Component& c, Vector3 pos, bool anim, double time) override {
    if (auto* p = Player(c)) p->AddGetOffRide(pos, anim, time);
    else IRoleReplay::AddGetOffRide(c, pos, anim, time);
  }
  void AddClientSkill(engine::Component& c, Vector3 p1, Vector3 p2, int32_t skill, int32_t type, RoleObject* target,
                      double time) override {
    if (auto* p = Player(c)) p->AddClientSkill(p1, p2, skill, type, target, time);
    else IRoleReplay::AddClientSkill(c, p1, p2, skill, type, target, time);
  }

 private:
  // A dynamic cast of a null pointer yields null, so an absent controller and one of the wrong
  // kind look the same to the callers. The reference overloads only take the address and reuse
  // this.
  static PlayerController* Player(engine::Component* c) { return dynamic_cast<PlayerController*>(c); }
  static PlayerController* Player(engine::Component& c) { return Player(&c); }
  static MonsterController* Monster(engine::Component* c) { return dynamic_cast<MonsterController*>(c); }
  static MonsterController* Monster(engine::Component& c) { return Monster(&c); }
};

// The auto-move's seam to the controller: the controller steps it and takes its directions. Without
// a controller (a role whose controller went) the walk map's own default serves.
class AutoMoveControlServices : public IAutoMoveControl {
 public:
  void StepFrame(MainPlayerFindPathController& paths) override {
    // The default step runs only without a controller; with one it would advance the path a second
    // time in the frame.
    if (!Controller()) IAutoMoveControl::StepFrame(paths);
  }
  void PressMoveWorldDir(MainPlayerFindPathController& paths, engine::Vector3 dir) override {
    if (MainPlayerController* c = Controller()) c->PressMoveWorldDir(dir);
    else IAutoMoveControl::PressMoveWorldDir(paths, dir);
  }
  void set_isStop(bool stop) override {
    // Without a controller the flag is simply dropped; the port's default is not called here,
    // unlike in most of the setters and commands around it.
    if (MainPlayerController* c = Controller()) c->isStop = stop;
  }
  bool CanMove() override {
    MainPlayerController* c = Controller();
    // A missing controller counts as permission, here and in CanControll, so that the auto-move
    // can go on with the walk map's defaults instead of stalling.
    return !c || c->CanMove();
  }
  bool CanControll() override {
    MainPlayerController* c = Controller();
    return !c || c->CanControll();
  }
  void set_IsFlyDownButtonPress(bool pressed) override {
    if (MainPlayerController* c = Controller()) c->IsFlyDownButtonPress = pressed;
    // The default runs in both cases, so the port also learns of the button while a controller
    // exists. Turning this into an else branch would leave the port with an old value once the
    // controller goes.
    IAutoMoveControl::set_IsFlyDownButtonPress(pressed);
  }
  AutoMoveRole* SelectTarget() override {
    MainPlayerController* c = Controller();
    // A controller without a target answers null; the port's own selection is consulted only when
    // there is no controller at all.
    return c ? c->SelectTarget.get() : IAutoMoveControl::SelectTarget();
  }
  bool IsManualSelect() override {
    MainPlayerController* c = Controller();
    return c ? c->IsManualSelect : IAutoMoveControl::IsManualSelect();
  }
  void Select(AutoMoveRole* target, bool manual) override {
    // The walk map knows roles only by their base type. A target that is not a RoleObject becomes
    // null in the cast, and the controller then receives the same null target that ClearSelect
    // sends.
    if (MainPlayerController* c = Controller()) c->Select(dynamic_cast<RoleObject*>(target), manual);
    else IAutoMoveControl::Select(target, manual);
  }
};

// The mini-map follows the controller's transform.
class WidgetMainPlayerServices : public IWidgetMainPlayer {
 public:
  engine::Transform* Transform() override {
    MainPlayerController* c = Controller();
    // The result is null while no controller exists, so the map has to test it on each use.
    return c ? c->myTransform.get() : nullptr;
  }
};

// Every role's vehicle mover.
class RoleMoverServices : public IRoleControl {
 public:
  // Each call builds a fresh mover bound to the given role. The shared pointer is the mover's only
  // owner at this point, so the role must keep it for as long as it needs it.
  std::shared_ptr<RoleBusMove> MakeBusMove(RoleObject& role) override { return std::make_shared<CBusMove>(role); }
};

// The vehicle tables as the roles, the scene manager and the auto-flight read them.
class VehicleTableServices : public IRoleVehicles, public IBusWayLines {
 public:
  std::shared_ptr<BusTab> GetBusTab(int32_t id) override {
    // The table may not be there yet, in which case the answer is null, as for the seats and way
    // lines below. Callers must therefore test the result before reading a row. Binding a
    // reference avoids copying the shared pointer for each lookup.
    const std::shared_ptr<BusConfig>& table = BusConfig::Instance;
    return table ? table->GetTab(id) : nullptr;
  }
  std::shared_ptr<BusSeatTab> GetSeatTab(int32_t id) override {
    const std::shared_ptr<BusSeatConfig>& table = BusSeatConfig::Instance;
    return table ? table->GetTab(id) : nullptr;
  }
  // This is the way-line lookup of the second interface, whose method is just called GetTab; the
  // vehicle rows come from GetBusTab.
  std::shared_ptr<BusWayClientTab> GetTab(int32_t id) override {
    const std::shared_ptr<BusWayClientConfig>& table = BusWayClientConfig::Instance;
    return table ? table->GetTab(id) : nullptr;
  }
};

void RegisterTypes() {
  ReflectClickData();
  ReflectQZUIInput();
  ReflectKeyboardMsg();
  ReflectJoystick();
  ReflectInputProjector();
  ReflectMainPlayerController();
  ReflectReplayControllers();
  ReflectSegChecker();
  // Only a factory is stored under the table's name; the table object is made when the factory is
  // run, not during registration. The name is the lookup key, so it has to match the one the table
  // is requested by.
  ConfigTableFactory::SetTable("MoveForceConfig", [] { return NewConfigInstance<MoveForceConfig>(); });
  ConfigTableFactory::SetTable("BusConfig", [] { return NewConfigInstance<BusConfig>(); });
  ConfigTableFactory::SetTable("BusSeatConfig", [] { return NewConfigInstance<BusSeatConfig>(); });
  ConfigTableFactory::SetTable("BusWayClientConfig", [] { return NewConfigInstance<BusWayClientConfig>(); });
}

void InstallServices(engine::Engine& engine) {
  // The ports receive plain addresses, so these objects must stay in place for as long as the
  // ports are used. They are therefore held by the engine's service store and not created as
  // locals. One object serves the two UI ports and the start-up port, since it implements all
  // three interfaces.
  ControlServices& services = engine.services.Get<ControlServices>();
  UiInputPorts::SetInput(&services);
  UiInputPorts::SetKeyboard(&services);
  KeyboardPort::SetKeyboard(&services);
  ScenePorts::SetControl(&engine.services.Get<SceneControlServices>());
  RolesPorts::SetMainPlayer(&engine.services.Get<RoleControlServices>());
  RolesPorts::SetReplay(&engine.services.Get<RoleReplayServices>());
  WalkMapPorts::SetControl(&engine.services.Get<AutoMoveControlServices>());
  WidgetsPorts::SetMainPlayer(&engine.services.Get<WidgetMainPlayerServices>());
  // The same object goes to the roles and to the walk map, so both read the vehicle tables through
  // one adapter.
  VehicleTableServices& tables = engine.services.Get<VehicleTableServices>();
  RolesPorts::SetVehicles(&tables);
  RolesPorts::SetControl(&engine.services.Get<RoleMoverServices>());
  WalkMapPorts::SetBusWays(&tables);
}

}  // namespace

const engine::Module& ControlModule() {
  // The descriptor is built on the first call and the same object is returned afterwards, so its
  // address can identify the module. Building it calls SceneModule and WidgetsModule, which makes
  // their descriptors exist first; a dependency back to this module would re-enter the
  // initialisation. The two functions are only stored here and run when the engine calls them.
  static const engine::Module m{"control", {&SceneModule(), &WidgetsModule()}, &RegisterTypes, &InstallServices};
  return m;
}
