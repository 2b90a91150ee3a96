/*
 * Checks a role from creation through ticks, death and revival to its return to the pool, and its
 * use from Lua. The tests make roles with the RoleObject factories or the Monster helper, drive
 * them with Step or Tick, and read their fields and the calls recorded by the parts attached to
 * them. Tests with scripts set the text source and folder list before adding the LuaManager. Ports
 * that are given a local object are pointed elsewhere before the test ends, as they would
 * otherwise keep a dangling pointer.
 */
#include <gtest/gtest.h>

#include "net/NetWorkManager.h"
#include "tools/walkmap_gen/WalkMapWriter.h"
#include "walkmap/BattleMapSupport.h"
#include "walkmap/MainPlayerFindPathController.h"

#include "animation/AnimationController.h"
#include "animation/AnimationControllerMonster.h"

#include "RoleTestWorld.h"
#include "core/LuaManager.h"
#include "engine/physics/Collider.h"

using engine::Vector3;
using L = BaseObject::LoadingType;
using namespace roletest;

namespace {

class RoleObjectTest : public RoleWorld {};

// A presentation whose look-target query fails.
struct BrokenCamera : FakePresentation {
  // The thrown text is what the failure test searches for in the error log.
  RoleObject* LookTarget() override { throw std::runtime_error("camera rig lost its target"); }
};

}  // namespace

TEST_F(RoleObjectTest, TheMainPlayerHasItsControllerNoClickBoxAndTicksInItsFirstStep) {
  RoleObject* ro = RoleObject::CreatePlayer("hero.txt", 0, nullptr, true);
  ASSERT_TRUE(ro);
  EXPECT_EQ(PartOf(ro->MainPlayerController.get())->Kind, "MainPlayerController");
  // Players animate through their table-driven state machine.
  EXPECT_TRUE(dynamic_cast<AnimationController*>(ro->AnimationController.get()));
  EXPECT_FALSE(ro->BoxCollider);
  ASSERT_TRUE(ro->HeadNameObj);
  EXPECT_EQ(ro->HeadNameObj->gameObject()->name(), "HeadName");
  EXPECT_EQ(ro->HeadNameObj->transform()->parent(), ro->transform());
  EXPECT_TRUE(ro->IsMainPlayer && ro->IsPlayer && ro->IsImportant && ro->IsLoadNow && ro->ChangeMainPlayerMaterial);
  EXPECT_EQ(ro->GetTabId(), 0);
  EXPECT_EQ(ro->IsLoading, L::Create);  // nothing loads before the first tick
  // One step has to be enough for the main player: its visibility tick runs, sets the show flags
  // and starts loading the surface. The load need not be finished, so the check below only asks
  // that the state has left Create.
  Step();
  EXPECT_EQ(ro->VisibilityTicks(), 1);
  EXPECT_TRUE(ro->ShowRole && ro->ShowName && ro->IsInScreen);
  EXPECT_EQ(ro->lastSurface, "hero.txt");
  EXPECT_NE(ro->IsLoading, L::Create);
  EXPECT_EQ(CallsOf(ro->HeadNameObj.get()).back(), "SetRangeVisible(true)");
}

TEST_F(RoleObjectTest, OtherPlayersGetAClickBoxAndAFirstTickWithinHalfASecond) {
  scene.lowModel = true;
  const float now = engine::Time::time();
  RoleObject* ro = RoleObject::CreatePlayer("hero.txt", 0, std::make_shared<const std::vector<std::string>>(), false);
  EXPECT_EQ(PartOf(ro->PlayerController.get())->Kind, "PlayerController");
  ASSERT_TRUE(ro->BoxCollider);
  EXPECT_EQ(ro->BoxCollider->gameObject()->name(), "collider");
  EXPECT_EQ(ro->BoxCollider->gameObject()->layer(), ConstDefine::Layer::Player);
  // The first tick may fall anywhere in the half second after creation, so the test checks a range
  // and not an exact time.
  EXPECT_GE(ro->nextUpdateTime, now);
  EXPECT_LE(ro->nextUpdateTime, now + 0.5f);
  EXPECT_TRUE(ro->IsLowModel && ro->IsLoadNow && !ro->IsCountLimitResObj);  // the scene asks for low models
}

