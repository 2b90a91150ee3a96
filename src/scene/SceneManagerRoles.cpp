// The server's role adds and removes, placed on the walk map, and the display setters and queries
// the scripts forward to registered roles.
#include <cmath>
#include <string>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/ArgTraits.h"
#include "core/MapConfig.h"
#include "core/TitleConfig.h"
#include "core/TransformConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/core/Time.h"
#include "roles/MonsterConfig.h"
#include "roles/RoleObject.h"
#include "roles/RoleObjectPool.h"
#include "scene/SceneManager.h"
#include "scene/ScenePending.h"
#include "scene/ScenePorts.h"
#include "ui/UITools.h"
#include "walkmap/BattleMapSupport.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// The monster row of a type id from the engine's monster table; none without a table.
std::shared_ptr<MonsterTab> MonsterRow(int32_t tabId) {
  // An empty result is normal for an unknown id, and callers must test for it before reading the
  // row.
  const std::shared_ptr<MonsterConfig>& table = MonsterConfig::Instance.value();
  return table ? table->GetTab(tabId) : nullptr;
}

// Server heights below this count as no height given, which leaves the choice of height to the
// walk map.
constexpr float kOnGround = 0.0001f;

// Both callers finish with the role before handing it back and afterwards use just its id to clear
// the registries.
void GiveBack(RoleObject* ro) {
  if (RoleObjectPool* pool = RoleObjectPool::Instance.get()) pool->DeleteRole(ro);
}

// Sets the target rotation together with the actual one, so a new role starts out facing dir with
// no turn left to make.
void Face(RoleObject& ro, float dir) {
  const engine::Quaternion facing = engine::Quaternion::Euler(0, dir, 0);
  ro.set_TargetRotation(facing);
  ro.transform()->set_rotation(facing);
}

// The head name is passed without any text, so callers must write the role's name fields before
// calling this. A role without a head name needs no refresh.
void ChangeName(RoleObject& ro) {
  if (engine::Component* headName = ro.HeadNameObj.get()) ScenePorts::Hud().ChangeName(headName);
}


}  // namespace

// Where an added role stands: the walk map's ground or floor under (x, y), or the height the
// server gave for a flying player.
Vector3 SceneManager::PlaceRole(bool player, float x, float y, float h, bool fly) const {
  // On a single-layer spot the map's ground is used, except for a flying player with a height. On
  // a multi-layer spot the height selects the floor, and with no usable height the lowest floor is
  // taken. Without a walk map the server's position is used unchanged.
  const std::shared_ptr<BattleMapSupport>& walk = BattleMapSupport::Instance();
  if (!walk) return Vector3(x, h, y);
  const Vector2 ground(x, y);
  if (!walk->GetIsMultiLayer(ground)) {
    if (player && fly && h >= kOnGround) return Vector3(x, h, y);
    return walk->GetHeight(ground);
  }
  if (player) {
    // The map is asked with the server's height, then that height is put back, so a player at h =
    // 5 stands at exactly 5 even where the map answers 4.8.
    if (h > kOnGround) {
      Vector3 p = walk->GetHeight(Vector3(x, h, y));
      p.y = h;
      return p;
    }
    return walk->GetHeightLowest(ground);
  }
  // Other roles use h just to select the floor and stand at the height the map returns: h = 5 asks
  // for the floor at 5, while h = 0 goes to the lowest one.
  return h < kOnGround ? walk->GetHeightLowest(ground) : walk->GetHeight(Vector3(x, h, y));
}

// ---- adds and removes ----

// Unique ids are shared by every kind of role: an add under an id a role of another kind holds
// would take that role's place in the registry of all roles, and its remove would drop the other.
bool SceneManager::TakenByOtherKind(uint32_t id, const char* add) const {
  // Callers have already turned away ids in their own registry, so a live role found here belongs
  // to another kind. True tells the caller to stop before it creates anything.
  if (!Live(allRole, id)) return false;
  LogManager::LogError(std::string("SceneManager.") + add + ": role " + std::to_string(id) +
                       " is already in the scene as another kind of role; the add is ignored");
  return true;
}

