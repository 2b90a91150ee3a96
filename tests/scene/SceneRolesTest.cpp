/*
 * Checks how the scene manager adds, places, looks up and removes roles. A test makes roles with
 * the fixture's AddPlayer and AddMonster or by calling the manager straight or from Lua, then
 * reads the outcome from the registries, the role objects, the error log or a script's result. The
 * placement test also needs a walk map and meshes loaded first, because a role's height comes from
 * both. Table rows go in through Row before the monster that names them is added, except where a
 * missing row is the case being tested.
 */
#include <gtest/gtest.h>

#include "roles/RolesPending.h"
#include "scene/SceneTestSupport.h"
#include "tools/walkmap_gen/WalkMapWriter.h"
#include "walkmap/BattleMapFixture.h"
#include "walkmap/BattleMapSupport.h"

using engine::Vector2;
using engine::Vector3;
using scenetest::SceneTest;
using walkgen::WalkMapWriter;
using walktest::Flat;
using walktest::kBuildingLayer;
using walktest::kTerrainLayer;
using walktest::MeshObject;

namespace {

// A walkable 60 x 40 walk map whose multilayer bitmap marks [0, 32) x [0, 20] as a house.
std::vector<uint8_t> LayeredWalkMap() {
  WalkMapWriter w(60, 40);
  w.AddRect(0, 0, 60, 40);
  w.LinkNeighbours();
  w.FillCells();
  w.SetLayerBitmap(4, 41);
  // The x bound is exclusive and the y bound inclusive, so 32 columns by 21 rows are marked. The
  // points used later, (10, 10) and (50, 30), lie well away from either edge.
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y <= 20; ++y) w.SetLayer(x, y, 1);
  return w.Bytes();
}

}  // namespace

// A walk map with a house in its south-west: terrain at 0 and, over the house, a floor slab
// (underside 3, top 3.2) and a roof (12, 12.3).
class ScenePlacementTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    BattleMapSupport::Instance()->CurSceneData->LoadData(LayeredWalkMap());
    MeshObject("floor", kTerrainLayer, {Flat(0)});
    // Each storey is a pair of faces, the top first and the underside second with a trailing
    // false. The top at 3.2 is the height a monster on this floor must end up at, not the
    // underside at 3.0.
    MeshObject("slab", kBuildingLayer, {{0, 0, 32, 20, 3.2f, 3.2f}, {0, 0, 32, 20, 3.0f, 3.0f, false}});
    MeshObject("roof", kBuildingLayer, {{0, 0, 32, 20, 12.3f, 12.3f}, {0, 0, 32, 20, 12.0f, 12.0f, false}});
    // The placement cases use exactly these two points. A fatal failure in SetUp keeps the test
    // body from running, so a wrong bitmap shows up here and not as a puzzling height later.
    ASSERT_TRUE(BattleMapSupport::Instance()->GetIsMultiLayer(Vector2(10, 10)));
    ASSERT_FALSE(BattleMapSupport::Instance()->GetIsMultiLayer(Vector2(50, 30)));
  }
  // A null role gives -1, which none of the wanted heights equals, so it cannot pass for a role on
  // the ground at 0.
  float HeightOf(RoleObject* ro) { return ro ? ro->transform()->position().y : -1; }
};