TEST_F(RoleObjectTest, MonsterRowsDecideTheHeadDisplayAndSelection) {
  // Without a monster row there is no head display, yet the monster can be selected and counts as
  // a fighter. The row made with both flags off, below, takes the selection away as well.
  RoleObject* bare = Monster(Vector3(0, 0, 5));
  EXPECT_FALSE(bare->HeadNameObj);
  EXPECT_TRUE(bare->CanSelect);
  EXPECT_TRUE(bare->IsFighter);
  EXPECT_TRUE(dynamic_cast<AnimationControllerMonster*>(bare->AnimationController.get()));

  RoleObject* silent = Monster(Vector3(0, 0, 5), Row(false, false));
  EXPECT_FALSE(silent->HeadNameObj);
  EXPECT_FALSE(silent->ShowHeadName);
  EXPECT_FALSE(silent->CanSelect);
  EXPECT_EQ(silent->GetTabId(), 7);
  silent->UserId = 9;
  scene.selected = 9;  // selected, so its name would show, but it has none
  Tick();
  EXPECT_TRUE(silent->ShowName);
  EXPECT_FALSE(silent->IsShowName());

  // The row is the permissive one here, so it is the Npc type that makes this role no fighter.
  RoleObject* named = Monster(Vector3(0, 0, 5), Row(true, true), ConstDefine::NpcType::Npc);
  EXPECT_TRUE(named->HeadNameObj);
  EXPECT_FALSE(named->IsFighter);
}

TEST_F(RoleObjectTest, TheQuestTypeIsKeptAndOnlyAHeadDisplayRedrawsItsMarker) {
  RoleObject* bare = Monster(Vector3(0, 0, 5), nullptr, ConstDefine::NpcType::Npc);
  RoleObject* named = Monster(Vector3(0, 0, 5), Row(true, true), ConstDefine::NpcType::Npc);
  ASSERT_FALSE(bare->HeadNameObj);
  ASSERT_TRUE(named->HeadNameObj);
  bare->SetNpcQuestType(3);
  EXPECT_EQ(bare->NpcQuestType, 3);
  // Creation already records calls on the head display, so only the growth from here on counts:
  // two quest types set, two redraws. Setting 0 redraws too, since an old marker has to go.
  const std::size_t before = CallsOf(named->HeadNameObj.get()).size();
  named->SetNpcQuestType(2);
  named->SetNpcQuestType(0);
  EXPECT_EQ(named->NpcQuestType, 0);
  const auto calls = CallsOf(named->HeadNameObj.get());
  ASSERT_EQ(calls.size(), before + 2);
  EXPECT_EQ(calls.back(), "SetQuestState");
}

TEST_F(RoleObjectTest, ADisplayModelLoadsAtOnceAndSkipsTheVisibilityTick) {
  int finished = 0;
  RoleObject* ro = RoleObject::Create3DShowPlayer(
      "hero.txt", nullptr, BaseObject::OnObjectLoadFinish([&](engine::GameObject*) { ++finished; }));
  EXPECT_FALSE(ro->HeadNameObj);
  EXPECT_FALSE(ro->BoxCollider);
  EXPECT_TRUE(ro->IsShowModel && ro->ShowRole && ro->IsInScreen);
  // Runs well past the load, so that a second call of the finish callback would show up in the
  // count.
  Step(30);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(ro->VisibilityTicks(), 0);
  EXPECT_EQ(pool->RolePool.size(), RoleObjectPool::kRoleCount);  // not from the pool
}

TEST_F(RoleObjectTest, AliveTypesOutsideOneToThreeOnlyClearTheBattleFlag) {
  RoleObject* ro = Monster(Vector3(0, 0, 5), Row(true, true));
  const std::size_t headCalls = CallsOf(ro->HeadNameObj.get()).size();
  for (int32_t type : {0, 4}) {
    // Raised again in each round, because the round before has cleared it.
    ro->InBattleWithMainPlayer = true;
    ro->SetAliveType(type);
    EXPECT_FALSE(ro->InBattleWithMainPlayer) << type;
    EXPECT_FALSE(ro->Dead || ro->Disappear) << type;
    EXPECT_EQ(CallsOf(ro->HeadNameObj.get()).size(), headCalls) << type;
  }
}

