/*
 * Carries a scene role through its life: it is taken from the pool or newly made, set up as a
 * player, monster or show model, stepped each frame, switched between alive, dead and gone, and
 * cleaned up. The creation functions save the surface, while an init method sets the load flags
 * and adds the controllers through `RolesPorts`. The frame steps run under an exception guard and
 * are cut short by shared flags such as `Dead` and `IsShowModel`. Clean-up destroys what the role
 * holds, whereas `ReInit` mainly resets fields, so clean-up has to come before reuse.
 */
#include "roles/RoleObject.h"

#include <exception>

#include "core/LogManager.h"
#include "animation/AnimationControllerBase.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Services.h"
#include "engine/physics/Collider.h"
#include "engine/sys/Random.h"
#include "engine/core/Time.h"
#include "roles/BaseObjectTab.h"
#include "roles/CMultiplayerHorse.h"
#include "roles/RoleModelConfig.h"
#include "roles/RoleObjectPool.h"
#include "roles/RolesPending.h"
#include "walkmap/MainPlayerFindPathController.h"
#include "roles/RolesPorts.h"
#include "walkmap/BattleMapSupport.h"

using engine::Vector3;

namespace {

// Visibility ticks are this far apart; new roles start theirs at a random point inside the first.
constexpr float kShowTickSeconds = 0.5f;

// One flag for all roles of an engine, not one per role: `ReInit` of any single role clears it for
// the others too.
engine::PerEngine<bool> movieForceShowNpc;

float Now() { return engine::Time::time(); }

}  // namespace

bool& RoleObject::MovieForceShowNpc() { return movieForceShowNpc.value(); }

// --- Engine steps ----------------------------------------------------------------------------

template <class F>
void RoleObject::Guarded(F&& f) {
  // An exception ends the rest of this role's step for the frame and is logged, so it does not
  // reach the caller. The steps after the failing one are skipped until the next frame.
  try {
    f();
  } catch (const std::exception& e) {
    LogManager::LogError(e.what());
  } catch (...) {
    LogManager::LogError("RoleObject: a step failed with an exception that carries no text");
  }
}

// A pooled role handed out for the first time has run its creation step before its object wakes.
void RoleObject::Awake() {
  // `RoleCreate` makes the action player, so an existing one shows that the step has already run
  // and must not run again.
  if (!ActionPlayer) RoleCreate();
}

void RoleObject::OnDestroy() { RoleCleanUp(); }

// The target rotation starts as the root's present facing, or +Z when there is no root. The action
// player and bus mover are made anew here because `ResetFields` drops both.
void RoleObject::RoleCreate() {
  BaseObject::Awake();
  m_TargetRotation = engine::Quaternion::LookRotation(RootTransform ? RootTransform->forward() : Vector3(0, 0, 1));
  ActionPlayer = RolesPorts::SkillActions().MakeActionPlayer(*this);
  BusMove = RolesPorts::Control().MakeBusMove(*this);
}

void RoleObject::Update() {
  Guarded([this] {
    BaseObject::Update();
    // A horse whose object is inactive gets its base step from its rider. The qualified call runs
    // `BaseObject::Update` itself and bypasses an override in the horse's own class.
    if (BaseObject* horse = Horse.get(); horse && horse->gameObject() && !horse->gameObject()->activeInHierarchy())
      horse->BaseObject::Update();
    UpdateTeleport();
    UpdateBindBoneMove();
    UpdateShowType();
    UpdateAlpha();
    // The steps above also run for dead, hidden or off-screen roles, so teleports, visibility and
    // fading go on. Those below need a living, visible scene role.
    if (Dead || !IsInScreen || !ShowRole || Disappear || AllHide || IsShowModel) return;
    UpdateCastRotation();
    UpdateMoveStep();
    UpdateScenePkMode();
    if (IsMainPlayer) UpdateSceneFishMode();
  });
}

void RoleObject::LateUpdate() {
  Guarded([this] {
    if (ActionPlayer) ActionPlayer->Update();
    UpdateOnBus();
    if (Dead || IsShowModel) return;
    const bool unseen = !IsInScreen || !ShowRole || Disappear || AllHide;
    // An unseen role is still stepped while it has a bus state or a `BusRole`. For example, a role
    // seated off screen goes on to the horse, bus jump and rotation steps, while one on foot stops
    // here.
    if (unseen && CurBusState == BusState::None && !BusRole) return;
    UpdateHorse(false);
    UpdateMultiplayerHorsePostion();
    UpdateFishing();
    UpdateJumpBus();
    UpdateeMultiplayerHorseJump();
    UpdateRotation();
  });
}