TEST_F(ScenePlacementTest, AddedRolesStandWhereTheWalkMapPutsThem) {
  Row(10);
  struct Case {
    const char* what;
    bool player;
    float x, y, h;
    bool fly;
    float want;
  };
  // Inside the house the same height of 5 ends differently by kind: a player keeps 5 although no
  // floor is there, while a monster drops to 3.2, the floor below it, and not to the roof at 12.3.
  // A height of 0 gives the terrain at 0 for both. Outside, only a flying player keeps its height.
  const Case cases[] = {
      {"flying player outside the house at its own height", true, 50, 30, 5, true, 5},
      {"walking player outside the house on the ground", true, 50, 30, 5, false, 0},
      {"flying player on the ground stays on the ground", true, 50, 30, 0, true, 0},
      {"player in the house at a height keeps it", true, 10, 10, 5, false, 5},
      {"player in the house without a height on the lowest floor", true, 10, 10, 0, false, 0},
      {"monster outside on the ground", false, 50, 30, 5, false, 0},
      {"monster in the house on the floor found from its height", false, 10, 10, 5, false, 3.2f},
      {"monster in the house without a height on the lowest floor", false, 10, 10, 0, false, 0},
  };
  uint32_t id = 100;
  for (const Case& c : cases) {
    // The roles of earlier cases stay in the scene, so each case needs a new unique id; a repeated
    // one would hand back the earlier role with its old position.
    ++id;
    RoleObject* ro = c.player ? AddPlayer(id, 1000 + id, c.x, c.y, c.h, c.fly) : AddMonster(id, 10, c.x, c.y, c.h);
    ASSERT_TRUE(ro) << c.what;
    EXPECT_NEAR(HeightOf(ro), c.want, 1e-3f) << c.what;
    EXPECT_NEAR(ro->transform()->position().x, c.x, 1e-4f) << c.what;
    // The map's y is the world's z; the world's y is the height checked above.
    EXPECT_NEAR(ro->transform()->position().z, c.y, 1e-4f) << c.what;
  }
}

TEST_F(SceneTest, AddsRegisterOnceAndRemovesLeaveEveryRegistry) {
  RoleObject* first = AddPlayer(5, 500, 1, 2);
  ASSERT_TRUE(first);
  // The second add repeats unique id 5 but brings another role id and other values. The first role
  // must stay as it was, with Qmode 0 and speed 5, and role id 501 must get no entry of its own.
  sm->OnAddPlayer(5, 501, "other", 0, std::vector<std::string>{"a"}, 3, 9, 9, 0, 90, 7, 1, false);
  EXPECT_EQ(sm->GetRoleObject(5), first);
  EXPECT_EQ(first->Qmode, 0);
  EXPECT_EQ(first->RoleSpeed, 5);
  EXPECT_EQ(sm->GetRoleObjByRoleId(500), first);
  EXPECT_EQ(sm->GetRoleObjByRoleId(501), nullptr);
  EXPECT_EQ(sm->allPlayers.Count(), 1u);
  // An unknown unique id with a known role id still drops the role-id entry.
  sm->OnRemovePlayer(77, 500);
  EXPECT_EQ(sm->GetRoleObjByRoleId(500), nullptr);
  EXPECT_EQ(sm->GetRoleObject(5), first);
  // The entry for role id 500 is already gone here, so this also shows that a remove clears the
  // unique-id registries without needing it.
  sm->OnRemovePlayer(5, 500);
  EXPECT_EQ(sm->GetRoleObject(5), nullptr);
  EXPECT_TRUE(sm->allPlayers.Empty());
  EXPECT_TRUE(sm->allRole.Empty());
}

// A unique id names one role whatever its kind: an add under an id another kind holds is
// refused, so no remove can drop the other role from the registry of all roles.
TEST_F(SceneTest, AnAddUnderAnIdAnotherKindHoldsIsRefusedAndLogged) {
  Row(101, "wolf");
  RoleObject* player = AddPlayer(5, 500, 1, 2);
  RoleObject* monster = AddMonster(6, 101, 3, 4);
  ASSERT_TRUE(player && monster);
  // The helper returns the role now held under the id, so a refused add shows as the earlier role
  // and not as null.
  EXPECT_EQ(AddMonster(5, 101, 9, 9), player) << "the player keeps its id";
  EXPECT_EQ(AddPlayer(6, 600, 9, 9), monster) << "the monster keeps its id";
  EXPECT_TRUE(HasError("SceneManager.OnAddMonster: role 5 is already in the scene as another kind of role"));
  EXPECT_TRUE(HasError("SceneManager.OnAddPlayer: role 6 is already in the scene as another kind of role"));
  EXPECT_EQ(sm->allMonsters.Count(), 1u);
  EXPECT_EQ(sm->allPlayers.Count(), 1u);
  EXPECT_EQ(sm->GetRoleObjByRoleId(600), nullptr);
  // Each remove takes its own role only.
  sm->OnRemovePlayer(5, 500);
  // Id 5 is free by now and 6 belongs to a monster, so neither this call nor the player remove for
  // 6 finds a role of its own kind. Only the wolf stays registered.
  sm->OnRemoveMonster(5);
  EXPECT_EQ(sm->GetRoleObject(6), monster);
  sm->OnRemovePlayer(6, 600);
  EXPECT_EQ(sm->GetRoleObject(6), monster);
  EXPECT_EQ(sm->allRole.Count(), 1u);
  // Once the player is gone, its id is free for a monster.
  EXPECT_NE(AddMonster(5, 101, 1, 1), nullptr);
  EXPECT_EQ(sm->allRole.Count(), 2u);
}

