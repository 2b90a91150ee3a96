// Screen-edge arrows: the sectors of tracked roles off screen show their arrows, checked ten times
// a second; sector 3 never shows; ids count as often as they were added; stopCheck freezes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "hud/UIArrowPromptMgr.h"
#include "lua/State.h"
#include "widgets/WidgetsLua.h"

using engine::GameObject;

namespace {

// At 50 frames a second, six frames are 0.12 s. That is just longer than the tenth of a second
// between checks, so Frame(6) is enough for one check to run.
constexpr double kFrame = 0.02;

// Where the test puts its roles: on screen, or off it in a sector; unknown ids are off screen in
// no sector (-1), as the scene manager reports them.
struct FakeRoles : IArrowRoleQueries {
  struct Place {
    bool inScreen;
    int32_t sector;
  };
  std::map<uint32_t, Place> places;
  // Counts on-screen queries, not checks. The two agree only while a single role is tracked.
  int asked = 0;
  bool IsRoleInScreen(uint32_t id) override {
    ++asked;
    auto it = places.find(id);
    return it != places.end() && it->second.inScreen;
  }
  int32_t GetRoleUIArea(uint32_t id) override {
    auto it = places.find(id);
    return it == places.end() ? -1 : it->second.sector;
  }
};

class UIArrowPromptMgrTest : public ::testing::Test {
 protected:
  // The manager is reached through its shared instance, yet the counts asserted below need it to
  // start each test with no roles. The arrows start inactive, so an arrow that shows was switched
  // on by the manager.
  void SetUp() override {
    mgr = UIArrowPromptMgr::GetInstance().get();
    mgr->roleQueries = &roles;
    for (int32_t sector = 0; sector < 8; ++sector) {
      arrows[sector] = GameObject::Create("arrow_" + std::to_string(sector));
      arrows[sector]->SetActive(false);
      mgr->AddArrow(sector, arrows[sector]);
    }
  }
  // A frame of the scene manager's step.
  void Frame(int frames = 1) {
    // The clock moves before the update, so each update works with the time of its own frame.
    for (int i = 0; i < frames; ++i) {
      player.Step(kFrame);
      mgr->UpdateArrowPrompt();
    }
  }
  // Lists the active sectors in ascending order, since the map is sorted: sectors 2 and 7 would
  // read "27". It dereferences each pointer, so a destroyed arrow has to be erased from the map
  // first.
  std::string Shown() const {
    std::string s;
    for (const auto& [sector, arrow] : arrows)
      if (arrow->activeSelf()) s += std::to_string(sector);
    return s;
  }