TEST_F(RoleObjectTest, DeathReachesLuaOnceAfterTheDeathAnimationStarted) {
  coretest::FakeResources lua;
  // Lua notes whether the watched role already plays its death clip when it hears of the death.
  lua.texts["ulua/lua/Main.bytes"] =
      "deaths = {} function Watch(r) watched = r end "
      "function OnRoleObjectDead(id) deaths[#deaths + 1] = id dying = watched:IsPlaying('die') end function Main() end";
  CorePorts::SetTextSource(&lua);
  CorePorts::SetFolderList(&lua);
  LuaManager* host = engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
  // Reads the length of the Lua table anew at each call, so the same lambda serves before and
  // after further state changes.
  auto deaths = [host] { return static_cast<int>(host->luaState->DoString("return #deaths")[0].ToInt64()); };
  config.roles["dier.txt"] = Description(
      Columns({"hero", "hero_bone.prefab", "root", "normalstand|die", "ns.clip|ns.clip", "body.txt|head.txt"}));

  RoleObject* ro = Monster(Vector3(0, 0, 5), Row(true, true));
  // The description with the "die" clip must be loaded before the role dies; otherwise the script
  // could not find that clip playing when it hears of the death.
  ro->LoadSurface("dier.txt");
  Step();
  ASSERT_EQ(ro->IsLoading, L::Finish);
  // Has to come before the death: OnRoleObjectDead calls a method on the watched role, which would
  // be a Lua error while it is nil.
  host->CallFunction("Watch", ro);
  ro->UserId = 4711;
  // Type 2 is dead but still present: Dead is set, Disappear is not, and the head display is told
  // to hide.
  ro->SetAliveType(2);
  EXPECT_TRUE(ro->Dead);
  EXPECT_FALSE(ro->Disappear);
  EXPECT_TRUE(host->luaState->DoString("return dying")[0].ToBool());
  EXPECT_EQ(deaths(), 1);
  EXPECT_EQ(host->luaState->DoString("return deaths[1]")[0].ToInt64(), 4711);
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).StopCastBuff, 1);
  EXPECT_EQ(CallsOf(ro->HeadNameObj.get()).back(), "SetHideVisible(true)");

  // Type 3 adds Disappear to a role that is already dead. The death count stays at 1, so Lua is
  // not told a second time, and the click box is switched off.
  ro->SetAliveType(3);
  EXPECT_TRUE(ro->Dead && ro->Disappear);
  EXPECT_EQ(deaths(), 1);
  EXPECT_FALSE(ro->BoxCollider->enabled());
  const auto calls = CallsOf(ro->HeadNameObj.get());
  // The last three calls belong to this change; the first and the last of them are checked, the
  // middle one is left open.
  EXPECT_EQ(calls[calls.size() - 3], "SetHideVisible(false)");
  EXPECT_EQ(calls.back(), "SetShowGatherFlag(0)");

  ro->SetAliveType(1);
  EXPECT_FALSE(ro->Dead || ro->Disappear);
  // Alive again: the controller runs and stands.
  auto* controller = dynamic_cast<AnimationControllerMonster*>(ro->AnimationController.get());
  ASSERT_TRUE(controller);
  EXPECT_TRUE(controller->enabled());
  EXPECT_STREQ(controller->CurrentState()->Name(), "NormalStand");
  EXPECT_TRUE(ro->BoxCollider->enabled());  // clickable again as it may be selected
  CorePorts::SetTextSource(nullptr);
  CorePorts::SetFolderList(nullptr);
}

TEST_F(RoleObjectTest, TheMainPlayerStopsMovingWhenItDies) {
  RoleObject* ro = RoleObject::CreatePlayer("hero.txt", 0, nullptr, true);
  // Creating the main player is what fills Instance, so it can only be read after CreatePlayer.
  MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  ASSERT_NE(paths, nullptr) << "the main player carries the auto-move";
  EXPECT_EQ(paths->roleObject.get(), ro);
  // Gives the auto-move a target before the death, so that the None state below is not merely the
  // state of a controller nobody has used.
  paths->ClickGround(Vector3(10, 0, 10));
  ro->isHorseFly = true;
  ro->OnDead();
  EXPECT_EQ(paths->state(), MainPlayerFindPathController::FindPathType::None);
  // The order matters here: the controller hears that it cannot move before it hears of the death.
  EXPECT_EQ(CallsOf(ro->MainPlayerController.get()), (std::vector<std::string>{"OnCannotMove", "OnDead"}));
  EXPECT_TRUE(ro->IsDrop);  // a flyer falls
}

