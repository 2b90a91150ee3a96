#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

#include <algorithm>

#include "core/GenericConfig.h"
#include "engine/core/Time.h"
#include "net/NetWorkManager.h"
#include "roles/RolesPorts.h"
#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"

void IRoleSettings::KeepRotation(engine::GameObject& go) {
  for (engine::GameObject* kept : rotationKept)
    if (kept == &go) return;
  rotationKept.push_back(&go);
}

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
  if (kind == Controller::MainPlayer) return AddPart(*role.gameObject(), kNames[0]);
  auto* replay = role.gameObject()->AddComponent<PendingReplayController>();
  replay->Kind = kNames[static_cast<int32_t>(kind)];
  return replay;
}
void IRoleControl::OnCannotMove(engine::Component& c) { Record(c, "OnCannotMove"); }
void IRoleControl::OnDead(engine::Component& c) { Record(c, "OnDead"); }
engine::GameObject* IRoleControl::SelectionMarkerOn(engine::Component&, uint32_t) { return nullptr; }
std::shared_ptr<RoleBusMove> IRoleControl::MakeBusMove(RoleObject&) { return std::make_shared<RoleBusMove>(); }
void IRoleControl::AddMove(engine::Component& c, engine::Vector3 pos, int32_t, double time) {
  Record(c, "AddMove");
  if (auto* replay = dynamic_cast<PendingReplayController*>(&c)) replay->Queue({pos, time, false, 0, 0, nullptr});
}
void IRoleControl::AddForceMove(engine::Component& c, engine::Vector3, int32_t, double, float, float, bool) {
  Record(c, "AddForceMove");
}
void IRoleControl::SetFlyHeight(engine::Component& c, float height) { Record(c, Number("FlyHeight", height)); }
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
  replay->Queue({engine::Vector3(pos.x, 0, pos.y), time, true, type, action, target});
}
void IRoleControl::StopTeleport(engine::Component& c) { Record(c, "StopTeleport"); }
void IRoleControl::StopMove(engine::Component& c) { Record(c, "StopMove"); }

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
  while (!queue_.empty() && now >= queue_.front().time + (queue_.front().blink ? 0.0 : delay)) {
    Entry e = std::move(queue_.front());
    queue_.pop_front();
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

std::shared_ptr<RoleActionPlayer> IRoleSkills::MakeActionPlayer(RoleObject&) {
  return std::make_shared<RoleActionPlayer>();
}
std::optional<IRoleSkills::BlinkEvent> IRoleSkills::FindBlink(int32_t action) {
  auto it = rows.find(action);
  return it == rows.end() ? std::nullopt : it->second;
}
void IRoleSkills::PlayCharge(RoleObject&, int32_t action, ChargeStage stage) {
  charges.push_back("Play(" + std::to_string(action) + "," + std::to_string(static_cast<int32_t>(stage)) + ")");
}
void IRoleSkills::StopCharge(RoleObject&, int32_t action, ChargeStage stage) {
  charges.push_back("Stop(" + std::to_string(action) + "," + std::to_string(static_cast<int32_t>(stage)) + ")");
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
engine::Vector3 IRoleHeadNames::GetRootPos(engine::Component& c) { return c.transform()->position(); }

engine::Component* IRoleMounts::AddMaster(RoleObject& master, bool isMultiPlayerRide) {
  PendingRolePart* part = AddPart(*master.gameObject(), "CMultiplayerHorse");
  part->Record(Flag("Init", isMultiPlayerRide));
  return part;
}
void IRoleMounts::GetOnHorse(engine::Component& c, RoleObject*, const std::string& bone, bool, const std::string&) {
  Record(c, "GetOnHorse(" + bone + ")");
}
void IRoleMounts::GetOffHorse(engine::Component& c, engine::Vector3, bool playanim) {
  Record(c, Flag("GetOffHorse", playanim));
}
void IRoleMounts::UpdateSeaterPosition(engine::Component&) {}
void IRoleMounts::UpdateJumpHorse(engine::Component&) {}

const PlatformSettingTab& IRoleSettings::GetCurPlatformSetting() {
  if (!read_) {
    if (auto table = GenericConfig::Find("PlatformSettingConfig"))
      if (auto row = table->GetTab(2)) {
        read_ = true;
        // Cells that are missing or do not parse read as 0, as the table's own rows do.
        if (!engine::TryParseFloat(row->Cell("AnimationCacheTime"), setting.AnimationCacheTime)) setting.AnimationCacheTime = 0;
        if (!engine::TryParseInt32(row->Cell("ModelEffectCount"), setting.ModelEffectCount)) setting.ModelEffectCount = 0;
      }
  }
  return setting;
}

namespace {

struct Slots {
  engine::ServiceSlot<IRoleControl> control;
  engine::ServiceSlot<IRoleSkills> skills;
  engine::ServiceSlot<IRolePresentation> presentation;
  engine::ServiceSlot<IRoleAutoMove> autoMove;
  engine::ServiceSlot<IRoleMounts> mounts;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IRoleControl& RolesPending::Control() { return Pending().control.get(); }
IRoleSkills& RolesPending::Skills() { return Pending().skills.get(); }
IRolePresentation& RolesPending::Presentation() { return Pending().presentation.get(); }
IRoleAutoMove& RolesPending::AutoMove() { return Pending().autoMove.get(); }
IRoleMounts& RolesPending::Mounts() { return Pending().mounts.get(); }
void RolesPending::SetControl(IRoleControl* s) { Pending().control.set(s); }
void RolesPending::SetSkills(IRoleSkills* s) { Pending().skills.set(s); }
void RolesPending::SetPresentation(IRolePresentation* s) { Pending().presentation.set(s); }
void RolesPending::SetAutoMove(IRoleAutoMove* s) { Pending().autoMove.set(s); }
void RolesPending::SetMounts(IRoleMounts* s) { Pending().mounts.set(s); }

IRoleSettings& RolesPending::Settings() {
  return engine::Services::Current().Get<engine::ServiceSlot<IRoleSettings>>().get();
}
void RolesPending::SetSettings(IRoleSettings* s) {
  engine::Services::Current().Get<engine::ServiceSlot<IRoleSettings>>().set(s);
}
