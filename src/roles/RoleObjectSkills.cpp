// The scene role's combat: skill uses, links, chains, channel ticks, hits and cancels on the
// server's clock, played through the role's skill-action player; damage numbers that wait for
// their hit and are reported to the scripts once; buffs with their actions, rings and links.

#include <algorithm>
#include <string>
#include <vector>

#include "animation/AnimationControllerBase.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "net/NetWorkManager.h"
#include "roles/BaseObjectTab.h"
#include "roles/BuffConfig.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/RolesPorts.h"
#include "walkmap/BattleMapSupport.h"

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

namespace {

// Skill timings (`SkillActionEventTime`).
constexpr int32_t kSkillCast = 1, kSkillChannel = 3, kSkillHit = 4, kBuffBegin = 6, kBuffEnd = 7,
                  kSkillCastTarget = 8, kSkillUseTarget = 9, kBuffLink = 10, kSkillChannelUse = 20, kSkillLink = 22,
                  kBuffBeginEx = 26, kSkillChain = 27;
// Buff 2000 speeds a player's move clips up while it lasts.
constexpr int32_t kFastSpeedBuff = 2000;
// A hit reaction is always played for this kind of result, and never for a negative amount from
// this source type.
constexpr int32_t kAlwaysHitDestype = 7, kNoHitSrctype = 2;

float Now() { return engine::Time::time(); }

// Without a network manager the server clock reads 0.
double ServerNow() {
  const std::shared_ptr<NetWorkManager>& net = NetWorkManager::Instance();
  return net ? net->SeverTime() : 0.0;
}

std::shared_ptr<const RoleActionRow> ActionRow(int32_t action) { return RolesPorts::SkillActions().GetActionTab(action); }

// References replace the plain pointers because a chain or a queued event can outlast the roles it
// names.
std::vector<engine::Ref<RoleObject>> Refs(const std::vector<RoleObject*>& roles) { return {roles.begin(), roles.end()}; }

// Drops the height, so a facing built from the result turns the role without tilting it.
Vector3 Flat(Vector3 v) { return Vector3(v.x, 0, v.z); }

std::shared_ptr<BuffTab> BuffRow(int32_t id) {
  const std::shared_ptr<BuffConfig>& table = BuffConfig::Instance.value();
  return table ? table->GetTab(id) : nullptr;
}

}  // namespace

// Tells whether a server event is due. The main player's events always are; for others the server
// clock must have passed the event time plus the movement delay. With a delay of 0.2, an event
// stamped 100.0 plays once the clock is beyond 100.2.
bool RoleObject::PlaysServerEventNow(double time) const {
  if (IsMainPlayer) return true;
  return ServerNow() > time + RolesPorts::SceneQueries().MoveDataSpaceTime();
}

// The replay queue belongs to the controller, which differs for players and monsters. The result
// is null when the role has none, and callers must check for that.
engine::Component* RoleObject::ReplayController() const {
  return IsPlayer ? PlayerController.get() : MonsterController.get();
}

// --- Skill uses ------------------------------------------------------------------------------

void RoleObject::OnUseSkill(int32_t skill, int32_t action, int32_t type, RoleObject* target, Vector2 pos, bool enemy,
                            double time) {
  // An early event is queued on the controller; without one there is nowhere to wait, so it plays
  // at once.
  engine::Component* replay = ReplayController();
  if (PlaysServerEventNow(time) || !replay) UseSkill(skill, action, type, target, pos, enemy);
  else RolesPorts::Replay().AddUseSkill(*replay, skill, action, type, target, pos, enemy, time);
}

void RoleObject::FaceSkillDirection(Vector3 dir, bool throughDriver) {
  dir = Flat(dir);
  // Directions no longer than 0.01 are ignored, since they give no usable facing. A role without a
  // table row does not turn either.
  if (!(dir.sqrMagnitude() > 0.0001f) || !RoleTab || RoleTab->NoRotation) return;
  const Quaternion facing = Quaternion::LookRotation(dir);
  m_TargetRotation = facing;
  // On a vehicle the driving role gets the target rotation and this role's transform is left
  // alone; otherwise the transform turns at once.
  if (RoleObject* driver = throughDriver ? BusController.get() : nullptr) driver->m_TargetRotation = facing;
  else transform()->set_rotation(facing);
}

