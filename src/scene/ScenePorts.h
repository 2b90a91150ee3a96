#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector2.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine
class RoleObject;

// Ports of the scene manager: small interfaces it owns and the layers above implement. Each
// engine holds one slot per port; the implementation installs itself with the setter, tests
// install fakes, null puts the default back.

// The head-up display as the scene manager reaches it: the screen-edge arrows' per-frame step and
// a role's head display (`headName` is the role's HeadNameObj). The head-up display installs it;
// the default steps no arrows and notes each head-display call.
class ISceneHud {
 public:
  virtual ~ISceneHud() = default;
  virtual void UpdateArrowPrompt() {}
  virtual void ChangeName(engine::Component* headName);
  virtual void SetMilitaryRankIconPath(engine::Component* headName, const std::string& path);
  virtual void SetTeamMark(engine::Component* headName, const std::string& mark);
  virtual void RefreshNPCNameFont(engine::Component* headName, int32_t style, bool updateState);
  virtual void SetNeedInScreen(engine::Component* headName, bool mustIn);
  virtual void SetRangeVisible(engine::Component* headName, bool show);
  // A hit role's name and hit-point bar stay shown: `AlwaysShowHeadName`, `SetShowHp(true)`, `SetDirty()`.
  virtual void ShowHitName(engine::Component* headName);
  // The main player's combo counter on its head display.
  virtual void SetShowCombo(engine::Component* headName, bool show);
  // The bubble of a role's head display: shown for `seconds` of game time, or ended now; and a
  // ticking time as its text (`changeType` 1 counts down, 2 counts up), kept by a component on
  // the role's object `roleObject`. The default notes each call.
  virtual void ShowBubbleTextEmotion(engine::Component* headName, const std::string& text, float seconds);
  virtual void HideBubbleTextEmotion(engine::Component* headName);
  virtual void AddBubbleTime(engine::GameObject& roleObject, engine::Component* headName, float timeValue,
                             int32_t changeType);
  // The display's switches and flags: HP bar, relation style, team and guild marks, a rebuild;
  // and the displays' shared switch that shows or hides every player's display.
  virtual void SetShowHp(engine::Component* headName, bool show);
  virtual void SetRelation(engine::Component* headName);
  virtual void SetTeamMember(engine::Component* headName, bool team);
  virtual void SetGuildMember(engine::Component* headName, bool guild);
  virtual void SetDirty(engine::Component* headName);
  virtual void SetShowAllPlayerHeadName(bool show);
};

// The follow camera, built again after every map scene load, and what boardings and seats ask of
// it: free 3D angles while seated (false restores the saved angle locks), a turn to a heading and
// the turn with the main player's automatic path. The default has no camera, counts the builds
// and notes the other calls.
class ISceneCamera {
 public:
  virtual ~ISceneCamera() = default;
  virtual void InitCamera() { ++Inits; }
  virtual bool Exists() { return false; }
  virtual void Set3DCameraAngle(bool force3DAngle);
  virtual void SetCameraLockPlayerDirect(bool state, float angle, float speed);
  virtual void SetAutoPathRotate(bool on);
  // Puts the camera at that pose (`CameraManager.SetCameraRotation`); the default notes the call.
  virtual void SetCameraRotation(engine::Vector3 position, engine::Quaternion rotation);
  // The scripted camera flight (`CameraTrans`): a flight toward `moveTarget` looking at `lookAt`,
  // a stop of the running one, and whether an outbound flight runs. The default has no flight
  // component: it notes the flight and answers no.
  virtual void SetMoveMsg(engine::Vector3 moveTarget, float moveTime, engine::Vector3 lookAt, float lookTime,
                          float stayTime, float revertTime);
  virtual void StopMove() {}
  virtual bool IsCamOnTrans() { return false; }
  // The follow camera's state (`CameraManager.CameraState`: 1 is CodeControl), -1 without one.
  virtual int32_t CameraState() { return -1; }
  // The blur camera shows the quest blur's role sharp (`CameraManager.SetQuestBlur`); the
  // default notes the call.
  virtual void SetQuestBlur(bool on);
  // The camera's layer distances shortened in the current area (`CameraLayer.SetAreaLowDistance`);
  // false when the camera has no layer-distance component.
  virtual bool SetAreaLowDistance(bool low) {
    (void)low;
    return false;
  }
  // The main camera's grey full-screen effect (`CCameraGray`): added or enabled, and disabled.
  virtual void AddCameraGray();
  virtual void DeleteCameraGray();
  int32_t Inits = 0;
};

// The sound manager as the scene manager drives it: the scene's ambient volume after each scene
// load and the map's music. The presentation installs it; the default plays nothing.
class ISceneSound {
 public:
  virtual ~ISceneSound() = default;
  virtual void OnChangeScene() {}
  virtual void PlayMusic(const std::string& path) { (void)path; }
};

