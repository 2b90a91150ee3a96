// The main player's target: selecting with the ring, the switch button's cycling, taps on roles
// and gears, the battle flags and the aiming line of a drag.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "control/ControlPorts.h"
#include "control/MainPlayerWorld.h"
#include "control/SegChecker.h"
#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "roles/BaseObjectTab.h"
#include "roles/RolesPending.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIRegistry.h"

namespace {

using controltest::MainPlayerTest;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// A gear on every collider object the test names.
class CountingGears : public IControlGears {
 public:
  bool Click(GameObject& go) override {
    if (&go != gear) return false;
    ++clicks;
    return true;
  }
  GameObject* gear = nullptr;
  int clicks = 0;
};

// The player at (10, 0, 10) with the main camera 3 above it looking along +z (fov 60 on the
// 16:9 screen), the ring loaded, and scripts that note every selection and tap into `calls`.
class SelectionTest : public MainPlayerTest {
 protected:
  // The base set-up has to run first because it makes `control`, whose script handles are replaced
  // below. The ring is handed over directly, so no asset has to be loaded.
  void SetUp() override {
    MainPlayerTest::SetUp();
    GameObject* camObject = GameObject::Create("Main Camera");
    camObject->set_tag("MainCamera");
    camObject->transform()->set_position(Vector3(10, 3, 10));
    camera3d = camObject->AddComponent<engine::Camera>();
    camera3d->set_fieldOfView(60);
    // The stubs join all their arguments, so the expected texts also pin how many there are: a
    // selected role is reported with two ("select:7,7"), a cleared target with -1 alone. `targets`
    // is a global so that a test can change the candidates and their order.
    host->luaState->DoString(R"(
      targets = {'7', '9', '12'}
      GameData.SelectTarget = function(...) calls[#calls + 1] = 'select:' .. table.concat({...}, ',') end
      GameData.FindAllTarget = function() return targets end
      function OnClickRoleObj(tab, uid) calls[#calls + 1] = 'click:' .. tab .. ',' .. uid end
    )");
    // The controller keeps the handles it found when it was made.
    control->SelectTargetFunction = host->GetFunction("GameData.SelectTarget");
    control->ClickRoleFunction = host->GetFunction("OnClickRoleObj");
    GameObject* ring = GameObject::Create("ring");
    GameObject::Create("red")->transform()->SetParent(ring->transform(), false);
    GameObject::Create("blue")->transform()->SetParent(ring->transform(), false);
    control->OnLoadSelectEffect(engine::Variant(), ring);
    ControlPorts::SetGears(&gears);
    for (uint32_t id : {7u, 9u, 12u}) Row(static_cast<int32_t>(id));
  }
  void TearDown() override {
    ControlPorts::SetGears(nullptr);
    MainPlayerTest::TearDown();
  }
  // A selectable monster of table row `id` at `angle` degrees off the camera's view, `dist` away.
  RoleObject* Monster(uint32_t id, float angle, float dist) {
    // A role already in the scene is moved instead of added again, which lets one test put the
    // same monster through many positions.
    RoleObject* m = sm->GetRoleObject(id);
    if (!m) m = AddMonster(id, static_cast<int32_t>(id), 0, 0);
    m->CanClick = true;
    const float rad = angle * engine::Mathf::Deg2Rad;
    // Angle 0 is straight ahead (+z) and positive angles turn toward +x: 90 degrees at distance 10
    // gives (20, 0, 10), 180 degrees at distance 4 gives (10, 0, 6).
    m->transform()->set_position(Vector3(10 + dist * std::sin(rad), 0, 10 + dist * std::cos(rad)));
    return m;
  }
  GameObject* Ring() const { return control->SelectEffect.get(); }
  uint32_t Target() const { return control->SelectTarget ? control->SelectTarget->UserId : 0; }
  // Frames of 0.25 s until `seconds` have passed.
  void Wait(float seconds) {
    // Lengths are rounded up to whole frames: 2.5 takes ten, 0.3 would take two. The small bound
    // keeps a rounding remainder from adding a frame.
    for (; seconds > 1e-4f; seconds -= 0.25f) Step(0.25f);
  }
  // A press of the switch button, after `wait` seconds.
  void Press(float wait = 0.25f) {
    Wait(wait);
    control->ChangeSelect();
  }

  engine::Camera* camera3d = nullptr;
  CountingGears gears;
};

TEST_F(SelectionTest, SelectingSetsTheRingAndReportsOnlyANewTarget) {
  RoleObject* bus = Monster(7, 0, 10);
  RoleObject* rider = Monster(9, 5, 10);
  rider->BusRole = bus;
  control->Select(rider, true);
  EXPECT_EQ(TakeLuaCalls(), "select:7,7") << "the passenger's vehicle is selected, once";
  EXPECT_EQ(Target(), 7u);
  EXPECT_EQ(sm->MainPlayerSelectId, 7u);
  ASSERT_TRUE(Ring());
  EXPECT_EQ(Ring()->transform()->parent(), bus->transform());
  EXPECT_TRUE(Ring()->activeSelf());

  control->Select(bus, true);
  EXPECT_EQ(TakeLuaCalls(), "") << "the target again";

  RoleObject* flyer = Monster(12, 0, 12);
  flyer->CurBusMode = RoleObject::BusMode::FlyClientAuto;
  // The flag is lowered first because the call below passes true: a controller that stored the
  // flag before refusing the vehicle would be caught.
  control->IsManualSelect = false;
  control->Select(flyer, true);
  EXPECT_EQ(TakeLuaCalls(), "");
  EXPECT_EQ(Target(), 7u);
  EXPECT_FALSE(control->IsManualSelect) << "a client-flown vehicle changes nothing";
  flyer->CurBusMode = RoleObject::BusMode::Ground;

  auto tab = std::make_shared<BaseObjectTab>();
  tab->SelectEffectScale = 0.5f;
  flyer->RoleTab = tab;
  flyer->SetRoleScale(2);
  control->Select(flyer, false);
  EXPECT_EQ(TakeLuaCalls(), "select:12,12");
  EXPECT_NEAR(Ring()->transform()->localScale().x, 1, 1e-5f) << "role scale 2 x ring scale 0.5";

  // A null role clears the target: the scene manager's id returns to 0, and the ring is both
  // hidden and taken off the role it was attached to.
  control->Select(static_cast<RoleObject*>(nullptr), false);
  EXPECT_EQ(TakeLuaCalls(), "select:-1");
  EXPECT_EQ(sm->MainPlayerSelectId, 0u);
  EXPECT_FALSE(Ring()->activeSelf());
  EXPECT_FALSE(Ring()->transform()->parent());
  control->Select(static_cast<RoleObject*>(nullptr), false);
  EXPECT_EQ(TakeLuaCalls(), "") << "nothing to clear: no report";

  // The scene manager's selection goes through the controller; an id it does not know clears.
  sm->Select(12, true);
  EXPECT_EQ(TakeLuaCalls(), "select:12,12");
  EXPECT_TRUE(control->IsManualSelect);
  sm->Select(999, false);
  EXPECT_EQ(TakeLuaCalls(), "select:-1");
  EXPECT_EQ(sm->MainPlayerSelectId, 0u);
}

// The script offers one candidate, so the list length tells whether it passed the filter. The view
// limit lies between 50 and 55 degrees, and 50 on the other side passes too. Behind the player 4
// units pass and 6 do not, so nearness can stand in for being in view. The range ends just before
// 30.
TEST_F(SelectionTest, TheSwitchButtonTakesNearbyRolesInViewOnly) {
  struct Case {
    float angle, dist;
    bool kept;
  } cases[] = {
      {50, 20, true}, {55, 20, false}, {-50, 20, true}, {180, 4, true}, {180, 6, false}, {0, 29.9f, true}, {0, 30, false},
  };
  host->luaState->DoString("targets = {'7'}");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.angle << " degrees, " << c.dist << " away");
    Monster(7, c.angle, c.dist);
    // 2.5 s is longer than a list is kept, so each case is judged on a fresh list and not on the
    // one of the case before.
    Press(2.5f);
    EXPECT_EQ(control->selectList.size(), c.kept ? 1u : 0u);
  }
  TakeLuaCalls();
  control->Select(static_cast<RoleObject*>(nullptr), false);
  Monster(7, 0, 10);
  Press(2.5f);
  control->IsManualSelect = false;
  TakeLuaCalls();
  Press(2.5f);
  EXPECT_EQ(TakeLuaCalls(), "") << "the only candidate is the target already";
  EXPECT_TRUE(control->IsManualSelect);
}

TEST_F(SelectionTest, TheSwitchButtonStepsThroughTheNearestFirstAndStartsOverAfterTwoSeconds) {
  // Monsters 7 and 9 tie at 12 units on either side of the view and 12 stands at 20, so the list
  // is 7, 9, 12. With 7 already the target, the first press passes over index 0 and stops at 1.
  Monster(7, 10, 12);
  Monster(9, -10, 12);
  Monster(12, 0, 20);
  control->Select(sm->GetRoleObject(7), false);
  TakeLuaCalls();
  Press(2.5f);
  EXPECT_EQ(control->selectList.size(), 3u);
  EXPECT_EQ(TakeLuaCalls(), "select:9,9") << "equal distances keep the script's order; the target is skipped";
  EXPECT_EQ(control->selectIndex, 1);
  // 1.5 s is within the two seconds, so the index moves on from 1 to 2. The press after it runs
  // past the end and rebuilds; the target is 12 by then, so the first entry, 7, can be taken.
  Press(1.5f);
  EXPECT_EQ(TakeLuaCalls(), "select:12,12");
  Press(1.5f);
  EXPECT_EQ(TakeLuaCalls(), "select:7,7") << "past the end: a new list from the nearest";
  Press(2.5f);
  EXPECT_EQ(TakeLuaCalls(), "select:9,9") << "a late press starts over and skips the target";

  // The places are unchanged and just the script's order differs: a sort that broke ties by id
  // would put 7 before 9 here.
  host->luaState->DoString("targets = {'9', '7', '12'}");
  control->Select(static_cast<RoleObject*>(nullptr), false);
  TakeLuaCalls();
  Press(2.5f);
  EXPECT_EQ(TakeLuaCalls(), "select:9,9") << "the script's order of equals";
  EXPECT_EQ(control->selectList[1]->UserId, 7u);

  // The two seconds have to run out first: within them the button would step through the old list
  // and not ask the script for `targets`.
  Wait(2.5f);
  host->luaState->DoString(R"(
    targets = {'7', 'x1'}
    ok, err = pcall(function() MainPlayerController.Instance:ChangeSelect() end)
  )");
  EXPECT_EQ(Lua("tostring(ok)"), "false");
  EXPECT_NE(Lua("tostring(err)").find("x1"), std::string::npos) << Lua("tostring(err)");
  // The readable '7' stands before the bad entry, and still the call fails before any target is
  // taken, so 9 stays selected.
  EXPECT_EQ(TakeLuaCalls(), "") << "nothing selected";
  EXPECT_EQ(Target(), 9u);
}

TEST_F(SelectionTest, AShortTapOffTheUiReportsTheRoleAndClicksAGearOnTheSameCollider) {
  RoleObject* m = Monster(7, 0, 10);
  ASSERT_TRUE(m->BoxCollider);
  m->BoxCollider->set_enabled(true);
  // A height of 2 about a centre 1 up spans local heights 0 to 2. The tap aims at height 1 over
  // the monster's place, 10 units ahead at z 20.
  m->BoxCollider->center = Vector3(0, 1, 0);
  m->BoxCollider->size = Vector3(2, 2, 2);
  gears.gear = m->BoxCollider->gameObject();
  const Vector3 p = camera3d->WorldToScreenPoint(Vector3(10, 1, 20));
  const Vector2 at(p.x, p.y);
  TakeLuaCalls();
  // The finger is gone, and the press released, in the frame after the tap.
  Tap(0, at, 0.05f);
  Frame();
  // "free" belongs to the release of the press and not to the tap: the long hold below gives it
  // without a click.
  EXPECT_EQ(TakeLuaCalls(), "free click:7,7");
  EXPECT_EQ(gears.clicks, 1);

  Touch(0, controltest::TouchPhase::Began, at);
  for (int i = 0; i < 6; ++i) Frame(0.05f);
  Touch(0, controltest::TouchPhase::Ended, at);
  Frame(0.05f);
  Frame(0.05f);
  EXPECT_EQ(TakeLuaCalls(), "free") << "held 0.3 s: no tap";

  // The widget is centred on the same pixel, so the tap that worked before now gives neither
  // "free" nor a click, and the gear's count stays at 1 from the first tap.
  Widget(at, 800, 800);
  Tap(0, at, 0.05f);
  Frame();
  EXPECT_EQ(TakeLuaCalls(), "") << "over the UI";
  EXPECT_EQ(gears.clicks, 1);
}

TEST_F(SelectionTest, ABattleFlagSitsOnTheBodyOfTheLastRoleItWasPutOn) {
  RoleObject* a = Monster(7, 0, 10);
  RoleObject* b = Monster(9, 0, 12);
  control->ownSideFlagChange(a, true);  // not loaded: nothing
  control->OnLoadOwnBattleEffect(engine::Variant(), GameObject::Create("flag"));
  GameObject* flag = control->ownSideBattleEffect.get();
  ASSERT_TRUE(flag);
  EXPECT_FALSE(flag->activeSelf());
  EXPECT_EQ(flag->layer(), ConstDefine::Layer::EffectBlend);
  // The flag goes from one role to the next without being taken off the first: a single object is
  // re-parented.
  control->ownSideFlagChange(a, true);
  control->ownSideFlagChange(b, true);
  EXPECT_EQ(flag->transform()->parent(), b->transform());
  EXPECT_NEAR(flag->transform()->localPosition().y, b->BodyHeight(), 1e-5f);
  EXPECT_TRUE(flag->activeSelf());
  control->ownSideFlagChange(b, false);
  EXPECT_FALSE(flag->transform()->parent());
  EXPECT_FALSE(flag->activeSelf());
  EXPECT_FALSE(control->enemySideBattleEffect);
}

// The aiming line from the main player: a drag between two UI objects a number of pixels apart.
class SegCheckerTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    ASSERT_TRUE(toolkit::UIRegistry::Find());
    toolkit::UIRegistry::Find()->lastEventCamera = uiRoot->GetComponentInChildren<toolkit::UIEventCamera>();
    // Both objects start on the same pixel, so the drag has length 0 and aiming has not begun when
    // a test starts.
    origin = Ui(Vector2(1200, 300));
    finger = Ui(Vector2(1200, 300));
    checker = GameObject::Create("checker")->AddComponent<SegChecker>();
    marker = GameObject::Create("marker");
    checker->SetEffect(marker);
    checker->SetStarterUniqueId(1);
    checker->uiObj = finger;
    checker->startUiObj = origin;
    Frame();
  }
  GameObject* Ui(Vector2 px) {
    GameObject* go = GameObject::Create("ui");
    go->transform()->SetParent(uiRoot->transform(), false);
    // The position is local to the UI root, so it is set after parenting: pixel (1200, 300)
    // becomes (240, -240).
    Drag(go, px);
    return go;
  }
  // The UI camera shows one unit of the root as one pixel about the screen centre.
  static void Drag(GameObject* go, Vector2 px) { go->transform()->set_localPosition(Vector3(px.x - 960, px.y - 540, 0)); }
  GameObject* origin = nullptr;
  GameObject* finger = nullptr;
  GameObject* marker = nullptr;
  SegChecker* checker = nullptr;
};

