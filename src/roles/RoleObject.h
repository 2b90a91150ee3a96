#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "animation/AnimatedRole.h"
#include "walkmap/AutoMoveRole.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "core/ConstDefine.h"
#include "roles/BaseObject.h"
#include "roles/MonsterTab.h"
#include "roles/PooledRole.h"

class TabBase;
class CMultiplayerHorse;
class AnimationControllerBase;
class RoleActionPlayer;
class RoleBusMove;
class PetObject;
namespace engine {
class BoxCollider;
class Component;
}  // namespace engine

// The scene role: the one component every character of the current map carries (the main player,
// other players, monsters, NPCs, map objects, dungeon teleport points) and the display models of
// panels and cutscenes. It extends the model base with the role's identity, its relation to the
// main player, its controllers and head display, its visibility and hide state, its click box and
// tints, and the movement, mount, vehicle, fishing and skill state the other role modules drive.
// Pooled roles come from `RoleObjectPool`; every public field and member is bound for scripts.
class RoleObject : public BaseObject, public PooledRole, public AnimatedRole, public AutoMoveRole {
  MM_OBJECT(RoleObject, BaseObject)
 public:
  enum class Relation : int32_t { Neutral = 0, Friend = 1, Enemy = 2 };
  enum class BusState : int32_t { None = 0, Jump = 1, Down = 2, Sit = 3 };
  enum class BusMode : int32_t { Ground = 0, Fly = 1, FlyClientAuto = 2, Server = 3 };
  enum class FlyMode : int32_t { FlyNone = 0, FlyUp = 1, FlyNormal = 2, FlyRelax = 3, FlyDown = 4 };
  enum class ELandHorseFlyState : int32_t { TypeNone = 0, TypeGroundMove = 1, TypeSkyMove = 2 };
  enum class EFishState : int32_t {
    TypeNone = -1, TypeStateCancel = 0, TypeStateStart = 1, TypeStateSuccess = 2, TypeStateLasting = 3
  };
  using StringList = BaseObject::StringList;
  // A model list as stored: none, or one list object (a reload is due when the object changes).
  using ModelListRef = std::shared_ptr<const StringList>;
  // Footstep callbacks, called with true for the left foot.
  using FootStepCallback = engine::Event<bool>;
  // Vehicle boarding events, raised with the rider's `UserId`.
  using EventHandleBusState = engine::Event<uint32_t>;

  // A queued damage.
  class Damage {
    MM_SHARED(Damage)
   public:
    uint32_t att = 0;
    uint32_t srcid = 0;
    int32_t action = 0;
    int32_t damage = 0;
    int32_t srctype = 0;
    int32_t destype = 0;
    bool show = false;
  };
  // One entry of the tint colour stack.
  class IDColor {
    MM_SHARED(IDColor)
   public:
    int32_t id = 0;
    engine::Vector3 color{1, 1, 1};
  };
  // The guard pet to show.
  class sPetInfo {
    MM_SHARED(sPetInfo)
   public:
    bool bShow = false;
    std::string surf;
    int32_t followtype = 0;
    float scale = 0;
    OnObjectLoadFinish callBack;
  };

  // Set while a movie forces every NPC, monster and teleport point into view; every `ReInit`
  // clears it. One per engine.
  static bool& MovieForceShowNpc();

  // Components and attached objects. Controllers and the head display are components on the
  // role's object (the head display on its "HeadName" child).
  engine::Ref<engine::Component> MainPlayerController;
  engine::Ref<engine::Component> PlayerController;
  engine::Ref<engine::Component> MonsterController;
  engine::Ref<engine::Component> AnimationController;
  std::shared_ptr<RoleActionPlayer> ActionPlayer;
  std::shared_ptr<RoleBusMove> BusMove;
  engine::Ref<engine::Component> HeadNameObj;
  engine::Ref<engine::BoxCollider> BoxCollider;
  engine::Ref<engine::Component> AnimationScript;

  // Identity, relation and status.
  uint32_t UserId = 0;
  uint64_t MasterId = 0;
  std::shared_ptr<MonsterTab> monsterTab;
  ConstDefine::NpcType NpcType = ConstDefine::NpcType::None;
  bool IsMainPlayer = false;
  bool IsPlayer = false;
  bool IsFighter = true;
  bool IsBattleMVP = false;
  std::string Name;
  std::string GuildName;
  std::string ServerName;
  std::string MilitaryRank;
  int32_t TitleId = 0;
  Relation RelationVal = Relation::Neutral;
  bool IsTeamMember = false;
  bool IsGuildMember = false;
  int32_t NpcQuestType = 0;
  int32_t PkMode = -1;
  int32_t ScenePkMode = -1;
  bool InBattle = false;
  bool InBattleWithMainPlayer = false;
  int32_t Hp = 0, LastHp = 0, MaxHp = 0, ShieldHp = 0;
  float RoleSpeed = 5;
  bool bFastSpeed = false;
  bool FastSpeedMode = false;
  bool IsWalkAnim = false;

