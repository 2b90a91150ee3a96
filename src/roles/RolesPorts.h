#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Ref.h"
#include "engine/core/Variant.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "resource/RoleResManager.h"
#include "resource/ResourceTypes.h"

namespace engine {
class AudioSource;
class Component;
class GameObject;
}  // namespace engine
class BaseObjectTab;
class BusSeatTab;
class BusTab;
class RoleObject;
class SkillTab;

// Ports of the role objects: small interfaces the roles own and the layers above implement.
// Each engine holds one slot per port; the implementation installs itself with the setter, tests
// install fakes, null puts the default back.

// What a role asks of the scene manager. The default answers as if there were no scene manager:
// the visibility tick waits for one, nothing is selected and no role id is the main player's.
class RoleSceneQueries {
 public:
  virtual ~RoleSceneQueries() = default;
  // A scene manager exists; without one the visibility tick waits.
  virtual bool Exists() { return false; }
  // The server unique id of the main player's selected target, 0 when none.
  virtual uint32_t MainPlayerSelectId() { return 0; }
  // The main player's role id, 0 when there is no main player.
  virtual uint64_t MainPlayerRoleId() { return 0; }
  // Other players load their low models at once.
  virtual bool IsOtherPlayerUseLowModel() { return false; }
  // The server unique id of the role drawn on the quest-blur layer (`m_QuestBlurRoleId`), 0 when none.
  virtual uint32_t QuestBlurRoleId() { return 0; }
  // The vehicle of that server unique id carries at least one rider.
  virtual bool IsRoleInBus(uint32_t userId) {
    (void)userId;
    return false;
  }
  // The scene manager's move-replay delay (`SetMoveDataSpaceTime`), seconds.
  virtual float MoveDataSpaceTime() { return 0.3f; }
  // Where the main player stands; none without one.
  virtual std::optional<engine::Vector3> MainPlayerPosition() { return std::nullopt; }
  // A speech bubble over the player or monster of that server unique id for `seconds`
  // (`SceneManager.ShowBubbleText`); nothing without a scene manager.
  virtual void ShowBubbleText(uint32_t userId, const std::string& text, float seconds) {
    (void)userId, (void)text, (void)seconds;
  }
  // The main player's role, or null.
  virtual RoleObject* MainPlayer() { return nullptr; }
  // Stops the main player's movement (`SceneManager.StopMove`); nothing without a scene manager.
  virtual void StopMainPlayerMove() {}
  // The PvP state of the map cell under ground-plane (x, z) (`GetPosPvpState`), 0 without one.
  virtual int32_t GetPosPvpState(float x, float z) {
    (void)x, (void)z;
    return 0;
  }
  // The main player moves (`IsMainPlayerMove`).
  virtual bool IsMainPlayerMove() { return false; }
  // The main player stands on a fishable cell of the map (`CheckFishing`).
  virtual bool CheckFishing() { return false; }
  // There is water in front of the main player, above the ground there (`LockFinshingRotation`).
  virtual bool LockFinshingRotation() { return false; }
  // A display-only model of that description, gone at the next scene clearing (`Create3DShowUI`);
  // null without a scene manager.
  virtual RoleObject* Create3DShowUI(const std::string& path) {
    (void)path;
    return nullptr;
  }
};

// The role resource scheduler as the roles use it: requests queued per role by distance and
// counted per path. The default hands everything to the engine's `RoleResManager`; without one,
// a request is answered at once with nothing and the missing scheduler is reported.
class IRoleResources {
 public:
  using LoadRequestType = ::LoadRequestType;