  // Declared before the player, which holds on to it by reference and so has to be destroyed
  // first.
  engine::Engine engine;
  engine::Player player{engine};
  FakeRoles roles;
  UIArrowPromptMgr* mgr = nullptr;
  std::map<int32_t, GameObject*> arrows;
};

TEST_F(UIArrowPromptMgrTest, ARoleLeavingToTheLowerRightShowsTheSectorSevenArrowWithinATenthOfASecond) {
  EXPECT_EQ(UIArrowPromptMgr::GetInstance().get(), mgr);
  roles.places[501] = {true, 7};
  mgr->AddRoleId(501);
  Frame(10);
  EXPECT_EQ(Shown(), "");
  roles.places[501].inScreen = false;
  int frames = 0;
  // The limit of 20 frames turns an arrow that stays hidden into a failed expectation instead of
  // an endless loop. The bound of 0.1 s is five frames, with 1e-6 for rounding.
  while (Shown().empty() && frames < 20) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(Shown(), "7");
  EXPECT_LE(frames * kFrame, 0.1 + 1e-6);
  roles.places[501].inScreen = true;
  Frame(6);
  EXPECT_EQ(Shown(), "");
}

TEST_F(UIArrowPromptMgrTest, TheChecksRunTenTimesASecondAndKeepTheArrowsInBetween) {
  roles.places[1] = {false, 2};
  mgr->AddRoleId(1);
  Frame(50);  // one second
  // One tracked role means one query a check, so ten are expected in the second; one more or less
  // depends on where the first check falls.
  EXPECT_GE(roles.asked, 9);
  EXPECT_LE(roles.asked, 11);
  EXPECT_EQ(Shown(), "2");
}

TEST_F(UIArrowPromptMgrTest, TwoRolesInOneSectorKeepItsArrowUntilBothAreBack) {
  roles.places[1] = {false, 6};
  roles.places[2] = {false, 6};
  mgr->AddRoleId(1);
  mgr->AddRoleId(2);
  Frame(6);
  EXPECT_EQ(Shown(), "6");
  roles.places[1].inScreen = true;
  Frame(6);
  EXPECT_EQ(Shown(), "6");
  roles.places[2].inScreen = true;
  Frame(6);
  EXPECT_EQ(Shown(), "");
}

TEST_F(UIArrowPromptMgrTest, SectorThreeNeverShowsSectorFiveDoesAndAnUnknownRoleShowsNone) {
  struct Case {
    int32_t sector;
    std::string shown;
  };
  // Id 9 is reused and removed after each case, so the next check must also hide the previous
  // arrow: after sector 5, the expected "0" allows no leftover "5".
  for (const Case& c : {Case{3, ""}, Case{5, "5"}, Case{0, "0"}, Case{4, "4"}}) {
    roles.places[9] = {false, c.sector};
    mgr->AddRoleId(9);
    Frame(6);
    EXPECT_EQ(Shown(), c.shown) << "sector " << c.sector;
    mgr->RomoveRoleId(9);
  }
  mgr->AddRoleId(12345);  // unknown to the scene
  Frame(6);
  EXPECT_EQ(Shown(), "");
}

TEST_F(UIArrowPromptMgrTest, AnIdAddedTwiceAndRemovedOnceStaysTracked) {
  roles.places[7] = {false, 1};
  mgr->AddRoleId(7);
  mgr->AddRoleId(7);
  // Two adds less one removal leave the id tracked; only the second removal further down brings
  // the count to zero.
  mgr->RomoveRoleId(7);
  mgr->RomoveRoleId(8);  // not tracked: nothing
  EXPECT_EQ(mgr->GetRoleCount(), 1);
  Frame(6);
  EXPECT_EQ(Shown(), "1");
  mgr->RomoveRoleId(7);
  EXPECT_EQ(mgr->GetRoleCount(), 0);
  Frame(6);
  EXPECT_EQ(Shown(), "");
}

TEST_F(UIArrowPromptMgrTest, StopCheckFreezesTheArrowsAndClearForgetsEverythingButTheirState) {
  roles.places[1] = {false, 0};
  mgr->AddRoleId(1);
  Frame(6);
  mgr->stopCheck = true;
  roles.places[1] = {false, 6};
  // Twenty frames are 0.4 s, long enough for several checks, so an unchanged arrow shows that
  // stopCheck held them back.
  Frame(20);
  EXPECT_EQ(Shown(), "0");
  mgr->stopCheck = false;
  Frame(6);
  EXPECT_EQ(Shown(), "6");

  mgr->Clear();
  EXPECT_EQ(mgr->GetRoleCount(), 0);
  EXPECT_TRUE(mgr->mArrowDic.empty());
  Frame(6);
  EXPECT_EQ(Shown(), "6");  // the arrows keep their state
}

TEST_F(UIArrowPromptMgrTest, ADestroyedArrowIsSkippedAndAReplacedOneTakesItsSector) {
  roles.places[1] = {false, 5};
  mgr->AddRoleId(1);
  engine::Object::DestroyImmediate(arrows[5]);
  // Shown would otherwise read the destroyed object. The manager is not told and still has the
  // sector registered when the next check comes.
  arrows.erase(5);
  Frame(6);
  EXPECT_EQ(Shown(), "");
  GameObject* other = GameObject::Create("arrow_5b");
  // Inactive at first, so the last expectation holds only if the manager switched on the
  // replacement while role 1 stayed off screen.
  other->SetActive(false);
  mgr->AddArrow(5, other);
  Frame(6);
  EXPECT_TRUE(other->activeSelf());
}

TEST_F(UIArrowPromptMgrTest, ScriptsReachTheSharedInstance) {
  std::unique_ptr<lua::State> lua = widgets_test::StartLua();
  lua->DoString(R"(
    local m = UIArrowPromptMgr.GetInstance()
    m:AddRoleId(42)
    m:AddRoleId(43)
    m:RomoveRoleId(42)
    m.stopCheck = true
  )");
  EXPECT_EQ(mgr->GetRoleCount(), 1);
  EXPECT_TRUE(mgr->stopCheck);
  lua::Results r = lua->DoString("return UIArrowPromptMgr.GetInstance():GetRoleCount()");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].ToInt32(), 1);
}

}  // namespace
