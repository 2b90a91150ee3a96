#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Variant.h"
#include "engine/math/Vector3.h"
#include "resource/RoleResManager.h"
#include "resource/ResourceTypes.h"

namespace engine {
class AudioSource;
class Component;
class GameObject;
}  // namespace engine
class BaseObjectTab;
class RoleObject;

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

class RolesPorts {
 public:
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
};