  virtual ~IRoleResources() = default;
  // An empty path is answered at once with no resource and counts nothing.
  virtual void LoadRoleRes(int32_t id, const std::string& path, bool isLoadNow, bool isCountLimitRes, bool ismain,
                           float distance, bool action, LoadRequestType type, engine::Variant obj,
                           AsyncLoadCallBack callback);
  // Nothing for an empty path or a count of 0.
  virtual void ReleaseRes(const std::string& path, int32_t count);
  virtual void LoadRoleFinish(int32_t id, bool isCountLimitResObj);
  virtual void DestroyRole(int32_t id, bool force);
  virtual void SetRoleLoadSortDistance(int32_t id, float dis);
  // Copies a part's template and hands the copy over (null when none could be made).
  virtual void AddEffectInitRequest(engine::GameObject* templ, std::function<void(engine::GameObject*)> done);
  // The number of effect parts shown across all roles.
  virtual int32_t& ModelEffectCount();

 private:
  int32_t effectParts_ = 0;
};

// The main camera's image effects as model materials read them: with HDR on, a model that is not
// a display model takes its shader's "Hdr" variant. The presentation installs it; the default
// answers off.
class IRoleImageEffects {
 public:
  virtual ~IRoleImageEffects() = default;
  virtual bool HdrActive() { return false; }
};

// The follow camera as the roles read it: the role it follows (`CameraManager.GetLookTarget`),
// the reference of the visibility tick's distances, what it hears of the main player's rides
// (`CameraManager.OnRideHorse`) and the turn with the main player's automatic path while it sits
// on a multi-seat mount. The presentation installs it; the default follows nothing and hears
// nothing.
class IRoleCamera {
 public:
  virtual ~IRoleCamera() = default;
  virtual RoleObject* LookTarget() { return nullptr; }
  // The main player got on (true) or off a mount.
  virtual void OnRideHorse(bool ride) { (void)ride; }
  // The camera turns with the main player's automatic path (`CameraManager.SetAutoPathRotate`).
  virtual void SetAutoPathRotate(bool on) { (void)on; }
};

// The sound manager as role sounds use it: the effects volume a source starts at, and the shared
// distance and roll-off of three-dimensional sources, and interface sounds. The presentation
// installs it; the default answers volume 1 and leaves a source as it is.
class IRoleSound {
 public:
  virtual ~IRoleSound() = default;
  virtual float SFXVolume() { return 1; }
  virtual void SetSoundDefaultParam(engine::AudioSource& source) { (void)source; }
  // A two-dimensional interface sound (`SoundManager.PlaySound`); the default plays nothing.
  virtual void PlaySound(const std::string& path) { (void)path; }
};

// The head display on a role's "HeadName" child, its set-up and setters; the head-up display
// installs the real one. The default adds a recording part that keeps each call as "Setter(value)".
class IRoleHeadNames {
 public:
  virtual ~IRoleHeadNames() = default;
  virtual engine::Component* Create(engine::GameObject& holder, RoleObject& role);
  virtual void SetHideVisible(engine::Component& headName, bool show);
  virtual void SetRangeVisible(engine::Component& headName, bool show);
  virtual void SetShowName(engine::Component& headName, bool show);
  // Forces the name line on or off (the main player's target shows its name).
  virtual void ForceSetShowName(engine::Component& headName, bool show);
  virtual void SetShowNameText(engine::Component& headName, bool show);
  virtual void SetShowGatherFlag(engine::Component& headName, int32_t kind);
  virtual void SetTimer(engine::Component& headName, float seconds);
  virtual void SetShowCampFlag(engine::Component& headName, int32_t side);
  virtual void SetTitle(engine::Component& headName, const std::string& path, const std::string& text, int32_t style,
                        bool force);
  virtual void SetTeamMark(engine::Component& headName, const std::string& path);
  // Redraws the NPC quest marker from the role's `NpcQuestType`.
  virtual void SetQuestState(engine::Component& headName);
  // A speech bubble with emoticons over the role for `seconds` (the pets' talk). The default
  // records "ShowBubbleTextEmotion(<text>,<seconds>)" on a recording display.
  virtual void ShowBubbleTextEmotion(engine::Component& headName, const std::string& text, float seconds);
  // The world position of the display's root.
  virtual engine::Vector3 GetRootPos(engine::Component& headName);
  // The display's energy-bar object, which effects bound to the bar follow; none while the display
  // has no bar (the default has none).
  virtual engine::Transform* DkEnergyObj(engine::Component& headName);
};

