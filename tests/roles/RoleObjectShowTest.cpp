/*
 * Exercises how a role decides whether its name and its model show, and what hangs on that:
 * loading and releasing the model, posing, fading, tints, the click box, layers, the head anchor
 * and the body effect. A test places a role, sets flags on it or on the fake scene, presentation
 * and descriptions, then lets time run with Tick or Step and reads the role's state and the
 * recorded calls. Tests about a loaded model either give it show distances and tick, or call
 * LoadNow and skip the distance decision.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RoleTestWorld.h"
#include "animation/AnimationControllerBase.h"
#include "animation/AnimationEx.h"
#include "core/TransformConfig.h"
#include "engine/physics/Collider.h"
#include "roles/ModelObject.h"

using engine::Vector3;
using L = BaseObject::LoadingType;
using namespace roletest;

namespace {

class RoleObjectShowTest : public RoleWorld {
 protected:
  // Needs a loaded model, since it reads the material of the first skinned renderer.
  engine::Color ColorOf(RoleObject* ro) { return ro->AllSkinMeshRender.at(0)->getMaterial()->GetColor("_Color"); }
};

}  // namespace

TEST_F(RoleObjectShowTest, WithoutShowDistancesOnlyTheSelectedRoleIsShownWithItsName) {
  RoleObject* ro = Monster(Vector3(0, 0, 5), Row(true, true));
  ro->UserId = 12;
  Tick();
  Tick();
  EXPECT_FALSE(ro->ShowRole || ro->ShowName);
  EXPECT_EQ(res.requested["hero_bone.prefab"], 0);  // never loaded
  // Selection works by UserId. The role is only 5 units away, yet nothing showed until now,
  // because without SetModelShowDis closeness alone does not count.
  scene.selected = 12;
  Tick();
  EXPECT_TRUE(ro->ShowRole && ro->ShowName && ro->IsShowName());
  EXPECT_EQ(ro->IsLoading, L::Finish);
  EXPECT_EQ(CallsOf(ro->HeadNameObj.get()).back(), "SetRangeVisible(true)");

  // Out of range again: the model goes and the name range switches off.
  scene.selected = 0;
  Tick();
  EXPECT_FALSE(ro->ShowRole);
  EXPECT_TRUE(ro->lastSurface.empty());
  EXPECT_FALSE(ro->BoneRootTransform);
  // Hiding must give the prefab back as well as drop the bones, otherwise each trip out of range
  // would leave one more load held.
  EXPECT_EQ(res.Net("hero_bone.prefab"), 0);
  EXPECT_EQ(CallsOf(ro->HeadNameObj.get()).back(), "SetRangeVisible(false)");
  EXPECT_TRUE(ro->AnimController()->LoadFinishFirstAnim);  // the next model starts its first clip at once
}

TEST_F(RoleObjectShowTest, ShowDistancesSeparateTheNameFromTheModel) {
  RoleObject* ro = Monster(Vector3(0, 0, 25), Row(true, true));
  // The first distance is the name's and the second the model's: at 25 units the role is inside 30
  // but outside 20, so only the name shows.
  ro->SetModelShowDis(30, 20);
  Tick();
  EXPECT_TRUE(ro->ShowName);
  EXPECT_FALSE(ro->ShowRole);
  // The sort distance is squared: 25 × 25 = 625.
  EXPECT_FLOAT_EQ(ro->LoadSortDistance, 625);
  // The reference point is the camera's look target when it has one.
  RoleObject* target = Monster(Vector3(0, 0, 10));
  presentation.target = target;
  Tick();
  // Measured from the target at z = 10 the role is 15 away, inside both distances, and 15 × 15
  // gives the 225 below.
  EXPECT_TRUE(ro->ShowRole && ro->ShowName);
  EXPECT_FLOAT_EQ(ro->LoadSortDistance, 225);
  // The scripts' show switch wins.
  ro->SetShowHide(false);
  // The role still stands 15 units from the target, so only the switch can hide it here.
  Tick();
  EXPECT_FALSE(ro->ShowRole || ro->ShowName);
}

TEST_F(RoleObjectShowTest, TheScreenTestKeepsPointsUpToFiveUnitsBehindTheCamera) {
  struct Case {
    float behind;
    bool inScreen;
  };
  for (const Case c : {Case{4, true}, Case{5, false}, Case{-10, true}}) {
    // Lowering the feet by 0.35 puts the test point level with the camera, so depth alone decides.
    // A positive value lies behind the camera, so -10 is ten units in front. Exactly 5 is already
    // out: the limit itself is excluded.
    RoleObject* ro = Monster(Vector3(0, -0.35f, -c.behind));  // its test point 0.35 above its feet
    Tick();
    EXPECT_EQ(ro->IsInScreen, c.inScreen) << c.behind;
    pool->DeleteRole(ro);
  }
  // Far to the side: out of the projected range.
  RoleObject* side = Monster(Vector3(30, 0, 5));
  // 30 to the side at a depth of 5 is about 80 degrees off the view axis, so this role fails on
  // the sideways range although it is in front.
  Tick();
  EXPECT_FALSE(side->IsInScreen);
}

TEST_F(RoleObjectShowTest, ABossIsInScreenAndShownBehindTheCameraAtAnyDistance) {
  config.roles["boss.txt"] = Description(Columns({"boss", "hero_bone.prefab", "root", "", "", "body.txt"}));
  config.roles["boss.txt"]->IsBoss = true;
  RoleObject* boss = RoleObject::CreateMonster("boss.txt", std::nullopt, 0, nullptr, ConstDefine::NpcType::Monster, 1, 1);
  // 500 units behind the camera, with no show distances and no selection: every ordinary reason to
  // show the role is ruled out, which leaves the description's IsBoss.
  boss->transform()->set_position(Vector3(0, 0, -500));
  // The flag sits on the description, so the role must hold it before the tick that decides
  // visibility.
  boss->RoleTab = config.roles["boss.txt"];
  Tick();
  EXPECT_TRUE(boss->IsInScreen && boss->ShowRole && boss->ShowName);
  EXPECT_EQ(boss->IsLoading, L::Finish);
  ASSERT_TRUE(boss->AnimationPlayer());
  EXPECT_TRUE(boss->AnimationPlayer()->IsRenderUpdate);
}

TEST_F(RoleObjectShowTest, MovieAndBattleFlagsForceRolesIntoView) {
  RoleObject* npc = Monster(Vector3(0, 0, 500), nullptr, ConstDefine::NpcType::Npc);
  RoleObject* object = Monster(Vector3(0, 0, 500), nullptr, ConstDefine::NpcType::Object);
  RoleObject* mvp = Monster(Vector3(0, 0, 500));
  mvp->IsBattleMVP = true;
  // The flag is static and reached by reference, so setting it affects all roles at once. At 500
  // units without show distances it brings in the Npc but not the Object.
  RoleObject::MovieForceShowNpc() = true;
  Tick();
  EXPECT_TRUE(npc->ShowRole);
  EXPECT_FALSE(object->ShowRole);
  EXPECT_TRUE(mvp->ShowRole);
  // Deleting a role first gives the pool something to hand out again, so the next GetRole is a
  // reuse.
  pool->DeleteRole(object);
  pool->GetRole();  // every reuse clears the movie flag
  EXPECT_FALSE(RoleObject::MovieForceShowNpc());
}

TEST_F(RoleObjectShowTest, OffScreenRolesStopPosingAndLowQualityHalvesOthersClipRate) {
  RoleObject* ro = Monster(Vector3(0, 0, 5));
  ro->SetModelShowDis(100, 100);
  presentation.lowQuality = true;
  Tick();
  ASSERT_EQ(ro->IsLoading, L::Finish);
  Tick();
  ASSERT_TRUE(ro->AnimationPlayer());
  EXPECT_TRUE(ro->AnimationPlayer()->IsRenderUpdate);
  // An UpdateFrame of 2 is the halved clip rate that low quality gives to roles other than the
  // player's own.
  EXPECT_EQ(ro->AnimationPlayer()->UpdateFrame, 2);
  // 50 behind the camera is past the five-unit allowance but within the show distance of 100, so
  // the model stays loaded and just its posing stops.
  ro->transform()->set_position(Vector3(0, 0, -50));
  Tick();
  EXPECT_FALSE(ro->IsInScreen);
  EXPECT_TRUE(ro->ShowRole);
  EXPECT_FALSE(ro->AnimationPlayer()->IsRenderUpdate);
}

TEST_F(RoleObjectShowTest, ManyRolesMadeInOneFrameSpreadTheirTicks) {
  std::vector<RoleObject*> roles;
  for (int i = 0; i < 500; ++i) roles.push_back(Monster(Vector3(float(i % 40), 0, 5)));
  std::vector<int64_t> perFrame;
  int64_t before = 0;
  for (int frame = 0; frame < 26; ++frame) {
    // A step is 1/50 s, so the 26 frames cover 0.52 s, just over the half second in which each
    // role is due once. VisibilityTicks is a running count, so the previous total is subtracted to
    // get one frame's share.
    Step();
    int64_t total = 0;
    for (RoleObject* ro : roles) total += ro->VisibilityTicks();
    perFrame.push_back(total - before);
    before = total;
  }
  EXPECT_EQ(before, 500);  // each ticked once in the first half second
  // An even spread is about 500 / 25 = 20 roles a frame. The bound of 60 allows for uneven
  // spreading but fails if the roles tick in one lump.
  EXPECT_LT(*std::max_element(perFrame.begin(), perFrame.end()), 60);
}

TEST_F(RoleObjectShowTest, WithoutCameraOrSceneManagerTheTickWaits) {
  RoleObject* ro = Monster(Vector3(0, 0, 5));
  scene.exists = false;
  Tick();
  EXPECT_EQ(ro->VisibilityTicks(), 0);
  scene.exists = true;
  // A camera whose object is inactive counts as no camera, and the tick is not counted as done.
  camera->gameObject()->SetActive(false);
  Tick();
  EXPECT_EQ(ro->VisibilityTicks(), 0);
  camera->gameObject()->SetActive(true);
  Step();
  EXPECT_EQ(ro->VisibilityTicks(), 1);  // retried at the next frame
}

TEST_F(RoleObjectShowTest, ATransformationLoadsItsSurfaceAndAMissingRowReleasesTheModel) {
  auto table = std::make_shared<TransformConfig>();
  // Row 5 lists two surfaces split by "|". Qmode 1 picks the second, counting from zero, so
  // "boss.txt" is loaded and the role's own "other.txt" is not.
  table->LoadConfig("ID\tsurface\tscale\r\n5\thero.txt|boss.txt\t2\r\n");
  TransformConfig::Instance = table;
  config.roles["boss.txt"] = Description(Columns({"boss", "hero_bone.prefab", "root", "", "", "body.txt"}));
  RoleObject* ro = RoleObject::CreatePlayer("other.txt", 5, nullptr, false);
  ro->Qmode = 1;
  ro->UserId = 3;
  scene.selected = 3;
  Tick();
  EXPECT_EQ(ro->lastSurface, "boss.txt");
  EXPECT_FLOAT_EQ(ro->transformScale, 2);
  EXPECT_TRUE(ro->ShowBeginAction);
  // No row has id 6. The role drops the old surface and does not fall back to the one it was
  // created with.
  ro->TransformId = 6;
  Tick();
  EXPECT_TRUE(ro->lastSurface.empty());
  // The table is global, so it is dropped before another test can see it.
  TransformConfig::Instance.reset();
}

TEST_F(RoleObjectShowTest, HideTypeThreeStopsAtOnceAndHidesModelAndBoxAfterTheFade) {
  RoleObject* ro = Monster(Vector3(0, 0, 5), Row(true, true));
  ro->SetModelShowDis(100, 100);
  ro->SetCanClickState(true);
  Tick();
  ASSERT_EQ(ro->IsLoading, L::Finish);
  ASSERT_TRUE(ro->BoxCollider->enabled());
  // The start time of the fade shows whether a call began a new one: asking for the type already
  // in force must not restart it.
  const float before = ro->AlphaStartTime;
  ro->SetHideType(1);
  EXPECT_EQ(ro->AlphaStartTime, before);  // already shown: nothing

  ro->SetHideType(3);
  // Stopping, pausing and hiding the head name happen inside the call, while the model stays
  // active so that it can be seen fading.
  EXPECT_TRUE(ro->HideStop && ro->AllHideBegin && ro->IsHide);
  EXPECT_EQ(ro->PauseCount, 1);
  EXPECT_EQ(CallsOf(ro->HeadNameObj.get()).back(), "SetHideVisible(false)");
  EXPECT_TRUE(ro->BoneRootTransform->gameObject()->activeSelf());
  EXPECT_FALSE(ro->AllHide);
  // 10 steps are 0.2 s, still within the fade. The 20 after them bring it to 0.6 s, when alpha
  // reaches 0 and the model and box are switched off.
  Step(10);
  EXPECT_TRUE(ro->BoneRootTransform->gameObject()->activeSelf());
  Step(20);
  EXPECT_TRUE(ro->AllHide);
  EXPECT_FLOAT_EQ(ro->AlphaCur, 0);
  EXPECT_FALSE(ro->BoneRootTransform->gameObject()->activeSelf());
  EXPECT_FALSE(ro->BoxCollider->enabled());
  EXPECT_FALSE(ro->IsShowRole());

  // Leaving it resumes the animation at once.
  ro->SetHideType(1);
  // The pause taken by type 3 is given back, so the count returns to 0. A count left at 1 would
  // keep the animation paused.
  EXPECT_EQ(ro->PauseCount, 0);
  EXPECT_FALSE(ro->AllHide || ro->HideStop);
  // No step has run since the change, so the model and box return before any fading in.
  EXPECT_TRUE(ro->BoneRootTransform->gameObject()->activeSelf());
  EXPECT_TRUE(ro->BoxCollider->enabled());
}

TEST_F(RoleObjectShowTest, StealthFadesToFortyPercentWithATrailAndBackToOpaque) {
  RoleObject* ro = Monster(Vector3(0, 0, 5));
  ro->SetModelShowDis(100, 100);
  Tick();
  ASSERT_EQ(ro->IsLoading, L::Finish);
  ro->SetHideType(2);
  EXPECT_TRUE(ro->ChangeAlphaMaterial);
  // 30 steps are 0.6 s, long enough for the fade to end. The material's own alpha is read too, to
  // prove the value reaches the renderer.
  Step(30);
  EXPECT_FLOAT_EQ(ro->AlphaCur, 0.4f);
  EXPECT_FLOAT_EQ(ColorOf(ro).a, 0.4f);
  PendingRolePart* trail = nullptr;
  for (PendingRolePart* p : ro->gameObject()->GetComponents<PendingRolePart>())
    if (p->Kind == "FootStep") trail = p;
  ASSERT_TRUE(trail);
  // The trail listens to the role's footstep event, so raising the event must reach it with the
  // same argument.
  ro->OnFootStep(false);
  EXPECT_EQ(trail->Calls.back(), "OnAddStep(false)");

  ro->SetHideType(1);
  Step(13);  // about half way
  // Half way from 0.4 to 1 is 0.7, and the bounds leave 0.1 on either side. The transparent
  // materials must stay until the fade is over.
  EXPECT_GT(ro->AlphaCur, 0.6f);
  EXPECT_LT(ro->AlphaCur, 0.8f);
  EXPECT_TRUE(ro->ChangeAlphaMaterial);
  Step(20);
  EXPECT_FLOAT_EQ(ro->AlphaCur, 1);
  EXPECT_FALSE(ro->ChangeAlphaMaterial);  // opaque materials again
  EXPECT_EQ(trail->Calls.back(), "SetDestroy");
  // The trail must leave the event when it goes, or later steps would still call it.
  EXPECT_EQ(ro->OnFootStep.Count(), 0u);
}

TEST_F(RoleObjectShowTest, AnImmediateFriendlyHideKeepsFortyPercentButHidesTheModel) {
  RoleObject* ro = Monster(Vector3(0, 0, 5));
  LoadNow(ro);
  // No Step follows, so everything checked here is done within the call. The alpha is the friendly
  // 0.4, yet the model is switched off all the same.
  ro->SetRoleHideStateImmediately(true, true);
  EXPECT_FLOAT_EQ(ro->AlphaCur, 0.4f);
  EXPECT_TRUE(ro->AllHide);
  EXPECT_FALSE(ro->BoneRootTransform->gameObject()->activeSelf());
  EXPECT_EQ(ro->GetAlphaType(), 1);  // the fade state is left alone
  ro->SetRoleHideStateImmediately(false, false);
  EXPECT_TRUE(ro->BoneRootTransform->gameObject()->activeSelf());
}

TEST_F(RoleObjectShowTest, TintsStackAndWhiteReturnsWhenTheLastGoes) {
  RoleObject* ro = Monster(Vector3(0, 0, 5));
  LoadNow(ro);
  const int32_t red = ro->AddColor(Vector3(1, 0, 0));
  const int32_t blue = ro->AddColor(Vector3(0, 0, 1));
  EXPECT_EQ(red, 1);
  EXPECT_EQ(blue, 2);
  // The older tint goes first. Blue must keep both its colour and its id, since it is removed by
  // that id below.
  ro->RemoveColor(red);
  EXPECT_FLOAT_EQ(ColorOf(ro).b, 1);
  EXPECT_FLOAT_EQ(ColorOf(ro).r, 0);
  ro->RemoveColor(blue);
  EXPECT_EQ(ColorOf(ro), engine::Color(1, 1, 1, 1));
  // An id comes back once the top entry has gone.
  EXPECT_EQ(ro->AddColor(Vector3(0, 1, 0)), 1);
}

TEST_F(RoleObjectShowTest, TheClickBoxFollowsSelectionTypeAndDeath) {
  RoleObject* ro = Monster(Vector3(0, 0, 5), Row(true, true));
  ro->RoleTab = Description("hero");
  ro->RoleTab->BodyRadius = Vector3(1, 2, 1);
  ro->RoleTab->BodyRadiusDead = Vector3(1, 0.5f, 3);
  ro->RoleTab->DeadBoxColliderDir = 90;
  ro->RoleTab->DeadBoxColliderDistance = 1;
  ro->SetRoleScale(2);
  ro->SetCanClickState(true);
  ro->RefreshBoxCollider();
  engine::BoxCollider* box = ro->BoxCollider.get();
  ASSERT_TRUE(box->enabled());
  // Body (1, 2, 1) at scale 2 gives a box of (2, 4, 2), raised by half its height, 2, so that it
  // stands on the ground.
  EXPECT_EQ(box->center, Vector3(0, 2, 0));
  EXPECT_EQ(box->size, Vector3(2, 4, 2));

  ro->Dead = true;
  ro->RefreshBoxCollider();
  EXPECT_EQ(box->center, Vector3(0, 0.5f, 2));  // half its dead height up, 1 × scale ahead
  // Dead body (1, 0.5, 3) at scale 2.
  EXPECT_EQ(box->size, Vector3(2, 1, 6));
  // The direction of 90 degrees turns the box about the vertical axis, so its own forward points
  // along +x.
  const Vector3 ahead = box->transform()->localRotation() * Vector3(0, 0, 1);
  EXPECT_NEAR(ahead.x, 1, 1e-5f);
  EXPECT_NEAR(ahead.z, 0, 1e-5f);

  RoleObject* unselectable = Monster(Vector3(0, 0, 5), Row(true, false));
  unselectable->SetCanClickState(true);
  unselectable->RefreshBoxCollider();
  // The row's second flag is false, and it overrides the request to be clickable.
  EXPECT_FALSE(unselectable->CanClick);
  EXPECT_FALSE(unselectable->BoxCollider->enabled());

  RoleObject* teleport = Monster(Vector3(0, 0, 5), Row(true, true), ConstDefine::NpcType::Teleport);
  teleport->SetCanClickState(true);
  teleport->OnAlive();
  EXPECT_TRUE(teleport->CanClick);
  // A teleport may be clickable and still has no click box.
  EXPECT_FALSE(teleport->BoxCollider->enabled());
}

TEST_F(RoleObjectShowTest, LayersFollowTheRoleKind) {
  auto boss = Row(true, true);
  boss->Quality = 4;
  // Quality 4 lifts a monster to the Player layer; the next role has the same row without it and
  // stays on Monster.
  EXPECT_EQ(Monster(Vector3(0, 0, 5), boss)->GetLayer(), ConstDefine::Layer::Player);
  EXPECT_EQ(Monster(Vector3(0, 0, 5), Row(true, true))->GetLayer(), ConstDefine::Layer::Monster);
  EXPECT_EQ(Monster(Vector3(0, 0, 5), nullptr, ConstDefine::NpcType::Npc)->GetLayer(), ConstDefine::Layer::Npc);
  RoleObject* player = RoleObject::CreatePlayer("hero.txt", 0, nullptr, false);
  EXPECT_EQ(player->GetLayer(), ConstDefine::Layer::Player);
  player->gameObject()->set_layer(ConstDefine::Layer::UI);
  // A layer set by hand on the object wins over the one derived from the role's kind.
  EXPECT_EQ(player->GetLayer(), ConstDefine::Layer::UI);
  // A loaded model goes to the role's layer; the quest-blur role to the blur layer.
  RoleObject* blurred = Monster(Vector3(0, 0, 5));
  blurred->UserId = 77;
  scene.questBlur = 77;
  LoadNow(blurred);
  EXPECT_EQ(blurred->BoneRootTransform->gameObject()->layer(), ConstDefine::Layer::QuestBlur);
}

TEST_F(RoleObjectShowTest, TheHeadAnchorUsesTheDescriptionUntilLoadedThenTheSkeleton) {
  RoleObject* ro = Monster(Vector3(0, 0, 5));
  ro->RoleTab = config.roles["hero.txt"];
  ro->RoleTab->HeadNameHeight = 3;
  ro->RoleTab->BodyRadius = Vector3(1, 2, 1);
  ro->SetRoleScale(2);
  // Description height 3 × scale 2 = 6. The anchor is relative to the role, so its place at z = 5
  // does not appear.
  EXPECT_EQ(ro->GetHeadNamePos(), Vector3(0, 6, 0));  // not loaded yet
  LoadNow(ro);
  // With "Bip001" one unit up (scaled with the role): raised by half the body height plus 0.5.
  const Vector3 bone = ro->transform()->InverseTransformPoint(ro->FindBone("Bip001")->position());
  // Body height 2, halved, at scale 2 gives 2, and with the 0.5 the anchor is 2.5 above the bone.
  EXPECT_EQ(ro->GetHeadNamePos(), bone + Vector3(0, 2 * 0.5f * 2 + 0.5f, 0));
  ro->Dead = true;
  // A dead role takes half of BodyRadius() at scale 2 and loses the extra 0.5.
  EXPECT_EQ(ro->GetHeadNamePos(), bone + Vector3(0, ro->BodyRadius() * 0.5f * 2, 0));
  // A skeleton without the bone: the description's height.
  ro->boneDic.erase("Bip001");
  // The role is still dead here, so the fallback height applies whether it is alive or not.
  EXPECT_EQ(ro->GetHeadNamePos(), Vector3(0, 6, 0));
  EXPECT_EQ(ro->GetHeadNameObjPos(), Vector3(0, 6, 0));
}

TEST_F(RoleObjectShowTest, TheBodyEffectNeedsAGatherableRow) {
  auto hidden = Row(true, true);
  hidden->HideGatherEffect = true;
  RoleObject* ro = Monster(Vector3(0, 0, 5), hidden);
  ro->ShowBodyEffect(true);
  // The row's HideGatherEffect refuses the request outright, so the flag is not even remembered.
  EXPECT_FALSE(ro->showEffect);
  EXPECT_EQ(ro->CloneModel("x"), nullptr);
  RoleObject* player = RoleObject::CreatePlayer("hero.txt", 0, nullptr, false);
  player->ShowBodyEffect(true);
  EXPECT_TRUE(player->showEffect);  // kept for the load-finished hook
  // No model is loaded yet, so there is nothing to attach an effect to.
  EXPECT_TRUE(player->BodyEffectList.empty());
}
