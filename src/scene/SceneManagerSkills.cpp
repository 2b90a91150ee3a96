// The scene manager's server skill events: each looks its roles up in the registries, chooses the
// presentation timing of every role involved, shows the ground warnings of dangerous skills,
// decides whether a hit shows at once or waits for the server clock, and hands the event to the
// role. The server's parallel arrays are read only where every array has an entry.

#include <algorithm>
#include <string>
#include <vector>

#include "core/LogManager.h"
#include "roles/MonsterTab.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "roles/SkillTab.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"
#include "scene/ScenePorts.h"
#include "walkmap/BattleMapSupport.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Presentation timings (`SkillActionEventTime`) by cast type: cast, use, delay.
constexpr int32_t kSkillCast = 1, kSkillUse = 2, kSkillCastTarget = 8, kSkillUseTarget = 9, kSkillDelay = 11,
                  kSkillDelayTarget = 12;
// No ground warning shows for this long or less.
constexpr float kLeastWarningTime = 0.01f;
// Decides how a skill row's RangeParam is read. Any other value draws no warning.
enum RangeType : int32_t { Ring = 1, Sector = 2, Rect = 3 };

// Height is dropped and world z becomes the 2D y, the same layout as the x and y arrays of the
// skill events.
Vector2 Ground(const RoleObject& ro) {
  const Vector3 p = ro.transform()->position();
  return Vector2(p.x, p.z);
}

// Unit vector from one point to the other. Coinciding points give the zero vector instead of a
// division by zero, so callers must accept a direction without length.
Vector2 Towards(Vector2 from, Vector2 to) {
  const Vector2 d = to - from;
  const float length = d.magnitude();
  return length > 0 ? d / length : Vector2(0, 0);
}

}  // namespace

// The set insert succeeds only the first time a skill id comes in, so each skill is logged once,
// with whichever shortage is met first. Later shortages of the same skill, even of another kind,
// stay silent.
void SceneManager::ReportShortSkill(int32_t skill, const char* what) {
  if (reportedShortSkills_.insert(skill).second)
    LogManager::LogError("skill " + std::to_string(skill) + ": " + what + "; the entries without a partner are skipped");
}

// Keeps the order of the ids and drops those without a registered role as well as repeats. For
// example, ids 7, 9, 7 with 9 unregistered give a list holding only role 7. The result may be
// empty.
std::vector<RoleObject*> SceneManager::RegisteredOnce(const std::vector<uint32_t>& ids) const {
  std::vector<RoleObject*> roles;
  for (uint32_t id : ids)
    if (RoleObject* ro = Live(allRole, id); ro && std::find(roles.begin(), roles.end(), ro) == roles.end()) roles.push_back(ro);
  return roles;
}

// Draws one warning shape for an attacker standing at `from` and a point aimed at `to`. Callers
// check WarningTime first; this method checks only the shape and its sizes.
void SceneManager::ShowSkillWarning(const SkillTab& skill, int32_t skillId, Vector2 from, Vector2 to) {
  const std::vector<float> none;
  const std::vector<float>& p = skill.RangeParam ? *skill.RangeParam : none;
  ISceneSkillWarnings& warnings = ScenePorts::SkillWarnings();
  // Ring and Sector read p[0] and p[1], Rect also reads p[2]. Zero marks an unknown shape, which
  // leaves quietly, while a known shape with too few sizes is reported.
  const std::size_t needed = skill.RangeType == Ring || skill.RangeType == Sector ? 2 : skill.RangeType == Rect ? 3 : 0;
  if (needed == 0) return;
  if (p.size() < needed) {
    ReportShortSkill(skillId, "its range has too few sizes for its shape");
    return;
  }
  const Vector2 dir = Towards(from, to);
  switch (skill.RangeType) {
    case Ring:
      // The ring lies around the target point, whereas the sector and the rectangle start from the
      // attacker and use `dir`.
      warnings.ShowRing(to, p[1], p[0], skill.WarningMat, skill.WarningTime);
      break;
    case Sector:
      warnings.ShowSector(from, dir, p[1], 0, p[0], skill.WarningMat, skill.WarningTime);
      break;
    case Rect:
      // The centre is moved forward by half of p[0] plus the gap p[2]. With p = {10, 4, 1} it lies
      // 10 * 0.5 + 1 = 6 units from `from`, so a shape 10 long begins 1 unit ahead of the
      // attacker.
      warnings.ShowRect(from + dir * (p[0] * 0.5f + p[2]), dir, p[1], p[0], skill.WarningMat, skill.WarningTime);
      break;
    default:
      break;
  }
}

