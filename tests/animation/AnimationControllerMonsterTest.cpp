// The monsters' and NPCs' state machine on a real scene monster with real clips: the transition
// table, the hit rule of requested clips, clip times carried between standing and moving states,
// move-clip speeds, the relax clips, bubbles and actions of a monster animation-state row, and
// the idle clip of a pose.
#include <gtest/gtest.h>

#include <functional>

#include "animation/AnimationControllerMonsterStates.h"
#include "animation/AnimationEx.h"
#include "animation/ClipFixtures.h"
#include "animation/MonsterAnimationStateConfig.h"
#include "engine/core/Time.h"
#include "roles/RoleTestWorld.h"
#include "ui/LanguageConfig.h"

using engine::Vector3;
using M = AnimationControllerMonster;

namespace {

// Builds one monster type, "beast.txt", from clips and tables made in memory. The tests load it
// through Loaded, drive its controller with events and steps, and read back the state name and the
// clips.
class AnimationControllerMonsterTest : public roletest::RoleWorld {
 protected:
  void SetUp() override {
    // The base comes first because the clips and the description below are put into its res and
    // config.
    RoleWorld::SetUp();
    // The lengths in seconds matter to the tests: 3 for "attack" sets the limit for hits, 1.5 for
    // "pose" is the clamped end time, and 1 for "suffer" tells how long a hit lasts.
    const std::vector<std::pair<std::string, float>> clips = {
        {"normalstand", 1}, {"normalrun", 1}, {"stand", 1},   {"run", 1},  {"suffer", 1}, {"ridestand", 1},
        {"riderun", 1},     {"attack", 3},    {"pose", 1.5f}, {"yawn", 1}, {"die", 1}};
    std::string names, paths;
    for (const auto& [name, length] : clips) {
      const std::string path = name + ".clip";
      res.assets[path] = animtest::Ready(animtest::PoseClip({"Bip001", "chest"}, {0, 1, 0}, true, 31, length), path);
      // Names and paths are joined with "|" in the same order, so the first name belongs to the
      // first path: "normalstand|normalrun" goes with "normalstand.clip|normalrun.clip".
      names += (names.empty() ? "" : "|") + name;
      paths += (paths.empty() ? "" : "|") + path;
    }
    description = roletest::Description(roletest::Columns({"beast", "hero_bone.prefab", "root", names, paths, "body.txt"}));
    // The mix bone has to be one that the clips animate; PoseClip above is given "chest" for this.
    description->MixBone = "chest";
    config.roles["beast.txt"] = description;

    auto poses = NewConfigInstance<MonsterAnimationStateConfig>();
    // Row 3 relaxes with the clip "yawn" every 4 s, a bubble every 6 s and action 42 every 10 s.
    // Row 4 has only a bubble, whose key is missing from the language table below.
    poses->LoadConfig(
        "ID\tLoopAnim\tClampAnim\tRelaxAnim\tRelaxLoopTime\tRelaxBubble\tRelaxLoopTimeBubble\tRelaxAction\t"
        "RelaxLoopTimeAction\r\n"
        "3\t\t\tyawn\t4\tgreeting\t6\t42\t10\r\n"
        "4\t\t\t\t\tno_such_key\t1\t\t\r\n");
    LanguageConfig::New()->LoadLanguageConfig("ID\tKey\tText\r\n1\tgreeting\tWelcome, traveller");
  }

  // A monster in view at (0, 0, 5), loaded and shown.
  RoleObject* Loaded() {
    RoleObject* ro = RoleObject::CreateMonster("beast.txt", std::nullopt, 0, nullptr, ConstDefine::NpcType::Monster, 1, 1);
    ro->transform()->set_position(Vector3(0, 0, 5));
    ro->UserId = 12;
    scene.selected = 12;
    // A single tick is enough to finish the loading here. The checks below are not fatal, so a
    // role that failed to load is still returned.
    Tick();
    EXPECT_EQ(ro->IsLoading, BaseObject::LoadingType::Finish);
    EXPECT_TRUE(ro->IsShowRole());
    return ro;
  }
  static M* Controller(RoleObject* ro) { return dynamic_cast<M*>(ro->AnimationController.get()); }
  // Gives "none" when there is no state, so that a comparison fails with a readable name and not
  // on a null pointer.
  static std::string Now(RoleObject* ro) {
    const M::AnimationStateBase* s = Controller(ro)->CurrentState();
    return s ? s->Name() : "none";
  }
  static AnimationStateEx* Clip(RoleObject* ro, const std::string& name) { return (*ro->AnimationPlayer())[name]; }
  // A request of the 3 s clip "attack".
  static void Request(RoleObject* ro, bool interrupt, bool mix = false, bool moveplay = true) {
    // PlayAnim takes mix and moveplay before interrupt, unlike this helper. The clip runs at
    // normal speed, does not loop and cross-fades in.
    Controller(ro)->PlayAnim("attack", 1, false, mix, moveplay, interrupt, false, true, false);
  }

