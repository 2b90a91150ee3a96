#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/text/SlotDictionary.h"
#include "resource/ResourceTypes.h"
#include "roles/BaseObject.h"

namespace engine {
class Camera;
class DateTime;
class GameObject;
class RenderTexture;
class Scene;
class Texture2D;
enum class LoadSceneMode;
}  // namespace engine

class RoleObject;
class MapTab;
class SkillTab;

// A dungeon-teleport circle the main player walks into and out of; only changes are reported.
struct DupTeleport {
  uint32_t nUniqueID = 0;
  int32_t nTabID = 0;
  engine::Vector3 nTeleportPos;
  float mRadius = 0;
  bool mInside = false;

  void SetInOrOut(bool bSetting);
};

// The scene side of the client: the registries of every role of the current map, the current
// scene and the main player as the scripts last described it, the scene changes, and the scene's
// per-frame and per-second housekeeping. One per run, on the start-up object kept across scene
// loads. Main thread only.
class SceneManager : public engine::Behaviour {
  MM_OBJECT(SceneManager, engine::Behaviour)
 public:
  enum class SceneType : int32_t { None = 0, Login = 1, CreateRole = 2, Scene = 3 };
  // The role registries: look-ups and walks go in insertion order.
  template <class K>
  using Registry = engine::InsertionOrderedMap<K, engine::Ref<RoleObject>>;
  using OnObjectLoadFinish = BaseObject::OnObjectLoadFinish;

  struct SkillHitData {
    engine::Ref<RoleObject> Attacker;
    engine::Ref<RoleObject> Target;
    int32_t Action = 0;
    bool Enemy = false;
    bool NormalDamage = false;
    // Server seconds.
    double Time = 0;
  };
  struct DyanGameObject {
    float lifeTime = 0;
    engine::Ref<engine::GameObject> obj;
    std::string releaseRes;
  };
  struct DelayShowObject {
    float showTime = 0;
    engine::Ref<engine::GameObject> obj;
  };

  static constexpr uint32_t kNoRole = 4294967295u;
  static constexpr float kFarAway = -10000.0f;
  static inline engine::PerEngine<engine::Ref<SceneManager>> Instance;

  // Registries and lists.
  Registry<uint32_t> allRole;
  Registry<uint32_t> allPlayers;
  Registry<uint32_t> allMonsters;
  Registry<uint64_t> allPlayersRoleId;
  Registry<int32_t> allShowPlayer;
  engine::InsertionOrderedMap<int32_t, bool> allShowNameTabId;
  std::vector<std::shared_ptr<DupTeleport>> dupTeleport;
  std::vector<SkillHitData> skillHitActionList;
  std::vector<DyanGameObject> DynaGameObjectList;
  std::vector<DelayShowObject> DelayShowObjectList;

  // Scene state.
  bool bSimulate = false;
  SceneType CurSceneType = SceneType::Login;
  bool IsLoading = false;
  bool IsLoadingScene = false;
  float LastCheckLoadingTime = 0;
  int32_t MapId = -1;
  bool LastChangeSceneLoad = true;
  std::string LastMapPath;
  bool lastIsDay = true;
  int32_t mCurSceneWidth = 0;
  int32_t mCurSceneHeight = 0;
  std::vector<std::string> ClientObjectPaths;
  std::vector<engine::Ref<engine::GameObject>> ClientObjects;
  bool IsCutSceneLoadLevel = false;
  bool needUnloadMemoryWhenPaused = false;
  bool isReloadingMemory = false;
  int32_t CameraBlurCount = 0;

  // The main player as the scripts describe it before they enter a map.
  engine::Ref<RoleObject> MainPlayer;
  uint32_t MainPlayerUserId = 0;
  uint64_t MainPlayerRoleId = 0;
  std::string MainPlayerSurface;
  std::optional<std::vector<std::string>> MainPlayerEquips;
  int32_t MainPlayerTransformId = 0;
  bool MainPlayerHide = false;
  int32_t MainPlayerAlive = 0;
  std::string MainPlayerName;
  std::string MainPlayerGuildName;
  std::string MainPlayerServerName;
  int32_t MainPlayerTitleId = 0;
  int32_t MainPlayerHp = 0;
  int32_t MainPlayerMaxHp = 0;
  int32_t MainPlayerLevel = 0;
  int32_t MainPlayerSpeed = 0;
  int32_t MainPlayerPkMode = 0;
  int32_t MainPlayerQMode = 0;
  uint32_t MainPlayerSelectId = 0;
  int32_t MainPlayerComboPoint = 0;
  int32_t MainPlayerComboType = 0;
  std::array<int32_t, 3> MainPlayerDkEnergyPoint{};
  std::array<float, 3> MainPlayerDkEnergyPointUpdateTime{};
  std::array<float, 3> MainPlayerDkEnergyPointFullTime{};
  bool ShowMainPlayerCombo = false;
  bool MainPlayerIsOpenFireEffect = false;
  std::string MainPlayerFireEffectPath;
  float SendMoveDataSpaceTime = 0.3f;
  float SetMoveDataSpaceTime = 0.3f;
  std::string MainPlayerPreloadSurface;
  engine::Ref<RoleObject> PreLoadRole;
  engine::Ref<RoleObject> PreLoadTransformRole;

