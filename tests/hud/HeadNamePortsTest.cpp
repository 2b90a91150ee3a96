// The seams the lower layers reach the head displays through, with the real scene manager, roles
// and LuaJIT.
#include <gtest/gtest.h>

#include "core/ConfigBase.h"
#include "engine/render/Texture.h"
#include "hud/HeadName.h"
#include "hud/HeadNameManager.h"
#include "presentation/PresentationPorts.h"
#include "resource/ResourcePorts.h"
#include "roles/RolesPorts.h"
#include "scene/ScenePorts.h"
#include "scene/SceneTestSupport.h"
#include "startup/StartupPorts.h"
#include "toolkit/UILabel.h"
#include "widgets/richtext/FontStyleConfig.h"

using scenetest::SceneTest;

namespace {

// The base SetUp has to run first, because it provides the sceneObject that the manager is
// attached to. The manager is added through the start-up port, as the program would do it, and the
// raw pointer is only a borrowed view of that component.
class HeadNamePortsTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    StartupPorts::HeadDisplayManager().AddHeadNameManager(*sceneObject);
    manager = sceneObject->GetComponent<HeadNameManager>();
  }
  HeadNameManager* manager = nullptr;
};

TEST_F(HeadNamePortsTest, TheStartUpAddsOneManager) {
  ASSERT_TRUE(manager);
  EXPECT_EQ(HeadNameManager::Instance.get(), manager);
  // Adding is idempotent: a second call on the same object leaves the one component in place.
  StartupPorts::HeadDisplayManager().AddHeadNameManager(*sceneObject);
  EXPECT_EQ(sceneObject->GetComponents<HeadNameManager>().size(), 1u);
}

TEST_F(HeadNamePortsTest, APlayerTheSceneManagerAddsCarriesARegisteredHeadNameOfItsRole) {
  RoleObject* ro = AddPlayer(5, 500, 1, 2);
  ASSERT_TRUE(ro && ro->HeadNameObj);
  auto* display = dynamic_cast<HeadName*>(ro->HeadNameObj.get());
  ASSERT_TRUE(display);
  EXPECT_EQ(display->ParentRole(), ro);
  // The registry is keyed by the role's instance ID, not by the player ID 5 that the scene manager
  // uses.
  EXPECT_EQ(manager->allHeadName.at(ro->GetInstanceID()).get(), display);
  EXPECT_EQ(Lua("tostring(SceneManager.Instance:GetRoleObject(5).HeadNameObj.ParentRole == "
                "SceneManager.Instance:GetRoleObject(5))"),
            "true");
  // The scene manager's name change reaches the display once building is allowed.
  display->ChangeName();
  // No range has been set yet, so the name change leaves the display unmarked.
  EXPECT_FALSE(display->IsDirty);
  host->luaState->DoString("SceneManager.Instance:GetRoleObject(5).HeadNameObj:SetRangeVisible(true)");
  EXPECT_TRUE(display->IsCreateHeadName);
  // Cleared by hand, so that the mark seen afterwards can only come from the port call.
  display->IsDirty = false;
  ScenePorts::Hud().ChangeName(display);
  EXPECT_TRUE(display->IsDirty);
}

TEST_F(HeadNamePortsTest, TheRolesBubbleReachesTheDisplay) {
  RoleObject* ro = AddPlayer(5, 500, 1, 2);
  ASSERT_TRUE(ro && ro->HeadNameObj);
  auto* display = dynamic_cast<HeadName*>(ro->HeadNameObj.get());
  ASSERT_TRUE(display);
  RolesPorts::HeadNames().ShowBubbleTextEmotion(*display, "woof", 3);
  // The port takes a narrow string, while the display keeps its bubble text as UTF-32.
  EXPECT_EQ(display->bubbleText, U"woof");
}

TEST_F(HeadNamePortsTest, ANamedNpcsQuestTypeReachesItsDisplay) {
  // ShowName must be set before AddMonster, since the row decides whether the NPC gets a display
  // when it is added.
  Row(201, "keeper")->ShowName = true;
  Row(7, "gate")->ShowName = false;
  RoleObject* keeper = AddMonster(30, 201, 3, 3, 0, ConstDefine::NpcType::Npc);
  RoleObject* gate = AddMonster(31, 7, 4, 4, 0, ConstDefine::NpcType::Npc);
  ASSERT_TRUE(keeper && gate);
  EXPECT_FALSE(gate->HeadNameObj);  // its row hides its name
  auto* display = dynamic_cast<HeadName*>(keeper->HeadNameObj.get());
  ASSERT_TRUE(display);
  host->luaState->DoString("SceneManager.Instance:SetNpcQuestType(30, 2)");
  EXPECT_EQ(display->QuestIconType, 2);
}

TEST_F(HeadNamePortsTest, ThePatchRunsReloadReachesTheManager) {
  manager->HpFriend = engine::Object::New<engine::Texture2D>(2, 2);
  ResourcePorts::HeadDisplay().InitRes();
  EXPECT_FALSE(manager->HpFriend);  // the package in use has no head-display textures
}

TEST_F(HeadNamePortsTest, TheFollowCamerasResetReachesEveryDisplaysScale) {
  // The scale is one static value shared by the displays, so no display is needed here. Starting
  // from 2 shows that the port really writes it.
  HeadName::FovScale() = 2;
  PresentationPorts::HeadNameFov().SetFovScale(1);
  EXPECT_FLOAT_EQ(HeadName::FovScale(), 1);
}

TEST_F(HeadNamePortsTest, UiToolsSetLabelStyleAppliesARowOfTheRealTable) {
  NewConfigInstance<FontStyleConfig>()->LoadConfig(
      "ID\tfontpath\tOutlineInfo\tShadowInfo\tFontSize\tFontSpacing\tEmotionSize\tgradientTop\tgradientBottom\tstyle\r\n"
      "4\t\t255|0|0|1|-1\t\t26\t\t\t255|255|0\t\t1\r\n");
  // The label's object needs the name styled, because the Lua call finds it by that name.
  auto* label = engine::GameObject::Create("styled")->AddComponent<toolkit::UILabel>();
  host->luaState->DoString("UITools.New():SetLabelStyle(GameObject.Find('styled'), 4)");
  EXPECT_EQ(label->effectStyle(), toolkit::UILabel::Effect::Outline8);
  EXPECT_EQ(label->fontSize(), 26);
  // The colour comes from the gradientTop cell with gradientBottom empty: 255|255|0 becomes 1, 1,
  // 0, and alpha is 1 although the cell gives only three numbers.
  EXPECT_EQ(label->color(), engine::Color(1, 1, 0, 1));
}

}  // namespace