  // The same object that config.roles holds, so a test can change it after loading and the role
  // follows.
  std::shared_ptr<BaseObjectTab> description;
};

// Each case sets the two role flags, forces a start state, fires one event and compares the state
// after it with the one before.
TEST_F(AnimationControllerMonsterTest, EventsFollowTheTransitionTable) {
  using Maker = std::function<M::State()>;
  using Event = std::function<void(M&)>;
  // States are made by functions, not kept as objects, so that every case starts from a fresh
  // state with no clip time or flags left over from an earlier one.
  const Maker normalStand = [] { return std::make_shared<M::AnimationStateNormalStand>(); };
  const Maker normalWalk = [] { return std::make_shared<M::AnimationStateNormalWalk>(); };
  const Maker battleStand = [] { return std::make_shared<M::AnimationStateBattleStand>(); };
  const Maker battleMove = [] { return std::make_shared<M::AnimationStateBattleMove>(); };
  const Maker standHit = [] { return std::make_shared<M::AnimationStateBattleStandBehit>(); };
  const Maker horseStand = [] { return std::make_shared<M::AnimationStateHorseStand>(); };
  const Maker horseWalk = [] { return std::make_shared<M::AnimationStateHorseWalk>(); };
  const Event move = [](M& c) { c.Move(Vector3(0, 0, 1)); };
  const Event walk = [](M& c) { c.Walk(Vector3(0, 0, 1)); };
  const Event stop = [](M& c) { c.StopMove(); };
  const Event hit = [](M& c) { c.BeHit(); };
  const Event request = [](M& c) { c.PlayAnim("attack", false); };
  const Event battle = [](M& c) { c.ChangeBattle(); };
  const Event normal = [](M& c) { c.ChangeNormal(); };
  const Event ride = [](M& c) { c.RideHorse("mount_run"); };
  const Event down = [](M& c) { c.DownHorse(); };
  const Event toWalk = [](M& c) { c.ChangeWalkMove(); };
  const Event toRun = [](M& c) { c.ChangeNormalMove(); };
  // inBattle and walking are role flags that choose between targets: the same stop of a battle
  // move ends in "BattleStand" with inBattle true and in "NormalStand" with it false.
  struct Case {
    const char* what;
    Maker from;
    Event event;
    bool inBattle, walking;
    const char* expected;  // null: the state stays, the same object
  };
  const Case cases[] = {
      {"a walk stops into the normal stand even in battle", normalWalk, stop, true, true, "NormalStand"},
      {"a battle move stops into the stand state", battleMove, stop, true, false, "BattleStand"},
      {"a battle move stops into the normal stand out of battle", battleMove, stop, false, false, "NormalStand"},
      {"standing, a move walks a walking role", normalStand, move, false, true, "NormalWalk"},
      {"standing, a move runs", battleStand, move, true, false, "BattleMove"},
      {"walk never changes the state", normalStand, walk, false, false, nullptr},
      {"walk never changes a move", battleMove, walk, false, false, nullptr},
      {"getting down on foot is ignored", normalStand, down, false, false, nullptr},
      {"getting down while moving on foot is ignored", battleMove, down, false, false, nullptr},
      {"the battle change restarts a walk", normalWalk, battle, true, true, "NormalWalk"},
      {"the battle change of a stand", normalStand, battle, true, false, "BattleStand"},
      {"a normal change of a battle stand", battleStand, normal, false, false, "NormalStand"},
      {"a standing hit ends in the normal stand on a normal change", standHit, normal, false, false, "NormalStand"},
      {"run mode of a walk", normalWalk, toRun, false, true, "BattleMove"},
      {"walk mode of a run", battleMove, toWalk, false, false, "NormalWalk"},
      {"a hit while standing", normalStand, hit, false, false, "BattleStandBehit"},
      {"a hit while running", battleMove, hit, false, false, "BattleMoveBehit"},
      {"a request while standing", battleStand, request, false, false, "BattleStandAnim"},
      {"a request while walking", normalWalk, request, false, true, "BattleMoveAnim"},
      {"riding from a stand", normalStand, ride, false, false, "HorseStand"},
      {"riding from a move", battleMove, ride, false, false, "HorseWalk"},
      {"a rider moves", horseStand, move, false, false, "HorseWalk"},
      {"a rider stops", horseWalk, stop, false, false, "HorseStand"},
      {"a rider gets down standing", horseStand, down, false, false, "NormalStand"},
      {"a rider gets down moving", horseWalk, down, false, false, "BattleMove"},
      {"riders ignore hits", horseStand, hit, false, false, nullptr},
      {"riders ignore requests", horseWalk, request, false, false, nullptr},
  };
  RoleObject* ro = Loaded();
  M* ac = Controller(ro);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flags are set before the start state is entered, so that both its entry and the event
    // see the values of this case.
    ro->InBattle = c.inBattle;
    ro->IsWalkAnim = c.walking;
    ac->ChangeState(c.from());
    // Kept to tell a restart from no change: the battle change of a walk ends in "NormalWalk"
    // again, but as a new object, which the name alone would not show.
    const M::AnimationStateBase* before = ac->CurrentState();
    c.event(*ac);
    if (!c.expected) {
      EXPECT_EQ(ac->CurrentState(), before);
    } else {
      EXPECT_EQ(Now(ro), c.expected);
      EXPECT_NE(ac->CurrentState(), before);
    }
  }
  // The horse states play the ride clips whatever the ride clip stored; getting down keeps the
  // riding flag.
  ac->ChangeState(horseWalk());
  EXPECT_TRUE(ro->IsPlaying("riderun"));
  EXPECT_EQ(ac->CurRideAnimName, "mount_run");
  EXPECT_TRUE(ac->isRideHorse);
}