  // Where the main player enters: ground-plane x and y, height (0: on the ground), yaw (-1: none).
  float CurPosX = 0;
  float CurPosY = 0;
  float CurPosH = 0;
  float CurDirection = -1;

  // Housekeeping clocks.
  float lastUpdateDupTeleportTime = 0;
  float lastCheckNearTime = std::numeric_limits<float>::lowest();
  uint32_t lastNearTarget = 0;
  float lastCallSysTickTime = 0;
  float lastCallSysMinTickTime = 0;
  uint32_t m_QuestBlurRoleId = kNoRole;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  // Speech bubbles on a role's head display: by unique id (a player without a display gets one
  // first; hidden roles show none), by role id with a text key, ended now; and a ticking time
  // (`changeType` 1 counts down, 2 counts up) as a role's bubble text.
  void ShowBubbleText(uint32_t uniqueId, const std::string& text, float time);
  void ShowBubbleTextRoleId(uint64_t roleId, const std::string& text, float time);
  void ClearBubbleText(uint32_t uniqueId);
  void AddBubbleTime(uint32_t uniqueId, float timeValue, int32_t changeType);

  // Look-ups (unknown ids answer none, 0, the zero vector or the largest float).
  RoleObject* GetRoleObject(uint32_t roleId) const;
  RoleObject* GetRoleObjByRoleId(uint64_t roleId) const;
  Registry<uint32_t>& GetAllPlayer() { return allPlayers; }
  Registry<uint32_t>& GetAllMonster() { return allMonsters; }
  engine::Vector3 GetRolePos(uint32_t uniqueId) const;
  float GetRoleToSegDis(uint32_t uniqueId, engine::Vector2 line1, engine::Vector2 line2) const;
  RoleObject* GetNearestRoleToSeg(const std::optional<std::vector<uint32_t>>& targetIdList, engine::Vector2 line1,
                                  engine::Vector2 line2) const;
  uint32_t FindNearTarget() const;
  void CheckApproachFunObj() { lastNearTarget = 0; }
  bool IsMainPlayer(const RoleObject* ro) const;

  // Timed objects.
  void AddDynaGameObject(float time, engine::GameObject* obj);
  void AddDynaObjReleaseRes(float time, engine::GameObject* obj, const std::string& resPath);
  void AddDelayShowGameObject(float time, engine::GameObject* obj);
  void UpdateDynaObjList(float deltaTime);
  void UpdateDelayShowList();

  // Scene changes.
  void EnterLogin();
  void EnterCreateRole();
  void EnterCreateRoleSceneType() { CurSceneType = SceneType::CreateRole; }
  void EnterScene(int32_t id);
  void OnEnterScene();
  void ClearSceneData(bool mainplayer);
  void OpenLoading();
  bool IsLoadingFinish() const;
  void CloseLoading();
  void PlaySceneMusic();
  void OnEnterScenePvpArea(int32_t id, bool pve);
  void OnCutSceneLoadLevel();
  void LoadMainPlayer();
  void PreLoadMainPlayerRes();

