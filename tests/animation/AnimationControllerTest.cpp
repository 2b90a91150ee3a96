// The players' table-driven state machine on a real scene role with real clips: clip speeds and
// wrap modes, the row changes of events and finished states, mixes, carried clip times, start
// sounds, the first clip after loading, lock-on strafing and rows that name no row.
#include <gtest/gtest.h>

#include "ControllerWorld.h"
#include "engine/core/Time.h"

using namespace animtest;
using engine::Vector3;
using AnimationState = AnimationController::AnimationState;

namespace {

// Runs the player controller on the rows of the table that ControllerWorld provides, except where
// a test loads its own. Row and State read the current state; Enter goes to a row directly.
class AnimationControllerTest : public ControllerWorld {
 protected:
  // Makes a fresh state of `row` current, as an event leading there does.
  AnimationState* Enter(RoleObject* ro, int32_t row, float carried = 0) {
    AnimationController* ac = Controller(ro);
    // The row must exist in the loaded table. The carried time is the clip time that the new state
    // goes on from, with 0 for a fresh start.
    ac->ChangeState(std::make_shared<AnimationState>(*ac, AnimationStateConfig::Instance.value()->GetTab(row), carried));
    // State gives a const pointer, and the caller gets a writable one. The controller still owns
    // the state, so the pointer is good only while that state is current.
    return const_cast<AnimationState*>(State(ro));
  }
};

TEST_F(AnimationControllerTest, ClipSpeedsFollowTheMovementTheJumpClipAndTheRequest) {
  RoleObject* ro = LoadedPlayer();
  // Three different reference speeds, so that a case using the wrong one gives a wrong factor. Run
  // at 6 gives 6 / 4 = 1.5, at scale 2 half of that, walk at 3 gives 3 / 2 and fast mode at 8
  // gives 8 / 8.
  description->MoveAnimSpeed = 4;
  description->MoveAnimWalk = 2;
  description->MoveAnimSpeedRun = 8;
  struct Case {
    const char* what;
    AnimationSpeedType type;
    float speed, scale;
    bool walk, fast;
    float expected;
  };
  const Case cases[] = {
      {"run", AnimationSpeedType::Move, 6, 1, false, false, 1.5f},
      {"run, scaled", AnimationSpeedType::Move, 6, 2, false, false, 0.75f},
      {"walk", AnimationSpeedType::Move, 3, 1, true, false, 1.5f},
      {"fast mode", AnimationSpeedType::Move, 8, 1, false, true, 1},
      {"jump clip of 0.7 s", AnimationSpeedType::Jump, 6, 1, false, false, 1.5f},
      {"none", AnimationSpeedType::None, 6, 1, false, false, 1},
      {"one", AnimationSpeedType::One, 6, 1, false, false, 1},
  };
  // One state serves the whole table, because GetSpeed takes the type as an argument and reads the
  // role's values at the time of the call.
  const AnimationState* s = State(ro);
  ASSERT_TRUE(s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ro->RoleSpeed = c.speed;
    ro->SetRoleScale(c.scale);
    ro->IsWalkAnim = c.walk;
    ro->FastSpeedMode = c.fast;
    EXPECT_NEAR(s->GetSpeed(c.type), c.expected, 1e-5);
  }
  Controller(ro)->PlayAnim("attack", 2.5f, false, false, false, false, false, true, false);
  // The request has replaced the state, so it is fetched again here; the pointer held above may no
  // longer be valid.
  EXPECT_EQ(State(ro)->GetSpeed(AnimationSpeedType::Anim), 2.5f);
  ro->RoleTab = nullptr;  // no description: speed 1
  EXPECT_EQ(State(ro)->GetSpeed(AnimationSpeedType::Move), 1.0f);
}

TEST_F(AnimationControllerTest, WrapModesComeFromTheRowOrTheRequest) {
  RoleObject* ro = LoadedPlayer();
  AnimationController* ac = Controller(ro);
  const AnimationState* s = State(ro);
  using W = engine::WrapMode;
  using A = AnimationWrapMode;
  struct Case {
    A mode;
    bool loop, stopend;
    W expected;
  };
  // Loop and stop-end count only for the mode Cur, where loop wins if both are set. The None case
  // passes both as true and still has to give Once.
  for (const Case& c : {Case{A::None, true, true, W::Once}, Case{A::Once, true, false, W::Once},
                        Case{A::Loop, false, false, W::Loop}, Case{A::Clamp, false, false, W::ClampForever},
                        Case{A::Cur, true, true, W::Loop}, Case{A::Cur, false, true, W::ClampForever},
                        Case{A::Cur, false, false, W::Once}}) {
    ac->CurLoop = c.loop;
    ac->CurStopEnd = c.stopend;
    EXPECT_EQ(s->GetWrapMode(c.mode), c.expected) << static_cast<int>(c.mode) << " " << c.loop << c.stopend;
  }
}

TEST_F(AnimationControllerTest, ARunRowPlaysWalkWhileWalkingAndRestartsOnAWalkModeChange) {
  RoleObject* ro = LoadedPlayer();
  AnimationController* ac = Controller(ro);
  // Set before the move, as row 2 picks between "walk" and "normalrun" by this flag when it
  // starts.
  ro->IsWalkAnim = true;
  ac->Move(Vector3(0, 0, 1));
  EXPECT_EQ(Row(ro), 2);
  EXPECT_TRUE(ro->IsPlaying("walk"));
  EXPECT_FALSE(ro->IsPlaying("normalrun"));
  const AnimationState* walking = State(ro);
  ro->IsWalkAnim = false;
  // The controller notices the changed flag during the step, not when it is assigned.
  Step();
  EXPECT_EQ(State(ro), walking);  // the same state, started again
  EXPECT_TRUE(ro->IsPlaying("normalrun"));
  EXPECT_FALSE(ro->IsPlaying("walk"));

  // The run clip's speed follows the movement speed.
  description->MoveAnimSpeed = 4;
  ro->RoleSpeed = 8;
  Step();
  // The speed is worked out again on each step: 8 / 4 = 2.
  EXPECT_NEAR(Clip(ro, "normalrun")->speed, 2, 1e-5);
  ac->StopMove();
  EXPECT_EQ(Row(ro), 1);
  EXPECT_TRUE(ro->IsPlaying("normalstand"));
}

TEST_F(AnimationControllerTest, TwoRequestsIntoOneRowRestartTheUpperClipAndAMixRowKeepsItsTime) {
  RoleObject* ro = LoadedPlayer();
  AnimationController* ac = Controller(ro);
  ac->PlayAnim("attack", 1, true, false, false, false, false, true, false);
  ASSERT_EQ(Row(ro), 4);
  EXPECT_TRUE(ro->IsPlaying("attack"));
  Step(10);
  EXPECT_GT(ro->GetAnimTime("attack"), 0.1f);
  // The same request again leads to the same row, and only the clip time of 0 shows that it was
  // started anew.
  ac->PlayAnim("attack", 1, true, false, false, false, false, true, false);
  EXPECT_EQ(Row(ro), 4);
  EXPECT_EQ(ro->GetAnimTime("attack"), 0.0f);

  Step(10);
  const float time = ro->GetAnimTime("attack");
  ASSERT_GT(time, 0.1f);
  // Set directly and not by a new request, which would have started the clip over. The move then
  // sees a mixed clip and takes the mix row.
  ac->CurMix = true;
  ac->Move(Vector3(0, 0, 1));  // Anim row -> Mix row with the same upper clip
  EXPECT_EQ(Row(ro), 5);
  // The time the state kept at its last step, at most one frame behind.
  EXPECT_NEAR(State(ro)->AnimTime, time, 0.021);
  // The clip must have been put at the time that the new state was given, so the two agree far
  // more closely than the one-frame tolerance above.
  EXPECT_NEAR(ro->GetAnimTime("attack"), State(ro)->AnimTime, 1e-6);
  EXPECT_TRUE(ro->IsPlaying("attack"));
}

TEST_F(AnimationControllerTest, AMixRowEndsTheBodyLoopWithTheUpperClipAndMixesAtTheMixBone) {
  RoleObject* ro = LoadedPlayer();
  AnimationController* ac = Controller(ro);
  ac->PlayAnim("attack", 1, false, true, true, false, false, true, false);
  ASSERT_EQ(Row(ro), 5);  // a mix request
  // Body 1 s looping, upper 2.5 s: the body starts at 1 - (2.5 mod 1).
  EXPECT_NEAR(ro->GetAnimTime("normalstand"), 0.5f, 1e-5);
  AnimationStateEx* upper = Clip(ro, "attack");
  EXPECT_TRUE(upper->IsMixBone);
  EXPECT_EQ(upper->MixBoneName, "chest");
  // The controller keeps the bone itself as well, found by the name in the role's description.
  EXPECT_EQ(ac->UpBodyTrans(), ro->FindBone("chest"));

  ac->StopMove();  // the row ends: the mix is handed back
  EXPECT_EQ(Row(ro), 1);
  EXPECT_FALSE(upper->IsMixBone);
}

TEST_F(AnimationControllerTest, ACarriedTimePlaysTheEnterSoundAndNeverTheStartSounds) {
  struct Case {
    const char* what;
    float carried;
    const char* atStart;
    const char* later;
  };
  for (const Case& c : {Case{"fresh", 0, "start", "delayed"}, Case{"carried 0.5 s", 0.5f, "enter", "enter"}}) {
    SCOPED_TRACE(c.what);
    RoleObject* ro = LoadedPlayer();
    // Enter does not go through PlayAnim, so the clip that a request would have named is set by
    // hand.
    Controller(ro)->CurAnimName = "attack";
    // With 0 the start sound plays at once and the delayed one later. With 0.5 the clip is already
    // under way, so the enter sound plays and nothing replaces it.
    Enter(ro, 5, c.carried);
    EXPECT_EQ(OneShot(ro), c.atStart);
    Step(8);  // past 0.1 s
    EXPECT_EQ(OneShot(ro), c.later);
    // The role is removed so that the next case begins with a new one and no sound left from this
    // one.
    RoleObjectPool::Instance->DeleteRole(ro);
  }
}

TEST_F(AnimationControllerTest, AFinishedStateOutOfBattleWithoutAnEndRowGoesToTheStandRow) {
  RoleObject* ro = LoadedPlayer();
  AnimationController* ac = Controller(ro);
  // The role is not in battle, so the state entered here has to fall back to the stand row when
  // its clip ends.
  ac->ChangeBattle();
  ASSERT_EQ(Row(ro), 6);
  EXPECT_TRUE(ro->IsPlaying("changebattle"));
  Step(40);  // the 0.5 s clip plays once
  EXPECT_EQ(Row(ro), 1);
  EXPECT_FALSE(ac->CurChangeNormal);
  EXPECT_TRUE(ro->IsPlaying("normalstand"));
}

TEST_F(AnimationControllerTest, TheFirstBodyClipAfterLoadingPlaysAtOnceAndLaterOnesCrossFade) {
  RoleObject* ro = LoadedPlayer();
  AnimationController* ac = Controller(ro);
  EXPECT_FALSE(ac->LoadFinishFirstAnim);  // used by the stand row of the finished load
  ac->LoadFinishFirstAnim = true;  // as after the model was released out of range
  ac->Move(Vector3(0, 0, 1));
  // The first clip appears at full weight with no fade, since there is no earlier pose to fade
  // from, and playing it uses up the flag.
  EXPECT_EQ(Clip(ro, "normalrun")->FadeLength, 0.0f);
  EXPECT_EQ(Clip(ro, "normalrun")->weight, 1.0f);
  EXPECT_FALSE(ac->LoadFinishFirstAnim);
  ac->StopMove();
  // From the stand, so this is a later clip and gets the normal fade.
  ac->BeginJump();
  ASSERT_EQ(Row(ro), 7);
  EXPECT_EQ(Clip(ro, "jump")->FadeLength, 0.2f);
  // The jump row plays its clip once at the jump speed, then stands.
  EXPECT_NEAR(Clip(ro, "jump")->speed, 1.5f, 1e-5);
  Step(30);
  EXPECT_EQ(Row(ro), 1);

  // A role that leaves the visible range plays its next first clip at once again.
  ro->ShowRole = true;
  ro->IsInScreen = true;
  // A show distance of 0 puts the role out of range while its other flags still ask for it to be
  // shown.
  ro->ModelShowDis = 0;
  ro->ShowHide = false;
  ro->ForceUpdateShowType();
  Step();
  EXPECT_TRUE(ac->LoadFinishFirstAnim);
}

TEST_F(AnimationControllerTest, LockOnStrafingPicksTheClipOfTheSideTheRoleMovesTo) {
  struct Case {
    const char* what;
    Vector3 target;
    const char* clip;
    bool turns;
  };
  // The role moves along +z. Facing a target at -x, it has +z on its right, so it plays "right";
  // the target at (1, 0, 5) is only about 11 degrees off, so it simply runs.
  const Case cases[] = {
      {"target 90 degrees left", Vector3(-5, 0, 0), "right", true},
      {"target 90 degrees right", Vector3(5, 0, 0), "left", true},
      {"target behind", Vector3(0, 0, -5), "back", true},
      {"target within 45 degrees ahead", Vector3(1, 0, 5), "run", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoleObject* ro = LoadedPlayer();
    AnimationController* ac = Controller(ro);
    RoleObject* target = Monster(c.target);
    // The movement is set before the row is entered, because the clip is chosen by the angle
    // between the movement and the target.
    ro->MoveDir = Vector3(0, 0, 1);
    ro->IsMove = true;
    Enter(ro, 8);
    ac->UseLockSkill(target);
    const engine::Quaternion mark = engine::Quaternion::Euler(0, 33, 0);
    // Set after UseLockSkill, which turns the role itself. An angle of 33 degrees matches no case,
    // so finding it unchanged shows that the step did not turn the role.
    ro->set_TargetRotation(mark);
    Step();
    EXPECT_EQ(ro->CurAnimName, c.clip);
    EXPECT_TRUE(ro->IsPlaying(c.clip));
    if (!c.turns) {
      EXPECT_EQ(ro->TargetRotation(), mark);
    } else {
      const Vector3 facing = std::string(c.clip) == "back" ? Vector3(0, 0, -1) : c.target.normalized();
      EXPECT_LT(engine::Quaternion::Angle(ro->TargetRotation(), engine::Quaternion::LookRotation(facing)), 0.01f);
    }
    // The lock ends: the role runs forward again.
    engine.time.time += 3;
    Step();
    EXPECT_EQ(ro->CurAnimName, "run");
    RoleObjectPool::Instance->DeleteRole(target);
    RoleObjectPool::Instance->DeleteRole(ro);
  }
}

TEST_F(AnimationControllerTest, ARowThatNamesNoRowKeepsTheStateOrEndsInTheStandRowAndIsReportedOnce) {
  // The table holds rows 1 and 9 alone. Row 1 names row 99 for a move, and row 9 names row 98 as
  // the one to follow its end.
  LoadTable({
      "1\t1\tnormalstand\t\t\t1\t\t2\t\t\t99\t\t\t9\t\t\t\t\t\t\t\t",
      "9\t2\tnormalstand\t\tchangebattle\t1\t1\t2\t1\t2\t\t\t\t\t\t\t\t98\t\t\t\t",
  });
  RoleObject* ro = LoadedPlayer();
  AnimationController* ac = Controller(ro);
  const AnimationState* standing = State(ro);
  ac->Move(Vector3(0, 0, 1));
  EXPECT_EQ(State(ro), standing);  // the event changes nothing
  EXPECT_TRUE(Logged("row 1 leads to row 99"));
  // Emptied so that the next check sees only what the second move reports.
  LogManager::ErrorData().clear();
  ac->Move(Vector3(0, 0, 1));
  EXPECT_FALSE(Logged("row 99"));  // once for each row and value

  // From row 1 a request leads to row 9, which does exist and plays its clip once.
  ac->PlayAnim("changebattle", false);
  ASSERT_EQ(Row(ro), 9);
  Step(40);  // finished: its end row is missing, so the stand row follows
  EXPECT_EQ(Row(ro), 1);
  EXPECT_TRUE(Logged("row 9 leads to row 98"));
  EXPECT_TRUE(ro->IsPlaying("normalstand"));
}

TEST_F(AnimationControllerTest, ARelaxRowPlaysTheRelaxClipWithinFourToSevenSecondsAndThenStandsAgain) {
  auto table = NewConfigInstance<AnimationStateConfig>();
  // Row 1 is the only row, and the last column switches its relax clip on.
  table->LoadConfig("ID\tAnimType\tAnimBody\tSpeedTypeBody\tWrapModeBody\tRelax\r\n1\t1\tnormalstand\t1\t2\t1");
  RoleObject* ro = LoadedPlayer();
  const AnimationState* s = State(ro);
  ASSERT_TRUE(s);
  const float started = s->StartTime;
  // The start is drawn from a range, so the test checks both ends and then moves the clock by the
  // value found.
  EXPECT_GE(s->relaxStartTime, started + 4);
  EXPECT_LE(s->relaxStartTime, started + 7);
  // The clock jumps to just before the relax is due: one step is still too early, and three more
  // pass the time.
  engine.time.time = s->relaxStartTime - 0.05;
  Step();
  EXPECT_TRUE(ro->IsPlaying("normalstand"));
  Step(3);
  EXPECT_TRUE(ro->IsPlaying("relax"));
  EXPECT_EQ(Clip(ro, "relax")->wrapMode, engine::WrapMode::Once);
  Step();
  EXPECT_NEAR(s->relaxEndTime, engine::Time::time() + 1, 0.05);  // the relax clip's length
  // Copied so that the loop has a fixed end even if the state changes its own value.
  const float relaxEnd = s->relaxEndTime;
  while (engine::Time::time() <= relaxEnd) Step();  // the clip plays to its end
  EXPECT_TRUE(ro->IsPlaying("normalstand"));
  EXPECT_EQ(ro->CurAnimName, "normalstand");
  EXPECT_GE(s->relaxStartTime, engine::Time::time() + 4 - 0.05);  // the next relax is due
  // The relax clip plays inside the stand state and makes no new one, which is also why s could be
  // used throughout.
  EXPECT_EQ(State(ro), s);
}

TEST_F(AnimationControllerTest, StartRowsThatLeadRoundInACircleStopAndPlayTheRow) {
  const std::string titles = std::string(kTitles) + "\tStartBattle";
  auto table = NewConfigInstance<AnimationStateConfig>();
  // Three filled fields and 20 tabs put the last value into column 23, the added StartBattle: row
  // 1 names row 2 and row 2 names row 1.
  table->LoadConfig(titles + "\r\n1\t1\tnormalstand" + std::string(19, '\t') + "\t2\r\n2\t1\tnormalrun" +
                    std::string(19, '\t') + "\t1");
  RoleObject* ro = LoadedPlayer();
  // StartBattle is followed for a role in battle, so without this the circle would not be entered.
  ro->InBattle = true;
  Controller(ro)->OnStand();
  EXPECT_TRUE(Logged("lead round in a circle"));
  ASSERT_TRUE(State(ro));
  // Where in the circle the search stops is left open; what counts is that it ends and a state is
  // running.
  EXPECT_TRUE(Row(ro) == 1 || Row(ro) == 2);
}

TEST_F(AnimationControllerTest, WithoutTheTableAPlayerStandsStillAndItIsReportedOnce) {
  // Removed before the role loads, so that even its first stand finds no table.
  AnimationStateConfig::Instance.reset();
  RoleObject* ro = LoadedPlayer();
  EXPECT_FALSE(Controller(ro)->CurrentState());
  EXPECT_TRUE(Logged("no animation-state table"));
  // An event and a few steps without a current state must pass without effect.
  Controller(ro)->Move(Vector3(0, 0, 1));
  Step(3);
  EXPECT_FALSE(Controller(ro)->CurrentState());
}

}  // namespace