TEST_F(AnimationControllerMonsterTest, HitsCutOnlyTheLastThirdOfAnInterruptibleRequest) {
  RoleObject* ro = Loaded();
  M* ac = Controller(ro);
  // Interruptible, but still protected from hits for the first two thirds of the clip.
  Request(ro, true);
  ASSERT_EQ(Now(ro), "BattleStandAnim");
  EXPECT_EQ(Clip(ro, "attack")->layer, static_cast<int32_t>(RoleObjectAnimationLayer::Anim));
  // The limit is 3 * 0.6666 = 1.9998 s, so 1.99 is still protected and 2.0 is not.
  ro->SetAnimTime("attack", 1.99f);
  ac->BeHit();
  EXPECT_EQ(Now(ro), "BattleStandAnim");
  ro->SetAnimTime("attack", 2.0f);  // past 3 s x 0.6666
  ac->BeHit();
  EXPECT_EQ(Now(ro), "BattleStandBehit");
  EXPECT_TRUE(Clip(ro, "suffer")->Enable);
  EXPECT_EQ(Clip(ro, "suffer")->layer, static_cast<int32_t>(RoleObjectAnimationLayer::ChangeState));

  Request(ro, false);
  // Far beyond the limit, so only the missing interrupt flag can keep the request running.
  ro->SetAnimTime("attack", 2.9f);
  ac->BeHit();
  EXPECT_EQ(Now(ro), "BattleStandAnim");  // never cut

  // A role whose hits are not shown ignores them in any state.
  ac->OnStand();
  ro->showBeHit = false;
  ac->BeHit();
  EXPECT_EQ(Now(ro), "NormalStand");
}