// The effect pool, which the scene manager adds to its own object and clears at scene changes.
// The default has no pool: an effect given back is destroyed.
class ISceneEffects {
 public:
  virtual ~ISceneEffects() = default;
  virtual void AddTo(engine::GameObject& go) { (void)go; }
  // Every scene clear: the live-effect counters and the instances given back.
  virtual void ClearEffect() {}
  // Leaving the scene: every pooled instance and its resource.
  virtual void ReleaseAllEffect() {}
  virtual void DeleteEffect(const std::string& path, engine::GameObject* obj);
  // An instance of the effect template at `path` (`EffectManager.LoadEffect`), handed to
  // `arrived` on the main thread, or null when it cannot be loaded. The default loads the
  // template itself (uncached) and hands over a copy.
  using Arrived = std::function<void(engine::GameObject*)>;
  virtual void LoadEffect(const std::string& path, Arrived arrived);
};

// The dungeon gears of the scene-change table (`GearObject`): attached to a gear's scene object
// with its id (the component puts the object on the monster layer and turns its box collider
// off), and whether an object carries one. The gameplay installs it; the default has no gear
// component: it notes the attach and answers no.
class ISceneGears {
 public:
  virtual ~ISceneGears() = default;
  virtual void AddGear(engine::GameObject& go, int32_t gearId);
  virtual bool HasGear(engine::GameObject& go) {
    (void)go;
    return false;
  }
};

// The quest areas' test pass (TaskAreaManager.UpdateTaskArea), stepped each frame while a main
// player exists. The gameplay installs it; the default has no areas.
class ISceneQuestAreas {
 public:
  virtual ~ISceneQuestAreas() = default;
  virtual void UpdateTaskArea() {}
};

// The ring checkers on roles' objects (`RingChecker`): made when missing, set to the ring, not
// inside and enabled; or disabled and kept. The gameplay installs it; the default notes each call.
class ISceneRingCheckers {
 public:
  virtual ~ISceneRingCheckers() = default;
  virtual void Start(engine::GameObject& roleObject, float inner, float outer, uint32_t userId, int32_t param);
  virtual void Stop(engine::GameObject& roleObject);
};

// The main camera's image effects as the scene manager drives them: the 2 s transition over a
// change between two maps of one scene file, the fresh controller of the create-role scene, the
// quest blur around a role (`ImageEffectController.BeginQuestBlur` / `EndQuestBlur` / `OnBlur`,
// only while the controller exists) and an area's light shafts (`GodRay.SetLight`, only while
// the light-shaft effect exists). The presentation installs it; the default has no controller
// and counts the requests.
class ISceneImageEffect {
 public:
  virtual ~ISceneImageEffect() = default;
  virtual void BeginChangeBitPlane() { ++BitPlaneChanges; }
  virtual void RenewImageEffect() { ++Renewals; }
  virtual bool HasImageEffect() { return false; }
  virtual void BeginQuestBlur(int32_t degree) { (void)degree; }
  virtual void EndQuestBlur() {}
  virtual bool OnBlur() { return false; }
  virtual void GodRaySetLight(engine::Color color, float power, bool active) {
    (void)color;
    (void)power;
    (void)active;
    ++GodRayLights;
  }
  int32_t BitPlaneChanges = 0;
  int32_t Renewals = 0;
  int32_t GodRayLights = 0;
};

// The quality settings and crowd mode as the scene manager drives them: the crowd-mode component
// (`RoleLowQuality`) on its object, the settings of a freshly loaded map scene
// (`SystemSetting.InitScene`), whether the device has more than 2048 MB (`IsHighMem`) and the
// per-device switch that leaves out monsters marked low-hide (`DeleteModel`). The presentation
// installs it; the default adds nothing, counts the scene set-ups and is a low-memory device that
// keeps every model.
class ISceneSettings {
 public:
  virtual ~ISceneSettings() = default;
  virtual void AddComponents(engine::GameObject& go) { (void)go; }
  virtual void InitScene() { ++InitScenes; }
  virtual bool IsHighMem() { return false; }
  virtual bool DeleteModel() { return false; }
  int32_t InitScenes = 0;
};

// The guide arrows of a path on the ground (`PathMesh`): a new path mesh, its points (a ground-plane
// point, its heading in degrees, its index) and its build. The presentation installs it; the
// default makes no path mesh.
class IScenePathMesh {
 public:
  virtual ~IScenePathMesh() = default;
  virtual engine::Component* Create() { return nullptr; }
  virtual void AddPoint(engine::Component& pathMesh, engine::Vector2 point, float heading, float index) {
    (void)pathMesh, (void)point, (void)heading, (void)index;
  }
  virtual void Build(engine::Component& pathMesh) { (void)pathMesh; }
};

