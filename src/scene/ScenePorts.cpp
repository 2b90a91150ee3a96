/*
 * Gives the scene code one access point per outside service and supplies default behaviour for
 * several of them. A getter fetches a slot from the current engine's services and returns the
 * service in it; the matching setter swaps that service. Many defaults only leave a note through
 * ScenePending, but skill ranges and weapon stages append to lists of their own, and the effects
 * default really loads, copies and destroys objects. A service must be set before the scene code
 * asks for it, as a getter answers with whatever the slot holds at that moment.
 */
#include "scene/ScenePorts.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "resource/ResourceManager.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/text/NumberFormat.h"
#include "roles/RoleObject.h"
#include "scene/ScenePending.h"

namespace {

// One set of these per engine, made of slots that do not depend on one another. A new port needs a
// slot here plus a getter and a setter below; settings and path mesh are the exceptions, with
// slots held directly in the services.
struct Slots {
  engine::ServiceSlot<ISceneCamera> camera;
  engine::ServiceSlot<ISceneSound> sound;
  engine::ServiceSlot<ISceneHud> hud;
  engine::ServiceSlot<ISceneEffects> effects;
  engine::ServiceSlot<ISceneQuestAreas> questAreas;
  engine::ServiceSlot<ISceneRingCheckers> ringCheckers;
  engine::ServiceSlot<ISceneImageEffect> imageEffect;
  engine::ServiceSlot<ISceneGears> gears;
  engine::ServiceSlot<ISceneSkillWarnings> skillWarnings;
  engine::ServiceSlot<ISceneAoeSkills> aoeSkills;
  engine::ServiceSlot<ISceneWeaponSkills> weaponSkills;
  engine::ServiceSlot<ISceneTaskActions> taskActions;
  engine::ServiceSlot<ISceneMovies> movies;
  engine::ServiceSlot<ISceneControl> control;
  engine::ServiceSlot<ISceneDamageLabels> damageLabels;
  engine::ServiceSlot<ISceneSkillRanges> skillRanges;
};

// Fetched anew on each call, so a change of the current engine takes effect at once.
Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

// Returns a reference, so callers need no null check. Do not keep it across a SetImageEffect call,
// since it would still refer to the earlier service. The same holds for the other getters.
ISceneImageEffect& ScenePorts::ImageEffect() { return Ports().imageEffect.get(); }
// The slot receives a bare pointer; whoever installs a service has to keep it alive while it is
// installed.
void ScenePorts::SetImageEffect(ISceneImageEffect* s) { Ports().imageEffect.set(s); }
ISceneCamera& ScenePorts::Camera() { return Ports().camera.get(); }
void ScenePorts::SetCamera(ISceneCamera* s) { Ports().camera.set(s); }
ISceneSound& ScenePorts::Sound() { return Ports().sound.get(); }
void ScenePorts::SetSound(ISceneSound* s) { Ports().sound.set(s); }
ISceneHud& ScenePorts::Hud() { return Ports().hud.get(); }
void ScenePorts::SetHud(ISceneHud* s) { Ports().hud.set(s); }
ISceneEffects& ScenePorts::Effects() { return Ports().effects.get(); }
void ScenePorts::SetEffects(ISceneEffects* s) { Ports().effects.set(s); }
ISceneQuestAreas& ScenePorts::QuestAreas() { return Ports().questAreas.get(); }
void ScenePorts::SetQuestAreas(ISceneQuestAreas* s) { Ports().questAreas.set(s); }
ISceneRingCheckers& ScenePorts::RingCheckers() { return Ports().ringCheckers.get(); }
void ScenePorts::SetRingCheckers(ISceneRingCheckers* s) { Ports().ringCheckers.set(s); }
ISceneSkillWarnings& ScenePorts::SkillWarnings() { return Ports().skillWarnings.get(); }
void ScenePorts::SetSkillWarnings(ISceneSkillWarnings* s) { Ports().skillWarnings.set(s); }
ISceneWeaponSkills& ScenePorts::WeaponSkills() { return Ports().weaponSkills.get(); }
void ScenePorts::SetWeaponSkills(ISceneWeaponSkills* s) { Ports().weaponSkills.set(s); }
// Records the call in the object's own stages list instead of the shared record, so stages survive
// the trimming in ScenePending::Note but are not ordered against other calls. Both points are left
// out of the text.
void ISceneWeaponSkills::PlayClientSkillAction(int32_t skill, int32_t type, uint32_t att, RoleObject* target,
                                               engine::Vector3 p1, engine::Vector3 p2) {
  (void)p1, (void)p2;
  // Skill 101, type 2, attacker 7 and no target give "101 2 7 none"; a target is written by its
  // UserId.
  stages.push_back(std::to_string(skill) + " " + std::to_string(type) + " " + std::to_string(att) + " " +
                   (target ? std::to_string(target->UserId) : std::string("none")));
}
ISceneAoeSkills& ScenePorts::AoeSkills() { return Ports().aoeSkills.get(); }
void ScenePorts::SetAoeSkills(ISceneAoeSkills* s) { Ports().aoeSkills.set(s); }
ISceneTaskActions& ScenePorts::TaskActions() { return Ports().taskActions.get(); }
void ScenePorts::SetTaskActions(ISceneTaskActions* s) { Ports().taskActions.set(s); }
ISceneMovies& ScenePorts::Movies() { return Ports().movies.get(); }
void ScenePorts::SetMovies(ISceneMovies* s) { Ports().movies.set(s); }
ISceneControl& ScenePorts::Control() { return Ports().control.get(); }
void ScenePorts::SetControl(ISceneControl* s) { Ports().control.set(s); }

ISceneDamageLabels& ScenePorts::DamageLabels() { return Ports().damageLabels.get(); }
void ScenePorts::SetDamageLabels(ISceneDamageLabels* s) { Ports().damageLabels.set(s); }
ISceneSkillRanges& ScenePorts::SkillRanges() { return Ports().skillRanges.get(); }
void ScenePorts::SetSkillRanges(ISceneSkillRanges* s) { Ports().skillRanges.set(s); }

namespace {

// Joined by commas without spaces, so a point stays one word in the space-separated range lines.
std::string Point3(engine::Vector3 p) {
  return engine::FormatGeneral(p.x) + "," + engine::FormatGeneral(p.y) + "," + engine::FormatGeneral(p.z);
}

}  // namespace

// The ranges list grows by one line per call and is not trimmed here; the first word tells the
// shape.
void ISceneSkillRanges::AddSkillRect(int32_t skill, engine::Vector3 centre, engine::Vector3 forward, float width,
                                     float height, float time) {
  // Order in the line: skill, centre, forward, width, height, time.
  ranges.push_back("rect " + std::to_string(skill) + " " + Point3(centre) + " " + Point3(forward) + " " +
                   engine::FormatGeneral(width) + " " + engine::FormatGeneral(height) + " " + engine::FormatGeneral(time));
}
// The parameters start with the radii, but the line starts with the skill and the position, as the
// other shapes do.
void ISceneSkillRanges::AddSkillSector(float inner, float outer, float angle, engine::Vector3 forward, int32_t skill,
                                       engine::Vector3 pos, float time) {
  // Order in the line: skill, position, forward, inner, outer, angle, time. Inner, outer and angle
  // are neighbouring floats, so a swapped pair would compile unnoticed.
  ranges.push_back("sector " + std::to_string(skill) + " " + Point3(pos) + " " + Point3(forward) + " " +
                   engine::FormatGeneral(inner) + " " + engine::FormatGeneral(outer) + " " + engine::FormatGeneral(angle) +
                   " " + engine::FormatGeneral(time));
}
// A ring looks the same from each side, so it has neither a forward direction nor an angle.
void ISceneSkillRanges::AddSkillRing(float inner, float outer, int32_t skill, engine::Vector3 pos, float time) {
  ranges.push_back("ring " + std::to_string(skill) + " " + Point3(pos) + " " + engine::FormatGeneral(inner) + " " +
                   engine::FormatGeneral(outer) + " " + engine::FormatGeneral(time));
}

ISceneGears& ScenePorts::Gears() { return Ports().gears.get(); }
void ScenePorts::SetGears(ISceneGears* s) { Ports().gears.set(s); }

void ISceneCamera::SetQuestBlur(bool on) {
  ScenePending::Note(on ? "CameraManager.SetQuestBlur true" : "CameraManager.SetQuestBlur false");
}
// Notes under CCameraGray with "on" and "off" instead of the CameraManager prefix and true or
// false used by the other camera notes.
void ISceneCamera::AddCameraGray() { ScenePending::Note("CCameraGray on"); }
void ISceneCamera::DeleteCameraGray() { ScenePending::Note("CCameraGray off"); }

// The object is not touched: no component is added, and the note carries just the gear id.
void ISceneGears::AddGear(engine::GameObject& go, int32_t gearId) {
  (void)go;
  ScenePending::Note("GearObject " + std::to_string(gearId));
}

// Reports through `arrived`, with null for a failure, so the receiver must cope with null. An
// empty `arrived` is allowed.
void ISceneEffects::LoadEffect(const std::string& path, Arrived arrived) {
  ResourceManager* res = ResourceManager::Instance.get();
  if (!res) {
    // Without a resource manager the callback runs before LoadEffect returns; callers must have
    // their state ready before they call.
    if (arrived) arrived(nullptr);
    return;
  }
  // The lambda holds its own copy of `arrived`, because the load may finish after this function
  // has returned.
  res->Load(path, LoadCachType::None, engine::Variant(),
            AsyncLoadCallBack([arrived](engine::Variant, engine::Object* asset) {
              // A failed load (null) and an asset of another type both end up as null here, so the
              // receiver cannot tell them apart.
              auto* original = dynamic_cast<engine::GameObject*>(asset);
              // The receiver gets an instance of its own and can change or destroy it without
              // touching the loaded asset.
              engine::GameObject* copy = original ? engine::Instantiate(original) : nullptr;
              if (arrived) arrived(copy);
            }));
}

// Counterpart of LoadEffect: destroys the instance handed to `arrived`. The path is not used, so
// the loaded asset is not released here.
void ISceneEffects::DeleteEffect(const std::string& path, engine::GameObject* obj) {
  (void)path;
  // Null is accepted, which lets callers pass on the result of a failed load.
  if (obj) engine::Object::Destroy(obj);
}

// Only the user id is noted; the radii and param are not in the record.
void ISceneRingCheckers::Start(engine::GameObject& roleObject, float inner, float outer, uint32_t userId, int32_t param) {
  (void)roleObject, (void)inner, (void)outer, (void)param;
  ScenePending::Note("RingChecker.Init " + std::to_string(userId));
}
// The note names no role, so with several rings running it does not tell which one stopped.
void ISceneRingCheckers::Stop(engine::GameObject& roleObject) {
  (void)roleObject;
  ScenePending::Note("RingChecker.Stop");
}
// Settings and PathMesh use slots stored on their own in the services. Adding them to Slots as
// well would create a second slot, and a setter and getter using different ones would miss each
// other.
ISceneSettings& ScenePorts::Settings() { return engine::Services::Current().Get<engine::ServiceSlot<ISceneSettings>>().get(); }
IScenePathMesh& ScenePorts::PathMesh() { return engine::Services::Current().Get<engine::ServiceSlot<IScenePathMesh>>().get(); }
void ScenePorts::SetSettings(ISceneSettings* s) { engine::Services::Current().Get<engine::ServiceSlot<ISceneSettings>>().set(s); }
void ScenePorts::SetPathMesh(IScenePathMesh* s) { engine::Services::Current().Get<engine::ServiceSlot<IScenePathMesh>>().set(s); }

// The note is the bare class name, without a method, which sets it apart from the other
// MoveForceManager lines.
void ISceneControl::AddComponents(engine::GameObject& go) {
  (void)go;
  ScenePending::Note("MoveForceManager");
}
void ISceneControl::RemoveAllForce() { ScenePending::Note("MoveForceManager.RemoveAllForce"); }
// Order in the line: id, uid, position, direction. RemoveForce notes the uid alone, so the uid is
// what pairs an added force with its removal.
void ISceneControl::AddForce(int32_t id, uint32_t uid, engine::Vector2 pos, engine::Vector2 dir) {
  ScenePending::Note("MoveForceManager.AddForce " + std::to_string(id) + " " + std::to_string(uid) + " " +
                     engine::FormatGeneral(pos.x) + "," + engine::FormatGeneral(pos.y) + " " +
                     engine::FormatGeneral(dir.x) + "," + engine::FormatGeneral(dir.y));
}
void ISceneControl::RemoveForce(uint32_t uid) { ScenePending::Note("MoveForceManager.RemoveForce " + std::to_string(uid)); }
// A manual selection of role 12 gives "MainPlayerController.Select 12 manual"; otherwise the line
// ends after the id.
void ISceneControl::Select(uint32_t id, bool manual) {
  ScenePending::Note("MainPlayerController.Select " + std::to_string(id) + (manual ? " manual" : ""));
}
// Reads UserId from the player, so the role must still exist when this is called.
void ISceneControl::ownSideFlagChange(RoleObject& player, bool state) {
  ScenePending::Note("MainPlayerController.ownSideFlagChange " + std::to_string(player.UserId) +
                     (state ? " true" : " false"));
}
// Kept apart from the own-side call by name only; the rest of the line has the same form.
void ISceneControl::enemySideFlagChange(RoleObject& player, bool state) {
  ScenePending::Note("MainPlayerController.enemySideFlagChange " + std::to_string(player.UserId) +
                     (state ? " true" : " false"));
}
void ISceneControl::SetMoveState(bool move) {
  ScenePending::Note(move ? "MainPlayerController.SetMoveState true" : "MainPlayerController.SetMoveState false");
}
void ISceneControl::SetFear(bool fear) {
  ScenePending::Note(fear ? "MainPlayerController.SetFear true" : "MainPlayerController.SetFear false");
}
void ISceneControl::SetServerMove(bool server) {
  ScenePending::Note(server ? "MainPlayerController.SetServerMove true" : "MainPlayerController.SetServerMove false");
}
// Carries no level; the new value has to be read elsewhere.
void ISceneControl::LevelUp() { ScenePending::Note("MainPlayerController.LevelUp"); }
void ISceneControl::InitHorseMoveState() { ScenePending::Note("MainPlayerController.InitHorseMoveState"); }
void ISceneControl::ReleaseLockFishing() { ScenePending::Note("MainPlayerController.ReleaseLockFishing"); }