  // What to load, and what was loaded last.
  std::string OriSurface;
  ModelListRef OriModels;
  int32_t TransformId = 0;
  std::string lastSurface;
  ModelListRef lastLoadModels;
  bool lastLowModel = false;

  // Life and visibility.
  bool Dead = false;
  bool Disappear = false;
  bool ShowHide = true;
  bool IsSkillActionHide = false;
  bool IsHide = false;
  bool AllHideBegin = false;
  bool AllHide = false;
  bool HideStop = false;
  bool lastShow = false;
  bool ShowRole = false;
  bool ShowName = false;
  bool IsInScreen = false;
  bool ShowBeginAction = false;
  float nextUpdateTime = std::numeric_limits<float>::lowest();
  float HeadNameShowDis = 0;
  float ModelShowDis = 0;
  bool ShowHeadName = true;
  bool CanSelect = true;
  bool CanClick = false;
  bool showEffect = false;
  bool showBeHit = true;
  float AlphaStartTime = std::numeric_limits<float>::max();
  float AlphaStart = 1;
  float AlphaEnd = 1;
  float AlphaCur = 1;
  int32_t AlphaEndType = 1;
  std::vector<std::shared_ptr<IDColor>> colorStack;
  std::vector<engine::Ref<engine::GameObject>> BodyEffectList;
  FootStepCallback OnFootStep;
  FootStepCallback OnFootFireStep;

  // Scene modes, fishing, relax sounds and pets.
  bool IsInFishArea = false;
  engine::Ref<RoleObject> FishingRod;
  float FishingEndTime = std::numeric_limits<float>::max();
  int32_t lastRelaxTalkIndex = -1;
  float lastRelaxTalkTime = -10;
  engine::Ref<RoleObject> mPet;
  std::shared_ptr<sPetInfo> petInfo = std::make_shared<sPetInfo>();

  // Movement.
  engine::Vector3 MoveDir{0, 0, 1};
  bool IsMove = false;
  bool IsJump = false;
  bool IsDrop = false;
  float begindropheight = 0;
  int32_t teleportType = 0;
  double teleportStartTime = 0;
  float teleportTime = 0;
  int32_t teleportAction = 0;
  engine::Ref<RoleObject> teleportTarget;
  engine::Vector3 teleportStartPos{0, 0, 0};
  engine::Vector3 teleportTargetPos{0, 0, 0};
  bool m_bBindBoneMoveState = false;
  engine::Vector3 m_vecBindBoneMoveTargetPosition{0, 0, 0};
  engine::Vector3 m_vecBindBoneMoveStartPosition{0, 0, 0};
  float m_fBindBoneMoveCostTime = 0;
  float m_fBindBoneMoveEndTime = 0;
  engine::Quaternion LastNpcRotation = engine::Quaternion::identity();
  bool IsNpcRotation = false;
  FlyMode mFlyState = FlyMode::FlyNone;
  float mFlyTime = 0;
  float mFlyContinueTime = 0;
  float UseSkillLockTime = 0;

  // Mounts.
  engine::Ref<BaseObject> Horse;
  engine::Ref<engine::GameObject> HorseEffect;
  std::string HorsePath;
  float HorseScale = 1;
  float HorseHeight = 0;
  engine::Vector3 HorseOffset{0, 0, 0};
  std::string HorseAnim;
  bool IsRideHorse = false;
  bool isHorseFly = false;
  bool isHorseGroundFly = false;
  bool IsDropFromHorse = false;
  bool IsHorseDown = false;
  bool IsDownUpdateHorse = false;
  ELandHorseFlyState m_eHorseLandFly = ELandHorseFlyState::TypeNone;
  std::string m_strLandHorseEffectPath;
  bool m_bLandHorseUpFlyState = false;
  FootStepCallback OnFootLandHorseStep;
  FootStepCallback OnFootLandHorseEffectState;

  // Vehicles.
  EventHandleBusState HandleGetOffBus;
  EventHandleBusState HandleGetOnBus;
  std::shared_ptr<TabBase> BusSeatTab;
  engine::Ref<RoleObject> BusRole;
  engine::Ref<RoleObject> BusController;
  std::vector<engine::Ref<RoleObject>> BusSeater;
  BusState CurBusState = BusState::None;
  BusMode CurBusMode = BusMode::Ground;
  bool BusMainControll = false;
  std::string BusAnim;
  std::string BusSeatBone;
  std::string BusCameraBone;
  float busStateStartTime = 0;
  engine::Vector3 BusJumpStartPosition{0, 0, 0};
  engine::Vector3 BusDownPosition{0, 0, 0};
  engine::Vector3 JumpStartDir{0, 0, 0};
  engine::Vector3 BusRoleTransformPosition{0, 0, 0};
  engine::Vector3 BusRoleBoneStart{0, 0, 0};
  engine::Vector3 BusRoleTransformForward{0, 0, 0};
  float BusRoleBonePositionY = 0;