// Creates, fills, places and then registers a player. The early returns come before any registry
// is written, so a refused or failed add leaves no entry behind.
void SceneManager::OnAddPlayer(uint32_t id, uint64_t roleid, const std::string& surface, int32_t transid,
                               const std::optional<std::vector<std::string>>& equip, int32_t qmode, float x, float y,
                               float h, float dir, float speed, int32_t aliveType, bool IsFly) {
  // A repeated add for a registered id is ignored, and the role keeps the data of the first one.
  if (allPlayers.ContainsKey(id)) return;
  if (TakenByOtherKind(id, "OnAddPlayer")) return;
  // A missing equipment list becomes an empty one, so the role is always given a list to share.
  auto parts = std::make_shared<const RoleObject::StringList>(equip.value_or(RoleObject::StringList{}));
  RoleObject* ro = RoleObject::CreatePlayer(surface, transid, std::move(parts), false);
  if (!ro) {
    LogManager::LogError("SceneManager.OnAddPlayer: the role pool gave no role for player " + std::to_string(id));
    return;
  }
  ro->UserId = id;
  ro->Qmode = qmode;
  ro->set_LandFlyState(IsFly);
  ro->CanClick = ro->CanSelect;
  ro->SetAliveType(aliveType);
  ro->transform()->set_position(PlaceRole(true, x, y, h, IsFly));
  Face(*ro, dir);
  ro->RoleSpeed = speed;
  // The role is entered last, once it is placed and turned. The same role goes under its unique id
  // in two registries and under its 64-bit role id in a third, which SetPlayerTeamMark looks up;
  // OnRemovePlayer has to clear the three together.
  allPlayers.Set(id, ro);
  allRole.Set(id, ro);
  allPlayersRoleId.Set(roleid, ro);
}

void SceneManager::OnRemovePlayer(uint32_t id, uint64_t roleid) {
  if (RoleObject* ro = Live(allPlayers, id)) {
    // The seat must be cleared while the role is still this player's. Otherwise the bus would keep
    // a reference to a role already handed back to the pool, and IsRoleInBus could count it as a
    // passenger.
    if (RoleObject* bus = ro->BusRole.get())
      std::erase_if(bus->BusSeater, [&](const engine::Ref<RoleObject>& r) { return r.get() == ro; });
    GiveBack(ro);
    allPlayers.Remove(id);
    allRole.Remove(id);
    // Unique ids can come back with another role, so the remembered id must not outlive its
    // holder.
    if (id == m_QuestBlurRoleId) m_QuestBlurRoleId = kNoRole;
  }
  // Done even when no live player has this unique id, since the role id arrives separately.
  allPlayersRoleId.Remove(roleid);
}

// Creates, fills, places and registers a monster, NPC, summon or teleport. A missing table row is
// logged but does not stop the add, so each later read of the row has to allow for null.
void SceneManager::OnAddMonster(int32_t type, uint32_t id, int32_t tabId, const std::string& surface, int32_t transid,
                                uint64_t master, int32_t masterqmode, float x, float y, float h, float dir, float speed,
                                int32_t aliveType, bool isfirst, float scale, float tabscale) {
  if (allMonsters.ContainsKey(id)) return;
  if (TakenByOtherKind(id, "OnAddMonster")) return;
  const std::shared_ptr<MonsterTab> row = MonsterRow(tabId);
  if (!row) {
    // Without its row the role is made with the defaults: no low-hide, summon surface or parts.
    LogManager::LogError("SceneManager.OnAddMonster: no monster row " + std::to_string(tabId) + " for role " +
                         std::to_string(id));
  }
  // Nothing is created or registered in this case, and a later RemoveMonster for the id returns at
  // its first check.
  if (row && row->LowHide && ScenePorts::Settings().DeleteModel()) return;
  std::string look = surface;
  int32_t qmode = 0;
  // A summon takes the look for its master's mode if the row has a non-empty entry there. With
  // three entries, mode 1 takes the second, while mode 3 or a negative one keeps the server's
  // surface and Qmode 0. The range is tested before the entry is read.
  if (row && master != 0 && row->SummonSurface && masterqmode >= 0 &&
      masterqmode < static_cast<int32_t>(row->SummonSurface->size()) &&
      !(*row->SummonSurface)[static_cast<std::size_t>(masterqmode)].empty()) {
    look = (*row->SummonSurface)[static_cast<std::size_t>(masterqmode)];
    qmode = masterqmode;
  }
  const auto npcType = static_cast<ConstDefine::NpcType>(type);
  RoleObject* ro = RoleObject::CreateMonster(look, row ? row->Equips : std::nullopt, transid, row, npcType, scale,
                                             tabscale);
  if (!ro) {
    LogManager::LogError("SceneManager.OnAddMonster: the role pool gave no role for " + std::to_string(id));
    return;
  }
  ro->Name = row ? UITools::GetString(row->Name) : std::string();
  ro->Qmode = qmode;
  ro->UserId = id;
  ro->MasterId = master;
  ro->ShowBeginAction = isfirst;
  ro->SetAliveType(aliveType);
  ro->transform()->set_position(PlaceRole(false, x, y, h, false));
  Face(*ro, dir);
  ro->RoleSpeed = speed;
  allMonsters.Set(id, ro);
  allRole.Set(id, ro);
  // Teleports also get an entry in dupTeleport, keyed by the same unique id. It is filled after
  // placement because it takes the role's final position and its body radius.
  if (npcType == ConstDefine::NpcType::Teleport) {
    ro->gameObject()->set_name("teleport" + std::to_string(tabId));
    auto entry = std::make_shared<DupTeleport>();
    entry->nUniqueID = id;
    entry->nTabID = tabId;
    entry->nTeleportPos = ro->transform()->position();
    entry->mRadius = ro->BodyRadius();
    dupTeleport.push_back(std::move(entry));
  }
}

