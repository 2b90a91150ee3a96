// What scripts see of the scene role: every public field and member under its own name, its
// enumerations and records, and the monster row the scripts build.

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/PairArgTraits.h"
#include "engine/core/Reflect.h"
#include "engine/core/ScriptEventList.h"
#include "roles/BaseObjectTab.h"
#include "roles/PetObject.h"
#include "roles/RoleObject.h"
#include "roles/RolesPending.h"
#include "roles/SkillTab.h"

using engine::LuaRead;
using engine::Reflect;
using engine::Vector2;
using engine::Vector3;

namespace {

using R = RoleObject;
using Names = std::vector<std::string>;
using Finish = BaseObject::OnObjectLoadFinish;

// Model lists cross as arrays; an absent list as an empty one, and an empty array sets none.
R::ModelListRef ListRef(const Names& list) {
  // The names are copied into a new const list, so later changes to the argument do not reach the
  // role. Two names give a shared list of two; no names give a null pointer, not a pointer to an
  // empty list, so role code can test the pointer alone for lists that came through here.
  return list.empty() ? nullptr : std::make_shared<const Names>(list);
}
// Returns a copy, so changing the result leaves the role's list as it was until it is assigned
// back through ListRef. A null list and an empty one both read as an empty array, and writing
// either back gives null.
Names ListOf(const R::ModelListRef& list) { return list ? *list : Names{}; }

// Turns held references into plain pointers for the script side. Order and length are kept: three
// refs give three pointers, and a ref whose get() is null stays in place as a null entry, so index
// i means the same object in both lists. The pointers carry no ownership, and the vector is a new
// one, so adding to it does not touch the role's list.
template <class T>
std::vector<T*> Objects(const std::vector<engine::Ref<T>>& refs) {
  std::vector<T*> out;
  out.reserve(refs.size());
  for (const auto& r : refs) out.push_back(r.get());
  return out;
}
// The way back from Objects: the iterator pair makes one Ref from each pointer, in the same order,
// and an empty array makes an empty list. Setters assign the result over the old list, so a write
// replaces the whole list and does not merge with what was there.
template <class T>
std::vector<engine::Ref<T>> Refs(const std::vector<T*>& objects) {
  return {objects.begin(), objects.end()};
}

// Registers the plain data types that role fields and methods exchange with scripts. The quoted
// names are what scripts use, so a C++ member can be renamed here freely as long as its string
// stays the same. Types with `.Constructor<>()` can be created by a script with no arguments and
// then filled in field by field.
void ReflectRecords() {
  // RangeParam is the one optional member in this chain, so it goes through a getter and setter
  // pair, where the others are bound straight to their members. The getter supplies an empty array
  // when the optional is unset, so a script has no nil case to handle.
  Reflect<SkillTab>()
      .Constructor<>()
      .Field("TargetType", &SkillTab::TargetType)
      .Field("RangeType", &SkillTab::RangeType)
      .Field("FireType", &SkillTab::FireType)
      .Field("FireTargetType", &SkillTab::FireTargetType)
      .Field("MoveType", &SkillTab::MoveType)
      .Prop("RangeParam", [](SkillTab& t) { return t.RangeParam.value_or(std::vector<float>{}); },
            [](SkillTab& t, const std::vector<float>& v) {
              // Empty means unset: writing {} stores nullopt, while writing {3, 90} stores an
              // optional that holds both floats. A script therefore cannot store a list that is
              // present but empty, and reading cannot tell the two apart. The conditional needs
              // the explicit optional type on its second branch, because nullopt and a bare vector
              // have no common type.
              t.RangeParam = v.empty() ? std::nullopt : std::optional<std::vector<float>>(v);
            })
      .Field("RotationToTarget", &SkillTab::RotationToTarget)
      .Field("WarningTime", &SkillTab::WarningTime)
      .Field("WarningMat", &SkillTab::WarningMat)
      .Field("Profession", &SkillTab::Profession)
      .Field("IsShowSkill", &SkillTab::IsShowSkill)
      .Field("IsShowHurt", &SkillTab::IsShowHurt)
      .Method("IsNeedTtile", [](SkillTab& t, const std::string& title) { return t.IsNeedTtile(title); });
  // SummonSurface and Equips are optional lists and follow the RangeParam rule: unset reads as an
  // empty array, and an empty array clears the optional. IsNeedTtile is called on the type here,
  // with no row at hand, whereas the SkillTab entry of the same name is called on a row. A row
  // built this way can be passed to CreateMonster as its `tab` argument.
  Reflect<MonsterTab>()
      .Constructor<>()
      .Field("TabId", &MonsterTab::TabId)
      .Field("Surface", &MonsterTab::Surface)
      .Field("Name", &MonsterTab::Name)
      .Prop("SummonSurface", [](MonsterTab& t) { return t.SummonSurface.value_or(Names{}); },
            [](MonsterTab& t, const Names& v) { t.SummonSurface = v.empty() ? std::nullopt : std::optional<Names>(v); })
      .Prop("Equips", [](MonsterTab& t) { return t.Equips.value_or(Names{}); },
            [](MonsterTab& t, const Names& v) { t.Equips = v.empty() ? std::nullopt : std::optional<Names>(v); })
      .Field("Alert_Range", &MonsterTab::Alert_Range)
      .Field("AlwaysShowName", &MonsterTab::AlwaysShowName)
      .Field("ShowName", &MonsterTab::ShowName)
      .Field("HitShowName", &MonsterTab::HitShowName)
      .Field("Quality", &MonsterTab::Quality)
      .Field("type", &MonsterTab::type)
      .Field("SelectRadius", &MonsterTab::SelectRadius)
      .Field("CanSelect", &MonsterTab::CanSelect)
      .Field("HideGatherEffect", &MonsterTab::HideGatherEffect)
      .Field("LowHide", &MonsterTab::LowHide)
      .Field("IgnoreCollider", &MonsterTab::IgnoreCollider)
      .Method("LoadText", &MonsterTab::LoadText)
      .Static("IsNeedTtile", [](const std::string& title) { return MonsterTab::IsNeedTtile(title); });
  using D = R::Damage;
  // A script makes an empty record and sets its members one at a time. Nothing checks the values
  // on the way in, so a member left alone keeps whatever the default constructor gave it.
  Reflect<D>()
      .Constructor<>()
      .Field("att", &D::att)
      .Field("srcid", &D::srcid)
      .Field("action", &D::action)
      .Field("damage", &D::damage)
      .Field("srctype", &D::srctype)
      .Field("destype", &D::destype)
      .Field("show", &D::show);
  // The same pattern as Damage: build it empty, then set both members.
  Reflect<R::IDColor>().Constructor<>().Field("id", &R::IDColor::id).Field("color", &R::IDColor::color);
  using P = R::sPetInfo;
  // callBack is bound as an ordinary field, so a script sets it by assignment like the other
  // members, and a later assignment replaces the earlier one.
  Reflect<P>()
      .Constructor<>()
      .Field("bShow", &P::bShow)
      .Field("surf", &P::surf)
      .Field("followtype", &P::followtype)
      .Field("scale", &P::scale)
      .Field("callBack", &P::callBack);
  // This type and the next are registered bare, with no constructor, field or method. These lines
  // therefore give scripts the types alone, and no means of building one or of reaching into it.
  Reflect<RoleActionPlayer>();
  Reflect<RoleBusMove>();
}

// Each enumerator is listed by hand as a pair of script name and C++ value. The values come from
// the C++ enumeration itself, so renumbering there needs no change here, but a new enumerator
// stays unknown to scripts until its pair is added.
void ReflectEnums() {
  using N = ConstDefine::NpcType;
  // NpcType belongs to ConstDefine and not to the role, so it is registered on its own under a
  // dotted name. The enumerations below hang off the role class instead.
  engine::ReflectEnum<N>("ConstDefine.NpcType", {{"None", N::None}, {"Npc", N::Npc}, {"Monster", N::Monster},
                                                 {"Object", N::Object}, {"Teleport", N::Teleport}});
  using F = R::FlyMode;
  using E = R::EFishState;
  // Reflect<R>() is opened again in ReflectFields, ReflectProperties and ReflectMembers, and the
  // code counts on each chain adding to the one role class. A new member can therefore go into
  // whichever chain suits its kind.
  Reflect<R>()
      .Enum<R::Relation>("Relation", {{"Neutral", R::Relation::Neutral}, {"Friend", R::Relation::Friend},
                                      {"Enemy", R::Relation::Enemy}})
      .Enum<R::BusState>("BusState", {{"None", R::BusState::None}, {"Jump", R::BusState::Jump},
                                      {"Down", R::BusState::Down}, {"Sit", R::BusState::Sit}})
      .Enum<R::BusMode>("BusMode", {{"Ground", R::BusMode::Ground}, {"Fly", R::BusMode::Fly},
                                    {"FlyClientAuto", R::BusMode::FlyClientAuto}, {"Server", R::BusMode::Server}})
      .Enum<F>("FlyMode", {{"FlyNone", F::FlyNone}, {"FlyUp", F::FlyUp}, {"FlyNormal", F::FlyNormal},
                           {"FlyRelax", F::FlyRelax}, {"FlyDown", F::FlyDown}})
      .Enum<R::ELandHorseFlyState>("ELandHorseFlyState", {{"TypeNone", R::ELandHorseFlyState::TypeNone},
                                                          {"TypeGroundMove", R::ELandHorseFlyState::TypeGroundMove},
                                                          {"TypeSkyMove", R::ELandHorseFlyState::TypeSkyMove}})
      .Enum<E>("EFishState", {{"TypeNone", E::TypeNone}, {"TypeStateCancel", E::TypeStateCancel},
                              {"TypeStateStart", E::TypeStateStart}, {"TypeStateSuccess", E::TypeStateSuccess},
                              {"TypeStateLasting", E::TypeStateLasting}});
}

// An engine-object field held by reference, read and written as the object.
#define MM_REF(Name, Type) \
  Prop(#Name, [](R& r) { return r.Name.get(); }, [](R& r, Type* v) { r.Name = v; })

// Fields bound by member pointer are raw storage: a script that writes IsHide or Hp changes the
// value and runs no role method, so follow-up work such as refreshing meshes or names is not
// triggered by the write. Where the role has a setter with work to do, bind it in
// ReflectProperties instead. MM_REF makes the script name from the member name itself, so those
// two cannot drift apart, while `.Field` strings are typed by hand and can.
void ReflectFields() {
  // MovieForceShowNpc() returns a reference, which is why one function serves both the getter and
  // the setter. It is a static property, one value shared by the roles and not stored in each.
  // Further down, members that scripts cannot take as they are get converted: OriModels and
  // lastLoadModels through ListOf and ListRef, BodyEffectList through Objects and Refs. Reading
  // one of these gives a copy, so a script must assign the array back for an edit to count.
  Reflect<R>()
      .StaticProp("MovieForceShowNpc", [] { return R::MovieForceShowNpc(); },
                  [](bool v) { R::MovieForceShowNpc() = v; })
      .MM_REF(MainPlayerController, engine::Component)
      .MM_REF(PlayerController, engine::Component)
      .MM_REF(MonsterController, engine::Component)
      .MM_REF(AnimationController, engine::Component)
      .Field("ActionPlayer", &R::ActionPlayer)
      .Field("BusMove", &R::BusMove)
      .MM_REF(HeadNameObj, engine::Component)
      .MM_REF(BoxCollider, engine::BoxCollider)
      .MM_REF(AnimationScript, engine::Component)
      .Field("UserId", &R::UserId)
      .Field("MasterId", &R::MasterId)
      .Field("monsterTab", &R::monsterTab)
      .Field("NpcType", &R::NpcType)
      .Field("IsMainPlayer", &R::IsMainPlayer)
      .Field("IsPlayer", &R::IsPlayer)
      .Field("IsFighter", &R::IsFighter)
      .Field("IsBattleMVP", &R::IsBattleMVP)
      .Field("Name", &R::Name)
      .Field("GuildName", &R::GuildName)
      .Field("ServerName", &R::ServerName)
      .Field("MilitaryRank", &R::MilitaryRank)
      .Field("TitleId", &R::TitleId)
      .Field("RelationVal", &R::RelationVal)
      .Field("IsTeamMember", &R::IsTeamMember)
      .Field("IsGuildMember", &R::IsGuildMember)
      .Field("NpcQuestType", &R::NpcQuestType)
      .Field("PkMode", &R::PkMode)
      .Field("ScenePkMode", &R::ScenePkMode)
      .Field("InBattle", &R::InBattle)
      .Field("InBattleWithMainPlayer", &R::InBattleWithMainPlayer)
      .Field("Hp", &R::Hp)
      .Field("LastHp", &R::LastHp)
      .Field("MaxHp", &R::MaxHp)
      .Field("ShieldHp", &R::ShieldHp)
      .Field("RoleSpeed", &R::RoleSpeed)
      .Field("bFastSpeed", &R::bFastSpeed)
      .Field("FastSpeedMode", &R::FastSpeedMode)
      .Field("IsWalkAnim", &R::IsWalkAnim)
      .Field("OriSurface", &R::OriSurface)
      .Prop("OriModels", [](R& r) { return ListOf(r.OriModels); }, [](R& r, const Names& v) { r.OriModels = ListRef(v); })
      .Field("TransformId", &R::TransformId)
      .Field("lastSurface", &R::lastSurface)
      .Prop("lastLoadModels", [](R& r) { return ListOf(r.lastLoadModels); },
            [](R& r, const Names& v) { r.lastLoadModels = ListRef(v); })
      .Field("lastLowModel", &R::lastLowModel)
      .Field("Dead", &R::Dead)
      .Field("Disappear", &R::Disappear)
      .Field("ShowHide", &R::ShowHide)
      .Field("IsSkillActionHide", &R::IsSkillActionHide)
      .Field("IsHide", &R::IsHide)
      .Field("AllHideBegin", &R::AllHideBegin)
      .Field("AllHide", &R::AllHide)
      .Field("HideStop", &R::HideStop)
      .Field("lastShow", &R::lastShow)
      .Field("ShowRole", &R::ShowRole)
      .Field("ShowName", &R::ShowName)
      .Field("IsInScreen", &R::IsInScreen)
      .Field("ShowBeginAction", &R::ShowBeginAction)
      .Field("nextUpdateTime", &R::nextUpdateTime)
      .Field("HeadNameShowDis", &R::HeadNameShowDis)
      .Field("ModelShowDis", &R::ModelShowDis)
      .Field("ShowHeadName", &R::ShowHeadName)
      .Field("CanSelect", &R::CanSelect)
      .Field("CanClick", &R::CanClick)
      .Field("showEffect", &R::showEffect)
      .Field("showBeHit", &R::showBeHit)
      .Field("AlphaStartTime", &R::AlphaStartTime)
      .Field("AlphaStart", &R::AlphaStart)
      .Field("AlphaEnd", &R::AlphaEnd)
      .Field("AlphaCur", &R::AlphaCur)
      .Field("AlphaEndType", &R::AlphaEndType)
      .Field("colorStack", &R::colorStack)
      .Prop("BodyEffectList", [](R& r) { return Objects(r.BodyEffectList); },
            [](R& r, const std::vector<engine::GameObject*>& v) { r.BodyEffectList = Refs(v); })
      .Field("IsInFishArea", &R::IsInFishArea)
      .MM_REF(FishingRod, RoleObject)
      .Field("FishingEndTime", &R::FishingEndTime)
      .Field("lastRelaxTalkIndex", &R::lastRelaxTalkIndex)
      .Field("lastRelaxTalkTime", &R::lastRelaxTalkTime)
      .MM_REF(mPet, RoleObject)
      .Field("petInfo", &R::petInfo)
      .Field("MoveDir", &R::MoveDir)
      .Field("IsMove", &R::IsMove)
      .Field("IsJump", &R::IsJump)
      .Field("IsDrop", &R::IsDrop)
      .Field("begindropheight", &R::begindropheight)
      .Field("teleportType", &R::teleportType)
      .Field("teleportStartTime", &R::teleportStartTime)
      .Field("teleportTime", &R::teleportTime)
      .Field("teleportAction", &R::teleportAction)
      .MM_REF(teleportTarget, RoleObject)
      .Field("teleportStartPos", &R::teleportStartPos)
      .Field("teleportTargetPos", &R::teleportTargetPos)
      .Field("m_bBindBoneMoveState", &R::m_bBindBoneMoveState)
      .Field("m_vecBindBoneMoveTargetPosition", &R::m_vecBindBoneMoveTargetPosition)
      .Field("m_vecBindBoneMoveStartPosition", &R::m_vecBindBoneMoveStartPosition)
      .Field("m_fBindBoneMoveCostTime", &R::m_fBindBoneMoveCostTime)
      .Field("m_fBindBoneMoveEndTime", &R::m_fBindBoneMoveEndTime)
      .Field("LastNpcRotation", &R::LastNpcRotation)
      .Field("IsNpcRotation", &R::IsNpcRotation)
      .Field("mFlyState", &R::mFlyState)
      .Field("mFlyTime", &R::mFlyTime)
      .Field("mFlyContinueTime", &R::mFlyContinueTime)
      .Field("UseSkillLockTime", &R::UseSkillLockTime);
  // Continues the field list on the same class with mounts, buses, damage, casting and attached
  // roles. BusSeater and ExRoleList cross as whole arrays of plain pointers: with two seaters,
  // reading gives a new array of two, and adding a third to it changes nothing until the array of
  // three is assigned. That assignment skips GetOnBus and AddExRole, since the setter only
  // replaces the stored list.
  Reflect<R>()
      .MM_REF(Horse, BaseObject)
      .MM_REF(HorseEffect, engine::GameObject)
      .Field("HorsePath", &R::HorsePath)
      .Field("HorseScale", &R::HorseScale)
      .Field("HorseHeight", &R::HorseHeight)
      .Field("HorseOffset", &R::HorseOffset)
      .Field("HorseAnim", &R::HorseAnim)
      .Field("IsRideHorse", &R::IsRideHorse)
      .Field("isHorseFly", &R::isHorseFly)
      .Field("isHorseGroundFly", &R::isHorseGroundFly)
      .Field("IsDropFromHorse", &R::IsDropFromHorse)
      .Field("IsHorseDown", &R::IsHorseDown)
      .Field("IsDownUpdateHorse", &R::IsDownUpdateHorse)
      .Field("m_eHorseLandFly", &R::m_eHorseLandFly)
      .Field("m_strLandHorseEffectPath", &R::m_strLandHorseEffectPath)
      .Field("m_bLandHorseUpFlyState", &R::m_bLandHorseUpFlyState)
      .Field("BusSeatTab", &R::BusSeatTab)
      .MM_REF(BusRole, RoleObject)
      .MM_REF(BusController, RoleObject)
      .Prop("BusSeater", [](R& r) { return Objects(r.BusSeater); },
            [](R& r, const std::vector<RoleObject*>& v) { r.BusSeater = Refs(v); })
      .Field("CurBusState", &R::CurBusState)
      .Field("CurBusMode", &R::CurBusMode)
      .Field("BusMainControll", &R::BusMainControll)
      .Field("BusAnim", &R::BusAnim)
      .Field("BusSeatBone", &R::BusSeatBone)
      .Field("BusCameraBone", &R::BusCameraBone)
      .Field("busStateStartTime", &R::busStateStartTime)
      .Field("BusJumpStartPosition", &R::BusJumpStartPosition)
      .Field("BusDownPosition", &R::BusDownPosition)
      .Field("JumpStartDir", &R::JumpStartDir)
      .Field("BusRoleTransformPosition", &R::BusRoleTransformPosition)
      .Field("BusRoleBoneStart", &R::BusRoleBoneStart)
      .Field("BusRoleTransformForward", &R::BusRoleTransformForward)
      .Field("BusRoleBonePositionY", &R::BusRoleBonePositionY)
      .Field("DamageList", &R::DamageList)
      .Field("ExDamageList", &R::ExDamageList)
      .Field("DeleteDamageList", &R::DeleteDamageList)
      .Field("IsCast", &R::IsCast)
      .MM_REF(CastLockTarget, RoleObject)
      .Field("ChannelIndex", &R::ChannelIndex)
      .Field("MonsterAnimStateId", &R::MonsterAnimStateId)
      .Field("MonsterAnimStateAnimName", &R::MonsterAnimStateAnimName)
      .Field("MonsterAnimClamp", &R::MonsterAnimClamp)
      .Prop("ExRoleList", [](R& r) { return Objects(r.ExRoleList); },
            [](R& r, const std::vector<BaseObject*>& v) { r.ExRoleList = Refs(v); });
}

#undef MM_REF

// These names are backed by functions and not by storage. One accessor makes a name that scripts
// can read only; a second one, the `set_` function, lets them write as well, and the write then
// runs that function. To open a read-only name for writing, a setter must exist and be passed
// here.
void ReflectProperties() {
  // The first ten, EnemyCamp to BodySize, have a getter alone, so a script cannot assign
  // MoveSpeed, although it can write the RoleSpeed field bound in ReflectFields. From
  // MultiplayerHorse to CareHorseLoadFinish both accessors are given. The four footstep hooks at
  // the end have a getter alone too: a script works on the list it gets and cannot put another
  // list in its place.
  Reflect<R>()
      .Prop("EnemyCamp", &R::EnemyCamp)
      .Prop("Friend", &R::Friend)
      .Prop("IsMasterMainPlayer", &R::IsMasterMainPlayer)
      .Prop("IsFly", &R::IsFly)
      .Prop("MoveSpeed", &R::MoveSpeed)
      .Prop("CanMove", &R::CanMove)
      .Prop("BodyWidth", &R::BodyWidth)
      .Prop("BodyRadius", &R::BodyRadius)
      .Prop("BodyHeight", &R::BodyHeight)
      .Prop("BodySize", &R::BodySize)
      .Prop("MultiplayerHorse", &R::MultiplayerHorse, &R::set_MultiplayerHorse)
      .Prop("ForceFreedomDrop", &R::ForceFreedomDrop, &R::set_ForceFreedomDrop)
      .Prop("ECurrentFishState", &R::ECurrentFishState, &R::set_ECurrentFishState)
      .Prop("TargetRotation", &R::TargetRotation, &R::set_TargetRotation)
      .Prop("ChainSkillAttackUserID", &R::ChainSkillAttackUserID, &R::set_ChainSkillAttackUserID)
      .Prop("LandHorseFlyJump", &R::LandHorseFlyJump, &R::set_LandHorseFlyJump)
      .Prop("LandHorseFlyDown", &R::LandHorseFlyDown, &R::set_LandHorseFlyDown)
      .Prop("LandFlyState", &R::LandFlyState, &R::set_LandFlyState)
      .Prop("DropStartTime", &R::DropStartTime, &R::set_DropStartTime)
      .Prop("BusTab", &R::BusTab, &R::set_BusTab)
      .Prop("BusSeatFindFirst", &R::BusSeatFindFirst, &R::set_BusSeatFindFirst)
      .Prop("HideJoystick", &R::HideJoystick, &R::set_HideJoystick)
      .Prop("CareHorseLoadFinish", &R::CareHorseLoadFinish, &R::set_CareHorseLoadFinish)
      // The footstep hooks: scripts add and remove functions through the list's handle.
      .Prop("OnFootStep", engine::EventListGetter(&R::OnFootStep))
      .Prop("OnFootFireStep", engine::EventListGetter(&R::OnFootFireStep))
      .Prop("OnFootLandHorseStep", engine::EventListGetter(&R::OnFootLandHorseStep))
      .Prop("OnFootLandHorseEffectState", engine::EventListGetter(&R::OnFootLandHorseEffectState));
}

// A method is bound by member pointer where one pointer says it all. A lambda stands in where the
// script side needs something else: a list converted, an overload picked, or an argument filled
// in. C++ default arguments do not travel with a member pointer, so each argument count that
// scripts may use needs an entry of its own. When a bound method gains a parameter, script calls
// change with it unless a lambda keeps the old shape.
void ReflectMembers() {
  using N = ConstDefine::NpcType;
  // Some names are registered twice with different parameters, such as StopRoleAudio, StopMove and
  // RideHorse, and the arguments of the call tell them apart. The short forms fill in a value:
  // StopMove() passes true for stopanim, and RideHorse(ride, fly) passes false for ground. Two
  // script names differ from the C++ method they run: Awake runs RoleCreate and OnDestroy runs
  // RoleCleanUp, so a script calling either one does the role's set-up or clean-up directly.
  Reflect<R>()
      .Static("CreatePlayer", [](const std::string& surface, int32_t transformid, const Names& models, bool mainplayer) {
        // An empty models array reaches CreatePlayer as a null list, so a script that wants no
        // separate models passes {}.
        return R::CreatePlayer(surface, transformid, ListRef(models), mainplayer);
      })
      .Static("CreateMonster", [](const std::string& surface, const Names& equips, int32_t transformid,
                                  std::shared_ptr<MonsterTab> tab, N type, float scale, float tabscale) {
        // CreateMonster takes equips as an optional, so {} becomes nullopt and a list of one name
        // becomes an optional holding that name. The row is held by shared_ptr and moved on, which
        // hands over this call's share; a script that still holds the row keeps it alive through
        // its own.
        return R::CreateMonster(surface, equips.empty() ? std::nullopt : std::optional<Names>(equips), transformid,
                                std::move(tab), type, scale, tabscale);
      })
      .Static("Create3DShowPlayer", [](const std::string& surface, const Names& models, Finish cb) {
        // The form without qmode leaves that choice to RoleObject. The callback was taken by
        // value, so moving it on avoids a second copy of the function it holds.
        return R::Create3DShowPlayer(surface, ListRef(models), std::move(cb));
      })
      .Static("Create3DShowPlayer", [](const std::string& surface, const Names& models, Finish cb, int32_t qmode) {
        // Same conversions as the shorter form, with the script's qmode passed through unchanged.
        return R::Create3DShowPlayer(surface, ListRef(models), std::move(cb), qmode);
      })
      .Method("SaveSurface", [](R& r, const std::string& sur, const Names& models) { r.SaveSurface(sur, ListRef(models)); })
      .Method("InitMainPlayer", &R::InitMainPlayer)
      .Method("InitOtherPlayer", &R::InitOtherPlayer)
      .Method("InitShowPlayer", &R::InitShowPlayer)
      .Method("InitMonster", &R::InitMonster)
      .Method("CreateHeadName", &R::CreateHeadName)
      .Method("SetAliveType", &R::SetAliveType)
      .Method("OnAlive", &R::OnAlive)
      .Method("OnDead", &R::OnDead)
      .Method("OnDisappear", &R::OnDisappear)
      .Method("ReInit", [](R& r) { r.ReInit(); })
      .Method("Awake", [](R& r) { r.RoleCreate(); })
      .Method("Update", [](R& r) { r.Update(); })
      .Method("LateUpdate", [](R& r) { r.LateUpdate(); })
      .Method("OnDestroy", [](R& r) { r.RoleCleanUp(); })
      .Method("OnRoleObjectRemove", &R::OnRoleObjectRemove)
      .Method("GetTabId", &R::GetTabId)
      .Method("ClearLandHorseData", &R::ClearLandHorseData)
      .Method("ClearMultiplayerHorseData", &R::ClearMultiplayerHorseData)
      .Method("GetMultiplayerHorseIdentity", &R::GetMultiplayerHorseIdentity)
      .Method("ForceUpdateShowType", &R::ForceUpdateShowType)
      .Method("Move", &R::Move)
      .Method("PlayRoleAudio", &R::PlayRoleAudio)
      .Method("StopRoleAudio", [](R& r, const std::string& name) { r.StopRoleAudio(name); })
      .Method("StopRoleAudio", [](R& r) { r.StopRoleAudio(); })
      .Method("PlayRelaxSound", &R::PlayRelaxSound)
      .Method("PlayRelaxAction", &R::PlayRelaxAction)
      .Method("IsPlayingRelax", &R::IsPlayingRelax)
      .Method("GetRelaxTime", &R::GetRelaxTime)
      .Method("IsShowRelax", &R::IsShowRelax)
      .Method("OnFishing", &R::OnFishing)
      .Method("SubmitGuardB", &R::SubmitGuardB)
      .Method("GetPetObj", &R::GetPetObj)
      .Method("DestroyGuardB", &R::DestroyGuardB)
      .Method("SetPetVisableState", &R::SetPetVisableState)
      .Method("SetActionScale", &R::SetActionScale)
      .Method("StopMove", [](R& r) { r.StopMove(true); })
      .Method("StopMove", [](R& r, bool stopanim) { r.StopMove(stopanim); })
      .Method("OnBeginJump", &R::OnBeginJump)
      .Method("OnBeginDrop", &R::OnBeginDrop)
      .Method("OnEndDrop", &R::OnEndDrop)
      .Method("ForcePlayerDrop", &R::ForcePlayerDrop)
      .Method("OnTeleport", &R::OnTeleport)
      .Method("Teleport", &R::Teleport)
      .Method("IsTeleport", &R::IsTeleport)
      .Method("SetBindBoneMove", &R::SetBindBoneMove)
      .Method("OnMoveSpeedChange", &R::OnMoveSpeedChange)
      .Method("ClickNpcRotation", &R::ClickNpcRotation)
      .Method("SetRoleScale", [](R& r, float fscale, float fTime) { r.SetRoleScale(fscale, fTime); })
      .Method("CloseNpcPanelRotation", &R::CloseNpcPanelRotation)
      .Method("UpdateTeleport", &R::UpdateTeleport)
      .Method("UpdateRotation", &R::UpdateRotation)
      .Method("UpdateMoveStep", &R::UpdateMoveStep)
      .Method("CreateHorse", [](R& r, const std::string& path, float scale, float height, engine::Vector3 offset,
                                const std::string& anim, bool groundfly) {
        // The two CreateHorse forms differ in both first argument and count. This one takes a
        // model path and six arguments, with height and groundfly spelled out. The one below takes
        // a BaseObjectTab row and five arguments, and has no place for those two. Swapping a path
        // for a row in a script call therefore also means dropping two arguments.
        return r.CreateHorse(path, scale, height, offset, anim, groundfly);
      })
      .Method("CreateHorse", [](R& r, std::shared_ptr<BaseObjectTab> tab, float scale, engine::Vector3 offset,
                                const std::string& anim) { return r.CreateHorse(std::move(tab), scale, offset, anim); })
      .Method("OnLoadHorse", &R::OnLoadHorse)
      .Method("IsHorseMaster", &R::IsHorseMaster)
      .Method("RideHorse", [](R& r, bool ride, bool fly) { r.RideHorse(ride, fly, false); })
      .Method("RideHorse", [](R& r, bool ride, bool fly, bool ground) { r.RideHorse(ride, fly, ground); })
      .Method("UpdateHorse", &R::UpdateHorse)
      .Method("InitMultiPlayerRideMaster", &R::InitMultiPlayerRideMaster)
      .Method("GetOnHorse", &R::GetOnHorse)
      .Method("GetOffHorse", &R::GetOffHorse)
      .Method("BeginDropHorse", &R::BeginDropHorse)
      .Method("GetMultiplayerHorsePosition", &R::GetMultiplayerHorsePosition)
      .Method("IsMultiplayerHorsePassenger", &R::IsMultiplayerHorsePassenger)
      .Method("IsRideMultiplayerHorse", &R::IsRideMultiplayerHorse)
      .Method("InitLandHorseState", &R::InitLandHorseState)
      .Method("SetLandHorseState", &R::SetLandHorseState)
      .Method("GetLandHorseState", &R::GetLandHorseState)
      .Method("IsLandHorseFlyState", &R::IsLandHorseFlyState)
      .Method("IsLandFlyHorseGroundState", &R::IsLandFlyHorseGroundState)
      .Method("GetLandFlyHorseCurrentMoveState", &R::GetLandFlyHorseCurrentMoveState)
      .Method("SetLandHorseGroundState", &R::SetLandHorseGroundState)
      .Method("SetLandHorseFlyState", &R::SetLandHorseFlyState)
      .Method("SetLandHorseUpFlyState", &R::SetLandHorseUpFlyState)
      .Method("GetLandHorseUpState", &R::GetLandHorseUpState)
      .Method("OnLandHorseJump", &R::OnLandHorseJump)
      .Method("OnLandHorseDown", &R::OnLandHorseDown)
      .Method("UpdateLandHorseFlyJumpAnimation", &R::UpdateLandHorseFlyJumpAnimation)
      .Method("SynLandFlyHorseState", &R::SynLandFlyHorseState)
      .Method("SynLandHorseGroundState", &R::SynLandHorseGroundState)
      .Method("SetLandHorseEffectObject", &R::SetLandHorseEffectObject)
      .Method("SetLandHorseEffectState", &R::SetLandHorseEffectState)
      .Method("IsShowRole", &R::IsShowRole)
      .Method("IsShowName", &R::IsShowName)
      .Method("IsShowBusName", &R::IsShowBusName)
      .Method("IsShowBeHit", &R::IsShowBeHit)
      .Method("IsAllAlpha", &R::IsAllAlpha)
      .Method("GetAlphaType", &R::GetAlphaType)
      .Method("SetHideType", &R::SetHideType)
      .Method("SetRoleHideStateImmediately", &R::SetRoleHideStateImmediately)
      .Method("SetShowHide", &R::SetShowHide)
      .Method("SetSkillHide", &R::SetSkillHide)
      .Method("RefreshMeshShowHide", [](R& r) { r.RefreshMeshShowHide(); })
      .Method("RefreshMeshShowHide", [](R& r, bool stop) { r.RefreshMeshShowHide(stop); })
      .Method("SetModelShowDis", &R::SetModelShowDis)
      .Method("OnBeginLoadCall", [](R& r) { r.OnBeginLoadCall(); })
      .Method("OnLoadBodyCall", [](R& r) { r.OnLoadBodyCall(); })
      .Method("OnLoadFinishCall", [](R& r) { r.OnLoadFinishCall(); })
      .Method("SetCanClickState", &R::SetCanClickState)
      .Method("CreateBoxCollider", &R::CreateBoxCollider)
      .Method("RefreshBoxCollider", &R::RefreshBoxCollider)
      .Method("UpateBoxColliderSize", &R::UpateBoxColliderSize)
      .Method("SetBoxColliderSize", &R::SetBoxColliderSize)
      .Method("GetLayer", &R::GetLayer)
      .Method("SetFireEffect", &R::SetFireEffect)
      .Method("AddColor", &R::AddColor)
      .Method("RemoveColor", &R::RemoveColor)
      .Method("ShowBodyEffect", &R::ShowBodyEffect)
      .Method("GetHeadNamePos", &R::GetHeadNamePos)
      .Method("GetHeadNameObjPos", &R::GetHeadNameObjPos)
      .Method("SetUnShadowCaster", &R::SetUnShadowCaster)
      .Method("CloneModel", &R::CloneModel)
      .Method("ShowGatherFlag", &R::ShowGatherFlag)
      .Method("SetTimer", &R::SetTimer)
      .Method("SetShowName", &R::SetShowName)
      .Method("SetShowNameText", &R::SetShowNameText)
      .Method("ShowCamp", &R::ShowCamp)
      .Method("SetTitle", &R::SetTitle)
      .Method("SetTeamMark", &R::SetTeamMark)
      .Method("SetNpcQuestType", &R::SetNpcQuestType)
      .Method("VisibilityTicks", &R::VisibilityTicks)
      .Method("ChangeBattle", &R::ChangeBattle)
      .Method("ChangeWalkAnim", &R::ChangeWalkAnim)
      .Method("OnStateAnim", &R::OnStateAnim)
      .Method("AddAnimationScript", &R::AddAnimationScript)
      .Method("EndAnimationScript", &R::EndAnimationScript)
      .Method("RemoveAnimationScript", &R::RemoveAnimationScript)
      .Method("DestroyAnimationScript", &R::DestroyAnimationScript)
      .Method("PlayStandAnimation", &R::PlayStandAnimation)
      .Method("RecoverPlayAnimation", &R::RecoverPlayAnimation)
      .Method("PlayAnim", [](R& r, const std::string& name) { r.PlayAnim(name); })
      .Method("AddExRole", &R::AddExRole)
      .Method("RemoveExRole", &R::RemoveExRole)
      .Method("ExRolePlayAnim", &R::ExRolePlayAnim)
      .Method("InstantiateGameObject", &R::InstantiateGameObject)
      .Static("PlayInstantiateObjectAnimation", &R::PlayInstantiateObjectAnimation)
      .Method("GetOnBus", &R::GetOnBus)
      .Method("GetOffBus", &R::GetOffBus)
      .Method("SetBusSeaterState", &R::SetBusSeaterState)
      .Method("IsSameBus", &R::IsSameBus)
      .Method("OnUseSkill", &R::OnUseSkill)
      .Method("UseSkill", &R::UseSkill)
      .Method("OnUseLinkSkill", &R::OnUseLinkSkill)
      .Method("UseLinkSkill", &R::UseLinkSkill)
      .Method("OnUseChainSkill", &R::OnUseChainSkill)
      .Method("UseChainSkill", [](R& r, int32_t action, RoleObject* target) { r.UseChainSkill(action, target); })
      .Method("OnSkillStop", &R::OnSkillStop)
      .Method("SkillStop", &R::SkillStop)
      .Method("OnSkillChannel", &R::OnSkillChannel)
      .Method("OnSkillHit", &R::OnSkillHit)
      .Method("OnFindDeadBody", &R::OnFindDeadBody)
      .Method("FindDeadBody", &R::FindDeadBody)
      .Method("AddDamage", &R::AddDamage)
      .Method("ShowDamage", &R::ShowDamage)
      .Method("SendDamage", &R::SendDamage)
      .Method("OnBuffChange", &R::OnBuffChange)
      .Method("BuffLink", &R::BuffLink)
      .Method("LinkEffect", &R::LinkEffect);
}

}  // namespace

// The one function here that other code can call; the helpers above are in the unnamed namespace.
// Records and enumerations go first, so that MonsterTab, Damage and NpcType are registered before
// the fields and methods that carry them. A new record or enumeration used by the role belongs in
// the first two steps for the same reason.
void ReflectRoleObject() {
  ReflectRecords();
  ReflectEnums();
  ReflectFields();
  ReflectProperties();
  ReflectMembers();
  // Kind and Calls pass LuaRead, which no other field in these bindings does; leaving it out would
  // bind them like the ordinary fields above. There is no constructor entry, so this line gives
  // scripts no way to create a PendingRolePart.
  Reflect<PendingRolePart>().Field("Kind", &PendingRolePart::Kind, LuaRead).Field("Calls", &PendingRolePart::Calls, LuaRead);
}
