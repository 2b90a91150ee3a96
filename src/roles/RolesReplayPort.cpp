// The default of the replay port: a recording part per controller and no replay.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/text/NumberFormat.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

namespace {

// The pointer form of dynamic_cast gives null for a component of another type, so a call on
// anything but a PendingRolePart is dropped without an error.
void Record(engine::Component& c, std::string call) {
  if (auto* part = dynamic_cast<PendingRolePart*>(&c)) part->Record(std::move(call));
}

}  // namespace

// The part goes on the role's own game object and is returned as a plain Component. The Add calls
// below take that base type, and Record casts it back.
engine::Component* IRoleReplay::AddController(RoleObject& role, Controller kind) {
  auto* part = role.gameObject()->AddComponent<PendingRolePart>();
  // Any kind other than Player is labelled "MonsterController".
  part->Kind = kind == Controller::Player ? "PlayerController" : "MonsterController";
  return part;
}
void IRoleReplay::AddMove(engine::Component& c, engine::Vector3, int32_t, double) { Record(c, "AddMove"); }
void IRoleReplay::AddForceMove(engine::Component& c, engine::Vector3, int32_t, double, float, float, bool) {
  Record(c, "AddForceMove");
}
// Recorded under the same text as AddMove, so a reader of the record can't tell the two apart by
// name.
void IRoleReplay::AddMonsterMove(engine::Component& c, engine::Vector2, double) { Record(c, "AddMove"); }
void IRoleReplay::AddTaskMove(engine::Component& c, float, float, bool) { Record(c, "AddTaskMove"); }
void IRoleReplay::AddSetDir(engine::Component& c, float dir, double) {
  Record(c, "AddSetDir(" + engine::FormatGeneral(dir) + ")");
}
// This takes the role and not a component, so it picks the controller itself, with
// PlayerController winning over MonsterController. A role with neither, or whose controller is not
// a recording part, is teleported at once instead of being recorded.
void IRoleReplay::AddBlink(RoleObject& role, engine::Vector2 pos, int32_t type, int32_t action, RoleObject* target,
                           double) {
  engine::Component* c = role.PlayerController ? role.PlayerController.get() : role.MonsterController.get();
  // dynamic_cast of a null pointer gives null, so a role without a controller needs no check of
  // its own to reach the Teleport branch.
  if (auto* part = dynamic_cast<PendingRolePart*>(c)) part->Record("AddBlink");
  else role.Teleport(pos, type, action, target);
}
void IRoleReplay::AddUseSkill(engine::Component& c, int32_t, int32_t, int32_t, RoleObject*, engine::Vector2, bool,
                              double) {
  Record(c, "AddUseSkill");
}
void IRoleReplay::AddUseLinkSkill(engine::Component& c, int32_t, const std::vector<engine::Ref<RoleObject>>&, double) {
  Record(c, "AddUseLinkSkill");
}
void IRoleReplay::AddUseChainSkill(engine::Component& c, int32_t, const std::vector<engine::Ref<RoleObject>>&, double) {
  Record(c, "AddUseChainSkill");
}
void IRoleReplay::AddSkillStop(engine::Component& c, int32_t, double) { Record(c, "AddSkillStop"); }
void IRoleReplay::AddFindDeadBody(engine::Component& c, RoleObject*, double) { Record(c, "AddFindDeadBody"); }
void IRoleReplay::AddGetOnBus(engine::Component& c, RoleObject*, int32_t, bool, double) { Record(c, "AddGetOnBus"); }
void IRoleReplay::AddGetOffBus(engine::Component& c, engine::Vector3, bool, double) { Record(c, "AddGetOffBus"); }
void IRoleReplay::AddAliveType(engine::Component& c, int32_t type) {
  // The value is part of the recorded text: type 2 gives "AddAliveType(2)".
  Record(c, "AddAliveType(" + std::to_string(type) + ")");
}
void IRoleReplay::AddSpeedChange(engine::Component& c, float, double) { Record(c, "AddSpeedChange"); }
void IRoleReplay::AddGetOnRide(engine::Component& c, RoleObject*, const std::string&, bool, double, const std::string&) {
  Record(c, "AddGetOnRide");
}
void IRoleReplay::AddGetOffRide(engine::Component& c, engine::Vector3, bool, double) { Record(c, "AddGetOffRide"); }
void IRoleReplay::AddClientSkill(engine::Component& c, engine::Vector3, engine::Vector3, int32_t skill, int32_t type,
                                 RoleObject*, double) {
  // Only the two numbers are kept: skill 7 with type 1 gives "AddClientSkill(7,1)".
  Record(c, "AddClientSkill(" + std::to_string(skill) + "," + std::to_string(type) + ")");
}

// The slot is looked up again at each call and nothing is cached, so a replay put in by SetReplay
// is what the next call uses.
IRoleReplay& RolesPorts::Replay() { return engine::Services::Current().Get<engine::ServiceSlot<IRoleReplay>>().get(); }
void RolesPorts::SetReplay(IRoleReplay* s) { engine::Services::Current().Get<engine::ServiceSlot<IRoleReplay>>().set(s); }