// The registry entries are dropped even if the role object itself is already gone; just the return
// to the pool needs a live one.
void SceneManager::RemoveMonster(uint32_t id) {
  if (!allMonsters.ContainsKey(id)) return;
  if (RoleObject* ro = Live(allMonsters, id)) GiveBack(ro);
  allMonsters.Remove(id);
  allRole.Remove(id);
  if (id == m_QuestBlurRoleId) m_QuestBlurRoleId = kNoRole;
  // Called for any monster; an id that has no teleport entry changes nothing.
  RemoveDupTeleport(id);
}

// A removed teleport leaves its circle too, walking out of it first when the main player is in.
void SceneManager::RemoveDupTeleport(uint32_t id) {
  // The entries are moved out of the list first and told afterwards, so SetInOrOut runs when
  // dupTeleport no longer holds them and is not being iterated. The shared pointers in this vector
  // keep them alive until then.
  std::vector<std::shared_ptr<DupTeleport>> gone;
  std::erase_if(dupTeleport, [&](const std::shared_ptr<DupTeleport>& t) {
    if (t->nUniqueID != id) return false;
    gone.push_back(t);
    return true;
  });
  for (const auto& t : gone)
    if (t->mInside) t->SetInOrOut(false);
}

// ---- display setters and queries ----

void SceneManager::OnRoleHide(uint32_t userid, bool hide, bool isFriend) {
  // Maps the two flags to one number: 1 when not hidden, 2 when hidden as a friend, 3 when hidden
  // otherwise. The friend flag has no effect while hide is false.
  if (RoleObject* ro = GetRoleObject(userid)) ro->SetHideType(!hide ? 1 : (isFriend ? 2 : 3));
}

// The three texts are stored first and the head name is refreshed once at the end.
void SceneManager::SetPlayerName(uint32_t id, const std::string& name, const std::string& guild,
                                 const std::string& servername) {
  RoleObject* ro = Live(allPlayers, id);
  if (!ro) return;
  ro->Name = name;
  ro->GuildName = guild;
  ro->ServerName = servername;
  ChangeName(*ro);
}

// Applies the title held in the role's TitleId. An id without a row, or a missing table, clears
// the title instead of leaving the previous one up.
void SceneManager::SetTitleFromRow(RoleObject& role) const {
  if (!role.HeadNameObj) return;
  TitleConfig* titles = TitleConfig::Instance.value().get();
  const std::shared_ptr<TitleTab> row = titles ? titles->GetTab(role.TitleId) : nullptr;
  if (row) {
    role.SetTitle(row->Texiao, UITools::GetString(row->HeadNameText), row->HeadNameTextStyle, row->ForceShow);
  } else {
    role.SetTitle("", "", 0, false);
  }
}

void SceneManager::SetPlayerTitle(uint32_t id, int32_t titleId) {
  RoleObject* ro = Live(allPlayers, id);
  if (!ro) return;
  // The id must be stored before the call below, which reads it from the role. It stays stored
  // even when there is no head name to show it on.
  ro->TitleId = titleId;
  SetTitleFromRow(*ro);
}

void SceneManager::SetPlayerGuildName(uint32_t id, const std::string& guild) {
  RoleObject* ro = Live(allPlayers, id);
  if (!ro) return;
  ro->GuildName = guild;
  ChangeName(*ro);
}

void SceneManager::SetPkMode(uint32_t id, int32_t mode) {
  if (RoleObject* ro = Live(allPlayers, id)) ro->PkMode = mode;
}