// What scripts hand on from the server's messages: numbers that no id, kind or float position
// can hold are refused by the binding with an error naming the argument, and nothing is added.
TEST_F(SceneTest, ServerNumbersPastTheirTypesAreRefusedBeforeAnyRoleIsAdded) {
  Row(101, "wolf");
  struct Case {
    const char* args;
    const char* error;
  } cases[] = {
      {"2, 9, 101, '', 0, 0, 0, 1e40, 0", "argument 8: number out of float range"},
      {"2, 9, 101, '', 0, 0, 0, 0, -1e39", "argument 9: number out of float range"},
      {"2, 99999999999, 101, '', 0, 0, 0, 0, 0", "argument 2: number out of range"},
      {"99999999999, 9, 101, '', 0, 0, 0, 0, 0", "argument 1: number out of range"},
      {"2, -1, 101, '', 0, 0, 0, 0, 0", "argument 2: number out of range"},
      {"2, 1e300, 101, '', 0, 0, 0, 0, 0", "number out of integer range"},
  };
  for (const Case& c : cases) {
    // A case gives the first nine arguments and the fixed tail the rest. The call passes s by
    // hand, but the error numbers do not count it: argument 2 is the unique id and argument 8 the
    // x position. select(2, ...) drops pcall's status and leaves the message. The id -1 is refused
    // because ids are unsigned, and 99999999999 because it is past 4294967295.
    const std::string code = std::string("(function() local s = SceneManager.Instance return select(2, pcall(s.OnAddMonster, s, ") +
                             c.args + ", 0, 180, 3, 1, true, 1, 1)) end)()";
    const std::string error = Lua(code);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.args << " gave " << error;
  }
  EXPECT_TRUE(sm->allRole.Empty());
  // Infinite positions are floats: the role is added where the server put it.
  Lua("(function() local s = SceneManager.Instance s:OnAddMonster(2, 9, 101, '', 0, 0, 0, 1e999, 0, 0, 180, 3, 1, "
      "true, 1, 1) end)()");
  // Lua reads 1e999 as infinity, which a float can hold. The refused 1e40 is finite but past the
  // largest float, about 3.4e38.
  EXPECT_NE(sm->GetRoleObject(9), nullptr);
}

TEST_F(SceneTest, ATeleportIsNamedByItsTypeAndListedAsACircle) {
  Row(7);
  RoleObject* tp = AddMonster(61, 7, 3, 4, 0, ConstDefine::NpcType::Teleport);
  ASSERT_TRUE(tp);
  // The name is built from the table id 7, not from the unique id 61, so teleports sharing a row
  // share a name; the circle carries both ids.
  EXPECT_EQ(tp->gameObject()->name(), "teleport7");
  ASSERT_EQ(sm->dupTeleport.size(), 1u);
  EXPECT_EQ(sm->dupTeleport[0]->nUniqueID, 61u);
  EXPECT_EQ(sm->dupTeleport[0]->nTabID, 7);
  EXPECT_EQ(sm->dupTeleport[0]->mRadius, tp->BodyRadius());
  EXPECT_FALSE(sm->dupTeleport[0]->mInside);
}