// Turns the role as the skill row asks, updates the cast state and then plays the action. The
// action comes last so that it starts with the new facing and a reset channel count.
void RoleObject::UseSkill(int32_t skill, int32_t action, int32_t type, RoleObject* target, Vector2 pos, bool enemy) {
  const std::shared_ptr<SkillTab> row = RolesPorts::SkillRows().GetSkillTab(skill);
  if (!row) return;
  // Each use drops the old lock; only a cast at another role sets a new one below.
  CastLockTarget = nullptr;
  const bool targeted = type == kSkillCastTarget || type == kSkillUseTarget;
  const int32_t kind = row->TargetType;
  if (target && target != this) {
    if (row->RotationToTarget && targeted && (kind == 1 || kind == 3 || kind == 4)) {
      FaceSkillDirection(target->transform()->position() - transform()->position(), true);
      UseSkillLockTime = Now();
    }
    if (kind == 4 && IsPlayer)
      if (AnimationControllerBase* controller = AnimController()) controller->UseLockSkill(target);
    if (type == kSkillCastTarget) CastLockTarget = target;
  }
  // These kinds aim at a point on the ground: `pos` holds world x and z, so pos.y becomes z. Kind
  // 6 does so only for the two targeted timings, and rows with a MoveType above 9 never do. This
  // runs after the turn to the target, so it has the last word if both apply.
  if (row->MoveType <= 9 && (kind == 9 || kind == 10 || (kind == 6 && targeted))) {
    FaceSkillDirection(Vector3(pos.x, 0, pos.y) - transform()->position(), false);
    UseSkillLockTime = Now();
  }
  // A new cast restarts the channel count, so its first tick plays with index 0.
  if (type == kSkillCast) {
    IsCast = true;
    ChannelIndex = 0;
  }
  const std::shared_ptr<const RoleActionRow> tab = ActionRow(action);
  // The facing, lock and cast flags above are kept even when there is no action to play.
  if (!tab || !ActionPlayer) return;
  Vector3 at(pos.x, 0, pos.y);
  // The server sends no height, so the map supplies it; without a map the point stays at height 0.
  if (const auto& map = BattleMapSupport::Instance()) at = map->GetHeight(at);
  ActionPlayer->PlayAction(tab, type, target, at, 0, 0, enemy, std::nullopt);
}

void RoleObject::OnUseLinkSkill(int32_t action, const std::vector<RoleObject*>& target, double time) {
  engine::Component* replay = ReplayController();
  if (!PlaysServerEventNow(time) && replay) {
    RolesPorts::Replay().AddUseLinkSkill(*replay, action, Refs(target), time);
    return;
  }
  // Links each role to the next: A, B, C gives A to B and B to C. Writing `i + 1 < size` keeps an
  // empty list from wrapping the unsigned size.
  for (std::size_t i = 0; i + 1 < target.size(); ++i)
    if (target[i]) target[i]->UseLinkSkill(action, target[i + 1]);
}

void RoleObject::UseLinkSkill(int32_t action, RoleObject* target) {
  if (const std::shared_ptr<const RoleActionRow> tab = ActionRow(action); tab && ActionPlayer)
    ActionPlayer->PlayAction(tab, kSkillLink, target, Vector3(0, 0, 0));
}

// `damageTime` carries the flight time for this one play.
void RoleObject::UseChainSkill(int32_t action, RoleObject* target, std::optional<float> damageTime) {
  if (const std::shared_ptr<const RoleActionRow> tab = ActionRow(action); tab && ActionPlayer)
    ActionPlayer->PlayAction(tab, kSkillChain, target, Vector3(0, 0, 0), 0, 0, true, damageTime);
}

// --- Chains ----------------------------------------------------------------------------------

void RoleObject::OnUseChainSkill(int32_t action, const std::vector<RoleObject*>& target, double skillUseTime) {
  StartChain(action, Refs(target), skillUseTime, true);
}

void RoleObject::PlayChainSkill(int32_t action, const std::vector<engine::Ref<RoleObject>>& target) {
  StartChain(action, target, 0, false);
}