TEST_F(AnimationControllerMonsterTest, ASecondRequestRestartsAndAFinishedRequestStands) {
  RoleObject* ro = Loaded();
  M* ac = Controller(ro);
  Request(ro, false);
  // The second request leads to a state of the same name, so the object is what shows that a new
  // one was made.
  const M::AnimationStateBase* first = ac->CurrentState();
  // A step is 0.02 s, so 20 steps bring the clip to about 0.4 s and the return to 0 can be seen.
  Step(20);
  EXPECT_GT(ro->GetAnimTime("attack"), 0.3f);
  Request(ro, false);
  EXPECT_NE(ac->CurrentState(), first);
  EXPECT_EQ(ro->GetAnimTime("attack"), 0.0f);
  // The 3 s clip plays once; then the role stands, in battle the battle stand.
  ro->InBattle = true;
  // 160 steps are 3.2 s, a little more than the clip.
  Step(160);
  EXPECT_EQ(Now(ro), "BattleStand");
  EXPECT_TRUE(ro->IsPlaying("stand"));
}

TEST_F(AnimationControllerMonsterTest, AMixedRequestGoesOnFromItsTimeWhenTheRoleMoves) {
  RoleObject* ro = Loaded();
  M* ac = Controller(ro);
  Request(ro, false, true, false);  // mixed, not played while moving
  ASSERT_EQ(Now(ro), "BattleStandAnim");
  // A time that could not come from a restarted clip, which would read 0 after the move.
  ro->SetAnimTime("attack", 1.2f);
  ac->Move(Vector3(0, 0, 1));
  ASSERT_EQ(Now(ro), "BattleMoveAnim");
  EXPECT_NEAR(ro->GetAnimTime("attack"), 1.2f, 1e-5);
  EXPECT_TRUE(ro->IsPlaying("attack"));
  EXPECT_TRUE(ro->IsPlaying("run"));  // the legs run under the mixed upper body
  EXPECT_TRUE(Clip(ro, "attack")->IsMixBone);
  EXPECT_EQ(Clip(ro, "attack")->MixBoneName, "chest");
  Step(10);
  const float later = ro->GetAnimTime("attack");
  // Ten steps add about 0.2 s to the 1.2 s, which shows that the carried clip goes on and is not
  // frozen.
  EXPECT_GT(later, 1.3f);
  // Stopping carries the time back into the standing request; the mix is handed back.
  ac->StopMove();
  EXPECT_EQ(Now(ro), "BattleStandAnim");
  // The tolerance leaves room for one step of 0.02 s between the time read and the time carried.
  EXPECT_NEAR(ro->GetAnimTime("attack"), later, 0.021);
  EXPECT_FALSE(Clip(ro, "attack")->IsMixBone);

  // Without a mix bone a request never mixes: moving stops it and runs.
  description->MixBone.clear();
  Request(ro, false, true, false);
  // The request asked for a mix, but the flag is dropped when it is stored, so the later move has
  // nothing to carry on.
  EXPECT_FALSE(ac->CurMix);
  ac->Move(Vector3(0, 0, 1));
  EXPECT_EQ(Now(ro), "BattleMove");
  EXPECT_FALSE(ro->IsPlaying("attack"));
}

TEST_F(AnimationControllerMonsterTest, AStandingHitCutByAMoveGoesOnFromItsTimeAndBack) {
  RoleObject* ro = Loaded();
  M* ac = Controller(ro);
  ac->BeHit();
  ASSERT_EQ(Now(ro), "BattleStandBehit");
  // About 0.2 s into the hit, enough to tell a carried time from a fresh start.
  Step(10);
  const float standing = ro->GetAnimTime("suffer");
  ASSERT_GT(standing, 0.1f);
  ac->Move(Vector3(0, 0, 1));
  ASSERT_EQ(Now(ro), "BattleMoveBehit");
  EXPECT_NEAR(ro->GetAnimTime("suffer"), standing, 1e-5);
  EXPECT_TRUE(ro->IsPlaying("run"));
  // The hit clip has to advance while the legs run, so that the way back carries a later time than
  // the way in.
  Step(5);
  const float moving = ro->GetAnimTime("suffer");
  EXPECT_GT(moving, standing);
  ac->StopMove();
  ASSERT_EQ(Now(ro), "BattleStandBehit");
  EXPECT_NEAR(ro->GetAnimTime("suffer"), moving, 0.021);
  EXPECT_TRUE(ro->IsPlaying("suffer"));
  // The hit plays out, then the role stands.
  Step(60);
  EXPECT_EQ(Now(ro), "NormalStand");
}

