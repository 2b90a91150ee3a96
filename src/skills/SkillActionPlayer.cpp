/*
 * Plays a role's skill presentation. Each play makes a SkillAction holding the event objects of
 * one row at one timing, and no event starts until the player's next Update. That walk starts the
 * events whose time has come, steps the started ones, and ends an action once its row's EndTime
 * has passed, unless the timing is a lasting one. Event callbacks may play, stop or restart
 * actions of the same player, so during the walk the list only grows: stopped actions are marked
 * as ended and dropped once the outermost Update is done.
 */
#include "skills/SkillActionPlayer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/sys/Random.h"
#include "roles/MonsterTab.h"
#include "roles/RoleObject.h"
#include "skills/SkillActionConfig.h"
#include "skills/SkillActionEvents.h"

namespace {

// Selects the events whose row time gives way to the play's ChainDamageTime, when one was passed.
bool IsChainDamageEvent(const SkillActionEventTab& e) {
  return e.EventTarget == SkillActionEventTime::SkillChain &&
         (e.EventType == SkillActionEventType::ShowDamage || e.EventType == SkillActionEventType::PlayEffect);
}

// Folds a timing outside the table into slot 0, so the counters are never indexed out of bounds.
std::size_t TimingIndex(SkillActionEventTime t) {
  const auto i = static_cast<int32_t>(t);
  return i >= 0 && i < kSkillActionTimingCount ? static_cast<std::size_t>(i) : 0;
}

}  // namespace

SkillActionStats& SkillActionStats::Current() { return engine::Services::Current().Get<SkillActionStats>(); }

// ---- the event base ----

RoleObject* SkillActionEvent::Attacker() const { return parentAction->AttackRole.get(); }
RoleObject* SkillActionEvent::Target() const { return parentAction->TargetRole.get(); }

const SkillActionEventArgumentTab* SkillActionEvent::Arg(const char* key) const {
  return EventTab->EventArgumentTabs.Find(key);
}

void SkillActionEvent::SetLayer(engine::GameObject* go, int32_t layer) {
  if (!go) return;
  go->set_layer(layer);
  engine::Transform* t = go->transform();
  for (int32_t i = 0; i < t->childCount(); ++i) SetLayer(t->GetChild(i)->gameObject(), layer);
}

bool SkillActionEvent::IsMainPlayerType(const RoleObject* role) { return role && (role->IsMainPlayer || role->IsSameBus()); }
bool SkillActionEvent::IsPlayerType(const RoleObject* role) { return role && role->IsPlayer; }
bool SkillActionEvent::IsBossType(const RoleObject* role) {
  return role && !role->IsPlayer && role->monsterTab && role->monsterTab->Quality == 4;
}

// Either side being the main player is enough. The fire-ball and line events use this to skip the
// effect cap and the loading check.
bool SkillActionEvent::IsForceLoadResourceByMainPlayer() const {
  return IsMainPlayerType(Attacker()) || IsMainPlayerType(Target());
}

// Only a boss that attacks counts, and only at these three timings; a boss as target forces
// nothing.
bool SkillActionEvent::IsForceLoadResourceByBoss() const {
  const SkillActionEventTime t = EventTab->EventTarget;
  return IsBossType(Attacker()) && (t == SkillActionEventTime::SkillCast || t == SkillActionEventTime::SkillUse ||
                                    t == SkillActionEventTime::SkillDelay);
}

// The main player is tested before players in general, because a main player with IsPlayer set
// would otherwise get the PlayerSkill type.
SoundType SkillActionEvent::GetSoundType() const {
  switch (SoundCategoryOf(EventTab->EventTarget)) {
    case SkillSoundCategory::Skill: {
      const RoleObject* att = Attacker();
      if (IsMainPlayerType(att)) return SoundType::MainPlayerSkill;
      if (IsPlayerType(att)) return SoundType::PlayerSkill;
      if (IsBossType(att)) return SoundType::BossSkill;
      return SoundType::MosterSkill;
    }
    case SkillSoundCategory::Hit:
      return SoundType::SkillHit;
    case SkillSoundCategory::None:
      break;
  }
  return SoundType::Unknown;
}

// Without a sound manager the answer is false, the same as a full budget.
bool SkillActionEvent::CheckSoundCountLimit() const {
  const std::shared_ptr<SoundManager>& sound = SoundManager::Instance();
  return sound && sound->CheckCountLimit(GetSoundType());
}

bool SkillActionEvent::AddSoundCountLimit(float fTime) {
  const std::shared_ptr<SoundManager>& sound = SoundManager::Instance();
  // Index 0 stands for no timer, whether the manager refused or there is none.
  SoundTimerIndex = sound ? sound->AddSoundTimer(GetSoundType(), fTime) : 0;
  return SoundTimerIndex != 0;
}