  // Role adds, removes and display setters.
  void OnAddPlayer(uint32_t id, uint64_t roleid, const std::string& surface, int32_t transid,
                   const std::optional<std::vector<std::string>>& equip, int32_t qmode, float x, float y, float h,
                   float dir, float speed, int32_t aliveType, bool IsFly);
  void OnRemovePlayer(uint32_t id, uint64_t roleid);
  void OnAddMonster(int32_t type, uint32_t id, int32_t tabId, const std::string& surface, int32_t transid,
                    uint64_t master, int32_t masterqmode, float x, float y, float h, float dir, float speed,
                    int32_t aliveType, bool isfirst, float scale, float tabscale);
  void OnRemoveMonster(uint32_t id) { RemoveMonster(id); }
  void OnRemoveNpc(uint32_t userid) { RemoveMonster(userid); }
  void OnRoleHide(uint32_t userid, bool hide, bool isFriend);
  void SetPlayerName(uint32_t id, const std::string& name, const std::string& guild, const std::string& servername);
  void SetPlayerTitle(uint32_t id, int32_t titleId);
  void SetPlayerGuildName(uint32_t id, const std::string& guild);
  void SetPkMode(uint32_t id, int32_t mode);
  void OnEquipChange(uint32_t id, const std::string& surface,
                     const std::optional<std::vector<std::optional<std::string>>>& equip);
  void OnPlayerQmodeChange(uint32_t id, int32_t qmode);
  void OnTransform(uint32_t userid, int32_t id);
  void ChangeAllPlayerLowModel(bool low);
  // Guide arrows along ground-plane points, each turned toward the next, in place of the last ones.
  void ShowPathMesh(const std::vector<engine::Vector2>& pathPoint);
  void DestroyPathMesh();
  engine::Ref<engine::Component> mPathMesh;
  void SetMonsterName(uint32_t id, const std::string& newName);
  void SetMonsterBelongName(uint32_t id, const std::string& belongName);
  bool IsPet(uint32_t uniqueId) const;
  uint32_t GetNpcUserid(int32_t tabId) const;
  int32_t GetNpcTabId(uint32_t userid) const;
  void SetMonsterTabShowName(int32_t tabId, bool active);
  bool IsTabIdShowName(int32_t id) const { return allShowNameTabId.ContainsKey(id); }
  void SetMonsterTabName(int32_t tabId, const std::string& newName);
  void SetNpcQuestType(uint32_t id, int32_t type);
  int32_t GetNpcQuestType(uint32_t id) const;
  bool IsRoleInBus(uint32_t busUserId) const;
  bool IsOtherPlayerUseLowModel() const;
  uint32_t GetQuestBlurRoleId() const { return m_QuestBlurRoleId; }
  void SetPlayerMilitaryRankIconPath(uint32_t id, const std::string& path);
  void SetPlayerTeamMark(uint64_t id, const std::string& markStr);
  void SetMonsterTeamMark(uint32_t id, const std::string& markStr);
  void SetMonsterNewNameFont(uint32_t id, int32_t iStyle, bool bUpdateState);
  void SetMasterQMode(uint32_t id, int32_t tabId, int32_t masterqmode, const std::string& surface);
  void SetMonsterShowName(uint32_t userId, bool show);
  void SetHeadNameState(uint32_t userid, bool show) { SetMonsterShowName(userid, show); }
  void SetHeadNameShowText(uint32_t uid, bool show);
  void HeadNameInScreen(uint32_t userid, bool mustIn);
  void OnClickDeadBodyChange(uint32_t id, int32_t type);
  void SetMonsterCanGather(uint32_t userId, int32_t type);
  void SetMonsterTabCanGather(int32_t tabId, int32_t type);
  void SetBodyCollider(uint32_t id, bool active);
  void ShowBodyEffect(uint32_t id, bool show);
  void SetGatherFlagState(uint32_t userid, int32_t type);
  void SetTimer(uint32_t userid, float time);
  int32_t GetScenePkMode(uint32_t id) const;
  void SetGuardHeadNameState(uint32_t uniqueId, bool show);
  void SetGuardHeadName(uint32_t uniqueId, const std::string& name);

  // Server moves and teleports (SceneManagerMoves.cpp). Stamps convert to server seconds: moves
  // in hundredths, teleports in thousandths, vehicle moves and monster turns already in seconds.
  // Unknown ids and roles without the controller asked for change nothing.
  void OnPlayerMove(uint32_t id, int32_t type, uint64_t time, float x, float y, float z);
  void OnPlayerForceMove(uint32_t id, int32_t type, uint64_t time, float x, float y, float z, float speed, float dir,
                         bool ismove);
  void OnBusMove(uint32_t id, float speed, double time, int32_t iType, float fMaxMoveSpeedForword);
  void OnMonsterMove(uint32_t id, uint64_t time, float x, float y);
  void OnNpcTaskMove(uint32_t id, float x, float y, bool finishhide);
  void OnMonsterDir(uint32_t id, float dir, double time);
  void OnAddMoveForce(uint32_t uid, int32_t id, float x, float y, float dir);
  void OnRemoveMoveForce(uint32_t uid);
  void OnTeleport(uint32_t id, int32_t action, uint32_t target, float x, float y, int32_t type, uint64_t time);
  void StopMove();

