/*
 * Connects the scene code to the scripts above it and to the lower layers below it. One half
 * publishes the scene manager's state and methods to the scripts by name, together with the other
 * scene types and two config tables. The other half hands a single service object to the ports of
 * the lower layers, which can then question the scene through narrow interfaces. That object looks
 * up the current scene manager on demand and gives a neutral answer when there is none. Both
 * halves reach the engine through the module description at the end, which also names the modules
 * this one builds on.
 */
#include "scene/SceneModule.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/ArgTraits.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"
#include "net/NetModule.h"
#include "net/NetPorts.h"
#include "resource/ResourcePorts.h"
#include "roles/RoleObject.h"
#include "roles/RolesModule.h"
#include "roles/RolesPorts.h"
#include "core/ConfigTableFactory.h"
#include "scene/AreaMapConfig.h"
#include "scene/AreaMapManager.h"
#include "scene/SceneBindings.h"
#include "scene/SceneChangeConfig.h"
#include "ui/UiPorts.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"
#include "scene/ScenePorts.h"
#include "startup/StartupModule.h"
#include "startup/StartupPorts.h"
#include "walkmap/WalkMapModule.h"
#include "walkmap/WalkMapPorts.h"

using engine::LuaRead;
using engine::LuaWrite;
using engine::Variant;
using engine::VariantArray;