// Absent entries in the list are left out rather than passed as empty names: {"a", none, "b"}
// gives two parts.
void SceneManager::OnEquipChange(uint32_t id, const std::string& surface,
                                 const std::optional<std::vector<std::optional<std::string>>>& equip) {
  RoleObject* ro = Live(allPlayers, id);
  if (!ro) return;
  RoleObject::StringList parts;
  if (equip)
    for (const auto& e : *equip)
      if (e) parts.push_back(*e);
  ro->SaveSurface(surface, std::make_shared<const RoleObject::StringList>(parts));
  // For the main player the surface and parts are also kept in the manager, and they are written
  // before the preload is started.
  if (ro != MainPlayer.get()) return;
  MainPlayerSurface = surface;
  MainPlayerEquips = parts;
  PreLoadMainPlayerRes();
}

void SceneManager::OnPlayerQmodeChange(uint32_t id, int32_t qmode) {
  RoleObject* ro = Live(allPlayers, id);
  if (!ro) return;
  ro->Qmode = qmode;
  // The preload follows the change of Qmode, so it starts with the new mode already on the role.
  if (ro == MainPlayer.get()) PreLoadMainPlayerRes();
}

void SceneManager::OnTransform(uint32_t userid, int32_t id) {
  RoleObject* ro = GetRoleObject(userid);
  if (!ro) return;
  TransformConfig* transforms = TransformConfig::Instance.value().get();
  // An id without a row in the transform table is stored as 0.
  ro->TransformId = transforms && transforms->GetTab(id) ? id : 0;
  // Puts the next update time 0.1 seconds into the past, so it is already due instead of waiting
  // out the current interval.
  ro->nextUpdateTime = engine::Time::time() - 0.1f;
}

// Reaches the players registered at this moment and leaves the main player's model alone.
void SceneManager::ChangeAllPlayerLowModel(bool low) {
  for (const auto& [id, ref] : allPlayers)
    if (RoleObject* ro = ref.get(); ro && !ro->IsMainPlayer) ro->IsLowModel = low;
}

// Replaces the strip shown before, so at most one is held in mPathMesh. The old one is removed
// even if no new one can be created.
void SceneManager::ShowPathMesh(const std::vector<engine::Vector2>& pathPoint) {
  DestroyPathMesh();
  IScenePathMesh& paths = ScenePorts::PathMesh();
  engine::Component* path = paths.Create();
  if (!path) return;
  float heading = 0;
  for (std::size_t i = 0; i < pathPoint.size(); ++i) {
    if (i + 1 < pathPoint.size()) {
      // Each point faces the next one, and the last keeps the heading of the step before it. A
      // step of (1, 0) gives 0 degrees and (0, 1) gives -90; a path of one point uses 0.
      const engine::Vector2 d = pathPoint[i + 1] - pathPoint[i];
      heading = std::atan2(-d.y, d.x) * engine::Mathf::Rad2Deg;
    }
    paths.AddPoint(*path, pathPoint[i], heading, static_cast<float>(i));
  }
  paths.Build(*path);
  mPathMesh = path;
}

void SceneManager::DestroyPathMesh() {
  engine::Component* path = mPathMesh.get();
  if (!path) return;
  // Destroyed at once rather than at the end of the frame, so the old strip is gone before
  // ShowPathMesh creates the next.
  engine::Object::DestroyImmediate(path->gameObject());
  mPathMesh = nullptr;
}

void SceneManager::SetMonsterName(uint32_t id, const std::string& newName) {
  RoleObject* ro = Live(allMonsters, id);
  if (!ro) return;
  ro->Name = newName;
  ChangeName(*ro);
}

// The belonging text goes into GuildName, the field that holds the guild for players.
void SceneManager::SetMonsterBelongName(uint32_t id, const std::string& belongName) {
  RoleObject* ro = Live(allMonsters, id);
  if (!ro) return;
  ro->GuildName = belongName;
  ChangeName(*ro);
}

// Pets sit in the monster registry and differ from other monsters by a non-zero master id.
bool SceneManager::IsPet(uint32_t uniqueId) const {
  RoleObject* ro = Live(allMonsters, uniqueId);
  return ro && ro->MasterId != 0;
}

// When several monsters share the type, the first one met in the registry's order is returned; 0
// means none was found.
uint32_t SceneManager::GetNpcUserid(int32_t tabId) const {
  for (const auto& [id, ref] : allMonsters)
    if (RoleObject* ro = ref.get(); ro && ro->GetTabId() == tabId) return id;
  return 0;
}

