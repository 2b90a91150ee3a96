// The skill range tracker against the scene manager's main player, with the scripts' reports
// recorded by a real Lua host, on frames of game time the tests choose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "scene/SceneTestSupport.h"
#include "skills/SkillConfig.h"
#include "skills/SkillRangeManager.h"

namespace {

using engine::Vector3;

// The tests add shapes under an id, move the main player and run passes, while Lua functions with
// the names the tracker calls write each report to a list. Expectations compare that list as one
// string, so the order of the reports is tested along with their number.
class SkillRangeManagerTest : public scenetest::SceneTest {
 protected:
  // The base set-up has to come first, since it provides the Lua host in which the report
  // functions are defined.
  void SetUp() override {
    SceneTest::SetUp();
    host->luaState->DoString(R"(
      range_calls = {}
      local function note(s) range_calls[#range_calls + 1] = s end
      function OnPlayerEnterSkillRange(id) note('enter:' .. id) end
      function OnPlayerLeaveSkillRange(id) note('leave:' .. id) end
      function OnRemoveSkillRang(id) note('removed:' .. id) end
    )");
    ranges = SkillRangeManager::GetInstance();
  }
  // Reading also empties the list, so each expectation covers only what was reported since the
  // previous call.
  std::string Reports() {
    std::string out = Lua("table.concat(range_calls, ' ')");
    host->luaState->DoString("range_calls = {}");
    return out;
  }
  // Game time moved on to `t` in frames of at most 0.2 s, then one pass.
  void PassAt(float t) {
    while (engine::Time::time() < t - 1e-6f) player->Step(std::min(0.2, static_cast<double>(t - engine::Time::time())));
    // The small tolerance in the loop above keeps float rounding from adding one more tiny frame
    // when the time is already at the target.
    ranges->UpdateSkillRang();
  }
  // Moves the player only; enter and leave reports follow in the next pass that is due.
  // MainPlayerAt must have set main before this is called.
  void Stand(Vector3 at) { main->transform()->set_position(at); }

  std::shared_ptr<SkillRangeManager> ranges;
  RoleObject* main = nullptr;
};

TEST_F(SkillRangeManagerTest, TheAreaTestsOfTheThreeShapes) {
  // The ring runs from 2 to 5 around (10, 0, 10), and both radii belong to it. The points at
  // heights 7 and -3 still count, because only the ground distance matters.
  const SkillRing ring(2, 5, 1, Vector3(10, 0, 10));
  // The direction rises 3 for every 2 forward. Only with its height dropped does it point along z,
  // as the 29 degree cases need. The 30 degrees apply to each side, so the sector spans 60 in all:
  // 29 is inside on both sides and 31 is outside.
  const SkillSector sector(0, 8, 30, Vector3(0, 3, 2), 1, Vector3(0, 0, 0));
  // 4 across x, 6 along z, centred on the origin.
  const SkillRect rect(1, Vector3(0, 0, 0), Vector3(0, 0, 1), 4, 6);
  // Converts degrees to radians for the points below, which lie 5 from the apex and so well within
  // the radius of 8; their angle alone decides.
  const float rad = 0.017453292f;
  struct Case {
    const char* what;
    bool inside;
    bool expected;
  };
  const Case cases[] = {
      {"ring at its inner radius", ring.IsInArea(Vector3(12, 7, 10)), true},
      {"ring at its outer radius", ring.IsInArea(Vector3(10, -3, 15)), true},
      {"ring inside its hole", ring.IsInArea(Vector3(11, 0, 10)), false},
      {"ring beyond it", ring.IsInArea(Vector3(10, 0, 15.01f)), false},
      {"sector 29 degrees right", sector.IsInArea(Vector3(5 * std::sin(29 * rad), 0, 5 * std::cos(29 * rad))), true},
      {"sector 29 degrees left", sector.IsInArea(Vector3(-5 * std::sin(29 * rad), 9, 5 * std::cos(29 * rad))), true},
      {"sector 31 degrees right", sector.IsInArea(Vector3(5 * std::sin(31 * rad), 0, 5 * std::cos(31 * rad))), false},
      {"sector 31 degrees left", sector.IsInArea(Vector3(-5 * std::sin(31 * rad), 0, 5 * std::cos(31 * rad))), false},
      {"sector beyond its radius", sector.IsInArea(Vector3(0, 0, 8.5f)), false},
      {"sector at its apex (angle under 90)", sector.IsInArea(Vector3(0, 0, 0)), false},
      {"rectangle centre, any height", rect.IsInArea(Vector3(0, 40, 0)), true},
      {"rectangle near a corner", rect.IsInArea(Vector3(1.9f, 0, 2.9f)), true},
      {"rectangle on its long edge", rect.IsInArea(Vector3(2, 0, 0)), false},
      {"rectangle on its short edge", rect.IsInArea(Vector3(0, 0, -3)), false},
      {"rectangle beyond its end", rect.IsInArea(Vector3(0, 0, 3.1f)), false},
  };
  // The rectangle reaches 2 to each side and 3 to each end, and unlike the ring it leaves its
  // borders out: x = 2 and z = -3 are outside, while (1.9, 2.9) is inside.
  for (const Case& c : cases) EXPECT_EQ(c.inside, c.expected) << c.what;
  // At the apex there is no direction to measure, and the angle is taken as 90. That fails a limit
  // of 30, as in the table above, but meets a limit of 90.
  EXPECT_TRUE(SkillSector(0, 8, 90, Vector3(0, 0, 1), 1, Vector3(0, 0, 0)).IsInArea(Vector3(0, 0, 0)))
      << "at the apex the angle counts as 90";
}

TEST_F(SkillRangeManagerTest, PassesRunAtMostEveryTenthOfASecond) {
  main = MainPlayerAt(Vector3(0, 0, 0));
  // The arguments are inner radius, outer radius, id, centre and seconds; the 10 s keep the ring
  // alive through all four passes.
  ranges->AddSkillRing(0, 3, 7, Vector3(0, 0, 0), 10);
  PassAt(0.09f);
  EXPECT_EQ(Reports(), "") << "the first pass waits for 0.1 s of game time";
  PassAt(0.1f);
  EXPECT_EQ(Reports(), "enter:7");
  Stand(Vector3(9, 0, 0));
  PassAt(0.15f);
  EXPECT_EQ(Reports(), "") << "0.05 s after the last pass";
  // The last pass that ran was at 0.1, since the one at 0.15 was skipped, so 0.11 s have gone by
  // and the move made before 0.15 is noticed now.
  PassAt(0.21f);
  EXPECT_EQ(Reports(), "leave:7");
}

TEST_F(SkillRangeManagerTest, TheLastAddOfAnIdSetsTheEndOfAllItsShapes) {
  // The player stands far from both shapes, so no enter or leave report mixes with the removals.
  main = MainPlayerAt(Vector3(50, 0, 50));
  ranges->AddSkillRing(0, 3, 7, Vector3(0, 0, 0), 5);
  // The end time is kept once per id, so this call replaces the ring's 5 s with 1 s. Note that the
  // sector takes its id after the direction, not in the ring's place.
  ranges->AddSkillSector(0, 3, 30, Vector3(0, 0, 1), 7, Vector3(0, 0, 0), 1);
  PassAt(0.9f);
  EXPECT_EQ(Reports(), "");
  PassAt(1.01f);
  EXPECT_EQ(Reports(), "removed:7 removed:7") << "the ring ends with the sector, after 1 s";
  // Both the shapes and the end time must go; a leftover key would make the id look alive.
  EXPECT_FALSE(ranges->mRingDic.ContainsKey(7));
  EXPECT_FALSE(ranges->mTimeRange.ContainsKey(7));
}

TEST_F(SkillRangeManagerTest, AShapeEndingWithThePlayerInsideIsRemovedWithoutALeave) {
  main = MainPlayerAt(Vector3(1, 0, 0));
  ranges->AddSkillRing(0, 3, 4, Vector3(0, 0, 0), 0.3f);
  // The rectangle lies along x with a half length of 2, so the player at x = 1 is inside it as
  // well as inside the ring.
  ranges->AddSkillRect(4, Vector3(0, 0, 0), Vector3(1, 0, 0), 2, 4, 0.3f);
  PassAt(0.1f);
  EXPECT_EQ(Reports(), "enter:4 enter:4") << "each shape keeps its own flag";
  // Ending a shape sends only the removal report, so scripts must treat it as the end of a stay
  // too and not wait for a leave.
  PassAt(0.31f);
  EXPECT_EQ(Reports(), "removed:4 removed:4");
  PassAt(0.5f);
  EXPECT_EQ(Reports(), "");
  ranges->RemoveSkillRange(4);
  EXPECT_EQ(Reports(), "") << "an id without shapes reports nothing";
}

// The player at z = 2 is inside both the sector and the rectangle, yet the answer is false until a
// ring of the id contains him. The ring from 4 to 6 has him in its hole; the ring from 0 to 3
// turns the answer to true, so one matching ring is enough.
TEST_F(SkillRangeManagerTest, IsInSkillAreaAsksTheRingsOnly) {
  main = MainPlayerAt(Vector3(0, 0, 2));
  ranges->AddSkillSector(0, 5, 45, Vector3(0, 0, 1), 3, Vector3(0, 0, 0), 5);
  ranges->AddSkillRect(3, Vector3(0, 0, 0), Vector3(0, 0, 1), 4, 8, 5);
  EXPECT_FALSE(ranges->IsInSkillArea(3));
  ranges->AddSkillRing(4, 6, 3, Vector3(0, 0, 0), 5);
  EXPECT_FALSE(ranges->IsInSkillArea(3));
  ranges->AddSkillRing(0, 3, 3, Vector3(0, 0, 0), 5);
  EXPECT_TRUE(ranges->IsInSkillArea(3));
  EXPECT_EQ(Lua("tostring(SkillRangeManager.GetInstance():IsInSkillArea(3))"), "true");
  // Three enters come from the small ring, the sector and the rectangle. Had the questions above
  // set an inside flag, the ring's enter would be missing.
  PassAt(0.1f);
  EXPECT_EQ(Reports(), "enter:3 enter:3 enter:3") << "asking changed no flag";
}

TEST_F(SkillRangeManagerTest, WithoutAMainPlayerTheScriptsGetAnErrorNamingTheCall) {
  ranges->AddSkillRing(0, 3, 3, Vector3(0, 0, 0), 5);
  // Moves past the 0.1 s interval first, so that the pass is due and cannot return early before it
  // looks for the player.
  player->Step(0.1);
  // pcall returns false and then the message, and select(2, ...) keeps the message. The failure
  // thus reaches the script as an ordinary Lua error it can catch.
  EXPECT_EQ(Lua("select(2, pcall(function() return SkillRangeManager.GetInstance():IsInSkillArea(3) end))")
                .find("IsInSkillArea: there is no main player") != std::string::npos,
            true);
  EXPECT_EQ(Lua("select(2, pcall(function() SkillRangeManager.GetInstance():UpdateSkillRang() end))")
                .find("UpdateSkillRang: there is no main player") != std::string::npos,
            true);
}

TEST_F(SkillRangeManagerTest, AfterClearAllSectorsAndRectanglesKeepReporting) {
  main = MainPlayerAt(Vector3(0, 0, 2));
  ranges->AddSkillRing(0, 5, 1, Vector3(0, 0, 0), 2);
  ranges->AddSkillSector(0, 5, 45, Vector3(0, 0, 1), 2, Vector3(0, 0, 0), 2);
  ranges->AddSkillRect(3, Vector3(0, 0, 0), Vector3(0, 0, 1), 4, 8, 2);
  // Drops the rings only. Id 1 never reports afterwards, while the sector of id 2 and the
  // rectangle of id 3 go on to their normal end.
  ranges->ClearAll();
  EXPECT_EQ(Reports(), "") << "clearing reports nothing";
  PassAt(0.1f);
  EXPECT_EQ(Reports(), "enter:2 enter:3");
  // Behind the origin the player is out of the sector but still within the rectangle's half length
  // of 4, so just one leave follows.
  Stand(Vector3(0, 0, -2));
  PassAt(0.21f);
  EXPECT_EQ(Reports(), "leave:2");
  PassAt(2.01f);
  EXPECT_EQ(Reports(), "removed:2 removed:3") << "the ring's end time stayed and ends nothing";
}

// The reports call back into the manager while it walks its shapes, so the walk must survive its
// lists being changed. The done flag matters because the new sector also reports an enter for id
// 1, which would otherwise remove and add everything again.
TEST_F(SkillRangeManagerTest, ReportsMayAddAndRemoveRangesDuringThePass) {
  main = MainPlayerAt(Vector3(0, 0, 0));
  host->luaState->DoString(R"(
    local note, done = OnPlayerEnterSkillRange, false
    function OnPlayerEnterSkillRange(id)
      note(id)
      local m = SkillRangeManager.GetInstance()
      if id == 1 and not done then
        done = true
        m:RemoveSkillRange(1)
        m:RemoveSkillRange(2)
        m:AddSkillRing(0, 2, 9, Vector3.New(0, 0, 0), 1)
        m:AddSkillSector(0, 2, 90, Vector3.New(0, 0, 1), 1, Vector3.New(0, 0, 0), 1)
      end
    end
    local removed = OnRemoveSkillRang
    function OnRemoveSkillRang(id)
      removed(id)
      if id == 5 then SkillRangeManager.GetInstance():AddSkillRing(0, 2, 5, Vector3.New(0, 0, 0), 1) end
    end
  )");
  // Three rings share the id, yet removing it gives a single removed:1, so rings are reported once
  // per id and not once per ring.
  for (int i = 0; i < 3; ++i) ranges->AddSkillRing(0, 2, 1, Vector3(0, 0, 0), 5);
  ranges->AddSkillRing(0, 2, 2, Vector3(0, 0, 0), 5);
  PassAt(0.1f);
  EXPECT_EQ(Reports(), "enter:1 removed:1 removed:2 enter:1")
      << "the rest of id 1's rings and id 2 went; the new sector of id 1 was tested in the same pass";
  // Ring 9 was added while the rings were being walked, so it waits for this pass, unlike the
  // sector, whose kind was tested later in the first one.
  PassAt(0.21f);
  EXPECT_EQ(Reports(), "enter:9");
  // This ring ends at about 0.26, before the next pass at 0.32. That pass still reports the enter
  // first, so the inside test runs ahead of the check for ended ids.
  ranges->AddSkillRing(0, 2, 5, Vector3(0, 0, 0), 0.05f);
  PassAt(0.32f);
  EXPECT_EQ(Reports(), "enter:5 removed:5") << "the ring added by the removal report keeps its own end";
  // The removal report adds a new ring under the id being removed. Erasing the id after the report
  // instead of before it would wipe out that new ring and its end time.
  EXPECT_TRUE(ranges->mRingDic.ContainsKey(5));
  EXPECT_TRUE(ranges->mTimeRange.ContainsKey(5));
}

}  // namespace

namespace {

// The scene manager's skill-range event adds the scripts' row's ring, and its frame step tracks it.
TEST_F(SkillRangeManagerTest, TheScenesSkillRangesAreTrackedInItsFrameStep) {
  // The player is 4 away from the caster at the origin, beyond the row's radius of 3, but 1 away
  // from the point (5, 0) given below. The enter report therefore shows that the ring lies at that
  // point.
  main = MainPlayerAt(Vector3(4, 0, 0));
  AddPlayer(20, 120, 0, 0);
  // Adding the range looks up its row through this table, which asks the script function defined
  // next.
  NewConfigInstance<SkillConfig>();
  host->luaState->DoString(R"(
    function GetSkillTab(id)
      local t = SkillTab.New()
      t.Id, t.RangeType, t.FireTargetType, t.RangeParam, t.WarningTime = id, 1, 1, {0, 3}, 0.5
      return t
    end)");
  sm->AddSkillRange(20, std::vector<uint32_t>{1}, {5}, {0}, 305, 0);
  ASSERT_TRUE(ranges->mRingDic.ContainsKey(305));
  // No pass is called by hand here: three frames of 0.05 s carry the time over the 0.1 s interval,
  // and eight more bring it to 0.55 s, past the warning time of 0.5 s that serves as the ring's
  // life.
  for (int i = 0; i < 3; ++i) player->Step(0.05);
  EXPECT_EQ(Reports(), "enter:305") << "the frame step ran the pass";
  for (int i = 0; i < 8; ++i) player->Step(0.05);
  EXPECT_EQ(Reports(), "removed:305");
  EXPECT_EQ(SkillRangeStats::Current().added, 1);
  EXPECT_EQ(SkillRangeStats::Current().entered, 1);
  EXPECT_EQ(SkillRangeStats::Current().removed, 1);
}

}  // namespace