void RoleObject::StartChain(int32_t action, std::vector<engine::Ref<RoleObject>> targets, double skillUseTime, bool timed) {
  // A role runs one chain at a time, so a new one cuts off the jumps the old one still had to
  // make.
  StopChain();
  chainRoutine_ = StartCoroutine(ChainSkillRoutine(action, std::move(targets), skillUseTime, timed));
}

void RoleObject::StopChain() {
  if (chainRoutine_) StopCoroutine(chainRoutine_);
  chainRoutine_ = {};
}

// Each jump's flight time is passed to that one play: the shared action row is never changed,
// so another chain of the same action or a later plain use keeps the row's own timing.
engine::Routine RoleObject::ChainSkillRoutine(int32_t action, std::vector<engine::Ref<RoleObject>> targets,
                                              double skillUseTime, bool timed) {
  // PlayChainSkill passes `timed` as false, so a chain started through it skips this check and
  // cannot be queued again.
  if (timed && !PlaysServerEventNow(skillUseTime))
    if (engine::Component* replay = ReplayController()) {
      RolesPorts::Replay().AddUseChainSkill(*replay, action, targets, skillUseTime);
      co_return;
    }
  const std::shared_ptr<const RoleActionRow> tab = ActionRow(action);
  if (!tab) co_return;
  const float speed = tab->GetFireBallMoveSpeed();
  // A row whose projectile does not move reaches its target at once.
  auto flight = [speed](RoleObject& from, RoleObject& to) {
    // A distance of 12 at speed 8 gives a flight of 1.5 seconds. The zero case also avoids a
    // division by zero.
    const float distance = (to.transform()->position() - from.transform()->position()).magnitude();
    return speed > 0 ? distance / speed : 0.0f;
  };
  // The first jump starts from this role, the later ones from the target before. Each wait lasts
  // one flight, so the next jump leaves when the last one lands.
  if (!targets.empty() && targets[0]) {
    const float t = flight(*this, *targets[0]);
    targets[0]->set_ChainSkillAttackUserID(UserId);
    UseChainSkill(action, targets[0].get(), t);
    co_await engine::WaitForSeconds{t};
  }
  // References are read again after every wait, because a role may have gone during the flight. A
  // missing role drops the jumps to and from it without a wait: with A, none, C, neither pair
  // plays.
  for (std::size_t i = 0; i + 1 < targets.size(); ++i) {
    RoleObject* from = targets[i].get();
    RoleObject* to = targets[i + 1].get();
    if (!from || !to) continue;
    const float t = flight(*from, *to);
    // Names the role that began the chain as the attacker, not the role this jump comes from.
    to->set_ChainSkillAttackUserID(UserId);
    from->UseChainSkill(action, to, t);
    co_await engine::WaitForSeconds{t};
  }
  chainRoutine_ = {};
}

// --- Cancels, channel ticks, hits and dead bodies --------------------------------------------

void RoleObject::OnSkillStop(int32_t action, double time) {
  engine::Component* replay = ReplayController();
  if (PlaysServerEventNow(time) || !replay) SkillStop(action);
  else RolesPorts::Replay().AddSkillStop(*replay, action, time);
}

// Ends the cast state even if the role has no action player. Only the two cast timings are
// stopped, so hits and channel ticks already playing run on.
void RoleObject::SkillStop(int32_t action) {
  IsCast = false;
  CastLockTarget = nullptr;
  if (!ActionPlayer) return;
  ActionPlayer->StopAction(action, kSkillCast);
  ActionPlayer->StopAction(action, kSkillCastTarget);
}

void RoleObject::OnSkillChannel(RoleObject* traget, int32_t action, Vector3 vecPos) {
  if (const std::shared_ptr<const RoleActionRow> tab = ActionRow(action); tab && ActionPlayer) {
    // Each tick plays twice with the same index, once on the caster and once on the target.
    ActionPlayer->PlayAction(tab, kSkillChannelUse, this, Vector3(0, 0, 0), ChannelIndex, 0, true, std::nullopt);
    ActionPlayer->PlayAction(tab, kSkillChannel, traget, vecPos, ChannelIndex, 0, true, std::nullopt);
  }
  // Counts the tick even when nothing could be played, so the index keeps pace with the ticks
  // received.
  ++ChannelIndex;
}

