#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

#include <algorithm>
#include <utility>

#include "core/GenericConfig.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/ArgTraits.h"
#include "lua/Function.h"
#include "engine/core/Time.h"
#include "net/NetWorkManager.h"
#include "roles/RolesPorts.h"
#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "engine/text/NumberFormat.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"

int32_t PendingRolePart::Count(const std::string& call) const {
  int32_t n = 0;
  for (const std::string& c : Calls) n += c == call ? 1 : 0;
  return n;
}

int32_t PendingRolePart::IndexOf(const std::string& call) const {
  for (std::size_t i = 0; i < Calls.size(); ++i)
    if (Calls[i] == call) return static_cast<int32_t>(i);
  return -1;
}

namespace {

PendingRolePart* AddPart(engine::GameObject& go, const char* kind) {
  auto* part = go.AddComponent<PendingRolePart>();
  part->Kind = kind;
  return part;
}

void Record(engine::Component& c, std::string call) {
  if (auto* part = dynamic_cast<PendingRolePart*>(&c)) part->Record(std::move(call));
}

std::string Flag(const char* name, bool v) { return std::string(name) + (v ? "(true)" : "(false)"); }
std::string Number(const char* name, double v) {
  std::string text = std::to_string(v);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return std::string(name) + "(" + text + ")";
}

}  // namespace

engine::Component* IRoleControl::AddController(RoleObject& role, Controller kind) {
  static const char* const kNames[] = {"MainPlayerController", "PlayerController", "MonsterController"};
  auto* replay = role.gameObject()->AddComponent<PendingReplayController>();
  replay->Kind = kNames[static_cast<int32_t>(kind)];
  return replay;
}
engine::GameObject* IRoleControl::SelectionMarkerOn(engine::Component&, uint32_t) { return nullptr; }
RoleObject* IRoleControl::SelectTarget(engine::Component&) { return nullptr; }
void IRoleControl::ClearSelect(engine::Component& c) { Record(c, "Select(null)"); }
std::shared_ptr<RoleBusMove> IRoleControl::MakeBusMove(RoleObject&) { return std::make_shared<RoleBusMove>(); }
void IRoleControl::AddMove(engine::Component& c, engine::Vector3 pos, int32_t, double time) {
  Record(c, "AddMove");
  if (auto* replay = dynamic_cast<PendingReplayController*>(&c)) replay->Queue({pos, time, false, 0, 0, nullptr, {}});
}
void IRoleControl::AddForceMove(engine::Component& c, engine::Vector3, int32_t, double, float, float, bool) {
  Record(c, "AddForceMove");
}
void IRoleControl::AddTaskMove(engine::Component& c, float, float, bool) { Record(c, "AddTaskMove"); }
void IRoleControl::AddSetDir(engine::Component& c, float dir, double) { Record(c, Number("AddSetDir", dir)); }
void IRoleControl::AddBlink(RoleObject& role, engine::Vector2 pos, int32_t type, int32_t action, RoleObject* target,
                            double time) {
  engine::Component* c = role.PlayerController ? role.PlayerController.get() : role.MonsterController.get();
  auto* replay = dynamic_cast<PendingReplayController*>(c);
  if (!replay) {
    role.Teleport(pos, type, action, target);
    return;
  }
  replay->Record("AddBlink");
  replay->Queue({engine::Vector3(pos.x, 0, pos.y), time, true, type, action, target, {}});
}
namespace {

void QueueEvent(engine::Component& c, const char* name, double time, std::function<void(RoleObject&)> event) {
  Record(c, name);
  if (auto* replay = dynamic_cast<PendingReplayController*>(&c)) {
    PendingReplayController::Entry entry{engine::Vector3(0, 0, 0), time, false, 0, 0, nullptr, std::move(event)};
    replay->Queue(std::move(entry));
  }
}

}  // namespace