// Runs in three steps: the attacker's own presentation, one presentation per target that has a
// point, then the ground warnings for those same points. Without a target list only the first step
// happens.
void SceneManager::OnUseSkill(uint32_t id, const std::optional<std::vector<uint32_t>>& target, const std::vector<float>& x,
                              const std::vector<float>& y, int32_t skill, int32_t action, int32_t casttype, bool enemy,
                              double time) {
  RoleObject* attacker = Live(allRole, id);
  if (!attacker) return;
  // Cast type 1 gives timings 2 and 9, type 2 gives 11 and 12, and any other value falls back to 1
  // and 8.
  const int32_t own = casttype == 1 ? kSkillUse : casttype == 2 ? kSkillDelay : kSkillCast;
  const int32_t onTarget = casttype == 1 ? kSkillUseTarget : casttype == 2 ? kSkillDelayTarget : kSkillCastTarget;
  const Vector2 from = Ground(*attacker);
  attacker->OnUseSkill(skill, action, own, attacker, from, enemy, time);
  if (!target) return;
  std::vector<std::size_t> paired;
  for (std::size_t i = 0; i < target->size(); ++i) {
    if (i >= x.size() || i >= y.size()) {
      ReportShortSkill(skill, "fewer points than targets");
      continue;
    }
    // Remembers the indexes that have both coordinates, so the warning loop below can read x and y
    // without checking again.
    paired.push_back(i);
    // A target that is not registered is still passed on as null, because the point alone places
    // the presentation.
    attacker->OnUseSkill(skill, action, onTarget, Live(allRole, (*target)[i]), Vector2(x[i], y[i]), enemy, time);
  }
  const std::shared_ptr<SkillTab> row = RolesPorts::SkillRows().GetSkillTab(skill);
  // Written as a negated "greater than", so a time of exactly 0.01 and a NaN both end here.
  if (!row || !(row->WarningTime > kLeastWarningTime)) return;
  // Only two pairings warn: cast type 1 with FireType 1, and cast type 0 with FireType 3. Cast
  // type 2 never does.
  const bool warns = (casttype == 1 && row->FireType == 1) || (casttype == 0 && row->FireType == 3);
  if (!warns) return;
  for (std::size_t i : paired) ShowSkillWarning(*row, skill, from, Vector2(x[i], y[i]));
}

void SceneManager::OnSkillStop(uint32_t id, int32_t action, double time) {
  if (RoleObject* ro = Live(allRole, id)) ro->OnSkillStop(action, time);
}

// Handles two kinds of aim in turn: registered roles first, with a zero point, then bare ground
// points, with a null role. Either list may be empty.
void SceneManager::OnSkillChannel(uint32_t id, const std::optional<std::vector<uint32_t>>& target, int32_t skill,
                                  int32_t action, const std::vector<float>& x, const std::vector<float>& y) {
  RoleObject* attacker = Live(allRole, id);
  if (!target || !attacker) return;
  for (uint32_t t : *target)
    if (RoleObject* ro = Live(allRole, t)) attacker->OnSkillChannel(ro, action, Vector3(0, 0, 0));
  if (y.size() < x.size()) ReportShortSkill(skill, "fewer y than x in its channel points");
  // Points are paired up to the shorter array: three x and two y give two points.
  const std::size_t points = std::min(x.size(), y.size());
  const auto& map = BattleMapSupport::Instance();
  for (std::size_t i = 0; i < points; ++i)
    attacker->OnSkillChannel(nullptr, action, map ? map->GetHeightLowest(Vector2(x[i], y[i])) : Vector3(x[i], 0, y[i]));
  // Unlike OnUseSkill, no cast type or FireType is asked for here; a long enough WarningTime is
  // sufficient.
  const std::shared_ptr<SkillTab> row = RolesPorts::SkillRows().GetSkillTab(skill);
  if (!row || !(row->WarningTime > kLeastWarningTime)) return;
  const Vector2 from = Ground(*attacker);
  for (std::size_t i = 0; i < points; ++i) ShowSkillWarning(*row, skill, from, Vector2(x[i], y[i]));
}

