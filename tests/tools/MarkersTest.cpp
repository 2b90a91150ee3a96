/*
 * Checks the scene markers: the names they build from their fields, the capsule and layer change
 * that come with running frames, and the icon tables. Names change only when a refresh method is
 * called, so each test sets fields first and refreshes after. The layer change depends on elapsed
 * time and is tested by counting frames.
 */
#include "tools/editors/ModelSceneEditor.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "tools/editors/IconManager.h"

using namespace engine;
using editors::IconManager;
using editors::modelSceneEditor;

namespace {

class MarkersTest : public ::testing::Test {
 protected:
  void Step(int frames = 1) {
    // A frame is a tenth of a second, so ten of them make the one second the layer change waits
    // for.
    for (int i = 0; i < frames; ++i) player.Step(0.1);
  }
  Engine engine;
  Player player{engine};
};

TEST_F(MarkersTest, MarkerNamesInBothForms) {
  auto* marker = GameObject::Create("marker")->AddComponent<modelSceneEditor>();
  marker->revenge = true;
  marker->RefreshMonsterName();
  // With `revenge` set the second field is 1. The empty `tabName` still keeps its place, which
  // leaves two bars side by side.
  EXPECT_EQ(marker->gameObject()->name(), "-1|1|ai:-1|p:-1|0||0");
  marker->revenge = false;
  marker->aiId = 12;
  marker->pathId = 3;
  marker->id = 2001;
  marker->tabName = "monster";
  marker->RefreshMonsterName();
  EXPECT_EQ(marker->gameObject()->name(), "-1|0|ai:12|p:3|2001|monster|0");
  marker->battleId = 4;
  marker->RefreshFuncName();
  // This form leaves out the first two fields of the other one and ends in the same battle id.
  EXPECT_EQ(marker->gameObject()->name(), "ai:12|p:3|2001|monster|4");
}

TEST_F(MarkersTest, StartAddsThePickingCapsuleAndMovesToLayerNineAfterOneSecond) {
  GameObject* go = GameObject::Create("marker");
  GameObject* child = GameObject::Create("body");
  GameObject* grandchild = GameObject::Create("weapon");
  child->transform()->SetParent(go->transform(), false);
  grandchild->transform()->SetParent(child->transform(), false);
  go->AddComponent<modelSceneEditor>();
  Step();
  auto* capsule = go->GetComponent<CapsuleCollider>();
  ASSERT_NE(capsule, nullptr);
  EXPECT_EQ(capsule->radius, 0.5f);
  EXPECT_EQ(capsule->height, 3);
  EXPECT_EQ(capsule->center, Vector3(0, 1, 0));
  // Nine frames in all, at most 0.9 s. The four after them reach 1.3 s, well past the limit, so
  // rounding in the summed time cannot matter.
  Step(8);
  EXPECT_EQ(go->layer(), 0) << "not before the second is up";
  Step(4);
  EXPECT_EQ(go->layer(), 9);
  EXPECT_EQ(child->layer(), 9);
  EXPECT_EQ(grandchild->layer(), 0) << "only the direct children move";
}

TEST_F(MarkersTest, IconsHaveNoImagesInTheClientAndSettingOneChangesNothing) {
  GameObject* go = GameObject::Create("marker");
  IconManager::SetIcon(*go, IconManager::LabelIcon::Purple);
  IconManager::SetIcon(*go, IconManager::Icon::DiamondPurple);
  EXPECT_EQ(IconManager::labelIcons().size(), 8u);
  EXPECT_EQ(IconManager::largeIcons().size(), 16u);
  for (const auto& icon : IconManager::largeIcons()) EXPECT_TRUE(icon.image.empty());
  EXPECT_EQ(go->name(), "marker");
}

}  // namespace