void IRoleControl::AddUseSkill(engine::Component& c, int32_t skill, int32_t action, int32_t type, RoleObject* target,
                               engine::Vector2 pos, bool enemy, double time) {
  engine::Ref<RoleObject> to(target);
  QueueEvent(c, "AddUseSkill", time, [=](RoleObject& role) { role.UseSkill(skill, action, type, to.get(), pos, enemy); });
}
void IRoleControl::AddUseLinkSkill(engine::Component& c, int32_t action, const std::vector<engine::Ref<RoleObject>>& target,
                                   double time) {
  QueueEvent(c, "AddUseLinkSkill", time, [=](RoleObject&) {
    for (std::size_t i = 0; i + 1 < target.size(); ++i)
      if (target[i] && target[i + 1]) target[i]->UseLinkSkill(action, target[i + 1].get());
  });
}
void IRoleControl::AddUseChainSkill(engine::Component& c, int32_t action, const std::vector<engine::Ref<RoleObject>>& target,
                                    double time) {
  QueueEvent(c, "AddUseChainSkill", time, [=](RoleObject& role) {
    if (target.size() >= 2) role.PlayChainSkill(action, target);
  });
}
void IRoleControl::AddSkillStop(engine::Component& c, int32_t action, double time) {
  QueueEvent(c, "AddSkillStop", time, [=](RoleObject& role) { role.SkillStop(action); });
}
void IRoleControl::AddFindDeadBody(engine::Component& c, RoleObject* target, double time) {
  engine::Ref<RoleObject> to(target);
  QueueEvent(c, "AddFindDeadBody", time, [=](RoleObject& role) { role.FindDeadBody(to.get()); });
}
void IRoleControl::AddGetOnBus(engine::Component& c, RoleObject* bus, int32_t seatid, bool anim, double time) {
  engine::Ref<RoleObject> vehicle(bus);
  QueueEvent(c, "AddGetOnBus", time, [=](RoleObject& role) {
    if (vehicle) role.GetOnBus(vehicle.get(), seatid, anim);
  });
}
void IRoleControl::AddGetOffBus(engine::Component& c, engine::Vector3 pos, bool anim, double time) {
  const engine::Vector3 ground = BattleMapSupport::Instance()->GetHeight(pos);
  QueueEvent(c, "AddGetOffBus", time, [=](RoleObject& role) { role.GetOffBus(ground, anim); });
}
void IRoleControl::AddAliveType(engine::Component& c, int32_t type) {
  Record(c, "AddAliveType(" + std::to_string(type) + ")");
  if (auto* replay = dynamic_cast<PendingReplayController*>(&c))
    replay->QueueNow([type](RoleObject& role) { role.SetAliveType(type); });
}
void IRoleControl::AddSpeedChange(engine::Component& c, float speed, double time) {
  QueueEvent(c, "AddSpeedChange", time, [speed](RoleObject& role) { role.OnMoveSpeedChange(speed); });
}
void IRoleControl::AddGetOnRide(engine::Component& c, RoleObject* passenger, const std::string& strBoneName, bool anim,
                                double time, const std::string& strAnimName) {
  engine::Ref<RoleObject> rider(passenger);
  QueueEvent(c, "AddGetOnRide", time, [=](RoleObject& role) {
    if (rider) role.GetOnHorse(rider.get(), strBoneName, anim, strAnimName);
  });
}
void IRoleControl::AddGetOffRide(engine::Component& c, engine::Vector3 pos, bool anim, double time) {
  QueueEvent(c, "AddGetOffRide", time, [=](RoleObject& role) { role.GetOffHorse(role.GroundAt(pos), anim); });
}
void IRoleControl::AddClientSkill(engine::Component& c, engine::Vector3, engine::Vector3, int32_t skill, int32_t type,
                                  RoleObject*, double) {
  Record(c, "AddClientSkill(" + std::to_string(skill) + "," + std::to_string(type) + ")");
}

namespace {

// Every replay controller of one engine. The first to step in a frame steps them all: each finds
// its next ground point before any role moves, because a moved role's click box makes the next
// height cast refit the physics tree, and one refit a frame is enough.
struct ReplayBatch {
  std::vector<engine::Ref<PendingReplayController>> controllers;
  std::vector<PendingReplayController::Step> steps;
  int frame = -1;
};
engine::PerEngine<ReplayBatch> replayBatch;

}  // namespace