  // Skills and damage.
  std::vector<std::shared_ptr<Damage>> DamageList;
  std::vector<std::shared_ptr<Damage>> ExDamageList;
  std::vector<std::pair<int32_t, uint32_t>> DeleteDamageList;
  bool IsCast = false;
  engine::Ref<RoleObject> CastLockTarget;
  int32_t ChannelIndex = 0;

  // State animations and attached models.
  int32_t MonsterAnimStateId = -1;
  std::string MonsterAnimStateAnimName;
  bool MonsterAnimClamp = false;
  std::vector<engine::Ref<BaseObject>> ExRoleList;

  // Derived properties.
  bool EnemyCamp() const { return RelationVal == Relation::Enemy; }
  bool Friend() const { return RelationVal == Relation::Friend; }
  bool IsMasterMainPlayer() const;
  bool IsFly() const;
  float MoveSpeed() const override;
  bool CanMove() const;
  float BodyWidth() const;
  float BodyRadius() const override;
  float BodyHeight() const override;
  engine::Vector3 BodySize() const;

  // Read-write properties over private fields.
  engine::Component* MultiplayerHorse() const { return m_MultiplayerHorse.get(); }
  void set_MultiplayerHorse(engine::Component* c) { m_MultiplayerHorse = c; }
  // The role's own multi-seat mount component, or null.
  CMultiplayerHorse* MultiplayerHorseComponent() const;
  bool ForceFreedomDrop() const { return m_bForceFreedomDrop; }
  void set_ForceFreedomDrop(bool v) { m_bForceFreedomDrop = v; }
  EFishState ECurrentFishState() const { return m_ECurrentFishState; }
  void set_ECurrentFishState(EFishState v) { m_ECurrentFishState = v; }
  engine::Quaternion TargetRotation() const { return m_TargetRotation; }
  void set_TargetRotation(const engine::Quaternion& q) override { m_TargetRotation = q; }
  uint32_t ChainSkillAttackUserID() const { return m_iChainSkillAttackUserID; }
  void set_ChainSkillAttackUserID(uint32_t v) { m_iChainSkillAttackUserID = v; }
  bool LandHorseFlyJump() const { return m_bLandHorseFlyJump; }
  void set_LandHorseFlyJump(bool v) { m_bLandHorseFlyJump = v; }
  bool LandHorseFlyDown() const { return m_bLandHorseFlyDown; }
  void set_LandHorseFlyDown(bool v) { m_bLandHorseFlyDown = v; }
  bool LandFlyState() const { return m_bLandFlyState; }
  void set_LandFlyState(bool v) { m_bLandFlyState = v; }
  float DropStartTime() const { return m_fDropStartTime; }
  void set_DropStartTime(float v) { m_fDropStartTime = v; }
  std::shared_ptr<TabBase> BusTab() const { return m_BusTab; }
  void set_BusTab(std::shared_ptr<TabBase> t) { m_BusTab = std::move(t); }
  bool BusSeatFindFirst() const { return m_bBusSeatFindFirst; }
  void set_BusSeatFindFirst(bool v) { m_bBusSeatFindFirst = v; }
  bool HideJoystick() const { return m_bHideJoystick; }
  void set_HideJoystick(bool v) { m_bHideJoystick = v; }
  bool CareHorseLoadFinish() const { return mCareHorseLoadFinish; }
  void set_CareHorseLoadFinish(bool v) { mCareHorseLoadFinish = v; }

  // Creation. Pooled roles come set up as players or monsters; display models live on an object
  // of their own that their user destroys.
  static RoleObject* CreatePlayer(const std::string& surface, int32_t transformid, ModelListRef models, bool mainplayer);
  static RoleObject* CreateMonster(const std::string& surface, const std::optional<StringList>& equips,
                                   int32_t transformid, std::shared_ptr<MonsterTab> tab, ConstDefine::NpcType type, float scale,
                                   float tabscale);
  static RoleObject* Create3DShowPlayer(const std::string& surface, ModelListRef models, OnObjectLoadFinish callBack,
                                        int32_t qmode = 0);
  void SaveSurface(const std::string& sur, ModelListRef models);
  void InitMainPlayer();
  void InitOtherPlayer();
  void InitShowPlayer();
  void InitMonster(std::shared_ptr<MonsterTab> tab, ConstDefine::NpcType type, float scale, float tabscale);
  void CreateHeadName();