TEST_F(AnimationControllerMonsterTest, MoveClipSpeedsFollowTheRolesSpeedAndScale) {
  RoleObject* ro = Loaded();
  M* ac = Controller(ro);
  // The factor is the role's speed divided by the reference speed times the scale. Speed 3 at
  // scale 2 gives 3 / (2 * 2) = 0.75 for the walk and 3 / (4 * 2) = 0.375 for the run.
  description->MoveAnimWalk = 2;
  description->MoveAnimSpeed = 4;
  struct Case {
    const char* what;
    float speed, scale;
    float walk, run;
  };
  const Case cases[] = {
      {"speed 3", 3, 1, 1.5f, 0.75f},
      {"scaled 2", 3, 2, 0.75f, 0.375f},
      {"speed 6", 6, 1, 3, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ro->RoleSpeed = c.speed;
    ro->SetRoleScale(c.scale);
    EXPECT_NEAR(ac->WalkSpeedFactor(), c.walk, 1e-5);
    EXPECT_NEAR(ac->RunSpeedFactor(), c.run, 1e-5);
  }
  ro->SetRoleScale(1);
  ro->RoleSpeed = 3;
  ro->IsWalkAnim = true;
  ac->Move(Vector3(0, 0, 1));
  ASSERT_EQ(Now(ro), "NormalWalk");
  // The walk state plays "normalrun" too, but at the walk factor: 3 / 2 = 1.5 and not 3 / 4.
  EXPECT_NEAR(Clip(ro, "normalrun")->speed, 1.5f, 1e-5);
  ro->RoleSpeed = 5;
  // Changes the speed of the clip that is already playing, with no new state and no step: 5 / 2 =
  // 2.5.
  ac->OnMoveSpeedChange();
  EXPECT_NEAR(Clip(ro, "normalrun")->speed, 2.5f, 1e-5);

  ro->RoleTab = nullptr;  // no description: speed 1
  EXPECT_EQ(ac->WalkSpeedFactor(), 1.0f);
  EXPECT_EQ(ac->RunSpeedFactor(), 1.0f);
}

TEST_F(AnimationControllerMonsterTest, ARelaxRowPlaysItsClipBubbleAndActionOnItsOwnLoops) {
  RoleObject* ro = Loaded();
  M* ac = Controller(ro);
  ro->MonsterAnimStateId = 3;
  // Enters the stand anew after the row id is set, so that its relax timers start with row 3.
  ac->OnStand();
  Step();  // the first late step in the normal stand
  EXPECT_TRUE(ro->IsPlaying("yawn"));
  EXPECT_EQ(Clip(ro, "yawn")->layer, static_cast<int32_t>(RoleObjectAnimationLayer::ChangeState));
  ASSERT_EQ(scene.bubbles.size(), 1u);
  // The number in front is the UserId given in Loaded, and the text is what the language table
  // holds for the key "greeting".
  EXPECT_EQ(scene.bubbles[0], "12:Welcome, traveller:2");
  ASSERT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Actions.size(), 1u);
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Actions[0], "42@15");  // at the timing StateFire

  // Each again after its own loop time, checked every 0.5 s.
  std::vector<double> yawns;
  double first = engine::Time::time();
  // Starts as true because the first yawn is already running; the loop notes only changes from not
  // playing to playing.
  bool playing = true;
  while (engine::Time::time() < first + 13) {
    Step();
    const bool now = ro->IsPlaying("yawn");
    if (now && !playing) yawns.push_back(engine::Time::time() - first);
    playing = now;
  }
  // Three starts after the first one fit into 13 s; a fourth would need more than 16 s, as each
  // gap is over 4 s.
  ASSERT_EQ(yawns.size(), 3u);
  for (std::size_t i = 0; i < yawns.size(); ++i) {
    const double since = yawns[i] - (i ? yawns[i - 1] : 0);
    EXPECT_GT(since, 4.0) << i;
    // The 4 s may be noticed up to 0.5 s late because of the check interval, and the rest allows
    // for single steps.
    EXPECT_LE(since, 4.6) << i;
  }
  EXPECT_EQ(scene.bubbles.size(), 3u);  // at 0, about 6 and about 12 s
  EXPECT_EQ(RecordingActionPlayer::Of(ro->ActionPlayer).Actions.size(), 2u);  // at 0 and about 10 s

  // Re-entering the stand fires them at once again; other states relax never.
  const std::size_t bubbles = scene.bubbles.size();
  ac->ChangeBattle();
  Step(100);
  EXPECT_EQ(scene.bubbles.size(), bubbles);
  // The last bubble is only about 3 s old, less than its 6 s loop, so a new one shows that the
  // timers belong to the state and start again with it.
  ac->ChangeNormal();
  Step();
  EXPECT_EQ(scene.bubbles.size(), bubbles + 1);
}