// The effect pool's switch of an effect object's visible parts (`EffectManager.SetEffectActive`):
// particle emission, legacy emitters and the objects of mesh renderers, while the role is hidden
// or shown. Without a pool the default switches the object itself; nothing for none.
class IRoleEffects {
 public:
  virtual ~IRoleEffects() = default;
  virtual void SetEffectActive(engine::GameObject* go, bool active);
};

// The footprint trails a role carries: the stealth prints of a half-hidden role (`FootStep`) and
// the main player's fire trail (`CFootFireEffect`), each a component on the role fed its steps.
// Without the presentation the default adds no trail.
class IRoleFootprints {
 public:
  virtual ~IRoleFootprints() = default;
  // Adds a stealth footprint trail (feet `lrDis` apart) to the role.
  virtual engine::Component* AddStealthTrail(RoleObject& role, float lrDis);
  // Adds a fire footprint trail with the effect at `path` to the role.
  virtual engine::Component* AddFireTrail(RoleObject& role, const std::string& path, float lrDis);
  virtual void OnAddStep(engine::Component& trail, bool left);
  // The trail destroys itself once its last footprint has faded.
  virtual void SetDestroy(engine::Component& trail);
  // The main player's land-fly mount foot effect (`CFootLandHorseEffect`), made for the mount's
  // description with feet `lrDis` apart; its step and sky-state handlers.
  virtual engine::Component* AddLandHorseFootEffect(RoleObject& role, const BaseObjectTab& mount, float lrDis);
  virtual void OnLandHorseStep(engine::Component& effect, bool left);
  virtual void SetShowFootEffectState(engine::Component& effect, bool show);
};

// A row of the skill presentation table ("Config/SkillAction.txt") as the roles and the layers
// below the skills read it: its ID, its end time and what its events show. The skill library's
// rows are these; tests make plain ones.
struct RoleActionRow {
  virtual ~RoleActionRow() = default;
  int32_t ID = 0;
  // Seconds after the start at which an action of a timing that does not last is finished.
  float EndTime = 0;
  // The row holds a damage-showing event; one timed at a projectile's or a charge's hit; an
  // event timed at a link.
  bool ShowDamage = false;
  bool ShowDelayDamage = false;
  bool ShowBuffLink = false;
  // The timings of the row's damage-showing events.
  std::vector<int32_t> DamageTimings;
  // The "speed" of the row's first fire-ball event that has one, 30 without.
  float FireBallSpeed = 30;
  virtual float GetFireBallMoveSpeed() const { return FireBallSpeed; }
};