// ---- one action ----

SkillAction::~SkillAction() = default;

void SkillAction::PlayAction(std::shared_ptr<const SkillActionTab> tab, SkillActionEventTime time, RoleObject* att,
                             RoleObject* target, engine::Vector3 pos, int32_t channel, int32_t count, bool enemy) {
  // Row, roles and timing must be in place before AddActionEvent at the end, which filters by them
  // and hands this action to each new event.
  ActionTab = std::move(tab);
  AttackRole = att;
  TargetRole = target;
  Position = pos;
  // Remembered apart from the reference, so a line event can later tell that the same role object
  // now carries another user.
  if (target) TargetRoleUserId = target->UserId;
  actionStartTime = engine::Time::time();
  PlayActionTime = time;
  // Drawn once per play. A restart keeps the number, so it does not roll again.
  RandomIndex = engine::Random::Range(0, 100);
  ChannelIndex = channel;
  BuffCount = count;
  IsEnemy = enemy;
  AddActionEvent();
}

// Events and startAt_ run in parallel: an entry is added to both or to neither. With a chain time
// of 0.3, a SkillChain ShowDamage event whose row time is 0.5 starts at 0.3, while a chain event
// of another type keeps its row time.
void SkillAction::AddActionEvent() {
  Events.clear();
  startAt_.clear();
  for (const SkillActionEventTab& e : ActionTab->EventTabs) {
    if (e.EventTarget != PlayActionTime) continue;
    std::unique_ptr<SkillActionEvent> event = MakeSkillActionEvent(*this, e);
    if (!event) continue;
    Events.push_back(std::move(event));
    startAt_.push_back(ChainDamageTime && IsChainDamageEvent(e) ? *ChainDamageTime : e.EventTime);
  }
}

bool SkillAction::Update() {
  // An event that throws leaves the action as it is, to be stepped again next frame.
  struct Stepping {
    SkillAction& a;
    ~Stepping() {
      a.updating_ = false;
      // Freed only now, because an event that restarted its own action is still running its step
      // while it sits in this list.
      a.retired_.clear();
    }
  } stepping{*this};
  updating_ = true;
  const float now = engine::Time::time();
  // By index from the end: an event may end this action (or restart it) from inside its step.
  for (std::size_t i = Events.size(); i-- > 0 && !ended_;) {
    // A restart inside the step may have left fewer events than the index expects.
    if (i >= Events.size()) continue;
    // The comparison is strict, so the 0.01 s of slack lets an event with time 0 start in the very
    // frame of the play. For a start at 10 and an event time of 0.5, the event is due once the
    // clock passes 10.49.
    if (!(now > actionStartTime + startAt_[i] - 0.01f)) continue;
    SkillActionEvent& event = *Events[i];
    if (event.IsStart) {
      event.Update();
    } else {
      event.OnStart();
      // An event that leaves IsStart false is not counted, and its OnStart is called again next
      // frame.
      if (event.IsStart) ++SkillActionStats::Current().eventsStarted;
    }
  }
  // Lasting timings never run out by themselves; they go on until something stops them.
  if (ended_ || IsLastingTiming(PlayActionTime)) return false;
  return now > actionStartTime + ActionTab->EndTime;
}

void SkillAction::EndAction() {
  if (ended_) return;
  // Set before the callbacks, so an OnEnd that stops this same action returns at once instead of
  // ending the events twice. The event objects stay in the list, since one of them may be the
  // caller.
  ended_ = true;
  SkillActionStats& stats = SkillActionStats::Current();
  for (std::size_t i = Events.size(); i-- > 0;) {
    if (i >= Events.size()) continue;
    Events[i]->OnEnd();
    ++stats.eventsEnded;
  }
}

// Ends the running events, then builds fresh ones timed from now. Roles, position, channel, buff
// count and random number carry over from the first play.
void SkillAction::ReStart() {
  EndAction();
  ended_ = false;
  // Inside the step the old events move aside instead of being destroyed by the clear in
  // AddActionEvent, because the one that asked for the restart has yet to return.
  if (updating_) std::move(Events.begin(), Events.end(), std::back_inserter(retired_));
  actionStartTime = engine::Time::time();
  AddActionEvent();
}

void SkillAction::BuffCountChange(int32_t count) {
  BuffCount = count;
  for (const std::unique_ptr<SkillActionEvent>& e : Events)
    if (e->EventTab->EventType == SkillActionEventType::PlayEffect) e->BuffCountChange(count);
}

// ---- the player ----

SkillActionPlayer::SkillActionPlayer(RoleObject* att) : parentAttacker(att) {}
SkillActionPlayer::~SkillActionPlayer() = default;

