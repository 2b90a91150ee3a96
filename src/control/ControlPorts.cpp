/*
 * Resolves each port through one struct of slots kept by the engine's services. Getters and
 * setters look that struct up on every call, so both act on whichever engine is current at that
 * moment. The default bodies of the effect port are here too, which keeps the log manager out of
 * the header.
 */
#include "control/ControlPorts.h"

#include "core/LogManager.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<IControlCamera> camera;
  engine::ServiceSlot<IBirdFlyRecorder> birdFly;
  engine::ServiceSlot<IControlSkillActions> skillActions;
  engine::ServiceSlot<IWeaponStageReplay> weaponStages;
  engine::ServiceSlot<IControlEffects> effects;
  engine::ServiceSlot<IControlGears> gears;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IControlCamera& ControlPorts::Camera() { return Ports().camera.get(); }
void ControlPorts::SetCamera(IControlCamera* s) { Ports().camera.set(s); }
IBirdFlyRecorder& ControlPorts::BirdFly() { return Ports().birdFly.get(); }
void ControlPorts::SetBirdFly(IBirdFlyRecorder* s) { Ports().birdFly.set(s); }
IWeaponStageReplay& ControlPorts::WeaponStages() { return Ports().weaponStages.get(); }
void ControlPorts::SetWeaponStages(IWeaponStageReplay* s) { Ports().weaponStages.set(s); }
IControlSkillActions& ControlPorts::SkillActions() { return Ports().skillActions.get(); }
void ControlPorts::SetSkillActions(IControlSkillActions* s) { Ports().skillActions.set(s); }
IControlEffects& ControlPorts::Effects() { return Ports().effects.get(); }
void ControlPorts::SetEffects(IControlEffects* s) { Ports().effects.set(s); }
IControlGears& ControlPorts::Gears() { return Ports().gears.get(); }
void ControlPorts::SetGears(IControlGears* s) { Ports().gears.set(s); }

// The arrival callback is dropped without being run, so a caller must not rely on it to complete
// its own state.
void IControlEffects::LoadEffect(const std::string& path, Arrived arrived) {
  (void)arrived;
  LogManager::LogError("MainPlayerController: no effect pool to play " + path);
}

// The default never delivers an effect, so there is no use to give back.
void IControlEffects::DeleteEffect(const std::string& path, engine::GameObject* instance) { (void)path, (void)instance; }