// The player of one role's skill presentation actions (`SkillActionPlayer`), made with the role
// and stepped in its late step. Timings are `SkillActionEventTime` values.
class RoleActionPlayer {
  MM_SHARED(RoleActionPlayer)
 public:
  // The timing of the projectile's hit (`SkillActionEventTime.FireBallHit`).
  static constexpr int32_t FireBallHit = 5;
  virtual ~RoleActionPlayer() = default;
  // Starts the row's action for that timing on the owning role, with a target role and position.
  void PlayAction(std::shared_ptr<const RoleActionRow> tab, int32_t time, RoleObject* target,
                  const engine::Vector3& position) {
    PlayAction(std::move(tab), time, target, position, 0, 0, true, std::nullopt);
  }
  // `damageTime`: the start of the row's chain damage and effect events for this play alone.
  virtual void PlayAction(std::shared_ptr<const RoleActionRow> tab, int32_t time, RoleObject* target,
                          const engine::Vector3& position, int32_t channel, int32_t buffcount, bool isenemy,
                          std::optional<float> damageTime) = 0;
  // The buff form: the action is marked with the buff and the pair (buff, row id) is kept.
  virtual void PlayAction(int32_t buffUniqueID, std::shared_ptr<const RoleActionRow> tab, int32_t time,
                          RoleObject* target) = 0;
  // Row `id` of the table at timing `time`, with the role itself as target.
  virtual void PlayAction(int32_t id, int32_t time) = 0;
  // The per-frame step, run first in the role's late step.
  virtual void Update() = 0;
  virtual void StopAllAction() = 0;
  // Ends the buff, state and cast actions (death, buff clear).
  virtual void StopAllCastBuffAction() = 0;
  // The model finished loading: the buff and cast actions start again on it.
  virtual void OnLoadFinishBuffEffect() = 0;
  virtual bool IsPlayingAction(int32_t id) const = 0;
  // Ends the first running action of that id and timing.
  virtual void StopAction(int32_t id, int32_t time) = 0;
  // Stops the running actions of that timing marked with the buff; `clear` drops the buff's pairs.
  virtual void StopBuffAction(int32_t buffUniqueID, int32_t time, bool clear) = 0;
  // Passes the stack count to the running actions of that id at timing `BuffBegin`.
  virtual void BuffCountChange(int32_t action, int32_t count) = 0;
  // A running action of that id has `att` as its attacking role.
  virtual bool CheckBuffLinkAction(RoleObject* att, int32_t id) const = 0;
  // How many actions were played at that timing (the run summary's figures).
  virtual int64_t PlayedCount(int32_t timing) const = 0;
};

// The player a role gets while no skill library serves the port: it records what it was asked to
// play and stop, by timing, and shows a damage-showing row's hit at once (played at a timing of
// one of its damage events, the target's `ShowDamage` runs).
class RecordingActionPlayer : public RoleActionPlayer {
  MM_SHARED_DERIVED(RecordingActionPlayer, RoleActionPlayer)
 public:
  struct PlayedAction {
    std::shared_ptr<const RoleActionRow> tab;
    int32_t time = 0;
    engine::Ref<RoleObject> target;
    engine::Vector3 position{0, 0, 0};
    int32_t channel = 0;
    int32_t buffCount = 0;
    bool enemy = true;
    // The buff the action was started for, 0 for none.
    int32_t buffUniqueId = 0;
    std::optional<float> damageTime;
    bool stopped = false;
  };
  RecordingActionPlayer() = default;
  explicit RecordingActionPlayer(RoleObject* owner);
  // The recording player behind a role's player; throws when the role has another kind.
  static RecordingActionPlayer& Of(const std::shared_ptr<RoleActionPlayer>& player);

  using RoleActionPlayer::PlayAction;
  void PlayAction(std::shared_ptr<const RoleActionRow> tab, int32_t time, RoleObject* target,
                  const engine::Vector3& position, int32_t channel, int32_t buffcount, bool isenemy,
                  std::optional<float> damageTime) override;
  void PlayAction(int32_t buffUniqueID, std::shared_ptr<const RoleActionRow> tab, int32_t time,
                  RoleObject* target) override;
  // Kept as "id@time".
  void PlayAction(int32_t id, int32_t time) override {
    Actions.push_back(std::to_string(id) + "@" + std::to_string(time));
  }
  void Update() override { ++Updates; }
  void StopAllAction() override {
    ++StopAll;
    ActionsBeforeStopAll = Actions.size();
  }
  void StopAllCastBuffAction() override { ++StopCastBuff; }
  void OnLoadFinishBuffEffect() override { ++BuffEffectsShown; }
  // Whether one was started since the last `StopAllAction`.
  bool IsPlayingAction(int32_t id) const override;
  void StopAction(int32_t id, int32_t time) override;
  void StopBuffAction(int32_t buffUniqueID, int32_t time, bool clear) override;
  void BuffCountChange(int32_t action, int32_t count) override;
  bool CheckBuffLinkAction(RoleObject* att, int32_t id) const override;
  int64_t PlayedCount(int32_t timing) const override;