void RoleObject::OnSkillHit(RoleObject* target, int32_t action, bool enemy, bool normaldamage) {
  const std::shared_ptr<const RoleActionRow> tab = ActionRow(action);
  // A row with delayed damage plays its hit only for normal damage.
  if (tab && ActionPlayer && (!tab->ShowDelayDamage || normaldamage))
    ActionPlayer->PlayAction(tab, kSkillHit, target, Vector3(0, 0, 0));
  // A row that shows damage leaves the reaction to the damage it shows.
  if (target && enemy && (!tab || !tab->ShowDamage))
    if (AnimationControllerBase* controller = target->AnimController()) controller->BeHit();
}

void RoleObject::OnFindDeadBody(RoleObject* target, double time) {
  if (PlaysServerEventNow(time)) FindDeadBody(target);
  else if (IsPlayer && PlayerController) RolesPorts::Replay().AddFindDeadBody(*PlayerController, target, time);
}

void RoleObject::FindDeadBody(RoleObject* target) {
  if (!target) return;
  const Vector3 dir = Flat(target->transform()->position() - transform()->position());
  // A body at the role's own spot gives no direction, so the old facing is kept.
  if (dir.sqrMagnitude() > 0) m_TargetRotation = Quaternion::LookRotation(dir);
  if (AnimationControllerBase* controller = AnimController())
    controller->PlayAnim("use", 1, true, false, false, true, false, false);
}

// --- Damage numbers --------------------------------------------------------------------------

// A damage whose hit already showed is sent once and takes one mark; a second mark of the same
// hit waits for a second damage.
void RoleObject::AddDamage(uint32_t att, uint32_t srcid, int32_t action, int32_t damage, int32_t srctype, int32_t destype,
                           bool show) {
  // Looks for a mark left by ShowDamage, meaning the hit was shown before its damage arrived. The
  // search runs from the back, so the newest matching mark is used up.
  for (std::size_t i = DeleteDamageList.size(); i-- > 0;) {
    if (DeleteDamageList[i].first != action || DeleteDamageList[i].second != att) continue;
    DeleteDamageList.erase(DeleteDamageList.begin() + static_cast<std::ptrdiff_t>(i));
    SendDamage(att, srcid, damage, srctype, destype, show);
    return;
  }
  // No hit has shown yet, so the damage waits for ShowDamage. Records with a non-zero source type
  // go to their own list, which is searched second.
  auto record = std::make_shared<Damage>();
  record->att = att;
  record->srcid = srcid;
  record->action = action;
  record->damage = damage;
  record->srctype = srctype;
  record->destype = destype;
  record->show = show;
  (srctype != 0 ? ExDamageList : DamageList).push_back(std::move(record));
}

// Called when a hit shows. It sends the oldest waiting damage of the same action and attacker, and
// one call sends at most one.
void RoleObject::ShowDamage(int32_t action, uint32_t att) {
  for (std::vector<std::shared_ptr<Damage>>* list : {&DamageList, &ExDamageList}) {
    auto it = std::find_if(list->begin(), list->end(), [&](const std::shared_ptr<Damage>& d) {
      return d && d->action == action && d->att == att;
    });
    if (it == list->end()) continue;
    // Keeps the record alive past the erase, which removes the list's own pointer to it.
    const std::shared_ptr<Damage> d = *it;
    list->erase(it);
    SendDamage(d->att, d->srcid, d->damage, d->srctype, d->destype, d->show);
    return;
  }
  // The hit came first. After a mark for action 501 and attacker 7, the next AddDamage with those
  // two values is sent straight away and removes the mark.
  DeleteDamageList.emplace_back(action, att);
}

void RoleObject::SendDamage(uint32_t att, uint32_t srcid, int32_t damage, int32_t srctype, int32_t destype, bool show) {
  // Scripts hear only of non-zero damage that is meant to show, and get `srcid` as the source when
  // it is set, otherwise the attacker.
  if (damage != 0 && show)
    if (LuaClient* lua = LuaClient::Instance.get())
      lua->CallFunction("OnBattleDamage", UserId, srcid != 0 ? srcid : att, damage, destype);
  // Does not depend on `show`, so damage kept from the scripts can still cause a reaction. An
  // amount of -120 with source type 0 does, while a positive amount does so only with the
  // always-hit result.
  if ((srctype != kNoHitSrctype && damage < 0) || destype == kAlwaysHitDestype)
    if (AnimationControllerBase* controller = AnimController()) controller->BeHit();
}