  // Life.
  void SetAliveType(int32_t type);
  void OnAlive();
  void OnDead();
  void OnDisappear();
  // Destroys the role's whole object at the end of the frame (its clean-up step runs then).
  void OnRoleObjectRemove();
  int32_t GetTabId() const;
  void ClearLandHorseData();
  void ClearMultiplayerHorseData() { m_MultiplayerHorse.reset(); }
  // The mount identity: 0 none, 1 passenger, 2 master of a multi-seat mount.
  int32_t GetMultiplayerHorseIdentity() const;

  // Engine steps: creation (Awake), per-frame, late, clean-up (OnDestroy). The pool runs the
  // creation and clean-up steps itself when it hands a role out and takes it back.
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void RoleCreate() override;
  void RoleCleanUp() override;
  void ReInit() override;
  engine::Component& RoleComponent() override { return *this; }
  bool IsMainPlayerRole() const override { return IsMainPlayer; }

  // Visibility and hide state.
  void ForceUpdateShowType();
  bool IsShowRole() const override { return IsInScreen && ShowRole && !Disappear && !AllHide; }
  bool IsShowName() const { return IsInScreen && ShowHeadName && ShowName; }
  bool IsShowBusName() const;
  bool IsShowBeHit() const override { return showBeHit; }
  bool IsAllAlpha() const { return AlphaEndType == 3; }
  int32_t GetAlphaType() const { return AlphaEndType; }
  void SetHideType(int32_t type);
  void SetRoleHideStateImmediately(bool hide, bool isFriend);
  void SetShowHide(bool show);
  void SetSkillHide(bool hide);
  void RefreshMeshShowHide(bool bStopAnim = true);
  void SetModelShowDis(float headNameDis, float modelDis);
  void UpdateShowType();
  void UpdateAlpha();
  void OnBeginLoadCall() override;
  void OnLoadBodyCall() override;
  void OnLoadFinishCall() override;

  // Click box, layer, tints, body effect and head-display anchor.
  void SetCanClickState(bool canClick);
  void CreateBoxCollider();
  void RefreshBoxCollider();
  void UpateBoxColliderSize();
  void SetBoxColliderSize(engine::Vector3 center, engine::Vector3 size, engine::Vector2 dead);
  int32_t GetLayer() const;
  void SetFireEffect(bool bState, const std::string& strPath);
  int32_t AddColor(engine::Vector3 color);
  void RemoveColor(int32_t id);
  void ShowBodyEffect(bool active);
  engine::Vector3 GetHeadNamePos() const;
  engine::Vector3 GetHeadNameObjPos() const;
  void SetUnShadowCaster();
  engine::GameObject* CloneModel(const std::string&) { return nullptr; }
  void ShowGatherFlag(int32_t type);
  void SetTimer(float time);
  void SetShowName(bool show);
  void SetShowNameText(bool show);
  void ShowCamp(int32_t side);
  void SetTitle(const std::string& path, const std::string& text, int32_t style, bool force);
  void SetTeamMark(const std::string& path);
  // Stores the NPC's quest marker kind; a head display redraws its marker from it.
  void SetNpcQuestType(int32_t type);

  // Steps of the movement, mount, vehicle, sound, fishing and state modules that the steps above
  // call; they do nothing until those modules are built.
  void UpdateTeleport();
  void UpdateBindBoneMove();
  void UpdateCastRotation();
  // Sounds, relax, scene modes, fishing and the guard pet: RoleObjectSounds.cpp and
  // RoleObjectFishing.cpp.
  void UpdateScenePkMode();
  void UpdateSceneFishMode();
  void UpdateFishing();
  void UpdateRotation();
  void UpdateGuardB();
  void DestroyGuardB();
  void PlayCreateAction();
  bool PlayDestroyAction();
  void PlayStandLoopAudio();
  // A role sound on the role, or on its mount while riding, or on its vehicle while seated.
  void PlayRoleAudio(const std::string& name, bool loop) override;
  // Relax: allowed for the main player while its controller allows it, always for others; the
  // description's relax action, or else the clip "relax"; a relax voice at most every 7 s, never
  // the same one twice running when there are several.
  bool IsShowRelax() const override;
  bool PlayRelaxAction() override;
  bool IsPlayingRelax() const override;
  float GetRelaxTime() const override;
  void PlayRelaxSound(bool inUI) override;
  // The fishing pose for a fishing state (`EFishState` value): the rod in the right hand and the
  // role's and rod's fishing actions; a role not shown ignores it.
  void OnFishing(int32_t type);
  // The guard pet to show from the next visibility tick on (a pet there is removed now).
  void SubmitGuardB(const std::string& surface, int32_t followtype, float scale, OnObjectLoadFinish callBack);
  PetObject* GetPetObj() const;
  // Re-applies the pet's model and name visibility from the settings.
  void SetPetVisableState();
  // A timed action-scale change of the role and its mount.
  void SetActionScale(float scale, float time, bool begin);
  void StopRoleAudio(const std::string& name);
  void ForcePlayerDrop();