  std::vector<PlayedAction> Played;
  int32_t Updates = 0, StopAll = 0, StopCastBuff = 0, BuffEffectsShown = 0;
  std::size_t ActionsBeforeStopAll = 0;
  std::vector<std::string> Actions;
  std::vector<std::string> Stopped;
  // The buff stack counts passed on, as "action:count".
  std::vector<std::string> Counts;
  // The recorded (buff, row id) pairs.
  std::vector<std::pair<int32_t, int32_t>> BuffPairs;
  engine::Ref<RoleObject> Owner;
};

// The skill rows the roles and the scene manager consult when a skill is used, ranged or warned
// about (`SkillConfig.GetTab`). The default answers the rows a test puts in `rows`, else null.
class IRoleSkillRows {
 public:
  virtual ~IRoleSkillRows() = default;
  virtual std::shared_ptr<SkillTab> GetSkillTab(int32_t id) {
    auto it = rows.find(id);
    return it == rows.end() ? nullptr : it->second;
  }
  std::unordered_map<int32_t, std::shared_ptr<SkillTab>> rows;
};

// The skill presentation of the roles: each role's action player, the rows of the table, the
// first `Blink` event of a row as a charge reads it and the charge stages played or stopped on a
// role. The default makes recording players, answers the rows a test puts in `actionTabs` and
// `rows` (a row's blink event) and records each charge stage as "Play(action,stage)" /
// "Stop(action,stage)".
class IRoleSkillActions {
 public:
  enum class ChargeStage : int32_t { ChargeBegin = 0, ChargeEnd = 1, ChargeHit = 2 };
  // A row's first `Blink` event: its optional "speed" and "time" arguments.
  struct BlinkEvent {
    std::optional<float> speed;
    std::optional<float> time;
  };
  virtual ~IRoleSkillActions() = default;
  virtual std::shared_ptr<RoleActionPlayer> MakeActionPlayer(RoleObject& role);
  virtual std::shared_ptr<const RoleActionRow> GetActionTab(int32_t action);
  // The default knows the rows of `rows` and `actionTabs`.
  virtual bool HasActionRow(int32_t action) { return rows.count(action) > 0 || actionTabs.count(action) > 0; }
  // The row's first `Blink` event; none when the row has none or there is no row.
  virtual std::optional<BlinkEvent> FindBlink(int32_t action);
  virtual void PlayCharge(RoleObject& role, int32_t action, ChargeStage stage);
  virtual void StopCharge(RoleObject& role, int32_t action, ChargeStage stage);

  std::unordered_map<int32_t, std::shared_ptr<RoleActionRow>> actionTabs;
  // Action id to its `Blink` event (none when the row has none).
  std::unordered_map<int32_t, std::optional<BlinkEvent>> rows;
  std::vector<std::string> charges;
};

// The engine's current effect-part and clip-cache budgets (`RolePlatformSetting`).
struct RolePlatformSetting {
  // Seconds an on-demand clip stays cached after its last use.
  float AnimationCacheTime = 30;
  // The most effect parts shown across all roles.
  int32_t ModelEffectCount = 10;
  // High-quality monster models.
  bool ModelQulity = true;
};

// The quality settings as the role objects read them: the per-device budgets
// (`SystemSetting.GetCurPlatformSetting()`), the effect quality, the HDR flag of the image effects,
// the rotation keeper (`NoRotation`) and the player's switches of the guard pet's speech bubbles
// (`showGuardBubble`) and of the camera following automatic moves (`cameraAutoFollow`). The
// presentation installs them; the default answers the row set on it, and both switches on, as
// the settings start.
class IRoleSettings {
 public:
  virtual ~IRoleSettings() = default;
  virtual const RolePlatformSetting& GetCurPlatformSetting();
  // The effect quality setting (high shows an instance's "h" child, low its "l" child); the
  // stand-in answers high.
  virtual bool EffectQualityHigh() { return true; }
  // Gives `go` the component that keeps its world rotation as it is now, once per object; the
  // stand-in records the objects.
  virtual void KeepRotation(engine::GameObject& go);
  std::vector<engine::GameObject*> rotationKept;
  virtual bool ShowGuardBubble() { return true; }
  virtual bool CameraAutoFollow() { return true; }
  // The relax-voice switch (`GetPlayerVoice`) and the guard pet's model and name switches for the
  // main player's pet and for others' (`showSelfGuardModel`, `showOtherGuardModel`,
  // `showSelfGuardName`, `showOtherGuardName`); the default has all on.
  virtual bool GetPlayerVoice() { return true; }
  virtual bool ShowGuardModel(bool mainPlayer) {
    (void)mainPlayer;
    return true;
  }
  virtual bool ShowGuardName(bool mainPlayer) {
    (void)mainPlayer;
    return true;
  }