// The fields are set to null without destroying the game objects behind them, so `RoleCleanUp` has
// to run first on a used role. It also needs the old `UserId`, which is zeroed here.
void RoleObject::ReInit() {
  BaseObject::ReInit();
  ResetFields();
  MovieForceShowNpc() = false;
  ClearLandHorseData();
  m_MultiplayerHorse = nullptr;
}

// Every per-role field back to what a new role has. The fields that another use of a pooled
// role could leave behind (rank, forced drop, teleport action and target, drop start, land-fly
// flags and callbacks, the fire-trail callback) are reset as well, so a reused role starts as a
// new one does.
void RoleObject::ResetFields() {
  MainPlayerController = nullptr;
  PlayerController = nullptr;
  MonsterController = nullptr;
  AnimationController = nullptr;
  // Both come back only with the next `RoleCreate`; until then `LateUpdate` skips the action step.
  ActionPlayer.reset();
  BusMove.reset();
  HeadNameObj = nullptr;
  BoxCollider = nullptr;
  AnimationScript = nullptr;

  UserId = 0;
  MasterId = 0;
  monsterTab.reset();
  NpcType = ConstDefine::NpcType::None;
  IsMainPlayer = false;
  IsPlayer = false;
  IsFighter = true;
  IsBattleMVP = false;
  Name.clear();
  GuildName.clear();
  ServerName.clear();
  MilitaryRank.clear();
  TitleId = 0;
  RelationVal = Relation::Neutral;
  IsTeamMember = false;
  IsGuildMember = false;
  NpcQuestType = 0;
  PkMode = -1;
  ScenePkMode = -1;
  InBattle = false;
  InBattleWithMainPlayer = false;
  Hp = LastHp = MaxHp = ShieldHp = 0;
  RoleSpeed = 5;
  bFastSpeed = false;
  FastSpeedMode = false;
  IsWalkAnim = false;

  OriSurface.clear();
  OriModels.reset();
  TransformId = 0;
  lastSurface.clear();
  lastLoadModels.reset();
  lastLowModel = false;

  Dead = false;
  Disappear = false;
  ShowHide = true;
  IsSkillActionHide = false;
  IsHide = false;
  AllHideBegin = false;
  AllHide = false;
  HideStop = false;
  lastShow = false;
  ShowRole = false;
  ShowName = false;
  IsInScreen = false;
  ShowBeginAction = false;
  // The lowest float lies before any clock time, so the first visibility tick is due at once.
  // `InitOtherPlayer` and `InitMonster` later put a random moment in its place.
  nextUpdateTime = std::numeric_limits<float>::lowest();
  HeadNameShowDis = 0;
  ModelShowDis = 0;
  ShowHeadName = true;
  CanSelect = true;
  CanClick = false;
  showEffect = false;
  showBeHit = true;
  // The largest float puts the start of a fade beyond any clock time; `FishingEndTime` below uses
  // the same value for its end.
  AlphaStartTime = std::numeric_limits<float>::max();
  AlphaStart = AlphaEnd = AlphaCur = 1;
  AlphaEndType = 1;
  colorStack.clear();
  BodyEffectList.clear();
  OnFootStep = {};
  OnFootFireStep = {};

  IsInFishArea = false;
  FishingRod = nullptr;
  m_ECurrentFishState = EFishState::TypeNone;
  FishingEndTime = std::numeric_limits<float>::max();
  lastRelaxTalkIndex = -1;
  lastRelaxTalkTime = -10;
  mPet = nullptr;
  // A fresh object instead of a cleared one, so whoever still shares the old info sees no change.
  // It must not be null, because `DestroyGuardB` writes to it without a check.
  petInfo = std::make_shared<sPetInfo>();

  MoveDir = Vector3(0, 0, 1);
  m_TargetRotation = engine::Quaternion::identity();
  IsMove = IsJump = IsDrop = false;
  m_fDropStartTime = 0;
  begindropheight = 0;
  teleportType = 0;
  teleportStartTime = 0;
  teleportTime = 0;
  teleportAction = 0;
  teleportTarget = nullptr;
  teleportStartPos = teleportTargetPos = Vector3(0, 0, 0);
  m_bBindBoneMoveState = false;
  m_vecBindBoneMoveTargetPosition = m_vecBindBoneMoveStartPosition = Vector3(0, 0, 0);
  m_fBindBoneMoveCostTime = m_fBindBoneMoveEndTime = 0;
  LastNpcRotation = engine::Quaternion::identity();
  IsNpcRotation = false;
  mFlyState = FlyMode::FlyNone;
  mFlyTime = mFlyContinueTime = 0;
  m_bForceFreedomDrop = false;
  UseSkillLockTime = 0;

  Horse = nullptr;
  HorseEffect = nullptr;
  HorsePath.clear();
  HorseScale = 1;
  HorseHeight = 0;
  HorseOffset = Vector3(0, 0, 0);
  HorseAnim.clear();
  IsRideHorse = isHorseFly = isHorseGroundFly = IsDropFromHorse = IsHorseDown = IsDownUpdateHorse = false;
  mCareHorseLoadFinish = false;
  m_bLandHorseUpFlyState = m_bLandHorseFlyJump = m_bLandHorseFlyDown = false;
  OnFootLandHorseStep = {};
  OnFootLandHorseEffectState = {};

  HandleGetOffBus = {};
  HandleGetOnBus = {};
  BusSeatTab.reset();
  m_BusTab.reset();
  m_bBusSeatFindFirst = m_bHideJoystick = false;
  BusRole = nullptr;
  BusController = nullptr;
  BusSeater.clear();
  CurBusState = BusState::None;
  CurBusMode = BusMode::Ground;
  BusMainControll = false;
  BusAnim.clear();
  BusSeatBone.clear();
  BusCameraBone.clear();
  busStateStartTime = 0;
  BusJumpStartPosition = BusDownPosition = JumpStartDir = Vector3(0, 0, 0);
  BusRoleTransformPosition = BusRoleBoneStart = BusRoleTransformForward = Vector3(0, 0, 0);
  BusRoleBonePositionY = 0;

  DamageList.clear();
  ExDamageList.clear();
  DeleteDamageList.clear();
  IsCast = false;
  CastLockTarget = nullptr;
  ChannelIndex = 0;
  m_iChainSkillAttackUserID = 0;

  MonsterAnimStateId = -1;
  MonsterAnimStateAnimName.clear();
  MonsterAnimClamp = false;
  ExRoleList.clear();

  stealthTrail_ = nullptr;
  fireTrail_ = nullptr;
  // Counted up and not set back to zero, so a ticket taken before the reset no longer equals the
  // current one.
  ++bodyEffectTicket_;
}