// Settles each target on its own: one without a full set of values or without a registered role is
// skipped, and the loop goes on with the next.
void SceneManager::OnSkillHit(uint32_t id, int32_t skill, int32_t action, const std::vector<uint32_t>& damageSrcIds,
                              const std::optional<std::vector<uint32_t>>& target, const std::vector<int32_t>& srctype,
                              const std::vector<int32_t>& destype, const std::vector<int32_t>& param, double time,
                              bool forceShow) {
  RoleObject* attacker = Live(allRole, id);
  if (!target || !attacker) return;
  const std::shared_ptr<SkillTab> row = RolesPorts::SkillRows().GetSkillTab(skill);
  // A skill without a row counts as not showing its hurt, but the other conditions for `show` can
  // still hold.
  const bool showHurt = row && row->IsShowHurt;
  for (std::size_t i = 0; i < target->size(); ++i) {
    if (i >= damageSrcIds.size() || i >= srctype.size() || i >= destype.size() || i >= param.size()) {
      ReportShortSkill(skill, "fewer hit values than targets");
      continue;
    }
    const uint32_t targetId = (*target)[i];
    RoleObject* hit = Live(allRole, targetId);
    if (!hit) continue;
    const bool show = IsMainPlayer(attacker) || IsMainPlayer(hit) || showHurt || forceShow;
    // Damage is handed over at once for every hit, even when the attacker's hit presentation is
    // queued further down.
    OnDamage(id, targetId, damageSrcIds[i], action, param[i], srctype[i], destype[i], show);
    // Only a negative value is harmful. A param of -30 sets the battle flags when shown; 0 or 30
    // does not.
    const bool harmful = param[i] < 0;
    if (show) {
      if (harmful) {
        if (!attacker->IsMainPlayer) attacker->InBattleWithMainPlayer = true;
        if (!hit->IsMainPlayer) hit->InBattleWithMainPlayer = true;
      }
      if (hit->monsterTab && hit->monsterTab->HitShowName && hit->HeadNameObj) ScenePorts::Hud().ShowHitName(hit->HeadNameObj.get());
    }
    // The main player, or an attacker for whom IsSameBus holds, reacts immediately. Other hits are
    // queued together with the server time and the flags already worked out here.
    if (attacker->IsMainPlayer || attacker->IsSameBus()) attacker->OnSkillHit(hit, action, harmful, srctype[i] == 0);
    else skillHitActionList.push_back({attacker, hit, action, harmful, srctype[i] == 0, time});
  }
}

// Picks between two routes on the target. The attacker is passed on by id only, so it need not be
// registered.
void SceneManager::OnDamage(uint32_t att, uint32_t targetid, uint32_t srcid, int32_t action, int32_t damage,
                            int32_t srctype, int32_t destype, bool show) {
  RoleObject* target = Live(allRole, targetid);
  if (!target) return;
  const std::shared_ptr<const RoleActionRow> row = RolesPorts::SkillActions().GetActionTab(action);
  // AddDamage needs an action row with ShowDamage set. If ShowDelayDamage is set too, srctype must
  // be below 1: srctype 0 then takes AddDamage and srctype 1 takes SendDamage.
  if (row && row->ShowDamage && (srctype < 1 || !row->ShowDelayDamage))
    target->AddDamage(att, srcid, row->ID, damage, srctype, destype, show);
  else
    target->SendDamage(att, srcid, damage, srctype, destype, show);
}

void SceneManager::OnSkillLink(uint32_t id, const std::vector<uint32_t>& target, int32_t action, double time) {
  if (RoleObject* ro = Live(allRole, id)) ro->OnUseLinkSkill(action, RegisteredOnce(target), time);
}

void SceneManager::OnSkillChain(uint32_t att_role_id, const std::vector<uint32_t>& target, int32_t action,
                                double skillUseTime) {
  if (RoleObject* ro = Live(allRole, att_role_id)) ro->OnUseChainSkill(action, RegisteredOnce(target), skillUseTime);
}

// Links neighbours in the list: roles A, B, C give A to B and B to C. If B is not registered both
// links are lost, and A is not joined to C instead. Writing `i + 1 < size` keeps an empty list
// from wrapping below zero.
void SceneManager::OnBuffLink(const std::vector<uint32_t>& role, uint32_t buff, uint32_t index, bool add) {
  for (std::size_t i = 0; i + 1 < role.size(); ++i) {
    RoleObject* from = Live(allRole, role[i]);
    RoleObject* to = Live(allRole, role[i + 1]);
    if (from && to) from->BuffLink(to, buff, index, add);
  }
}

// Both ends must be registered, for removing a link as well as for adding one.
void SceneManager::LinkEffect(uint32_t srcID, uint32_t destID, int32_t actionID, bool add) {
  RoleObject* src = Live(allRole, srcID);
  RoleObject* dest = Live(allRole, destID);
  if (src && dest) src->LinkEffect(dest, actionID, add);
}

void SceneManager::OnFindDeadBody(uint32_t id, uint32_t target, double time) {
  RoleObject* ro = Live(allRole, id);
  RoleObject* body = Live(allRole, target);
  if (ro && body) ro->OnFindDeadBody(body, time);
}

// Looks only among the monsters, so an id found solely in another registry has no effect.
void SceneManager::OnStateAnimChange(uint32_t id, int32_t anim, bool create) {
  if (RoleObject* ro = Live(allMonsters, id)) ro->OnStateAnim(anim, create);
}