SkillAction* SkillActionPlayer::PlayAction(std::shared_ptr<const SkillActionTab> tab, SkillActionEventTime time,
                                           RoleObject* target, engine::Vector3 pos, int32_t channel, int32_t buffcount,
                                           bool isenemy, std::optional<float> chainDamageTime) {
  if (!tab) return nullptr;
  auto action = std::make_unique<SkillAction>();
  // Must come before the action's own PlayAction, which works out the start times from it.
  action->ChainDamageTime = chainDamageTime;
  action->PlayAction(std::move(tab), time, parentAttacker.get(), target, pos, channel, buffcount, isenemy);
  ++played_[TimingIndex(time)];
  ++SkillActionStats::Current().played[TimingIndex(time)];
  // The list owns the action, so the returned pointer is good only until the action leaves the
  // list.
  ActiveActions.push_back(std::move(action));
  return ActiveActions.back().get();
}

SkillAction* SkillActionPlayer::PlayAction(std::shared_ptr<const SkillActionTab> tab, SkillActionEventTime time,
                                           RoleObject* target) {
  RoleObject* self = parentAttacker.get();
  // A player without a role plays at the world origin.
  const engine::Vector3 pos = self ? self->transform()->position() : engine::Vector3(0, 0, 0);
  return PlayAction(std::move(tab), time, target, pos, 0, 0, true);
}

void SkillActionPlayer::PlayAction(std::shared_ptr<const RoleActionRow> tab, int32_t time, RoleObject* target,
                                   const engine::Vector3& position, int32_t channel, int32_t buffcount, bool isenemy,
                                   std::optional<float> damageTime) {
  // A row of another type casts to null, and the full play then does nothing.
  PlayAction(std::dynamic_pointer_cast<const SkillActionTab>(std::move(tab)), static_cast<SkillActionEventTime>(time),
             target, position, channel, buffcount, isenemy, damageTime);
}

void SkillActionPlayer::PlayAction(int32_t buffUniqueID, std::shared_ptr<const RoleActionRow> tab, int32_t time,
                                   RoleObject* target) {
  auto row = std::dynamic_pointer_cast<const SkillActionTab>(std::move(tab));
  if (!row) return;
  // The pair is noted before the row is moved away. StopBuffAction uses it to find which rows
  // belong to a buff.
  m_ListBuffAction.emplace_back(buffUniqueID, row->Id);
  // Setting the buff id after the play is early enough, as events first start in Update.
  if (SkillAction* action = PlayAction(std::move(row), static_cast<SkillActionEventTime>(time), target))
    action->BuffUniqueID = buffUniqueID;
}

void SkillActionPlayer::PlayAction(int32_t id, int32_t time) {
  const std::shared_ptr<SkillActionConfig>& table = SkillActionConfig::Instance.value();
  std::shared_ptr<SkillActionTab> row = table ? table->GetTab(id) : nullptr;
  if (!row) return;
  // The role is both attacker and target here.
  PlayAction(std::move(row), static_cast<SkillActionEventTime>(time), parentAttacker.get());
}

void SkillActionPlayer::Update() {
  // Plays during the walk go to the end and wait for the next frame; stops only mark their
  // actions, which leave the list after the walk.
  const bool outer = !stepping_;
  // A nested Update finds the flag already set and leaves both the flag and the cleanup to the
  // outer call.
  stepping_ = true;
  struct Done {
    SkillActionPlayer& p;
    bool outer;
    ~Done() {
      if (!outer) return;
      p.stepping_ = false;
      p.DropEnded();
    }
  } done{*this, outer};
  for (std::size_t i = ActiveActions.size(); i-- > 0;) {
    // A play during the walk may reallocate the list, but the action itself is a separate heap
    // object, so this reference stays good.
    SkillAction& action = *ActiveActions[i];
    if (action.Ended()) continue;
    if (action.Update() && !action.Ended()) action.EndAction();
  }
}

// The index must be valid on entry. Callers must not use it or a reference to the action
// afterwards without checking the list again.
void SkillActionPlayer::Remove(std::size_t index) {
  // The ends may stop further actions, which moves the list: the action is found again after.
  SkillAction* action = ActiveActions[index].get();
  action->EndAction();
  // Update walks by index without a bounds check, so nothing may leave the list while it runs.
  if (stepping_) return;
  std::erase_if(ActiveActions, [action](const std::unique_ptr<SkillAction>& a) { return a.get() == action; });
}

void SkillActionPlayer::DropEnded() {
  std::erase_if(ActiveActions, [](const std::unique_ptr<SkillAction>& a) { return a->Ended(); });
}

