/*
 * Plays an effect on a UI root through the panel port and through the component itself, and
 * follows its instance into the pool. Play asks the pool for the effect and starts the time at
 * once; the instance is parented under the root when it arrives and is given back when the time is
 * up. The tests cover both orders, the effect arriving before its time ends and after.
 */
#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "engine/core/Transform.h"
#include "presentation/LoadAndPlayEffect.h"
#include "ui/UiPorts.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using LoadAndPlayEffectTest = fxtest::EffectTest;

constexpr const char* kFlash = "Prefab/Effect/UI_tongyong/eff_guangxiao.prefab";
// The pool files an effect under its path in lower case, while the player's strPath keeps the
// spelling it was given.
constexpr const char* kKey = "prefab/effect/ui_tongyong/eff_guangxiao.prefab";

TEST_F(LoadAndPlayEffectTest, TheUiRootShowsOneEffectAtATimeAndGivesItBackAtItsEnd) {
  Plain(kFlash);
  GameObject* root = GameObject::Create("UIRoot");
  EXPECT_FALSE(UiPorts::PanelEffect().IsOn(*root));
  auto* player = root->AddComponent<LoadAndPlayEffect>();
  EXPECT_TRUE(UiPorts::PanelEffect().IsOn(*root));

  UiPorts::PanelEffect().Play(*root, kFlash, 2, Vector3(-960, 540, 0));
  // Taken before loading settles, because the 2 seconds run from the Play call and not from the
  // effect's arrival.
  const float started = Now();
  ASSERT_TRUE(Settle());
  GameObject* fx = player->mEffectObj.get();
  ASSERT_TRUE(fx);
  EXPECT_EQ(fx->transform()->parent(), root->transform());
  EXPECT_EQ(fx->transform()->localPosition(), Vector3(-960, 540, 0));
  player->Play("fx/other.prefab", 5, Vector3::zero());  // ignored while one plays
  EXPECT_EQ(player->strPath, kFlash);
  EXPECT_EQ(Users(kKey), 1);
  Until(started + 2);
  EXPECT_FALSE(player->bIsPlaying);
  EXPECT_FALSE(fx->activeSelf());
  // The closed instance is listed by its instance id, so it is kept for reuse and not destroyed.
  EXPECT_EQ(pool->EffectCloseList.count(fx->GetInstanceID()), 1u);
}

TEST_F(LoadAndPlayEffectTest, AnEffectThatArrivesAfterItsTimeIsLeftIdleForThePool) {
  Plain(kFlash);
  Plain("fx/other.prefab");
  GameObject* root = GameObject::Create("UIRoot");
  auto* player = root->AddComponent<LoadAndPlayEffect>();
  player->Play(kFlash, 0.05f, Vector3::zero());
  fxtest::Lends other;
  pool->LoadEffect("fx/other.prefab", "keeps a load in flight", other.Callback());
  Frames(1);
  EXPECT_FALSE(player->bIsPlaying);  // ended before its effect came: the use went back
  ASSERT_TRUE(Settle());
  // The late instance still reaches the pool, but with no user counted and never attached to the
  // player.
  ASSERT_EQ(Pooled(kKey), 1u);
  GameObject* late = pool->EffectPool[kKey][0].get();
  EXPECT_EQ(player->mEffectObj.get(), nullptr);
  EXPECT_FALSE(late->activeSelf());  // free for the next caller
  EXPECT_EQ(Users(kKey), 0);
}

}  // namespace