  RolePlatformSetting setting;
};

// Crowd mode (`RoleLowQuality.IsLowQuality`) and the player model quality
// (`SystemSetting.GetCurPlayerQulity`), as the roles read them. The presentation installs it; the
// default has crowd mode off and high player quality.
// Also the follow camera's seat modes: its state, the special follow on a bone, the first-person
// view with its model and saved angles and the aiming circle; the default records each call in
// `cameraCalls` ("SetCameraState(3)", ...).
class IRolePresentation {
 public:
  // The follow camera's states (`CameraManager.CameraState`).
  static constexpr int32_t Follow = 0, FirstPerson = 2, TypeSpecialFollow = 3;
  virtual ~IRolePresentation() = default;
  virtual bool IsLowQuality() { return false; }
  virtual bool PlayerQualityHigh() { return true; }
  virtual void SetCameraState(int32_t state);
  virtual void SetSpecialFollowObject(engine::Transform* node);
  virtual void SetBombCircle(float radius, float range);
  virtual void SaveCurrentData();
  virtual void UseSaveData();
  virtual void SetFirstPerson(engine::Transform* bone, float pitchMax, float yawMax);
  virtual void LoadFirstPersonModel(const std::string& model, engine::Vector3 position, engine::Quaternion rotation);
  virtual void DeleteFirstPersonModel();
  std::vector<std::string> cameraCalls;
};

// The main-player controller as the role reaches it: made when the role becomes the main player,
// told when the player cannot move and dies, that its teleport arrived or it is to stop, the
// mount's flying height, asked whether the player stands in water and may play idle actions, and
// the main player's selection. Character control installs it; the default adds a part that
// records each call by name (with the walk map's auto-move, as the controller adds it), never in
// water, relax allowed, and selects nothing.
class IMainPlayerRole {
 public:
  virtual ~IMainPlayerRole() = default;
  virtual engine::Component* AddController(RoleObject& role);
  virtual void OnCannotMove(engine::Component& controller);
  virtual void OnDead(engine::Component& controller);
  virtual void StopTeleport(engine::Component& controller);
  virtual void StopMove(engine::Component& controller);
  virtual void SetFlyHeight(engine::Component& controller, float height);
  virtual bool IsRoleInWater(engine::Component& controller) {
    (void)controller;
    return false;
  }
  virtual bool RelaxEnable(engine::Component& controller) {
    (void)controller;
    return true;
  }
  // The selection ring of the main player's controller when its target is the role `userId`.
  virtual engine::GameObject* SelectionMarkerOn(uint32_t userId) {
    (void)userId;
    return nullptr;
  }
  // The controller's selected target, or null.
  virtual RoleObject* SelectTarget(engine::Component& controller) {
    (void)controller;
    return nullptr;
  }
  // Clears the controller's selection (`Select` with no target, not manual).
  virtual void ClearSelect(engine::Component& controller);
};

