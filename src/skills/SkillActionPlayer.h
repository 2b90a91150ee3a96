#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "presentation/SoundManager.h"
#include "roles/RolesPorts.h"
#include "skills/SkillActionTypes.h"

namespace engine {
class GameObject;
}
class RoleObject;
class SkillAction;
class SkillActionEventArgumentTab;
class SkillActionEventTab;
class SkillActionTab;

// What the run's skill actions did, for the run summary; one per engine.
struct SkillActionStats {
  std::array<int64_t, kSkillActionTimingCount> played{};
  int64_t eventsStarted = 0, eventsEnded = 0, damageShown = 0, soundsStarted = 0, soundsRefused = 0;
  // Effect instances the effect, fire-ball and line events asked of the pool, accepted (placed,
  // launched or drawn), and gave back (with the projectiles' own returns once they land).
  int64_t effectsRequested = 0, effectsShown = 0, effectsReturned = 0, fireBallsLaunched = 0;
  static SkillActionStats& Current();
};

// One event object of a running action: started once its time after the action's start has come,
// stepped each later frame, ended once when its action finishes, is stopped or restarts (also when
// it never started). Each event undoes at its end exactly what its start did.
class SkillActionEvent {
 public:
  SkillActionEvent(SkillAction& parent, const SkillActionEventTab& tab) : parentAction(&parent), EventTab(&tab) {}
  virtual ~SkillActionEvent() = default;
  SkillActionEvent(const SkillActionEvent&) = delete;
  SkillActionEvent& operator=(const SkillActionEvent&) = delete;

  SkillAction* parentAction;
  const SkillActionEventTab* EventTab;
  bool IsStart = false;
  // The sound budget's timer of a sound event, 0 when none.
  int32_t SoundTimerIndex = 0;

  virtual void OnStart() { IsStart = true; }
  virtual void Update() {}
  virtual void OnEnd() {}
  // The buff's stack count changed (effect events follow it).
  virtual void BuffCountChange(int32_t count) { (void)count; }

  // Puts the object and all its descendants, inactive ones included, on the layer.
  static void SetLayer(engine::GameObject* go, int32_t layer);
  // The role exists and is the main player, or the vehicle the main player sits on.
  static bool IsMainPlayerType(const RoleObject* role);
  static bool IsPlayerType(const RoleObject* role);
  // Not a player, with a monster row of quality 4.
  static bool IsBossType(const RoleObject* role);
  bool IsForceLoadResourceByMainPlayer() const;
  bool IsForceLoadResourceByBoss() const;
  // The `SoundType` of this event's sounds (−1 for a timing without a sound category).
  SoundType GetSoundType() const;
  bool CheckSoundCountLimit() const;
  // Registers a running sound of this event's type for `fTime` seconds; false when refused.
  bool AddSoundCountLimit(float fTime);

 protected:
  RoleObject* Attacker() const;
  RoleObject* Target() const;
  // The row event's argument under `key`, or null.
  const SkillActionEventArgumentTab* Arg(const char* key) const;
  bool Has(const char* key) const { return Arg(key) != nullptr; }
};

// One play of a row at one timing on a role: the row's events of that timing, timed from the
// play (or the last restart).
class SkillAction {
 public:
  SkillAction() = default;
  SkillAction(const SkillAction&) = delete;
  SkillAction& operator=(const SkillAction&) = delete;
  ~SkillAction();

  std::shared_ptr<const SkillActionTab> ActionTab;
  std::vector<std::unique_ptr<SkillActionEvent>> Events;
  int32_t BuffUniqueID = INT_MIN;
  engine::Ref<RoleObject> AttackRole;
  engine::Ref<RoleObject> TargetRole;
  engine::Vector3 Position{0, 0, 0};
  uint32_t TargetRoleUserId = 0;
  float actionStartTime = 0;
  SkillActionEventTime PlayActionTime = SkillActionEventTime::None;
  int32_t RandomIndex = 0;
  int32_t ChannelIndex = 0;
  int32_t BuffCount = 0;
  bool IsEnemy = true;
  // This play's own start time of the row's chain damage and effect events (a chain hop's flight
  // time); the shared row is never changed for it.
  std::optional<float> ChainDamageTime;

