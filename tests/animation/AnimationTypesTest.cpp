/*
 * Looks the animation types up by name in the global class registry and checks the methods and
 * fields each declares itself. It then adds the player to a game object by that name, as a
 * template would.
 */
#include <gtest/gtest.h>

#include "animation/AnimationEx.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

TEST(AnimationTypesTest, ThePlayerAndItsStatesAreDeclaredOnce) {
  const engine::ClassInfo* player = engine::Registry::Get().Find("AnimationEx");
  ASSERT_NE(player, nullptr);
  for (const char* m : {"AddClip", "Play", "CrossFade", "IsPlaying", "Item", "InitBoneMask"})
    EXPECT_NE(player->FindOwnMethods(m), nullptr) << m;
  ASSERT_NE(player->FindOwnMethods("Stop"), nullptr);
  EXPECT_EQ(player->FindOwnMethods("Stop")->size(), 2u);  // Stop() and Stop(name)
  EXPECT_NE(player->FindMethod("Stop", 1), nullptr);
  EXPECT_NE(player->FindOwnField("UpdateFrame"), nullptr);

  const engine::ClassInfo* state = engine::Registry::Get().Find("AnimationStateEx");
  ASSERT_NE(state, nullptr);
  EXPECT_NE(state->FindOwnField("wrapMode"), nullptr);
  EXPECT_NE(state->FindOwnMethods("AddMixingTransform"), nullptr);
  EXPECT_NE(engine::Registry::Get().Find("AnimationClipEx"), nullptr);

  // Templates add the player by class name.
  engine::Engine e;
  engine::GameObject* go = engine::GameObject::Create("role");
  EXPECT_NE(go->AddComponent("AnimationEx"), nullptr);
  // Asking by C++ type has to find what was added by name, so the registered name and the C++
  // class must stay tied together.
  EXPECT_NE(go->GetComponent<AnimationEx>(), nullptr);
}

}  // namespace