TEST_F(RoleObjectTest, BodyMetricsFollowHorseVehicleOrOwnDescriptionWithDefaults) {
  RoleObject* ro = Monster(Vector3(0, 0, 5));
  // With no description the metrics fall back to fixed defaults, which differ per metric: width
  // 0.5, but radius and height 0.7.
  ro->RoleTab.reset();
  EXPECT_EQ(ro->BodySize(), Vector3(1, 1, 1));
  EXPECT_FLOAT_EQ(ro->BodyWidth(), 0.5f);
  EXPECT_FLOAT_EQ(ro->BodyRadius(), 0.7f);
  EXPECT_FLOAT_EQ(ro->BodyHeight(), 0.7f);

  ro->IsRideHorse = true;  // its horse object is missing
  EXPECT_FLOAT_EQ(ro->BodyWidth(), 0.8f);
  EXPECT_FLOAT_EQ(ro->BodyRadius(), 1.5f);
  auto* horse = engine::GameObject::Create("horse")->AddComponent<BaseObject>();
  horse->RoleTab = Description("horse");
  // Three different sides make a swapped axis visible. The height has to be the y value 3, where a
  // scaled one would be 6.
  horse->RoleTab->BodyRadius = Vector3(2, 3, 4);
  ro->Horse = horse;
  ro->HorseScale = 2;
  EXPECT_FLOAT_EQ(ro->BodyWidth(), 2);
  EXPECT_FLOAT_EQ(ro->BodyRadius(), 4);
  EXPECT_FLOAT_EQ(ro->BodyHeight(), 3);  // the horse scale only widens and lengthens

  // Riding is switched off so that the vehicle is measured, although the horse is still set. The
  // radius of 4 equals the horse's, so it is the width, now 4 instead of 2, that shows the change
  // of source.
  ro->IsRideHorse = false;
  RoleObject* bus = Monster(Vector3(0, 0, 5));
  bus->RoleTab.reset();
  ro->CurBusState = RoleObject::BusState::Sit;
  ro->BusRole = bus;
  EXPECT_FLOAT_EQ(ro->BodyRadius(), 4);
  EXPECT_FLOAT_EQ(ro->BodyWidth(), 4);
  // A seated role takes its speed from the vehicle and not from its own RoleSpeed.
  bus->RoleSpeed = 9;
  EXPECT_FLOAT_EQ(ro->MoveSpeed(), 9);
}

TEST_F(RoleObjectTest, AReusedRoleStartsAsANewOneAndLosesItsFireTrail) {
  RoleObject* ro = RoleObject::CreatePlayer("hero.txt", 0, nullptr, true);
  // From here on the fields get values unlike those of a new role, so that anything the clean-up
  // forgets shows after reuse. A field added to the role that must not survive reuse belongs in
  // this list and in the checks below.
  ro->MilitaryRank = "Colonel";
  ro->Name = "first";
  ro->set_ForceFreedomDrop(true);
  ro->teleportAction = 3;
  ro->teleportTarget = Monster(Vector3(0, 0, 5));
  ro->set_DropStartTime(12);
  ro->set_LandHorseFlyJump(true);
  ro->set_LandHorseFlyDown(true);
  ro->m_bLandHorseUpFlyState = true;
  ro->OnFootLandHorseStep += [](bool) {};
  // Switching the effect on creates the trail part and subscribes it to the fire step event, which
  // is why the count becomes 1 without a handler being added here.
  ro->SetFireEffect(true, "Effect/fire.prefab");
  ASSERT_EQ(ro->OnFootFireStep.Count(), 1u);
  engine::Ref<engine::Component> trail(ro->gameObject()->GetComponent<PendingRolePart>());
  // The role carries several PendingRolePart components, so GetComponent alone may return another
  // one; the loop picks the trail by its Kind.
  for (PendingRolePart* p : ro->gameObject()->GetComponents<PendingRolePart>())
    if (p->Kind == "CFootFireEffect") trail = p;
  ASSERT_EQ(PartOf(trail.get())->Calls, (std::vector<std::string>{"Create(Effect/fire.prefab)"}));
  ro->OnFootFireStep(true);
  EXPECT_EQ(PartOf(trail.get())->Calls.back(), "OnAddStep(true)");

  pool->DeleteRole(ro);
  // The reference turns false once its component is destroyed, so it can be tested after the
  // deletion where a raw pointer could not.
  EXPECT_FALSE(trail);  // the clean-up removes the fire trail
  EXPECT_EQ(ro->OnFootFireStep.Count(), 0u);
  RoleObject* again = dynamic_cast<RoleObject*>(pool->GetRole());
  // The pool must hand out the very same object, or the checks below would look at a role that was
  // never used.
  ASSERT_EQ(again, ro);
  EXPECT_TRUE(again->MilitaryRank.empty());
  EXPECT_TRUE(again->Name.empty());
  EXPECT_FALSE(again->ForceFreedomDrop());
  EXPECT_EQ(again->teleportAction, 0);
  EXPECT_FALSE(again->teleportTarget);
  EXPECT_EQ(again->DropStartTime(), 0);
  EXPECT_FALSE(again->LandHorseFlyJump() || again->LandHorseFlyDown() || again->m_bLandHorseUpFlyState);
  EXPECT_EQ(again->OnFootLandHorseStep.Count(), 0u);
  EXPECT_FALSE(again->IsMainPlayer);
  EXPECT_FALSE(again->MainPlayerController);
  EXPECT_FALSE(again->HeadNameObj);
  EXPECT_TRUE(again->ActionPlayer);  // made again by the creation step
  EXPECT_EQ(again->RootTransform->childCount(), 0);
}

