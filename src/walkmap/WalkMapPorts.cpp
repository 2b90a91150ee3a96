/*
 * Gives the walk map its five outside services through slots held per engine, and implements the
 * default auto-move control. Getters and setters all go through Ports(), so they act on whichever
 * engine is current at the call. The default control moves the role itself, by the offset the path
 * controller works out, and remembers the selection.
 */
#include "walkmap/WalkMapPorts.h"

#include "engine/core/ServiceSlot.h"
#include "engine/core/Component.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "walkmap/AutoMoveRole.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"

using engine::Vector3;

namespace {

struct Slots {
  engine::ServiceSlot<IMainPlayerLookup> mainPlayer;
  engine::ServiceSlot<IFishingDataReader> fishing;
  engine::ServiceSlot<IAutoMovePresentation> presentation;
  engine::ServiceSlot<IAutoMoveControl> control;
  engine::ServiceSlot<IBusWayLines> busWays;
};

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IMainPlayerLookup& WalkMapPorts::MainPlayer() { return Ports().mainPlayer.get(); }
void WalkMapPorts::SetMainPlayer(IMainPlayerLookup* s) { Ports().mainPlayer.set(s); }
IFishingDataReader& WalkMapPorts::FishingData() { return Ports().fishing.get(); }
void WalkMapPorts::SetFishingData(IFishingDataReader* s) { Ports().fishing.set(s); }
IAutoMovePresentation& WalkMapPorts::Presentation() { return Ports().presentation.get(); }
void WalkMapPorts::SetPresentation(IAutoMovePresentation* s) { Ports().presentation.set(s); }

IAutoMoveControl& WalkMapPorts::Control() { return Ports().control.get(); }
void WalkMapPorts::SetControl(IAutoMoveControl* s) { Ports().control.set(s); }
IBusWayLines& WalkMapPorts::BusWays() { return Ports().busWays.get(); }
void WalkMapPorts::SetBusWays(IBusWayLines* s) { Ports().busWays.set(s); }

void IAutoMoveControl::StepFrame(MainPlayerFindPathController& paths) { paths.OnUpdate(); }

void IAutoMoveControl::PressMoveWorldDir(MainPlayerFindPathController& paths, Vector3 dir) {
  // Counted before the role is checked, so presses without a living main player are recorded too.
  ++Presses;
  AutoMoveRole* role = paths.Role();
  if (!role || role->IsDeadRole()) return;
  engine::Transform* t = role->RoleComponent().transform();
  const Vector3 at = t->position();
  const Vector3 offset = paths.GetMoveOffset(dir);
  using S = MainPlayerFindPathController::FindPathType;
  const S s = paths.state();
  // In these three states the offset is added as it is, with no walk-map check; in the others Move
  // decides where the step ends, given the role's body radius.
  if (s == S::FlyFindPath || s == S::AutoFly || s == S::MoveToDestVector3Direction) t->set_position(at + offset);
  else t->set_position(BattleMapSupport::Instance()->Move(at, at + offset, role->BodyRadius()));
}

// Null when nothing is selected or the selected component is not an AutoMoveRole.
AutoMoveRole* IAutoMoveControl::SelectTarget() { return dynamic_cast<AutoMoveRole*>(Selected.get()); }

// Clearing overrides `manual`: Select(nullptr, true) leaves ManualSelect false and appends 0.
// Selecting the same target twice appends its id twice.
void IAutoMoveControl::Select(AutoMoveRole* target, bool manual) {
  Selected = target ? &target->RoleComponent() : nullptr;
  ManualSelect = target && manual;
  Selections.push_back(target ? target->ServerId() : 0);
}