// Returns -1 for an id that is not a live monster.
int32_t SceneManager::GetNpcTabId(uint32_t userid) const {
  RoleObject* ro = Live(allMonsters, userid);
  return ro ? ro->GetTabId() : -1;
}

// Records the type id as well as updating the monsters present, so the choice outlasts the roles
// it was applied to. Switching off erases the entry instead of storing false.
void SceneManager::SetMonsterTabShowName(int32_t tabId, bool active) {
  if (active) {
    allShowNameTabId.Set(tabId, true);
  } else {
    allShowNameTabId.Remove(tabId);
  }
  for (const auto& [id, ref] : allMonsters)
    if (RoleObject* ro = ref.get(); ro && ro->GetTabId() == tabId) ro->SetShowName(active);
}

// Renames the monsters of this type present now; the new name is not remembered for ones added
// later.
void SceneManager::SetMonsterTabName(int32_t tabId, const std::string& newName) {
  for (const auto& [id, ref] : allMonsters) {
    RoleObject* ro = ref.get();
    if (!ro || ro->GetTabId() != tabId) continue;
    ro->Name = newName;
    ChangeName(*ro);
  }
}

void SceneManager::SetNpcQuestType(uint32_t id, int32_t type) {
  if (RoleObject* ro = Live(allMonsters, id)) ro->SetNpcQuestType(type);
}

int32_t SceneManager::GetNpcQuestType(uint32_t id) const {
  RoleObject* ro = Live(allMonsters, id);
  return ro ? ro->NpcQuestType : -1;
}

bool SceneManager::IsRoleInBus(uint32_t busUserId) const {
  RoleObject* ro = GetRoleObject(busUserId);
  if (!ro) return false;
  // A seat's reference may point at a role that is gone, so a non-empty seat list alone does not
  // mean somebody is aboard.
  for (const auto& seat : ro->BusSeater)
    if (seat.get()) return true;
  return false;
}

bool SceneManager::IsOtherPlayerUseLowModel() const {
  const std::shared_ptr<MapTab> row = CurrentMapTab();
  // Without a row for the current map the answer is false.
  return row && row->use_low_model != 0;
}

void SceneManager::SetPlayerMilitaryRankIconPath(uint32_t id, const std::string& path) {
  if (RoleObject* ro = Live(allPlayers, id); ro && ro->HeadNameObj)
    ScenePorts::Hud().SetMilitaryRankIconPath(ro->HeadNameObj.get(), path);
}

// The id here is the 64-bit role id, not the unique id the other setters take, hence the separate
// registry.
void SceneManager::SetPlayerTeamMark(uint64_t id, const std::string& markStr) {
  if (RoleObject* ro = Live(allPlayersRoleId, id); ro && ro->HeadNameObj)
    ScenePorts::Hud().SetTeamMark(ro->HeadNameObj.get(), markStr);
}

void SceneManager::SetMonsterTeamMark(uint32_t id, const std::string& markStr) {
  if (RoleObject* ro = Live(allMonsters, id); ro && ro->HeadNameObj)
    ScenePorts::Hud().SetTeamMark(ro->HeadNameObj.get(), markStr);
}

void SceneManager::SetMonsterNewNameFont(uint32_t id, int32_t iStyle, bool bUpdateState) {
  if (RoleObject* ro = Live(allMonsters, id); ro && ro->HeadNameObj)
    ScenePorts::Hud().RefreshNPCNameFont(ro->HeadNameObj.get(), iStyle, bUpdateState);
}

// Picks the look by the same conditions as OnAddMonster, but for a monster already in the scene,
// and then reloads its surface and parts. Without a row the role is left unchanged.
void SceneManager::SetMasterQMode(uint32_t id, int32_t tabId, int32_t masterqmode, const std::string& surface) {
  RoleObject* ro = Live(allMonsters, id);
  if (!ro) return;
  const std::shared_ptr<MonsterTab> row = MonsterRow(tabId);
  if (!row) return;
  std::string look = surface;
  if (masterqmode >= 0 && ro->MasterId != 0 && row->SummonSurface &&
      masterqmode < static_cast<int32_t>(row->SummonSurface->size()) &&
      !(*row->SummonSurface)[static_cast<std::size_t>(masterqmode)].empty()) {
    look = (*row->SummonSurface)[static_cast<std::size_t>(masterqmode)];
  } else {
    // The parameter is reused as the mode to store: when the given surface is kept, the role's
    // Qmode goes back to 0.
    masterqmode = 0;
  }
  ro->Qmode = masterqmode;
  ro->LoadSurface(look, row->Equips, BaseObject::OnObjectLoadFinish());
}