// The ground warnings of dangerous skills (`SkillWarningManager`), whose manager is added to the
// scene manager's object with it: rectangles, rings and sectors on the ground for `time` seconds,
// drawn with the material at `mat`. The skills install it; the default shows nothing.
class ISceneSkillWarnings {
 public:
  virtual ~ISceneSkillWarnings() = default;
  virtual void AddComponents(engine::GameObject& go) { (void)go; }
  virtual void ShowRing(engine::Vector2 pos, float radius, float empty, const std::string& mat, float time) {
    (void)pos, (void)radius, (void)empty, (void)mat, (void)time;
  }
  // A sector with its apex at `pos` facing `forward`, opening `angle` degrees to each side.
  virtual void ShowSector(engine::Vector2 pos, engine::Vector2 forward, float radius, float empty, float angle,
                          const std::string& mat, float time) {
    (void)pos, (void)forward, (void)radius, (void)empty, (void)angle, (void)mat, (void)time;
  }
  // A rectangle centred at `pos`, `height` along `forward` and `width` across.
  virtual void ShowRect(engine::Vector2 pos, engine::Vector2 forward, float width, float height, const std::string& mat,
                        float time) {
    (void)pos, (void)forward, (void)width, (void)height, (void)mat, (void)time;
  }
};

// The vehicle weapon skills (`ClientSkillManager`, `ClientSkillActionManager`), whose managers are
// added to the scene manager's object with it, and a weapon stage of another player played now.
// The skills install it; the default adds nothing and records each stage.
class ISceneWeaponSkills {
 public:
  virtual ~ISceneWeaponSkills() = default;
  virtual void AddComponents(engine::GameObject& go) { (void)go; }
  // A vehicle weapon stage played now (`ClientSkillActionManager.PlayAction`), kept in `stages`
  // ("<skill> <type> <att> <target>").
  virtual void PlayClientSkillAction(int32_t skill, int32_t type, uint32_t att, RoleObject* target, engine::Vector3 p1,
                                     engine::Vector3 p2);
  std::vector<std::string> stages;
};

// The client hit tests of server-announced area skills (`ClientAoeSkillManager`), whose manager is
// added to the scene manager's object with it: a skill started at `start` seconds of local game
// time with its two ground points (x, z), one skill ended, and every skill ended at a scene clear.
// The skills install it; the default runs no area skill.
class ISceneAoeSkills {
 public:
  virtual ~ISceneAoeSkills() = default;
  virtual void AddComponents(engine::GameObject& go) { (void)go; }
  virtual void AddSkill(uint32_t uid, int32_t id, uint32_t att, float start, uint32_t seed, engine::Vector2 pos,
                        engine::Vector2 target, uint32_t role1, uint32_t role2, uint32_t param) {
    (void)uid, (void)id, (void)att, (void)start, (void)seed, (void)pos, (void)target, (void)role1, (void)role2,
        (void)param;
  }
  virtual void RemoveSkill(uint32_t uid) { (void)uid; }
  virtual void RemoveAllSkill() {}
};

// The task-action sequences (`TaskActionManager`), added to the scene manager's object with it.
// The gameplay installs it; the default adds nothing.
class ISceneTaskActions {
 public:
  virtual ~ISceneTaskActions() = default;
  virtual void AddComponents(engine::GameObject& go) { (void)go; }
};

// The player of timed movie scripts (`MovieClip`), a component on the scene manager's own object
// while a movie runs, and the rows of the movie table (`MovieConfig`). The presentation installs
// it; the default has neither: no movie is made and no row is found.
class ISceneMovies {
 public:
  struct Row {
    std::string Path;
    bool ForceShowNpc = false;
    bool SkipEnable = false;
  };
  virtual ~ISceneMovies() = default;
  virtual std::optional<Row> GetTab(int32_t id) {
    (void)id;
    return std::nullopt;
  }
  // A new player on `go` with that movie id, or null.
  virtual engine::Component* Create(engine::GameObject& go, int32_t id) {
    (void)go, (void)id;
    return nullptr;
  }
  // The players on `go`, one already stopped in this frame included.
  virtual std::vector<engine::Component*> Find(engine::GameObject& go) {
    (void)go;
    return {};
  }
  // Copies the row's skip switch into the player and starts its script.
  virtual void Play(engine::Component& movie, const Row& row) { (void)movie, (void)row; }
};