// `ResetFields` leaves the fly state and effect path to this method, so `ReInit` has to call both.
// A leftover `TypeSkyMove` would make `IsFly` answer true for the reused role.
void RoleObject::ClearLandHorseData() {
  m_bLandFlyState = false;
  m_eHorseLandFly = ELandHorseFlyState::TypeNone;
  m_strLandHorseEffectPath.clear();
  SetLandHorseEffectObject(false);
}

// The order matters: the marker is detached before `DestroyControllers` destroys the root's
// children, or it could go with them. The base class cleans up last, when the role's own objects
// are gone.
void RoleObject::RoleCleanUp() {
  // The main player's shared selection marker outlives the role it marks.
  if (engine::GameObject* marker = RolesPorts::MainPlayer().SelectionMarkerOn(UserId)) {
    marker->transform()->SetParent(nullptr);
    marker->SetActive(false);
  }
  DestroyGuardB();
  ReleaseRoleRes();
  DestroyControllers();
  BaseObject::OnDestroy();
}

void RoleObject::ReleaseRoleRes() {
  if (HorseEffect) engine::Object::DestroyImmediate(HorseEffect.get());
  HorseEffect = nullptr;
  // With identity 1 the horse is not destroyed along with this role. `OnDead` treats that identity
  // apart as well and leaves through `GetOffHorse`.
  if (Horse && GetMultiplayerHorseIdentity() != 1 && Horse->gameObject())
    engine::Object::DestroyImmediate(Horse->gameObject());
  if (FishingRod && FishingRod->gameObject()) engine::Object::DestroyImmediate(FishingRod->gameObject());
  FishingRod = nullptr;
  for (const engine::Ref<BaseObject>& ex : ExRoleList)
    if (ex && ex->gameObject()) engine::Object::DestroyImmediate(ex->gameObject());
  ExRoleList.clear();
  if (ActionPlayer) ActionPlayer->StopAllAction();
  DestroyStealthTrail();
  DestroyFireTrail();
  for (const engine::Ref<engine::GameObject>& effect : BodyEffectList)
    if (effect) engine::Object::DestroyImmediate(effect.get());
  BodyEffectList.clear();
  // Moves the ticket on, so that one taken while the destroyed effects were current no longer
  // matches.
  ++bodyEffectTicket_;
  // The whole holder object is destroyed, not just the component, so the collider must sit on an
  // object of its own and not on the role's.
  if (BoxCollider) engine::Object::DestroyImmediate(BoxCollider->gameObject());
  BoxCollider = nullptr;
  if (HeadNameObj) engine::Object::DestroyImmediate(HeadNameObj->gameObject());
  HeadNameObj = nullptr;
  // After `RoleCleanUp` has already done this, the call finds no pet and only sets `bShow` to
  // false again. It matters when the resources are released by themselves.
  DestroyGuardB();
}