void PendingReplayController::Awake() { replayBatch.value().controllers.push_back(this); }

void PendingReplayController::Update() {
  ReplayBatch& batch = replayBatch.value();
  const int frame = engine::Time::frameCount();
  if (batch.frame == frame) return;
  batch.frame = frame;
  std::erase_if(batch.controllers, [](const engine::Ref<PendingReplayController>& c) { return !c; });
  batch.steps.clear();
  for (const engine::Ref<PendingReplayController>& c : batch.controllers)
    if (c->isActiveAndEnabled()) c->Plan(batch.steps);
  for (const Step& step : batch.steps) {
    RoleObject* role = step.role.get();
    if (!role) continue;
    if (step.moving) role->Move(step.offset);
    else role->StopMove(true);
    role->transform()->set_position(step.next);
  }
}

void PendingReplayController::Plan(std::vector<Step>& steps) {
  auto* role = gameObject()->GetComponent<RoleObject>();
  if (!role) return;
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  const double now = net ? net->SeverTime() : 0.0;
  const double delay = RolesPorts::SceneQueries().MoveDataSpaceTime();
  for (std::vector<std::function<void(RoleObject&)>> due = std::exchange(untimed_, {}); auto& event : due) {
    ++SkillEventsApplied;
    event(*role);
  }
  while (!queue_.empty() && now >= queue_.front().time + (queue_.front().blink ? 0.0 : delay)) {
    Entry e = std::move(queue_.front());
    queue_.pop_front();
    if (e.event) {
      ++SkillEventsApplied;
      e.event(*role);
      continue;
    }
    if (e.blink) {
      ++BlinksApplied;
      walkTo_.reset();
      role->Teleport(engine::Vector2(e.pos.x, e.pos.z), e.type, e.action, e.target.get());
      continue;
    }
    ++MovesApplied;
    LargestLag = std::max(LargestLag, now - (e.time + delay));
    walkTo_ = e.pos;
  }
  if (!walkTo_ || role->IsTeleport()) return;
  const engine::Vector3 here = role->transform()->position();
  engine::Vector3 offset = *walkTo_ - here;
  offset.y = 0;
  const float distance = offset.magnitude();
  const float step = role->MoveSpeed() * engine::Time::deltaTime();
  engine::Vector3 next = *walkTo_;
  const bool moving = distance > step && distance > 0;
  if (moving) next = here + offset * (step / distance);
  else walkTo_.reset();
  steps.push_back({role, role->GroundAt(next), offset, moving});
}

void IRoleSkills::ShowRoleRing(RoleObject& role, float radius, float, const std::string& mat, float time) {
  rings.push_back(std::to_string(role.UserId) + ":" + engine::FormatGeneral(radius) + ":" + mat + ":" +
                  engine::FormatGeneral(time));
}
engine::Component* IRoleHeadNames::Create(engine::GameObject& holder, RoleObject&) {
  PendingRolePart* part = AddPart(holder, "HeadName");
  part->Record("Create");
  return part;
}
void IRoleHeadNames::SetHideVisible(engine::Component& c, bool v) { Record(c, Flag("SetHideVisible", v)); }
void IRoleHeadNames::SetRangeVisible(engine::Component& c, bool v) { Record(c, Flag("SetRangeVisible", v)); }
void IRoleHeadNames::SetShowName(engine::Component& c, bool v) { Record(c, Flag("SetShowName", v)); }
void IRoleHeadNames::SetShowNameText(engine::Component& c, bool v) { Record(c, Flag("SetShowNameText", v)); }
void IRoleHeadNames::SetShowGatherFlag(engine::Component& c, int32_t kind) { Record(c, Number("SetShowGatherFlag", kind)); }
void IRoleHeadNames::SetTimer(engine::Component& c, float seconds) { Record(c, Number("SetTimer", seconds)); }
void IRoleHeadNames::SetShowCampFlag(engine::Component& c, int32_t side) { Record(c, Number("SetShowCampFlag", side)); }
void IRoleHeadNames::SetTitle(engine::Component& c, const std::string& path, const std::string& text, int32_t style,
                              bool force) {
  Record(c, "SetTitle(" + path + "," + text + "," + std::to_string(style) + "," + (force ? "true" : "false") + ")");
}
void IRoleHeadNames::SetTeamMark(engine::Component& c, const std::string& path) { Record(c, "SetTeamMark(" + path + ")"); }
void IRoleHeadNames::SetQuestState(engine::Component& c) { Record(c, "SetQuestState"); }
void IRoleHeadNames::ShowBubbleTextEmotion(engine::Component& c, const std::string& text, float seconds) {
  Record(c, "ShowBubbleTextEmotion(" + text + "," + engine::FormatGeneral(seconds) + ")");
}
engine::Vector3 IRoleHeadNames::GetRootPos(engine::Component& c) { return c.transform()->position(); }

