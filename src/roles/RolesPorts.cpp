/*
 * Resolves each role port through the current engine's services and supplies the default behaviour
 * used while no layer above has installed its own. The resource defaults forward to the role
 * resource scheduler and fall back to an immediate answer or to nothing without one. The action
 * player, main-player, charge and camera defaults record what they were asked as text or entries
 * that can be read back later. Ports are looked up at every call, so a newly installed
 * implementation is seen by the next caller, while a reference kept from before still points to
 * the earlier one.
 */
#include "roles/RolesPorts.h"

#include <algorithm>
#include <stdexcept>

#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/text/NumberFormat.h"
#include "engine/core/Services.h"
#include "engine/text/NumberFormat.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "walkmap/MainPlayerFindPathController.h"

namespace {

// Groups slots under a single service type, so one lookup reaches them all. The ports further down
// that are not listed here fetch their own slot by its type instead.
struct Slots {
  engine::ServiceSlot<RoleSceneQueries> scene;
  engine::ServiceSlot<IRoleCamera> camera;
  engine::ServiceSlot<IRoleImageEffects> imageEffects;
  engine::ServiceSlot<IRoleSound> sound;
  engine::ServiceSlot<IRoleResources> resources;
  engine::ServiceSlot<IRoleHeadNames> headNames;
  engine::ServiceSlot<IRoleEffects> effects;
  engine::ServiceSlot<IRoleFootprints> footprints;
  engine::ServiceSlot<IRoleSkillActions> skillActions;
  engine::ServiceSlot<IRoleSkillRows> skillRows;
  engine::ServiceSlot<IMainPlayerRole> mainPlayer;
};

// Only the load path goes through this helper, because a lost load is worth an error in the log.
// The other forwards read Instance directly and stay quiet when it is null.
RoleResManager* Scheduler() {
  RoleResManager* scheduler = RoleResManager::Instance.get();
  if (!scheduler) LogManager::LogError("RoleResManager: there is no role resource scheduler; role resources do not load");
  return scheduler;
}

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

void IRoleResources::LoadRoleRes(int32_t id, const std::string& path, bool isLoadNow, bool isCountLimitRes,
                                 bool ismain, float distance, bool action, LoadRequestType type, engine::Variant obj,
                                 AsyncLoadCallBack callback) {
  // The empty path is tested first so that it never reaches Scheduler(), which would log an error
  // for a request that needs no scheduler.
  RoleResManager* scheduler = path.empty() ? nullptr : Scheduler();
  if (!scheduler) {
    // The callback runs before this method returns, with the caller's obj and a null resource.
    // Callers must therefore have their own state ready before they ask for a load.
    if (callback) callback(std::move(obj), nullptr);
    return;
  }
  scheduler->LoadRoleRes(id, path, isLoadNow, isCountLimitRes, ismain, distance, action, type, std::move(obj),
                         std::move(callback));
}

void IRoleResources::ReleaseRes(const std::string& path, int32_t count) {
  // Filtering here keeps releases in step with loads: an empty path was never passed to the
  // scheduler, so there is nothing to give back for it.
  if (path.empty() || count == 0) return;
  if (RoleResManager* scheduler = RoleResManager::Instance.get()) scheduler->ReleaseRes(path, count);
}

void IRoleResources::LoadRoleFinish(int32_t id, bool isCountLimitResObj) {
  if (RoleResManager* scheduler = RoleResManager::Instance.get()) scheduler->LoadRoleFinish(id, isCountLimitResObj);
}

void IRoleResources::DestroyRole(int32_t id, bool force) {
  if (RoleResManager* scheduler = RoleResManager::Instance.get()) scheduler->DestroyRole(id, force);
}

void IRoleResources::SetRoleLoadSortDistance(int32_t id, float dis) {
  if (RoleResManager* scheduler = RoleResManager::Instance.get()) scheduler->SetRoleLoadSortDistance(id, dis);
}

void IRoleResources::AddEffectInitRequest(engine::GameObject* templ, std::function<void(engine::GameObject*)> done) {
  // A null template is treated like a missing scheduler, so both cases take the immediate branch
  // and a null template ends in done(nullptr).
  RoleResManager* scheduler = templ ? RoleResManager::Instance.get() : nullptr;
  if (!scheduler) {
    // Without a scheduler to spread the copies over frames, the copy is made at once.
    engine::GameObject* copy = templ ? engine::Instantiate(templ) : nullptr;
    if (done) done(copy);
    return;
  }
  // The wrapper keeps its own copy of done, since the scheduler may call it after this method has
  // returned, and it accepts an empty done.
  scheduler->AddEffectInitRequest(templ, EffectInitCallBack([done](engine::GameObject* copy) {
                                    if (done) done(copy);
                                  }));
}

// Hands out a reference so that callers can raise and lower the count in place. Which counter it
// is depends on whether a scheduler exists at this moment, so fetch it anew for each change
// instead of keeping the reference.
int32_t& IRoleResources::ModelEffectCount() {
  RoleResManager* scheduler = RoleResManager::Instance.get();
  return scheduler ? scheduler->ModelEffectCount : effectParts_;
}

IRoleResources& RolesPorts::RoleRes() { return Ports().resources.get(); }
void RolesPorts::SetRoleRes(IRoleResources* s) { Ports().resources.set(s); }

IRoleImageEffects& RolesPorts::ImageEffects() { return Ports().imageEffects.get(); }
void RolesPorts::SetImageEffects(IRoleImageEffects* s) { Ports().imageEffects.set(s); }
IRoleCamera& RolesPorts::Camera() { return Ports().camera.get(); }
void RolesPorts::SetCamera(IRoleCamera* s) { Ports().camera.set(s); }

RoleSceneQueries& RolesPorts::SceneQueries() { return Ports().scene.get(); }
void RolesPorts::SetSceneQueries(RoleSceneQueries* s) { Ports().scene.set(s); }

IRoleSound& RolesPorts::Sound() { return Ports().sound.get(); }
void RolesPorts::SetSound(IRoleSound* s) { Ports().sound.set(s); }
IRoleHeadNames& RolesPorts::HeadNames() { return Ports().headNames.get(); }
void RolesPorts::SetHeadNames(IRoleHeadNames* s) { Ports().headNames.set(s); }
IMainPlayerRole& RolesPorts::MainPlayer() { return Ports().mainPlayer.get(); }
void RolesPorts::SetMainPlayer(IMainPlayerRole* s) { Ports().mainPlayer.set(s); }

namespace {

void RecordOn(engine::Component& c, std::string call) {
  if (auto* part = dynamic_cast<PendingRolePart*>(&c)) part->Record(std::move(call));
}

}  // namespace

// Adds two components but returns only the recorder, since that is the one the other defaults here
// cast back to when they write down a call. The path controller has to be found on the game
// object.
engine::Component* IMainPlayerRole::AddController(RoleObject& role) {
  auto* part = role.gameObject()->AddComponent<PendingRolePart>();
  part->Kind = "MainPlayerController";
  role.gameObject()->AddComponent<MainPlayerFindPathController>();
  return part;
}
void IMainPlayerRole::OnCannotMove(engine::Component& c) { RecordOn(c, "OnCannotMove"); }
void IMainPlayerRole::OnDead(engine::Component& c) { RecordOn(c, "OnDead"); }
void IMainPlayerRole::StopTeleport(engine::Component& c) { RecordOn(c, "StopTeleport"); }
void IMainPlayerRole::StopMove(engine::Component& c) { RecordOn(c, "StopMove"); }
// Recorded as "Select(null)", not under the method's own name, so a search for "ClearSelect" finds
// nothing.
void IMainPlayerRole::ClearSelect(engine::Component& c) { RecordOn(c, "Select(null)"); }
void IMainPlayerRole::SetFlyHeight(engine::Component& c, float height) {
  RecordOn(c, "FlyHeight(" + engine::FormatGeneral(height) + ")");
}
IRoleEffects& RolesPorts::Effects() { return Ports().effects.get(); }
void RolesPorts::SetEffects(IRoleEffects* s) { Ports().effects.set(s); }
IRoleFootprints& RolesPorts::Footprints() { return Ports().footprints.get(); }
void RolesPorts::SetFootprints(IRoleFootprints* s) { Ports().footprints.set(s); }

void IRoleEffects::SetEffectActive(engine::GameObject* go, bool active) {
  if (go) go->SetActive(active);
}

// The null result means that no trail exists, so the step and destroy handlers below have no work
// to do.
engine::Component* IRoleFootprints::AddStealthTrail(RoleObject&, float) { return nullptr; }
engine::Component* IRoleFootprints::AddFireTrail(RoleObject&, const std::string&, float) { return nullptr; }
void IRoleFootprints::OnAddStep(engine::Component&, bool) {}
void IRoleFootprints::SetDestroy(engine::Component&) {}
engine::Component* IRoleFootprints::AddLandHorseFootEffect(RoleObject&, const BaseObjectTab&, float) { return nullptr; }
void IRoleFootprints::OnLandHorseStep(engine::Component&, bool) {}
void IRoleFootprints::SetShowFootEffectState(engine::Component&, bool) {}

// ---- the recording action player and the skill presentation's default ----

RecordingActionPlayer::RecordingActionPlayer(RoleObject* owner) : Owner(owner) {}

// A null player fails the cast too and throws the same logic_error, so the returned reference is
// always bound to a real recorder.
RecordingActionPlayer& RecordingActionPlayer::Of(const std::shared_ptr<RoleActionPlayer>& player) {
  auto* recording = dynamic_cast<RecordingActionPlayer*>(player.get());
  if (!recording) throw std::logic_error("the role's action player does not record");
  return *recording;
}

// Records the play first and then shows damage if the timing is one of the row's. With
// DamageTimings {5}, a play at 5 calls ShowDamage on the target, while a play at 0 is only
// recorded. Without a target or an owner no damage is shown, because the owner's UserId names who
// dealt it.
void RecordingActionPlayer::PlayAction(std::shared_ptr<const RoleActionRow> tab, int32_t time, RoleObject* target,
                                       const engine::Vector3& position, int32_t channel, int32_t buffcount,
                                       bool isenemy, std::optional<float> damageTime) {
  if (!tab) return;
  // The values are matched to PlayedAction by position, so a field added or moved there must be
  // changed here as well. The literal 0 is the buff id, which the buff form fills in afterwards.
  Played.push_back({tab, time, engine::Ref<RoleObject>(target), position, channel, buffcount, isenemy, 0, damageTime, false});
  // The row's damage event shows the hit when it starts, which this player takes as at once.
  RoleObject* owner = Owner.get();
  if (target && owner && std::find(tab->DamageTimings.begin(), tab->DamageTimings.end(), time) != tab->DamageTimings.end())
    target->ShowDamage(tab->ID, owner->UserId);
}

void RecordingActionPlayer::PlayAction(int32_t buffUniqueID, std::shared_ptr<const RoleActionRow> tab, int32_t time,
                                       RoleObject* target) {
  // This check must come before the rest: the row's ID is read next, and a refused play would
  // leave no new entry for Played.back() to mark.
  if (!tab) return;
  BuffPairs.emplace_back(buffUniqueID, tab->ID);
  PlayAction(tab, time, target, engine::Vector3(0, 0, 0), 0, 0, true, std::nullopt);
  Played.back().buffUniqueId = buffUniqueID;
}

// Looks only at plays started by id, and only at those after the mark set by StopAllAction. The
// "@" in the prefix keeps ids apart: 12 gives "12@", which does not match "123@0".
bool RecordingActionPlayer::IsPlayingAction(int32_t id) const {
  const std::string prefix = std::to_string(id) + "@";
  for (std::size_t i = ActionsBeforeStopAll; i < Actions.size(); ++i)
    if (Actions[i].starts_with(prefix)) return true;
  return false;
}

void RecordingActionPlayer::StopAction(int32_t id, int32_t time) {
  // The request is noted even if no running play matches, so Stopped lists what was asked for, not
  // what was found.
  Stopped.push_back(std::to_string(id) + "@" + std::to_string(time));
  // Only the first running match ends, so two equal plays need two calls. Reading tab without a
  // check is fine because PlayAction refuses null rows.
  for (PlayedAction& a : Played)
    if (!a.stopped && a.tab->ID == id && a.time == time) {
      a.stopped = true;
      return;
    }
}

// Goes through the buff's pairs from newest to oldest and ends at most one running play for each.
// With pairs (7,100) and (7,200) both running at timing 0, stopping buff 7 records "200@0" and
// then "100@0". Unlike StopAction, nothing is recorded for a pair without a match.
void RecordingActionPlayer::StopBuffAction(int32_t buffUniqueID, int32_t time, bool clear) {
  for (auto pair = BuffPairs.rbegin(); pair != BuffPairs.rend(); ++pair) {
    if (pair->first != buffUniqueID) continue;
    for (PlayedAction& a : Played)
      if (!a.stopped && a.buffUniqueId == buffUniqueID && a.tab->ID == pair->second && a.time == time) {
        a.stopped = true;
        Stopped.push_back(std::to_string(pair->second) + "@" + std::to_string(time));
        break;
      }
  }
  // The pairs are erased after the loop because erasing inside it would invalidate the iterator.
  // With clear false they stay, so a later call for another timing can still find them.
  if (clear) std::erase_if(BuffPairs, [buffUniqueID](const auto& p) { return p.first == buffUniqueID; });
}

void RecordingActionPlayer::BuffCountChange(int32_t action, int32_t count) {
  Counts.push_back(std::to_string(action) + ":" + std::to_string(count));
}

// Compares att with the target given to the play. A null att matches a play that was started
// without a target.
bool RecordingActionPlayer::CheckBuffLinkAction(RoleObject* att, int32_t id) const {
  for (const PlayedAction& a : Played)
    if (!a.stopped && a.tab->ID == id && a.target.get() == att) return true;
  return false;
}

// Stopped plays still count, since stopping only sets a flag on the entry. Plays started by id are
// kept in Actions and are not included.
int64_t RecordingActionPlayer::PlayedCount(int32_t timing) const {
  return std::count_if(Played.begin(), Played.end(), [timing](const PlayedAction& a) { return a.time == timing; });
}

std::shared_ptr<RoleActionPlayer> IRoleSkillActions::MakeActionPlayer(RoleObject& role) {
  return std::make_shared<RecordingActionPlayer>(&role);
}

std::shared_ptr<const RoleActionRow> IRoleSkillActions::GetActionTab(int32_t action) {
  auto it = actionTabs.find(action);
  return it == actionTabs.end() ? nullptr : it->second;
}

// An unknown action and a known row without a blink both come back as nullopt; HasActionRow tells
// the two apart.
std::optional<IRoleSkillActions::BlinkEvent> IRoleSkillActions::FindBlink(int32_t action) {
  auto it = rows.find(action);
  return it == rows.end() ? std::nullopt : it->second;
}

// The stage is written as its number, so action 15 at ChargeHit becomes "Play(15,2)". StopCharge
// appends to the same list, which keeps the order between starts and stops.
void IRoleSkillActions::PlayCharge(RoleObject&, int32_t action, ChargeStage stage) {
  charges.push_back("Play(" + std::to_string(action) + "," + std::to_string(static_cast<int32_t>(stage)) + ")");
}

void IRoleSkillActions::StopCharge(RoleObject&, int32_t action, ChargeStage stage) {
  charges.push_back("Stop(" + std::to_string(action) + "," + std::to_string(static_cast<int32_t>(stage)) + ")");
}

IRoleSkillActions& RolesPorts::SkillActions() { return Ports().skillActions.get(); }
void RolesPorts::SetSkillActions(IRoleSkillActions* s) { Ports().skillActions.set(s); }
IRoleSkillRows& RolesPorts::SkillRows() { return Ports().skillRows.get(); }
void RolesPorts::SetSkillRows(IRoleSkillRows* s) { Ports().skillRows.set(s); }

// Objects are compared by address and held as plain pointers, so the list does not keep them
// alive. Asking twice for one object leaves a single entry.
void IRoleSettings::KeepRotation(engine::GameObject& go) {
  for (engine::GameObject* kept : rotationKept)
    if (kept == &go) return;
  rotationKept.push_back(&go);
}

// Returns a reference to the public member, so a budget changed on the default object is seen
// through references already handed out.
const RolePlatformSetting& IRoleSettings::GetCurPlatformSetting() { return setting; }

// The slot is a service of its own, and the setter must name the same slot type or it would
// install into a different one.
IRoleSkillWarnings& RolesPorts::SkillWarnings() {
  return engine::Services::Current().Get<engine::ServiceSlot<IRoleSkillWarnings>>().get();
}
void RolesPorts::SetSkillWarnings(IRoleSkillWarnings* s) {
  engine::Services::Current().Get<engine::ServiceSlot<IRoleSkillWarnings>>().set(s);
}
IRoleVehicles& RolesPorts::Vehicles() { return engine::Services::Current().Get<engine::ServiceSlot<IRoleVehicles>>().get(); }
void RolesPorts::SetVehicles(IRoleVehicles* s) { engine::Services::Current().Get<engine::ServiceSlot<IRoleVehicles>>().set(s); }
// Makes a new mover on every call, so roles do not share move counters.
std::shared_ptr<RoleBusMove> IRoleControl::MakeBusMove(RoleObject&) { return std::make_shared<RoleBusMove>(); }
IRoleControl& RolesPorts::Control() { return engine::Services::Current().Get<engine::ServiceSlot<IRoleControl>>().get(); }
void RolesPorts::SetControl(IRoleControl* s) { engine::Services::Current().Get<engine::ServiceSlot<IRoleControl>>().set(s); }
IRoleSettings& RolesPorts::Settings() { return engine::Services::Current().Get<engine::ServiceSlot<IRoleSettings>>().get(); }
void RolesPorts::SetSettings(IRoleSettings* s) { engine::Services::Current().Get<engine::ServiceSlot<IRoleSettings>>().set(s); }

void IRolePresentation::SetCameraState(int32_t state) { cameraCalls.push_back("SetCameraState(" + std::to_string(state) + ")"); }
// A null node is recorded as "null", so ending the special follow is visible in the list too.
void IRolePresentation::SetSpecialFollowObject(engine::Transform* node) {
  cameraCalls.push_back(std::string("SetSpecialFollowObject(") + (node ? node->name() : "null") + ")");
}

void IRolePresentation::SetBombCircle(float radius, float range) {
  cameraCalls.push_back("SetBombCircle(" + engine::FormatGeneral(radius) + "," + engine::FormatGeneral(range) + ")");
}

void IRolePresentation::SaveCurrentData() { cameraCalls.push_back("SaveCurrentData"); }
void IRolePresentation::UseSaveData() { cameraCalls.push_back("UseSaveData"); }
void IRolePresentation::SetFirstPerson(engine::Transform* bone, float pitchMax, float yawMax) {
  cameraCalls.push_back(std::string("SetFirstPerson(") + (bone ? bone->name() : "null") + "," +
                        engine::FormatGeneral(pitchMax) + "," + engine::FormatGeneral(yawMax) + ")");
}

// Only the model path is recorded; the position and rotation are left out of the text.
void IRolePresentation::LoadFirstPersonModel(const std::string& model, engine::Vector3, engine::Quaternion) {
  cameraCalls.push_back("LoadFirstPersonModel(" + model + ")");
}

void IRolePresentation::DeleteFirstPersonModel() { cameraCalls.push_back("DeleteFirstPersonModel"); }

IRolePresentation& RolesPorts::Presentation() { return engine::Services::Current().Get<engine::ServiceSlot<IRolePresentation>>().get(); }
void RolesPorts::SetPresentation(IRolePresentation* s) { engine::Services::Current().Get<engine::ServiceSlot<IRolePresentation>>().set(s); }
