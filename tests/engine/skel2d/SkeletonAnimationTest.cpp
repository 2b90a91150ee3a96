// The 2D skeleton runtime: durations from its data, tracks stepped on game time, Complete on each
// loop, End once a non-looping animation runs out (then the queued one plays), and refused data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/skel2d/SkeletonAnimation.h"

using namespace engine;

namespace {

// Both event handlers write into one list, such as "complete 0:intro", so a test can check the
// order of events across tracks as well as their number.
class SkeletonAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSkel2dTypes();
    engine.logMessageReceived += [this](const std::string& m, const std::string&, LogType t) {
      if (t == LogType::Error) errors.push_back(m);
    };
    std::string error;
    data = ParseSkeletonData(R"({"animations": {"intro": 0.5, "idle": 0.2}})", error);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with null data.
    ASSERT_TRUE(data) << error;
    skeleton = GameObject::Create("Veldo")->AddComponent<SkeletonAnimation>();
    skeleton->skeletonData = data;
    skeleton->state().Complete += [this](TrackEntry* e) { events.push_back("complete " + Name(e)); };
    skeleton->state().End += [this](TrackEntry* e) { events.push_back("end " + Name(e)); };
  }
  static std::string Name(const TrackEntry* e) { return std::to_string(e->trackIndex) + ":" + e->animationName; }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) player.Step(0.1);
  }

  // The engine must stay declared before the player, because members are built in this order and
  // the player's initialiser takes the engine.
  Engine engine;
  Player player{engine};
  SkeletonData* data = nullptr;
  SkeletonAnimation* skeleton = nullptr;
  std::vector<std::string> events, errors;
};

TEST_F(SkeletonAnimationTest, AnAnimationOnceEndsAfterItsDurationAndTheQueuedOneFollows) {
  SkeletonAnimationState& state = skeleton->state();
  ASSERT_TRUE(state.SetAnimation(0, "intro", false));
  ASSERT_TRUE(state.AddAnimation(0, "idle", true));
  // Four steps of 0.1 s reach 0.4 s, short of the 0.5 s of "intro", so no event may have come yet.
  Steps(4);
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(state.GetCurrent(0));
  EXPECT_EQ(state.GetCurrent(0)->animationName, "intro");
  // Six steps make 0.6 s, past the end of "intro". Only the first two events are pinned down.
  Steps(2);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], "complete 0:intro");
  EXPECT_EQ(events[1], "end 0:intro");
  ASSERT_TRUE(state.GetCurrent(0));
  EXPECT_EQ(state.GetCurrent(0)->animationName, "idle");
  EXPECT_TRUE(state.GetCurrent(0)->loop);
  // The loop completes every 0.2 s and never ends.
  events.clear();
  // Ten steps are 1.0 s, which holds five loops of 0.2 s wherever in its loop the animation stood
  // at the start.
  Steps(10);
  EXPECT_EQ(std::count(events.begin(), events.end(), "complete 0:idle"), 5);
  EXPECT_EQ(std::count(events.begin(), events.end(), "end 0:idle"), 0);
}

TEST_F(SkeletonAnimationTest, TracksRunApartAndFollowTheTimeScale) {
  SkeletonAnimationState& state = skeleton->state();
  state.SetAnimation(0, "intro", false);
  state.SetAnimation(2, "idle", false);
  EXPECT_EQ(state.GetCurrent(1), nullptr);
  // At 0.3 s "idle" on track 2 is over and "intro" on track 0 is not. Nothing is queued behind
  // "idle", so its track falls empty.
  Steps(3);
  EXPECT_EQ(events, (std::vector<std::string>{"complete 2:idle", "end 2:idle"}));
  EXPECT_EQ(state.GetCurrent(2), nullptr);
  // Paused game time moves no track.
  Time::set_timeScale(0);
  // At normal speed these steps would carry track 0 to 0.8 s and end "intro".
  Steps(5);
  Time::set_timeScale(1);
  EXPECT_TRUE(state.GetCurrent(0));
  state.ClearTrack(0);
  EXPECT_EQ(state.GetCurrent(0), nullptr);
}

TEST_F(SkeletonAnimationTest, UnknownAnimationsAndBadDataAreRefusedWithAnError) {
  EXPECT_EQ(skeleton->state().SetAnimation(0, "missing", false), nullptr);
  EXPECT_EQ(skeleton->state().SetAnimation(-1, "intro", false), nullptr);
  // Each of the two refused calls logs one error: the unknown name and the negative track.
  EXPECT_EQ(errors.size(), 2u);
  for (const char* text : {"[]", R"({"animations": {"a": -1}})", R"({"animations": {"a": "long"}})", "not json"}) {
    std::string error;
    EXPECT_EQ(ParseSkeletonData(text, error), nullptr) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