TEST_F(RoleObjectTest, AFailingStepIsLoggedWithItsTextAndSkipsOnlyTheRestOfThatRolesStep) {
  BrokenCamera broken;
  RolesPorts::SetCamera(&broken);
  RoleObject* ro = Monster(Vector3(0, 0, 5));
  ro->SetHideType(3);
  // Forty steps are more than the thirty that complete the fade below, so AllHide staying false is
  // not a matter of too little time.
  Step(40);
  // The working camera is put back before the checks, because the second run needs it and broken
  // is a local object.
  RolesPorts::SetCamera(&presentation);
  bool logged = false;
  // Other errors may be in the log as well, so every entry is searched for the text, not just the
  // last one.
  for (const std::string& text : LogManager::ErrorData()) logged = logged || text.find("camera rig lost its target") != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_FALSE(ro->AllHide);  // the fade after the failing tick never ran
  Step(30);
  EXPECT_TRUE(ro->AllHide);
}

TEST_F(RoleObjectTest, TheCleanUpLeavesTheSharedSelectionMarkerAliveDetachedAndInactive) {
  struct Selecting : IMainPlayerRole {
    engine::GameObject* marker = nullptr;
    uint32_t target = 0;
    // Hands out the marker only for the selected id, so the role is matched through its UserId, 31
    // on both sides.
    engine::GameObject* SelectionMarkerOn(uint32_t id) override { return id == target ? marker : nullptr; }
  } control;
  RolesPorts::SetMainPlayer(&control);
  RoleObject* ro = RoleObject::CreatePlayer("hero.txt", 0, nullptr, true);
  ro->UserId = 31;
  control.target = 31;
  control.marker = engine::GameObject::Create("select_marker");
  // As a child of the role the marker would be destroyed along with it, unless the clean-up takes
  // it off first.
  control.marker->transform()->SetParent(ro->transform(), false);
  engine::Ref<engine::GameObject> marker(control.marker);
  engine::Object::DestroyImmediate(ro->gameObject());
  ASSERT_TRUE(marker);
  EXPECT_FALSE(marker->transform()->parent());
  EXPECT_FALSE(marker->activeSelf());
  RolesPorts::SetMainPlayer(nullptr);
}

TEST_F(RoleObjectTest, ScriptsFindATransformByNameOnARoleAndOnTheClass) {
  coretest::FakeResources lua;
  lua.texts["ulua/lua/Main.bytes"] = "function Main() end";
  CorePorts::SetTextSource(&lua);
  CorePorts::SetFolderList(&lua);
  LuaManager* host = engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
  engine::GameObject* bones = engine::GameObject::Create("bones");
  engine::GameObject* chest = engine::GameObject::Create("chest");
  // Builds bones > hips > chest. The chest is a grandchild of the search root, so looking only at
  // direct children would not find it.
  chest->transform()->SetParent(engine::GameObject::Create("hips")->transform(), false);
  chest->transform()->parent()->SetParent(bones->transform(), false);
  host->luaState->DoString("me = RoleObject.CreatePlayer('hero.txt', 0, {}, true)");
  // Tries the call on a role, the call on the class without a role, and a name that does not
  // exist, which gives nil and so a null object.
  lua::Results r = host->luaState->DoString(R"(
    local bones = GameObject.Find('bones').transform
    return me:FindTrans('chest', bones), BaseObject.FindTrans('chest', bones), me:FindTrans('neck', bones)
  )");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].ToObject(), chest->transform());
  EXPECT_EQ(r[1].ToObject(), chest->transform());
  EXPECT_EQ(r[2].ToObject(), nullptr);
  CorePorts::SetTextSource(nullptr);
  CorePorts::SetFolderList(nullptr);
}

