/*
 * These tests run two role-spawning tools inside a real engine and look at the roles left in the
 * scene. SetUp resets the log, seeds the shared generator and adds the role pool before a tool
 * exists. A test then works its tool by a fed mouse click, which the next player frame hands to
 * the GUI, or by a direct call. The tools keep weak references to their roles, so the tests tell
 * destroyed roles from live ones by which entries still resolve.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "engine/gui/GuiRecord.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"
#include "engine/sys/Random.h"
#include "roles/RoleObject.h"
#include "roles/RoleObjectPool.h"
#include "startup/StartupPorts.h"
#include "tools/editors/CameraHelper.h"
#include "tools/editors/RoleObjsTester.h"
#include "tools/EditorTestScene.h"

using namespace engine;
using editors::CameraHelper;
using editors::RoleObjsTester;

namespace {

constexpr int kSeed = 2024;

// An engine with the role pool on the scene manager's object and the shared generator seeded.
class RoleTestersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LogManager::ResetForTests();
    Random::InitState(kSeed);
    GameObject::Create("SceneManager")->AddComponent<RoleObjectPool>();
  }
  void TearDown() override { LogManager::ResetForTests(); }
  // The tester's start applies the quality settings, which may render below the screen's size;
  // the tests render at the screen's size again so GUI positions are screen pixels.
  RoleObjsTester* StartTester() {
    auto* tester = GameObject::Create("Tester")->AddComponent<RoleObjsTester>();
    // The first frame lets the tester start; the second records its GUI at the restored size, so a
    // test can read or click the buttons as soon as this returns.
    Step();
    Screen::SetResolution(engine.input().screenWidth(), engine.input().screenHeight(), true);
    Step();
    return tester;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) player.Step(1.0 / 30);
  }
  // A left click at a GUI position (top-left origin), taken by the next frame's GUI pass.
  void Click(float x, float yTop) {
    // The feed counts y up from the bottom, GUI positions count down from the top: on a screen
    // 1080 high, yTop 280 is fed as 800.
    engine.inputFeed().MousePos(x, static_cast<float>(Screen::height()) - yTop);
    // Press and release are both queued before the one frame, so that frame sees the whole click.
    engine.inputFeed().Mouse(0, true);
    engine.inputFeed().Mouse(0, false);
    Step();
  }
  // Keeps the list's order and drops entries whose role is gone, so an index into the result
  // matches the tool's list only while all its roles live.
  static std::vector<RoleObject*> Live(const std::vector<Ref<RoleObject>>& roles) {
    std::vector<RoleObject*> out;
    for (const Ref<RoleObject>& r : roles)
      if (RoleObject* role = r.get()) out.push_back(role);
    return out;
  }

  Engine engine;
  Player player{engine};
};

TEST_F(RoleTestersTest, PressingCreateTwiceLeavesThirtyRolesWithTheirIdsKindsAndGridPlaces) {
  RoleObjsTester* tester = StartTester();
  const float buttonsTop = static_cast<float>(Screen::height() / 4);
  Click(10, buttonsTop + 10);
  ASSERT_EQ(tester->oldRoleObjs.size(), 30u);
  // A copy, because the next click changes the tester's own list.
  const std::vector<Ref<RoleObject>> first = tester->oldRoleObjs;
  Click(10, buttonsTop + 10);
  EXPECT_TRUE(Live(first).empty()) << "the first thirty are destroyed before the next";
  const std::vector<RoleObject*> roles = Live(tester->oldRoleObjs);
  ASSERT_EQ(roles.size(), 30u);
  int players = 0;
  for (int i = 0; i < 30; ++i) {
    RoleObject* role = roles[static_cast<size_t>(i)];
    EXPECT_EQ(role->UserId, static_cast<uint32_t>(i));
    // The kinds repeat every 14 roles: five players, then nine NPCs. Thirty roles make two full
    // rounds and two more players, so the players are 0 to 4, 14 to 18, 28 and 29, which gives the
    // 12 checked below.
    const bool npc = (i >= 5 && i <= 13) || (i >= 19 && i <= 27);
    EXPECT_EQ(role->NpcType == ConstDefine::NpcType::Npc, npc) << "index " << i;
    EXPECT_EQ(role->OriSurface, RoleObjsTester::Descriptions()[static_cast<size_t>(i % 14)]);
    players += npc ? 0 : 1;
    EXPECT_EQ(role->HeadNameShowDis, 10000);
    EXPECT_EQ(role->ModelShowDis, 10000);
    const Vector3 p = role->transform()->position();
    EXPECT_EQ(p.y, 0);
    for (float v : {p.x, p.z}) {
      EXPECT_GE(v, -5);
      EXPECT_LE(v, 4);
      // Truncating changes nothing, so the coordinate is a whole number, one of the ten from -5 to
      // 4.
      EXPECT_EQ(v, static_cast<float>(static_cast<int>(v)));
    }
  }
  EXPECT_EQ(players, 12);
}

TEST_F(RoleTestersTest, DeleteRoleEmptiesTheListAndTheButtonsSitAQuarterDown) {
  RoleObjsTester* tester = StartTester();
  const float h = static_cast<float>(Screen::height() / 4);
  std::vector<std::string> buttons;
  for (const GuiCommand& c : engine.gui().commands())
    if (c.kind == GuiCommandKind::Button) {
      buttons.push_back(c.text);
      if (c.text == "DeleteRole") EXPECT_EQ(c.rect, Rect(225, h, 150, 60));
      if (c.text == "UnloadUnusedAssets") EXPECT_EQ(c.rect, Rect(0, h + 90, 150, 60));
    }
  EXPECT_EQ(buttons, (std::vector<std::string>{"CreateManyRoleTest", "DeleteRole", "UnloadUnusedAssets"}));
  tester->CreateManyRoleTest();
  const std::vector<Ref<RoleObject>> made = tester->oldRoleObjs;
  // x 230 lies inside DeleteRole's span of 225 to 375.
  Click(230, h + 10);
  EXPECT_TRUE(tester->oldRoleObjs.empty());
  EXPECT_TRUE(Live(made).empty());
}

TEST_F(RoleTestersTest, CameraHelperPlacesTwentyGroundedPlayersAroundItsCentreByTheSeededDraws) {
  // The roles are expected as far out as z 291, so the ground has to reach there for them to stand
  // at height 0.
  edittest::MakeFlatGround(400);
  auto placements = [this] {
    // Seeding inside the lambda starts each call from the same draw; without it the second call
    // would go on where the first one stopped.
    Random::InitState(kSeed);
    auto* helper = GameObject::Create("Helper")->AddComponent<CameraHelper>();
    helper->CreateManyRoleTest();
    std::vector<Vector3> at;
    // The places are read before the second round, which destroys these roles.
    for (RoleObject* role : Live(helper->oldRoleObjs)) {
      at.push_back(role->transform()->position());
      EXPECT_EQ(role->NpcType, ConstDefine::NpcType::None);
      EXPECT_NE(role->OriSurface.find("Surface/Config/RoleConfig/Role_"), std::string::npos);
    }
    // A second round destroys the first twenty; the list keeps their (now empty) entries.
    helper->CreateManyRoleTest();
    EXPECT_EQ(helper->oldRoleObjs.size(), 40u);
    Step();
    EXPECT_EQ(Live(helper->oldRoleObjs).size(), 20u);
    for (const Ref<RoleObject>& r : helper->oldRoleObjs)
      if (RoleObject* role = r.get()) Object::DestroyImmediate(role->gameObject());
    return at;
  };
  const std::vector<Vector3> first = placements();
  ASSERT_EQ(first.size(), 20u);
  for (const Vector3& p : first) {
    EXPECT_NEAR(p.y, 0, 1e-3) << "on the ground";
    // The bounds fit whole offsets of -5 to 4 around x 136 and z 287.
    EXPECT_GE(p.x, 131);
    EXPECT_LE(p.x, 140);
    EXPECT_GE(p.z, 282);
    EXPECT_LE(p.z, 291);
    EXPECT_EQ(p.x, static_cast<float>(static_cast<int>(p.x)));
    EXPECT_EQ(p.z, static_cast<float>(static_cast<int>(p.z)));
  }
  EXPECT_EQ(placements(), first) << "the same seed, the same places";
}

TEST_F(RoleTestersTest, ChangeScreenKeepsTheAspectByWholeNumbers) {
  Screen::SetResolution(1280, 720, false);
  Step();
  GameObject::Create("Helper")->AddComponent<CameraHelper>()->ChangeScreen(500);
  Step();
  EXPECT_EQ(Screen::height(), 500);
  // The product comes first: 640000 / 720 gives 888. Dividing first would round 1280 / 720 down to
  // 1 and give 500.
  EXPECT_EQ(Screen::width(), 500 * 1280 / 720);
}

}  // namespace

namespace {

// The tools library serves the tester entry's port: the start-up's call adds the role tester.
TEST_F(RoleTestersTest, TheTesterEntrysPortAddsTheRoleTester) {
  GameObject* entry = GameObject::Create("TesterStarter");
  StartupPorts::RoleObjsTester().AddRoleObjsTester(*entry);
  EXPECT_NE(entry->GetComponent<RoleObjsTester>(), nullptr);
}

}  // namespace