void SceneManager::SetMonsterShowName(uint32_t userId, bool show) {
  if (RoleObject* ro = GetRoleObject(userId)) ro->SetShowName(show);
}

void SceneManager::SetHeadNameShowText(uint32_t uid, bool show) {
  if (RoleObject* ro = GetRoleObject(uid)) ro->SetShowNameText(show);
}

void SceneManager::HeadNameInScreen(uint32_t userid, bool mustIn) {
  if (RoleObject* ro = GetRoleObject(userid); ro && ro->HeadNameObj)
    ScenePorts::Hud().SetNeedInScreen(ro->HeadNameObj.get(), mustIn);
}

void SceneManager::OnClickDeadBodyChange(uint32_t id, int32_t type) {
  // Ids outside the monster registry are ignored.
  if (allMonsters.ContainsKey(id)) SetMonsterCanGather(id, type);
}

// A type of 1 or more makes the role clickable if it can be selected at all; 0 or less makes it
// unclickable and turns the body effect off. The type itself is passed on for the gather flag.
void SceneManager::SetMonsterCanGather(uint32_t userId, int32_t type) {
  RoleObject* ro = GetRoleObject(userId);
  if (!ro) return;
  ro->CanClick = type >= 1 ? ro->CanSelect : false;
  ro->RefreshBoxCollider();
  ro->ShowBodyEffect(type > 0);
  ro->ShowGatherFlag(type);
}

void SceneManager::SetMonsterTabCanGather(int32_t tabId, int32_t type) {
  // The ids are collected first, so the changes run after the loop over the registry has ended.
  std::vector<uint32_t> ids;
  for (const auto& [id, ref] : allMonsters)
    if (RoleObject* ro = ref.get(); ro && ro->GetTabId() == tabId) ids.push_back(id);
  for (uint32_t id : ids) SetMonsterCanGather(id, type);
}

// Changes clicking alone and leaves the body effect and gather flag as they are, unlike
// SetMonsterCanGather.
void SceneManager::SetBodyCollider(uint32_t id, bool active) {
  RoleObject* ro = GetRoleObject(id);
  if (!ro) return;
  ro->CanClick = active ? ro->CanSelect : false;
  ro->RefreshBoxCollider();
}

void SceneManager::ShowBodyEffect(uint32_t id, bool show) {
  if (RoleObject* ro = GetRoleObject(id)) ro->ShowBodyEffect(show);
}

void SceneManager::SetGatherFlagState(uint32_t userid, int32_t type) {
  if (RoleObject* ro = GetRoleObject(userid)) ro->ShowGatherFlag(type);
}

void SceneManager::SetTimer(uint32_t userid, float time) {
  if (RoleObject* ro = GetRoleObject(userid)) ro->SetTimer(time);
}

// Answers for players and for monsters with a master; any other id gives 0. A mode set on the role
// wins, and -1 means none is set, so the walk map is asked about the spot where the role stands.
int32_t SceneManager::GetScenePkMode(uint32_t id) const {
  RoleObject* ro = Live(allPlayers, id);
  if (!ro)
    if (RoleObject* pet = Live(allMonsters, id); pet && pet->MasterId != 0) ro = pet;
  if (!ro) return 0;
  if (ro->ScenePkMode != -1) return ro->ScenePkMode;
  const std::shared_ptr<BattleMapSupport>& walk = BattleMapSupport::Instance();
  if (!walk) return 0;
  const Vector3 p = ro->transform()->position();
  return walk->GetPosPvpState(p.x, p.z);
}

// The guard is the role's own pet, reached through its owner's id; an owner without one is
// ignored.
void SceneManager::SetGuardHeadNameState(uint32_t uniqueId, bool show) {
  RoleObject* ro = GetRoleObject(uniqueId);
  if (RoleObject* pet = ro ? ro->mPet.get() : nullptr) pet->SetShowNameText(show);
}

void SceneManager::SetGuardHeadName(uint32_t uniqueId, const std::string& name) {
  RoleObject* ro = GetRoleObject(uniqueId);
  RoleObject* pet = ro ? ro->mPet.get() : nullptr;
  if (!pet) return;
  pet->Name = name;
  if (engine::Component* headName = pet->HeadNameObj.get()) {
    // The name is made visible first and then refreshed with the text stored above.
    ScenePorts::Hud().SetRangeVisible(headName, true);
    ScenePorts::Hud().ChangeName(headName);
  }
}