  // Server skill events and damage (SceneManagerSkills.cpp). Ids are server unique ids of
  // `allRole`; unknown ones are skipped. `casttype` 0 casts, 1 uses, 2 delays; times are server
  // seconds; (x[i], y[i]) are ground-plane points, one per target.
  void OnUseSkill(uint32_t id, const std::optional<std::vector<uint32_t>>& target, const std::vector<float>& x,
                  const std::vector<float>& y, int32_t skill, int32_t action, int32_t casttype, bool enemy, double time);
  void OnSkillStop(uint32_t id, int32_t action, double time);
  void OnSkillChannel(uint32_t id, const std::optional<std::vector<uint32_t>>& target, int32_t skill, int32_t action,
                      const std::vector<float>& x, const std::vector<float>& y);
  // One hit per target with its source, source type, result kind and value, at server time `time`.
  void OnSkillHit(uint32_t id, int32_t skill, int32_t action, const std::vector<uint32_t>& damageSrcIds,
                  const std::optional<std::vector<uint32_t>>& target, const std::vector<int32_t>& srctype,
                  const std::vector<int32_t>& destype, const std::vector<int32_t>& param, double time, bool forceShow);
  void OnDamage(uint32_t att, uint32_t targetid, uint32_t srcid, int32_t action, int32_t damage, int32_t srctype,
                int32_t destype, bool show);
  void OnSkillLink(uint32_t id, const std::vector<uint32_t>& target, int32_t action, double time);
  void OnSkillChain(uint32_t att_role_id, const std::vector<uint32_t>& target, int32_t action, double skillUseTime);
  void OnBuffLink(const std::vector<uint32_t>& role, uint32_t buff, uint32_t index, bool add);
  void LinkEffect(uint32_t srcID, uint32_t destID, int32_t actionID, bool add);
  void OnFindDeadBody(uint32_t id, uint32_t target, double time);
  // The monster or NPC `id` switches to row `anim` of the monster animation-state table.
  void OnStateAnimChange(uint32_t id, int32_t anim, bool create);
  bool IsMainPlayerMove() const;
  void SetRoleHideStateImmediately(uint32_t userid, bool hide, bool isFriend);
  void SetRoleVisableState(uint32_t userid, bool visable);
  void HideRoleSameTabId(uint32_t tabId, bool hide, bool isFriend);
  std::vector<float> GetMainPlayerPos() const;
  std::vector<float> GetTargetPos(uint32_t id) const;

  // Battle state, buffs, hit points, facing and head positions (SceneManagerBattle.cpp). Ids are
  // server unique ids; an id not in the registry named does nothing or answers the zero vector.
  // `type` of SetAlive: 1 alive, 2 dead, 3 disappear; another role's change waits for its
  // controller.
  void OnEnterBattle(uint32_t id, bool battle);
  void OnWalkAnimChange(uint32_t id, bool normal);
  void SetAlive(uint32_t id, int32_t type);
  void ClearBuffs(uint32_t id);
  void OnBuffChange(int32_t buffUniqueID, uint32_t beAttackID, uint32_t att, int32_t buffID, int32_t lastcount,
                    int32_t count, float time);
  // A buff's damage or healing; "OnBattleDamage"(id, att, damage, type) when it concerns the main
  // player, its vehicle or its pets.
  void OnBuffDamage(uint32_t id, uint32_t att, int32_t damage, int32_t type);
  void OnMainPlayerMoveStateChange(bool move);
  void OnMainPlayerFear(bool f);
  void OnMainPlayerServerMove(bool s);
  void OnPlayerLevelup(uint32_t id);
  void OnFighterChangeHp(uint32_t id, int32_t hp);
  void OnFighterChangeShieldHp(uint32_t id, int32_t shield);
  void OnFighterChangeMaxHp(uint32_t id, int32_t maxhp);
  void SetShowBeHit(uint32_t id, bool bShow);
  void OnFighterChangeMoveSpeed(uint32_t id, float speed);
  void SetNpcFaceTarget(uint32_t id);
  void SetNpcFaceDir(uint32_t id, float dir);
  void SetRoleFaceToTarget(uint32_t id);
  void OnCloseNpcPanel(uint32_t id);
  void SetRoleScale(uint32_t id, float fscale, float fTime);
  engine::Vector3 GetRoleBonePosition(uint32_t id, const std::string& bone) const;
  // Where the role's overhead display sits: its display's anchor, else above its "Bip001" bone or
  // its description's head-name height.
  engine::Vector3 GetRoleHeadNamePos(uint32_t id) const;

