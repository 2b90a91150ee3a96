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

std::shared_ptr<RoleBusMove> IRoleControl::MakeBusMove(RoleObject&) { return std::make_shared<RoleBusMove>(); }

engine::Component* IRoleHeadNames::Create(engine::GameObject& holder, RoleObject&) {
  PendingRolePart* part = AddPart(holder, "HeadName");
  part->Record("Create");
  return part;
}
void IRoleHeadNames::SetHideVisible(engine::Component& c, bool v) { Record(c, Flag("SetHideVisible", v)); }
void IRoleHeadNames::SetRangeVisible(engine::Component& c, bool v) { Record(c, Flag("SetRangeVisible", v)); }
void IRoleHeadNames::SetShowName(engine::Component& c, bool v) { Record(c, Flag("SetShowName", v)); }
void IRoleHeadNames::ForceSetShowName(engine::Component& c, bool v) { Record(c, Flag("ForceSetShowName", v)); }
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
  engine::ServiceSlot<IRoleVehicles> vehicles;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IRoleControl& RolesPending::Control() { return Pending().control.get(); }
void RolesPending::SetControl(IRoleControl* s) { Pending().control.set(s); }
IRoleVehicles& RolesPending::Vehicles() { return Pending().vehicles.get(); }
void RolesPending::SetVehicles(IRoleVehicles* s) { Pending().vehicles.set(s); }