TEST_F(RoleObjectTest, ScriptsCreateRolesAndReachEveryKindOfMemberByName) {
  coretest::FakeResources lua;
  lua.texts["ulua/lua/Main.bytes"] = "function Main() end";
  CorePorts::SetTextSource(&lua);
  CorePorts::SetFolderList(&lua);
  LuaManager* host = engine::GameObject::Create("GameStart")->AddComponent<LuaManager>();
  // The returned values are checked by position below, so a value added to the return line shifts
  // the indices after it. The colour id 1 comes back both from AddColor and from colorStack[1], as
  // Lua counts from 1, and HeadNameShowDis is the first argument of SetModelShowDis, 30.
  lua::Results r = host->luaState->DoString(R"(
    local me = RoleObject.CreatePlayer("hero.txt", 0, {}, true)
    me.UserId = 5
    me.MilitaryRank = "Major"
    me.RelationVal = RoleObject.Relation.Enemy
    me.ForceFreedomDrop = true
    me:SetModelShowDis(30, 20)
    local tint = me:AddColor(Vector3.New(1, 0, 0))
    local row = MonsterTab.New()
    row.ShowName = true
    row.TabId = 44
    row.Equips = {"a.txt", "b.txt"}
    local m = RoleObject.CreateMonster("hero.txt", {}, 0, row, ConstDefine.NpcType.Npc, 1, 1)
    return me.IsMainPlayer, me.EnemyCamp, tint, me.colorStack[1].id, m:GetTabId(), m.NpcType,
           m.HeadNameObj ~= nil, me.BodySize.x, #m.monsterTab.Equips, me.HeadNameShowDis
  )");
  ASSERT_EQ(r.size(), 10u);
  EXPECT_TRUE(r[0].ToBool());
  EXPECT_TRUE(r[1].ToBool());
  EXPECT_EQ(r[2].ToInt64(), 1);
  EXPECT_EQ(r[3].ToInt64(), 1);
  EXPECT_EQ(r[4].ToInt64(), 44);
  EXPECT_EQ(r[5].ToInt64(), 1);
  EXPECT_TRUE(r[6].ToBool());
  EXPECT_FLOAT_EQ(static_cast<float>(r[7].ToDouble()), 1);
  EXPECT_EQ(r[8].ToInt64(), 2);
  EXPECT_FLOAT_EQ(static_cast<float>(r[9].ToDouble()), 30);
  // The script's me is a local, so the role is fetched from the first pool slot to check that the
  // values written in Lua arrived on the C++ side.
  auto* me = dynamic_cast<RoleObject*>(pool->RolePool[0].role.get());
  ASSERT_TRUE(me);
  EXPECT_EQ(me->MilitaryRank, "Major");
  EXPECT_TRUE(me->ForceFreedomDrop());
  CorePorts::SetTextSource(nullptr);
  CorePorts::SetFolderList(nullptr);
}

TEST_F(RoleObjectTest, TheMainPlayersAutoMoveWalksItAlongAPath) {
  // One rectangle covers the whole 60 by 40 map, so nothing blocks the way. Neighbours are linked
  // and cells filled before the bytes are taken, and the map is loaded before a path is asked for.
  walkgen::WalkMapWriter w(60, 40);
  w.AddRect(0, 0, 60, 40);
  w.LinkNeighbours();
  w.FillCells();
  ASSERT_TRUE(BattleMapSupport::Instance()->CurSceneData->LoadData(w.Bytes()));
  RoleObject* ro = RoleObject::CreatePlayer("hero.txt", 0, nullptr, true);
  ro->transform()->set_position(Vector3(5, 0, 5));
  MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  ASSERT_NE(paths, nullptr);
  // The y of the 2D target is the world z: from (5, 5) to (5, 15) the role walks straight along z.
  EXPECT_GT(paths->FindPath(engine::Vector2(5, 15), false), 0);
  for (int n = 0; n < 10; ++n) {
    // Set again before every step, so the loop does not rely on the limit keeping its value from
    // one step to the next.
    NetWorkManager::Instance()->ServerDeltaTimeLimit = 0.02f;
    Step();
  }
  // Ten steps need not reach the target; 0.1 beyond the starting z of 5 is enough to show real
  // movement and not rounding.
  EXPECT_GT(ro->transform()->position().z, 5.1f);
}