TEST_F(SceneTest, ARemovedTeleportLeavesItsCircleWalkingTheMainPlayerOutFirst) {
  Row(7);
  MainPlayerAt(Vector3(0, 0, 0));
  AddMonster(62, 7, 0, 0, 0, ConstDefine::NpcType::Teleport);
  AddMonster(63, 7, 500, 500, 0, ConstDefine::NpcType::Teleport);
  // The circle's inside flag changes as time runs, not on the add, so the clock is moved just past
  // one second before the flag is read.
  Seconds(1.05f);
  ASSERT_TRUE(sm->dupTeleport[0]->mInside);
  // Walking in was reported too; clearing the calls leaves only what the remove itself reports.
  ClearSceneCalls();
  sm->OnRemoveNpc(62);
  // The false means leaving; the table id 7 and the unique id 62 follow.
  EXPECT_EQ(TeleportCalls(), "tp:false:7:62");
  ASSERT_EQ(sm->dupTeleport.size(), 1u);
  EXPECT_EQ(sm->dupTeleport[0]->nUniqueID, 63u);
  sm->OnRemoveMonster(63);  // outside: nothing to report
  EXPECT_TRUE(sm->dupTeleport.empty());
  // Running the time on again shows that a removed circle is not reported a second time.
  Seconds(1.05f);
  EXPECT_EQ(TeleportCalls(), "tp:false:7:62");
}

TEST_F(SceneTest, AMonsterWithoutARowIsMadeWithDefaultsAndTheIdsLogged) {
  RoleObject* ro = AddMonster(71, 404, 1, 1);
  ASSERT_TRUE(ro);
  EXPECT_TRUE(HasError("404")) << (errors.empty() ? "" : errors.back());
  EXPECT_TRUE(HasError("71"));
  EXPECT_EQ(ro->Name, "");
  EXPECT_EQ(ro->Qmode, 0);
  // A role without a row reports table id 0, while an id not in the scene reports -1. The
  // requested 404 is not kept, so a search by 0 finds role 71 and a search by 404 gives 0.
  EXPECT_EQ(sm->GetNpcTabId(71), 0);
  EXPECT_EQ(sm->GetNpcTabId(72), -1);
  EXPECT_EQ(sm->GetNpcUserid(0), 71u);
  EXPECT_EQ(sm->GetNpcUserid(404), 0u);
}

TEST_F(SceneTest, ASummonTakesItsMastersQualitySurfaceOnlyWhenTheRowHasIt) {
  auto row = Row(20);
  // The quality indexes this list. Quality 1 picks pet/q1.txt; quality 2 is past the two entries,
  // so role 82 keeps its own surface and Qmode falls back to 0. Role 83 has master id 0, so it is
  // no pet and its quality 1 is ignored.
  row->SummonSurface = std::vector<std::string>{"pet/q0.txt", "pet/q1.txt"};
  sm->OnAddMonster(2, 81, 20, "pet/own.txt", 0, 9001, 1, 0, 0, 0, 0, 5, 1, false, 1, 1);
  sm->OnAddMonster(2, 82, 20, "pet/own.txt", 0, 9001, 2, 0, 0, 0, 0, 5, 1, false, 1, 1);
  sm->OnAddMonster(2, 83, 20, "pet/own.txt", 0, 0, 1, 0, 0, 0, 0, 5, 1, false, 1, 1);
  EXPECT_EQ(sm->GetRoleObject(81)->OriSurface, "pet/q1.txt");
  EXPECT_EQ(sm->GetRoleObject(81)->Qmode, 1);
  EXPECT_EQ(sm->GetRoleObject(82)->OriSurface, "pet/own.txt");
  EXPECT_EQ(sm->GetRoleObject(82)->Qmode, 0);
  EXPECT_EQ(sm->GetRoleObject(83)->Qmode, 0);
  EXPECT_TRUE(sm->IsPet(81));
  EXPECT_FALSE(sm->IsPet(83));
}

