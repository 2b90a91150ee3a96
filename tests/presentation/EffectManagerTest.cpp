#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "core/Delay.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "presentation/DorvinTransform.h"
#include "presentation/EffectTimeDelay.h"
#include "presentation/FireBall.h"

namespace {

using engine::GameObject;
using fxtest::Lends;
using EffectManagerTest = fxtest::EffectTest;

constexpr const char* kSpark = "FX/Spark.prefab";
constexpr const char* kKey = "fx/spark.prefab";

TEST_F(EffectManagerTest, AnInstanceGivenBackIsLentAgainAtOnceAndReleasedTenToTwelveSecondsAfterItsLastUse) {
  Plain(kSpark);
  Lends lends;
  pool->LoadEffect(kSpark, "a", lends.Callback());
  EXPECT_EQ(pool->LoadingCount, 1);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(lends.calls, 1);
  engine::Ref<GameObject> first(lends.last());
  ASSERT_TRUE(first);
  EXPECT_EQ(Users(kKey), 1);
  EXPECT_EQ(pool->LoadingCount, 0);

  // Given back and asked for again within 5 s: the same instance, its old use settled.
  pool->DeleteEffect(kSpark, first.get());
  EXPECT_FALSE(first->activeSelf());
  Frames(20);
  pool->LoadEffect("fx/SPARK.prefab", "b", lends.Callback());
  ASSERT_EQ(lends.calls, 2);  // at once, inside LoadEffect
  EXPECT_EQ(lends.last(), first.get());
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(Users(kKey), 1);
  EXPECT_TRUE(pool->EffectCloseList.empty());
  EXPECT_EQ(Pooled(kKey), 1u);

  // Given back at T and never asked for again.
  pool->DeleteEffect(kSpark, first.get());
  const float given = Now();
  float countedOff = 0, released = 0;
  while (Now() < given + 14 && !released) {
    Frames(1);
    if (!countedOff && pool->EffectCloseList.empty()) {
      countedOff = Now();
      EXPECT_TRUE(Pending(kKey));
      EXPECT_TRUE(first);  // still pooled
    }
    if (countedOff && !first) released = Now();
  }
  EXPECT_GT(countedOff, given + 5);
  EXPECT_LE(countedOff, given + 6.1f);
  EXPECT_GT(released, countedOff + 5);
  EXPECT_GT(released, given + 10);
  EXPECT_LE(released, given + 12.2f);
  EXPECT_FALSE(Pending(kKey));
  EXPECT_EQ(Pooled(kKey), 0u);
  EXPECT_FALSE(rm->IsResInCache(kSpark));  // the resource went with it
  EXPECT_EQ(EffectManager::Record.value().released, 1);
}

TEST_F(EffectManagerTest, AskingAgainAtEightSecondsCancelsTheRelease) {
  Plain(kSpark);
  Lends lends;
  pool->LoadEffect(kSpark, "a", lends.Callback());
  ASSERT_TRUE(Settle());
  engine::Ref<GameObject> first(lends.last());
  pool->DeleteEffect(kSpark, first.get());
  const float given = Now();
  Until(given + 8);
  EXPECT_TRUE(Pending(kKey));  // counted off, release due
  pool->LoadEffect(kSpark, "again", lends.Callback());
  EXPECT_FALSE(Pending(kKey));
  EXPECT_EQ(lends.last(), first.get());
  Until(given + 20);
  EXPECT_TRUE(first);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(Users(kKey), 1);
}

// A use given back with null before its load completes: the load is dropped only when nothing
// else is loading then (one count for every path).
TEST_F(EffectManagerTest, AUseGivenBackBeforeItsLoadCameCancelsItOnlyWhenNoOtherLoadIsInFlight) {
  Plain(kSpark);
  Plain("fx/other.prefab");
  {
    Lends lends;
    pool->LoadEffect(kSpark, "a", lends.Callback());
    pool->DeleteEffect(kSpark, nullptr);
    EXPECT_EQ(Users(kKey), -1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(lends.calls, 0);
    EXPECT_EQ(Pooled(kKey), 0u);
    ASSERT_TRUE(Pending(kKey));
    EXPECT_NEAR(pool->EffectReleaseTime[kKey] - Now(), 5, 0.25);
    EXPECT_EQ(Users(kKey), 0);
  }
  pool->ReleaseAllEffect();
  {
    Lends lends, others;
    pool->LoadEffect(kSpark, "a", lends.Callback());
    pool->LoadEffect("fx/other.prefab", "b", others.Callback());
    EXPECT_EQ(pool->LoadingCount, 2);
    pool->DeleteEffect(kSpark, nullptr);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(lends.calls, 1);  // the other load was still in flight
    EXPECT_TRUE(lends.last());
    EXPECT_EQ(Pooled(kKey), 1u);
    EXPECT_EQ(Users(kKey), 0);
    EXPECT_FALSE(Pending(kKey));
    EXPECT_EQ(others.calls, 1);
  }
}

TEST_F(EffectManagerTest, ABusyPathIsClonedAndASelfHiddenInstanceCountsAsFree) {
  Plain(kSpark);
  Lends lends;
  pool->LoadEffect(kSpark, "a", lends.Callback());
  pool->LoadEffect(kSpark, "b", lends.Callback());
  ASSERT_TRUE(Settle());
  // Two loads in one frame: each completion makes its own instance.
  ASSERT_EQ(lends.calls, 2);
  EXPECT_NE(lends.got[0].get(), lends.got[1].get());
  EXPECT_EQ(Pooled(kKey), 2u);
  EXPECT_EQ(Users(kKey), 2);

  pool->LoadEffect(kSpark, "c", lends.Callback());
  ASSERT_EQ(lends.calls, 3);
  EXPECT_EQ(Pooled(kKey), 3u);  // every one was out: a copy of a live one
  EXPECT_EQ(Users(kKey), 3);

  // A holder that hides its instance itself leaves it free for the next caller.
  lends.got[1]->SetActive(false);
  pool->LoadEffect(kSpark, "d", lends.Callback());
  EXPECT_EQ(lends.last(), lends.got[1].get());
  EXPECT_EQ(Pooled(kKey), 3u);
  EXPECT_EQ(Users(kKey), 4);
}

TEST_F(EffectManagerTest, GivingBackHidesDetachesAndSilencesTheInstanceAndDropsItsProjectile) {
  Plain(kSpark);
  Lends lends;
  pool->LoadEffect(kSpark, "a", lends.Callback());
  ASSERT_TRUE(Settle());
  GameObject* fx = lends.last();
  GameObject* parent = GameObject::Create("holder");
  fx->transform()->SetParent(parent->transform(), false);
  fx->transform()->set_localPosition(engine::Vector3(3, 4, 5));
  fx->AddComponent<FireBall>();
  GameObject* mesh = fx->transform()->Find("Mesh")->gameObject();
  auto* particles = mesh->GetComponent<engine::ParticleSystem>();

  pool->DeleteEffect(kSpark, fx);
  EXPECT_EQ(fx->transform()->parent(), nullptr);
  EXPECT_FALSE(fx->activeSelf());
  EXPECT_EQ(fx->transform()->localPosition(), engine::Vector3::zero());
  EXPECT_FALSE(mesh->activeSelf());
  EXPECT_FALSE(particles->emission().enabled);
  EXPECT_EQ(fx->GetComponent<FireBall>(), nullptr);
  // Twice only renews the wait.
  Frames(10);
  pool->DeleteEffect(kSpark, fx);
  EXPECT_EQ(pool->EffectCloseList.size(), 1u);
  EXPECT_NEAR(pool->EffectCloseList.begin()->second.time - Now(), 5, 1e-4);

  pool->LoadEffect(kSpark, "b", lends.Callback());
  EXPECT_TRUE(fx->activeSelf());
  EXPECT_TRUE(mesh->activeSelf());
  EXPECT_TRUE(particles->emission().enabled);
}

// The pool re-arms an idle instance's timed parts in a fixed order: part movers, then delayed
// shows, then timed switches. Part "P" has a mover that shows it and a delayed show that hides it
// for 1 s; part "Q" has a delayed show and a switch that shows it (mode 2 arms as on); part "R"
// is shown 0.5 s after arming (mode 1).
TEST_F(EffectManagerTest, ReuseReArmsMoversThenDelayedShowsThenTimedSwitches) {
  engine::TemplateBuilder b("Timed");
  b.Component("EffectTimeDelay").Field("ModeSet", 2).Field("timeDelay", 100).Field("trans", engine::TemplateBuilder::ObjectRef("Q"));
  b.Component("EffectTimeDelay").Field("ModeSet", 1).Field("timeDelay", 0.5).Field("trans", engine::TemplateBuilder::ObjectRef("R"));
  b.Child("P").Component("DorvinTransform").Component("Delay").Field("delayTime", 1);
  b.Child("Q").Component("Delay").Field("delayTime", 1);
  b.Child("R");
  Template("fx/timed.prefab", b);
  Lends lends;
  pool->LoadEffect("fx/timed.prefab", "a", lends.Callback());
  ASSERT_TRUE(Settle());
  GameObject* fx = lends.last();
  ASSERT_TRUE(fx);
  Frames(30);  // every part has settled after its first arming
  auto part = [fx](const char* name) { return fx->transform()->Find(name)->gameObject(); };
  ASSERT_TRUE(part("P")->activeSelf());
  ASSERT_TRUE(part("R")->activeSelf());
  part("P")->transform()->set_localPosition(engine::Vector3(9, 9, 9));
  pool->DeleteEffect("fx/timed.prefab", fx);
  Frames(5);

  pool->LoadEffect("fx/timed.prefab", "b", lends.Callback());
  ASSERT_EQ(lends.last(), fx);
  const float armed = Now();
  EXPECT_FALSE(part("P")->activeSelf());  // the delayed show came after the mover
  EXPECT_EQ(part("P")->transform()->localPosition(), engine::Vector3::zero());
  EXPECT_TRUE(part("Q")->activeSelf());   // the switch came after the delayed show
  EXPECT_FALSE(part("R")->activeSelf());
  float shown = 0;
  while (!shown && Now() < armed + 2) {
    Frames(1);
    if (part("R")->activeSelf()) shown = Now();
  }
  EXPECT_GT(shown, armed + 0.5f);
  EXPECT_LE(shown, armed + 0.5f + kFrame + 1e-4f);
  Until(armed + 1.2f);
  EXPECT_TRUE(part("P")->activeSelf());  // its delayed show came
}

TEST_F(EffectManagerTest, TheSceneClearsKeepTheCountMinusOneOfAnInstanceGivenBackAfterTheRelease) {
  Plain(kSpark);
  Lends lends;
  pool->LoadEffect(kSpark, "a", lends.Callback());
  pool->LoadEffect(kSpark, "b", lends.Callback());
  ASSERT_TRUE(Settle());
  pool->DeleteEffect(kSpark, lends.got[0].get());
  pool->AddEffect();
  pool->AddGrabEffect();
  pool->AddBloomEffect();
  pool->AddRoleEffect();

  pool->ClearEffect();
  EXPECT_EQ(pool->GetEffectCount() + pool->GetGrabEffectCount() + pool->GetBloomEffectCount() +
                pool->GetRoleEffectCount(),
            0);
  EXPECT_FALSE(lends.got[0]);  // the closing instance is gone
  EXPECT_TRUE(lends.got[1]);
  EXPECT_EQ(Users(kKey), 2);  // counts, lists and releases stay

  pool->ReleaseAllEffect();
  EXPECT_FALSE(lends.got[1]);
  EXPECT_TRUE(pool->EffectPool.empty());
  EXPECT_TRUE(pool->EffectCountDic.empty());
  EXPECT_TRUE(pool->EffectReleaseTime.empty());

  // The holder gives its (now destroyed) instance back: the path's count goes to -1, the next
  // load completes at 0, schedules the release and does not call back; a further load works.
  pool->DeleteEffect(kSpark, lends.got[1].get());
  EXPECT_EQ(Users(kKey), -1);
  Lends later;
  pool->LoadEffect(kSpark, "c", later.Callback());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(later.calls, 0);
  EXPECT_TRUE(Pending(kKey));
  pool->LoadEffect(kSpark, "d", later.Callback());
  ASSERT_TRUE(Settle());
  ASSERT_EQ(later.calls, 1);
  EXPECT_TRUE(later.last());
  EXPECT_EQ(Users(kKey), 1);
}

TEST_F(EffectManagerTest, APathThatCannotBeLoadedStillCountsItsUse) {
  Lends lends;
  pool->LoadEffect("fx/missing.prefab", "a", lends.Callback());
  ASSERT_TRUE(Settle());
  ASSERT_EQ(lends.calls, 1);
  EXPECT_EQ(lends.last(), nullptr);
  EXPECT_EQ(Users("fx/missing.prefab"), 1);
  pool->DeleteEffect("fx/missing.prefab", nullptr);
  EXPECT_TRUE(Pending("fx/missing.prefab"));
  // Without a '.', at once.
  pool->LoadEffect("nodot", "b", lends.Callback());
  EXPECT_EQ(lends.calls, 2);
  EXPECT_EQ(pool->LoadingCount, 0);
}

}  // namespace