void RoleObject::DestroyControllers() {
  // The main player's controller goes before the role's children: it gives its pooled effects back.
  if (MainPlayerController) {
    if (auto* paths = GetComponent<MainPlayerFindPathController>()) engine::Object::DestroyImmediate(paths);
    engine::Object::DestroyImmediate(MainPlayerController.get());
    MainPlayerController = nullptr;
  }
  if (RootTransform) {
    // The loop walks a copy of the child list, since destroying a child at once changes the live
    // one. It goes from the last child to the first.
    const std::vector<engine::Transform*> children = RootTransform->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) engine::Object::DestroyImmediate((*it)->gameObject());
  }
  // The array holds pointers to the four fields, so the assignment in the loop clears the fields
  // themselves and not copies of them.
  for (engine::Ref<engine::Component>* c : {&PlayerController, &MonsterController, &AnimationController, &AnimationScript}) {
    if (*c) engine::Object::DestroyImmediate(c->get());
    *c = nullptr;
  }
}

void RoleObject::DestroyGuardB() {
  petInfo->bShow = false;
  if (!mPet) return;
  RoleObject* pet = mPet.get();
  // Cleared before the pool is called, so a call that comes back into this method finds no pet and
  // does not hand it over twice.
  mPet = nullptr;
  if (RoleObjectPool* pool = RoleObjectPool::Instance.get()) pool->DeletePet(pet);
}

// Clean-up is not called here: `OnDestroy` runs it when the engine destroys the object.
void RoleObject::OnRoleObjectRemove() {
  if (gameObject()) engine::Object::Destroy(gameObject());
}

// --- Creation --------------------------------------------------------------------------------

namespace {

RoleObject* TakeFromPool() {
  RoleObjectPool* pool = RoleObjectPool::Instance.get();
  if (!pool) {
    LogManager::LogError("RoleObject: no role pool to take a role from");
    return nullptr;
  }
  // Null as well when the pool gives nothing or a pooled role of another class, so callers have to
  // check the result.
  return dynamic_cast<RoleObject*>(pool->GetRole());
}

}  // namespace

RoleObject* RoleObject::CreatePlayer(const std::string& surface, int32_t transformid, ModelListRef models,
                                     bool mainplayer) {
  RoleObject* ro = TakeFromPool();
  if (!ro) return nullptr;
  // Runs before `TransformId` is set. With the 0 left by `ResetFields`, `SaveSurface` looks up the
  // description for the plain surface; a positive id set first would make it skip that lookup.
  ro->SaveSurface(surface, std::move(models));
  ro->TransformId = transformid;
  if (mainplayer) ro->InitMainPlayer();
  else ro->InitOtherPlayer();
  ro->CreateHeadName();
  return ro;
}

RoleObject* RoleObject::CreateMonster(const std::string& surface, const std::optional<StringList>& equips,
                                      int32_t transformid, std::shared_ptr<MonsterTab> tab, ConstDefine::NpcType type,
                                      float scale, float tabscale) {
  // The monster is set up before its surface is saved. Missing equipment is kept as a null list,
  // which stays distinct from an empty one.
  RoleObject* ro = TakeFromPool();
  if (!ro) return nullptr;
  ro->InitMonster(tab, type, scale, tabscale);
  ro->SaveSurface(surface, equips ? std::make_shared<const StringList>(*equips) : nullptr);
  ro->TransformId = transformid;
  // Without a table the role is still returned, but it gets no head name here and keeps its
  // present `CanSelect`.
  if (!tab) return ro;
  ro->ShowHeadName = tab->ShowName;
  if (ro->ShowHeadName) ro->CreateHeadName();
  ro->CanSelect = tab->CanSelect;
  return ro;
}