  // Movement (RoleObjectMove.cpp): the presentation of a move step, stopping, jumps, drops and
  // landings, teleports on the server clock, bound-bone moves and facing. The controllers set the
  // position; these choose animations, facing and the flags the controllers and scripts read.
  void Move(engine::Vector3 dir);
  void StopMove(bool stopanim = true);
  void UpdateFlyMove(BaseObject& obj, engine::Vector3 dir);
  void OnBeginJump();
  void OnBeginDrop();
  void OnEndDrop();
  // A teleport the server sent for server time `time` (seconds): at once for the main player, a
  // dead role or a request more than a second late, else replayed by the role's controller.
  void OnTeleport(engine::Vector2 pos, int32_t type, int32_t action, RoleObject* target, double time);
  void Teleport(engine::Vector2 pos, int32_t type, int32_t action, RoleObject* roletarget);
  bool IsTeleport() const { return teleportType > 0; }
  // The ground point under (x, z): the floor found from the role's height in a multi-layer zone,
  // else the walk map's ground; without a walk map the point at the point's height.
  engine::Vector3 GroundAt(engine::Vector3 p) const;
  void SetBindBoneMove(bool bState, engine::Vector3 vecEnd, float fTime);
  void OnMoveSpeedChange(float speed);
  // The role's scale moves to `fscale` over `fTime` seconds, its mount's to `HorseScale` × `fscale`.
  using BaseObject::SetRoleScale;
  void SetRoleScale(float fscale, float fTime);
  void ClickNpcRotation();
  void CloseNpcPanelRotation();
  // The move loop (descriptions with a looping move sound), a footstep of the description `tab`
  // ("move_water" for a main player in water), and every looping sound of the sound target.
  void PlayMoveLoopAudio();
  void PlayMoveStepAudio(const BaseObjectTab* tab);
  void StopRoleAudio();
  // More than 5 above the lowest walk-map ground under the role.
  bool IsPlayerRelaxAnimation() const;
  // Footstep sounds and the step hooks, in time with the move clip (RoleObjectSteps.cpp).
  void UpdateMoveStep();

  // Mounts (RoleObjectHorse.cpp): the mount model under the rider's root, getting on and off, the
  // late step that seats the rider, the ground tilt and the role's side of a multi-seat mount.
  // Creates the mount from a description path, or reuses the main player's identical one; the
  // mount's scene object.
  engine::GameObject* CreateHorse(const std::string& path, float scale, float height, engine::Vector3 offset,
                                  const std::string& anim, bool groundfly);
  // Creates the mount from a description held by the caller; the mount model.
  BaseObject* CreateHorse(std::shared_ptr<BaseObjectTab> tab, float scale, engine::Vector3 offset,
                          const std::string& anim);
  void OnLoadHorse(engine::GameObject* loadedObj);
  bool IsHorseMaster() const { return GetMultiplayerHorseIdentity() != 1; }
  void RideHorse(bool ride, bool fly, bool ground = false);
  void UpdateHorse(bool IsFirst);
  // The ground tilt of the role's own body (0), its mount (1) or its vehicle (2): sets the target
  // rotation from two or four walk-map height queries.
  void UpdateHorseOnGound(int32_t type);
  void InitMultiPlayerRideMaster(bool isMultiPlayerRide);
  void GetOnHorse(RoleObject* passenger, const std::string& strBone, bool playanim, const std::string& strAnimName);
  void GetOffHorse(engine::Vector3 pos, bool playanim);
  void BeginDropHorse();
  engine::Vector3 GetMultiplayerHorsePosition() const;
  bool IsMultiplayerHorsePassenger() const { return GetMultiplayerHorseIdentity() == 1; }
  bool IsRideMultiplayerHorse() const { return GetMultiplayerHorseIdentity() != 0; }
  void UpdateMultiplayerHorsePostion();
  void UpdateeMultiplayerHorseJump();

  // Land-fly mounts (RoleObjectLandFly.cpp): ground and sky states, take-off and landing.
  void InitLandHorseState(ELandHorseFlyState eState, const std::string& strEffectPath);
  void SetLandHorseState(ELandHorseFlyState eState);
  ELandHorseFlyState GetLandHorseState() const { return m_eHorseLandFly; }
  bool IsLandHorseFlyState() const { return m_eHorseLandFly == ELandHorseFlyState::TypeSkyMove; }
  // Within 1 unit of the walk-map ground under the role.
  bool IsLandFlyHorseGroundState() const;
  bool GetLandFlyHorseCurrentMoveState() const;
  bool SetLandHorseGroundState();
  bool SetLandHorseFlyState();
  void SetLandHorseUpFlyState(bool bState);
  bool GetLandHorseUpState() const;
  void OnLandHorseJump();
  void OnLandHorseDown();
  void UpdateLandHorseFlyJumpAnimation();
  void SynLandFlyHorseState();
  void SynLandHorseGroundState();
  void SetLandHorseEffectObject(bool bState);
  void SetLandHorseEffectState(bool bState);