// The replay controllers of other players and of monsters and NPCs, and the server events they
// replay on the server clock (stamps are server seconds, doubles). Character control installs it;
// the default adds a recording part of the controller's kind that keeps each call (as "AddMove",
// "AddSetDir(90)", "AddClientSkill(3,2)", ...) and replays nothing; a blink of a role without such
// a part teleports at once.
class IRoleReplay {
 public:
  enum class Controller : int32_t { Player = 1, Monster = 2 };
  virtual ~IRoleReplay() = default;
  virtual engine::Component* AddController(RoleObject& role, Controller kind);
  // A player's move, of a `MoveReportType` code, to the world point `pos`.
  virtual void AddMove(engine::Component& controller, engine::Vector3 pos, int32_t type, double time);
  // A player's forced move, of a force report code, with its speed, shown direction and walk flag.
  virtual void AddForceMove(engine::Component& controller, engine::Vector3 pos, int32_t type, double time, float speed,
                            float dir, bool ismove);
  // A monster's or NPC's walk to the ground-plane point `pos` (world x, z).
  virtual void AddMonsterMove(engine::Component& controller, engine::Vector2 pos, double time);
  virtual void AddTaskMove(engine::Component& controller, float x, float y, bool finishhide);
  virtual void AddSetDir(engine::Component& controller, float dir, double time);
  // A teleport replayed by the role's player or monster controller.
  virtual void AddBlink(RoleObject& role, engine::Vector2 pos, int32_t type, int32_t action, RoleObject* target,
                        double time);
  virtual void AddUseSkill(engine::Component& controller, int32_t skill, int32_t action, int32_t type,
                           RoleObject* target, engine::Vector2 pos, bool enemy, double time);
  virtual void AddUseLinkSkill(engine::Component& controller, int32_t action,
                               const std::vector<engine::Ref<RoleObject>>& target, double time);
  virtual void AddUseChainSkill(engine::Component& controller, int32_t action,
                                const std::vector<engine::Ref<RoleObject>>& target, double time);
  virtual void AddSkillStop(engine::Component& controller, int32_t action, double time);
  // Only a player's controller replays a dead-body search.
  virtual void AddFindDeadBody(engine::Component& controller, RoleObject* target, double time);
  // Boarding and leaving a vehicle seat; the leave's drop point is put on the ground as it is queued.
  virtual void AddGetOnBus(engine::Component& controller, RoleObject* bus, int32_t seatid, bool anim, double time);
  virtual void AddGetOffBus(engine::Component& controller, engine::Vector3 pos, bool anim, double time);
  // The life-state change (1 alive, 2 dead, 3 disappear); due as soon as it reaches the head.
  virtual void AddAliveType(engine::Component& controller, int32_t type);
  virtual void AddSpeedChange(engine::Component& controller, float speed, double time);
  // Taking and leaving a seat of a multi-seat mount.
  virtual void AddGetOnRide(engine::Component& controller, RoleObject* passenger, const std::string& strBoneName,
                            bool anim, double time, const std::string& strAnimName);
  virtual void AddGetOffRide(engine::Component& controller, engine::Vector3 pos, bool anim, double time);
  // A vehicle weapon stage the driver's controller replays.
  virtual void AddClientSkill(engine::Component& controller, engine::Vector3 p1, engine::Vector3 p2, int32_t skill,
                              int32_t type, RoleObject* target, double time);
};

// The role rings of buff warnings (`SkillWarningManager.ShowRoleRing`): a ring from radius
// `empty` to `radius` kept on the ground under the role for `time` seconds, drawn with the
// material at `mat`. The skills install it; the default shows nothing.
class IRoleSkillWarnings {
 public:
  virtual ~IRoleSkillWarnings() = default;
  virtual void ShowRoleRing(RoleObject& role, float radius, float empty, const std::string& mat, float time) {
    (void)role, (void)radius, (void)empty, (void)mat, (void)time;
  }
};