  // Riding, screen queries, animation and layer commands (SceneManagerRiding.cpp). Unknown ids
  // and missing objects do nothing and answer false, 0, -1 or the zero value.
  void RideHorse(uint32_t userId, bool ride, bool fly, bool bLoadFly, const std::string& strEffectPath,
                 bool isMultiPlayerRide, bool bSingleToDouble);
  // A player takes seat `strSeatName` on another player's multi-seat mount: the main player, or
  // anyone without the animation, at once; another player when the server clock reaches
  // `curTickTime` (seconds).
  void GetOnMultiplayerHorse(uint32_t passengerUniqueID, uint32_t horseMasterUniqueID, const std::string& strSeatName,
                             float curTickTime, bool anim, const std::string& strAnimName, bool bSingleToDouble);
  // A passenger leaves at ground-plane (x, y); `time` is the server time in thousandths.
  void GetOffMutliplayerHorse(uint32_t passengerUniqueID, float x, float y, uint32_t time, bool anim);
  bool IsHorseLoadFinish(uint32_t uniqueId) const;
  float GetRoleDirect(uint32_t uniqueId) const;
  bool IsRoleInScreen(uint32_t uniqueId) const;
  // The role's sector around the screen centre for the off-screen arrows (see the file), -1 when
  // it is not registered.
  int32_t GetRoleUIArea(uint32_t uniqueId) const;
  uint32_t GetNpcByTabId(uint32_t tabid) const;
  void PlayDefaultAnim(engine::GameObject* obj);
  void PlayAnimation(engine::GameObject* obj, const std::string& animName);
  void PlayAnimation(engine::GameObject* obj, const std::string& animName, engine::WrapMode mode);
  void PlayAnimation(uint32_t uniqueId, const std::string& animName, engine::WrapMode mode);
  // The begin part of row `anim` of the monster animation-state table.
  void PlayAnimation(uint32_t id, int32_t anim);
  void PlayAction(uint32_t id, int32_t action);
  bool CanPlayAnimation(engine::GameObject* obj) const;
  void SetMainPlayerLevel(int32_t level) { MainPlayerLevel = level; }
  void SetRoleObjLayer(engine::GameObject* obj, int32_t layer);
  void SetLayer(engine::GameObject* obj, int32_t layer);
  void SetObjRot(engine::GameObject* obj, engine::Vector3 rot);

  // Display-only models.
  RoleObject* Create3DShowUI(const std::string& sSurface, const std::optional<std::vector<std::string>>& models,
                             OnObjectLoadFinish callBack, int32_t qmode = 0);
  RoleObject* Create3DShowUI(const std::string& sSurface, const std::string& sHair, const std::string& sTattooing,
                             OnObjectLoadFinish callBack);
  RoleObject* Create3DShowUI(const std::string& path, OnObjectLoadFinish callBack) {
    return Create3DShowUI(path, "", "", std::move(callBack));
  }
  RoleObject* CreateSceneActor(const std::string& path, OnObjectLoadFinish callBack) {
    return Create3DShowUI(path, std::move(callBack));
  }
  RoleObject* CreateUIModel(const std::string& sSurface, OnObjectLoadFinish callBack);
  void PreLoadSurface(const std::string& surface);
  RoleObject* CopyMainPlayer(OnObjectLoadFinish callBack);
  engine::GameObject* CreateHorse(uint32_t userId, const std::string& path, float scale, float height,
                                  engine::Vector3 offset, const std::string& anim, bool groundfly);