// Makes a new object instead of taking one from the pool, and starts the model load itself, which
// the two functions above do not. The flags are set before the load; a null model list is passed
// on as no value, not as an empty list.
RoleObject* RoleObject::Create3DShowPlayer(const std::string& surface, ModelListRef models,
                                           OnObjectLoadFinish callBack, int32_t qmode) {
  engine::GameObject* go = engine::GameObject::Create("ShowPlayer");
  RoleObject* ro = go->AddComponent<RoleObject>();
  ro->Qmode = qmode;
  ro->InitShowPlayer();
  ro->SaveSurface(surface, models);
  ro->LoadSurface(surface, models ? std::optional<StringList>(*models) : std::nullopt, std::move(callBack));
  return ro;
}

void RoleObject::SaveSurface(const std::string& sur, ModelListRef models) {
  OriSurface = sur;
  OriModels = std::move(models);
  // Only a record that is already cached is found. Otherwise `RoleTab` becomes null and the body
  // measures fall back to their defaults. With a positive `TransformId` the present record is left
  // alone.
  if (TransformId <= 0) RoleTab = RoleModelConfig::Instance().GetRoleTab(sur);
}

void RoleObject::InitMainPlayer() {
  IsMainPlayer = IsPlayer = IsFighter = true;
  NpcType = ConstDefine::NpcType::None;
  ChangeMainPlayerMaterial = true;
  IsShowModel = false;
  IsLowModel = false;
  IsImportant = true;
  IsLoadNow = true;
  IsCountLimitResObj = false;
  IsForceShowModelEffect = true;
  monsterTabScale = 1;
  MainPlayerController = RolesPorts::MainPlayer().AddController(*this);
  AddAnimationController(false);
  begindropheight = transform()->position().y;
  // No random delay here: the main player's first visibility tick is due at once.
  nextUpdateTime = std::numeric_limits<float>::lowest();
}

void RoleObject::InitOtherPlayer() {
  IsPlayer = IsFighter = true;
  NpcType = ConstDefine::NpcType::None;
  IsShowModel = false;
  IsForceShowModelEffect = false;
  monsterTabScale = 1;
  RoleSceneQueries& scene = RolesPorts::SceneQueries();
  // `Exists` is asked first, so the low-model query runs only with a scene. If it says yes, the
  // role gets the low model, loads now and is not counted against the limit. Otherwise it is
  // counted, does not load now, and the player quality setting picks the model.
  if (scene.Exists() && scene.IsOtherPlayerUseLowModel()) {
    IsLoadNow = true;
    IsCountLimitResObj = false;
    IsLowModel = true;
  } else {
    IsLoadNow = false;
    IsCountLimitResObj = true;
    IsLowModel = !RolesPorts::Presentation().PlayerQualityHigh();
  }
  PlayerController = RolesPorts::Replay().AddController(*this, IRoleReplay::Controller::Player);
  AddAnimationController(false);
  // At time 10 the first tick falls between 10 and 10.5, so players created in one frame do not
  // all do their visibility check together.
  nextUpdateTime = Now() + engine::Random::Range(0.0f, kShowTickSeconds);
  CreateBoxCollider();
}

// Marked as shown and on screen by hand. `IsShowModel` makes `Update` and `LateUpdate` return
// before the movement, casting and riding steps, and the role gets no box collider.
void RoleObject::InitShowPlayer() {
  IsPlayer = IsFighter = true;
  NpcType = ConstDefine::NpcType::None;
  IsInScreen = true;
  ShowRole = true;
  ShowName = false;
  IsShowModel = true;
  IsLowModel = false;
  IsImportant = true;
  IsLoadNow = true;
  IsCountLimitResObj = false;
  IsForceShowModelEffect = true;
  monsterTabScale = 1;
  PlayerController = RolesPorts::Replay().AddController(*this, IRoleReplay::Controller::Player);
  AddAnimationController(false);
}