TEST_F(SegCheckerTest, AimingStartsAtTheDragLimitAndReportsEachNewlyNearestRoleOnce) {
  Monster(7, 80, 10);    // right of the player
  Monster(9, -80, 10);   // left of it
  checker->SetTargetList(std::vector<uint32_t>{7, 9});
  TakeLuaCalls();
  Drag(finger, Vector2(1209.9f, 300));
  Frame();
  EXPECT_FALSE(checker->canCheck) << "9.9 pixels";
  EXPECT_FALSE(marker->activeSelf());
  // The limit is inclusive: 1210 - 1200 is exactly 10. `canCheck` turns true in this frame, and
  // one more frame passes before the marker and the first report are expected.
  Drag(finger, Vector2(1210, 300));
  Frame();
  EXPECT_TRUE(checker->canCheck) << "10 pixels";
  Frame();
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_EQ(TakeLuaCalls(), "click:7,7") << "dragged right";
  Frame();
  Frame();
  EXPECT_EQ(TakeLuaCalls(), "") << "the same role stays the nearest";
  const Vector3 start = marker->transform()->position();
  EXPECT_NEAR(start.x, 10, 1e-4f);
  EXPECT_NEAR(start.y, 0.2f, 1e-4f);
  EXPECT_NEAR(marker->transform()->forward().x, 1, 1e-4f);
  // From 10 pixels right of the origin to 10 left of it: the nearest role changes from 7 to 9, and
  // one frame is enough because aiming is already on.
  Drag(finger, Vector2(1190, 300));
  Frame();
  EXPECT_EQ(TakeLuaCalls(), "click:9,9");
  checker->SetTargetList(std::vector<uint32_t>{});
  Drag(finger, Vector2(1210, 300));
  Frame();
  EXPECT_EQ(TakeLuaCalls(), "") << "an empty list reports nothing";
  EXPECT_NEAR(marker->transform()->forward().x, 1, 1e-4f) << "the line still follows the drag";
}

}  // namespace