  // Vehicles, dungeon teleports and look-ups for the scripts (SceneManagerTravel.cpp). Unknown
  // ids give the neutral answer. Boarding and leaving stamps are server milliseconds; another
  // player's boarding with its animation is replayed by its controller on time, everything
  // else happens at once. Only the main player's boarding moves the camera.
  void GetOnBus(uint32_t player, uint32_t bus, bool maincontroll, int32_t busID, int32_t seatid, uint32_t time,
                bool anim);
  // Leaves the vehicle at ground-plane (x, y); `seatid` is not used.
  void GetOffBus(uint32_t player, int32_t seatid, float x, float y, uint32_t time, bool anim);
  void BeginBusAutoFly(int32_t wayid);
  void EndBusAutoFly();
  // The first entry of `dupTeleport` the main player stands in (in three dimensions), or would
  // stand in at `pos` (on the ground plane); -1 when none or without a main player.
  int32_t GetInDupTeleportIndex() const;
  int32_t GetPosDupTeleportIndex(engine::Vector3 pos) const;
  // Entry `index` counts as left; an index outside `dupTeleport` throws std::out_of_range.
  void ResetDupTeleportState(int32_t index);
  std::optional<std::string> GetEntryName(uint32_t userid) const;
  int32_t GetEntryTabId(uint32_t userid) const;
  std::optional<std::string> GetRoleName(uint64_t roleId) const;
  bool IsQMode(uint32_t uniqueId) const;
  // The living monsters of that relation, anywhere in the map.
  int32_t GetAroundMonsterCount(int32_t RelationVal) const;
  // Whether the player steers the main player by keys or the joystick.
  bool IsManualMove() const;
  bool IsStopFollowTarget() const;
  float GetMapHeight(engine::Vector2 pos) const;
  // Whether a main player standing at ground-plane `pos` (x, z) could move there on the current
  // walk map; false without one.
  bool CanMoveTo(engine::Vector2 pos) const;
  void RoleObjPlayAudio(uint32_t uniqueId, const std::string& path);
  // Every registered role re-applies its model parts' materials (the HDR switch calls it).
  void ChangeRoleMaterial();

  // Target selection, path requests and the main player's movement checks
  // (SceneManagerChecks.cpp). Ground-plane points are (x, z); without a main player the
  // queries answer false, 0 or the zero vector and the requests do nothing.
  void Select(uint32_t id, bool manual);
  void ownSideFlagChange(uint64_t roleId, bool state);
  void enemySideFlagChange(uint64_t roleId, bool state);
  // The horizontal distance to the selected target: the largest float without the main-player
  // controller, 0 without a target.
  float TargetLength() const;
  // Auto-moves in this map, to another map, or to another map with the path finder's jump flag;
  // a path that cannot be found is told to the player ("NoAutoFindPath").
  void FindPath(engine::Vector2 pos);
  void FindPath(engine::Vector2 pos, int32_t map);
  void ChangeMapFindPath(engine::Vector2 pos, int32_t map);
  void JumpMapFindPath(engine::Vector2 end, int32_t map, float radius);
  void SkillFindPath(int32_t skill, float range, uint32_t id);
  bool CanRideHorse() const;
  bool CanDownHorse() const;
  bool CanFindPath() const;
  bool PlayerStateCanFindPath() const;
  bool GetIsMultiLayer(engine::Vector2 pos) const;
  // Whether the main player reaches `target` with a skill over the ground between them: within
  // 50 horizontally, no step up of more than 1.2 or drop of more than 5 between samples 0.5
  // apart, and no closed door or collider (unless the target's row ignores colliders).
  bool CanUseSkill(uint32_t target) const;
  bool CanUseMoveSkill() const;
  // Where a blink of `length` along the main player's move or facing ends, climb-checked.
  engine::Vector2 BlinkEnd(float length) const;
  engine::Vector2 SkillDirctionPosition() const;
  // Whether the main player flies for the path finder (a flying mount, a land-fly mount in the
  // sky, or seated on a flying vehicle).
  bool MainPlayerFlies() const;

  // The map row of the current map, or null.
  std::shared_ptr<MapTab> CurrentMapTab() const;

  // Treasure pictures, screen captures, fishing checks, PvP state and role look-ups by type
  // (SceneManagerTreasure.cpp). A camera pose is 7 numbers: position x, y, z and rotation
  // x, y, z, w. Files go to the application's data folder; one that cannot be written is logged
  // and answered as a failure.
  using TextureCallback = engine::Delegate<void(engine::Texture2D*)>;
  void CreateTreasure(engine::RenderTexture* rt, const std::optional<std::vector<float>>& camerapos,
                      engine::Vector2 flag);
  void MoveToTreasure(const std::vector<float>& pos, const std::vector<float>& camera);
  // A 480 x 270 JPEG of the treasure at ground-plane (pos[0], pos[1]) as "TreasureTex/<name>";
  // a name that is no plain file name is refused. Whether the file was written.
  bool SaveMulTreasure(const std::string& name, const std::vector<float>& pos, const std::vector<float>& camera);
  // A PNG of what the camera (the main camera) sees, "ScreenShot_<local time>.png"; its path, or
  // empty when it could not be written.
  std::string CaptureScreen();
  std::string CaptureScreen(engine::Camera* camera);
  static std::string ScreenShotName(const engine::DateTime& localTime);
  // Fetches "TreasureTex/<path>" from the resource address; the callback gets the picture (the
  // caller owns it) or null.
  void DownLoadTreasure(const std::string& path, TextureCallback callback);
  bool CheckFishing() const;
  // Whether water lies 2.5 ahead of the main player, above the ground there.
  bool LockFinshingRotation() const;
  void ReleaseLockFishing();
  void OnFishing(uint32_t userid, int32_t type);
  bool bCheckSceneFishData() const;
  int32_t GetPosPvpState(float x, float y) const;
  // The nearest monster or NPC of a type id (of one of the ids: living, clickable and, when asked,
  // reachable by a skill); 0 when none. Whether a clickable one is nearer than `disSqr`, a plain
  // distance despite its name.
  uint32_t GetNearestById(int32_t tabid) const;
  uint32_t GetNearestByIds(const std::optional<std::vector<uint32_t>>& tabids, bool checkCanUseSkill) const;
  bool GetInRangeByIds(const std::optional<std::vector<uint32_t>>& tabids, float disSqr) const;

