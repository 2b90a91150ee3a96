/*
 * Supplies the default head display by adding a recording component to the holder object and
 * turning each later call into one line of text on it. Create hands that component back as a plain
 * engine component, so the setters find the recorder again through a checked cast. The texts have
 * fixed forms because Count and IndexOf search them by exact match. The root position is read live
 * from the component's transform instead of being recorded, and no energy bar is offered.
 */
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"

#include <algorithm>
#include <utility>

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
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"

// Compares the whole text, arguments included: after SetShowName(true) twice and
// SetShowName(false) once, "SetShowName(true)" counts 2 and plain "SetShowName" counts 0.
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

// A component of another kind makes the cast null, and the call is dropped without a report.
void Record(engine::Component& c, std::string call) {
  if (auto* part = dynamic_cast<PendingRolePart*>(&c)) part->Record(std::move(call));
}

std::string Flag(const char* name, bool v) { return std::string(name) + (v ? "(true)" : "(false)"); }
// std::to_string writes six decimals, so trailing zeros go first and then a bare point: 2.5 runs
// from "2.500000" to "2.5", and 10 from "10.000000" through "10." to "10". The point stops the
// stripping, which keeps the zeros of whole numbers.
std::string Number(const char* name, double v) {
  std::string text = std::to_string(v);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return std::string(name) + "(" + text + ")";
}

}  // namespace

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
// The four arguments are joined by commas without escaping, so an expected text must repeat them
// exactly, as in "SetTitle(a.png,Hero,2,true)".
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
engine::Transform* IRoleHeadNames::DkEnergyObj(engine::Component&) { return nullptr; }