  // Skills, damage and buffs (RoleObjectSkills.cpp). `type` is a `SkillActionEventTime` timing;
  // times are server seconds, kept as doubles (a server clock counted from the epoch has whole
  // minutes between neighbouring floats); a ground-plane point (x, y) is world x and z.
  void OnUseSkill(int32_t skill, int32_t action, int32_t type, RoleObject* target, engine::Vector2 pos, bool enemy,
                  double time);
  void UseSkill(int32_t skill, int32_t action, int32_t type, RoleObject* target, engine::Vector2 pos, bool enemy);
  void OnUseLinkSkill(int32_t action, const std::vector<RoleObject*>& target, double time);
  void UseLinkSkill(int32_t action, RoleObject* target);
  void OnUseChainSkill(int32_t action, const std::vector<RoleObject*>& target, double skillUseTime);
  // The chain's jumps without the server-timed first step (the replay of a queued chain).
  void PlayChainSkill(int32_t action, const std::vector<engine::Ref<RoleObject>>& target);
  void UseChainSkill(int32_t action, RoleObject* target) { UseChainSkill(action, target, std::nullopt); }
  // One chain hop with its own damage time (the hop's flight), leaving the shared row as it is.
  void UseChainSkill(int32_t action, RoleObject* target, std::optional<float> damageTime);
  void OnSkillStop(int32_t action, double time);
  void SkillStop(int32_t action);
  void OnSkillChannel(RoleObject* traget, int32_t action, engine::Vector3 vecPos);
  void OnSkillHit(RoleObject* target, int32_t action, bool enemy, bool normaldamage);
  void OnFindDeadBody(RoleObject* target, double time);
  void FindDeadBody(RoleObject* target);
  void AddDamage(uint32_t att, uint32_t srcid, int32_t action, int32_t damage, int32_t srctype, int32_t destype, bool show);
  void ShowDamage(int32_t action, uint32_t att);
  void SendDamage(uint32_t att, uint32_t srcid, int32_t damage, int32_t srctype, int32_t destype, bool show);
  void OnBuffChange(int32_t buffUniqueID, int32_t buffID, RoleObject* att, int32_t lastcount, int32_t count, double time);
  void BuffLink(RoleObject* target, uint32_t buff, uint32_t index, bool add);
  void LinkEffect(RoleObject* target, int32_t actionID, bool add);

  // State animations, animation scripts and attached models (RoleObjectStates.cpp).
  void ChangeBattle(bool battle);
  void ChangeWalkAnim(bool normal);
  // Ends the current monster state and begins state `anim` (0 or below begins none).
  void OnStateAnim(int32_t anim, bool create);
  void AddAnimationScript(int32_t id, bool create);
  void EndAnimationScript();
  void RemoveAnimationScript() override;
  void DestroyAnimationScript();
  void PlayStandAnimation() override;
  void RecoverPlayAnimation();
  // Loads the clip on the stand layer when needed, then plays it once.
  void PlayAnim(const std::string& name);
  void AddExRole(std::shared_ptr<BaseObjectTab> tab, const std::string& bone);
  void RemoveExRole(std::shared_ptr<BaseObjectTab> tab);
  void ExRolePlayAnim(const std::string& name) override;
  // A clone of the role's whole object for display, owned by the caller.
  engine::GameObject* InstantiateGameObject();
  static void PlayInstantiateObjectAnimation(engine::GameObject* go, const std::string& name, engine::WrapMode mode);

  // Vehicle seats (RoleObjectBus.cpp): taking a seat with its jump-on arc, sitting, leaving with
  // the jump-off arc and landing, the camera hand-over of the main player, queue visibility.
  void GetOnBus(RoleObject* bus, int32_t seatid, bool playanim);
  void GetOffBus(engine::Vector3 pos, bool playanim);
  void SetBusSeaterState(bool bState);
  // This role is the vehicle the main player is on.
  bool IsSameBus() const;
  void ClearBusData();
  void UpdateOnBus();
  void UpdateJumpBus();
  // The rider's seat point on its vehicle's seat bone; none without a vehicle or a seat bone.
  std::optional<engine::Vector3> BusSeatPoint() const;

  // The role's animation controller (the players' or the monsters'), or null.
  AnimationControllerBase* AnimController() const;