// The vehicle mover of one role (`CBusMove`): the driver's stick on a freely driven vehicle and
// the replay of other riders. The default, for a run without character control, is never in
// operation mode and counts what it is given.
class RoleBusMove {
  MM_SHARED(RoleBusMove)
 public:
  virtual ~RoleBusMove() = default;
  virtual bool IsOpenOperationMode() { return false; }
  virtual void AddMove(engine::Vector3 pos, int32_t type, double time) {
    (void)pos, (void)type, (void)time;
    ++Moves;
  }
  virtual void DealWithMoveSpeed(float speed, double time, int32_t type, float maxForward) {
    (void)speed, (void)time, (void)type, (void)maxForward;
    ++SpeedChanges;
  }
  // The mover's frame step (driving input and the replay of vehicle moves); the default counts it.
  virtual void UpdateBusMove() { ++Frames; }
  // The main player's vehicle speed step, run by its controller each frame; the default has no
  // vehicle speed.
  virtual void UpdateCurrentSpeed(engine::Component& mainPlayerController) { (void)mainPlayerController; }
  // Whether the main player's move step may go on this frame; false sets no step. With
  // `normalMove` false the vehicle has set `target` itself. The default lets every step go on.
  virtual bool GetMovePosition(engine::Vector3 press, engine::Vector3 dir, engine::Vector3& target, bool& normalMove) {
    (void)press, (void)dir, (void)target, (void)normalMove;
    return true;
  }
  int32_t Moves = 0, SpeedChanges = 0;
  int64_t Frames = 0;
};

// What character control gives every role when it is made: its vehicle mover. Character control
// installs it; the default makes a default mover.
class IRoleControl {
 public:
  virtual ~IRoleControl() = default;
  virtual std::shared_ptr<RoleBusMove> MakeBusMove(RoleObject& role);
};

// The vehicle type and seat rows by id (`BusConfig.GetTab`, `BusSeatConfig.GetTab`), which
// character control installs. The default answers the rows a test puts in `types` and `seats`,
// else none.
class IRoleVehicles {
 public:
  virtual ~IRoleVehicles() = default;
  virtual std::shared_ptr<BusTab> GetBusTab(int32_t id) {
    auto it = types.find(id);
    return it == types.end() ? nullptr : it->second;
  }
  virtual std::shared_ptr<BusSeatTab> GetSeatTab(int32_t id) {
    auto it = seats.find(id);
    return it == seats.end() ? nullptr : it->second;
  }
  std::unordered_map<int32_t, std::shared_ptr<BusTab>> types;
  std::unordered_map<int32_t, std::shared_ptr<BusSeatTab>> seats;
};

class RolesPorts {
 public:
  static IRoleVehicles& Vehicles();
  static void SetVehicles(IRoleVehicles* s);
  static IRoleControl& Control();
  static void SetControl(IRoleControl* s);
  static IRolePresentation& Presentation();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetPresentation(IRolePresentation* s);
  static IRoleSettings& Settings();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSettings(IRoleSettings* s);
  static IMainPlayerRole& MainPlayer();
  static void SetMainPlayer(IMainPlayerRole* s);
  static IRoleSound& Sound();
  static void SetSound(IRoleSound* s);
  static IRoleEffects& Effects();
  static void SetEffects(IRoleEffects* s);
  static IRoleFootprints& Footprints();
  static void SetFootprints(IRoleFootprints* s);
  static IRoleCamera& Camera();
  static void SetCamera(IRoleCamera* s);
  static IRoleImageEffects& ImageEffects();
  static void SetImageEffects(IRoleImageEffects* s);
  static IRoleResources& RoleRes();
  static void SetRoleRes(IRoleResources* s);
  static RoleSceneQueries& SceneQueries();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSceneQueries(RoleSceneQueries* s);
  static IRoleHeadNames& HeadNames();
  static void SetHeadNames(IRoleHeadNames* s);
  static IRoleSkillActions& SkillActions();
  static void SetSkillActions(IRoleSkillActions* s);
  static IRoleSkillRows& SkillRows();
  static void SetSkillRows(IRoleSkillRows* s);
  static IRoleReplay& Replay();
  static void SetReplay(IRoleReplay* s);
  static IRoleSkillWarnings& SkillWarnings();
  static void SetSkillWarnings(IRoleSkillWarnings* s);
};