  void PlayAction(std::shared_ptr<const SkillActionTab> tab, SkillActionEventTime time, RoleObject* att,
                  RoleObject* target, engine::Vector3 pos, int32_t channel, int32_t count, bool enemy);
  void AddActionEvent();
  // Starts and steps the events whose time has come; true once a non-lasting action is finished.
  bool Update();
  // Every event's end, from the last to the first, once per action life.
  void EndAction();
  void ReStart();
  void BuffCountChange(int32_t count);
  // The action was ended (finished or stopped) and waits to leave its player's list.
  bool Ended() const { return ended_; }

 private:
  // Each event's start after the action's start, in seconds, with the chain time applied.
  std::vector<float> startAt_;
  bool ended_ = false;
  bool updating_ = false;
  // Events of a restart asked for by an event inside the step; dropped after it.
  std::vector<std::unique_ptr<SkillActionEvent>> retired_;
};

// The player of one role's skill presentation actions.
class SkillActionPlayer : public RoleActionPlayer {
  MM_SHARED_DERIVED(SkillActionPlayer, RoleActionPlayer)
 public:
  explicit SkillActionPlayer(RoleObject* att);
  ~SkillActionPlayer() override;

  std::vector<std::unique_ptr<SkillAction>> ActiveActions;
  engine::Ref<RoleObject> parentAttacker;
  // (buff unique id, action row id), one pair per buff play, in play order.
  std::vector<std::pair<int32_t, int32_t>> m_ListBuffAction;

  // The full play: null for a null row; the action is kept even when the row has no event of
  // that timing.
  SkillAction* PlayAction(std::shared_ptr<const SkillActionTab> tab, SkillActionEventTime time, RoleObject* target,
                          engine::Vector3 pos, int32_t channel, int32_t buffcount, bool isenemy,
                          std::optional<float> chainDamageTime = std::nullopt);
  // With the player's role position, channel 0, buff count 0, against an enemy.
  SkillAction* PlayAction(std::shared_ptr<const SkillActionTab> tab, SkillActionEventTime time, RoleObject* target);

  using RoleActionPlayer::PlayAction;
  void PlayAction(std::shared_ptr<const RoleActionRow> tab, int32_t time, RoleObject* target,
                  const engine::Vector3& position, int32_t channel, int32_t buffcount, bool isenemy,
                  std::optional<float> damageTime) override;
  void PlayAction(int32_t buffUniqueID, std::shared_ptr<const RoleActionRow> tab, int32_t time,
                  RoleObject* target) override;
  void PlayAction(int32_t id, int32_t time) override;
  void Update() override;
  void StopAllAction() override;
  void StopAllCastBuffAction() override;
  void OnLoadFinishBuffEffect() override;
  bool IsPlayingAction(int32_t id) const override;
  bool IsPlayingAction() const;
  void StopAction(int32_t id, int32_t time) override;
  // Every action of that row, timing and buff, from the last to the first.
  void StopAction(SkillActionEventTime time, int32_t BuffUniqueID, int32_t actionId);
  void StopBuffAction(int32_t buffUniqueID, int32_t time, bool clear) override;
  void BuffCountChange(int32_t action, int32_t count) override;
  bool CheckBuffLinkAction(RoleObject* att, int32_t id) const override;
  int64_t PlayedCount(int32_t timing) const override;

 private:
  // Ends the action and takes it out of the list, or, inside the step, marks it for removal.
  void Remove(std::size_t index);
  void DropEnded();
  std::array<int64_t, kSkillActionTimingCount> played_{};
  bool stepping_ = false;
};