  // Scripted camera flights and movies (SceneManagerMovies.cpp). A movie is a component on the
  // scene manager's own object; a new one ends the running one, and a movie row may show every
  // monster and NPC while it plays.
  void MoveCamera(engine::Vector3 moveTarget, float moveTime, engine::Vector3 lookAt, float lookTime, float stayTime,
                  float revertTime);
  void StopMoveCamera();
  bool IsCamOnTrans() const;
  // The new movie player (`MovieClip`), or null when the presentation has none.
  engine::Component* CreateMovie(int32_t id);
  void StopMovie();
  void PlayMovie(int32_t id);

  // Skill ranges, ground warnings, buff rings, vehicle weapon stages, client area skills, the path
  // arrow strip and role resources (SceneManagerRanges.cpp). Unregistered roles, missing rows and
  // other range types add nothing.
  void AddSkillRange(uint32_t id, const std::optional<std::vector<uint32_t>>& target, const std::vector<float>& x,
                     const std::vector<float>& y, int32_t skill, float timeValue);
  void ShowSkillWarning(uint32_t id, const std::optional<std::vector<uint32_t>>& target, const std::vector<float>& x,
                        const std::vector<float>& y, int32_t rangeType, float timeValue, float param1, float param2,
                        const std::string& warningMat);
  void StartBuffRingChecker(uint32_t id, int32_t buffid, int32_t param);
  void StopBuffRingChecker(uint32_t id);
  // A stage of the weapon of vehicle `att`; type 10000 turns its turret to heading `x1`. `time` is
  // the stage's stamp on the server clock in seconds, kept in double precision: a float of today's
  // server clock is 128 s coarse, which would replay a queued stage far too early or late.
  void PlayClientSkillAction(int32_t skill, int32_t type, uint32_t att, uint32_t target, double time, float x1, float y1,
                             float z1, float x2, float y2, float z2);
  // `time` is the area skill's start on the server clock, in seconds; the offset from the server's
  // now is taken in double precision, which a float of a server clock past a few days loses.
  void OnClientAoeSkill(uint32_t uid, int32_t id, double time, uint32_t seed, uint32_t att, float x1, float y1, float x2,
                        float y2, uint32_t role1, uint32_t role2, uint32_t param);
  void RemoveClientAoeSkill(uint32_t uid);
  void LoadRoleRes(int32_t id, const std::string& path, bool forceload, engine::Variant obj, AsyncLoadCallBack callback);
  void ReleaseRoleRes(const std::string& path);

  // The current map's row of the scene-change table: its scene objects' states, doors, gears and
  // preloads (SceneManagerMapChange.cpp). Missing rows, events, objects and clips do nothing.
  void InitMapChange();
  // Shows exactly the child of `obj` named `state`, or, for an object with a clip player, plays
  // the clip of that name (its end pose at once when `atOnce`).
  void MapChange(const std::string& obj, const std::string& state, bool atOnce);
  // Restarts every child of `obj`: each is deactivated and activated again.
  void MapChangeOnce(const std::string& obj);
  void OnMapChange(int32_t id, int32_t value, bool atOnce);
  // Walk-map door `id` opens for value 1 and closes for any other, with or without a row.
  void OnDoorChange(int32_t id, int32_t value, bool atOnece);
  bool GetDoorState(int32_t id) const;
  // The gear shows state `value`; its box collider (so its click) is on only for value 1.
  void OnGearChange(int32_t id, int32_t value, bool atOnece);
  void OnGearClick(int32_t id, int32_t anim);
  void OnMapAction(int32_t id) { (void)id; }
  // The door and gear changes the server asked for in this run, for the run summary.
  int32_t DoorChanges = 0;
  int32_t GearChanges = 0;