// --- Buffs -----------------------------------------------------------------------------------

void RoleObject::OnBuffChange(int32_t buffUniqueID, int32_t buffID, RoleObject* att, int32_t lastcount, int32_t count,
                              double time) {
  // An unknown buff is ignored entirely, including the speed flag at the end.
  const std::shared_ptr<BuffTab> row = BuffRow(buffID);
  if (!row) return;
  int32_t actionId = 0;
  if (row->ActionId && !row->ActionId->empty()) {
    const std::vector<int32_t>& ids = *row->ActionId;
    actionId = ids[0];
    // With ids 11, 12 and 13, a player in Qmode 2 uses 13; Qmode 0 or 3 falls back to 11, as it
    // does for other roles.
    if (IsPlayer && Qmode > 0 && static_cast<std::size_t>(Qmode) < ids.size()) actionId = ids[static_cast<std::size_t>(Qmode)];
  }
  const std::shared_ptr<const RoleActionRow> tab = ActionRow(actionId);
  if (count < 1) {
    if (ActionPlayer) {
      // Stops by the buff's unique id, so another buff that shares the same action keeps its
      // effects. The end action plays after the begin effects are stopped.
      ActionPlayer->StopBuffAction(buffUniqueID, kBuffBegin, false);
      ActionPlayer->StopBuffAction(buffUniqueID, kBuffBeginEx, false);
      ActionPlayer->StopBuffAction(buffUniqueID, kBuffLink, true);
      if (tab) ActionPlayer->PlayAction(tab, kBuffEnd, this, Vector3(0, 0, 0));
    }
  } else {
    if (tab && ActionPlayer) {
      // A last count of 0 means the buff has just begun. Going from 0 to 1 plays the begin actions
      // and reports the count; going from 1 to 3 only reports 3.
      if (lastcount == 0) {
        ActionPlayer->PlayAction(buffUniqueID, tab, kBuffBegin, this);
        ActionPlayer->PlayAction(buffUniqueID, tab, kBuffBeginEx, att);
        // The link is skipped if the attacker's player already has one to this role for the same
        // action, which avoids a double line when both ends report it.
        if (tab->ShowBuffLink && att && att->ActionPlayer && !att->ActionPlayer->CheckBuffLinkAction(this, tab->ID))
          ActionPlayer->PlayAction(buffUniqueID, tab, kBuffLink, att);
      }
      ActionPlayer->BuffCountChange(tab->ID, count);
    }
    // The ring gets the time left on the server clock: with `time` at 105 and the clock at 102,
    // that is 3 seconds. It does not need an action row or player.
    if (lastcount == 0 && row->Warning)
      RolesPorts::SkillWarnings().ShowRoleRing(*this, row->WarningRadius, 0, row->WarningMat, static_cast<float>(time - ServerNow()));
  }
  // Follows the count on every change, so the flag clears when the buff reaches 0.
  if (buffID == kFastSpeedBuff && IsPlayer) FastSpeedMode = count > 0;
}

void RoleObject::BuffLink(RoleObject* target, uint32_t buff, uint32_t index, bool add) {
  const std::shared_ptr<BuffTab> row = BuffRow(static_cast<int32_t>(buff));
  // `index` comes from the caller and is checked against the list before it is used.
  if (!row || !row->SpActionId || index >= row->SpActionId->size()) return;
  LinkEffect(target, (*row->SpActionId)[index], add);
}

// Adds or removes a link effect outside the buff's own begin and end. Removal goes by action id
// alone, without the target, and also needs the action row to exist.
void RoleObject::LinkEffect(RoleObject* target, int32_t actionID, bool add) {
  const std::shared_ptr<const RoleActionRow> tab = ActionRow(actionID);
  if (!tab || !ActionPlayer) return;
  if (add) ActionPlayer->PlayAction(tab, kBuffLink, target, Vector3(0, 0, 0));
  else ActionPlayer->StopAction(actionID, kBuffLink);
}