// Stops only the oldest match, whatever buff it belongs to.
void SkillActionPlayer::StopAction(int32_t id, int32_t time) {
  for (std::size_t i = 0; i < ActiveActions.size(); ++i) {
    const SkillAction& a = *ActiveActions[i];
    if (!a.Ended() && a.ActionTab->Id == id && static_cast<int32_t>(a.PlayActionTime) == time) {
      Remove(i);
      return;
    }
  }
}

void SkillActionPlayer::StopAction(SkillActionEventTime time, int32_t BuffUniqueID, int32_t actionId) {
  for (std::size_t i = ActiveActions.size(); i-- > 0;) {
    // One removal may take several actions out, when an ending event stops others.
    if (i >= ActiveActions.size()) continue;
    const SkillAction& a = *ActiveActions[i];
    if (!a.Ended() && a.ActionTab->Id == actionId && a.PlayActionTime == time && a.BuffUniqueID == BuffUniqueID) Remove(i);
  }
}

// Goes through the buff's noted pairs from the last to the first. With (7,100), (8,100), (7,200)
// and buff 7, it stops row 200, then row 100 as played by buff 7, and leaves buff 8 alone. With
// clear set the pair is dropped even if no action matched the timing.
void SkillActionPlayer::StopBuffAction(int32_t buffUniqueID, int32_t time, bool clear) {
  for (std::size_t i = m_ListBuffAction.size(); i-- > 0;) {
    if (i >= m_ListBuffAction.size()) continue;
    // Copied, not referenced, since the stop below may change the list.
    const auto [buff, actionId] = m_ListBuffAction[i];
    if (buff != buffUniqueID) continue;
    StopAction(static_cast<SkillActionEventTime>(time), buffUniqueID, actionId);
    if (clear && i < m_ListBuffAction.size())
      m_ListBuffAction.erase(m_ListBuffAction.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void SkillActionPlayer::StopAllAction() {
  // By index: an event's end may stop further actions of this player.
  for (std::size_t i = 0; i < ActiveActions.size(); ++i) ActiveActions[i]->EndAction();
  if (stepping_) return;
  ActiveActions.clear();
}

void SkillActionPlayer::StopAllCastBuffAction() {
  for (std::size_t i = ActiveActions.size(); i-- > 0;) {
    if (i >= ActiveActions.size()) continue;
    const SkillActionEventTime t = ActiveActions[i]->PlayActionTime;
    if (ActiveActions[i]->Ended()) continue;
    if (t == SkillActionEventTime::BuffBegin || t == SkillActionEventTime::StateBegin ||
        t == SkillActionEventTime::SkillCast || t == SkillActionEventTime::SkillCastTarget)
      Remove(i);
  }
}

// Restarts the running buff and cast actions so their events begin again from time zero.
// StateBegin actions are left running, although StopAllCastBuffAction does stop them.
void SkillActionPlayer::OnLoadFinishBuffEffect() {
  for (std::size_t i = 0; i < ActiveActions.size(); ++i) {
    SkillAction& a = *ActiveActions[i];
    const SkillActionEventTime t = a.PlayActionTime;
    if (a.Ended()) continue;
    if (t == SkillActionEventTime::BuffBegin || t == SkillActionEventTime::SkillCast ||
        t == SkillActionEventTime::SkillCastTarget)
      a.ReStart();
  }
}

void SkillActionPlayer::BuffCountChange(int32_t action, int32_t count) {
  for (std::size_t i = 0; i < ActiveActions.size(); ++i) {
    SkillAction& a = *ActiveActions[i];
    // Matches by row and timing only, so every buff playing this row gets the new count.
    if (!a.Ended() && a.ActionTab->Id == action && a.PlayActionTime == SkillActionEventTime::BuffBegin)
      a.BuffCountChange(count);
  }
}

bool SkillActionPlayer::CheckBuffLinkAction(RoleObject* att, int32_t id) const {
  for (const std::unique_ptr<SkillAction>& a : ActiveActions)
    if (!a->Ended() && a->ActionTab->Id == id && a->AttackRole.get() == att) return true;
  return false;
}

bool SkillActionPlayer::IsPlayingAction() const {
  // Stopped actions stay in the list until the step is over, so a non-empty list does not prove
  // that something is playing.
  return std::any_of(ActiveActions.begin(), ActiveActions.end(), [](const auto& a) { return !a->Ended(); });
}

bool SkillActionPlayer::IsPlayingAction(int32_t id) const {
  return std::any_of(ActiveActions.begin(), ActiveActions.end(),
                     [id](const auto& a) { return !a->Ended() && a->ActionTab->Id == id; });
}

int64_t SkillActionPlayer::PlayedCount(int32_t timing) const {
  // An unknown timing reads 0, yet plays at such timings were counted in slot 0.
  return timing >= 0 && timing < kSkillActionTimingCount ? played_[static_cast<std::size_t>(timing)] : 0;
}