namespace {

using S = SceneManager;
using Finish = SceneManager::OnObjectLoadFinish;
// Fields published with this go out as plain member pointers, so a script can change them without
// any code of the scene manager running. Logic that has to react to a change needs a method or a
// property with a setter instead.
constexpr auto RW = LuaRead | LuaWrite;

// A registry as the scripts see it: a table of its roles by key (a removed role is left out).
template <class R>
Variant RolesOf(const R& registry) {
  // The table is built anew on each call and is a snapshot: changing it in a script does not touch
  // the registry, and roles added later do not appear in it. Scripts that loop over roles do
  // better to keep the result than to read the property again in each round.
  engine::VariantPairs out;
  out.reserve(registry.Count());
  for (const auto& [key, ref] : registry) out.emplace_back(Variant(key), engine::ToVariantResult(ref.get()));
  return Variant(std::move(out));
}

// A list argument the scripts may leave nil.
template <class E>
std::optional<std::vector<E>> ListOrNone(const Variant& v) {
  // Nil and an empty table stay apart: nil becomes an absent list, an empty table a present list
  // without entries. Some methods treat both alike, as GetNearestByIds does, but the difference
  // reaches them all the same.
  if (v.IsNil()) return std::nullopt;
  return engine::FromVariantArg<std::vector<E>>(v);
}

// A list of part paths whose entries may be absent (nil holes are kept as absent entries).
std::optional<std::vector<std::optional<std::string>>> PartsWithHoles(const Variant& v) {
  // Nil means no list at all. A value that is neither nil nor an array nor a script table ends as
  // a present but empty list, because neither branch below adds anything.
  if (v.IsNil()) return std::nullopt;
  std::vector<std::optional<std::string>> out;
  // A hole adds an absent entry instead of being skipped, so the later parts keep their places: an
  // array of "a", nil, "c" gives three entries with the second one absent. Skipping it would move
  // "c" into the second place. Other values are turned into text.
  auto add = [&](const Variant& e) { out.push_back(e.IsNil() ? std::nullopt : std::optional<std::string>(e.ToString())); };
  if (const auto* arr = v.As<std::shared_ptr<VariantArray>>()) {
    for (const Variant& e : **arr) add(e);
  } else if (const auto* t = v.As<std::shared_ptr<engine::IScriptTable>>()) {
    // Script tables count from 1, so entry k lands at index k - 1 of the result. The length is
    // asked once, before the loop, and decides how far a table with holes is read.
    for (int k = 1, n = (*t)->Length(); k <= n; ++k) add((*t)->Get(k));
  }
  return out;
}

// Hands the scripts a copy, so changing an element of the list they got does not reach the array.
// To change it they assign a whole list back, which goes through SetFrom.
template <std::size_t N, class T>
std::vector<T> ListOf(const std::array<T, N>& a) {
  return std::vector<T>(a.begin(), a.end());
}

// Copies as many values as both sides have. With an array of 6 and a list of 2, the first two
// entries are replaced and the other four keep their old values; with a list of 8 the last two are
// ignored. An empty list therefore clears nothing.
template <std::size_t N, class T>
void SetFrom(std::array<T, N>& a, const std::vector<T>& v) {
  for (std::size_t i = 0; i < N && i < v.size(); ++i) a[i] = v[i];
}

// Publishes the manager under the names the scripts use. The strings are the contract: a C++
// member can be renamed freely while its string stays, but a changed string breaks the scripts
// that use it. Member pointers serve where the arguments convert directly; lambdas stand in where
// a list may be nil, where a registry becomes a table, or where a fixed answer is given without
// asking the manager, as for GetMurMex.
void RegisterSceneManager() {
  using T = S::SceneType;
  // Properties with just a getter, such as the registries and MainPlayer, offer the scripts no way
  // to assign them. MainPlayerEquips reads an absent list as an empty one but stores nil as
  // absent, so a script that reads it and writes it back turns absent into empty. The instance
  // getter runs on each read and so gives the manager of that moment.
  engine::Reflect<S>()
      .Enum<T>("SceneType", {{"None", T::None}, {"Login", T::Login}, {"CreateRole", T::CreateRole}, {"Scene", T::Scene}})
      .StaticProp("Instance", [] { return S::Instance.get(); })
      // Registries: the roles of each, in insertion order.
      .Prop("allRole", [](S& s) { return RolesOf(s.allRole); })
      .Prop("allPlayers", [](S& s) { return RolesOf(s.allPlayers); })
      .Prop("allMonsters", [](S& s) { return RolesOf(s.allMonsters); })
      .Prop("allPlayersRoleId", [](S& s) { return RolesOf(s.allPlayersRoleId); })
      .Prop("allShowPlayer", [](S& s) { return RolesOf(s.allShowPlayer); })
      .Prop("dupTeleportCount", [](S& s) { return static_cast<int32_t>(s.dupTeleport.size()); })
      // Scene state.
      .Field("bSimulate", &S::bSimulate, RW)
      .Field("CurSceneType", &S::CurSceneType, RW)
      .Field("IsLoading", &S::IsLoading, RW)
      .Field("IsLoadingScene", &S::IsLoadingScene, RW)
      .Field("MapId", &S::MapId, RW)
      .Field("LastChangeSceneLoad", &S::LastChangeSceneLoad, RW)
      .Field("LastMapPath", &S::LastMapPath, RW)
      .Field("lastIsDay", &S::lastIsDay, RW)
      .Field("mCurSceneWidth", &S::mCurSceneWidth, RW)
      .Field("mCurSceneHeight", &S::mCurSceneHeight, RW)
      .Field("IsCutSceneLoadLevel", &S::IsCutSceneLoadLevel, RW)
      .Field("needUnloadMemoryWhenPaused", &S::needUnloadMemoryWhenPaused, RW)
      .Field("CameraBlurCount", &S::CameraBlurCount, RW)
      // The main player.
      .Prop("MainPlayer", [](S& s) { return s.MainPlayer.get(); })
      .Field("MainPlayerUserId", &S::MainPlayerUserId, RW)
      .Field("MainPlayerRoleId", &S::MainPlayerRoleId, RW)
      .Field("MainPlayerSurface", &S::MainPlayerSurface, RW)
      .Prop("MainPlayerEquips", [](S& s) { return s.MainPlayerEquips.value_or(std::vector<std::string>{}); },
            [](S& s, const Variant& v) { s.MainPlayerEquips = ListOrNone<std::string>(v); })
      .Field("MainPlayerTransformId", &S::MainPlayerTransformId, RW)
      .Field("MainPlayerHide", &S::MainPlayerHide, RW)
      .Field("MainPlayerAlive", &S::MainPlayerAlive, RW)
      .Field("MainPlayerName", &S::MainPlayerName, RW)
      .Field("MainPlayerGuildName", &S::MainPlayerGuildName, RW)
      .Field("MainPlayerServerName", &S::MainPlayerServerName, RW)
      .Field("MainPlayerTitleId", &S::MainPlayerTitleId, RW)
      .Field("MainPlayerHp", &S::MainPlayerHp, RW)
      .Field("MainPlayerMaxHp", &S::MainPlayerMaxHp, RW)
      .Field("MainPlayerLevel", &S::MainPlayerLevel, RW)
      .Field("MainPlayerSpeed", &S::MainPlayerSpeed, RW)
      .Field("MainPlayerPkMode", &S::MainPlayerPkMode, RW)
      .Field("MainPlayerQMode", &S::MainPlayerQMode, RW)
      .Field("MainPlayerSelectId", &S::MainPlayerSelectId, RW)
      .Field("MainPlayerComboPoint", &S::MainPlayerComboPoint, RW)
      .Field("MainPlayerComboType", &S::MainPlayerComboType, RW)
      .Prop("MainPlayerDkEnergyPoint", [](S& s) { return ListOf(s.MainPlayerDkEnergyPoint); },
            [](S& s, const std::vector<int32_t>& v) { SetFrom(s.MainPlayerDkEnergyPoint, v); })
      .Prop("MainPlayerDkEnergyPointUpdateTime", [](S& s) { return ListOf(s.MainPlayerDkEnergyPointUpdateTime); },
            [](S& s, const std::vector<float>& v) { SetFrom(s.MainPlayerDkEnergyPointUpdateTime, v); })
      .Prop("MainPlayerDkEnergyPointFullTime", [](S& s) { return ListOf(s.MainPlayerDkEnergyPointFullTime); },
            [](S& s, const std::vector<float>& v) { SetFrom(s.MainPlayerDkEnergyPointFullTime, v); })
      .Field("ShowMainPlayerCombo", &S::ShowMainPlayerCombo, RW)
      .Field("MainPlayerIsOpenFireEffect", &S::MainPlayerIsOpenFireEffect, RW)
      .Field("MainPlayerFireEffectPath", &S::MainPlayerFireEffectPath, RW)
      .Field("SendMoveDataSpaceTime", &S::SendMoveDataSpaceTime, RW)
      .Field("SetMoveDataSpaceTime", &S::SetMoveDataSpaceTime, RW)
      .Field("MainPlayerPreloadSurface", &S::MainPlayerPreloadSurface, RW)
      .Field("CurPosX", &S::CurPosX, RW)
      .Field("CurPosY", &S::CurPosY, RW)
      .Field("CurPosH", &S::CurPosH, RW)
      .Field("CurDirection", &S::CurDirection, RW)
      .Method("ShowBubbleText", &S::ShowBubbleText)
      .Method("ShowBubbleTextRoleId", &S::ShowBubbleTextRoleId)
      .Method("ClearBubbleText", &S::ClearBubbleText)
      .Method("AddBubbleTime", &S::AddBubbleTime)
      // Look-ups.
      .Method("GetRoleObject", &S::GetRoleObject)
      .Method("GetRoleObjByRoleId", &S::GetRoleObjByRoleId)
      .Method("GetAllPlayer", [](S& s) { return RolesOf(s.allPlayers); })
      .Method("GetAllMonster", [](S& s) { return RolesOf(s.allMonsters); })
      .Method("GetRolePos", &S::GetRolePos)
      .Method("GetRoleToSegDis", &S::GetRoleToSegDis)
      .Method("GetNearestRoleToSeg", [](S& s, const Variant& ids, engine::Vector2 a, engine::Vector2 b) {
        // Passes the nil case on as an absent list; a plain vector parameter would have no way to
        // express it.
        return s.GetNearestRoleToSeg(ListOrNone<uint32_t>(ids), a, b);
      })
      .Method("FindNearTarget", &S::FindNearTarget)
      .Method("CheckApproachFunObj", &S::CheckApproachFunObj)
      .Method("AddDynaGameObject", &S::AddDynaGameObject)
      .Method("AddDelayShowGameObject", &S::AddDelayShowGameObject)
      .Method("UpdateDynaObjList", &S::UpdateDynaObjList)
      .Method("UpdateDelayShowList", &S::UpdateDelayShowList)
      // Scene changes.
      .Method("EnterLogin", &S::EnterLogin)
      .Method("EnterCreateRole", &S::EnterCreateRole)
      .Method("EnterCreateRoleSceneType", &S::EnterCreateRoleSceneType)
      .Method("EnterScene", &S::EnterScene)
      .Method("OnEnterScene", &S::OnEnterScene)
      .Method("ClearSceneData", &S::ClearSceneData)
      .Method("OpenLoading", &S::OpenLoading)
      .Method("IsLoadingFinish", &S::IsLoadingFinish)
      .Method("CloseLoading", &S::CloseLoading)
      .Method("PlaySceneMusic", &S::PlaySceneMusic)
      .Method("OnEnterScenePvpArea", &S::OnEnterScenePvpArea)
      .Method("OnCutSceneLoadLevel", &S::OnCutSceneLoadLevel)
      // Role adds, removes, setters and queries.
      .Method("OnAddPlayer", [](S& s, uint32_t id, uint64_t roleid, const std::string& surface, int32_t transid,
                                const Variant& equip, int32_t qmode, float x, float y, float h, float dir, float speed,
                                int32_t aliveType, bool fly) {
        // The lambda exists for equip, the one argument that may be nil. The arguments must stay
        // in the order of the scene manager's method: x, y, h, dir and speed are floats in a row,
        // so a swapped pair would still compile and put the player in the wrong place.
        s.OnAddPlayer(id, roleid, surface, transid, ListOrNone<std::string>(equip), qmode, x, y, h, dir, speed,
                      aliveType, fly);
      })
      .Method("OnRemovePlayer", &S::OnRemovePlayer)
      .Method("OnAddMonster", &S::OnAddMonster)
      .Method("OnRemoveMonster", &S::OnRemoveMonster)
      .Method("OnRemoveNpc", &S::OnRemoveNpc)
      .Method("OnRoleHide", &S::OnRoleHide)
      .Method("SetPlayerName", &S::SetPlayerName)
      .Method("SetPlayerTitle", &S::SetPlayerTitle)
      .Method("SetPlayerGuildName", &S::SetPlayerGuildName)
      .Method("SetPkMode", &S::SetPkMode)
      .Method("OnEquipChange", [](S& s, uint32_t id, const std::string& surface, const Variant& equip) {
        // Uses PartsWithHoles and not ListOrNone, as OnAddPlayer does, because here a single entry
        // may be absent and its position in the list has to survive.
        s.OnEquipChange(id, surface, PartsWithHoles(equip));
      })
      .Method("OnPlayerQmodeChange", &S::OnPlayerQmodeChange)
      .Method("OnTransform", &S::OnTransform)
      .Method("ChangeAllPlayerLowModel", &S::ChangeAllPlayerLowModel)
      .Method("LeaveTeam", [](S&) {})
      .Method("SetInTeam", [](S&, uint64_t, bool) {})
      .Method("SetMonsterName", &S::SetMonsterName)
      .Method("SetMonsterBelongName", &S::SetMonsterBelongName)
      .Method("IsPet", &S::IsPet)
      .Method("GetNpcUserid", &S::GetNpcUserid)
      .Method("GetNpcTabId", &S::GetNpcTabId)
      .Method("SetMonsterTabShowName", &S::SetMonsterTabShowName)
      .Method("IsTabIdShowName", &S::IsTabIdShowName)
      .Method("SetMonsterTabName", &S::SetMonsterTabName)
      .Method("SetNpcQuestType", &S::SetNpcQuestType)
      .Method("GetNpcQuestType", &S::GetNpcQuestType)
      .Method("IsRoleInBus", &S::IsRoleInBus)
      .Method("IsOtherPlayerUseLowModel", &S::IsOtherPlayerUseLowModel)
      .Method("GetQuestBlurRoleId", &S::GetQuestBlurRoleId)
      .Method("SetPlayerMilitaryRankIconPath", &S::SetPlayerMilitaryRankIconPath)
      .Method("SetPlayerTeamMark", &S::SetPlayerTeamMark)
      .Method("SetMonsterTeamMark", &S::SetMonsterTeamMark)
      .Method("SetMonsterNewNameFont", &S::SetMonsterNewNameFont)
      .Method("SetMasterQMode", &S::SetMasterQMode)
      .Method("SetMonsterShowName", &S::SetMonsterShowName)
      .Method("SetHeadNameState", &S::SetHeadNameState)
      .Method("SetHeadNameShowText", &S::SetHeadNameShowText)
      .Method("HeadNameInScreen", &S::HeadNameInScreen)
      .Method("OnClickDeadBodyChange", &S::OnClickDeadBodyChange)
      .Method("SetMonsterCanGather", &S::SetMonsterCanGather)
      .Method("SetMonsterTabCanGather", &S::SetMonsterTabCanGather)
      .Method("SetBodyCollider", &S::SetBodyCollider)
      .Method("ShowBodyEffect", &S::ShowBodyEffect)
      .Method("SetGatherFlagState", &S::SetGatherFlagState)
      .Method("SetTimer", &S::SetTimer)
      .Method("GetScenePkMode", &S::GetScenePkMode)
      .Method("SetGuardHeadNameState", &S::SetGuardHeadNameState)
      .Method("SetGuardHeadName", &S::SetGuardHeadName)
      .Method("GetGMCommon", [](S&) { return false; })
      .Method("GetMurMex", [](S&) { return true; })
      .Method("GetProtocolTool", [](S&) { return false; })
      // Display-only models.
      .Method("Create3DShowUI", [](S& s, const std::string& surface, const Variant& models, Finish cb, int32_t qmode) {
        // The name is registered four times with different parameters. Two of the forms take four
        // arguments and can be told apart by type alone: the third argument is the callback here,
        // but a text in the form with hair and tattoo. A further form must stay distinguishable in
        // the same way.
        return s.Create3DShowUI(surface, ListOrNone<std::string>(models), std::move(cb), qmode);
      })
      .Method("Create3DShowUI", [](S& s, const std::string& surface, const Variant& models, Finish cb) {
        // The short form without qmode gives the same result as passing 0 for it.
        return s.Create3DShowUI(surface, ListOrNone<std::string>(models), std::move(cb), 0);
      })
      .Method("Create3DShowUI", [](S& s, const std::string& surface, const std::string& hair,
                                   const std::string& tattoo, Finish cb) {
        // Hair and tattoo are plain strings here, so this form has no absent value for them,
        // unlike the model list of the forms above.
        return s.Create3DShowUI(surface, hair, tattoo, std::move(cb));
      })
      .Method("Create3DShowUI", [](S& s, const std::string& path, Finish cb) { return s.Create3DShowUI(path, std::move(cb)); })
      .Method("CreateSceneActor", &S::CreateSceneActor)
      .Method("CreateUIModel", &S::CreateUIModel)
      .Method("PreLoadSurface", &S::PreLoadSurface)
      .Method("CopyMainPlayer", &S::CopyMainPlayer)
      .Method("CreateHorse", &S::CreateHorse)
      .Method("OnPlayerMove", &S::OnPlayerMove)
      .Method("OnPlayerForceMove", &S::OnPlayerForceMove)
      .Method("OnBusMove", &S::OnBusMove)
      .Method("OnMonsterMove", &S::OnMonsterMove)
      .Method("OnNpcTaskMove", &S::OnNpcTaskMove)
      .Method("OnMonsterDir", &S::OnMonsterDir)
      .Method("OnAddMoveForce", &S::OnAddMoveForce)
      .Method("OnRemoveMoveForce", &S::OnRemoveMoveForce)
      .Method("OnTeleport", &S::OnTeleport)
      .Method("StopMove", &S::StopMove)
      .Method("OnStateAnimChange", &S::OnStateAnimChange)
      .Method("OnUseSkill", [](S& s, uint32_t id, const Variant& target, const std::vector<float>& x,
                               const std::vector<float>& y, int32_t skill, int32_t action, int32_t casttype, bool enemy,
                               double time) {
        // Just target goes through ListOrNone. The coordinate lists are ordinary vectors, so a
        // script with no positions to give should pass empty tables.
        s.OnUseSkill(id, ListOrNone<uint32_t>(target), x, y, skill, action, casttype, enemy, time);
      })
      .Method("OnSkillStop", &S::OnSkillStop)
      .Method("OnSkillChannel", [](S& s, uint32_t id, const Variant& target, int32_t skill, int32_t action,
                                   const std::vector<float>& x, const std::vector<float>& y) {
        // The order differs from OnUseSkill: skill and action come before the coordinate lists
        // here and after them there. Keep that in mind when copying a call from one to the other.
        s.OnSkillChannel(id, ListOrNone<uint32_t>(target), skill, action, x, y);
      })
      .Method("OnSkillHit", [](S& s, uint32_t id, int32_t skill, int32_t action, const std::vector<uint32_t>& damageSrcIds,
                               const Variant& target, const std::vector<int32_t>& srctype,
                               const std::vector<int32_t>& destype, const std::vector<int32_t>& param, double time,
                               bool forceShow) {
        // Target may be nil, while damageSrcIds may not. The lists srctype, destype and param
        // share one type, so the compiler does not notice if two of them trade places.
        s.OnSkillHit(id, skill, action, damageSrcIds, ListOrNone<uint32_t>(target), srctype, destype, param, time,
                     forceShow);
      })
      .Method("OnDamage", &S::OnDamage)
      .Method("OnSkillLink", &S::OnSkillLink)
      .Method("OnSkillChain", &S::OnSkillChain)
      .Method("OnBuffLink", &S::OnBuffLink)
      .Method("LinkEffect", &S::LinkEffect)
      .Method("OnFindDeadBody", &S::OnFindDeadBody)
      .Method("IsMainPlayerMove", &S::IsMainPlayerMove)
      .Method("SetRoleHideStateImmediately", &S::SetRoleHideStateImmediately)
      .Method("SetRoleVisableState", &S::SetRoleVisableState)
      .Method("HideRoleSameTabId", &S::HideRoleSameTabId)
      .Method("GetMainPlayerPos", &S::GetMainPlayerPos)
      .Method("GetTargetPos", &S::GetTargetPos);
}

// Handed to the engine as the module's type registration. The script side of the scene manager is
// spread over several functions, of which RegisterSceneManager covers the core, so a method not
// found in its chain is to be sought in the others called here.
void RegisterTypes() {
  RegisterSceneManager();
  RegisterSceneManagerTreasure();
  RegisterSceneManagerRanges();
  RegisterSceneManagerDressing();
  ReflectSkyBoxLerp();
  ReflectSceneParticle();
  ReflectAreaMapManager();
  // Stores a maker under the table's name; the lambda builds the config when it is called, so
  // registering creates no instance. The string is the key under which the table is asked for and
  // must match it exactly.
  ConfigTableFactory::SetTable("SceneChangeConfig", [] { return NewConfigInstance<SceneChangeConfig>(); });
  ConfigTableFactory::SetTable("AreaMapConfig", [] { return NewConfigInstance<AreaMapConfig>(); });
  RegisterSceneManagerTravel();
  RegisterSceneManagerChecks();
  RegisterSceneManagerBattle();
  RegisterSceneManagerRiding();
}

// What the lower layers read of the scene manager: one object per engine, answering from the
// engine's current manager.
class SceneServices : public RoleSceneQueries,
                      public ISceneLoading,
                      public ISceneState,
                      public IMainPlayerLookup,
                      public ISceneManagerHost,
                      public IAreaMap,
                      public ISceneBlur {
 public:
  // The main loop's step of the area map.
  void Update() override { AreaMapManager::Instance()->Update(); }
  // The panel manager's quest blur.
  bool SceneManagerExists() override { return S::Instance.get() != nullptr; }
  // The manager is fetched again in each call and not kept, because it is a component that can go
  // away while this object lives on with the engine. A stored pointer would dangle after that.
  // Without a manager the request is dropped, not queued for a later one.
  void BeginBlur(uint32_t uniqueId, int32_t degree) override {
    if (S* s = S::Instance.get()) s->BeginBlur(uniqueId, degree);
  }
  // Takes the same id as BeginBlur, which is what ties an end to its start. With no manager there
  // is nothing to end, so the call does nothing.
  void EndBlur(uint32_t uniqueId) override {
    if (S* s = S::Instance.get()) s->EndBlur(uniqueId);
  }
  // Gives the same answer as SceneManagerExists. The two belong to different interfaces, and a
  // caller sees just the one its port offers.
  bool Exists() override { return S::Instance.get() != nullptr; }
  // 0 stands for no manager as well as for a stored selection of 0, so a caller that must tell
  // these apart has to ask Exists first.
  uint32_t MainPlayerSelectId() override {
    S* s = S::Instance.get();
    return s ? s->MainPlayerSelectId : 0;
  }
  // Stricter than the other getters: the stored role id counts just while the player object
  // exists. The id is a plain field and can still hold a value when the object is gone; callers
  // get 0 in that case.
  uint64_t MainPlayerRoleId() override {
    S* s = S::Instance.get();
    return s && s->MainPlayer.get() ? s->MainPlayerRoleId : 0;
  }
  bool IsOtherPlayerUseLowModel() override {
    S* s = S::Instance.get();
    return s && s->IsOtherPlayerUseLowModel();
  }
  // Translates the manager's own marker for "no role" into 0, so callers outside need to know and
  // test one value. The raw marker must not leak through here, or they would take it for a real
  // id.
  uint32_t QuestBlurRoleId() override {
    S* s = S::Instance.get();
    return s && s->m_QuestBlurRoleId != S::kNoRole ? s->m_QuestBlurRoleId : 0;
  }
  bool IsRoleInBus(uint32_t userId) override {
    S* s = S::Instance.get();
    return s && s->IsRoleInBus(userId);
  }
  // Reads SetMoveDataSpaceTime, not the similarly named SendMoveDataSpaceTime; scripts can write
  // both. The fallback is 0.3 and not 0, so a caller gets a usable interval before a manager
  // exists.
  float MoveDataSpaceTime() override {
    S* s = S::Instance.get();
    return s ? s->SetMoveDataSpaceTime : 0.3f;
  }
  void CloseLoading() override {
    if (S* s = S::Instance.get()) s->CloseLoading();
  }
  bool IsLoading() override {
    S* s = S::Instance.get();
    return s && s->IsLoading;
  }
  // Goes out as a plain integer so that the lower layers need not know the manager's enum. For "no
  // manager" and "no scene" to look alike, kSceneTypeNone has to keep the same number as the
  // enum's None.
  int32_t CurSceneType() override {
    S* s = S::Instance.get();
    return s ? static_cast<int32_t>(s->CurSceneType) : kSceneTypeNone;
  }
  void ShowBubbleText(uint32_t userId, const std::string& text, float seconds) override {
    if (S* s = S::Instance.get()) s->ShowBubbleText(userId, text, seconds);
  }
  // Null is possible with a manager present, namely while there is no player object. The pointer
  // is borrowed: ask again when it is needed instead of keeping it, since the role can be
  // destroyed in between.
  RoleObject* MainPlayer() override {
    S* s = S::Instance.get();
    return s ? s->MainPlayer.get() : nullptr;
  }
  void StopMainPlayerMove() override {
    if (S* s = S::Instance.get()) s->StopMove();
  }
  // An absent value marks a missing player, because (0, 0, 0) is a valid place on the map and
  // could not serve as a marker.
  std::optional<engine::Vector3> MainPlayerPosition() override {
    S* s = S::Instance.get();
    RoleObject* main = s ? s->MainPlayer.get() : nullptr;
    if (!main) return std::nullopt;
    return main->transform()->position();
  }
  int32_t MapId() override {
    S* s = S::Instance.get();
    return s ? s->MapId : 0;
  }
  // Calling this twice on one object adds no second manager: the existing component is reused and
  // just its bSimulate is set again, so the last call wins. On a fresh component the flag is set
  // after AddComponent returns, so code that runs while the component is being added still sees
  // the earlier value.
  void AddSceneManager(engine::GameObject& go, bool bSimulate) override {
    S* s = go.GetComponent<S>();
    if (!s) s = go.AddComponent<S>();
    s->bSimulate = bSimulate;
  }
  int32_t MainPlayerLevel() override {
    S* s = S::Instance.get();
    return s ? s->MainPlayerLevel : 0;
  }
  // The second coordinate is called z here and y in the scene manager; both mean the same ground
  // axis, so the values pass through unchanged. The answer is 0 without a manager and also without
  // a walk map.
  int32_t GetPosPvpState(float x, float z) override {
    S* s = S::Instance.get();
    return s ? s->GetPosPvpState(x, z) : 0;
  }
  bool IsMainPlayerMove() override {
    S* s = S::Instance.get();
    return s && s->IsMainPlayerMove();
  }
  // False covers three cases besides a spot unfit for fishing: no manager, no player and no walk
  // map.
  bool CheckFishing() override {
    S* s = S::Instance.get();
    return s && s->CheckFishing();
  }
  // Needs a manager and a player like CheckFishing, but no walk map, since the check behind it
  // then goes by the water alone.
  bool LockFinshingRotation() override {
    S* s = S::Instance.get();
    return s && s->LockFinshingRotation();
  }
  // Uses the form that takes a single path and passes no callback, so the caller gets the role
  // object at once but is not told when its loading has finished. Null means there was no manager
  // to create it.
  RoleObject* Create3DShowUI(const std::string& path) override {
    S* s = S::Instance.get();
    return s ? s->Create3DShowUI(path, nullptr) : nullptr;
  }
};

// Gives the one service object to the ports, each of which sees it through the interface it asks
// for. An interface added to the class also needs its own call here, or the port behind it is not
// told of the object.
void InstallServices(engine::Engine& engine) {
  // The object belongs to the engine's service store and the ports receive its bare address. It
  // must therefore not be copied into a local value here: the ports would keep pointing at
  // something that dies when this function returns.
  SceneServices& services = engine.services.Get<SceneServices>();
  RolesPorts::SetSceneQueries(&services);
  ResourcePorts::SetSceneLoading(&services);
  NetPorts::SetScene(&services);
  WalkMapPorts::SetMainPlayer(&services);
  StartupPorts::SetSceneManagerHost(&services);
  StartupPorts::SetAreaMap(&services);
  UiPorts::SetSceneBlur(&services);
}

}  // namespace

// The description is built on the first call and stays for the rest of the program, so the
// returned reference can be kept. Building it calls the functions of the modules it depends on.
// None of those may lead back to this one, because entering the initialization of m again while it
// is still running is undefined behaviour.
const engine::Module& SceneModule() {
  static const engine::Module m{
      "scene", {&StartupModule(), &NetModule(), &WalkMapModule(), &RolesModule()}, &RegisterTypes, &InstallServices};
  return m;
}