  // Presentation commands for roles, effects and the screen (SceneManagerPresentation.cpp).
  void SetObjHpShowState(uint32_t uniqueId, bool show);
  void SetObjectRelation(uint32_t uniqueId, int32_t relation);
  void SetPlayerTeamer(uint32_t id, bool teamer);
  void SetPlayerGuildMember(uint32_t id, bool member);
  void SetPlayerCamp(uint32_t id, int32_t side);
  void SetComboPoint(uint32_t uniqueId, int32_t value);
  void SetMainPlayerDkEnergyPoint(int32_t index, int32_t value, float severUpdateTime, float serverfulltime);
  void ShowAllPlayerHeadName(bool bState);
  void RefresAllRoleHeadAndModel();
  void SubmitGuardB(uint32_t uniqueId, const std::string& surface, int32_t followtype, OnObjectLoadFinish callBack);
  void SetRoleModelShowDis(uint32_t uniqueId, float headNameDis, float modelShowDis);
  void SetPetModelShowDis(uint32_t uniqueId, float headNameDis, float modelShowDis);
  bool CanSelectRole(uint32_t uniqueId) const;
  void SetRoleCanClick(uint32_t uniqueId, bool canClick);
  // The object under the mouse on the TreeNear and Player layers, within 1000, or null.
  engine::GameObject* GetMouseHit() const;
  void BeginBlur(uint32_t id, int32_t Degree);
  void EndBlur(uint32_t id);
  void AddCameraGray();
  void DeleteCameraGray();
  // The tap-here marker's holder under the role's "Bip001" bone (the caller destroys it), or null.
  engine::GameObject* ShowTouchPrompt(uint32_t uniqueId);
  void PlayEffectOnRole(uint32_t uniqueId, const std::string& effectPath, float effectLifeTime);
  void PlayEffectInScene(const std::string& effectPath, float effectLifeTime, engine::Vector3 pos);
  void PlayEffectInUIScreen(const std::string& effectPath, float effectLifeTime, engine::Vector3 pos,
                            engine::Vector3 localScale);
  // The duel ring at ground-plane `pos`; a ring that arrives after a later create or destroy is
  // released, never shown.
  void CreateDuelArea(engine::Vector2 pos, float fscale, const std::string& strRes);
  void DestroyDuelArea();
  // The main player's controller reports its switches between manual and automatic control; a
  // switch is told to "PlayerManualCtrl" only when the main player moved on the ground plane
  // since manual control last began.
  void OnPlayerManualOpt(bool manual);

  bool manualCtrl = false;
  engine::Vector3 manualPos;
  engine::Ref<engine::GameObject> DuelArea;
  std::string DuelAreaRes;

 private:
  void Step();
  void CheckLoading(float now);
  void FireQueuedHits();
  void CheckDupTeleports(float now);
  void CallTicks(float now);
  void CheckNearTarget(float now);
  void LeaveScene(SceneType next);
  void LoadClientObjects();
  void OnCheckLoading();
  void OnSceneLoaded(engine::Scene* scene, engine::LoadSceneMode mode);
  void OnLoadLogin();
  void OnLoadCSRole();
  void OnLoadScene();
  void UnloadMemory();
  void RemoveMonster(uint32_t id);
  void RemoveDupTeleport(uint32_t id);
  // Whether a live role of another registry holds `id` (logged for the add named).
  bool TakenByOtherKind(uint32_t id, const char* add) const;
  void RegisterShowModel(RoleObject* role);
  // "EventListener.FireEvent"(name[, scene type]).
  void FireEvent(const char* name, std::optional<int32_t> sceneType);
  // The role of a registry while it still exists.
  template <class K>
  static RoleObject* Live(const Registry<K>& registry, const K& key);
  // The ground warning of `skill` from the attacker's ground point `from` toward `to`.
  void ShowSkillWarning(const SkillTab& skill, int32_t skillId, engine::Vector2 from, engine::Vector2 to);
  // The registered roles of the ids, each once, in order.
  std::vector<RoleObject*> RegisteredOnce(const std::vector<uint32_t>& ids) const;
  // Skills whose server arrays or range sizes did not fit, reported once each.
  std::set<int32_t> reportedShortSkills_;
  void ReportShortSkill(int32_t skill, const char* what);
  engine::Vector3 PlaceRole(bool player, float x, float y, float h, bool fly) const;
  void SetTitleFromRow(RoleObject& role) const;
  // The load of the duel ring that may still become `DuelArea`; a later create or destroy moves on.
  uint32_t duelAreaTicket_ = 0;
};