// The move-force manager and the main-player controller as the scene manager reaches them: the
// manager added with the scene manager and its force areas added and removed by the server (every
// forced move ends at a scene clearing); the controller (`MainPlayerController.Instance`): its
// target selection and battlefield flag marks, the server's move lock, fear and server-driven
// move, the level-up effect, the mount movement set-up and the fishing movement lock. The control
// module installs it; the default has neither: it selects nothing and notes each call in the scene
// manager's call record (the scene manager makes the restriction, level-up and mount calls only
// when a controller exists).
class ISceneControl {
 public:
  virtual ~ISceneControl() = default;
  virtual void AddComponents(engine::GameObject& go);
  virtual void RemoveAllForce();
  // Force area `uid` of type row `id` at ground-plane `pos`, pushing along the unit `dir`.
  virtual void AddForce(int32_t id, uint32_t uid, engine::Vector2 pos, engine::Vector2 dir);
  virtual void RemoveForce(uint32_t uid);
  // Whether the main-player controller exists (`MainPlayerController.Instance`).
  virtual bool HasMainPlayerController() { return false; }
  // Selects the registered role `id` (an unknown id clears the selection).
  virtual void Select(uint32_t id, bool manual);
  // The selected target, or null.
  virtual RoleObject* SelectTarget() { return nullptr; }
  // The own or the enemy side's flag mark over `player`, put on or taken off.
  virtual void ownSideFlagChange(RoleObject& player, bool state);
  virtual void enemySideFlagChange(RoleObject& player, bool state);
  // The server's restrictions, the level-up effect and the mount movement set-up.
  virtual void SetMoveState(bool move);
  virtual void SetFear(bool fear);
  virtual void SetServerMove(bool server);
  virtual void LevelUp();
  virtual void InitHorseMoveState();
  // Lifts the main player's fishing movement lock.
  virtual void ReleaseLockFishing();
};

// The damage and experience label pools (`UIDamageLabelMgr.Instance.OnUpdate`), counted down once
// in every frame step. The skills module installs it; the default counts nothing down.
class ISceneDamageLabels {
 public:
  virtual ~ISceneDamageLabels() = default;
  virtual void UpdateDamageLabels() {}
};

// The invisible skill ranges the main player's entering and leaving is reported against
// (`SkillRangeManager`: `AddSkillRect`, `AddSkillSector`, `AddSkillRing`) and their tracking pass
// while there is a main player. The skills module installs it; the default tracks nothing and
// keeps each range in `ranges` ("rect <skill> <cx>,<cy>,<cz> <fx>,<fy>,<fz> <width> <height>
// <seconds>", "sector ...", "ring ...").
class ISceneSkillRanges {
 public:
  virtual ~ISceneSkillRanges() = default;
  virtual void UpdateSkillRange() {}
  virtual void AddSkillRect(int32_t skill, engine::Vector3 centre, engine::Vector3 forward, float width, float height,
                            float time);
  virtual void AddSkillSector(float inner, float outer, float angle, engine::Vector3 forward, int32_t skill,
                              engine::Vector3 pos, float time);
  virtual void AddSkillRing(float inner, float outer, int32_t skill, engine::Vector3 pos, float time);
  std::vector<std::string> ranges;
};

class ScenePorts {
 public:
  static ISceneGears& Gears();
  static void SetGears(ISceneGears* s);
  static ISceneRingCheckers& RingCheckers();
  static void SetRingCheckers(ISceneRingCheckers* s);
  static ISceneImageEffect& ImageEffect();
  static void SetImageEffect(ISceneImageEffect* s);
  static ISceneSettings& Settings();
  static IScenePathMesh& PathMesh();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetSettings(ISceneSettings* s);
  static void SetPathMesh(IScenePathMesh* s);
  static ISceneQuestAreas& QuestAreas();
  static void SetQuestAreas(ISceneQuestAreas* s);
  static ISceneSound& Sound();
  static void SetSound(ISceneSound* s);
  static ISceneHud& Hud();
  static ISceneCamera& Camera();
  // Not owned: the installer keeps the object alive while it is installed.
  static void SetHud(ISceneHud* s);
  static void SetCamera(ISceneCamera* s);
  static ISceneEffects& Effects();
  static ISceneControl& Control();
  static void SetControl(ISceneControl* s);
  static void SetEffects(ISceneEffects* s);
  static ISceneSkillWarnings& SkillWarnings();
  static void SetSkillWarnings(ISceneSkillWarnings* s);
  static ISceneWeaponSkills& WeaponSkills();
  static void SetWeaponSkills(ISceneWeaponSkills* s);
  static ISceneAoeSkills& AoeSkills();
  static void SetAoeSkills(ISceneAoeSkills* s);
  static ISceneTaskActions& TaskActions();
  static void SetTaskActions(ISceneTaskActions* s);
  static ISceneMovies& Movies();
  static void SetMovies(ISceneMovies* s);
  static ISceneDamageLabels& DamageLabels();
  static void SetDamageLabels(ISceneDamageLabels* s);
  static ISceneSkillRanges& SkillRanges();
  static void SetSkillRanges(ISceneSkillRanges* s);
};