TEST_F(SceneTest, HideSettersAndQueriesFollowTheRegistries) {
  Row(10);
  RoleObject* ro = AddMonster(91, 10, 0, 0);
  struct Case {
    bool hide, isFriend;
    int32_t want;
  };
  // The friend flag matters only while hiding: 2 for a hidden friend, 3 for another hidden role, 1
  // for a shown one. The shown cases come last, so they also prove that hiding is undone.
  for (const Case c : {Case{true, true, 2}, Case{true, false, 3}, Case{false, true, 1}, Case{false, false, 1}}) {
    sm->OnRoleHide(91, c.hide, c.isFriend);
    EXPECT_EQ(ro->GetAlphaType(), c.want) << c.hide << c.isFriend;
  }
  sm->OnRoleHide(999, true, false);  // unknown ids do nothing
  EXPECT_EQ(sm->GetNpcTabId(91), 10);
  EXPECT_EQ(sm->GetNpcQuestType(999), -1);
  sm->SetMonsterTabShowName(10, true);
  EXPECT_TRUE(sm->IsTabIdShowName(10));
  sm->SetMonsterTabShowName(10, false);
  EXPECT_FALSE(sm->IsTabIdShowName(10));
  sm->SetMonsterName(91, "Wolf");
  EXPECT_EQ(ro->Name, "Wolf");
}

TEST_F(SceneTest, ScriptsSetAnNpcsQuestTypeThroughItsRegistryEntry) {
  // The flag is set before the add because the test needs a role with a name object, which it
  // asserts before using it.
  Row(10, "keeper")->ShowName = true;
  RoleObject* npc = AddMonster(92, 10, 0, 0, 0, ConstDefine::NpcType::Npc);
  AddPlayer(93, 930, 1, 1);
  ASSERT_TRUE(npc && npc->HeadNameObj);
  EXPECT_EQ(Lua("(function() local s = SceneManager.Instance s:SetNpcQuestType(92, 4) s:SetNpcQuestType(93, 5) "
                "s:SetNpcQuestType(999, 6) return s:GetNpcQuestType(92) .. ' ' .. s:GetNpcQuestType(93) end)()"),
            "4 -1");  // players and unknown ids are not in the monster registry
  EXPECT_EQ(sm->GetRoleObject(93)->NpcQuestType, 0);
  auto* marker = dynamic_cast<PendingRolePart*>(npc->HeadNameObj.get());
  ASSERT_TRUE(marker);
  // Scripts set three quest types, but only the one for role 92 may reach its marker.
  EXPECT_EQ(marker->Count("SetQuestState"), 1);
}

TEST_F(SceneTest, ScriptsSeeTheRegistriesAsTablesByUniqueId) {
  Row(10);
  AddMonster(92, 10, 0, 0);
  AddMonster(94, 10, 1, 1);
  AddPlayer(93, 930, 1, 1);
  // For each id the script prints whether allRole agrees with GetRoleObject, then whether the id
  // is among the monsters, then among the players.
  const std::string names = "(function() local s = SceneManager.Instance local out = {} "
                            "for _, id in ipairs({92, 93, 94}) do "
                            "out[#out + 1] = tostring(s.allRole[id] == s:GetRoleObject(id)) .. '/' .. "
                            "tostring(s.allMonsters[id] ~= nil) .. '/' .. tostring(s:GetAllPlayer()[id] ~= nil) end "
                            "return table.concat(out, ' ') end)()";
  EXPECT_EQ(Lua(names), "true/true/false true/false/true true/true/false");
  sm->OnRemoveMonster(92);
  EXPECT_EQ(Lua("(function() local n = 0 for id in pairs(SceneManager.Instance.allRole) do n = n + id end "
                "return tostring(n) .. ' ' .. tostring(SceneManager.Instance.allRole[92]) end)()"),
            "187 nil");  // 93 + 94: the removed monster is gone from the table
}

TEST_F(SceneTest, GatheringTurnsTheClickAndTheBodyEffectWithItsType) {
  Row(10);
  RoleObject* ro = AddMonster(95, 10, 0, 0);
  sm->SetMonsterCanGather(95, 0);
  EXPECT_FALSE(ro->CanClick);
  EXPECT_FALSE(ro->showEffect);
  // This setter goes by table id 10 and so reaches role 95 without naming it.
  sm->SetMonsterTabCanGather(10, 1);
  EXPECT_TRUE(ro->CanClick);  // the row lets it be selected
  EXPECT_TRUE(ro->showEffect);
  ro->CanSelect = false;
  // A nonzero type made the role clickable before; with CanSelect cleared by hand it no longer
  // does.
  sm->OnClickDeadBodyChange(95, 2);
  EXPECT_FALSE(ro->CanClick);
}