TEST_F(AnimationControllerMonsterTest, WithoutARowOrWithAnUnknownBubbleKeyNothingShows) {
  RoleObject* ro = Loaded();
  M* ac = Controller(ro);
  // Row ids 0 and 9 are not in the table; row 4 is, but the key of its bubble has no text.
  for (int32_t id : {0, 9, 4}) {
    SCOPED_TRACE(id);
    ro->MonsterAnimStateId = id;
    ac->OnStand();
    // 150 steps are 3 s, so the 1 s bubble loop of row 4 comes round more than once and still
    // shows nothing.
    Step(150);
    EXPECT_FALSE(ro->IsPlaying("yawn"));
    EXPECT_TRUE(scene.bubbles.empty());
    EXPECT_TRUE(RecordingActionPlayer::Of(ro->ActionPlayer).Actions.empty());
  }
}

TEST_F(AnimationControllerMonsterTest, APosesIdleClipHoldsItsLastFrameWhenClampedAndLoopsOtherwise) {
  RoleObject* ro = Loaded();
  M* ac = Controller(ro);
  EXPECT_TRUE(ro->IsPlaying("normalstand"));
  ro->MonsterAnimStateAnimName = "pose";
  ro->MonsterAnimClamp = true;
  ac->OnStand();
  AnimationStateEx* pose = Clip(ro, "pose");
  EXPECT_EQ(pose->wrapMode, engine::WrapMode::ClampForever);
  // The clamped pose is put at its full length at once, without playing up to it.
  EXPECT_FLOAT_EQ(pose->time, 1.5f);
  EXPECT_EQ(pose->FadeLength, 0.0f);  // no cross-fade
  // 0.8 s pass and the time must not move from the last frame.
  Step(40);
  EXPECT_FLOAT_EQ(ro->GetAnimTime("pose"), 1.5f);

  ro->MonsterAnimClamp = false;
  ro->StopAllAnim();  // a clip that plays already only takes the new speed
  ac->OnStand();
  EXPECT_EQ(pose->wrapMode, engine::WrapMode::Loop);
  EXPECT_EQ(pose->time, 0.0f);
  EXPECT_EQ(pose->FadeLength, 0.0f);
  Step(100);  // 2 s of a 1.5 s loop
  EXPECT_TRUE(ro->IsPlaying("pose"));

  ro->MonsterAnimStateAnimName.clear();
  ac->OnStand();
  EXPECT_GT(Clip(ro, "normalstand")->FadeLength, 0.0f);  // the plain idle clip cross-fades
}

TEST_F(AnimationControllerMonsterTest, AReplacedStatesClipsStopOnlyAfterTheCrossFade) {
  RoleObject* ro = Loaded();
  M* ac = Controller(ro);
  // Puts the role into the state that plays "stand", the clip whose end is watched below.
  ac->ChangeBattle();
  ASSERT_EQ(Now(ro), "BattleStand");
  Request(ro, false);
  EXPECT_TRUE(Clip(ro, "stand")->Enable);  // not stopped while the request fades in
  // 5 steps are 0.1 s, in the middle of the fade; the 6 after them make it 0.22 s.
  Step(5);
  EXPECT_TRUE(Clip(ro, "stand")->Enable);
  Step(6);  // past 0.2 s
  EXPECT_FALSE(Clip(ro, "stand")->Enable);
  EXPECT_TRUE(ro->IsPlaying("attack"));
}

}  // namespace