  // What the main player's auto-move reads and calls (RoleObjectAutoMove.cpp).
  bool RidesHorse() const override { return IsRideHorse; }
  void SetFastSpeed(bool fast) override { bFastSpeed = fast; }
  uint32_t ServerId() const override { return UserId; }
  int32_t TableId() const override { return GetTabId(); }
  AutoMoveRole::SeatState CurrentSeatState() const override { return static_cast<AutoMoveRole::SeatState>(CurBusState); }
  bool OwnMountJumping() const override;
  AutoMoveRole::LandFlyState LandFly() const override { return static_cast<AutoMoveRole::LandFlyState>(m_eHorseLandFly); }
  void SetLandFly(AutoMoveRole::LandFlyState state) override { SetLandHorseState(static_cast<ELandHorseFlyState>(state)); }
  bool BoardedWithAnimation() const override { return m_bBusSeatFindFirst; }
  AutoMoveRole* Vehicle() override { return BusRole.get(); }
  std::optional<bool> SeatPlaysJumpAnimation() const override;
  bool HasSkillRow(int32_t skill) override;

  // What the animation controllers read and call (RoleObjectAnimation.cpp).
  bool IsDeadRole() const override { return Dead; }
  bool IsHiddenRole() const override { return IsHide; }
  bool IsInBattleRole() const override { return InBattle; }
  bool UsesWalkClips() const override { return IsWalkAnim; }
  bool IsFastSpeedModeRole() const override { return FastSpeedMode; }
  bool IsMovingRole() const override { return IsMove; }
  engine::Vector3 MoveDirection() const override { return MoveDir; }
  float RoleScale() const override { return BaseObject::RoleScale(); }
  int32_t LoadTicket() const override { return LoadCount; }
  bool RidesLoadedHorse() const override;
  bool IsMountPassenger() const override;
  void PlayMountRideAnimation() override;
  bool IsTwoSeatMount() const override;
  bool IsSeated() const override { return CurBusState == BusState::Sit; }
  const std::string& SeatAnim() const override { return BusAnim; }
  bool HasDescription() const override { return RoleTab != nullptr; }
  bool DescriptionNoRotation() const override;
  bool DescriptionNoMix() const override;
  const std::string& DescriptionMixBone() const override;
  float DescriptionMoveAnimSpeed() const override;
  float DescriptionMoveAnimWalk() const override;
  float DescriptionMoveAnimSpeedRun() const override;
  using BaseObject::PlayAnim;
  using BaseObject::PlayAnimWithoutLoad;
  using BaseObject::StopAnim;
  bool HasAnim(const std::string& name) const override { return BaseObject::HasAnim(name); }
  bool IsPlaying(const std::string& name) const override { return BaseObject::IsPlaying(name); }
  float GetAnimTime(const std::string& name) const override { return BaseObject::GetAnimTime(name); }
  float GetAnimLength(const std::string& name) const override { return BaseObject::GetAnimLength(name); }
  void SetAnimTime(const std::string& name, float time) override { BaseObject::SetAnimTime(name, time); }
  void SetAnimSpeed(const std::string& name, float speed) override { BaseObject::SetAnimSpeed(name, speed); }
  void PlayAnim(const std::string& name, float speed, int32_t layer, engine::WrapMode wrapmode, bool cross,
                float fcrossTime) override {
    BaseObject::PlayAnim(name, speed, layer, wrapmode, cross, fcrossTime);
  }
  bool PlayAnimWithoutLoad(const std::string& name, float speed, int32_t layer, engine::WrapMode wrapmode, bool cross,
                           float fcrossTime) override {
    return BaseObject::PlayAnimWithoutLoad(name, speed, layer, wrapmode, cross, fcrossTime);
  }
  void LoadAnim(const std::string& name, int32_t layer, std::function<void()> callback) override {
    BaseObject::LoadAnim(name, layer, std::move(callback));
  }
  void StopAnim(const std::string& name, bool stopsub) override { BaseObject::StopAnim(name, stopsub); }
  void StopAllAnim() override { BaseObject::StopAllAnim(); }
  void DePause() override { BaseObject::DePause(); }
  void AddAnimTrans(const std::string& name, engine::Transform* trans) override { BaseObject::AddAnimTrans(name, trans); }
  void RemoveAnimTrans(const std::string& name, engine::Transform* trans) override {
    BaseObject::RemoveAnimTrans(name, trans);
  }
  engine::Transform* FindBone(const std::string& name) const override { return BaseObject::FindBone(name); }
  engine::Transform* FindBoneWithLoading(const std::string& name) const override {
    return BaseObject::FindBoneWithLoading(name);
  }
  bool IsLoadFinished() const override { return IsLoading == LoadingType::Finish; }
  void SetMonsterPoseClip(const std::string& clip) override { MonsterAnimStateAnimName = clip; }
  int32_t MonsterPoseId() const override { return MonsterAnimStateId; }
  const std::string& MonsterPoseClip() const override { return MonsterAnimStateAnimName; }
  bool MonsterPoseClamped() const override { return MonsterAnimClamp; }
  void PlayModelSound(const std::string& name, bool loop) override { BaseObject::PlayAudio(name, loop); }
  // On the role's skill-action player.
  void PlaySkillAction(int32_t action, int32_t timing) override;
  // Through the scene manager, by the role's server unique id.
  void ShowBubbleText(const std::string& text, float seconds) override;
  void RestartAnimationPlayer() override;