// Only the type `Monster` counts as a fighter; other types get the same controller but `IsFighter`
// false. The table may be null, and `GetTabId` then answers 0.
void RoleObject::InitMonster(std::shared_ptr<MonsterTab> tab, ConstDefine::NpcType type, float scale, float tabscale) {
  IsPlayer = false;
  NpcType = type;
  monsterTab = std::move(tab);
  IsFighter = type == ConstDefine::NpcType::Monster;
  SetRoleScale(scale);
  monsterTabScale = tabscale;
  IsLoadNow = false;
  IsCountLimitResObj = false;
  IsForceShowModelEffect = true;
  IsShowModel = false;
  IsLowModel = !RolesPorts::Settings().GetCurPlatformSetting().ModelQulity;
  MonsterController = RolesPorts::Replay().AddController(*this, IRoleReplay::Controller::Monster);
  AddAnimationController(true);
  nextUpdateTime = Now() + engine::Random::Range(0.0f, kShowTickSeconds);
  CreateBoxCollider();
}

void RoleObject::CreateHeadName() {
  engine::GameObject* holder = engine::GameObject::Create("HeadName");
  engine::Transform* t = holder->transform();
  // Parented first, so the local position, scale and rotation set next are relative to the root,
  // or to the role's own transform when it has no root.
  t->SetParent(RootTransform ? RootTransform.get() : transform(), false);
  t->set_localPosition(GetHeadNamePos());
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion::identity());
  holder->set_layer(gameObject()->layer());
  HeadNameObj = RolesPorts::HeadNames().Create(*holder, *this);
}

int32_t RoleObject::GetTabId() const { return monsterTab ? monsterTab->TabId : 0; }

// 0 also stands for a role that has no multiplayer horse component.
int32_t RoleObject::GetMultiplayerHorseIdentity() const {
  const CMultiplayerHorse* own = MultiplayerHorseComponent();
  return own ? static_cast<int32_t>(own->GetPlayerIdentity()) : 0;
}

// --- Derived properties ----------------------------------------------------------------------

// A role without a master (id 0) is no one's pet, also while there is no main player (role id 0).
bool RoleObject::IsMasterMainPlayer() const { return MasterId != 0 && MasterId == RolesPorts::SceneQueries().MainPlayerRoleId(); }

// A vehicle's flying mode counts only while the role is seated; in another bus state `CurBusMode`
// is ignored.
bool RoleObject::IsFly() const {
  if (isHorseFly || m_eHorseLandFly == ELandHorseFlyState::TypeSkyMove) return true;
  return CurBusState == BusState::Sit && (CurBusMode == BusMode::Fly || CurBusMode == BusMode::FlyClientAuto);
}

// A seated role moves at its vehicle's speed: with its own at 5 and the vehicle's at 12, the
// answer is 12. Without a `BusRole` its own speed stands.
float RoleObject::MoveSpeed() const {
  return CurBusState == BusState::Sit && BusRole ? BusRole->RoleSpeed : RoleSpeed;
}

bool RoleObject::CanMove() const { return IsDrop || IsJump ? false : !Dead; }

// 0 riding, 1 seated on a vehicle, 2 own; the description is null where it is missing.
const BaseObjectTab* RoleObject::MetricsTab(int& which) const {
  // Riding is tested before sitting, so it wins when both hold. `which` is set even when the
  // result is null, because callers use it to pick the default.
  if (IsRideHorse) {
    which = 0;
    return Horse ? Horse->RoleTab.get() : nullptr;
  }
  if (CurBusState == BusState::Sit && BusRole) {
    which = 1;
    return BusRole->RoleTab.get();
  }
  which = 2;
  return RoleTab.get();
}

// Half the description's extent along one axis (a horse's scaled by the mount), or the default for
// whichever description is missing.
float RoleObject::HalfBodyExtent(float Vector3::*axis, const float (&defaults)[3]) const {
  int which = 0;
  const BaseObjectTab* tab = MetricsTab(which);
  // Defaults are returned as they are, without the horse scale. With a description, a ridden horse
  // with an extent of 1.6 and a `HorseScale` of 1.5 gives 1.6 * 0.5 * 1.5 = 1.2.
  if (!tab) return defaults[which];
  const float half = tab->BodyRadius.*axis * 0.5f;
  return which == 0 ? half * HorseScale : half;
}