namespace {

bool CellBool(std::string_view cell) { return cell == "1" || engine::ToLowerInvariant(cell) == "true"; }
float CellFloat(std::string_view cell) {
  float v = 0;
  return engine::TryParseFloat(cell, v) ? v : 0;
}

}  // namespace

std::shared_ptr<PendingBusTab> IRoleVehicles::GetBusTab(int32_t id) {
  if (auto it = types.find(id); it != types.end()) return it->second;
  auto table = GenericConfig::Find("BusConfig");
  std::shared_ptr<GenericTab> row = table ? table->GetTab(id) : nullptr;
  if (!row) return nullptr;
  auto tab = std::make_shared<PendingBusTab>();
  tab->Id = id;
  uint8_t mode = 0;
  if (engine::TryParseByte(row->Cell("control_type"), mode)) tab->BusMode = mode;
  tab->IsQueue = CellBool(row->Cell("is_queue"));
  types[id] = tab;
  return tab;
}

std::shared_ptr<PendingBusSeatTab> IRoleVehicles::GetSeatTab(int32_t id) {
  if (auto it = seats.find(id); it != seats.end()) return it->second;
  auto table = GenericConfig::Find("BusSeatConfig");
  std::shared_ptr<GenericTab> row = table ? table->GetTab(id) : nullptr;
  if (!row) return nullptr;
  auto tab = std::make_shared<PendingBusSeatTab>();
  tab->Id = id;
  int32_t camera = 0;
  if (engine::TryParseInt32(row->Cell("camera_type"), camera) && camera >= 0 && camera <= 2)
    tab->ViewType = static_cast<PendingBusSeatTab::CameraType>(camera);
  tab->BombRadius = CellFloat(row->Cell("bomb_radius"));
  tab->BombRange = CellFloat(row->Cell("bomb_range"));
  tab->YawMax = CellFloat(row->Cell("camera_yaw"));
  tab->PitchMax = CellFloat(row->Cell("camera_pitch"));
  tab->CameraBone = row->Cell("camera_bone");
  tab->SeatBone = row->Cell("seat_bone");
  tab->Anim = row->Cell("anim");
  tab->CameraModel = row->Cell("camera_model");
  const std::vector<std::string> at = engine::Split(row->Cell("camera_model_position"), '|', false);
  if (at.size() >= 3) tab->CameraModelPosition = engine::Vector3(CellFloat(at[0]), CellFloat(at[1]), CellFloat(at[2]));
  tab->IsPlayJumpAnimation = !CellBool(row->Cell("is_getonbus_soon"));
  seats[id] = tab;
  return tab;
}

namespace {

struct Slots {
  engine::ServiceSlot<IRoleControl> control;
  engine::ServiceSlot<IRoleSkills> skills;
  engine::ServiceSlot<IRoleVehicles> vehicles;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IRoleControl& RolesPending::Control() { return Pending().control.get(); }
IRoleSkills& RolesPending::Skills() { return Pending().skills.get(); }
void RolesPending::SetControl(IRoleControl* s) { Pending().control.set(s); }
void RolesPending::SetSkills(IRoleSkills* s) { Pending().skills.set(s); }
IRoleVehicles& RolesPending::Vehicles() { return Pending().vehicles.get(); }
void RolesPending::SetVehicles(IRoleVehicles* s) { Pending().vehicles.set(s); }