  // How many visibility ticks this role ran; the run summary and the benchmarks read it.
  int64_t VisibilityTicks() const { return visibilityTicks_; }

 private:
  // The description the body metrics read, or null.
  const BaseObjectTab* MetricsTab(int& which) const;
  float HalfBodyExtent(float engine::Vector3::*axis, const float (&defaults)[3]) const;
  void ShowHideRoleRes(bool active);
  void SetAlpha();
  void ApplyColor(engine::Vector3 color);
  void SetBodyEffectMesh(engine::GameObject* effect, engine::GameObject* meshobj, ModelObject& part, bool skinned);
  engine::Vector3 ReGetHeadNamePos() const;
  void DestroyStealthTrail();
  void DestroyFireTrail();
  void ReleaseRoleRes();
  void DestroyControllers();
  // Adds the role's animation controller: the players' table-driven one or the monsters' one.
  void AddAnimationController(bool monster);
  // Raises an event on the animation controller, when the role has one.
  void RaiseAnimation(void (AnimationControllerBase::*event)());
  // The main player plays a server-timed event at once, another role once the server clock is past
  // its time plus the replay delay; otherwise it goes to the role's replay controller.
  bool PlaysServerEventNow(double time) const;
  engine::Component* ReplayController() const;
  // Plays the chain timing, with the row's chain damage and effect events at `damageTime` for this
  // play alone when given.
  engine::Routine ChainSkillRoutine(int32_t action, std::vector<engine::Ref<RoleObject>> targets, double skillUseTime,
                                    bool timed);
  void StartChain(int32_t action, std::vector<engine::Ref<RoleObject>> targets, double skillUseTime, bool timed);
  void StopChain();
  // Faces a flat direction: at once, or through the vehicle's driver when it has one.
  void FaceSkillDirection(engine::Vector3 dir, bool throughDriver);
  // Begins the state `MonsterAnimStateId` (create: the role appears or reloads, no begin clip).
  void BeginStateAnim(bool create);
  void OnJumpEnd();
  void OnDownEnd();
  // The main player's camera, joystick and first-person view back from the seat's view.
  void HandBackSeatView();
  engine::Transform* BusSeatBoneNode() const;
  // Runs one step under the role's guard: an exception is logged with its text and ends the step.
  template <class F>
  void Guarded(F&& f);
  void ResetFields();
  // The name of a standard clip: the controller's (with a two-seat suffix) or the plain name.
  std::string AnimName(int32_t kind) const;
  void ArriveTeleport();
  void RaiseMove(engine::Vector3 dir);
  void FinishCharge(bool hit);
  void FaceAtOnce(engine::Vector3 dir);
  bool MountedOnHorse() const;
  bool SeatedOnBus() const;
  // Makes the mount model for `Horse` under the rider's root (shared by both CreateHorse forms).
  BaseObject* NewHorseModel(float scale, engine::Vector3 offset, const std::string& anim, engine::Vector3 localPos);
  void LoadHorseEffect();
  void SeatRider();
  void StepSound(bool first, const BaseObjectTab* tab);
  // The horse while riding, else the vehicle while seated, else the role itself.
  BaseObject& SoundTarget();
  // Plays the description action `action` at `SkillUse` on the action player; false without a row.
  bool PlayDescriptionAction(int32_t action);
  bool ShowPetModel() const;
  bool ShowPetName() const;
  void RemoveLandHorseFootEffect();

  engine::Ref<engine::Component> m_MultiplayerHorse;
  engine::RoutineHandle chainRoutine_;
  bool m_bForceFreedomDrop = false;
  EFishState m_ECurrentFishState = EFishState::TypeNone;
  engine::Quaternion m_TargetRotation = engine::Quaternion::identity();
  uint32_t m_iChainSkillAttackUserID = 0;
  bool m_bLandHorseFlyJump = false;
  bool m_bLandHorseFlyDown = false;
  bool m_bLandFlyState = false;
  float m_fDropStartTime = 0;
  std::shared_ptr<TabBase> m_BusTab;
  bool m_bBusSeatFindFirst = false;
  bool m_bHideJoystick = false;
  bool mCareHorseLoadFinish = false;
  engine::Ref<engine::Component> landFootEffect_;
  FootStepCallback::Handler landFootStep_;
  FootStepCallback::Handler landFootShow_;
  engine::Ref<engine::Component> stealthTrail_;
  engine::Ref<engine::Component> fireTrail_;
  int32_t bodyEffectTicket_ = 0;
  int64_t visibilityTicks_ = 0;
};

// Declares the scene role and its records to the reflection registry (templates, messages, Lua).
void ReflectRoleObject();