float RoleObject::BodyWidth() const {
  static constexpr float kDefault[] = {0.8f, 4, 0.5f};
  return HalfBodyExtent(&Vector3::x, kDefault);
}

float RoleObject::BodyRadius() const {
  static constexpr float kDefault[] = {1.5f, 4, 0.7f};
  return HalfBodyExtent(&Vector3::z, kDefault);
}

// Unlike width and radius, this is the full extent, neither halved nor scaled by the mount: a
// `BodyRadius.y` of 2 gives 2.
float RoleObject::BodyHeight() const {
  int which = 0;
  const BaseObjectTab* tab = MetricsTab(which);
  static constexpr float kDefault[] = {1.5f, 4, 0.7f};
  return tab ? tab->BodyRadius.y : kDefault[which];
}

Vector3 RoleObject::BodySize() const {
  int which = 0;
  const BaseObjectTab* tab = MetricsTab(which);
  return tab ? tab->BodyRadius : Vector3(1, 1, 1);
}

// --- Life ------------------------------------------------------------------------------------

void RoleObject::SetAliveType(int32_t type) {
  // Cleared for any value of `type`, including one that the switch ignores.
  InBattleWithMainPlayer = false;
  switch (type) {
    case 1: OnAlive(); break;
    case 2: OnDead(); break;
    case 3: OnDisappear(); break;
    default: break;
  }
}

void RoleObject::OnAlive() {
  Dead = false;
  Disappear = false;
  // Death does not touch `CanSelect`, so a monster whose table forbids selection is not clickable
  // after it comes alive either.
  CanClick = CanSelect;
  RefreshMeshShowHide(true);
  RefreshBoxCollider();
  SetModelEffectActive(true);
  PlayCreateAction();
  RaiseAnimation(&AnimationControllerBase::Alive);
  PlayStandLoopAudio();
  if (HeadNameObj) RolesPorts::HeadNames().SetHideVisible(*HeadNameObj, true);
}

void RoleObject::OnDead() {
  if (IsMainPlayer) {
    if (MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get()) paths->Stop();
    if (MainPlayerController) {
      RolesPorts::MainPlayer().OnCannotMove(*MainPlayerController);
      RolesPorts::MainPlayer().OnDead(*MainPlayerController);
    }
  }
  Dead = true;
  Disappear = false;
  // `IsFly` reads the horse and bus state, so it is asked before the role leaves either of them.
  if (IsFly()) IsDrop = true;
  const int32_t identity = GetMultiplayerHorseIdentity();
  if (IsRideHorse && identity != 1) RideHorse(false, false, false);
  if (CurBusState != BusState::None || identity == 1) {
    // The walk map gives the ground under the role as the place to get off; without a map the
    // role's own position is used.
    Vector3 ground = transform()->position();
    if (const auto& map = BattleMapSupport::Instance()) ground = map->GetHeight(ground);
    if (CurBusState != BusState::None) GetOffBus(ground, false);
    if (identity == 1) GetOffHorse(ground, false);
  }
  RefreshMeshShowHide(true);
  RefreshBoxCollider();
  if (HeadNameObj) RolesPorts::HeadNames().SetHideVisible(*HeadNameObj, true);
  // The death animation is raised only when no destroy action was played, so the two do not run
  // together.
  if (!PlayDestroyAction()) RaiseAnimation(&AnimationControllerBase::Dead);
  StopRoleAudio("stand");
  PlayAudio("die", false);
  if (ActionPlayer) ActionPlayer->StopAllCastBuffAction();
  SetModelEffectActive(false);
  if (LuaClient* lua = LuaClient::Instance.get()) lua->CallFunction("OnRoleObjectDead", UserId);
  // Comes last because the steps above still read the bus state; it also runs for a role that was
  // on no bus.
  ClearBusData();
}

// Sets `Dead` too, so `CanMove` is false and the frame steps stop early. Unlike `OnDead`, it hides
// the head name and itself raises no death animation, plays no sound, makes no Lua call and does
// not take the role off a horse or bus.
void RoleObject::OnDisappear() {
  Dead = true;
  Disappear = true;
  ShowBodyEffect(false);
  RefreshMeshShowHide(true);
  RefreshBoxCollider();
  if (HeadNameObj) RolesPorts::HeadNames().SetHideVisible(*HeadNameObj, false);
  ShowGatherFlag(0);
}

