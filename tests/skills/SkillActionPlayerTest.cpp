// The skill action player over real rows of the table, on fixed 0.02 s frames of game time:
// when events start and end, which actions last, stop and restart, and what the animation, model,
// camera and sound events do to the roles, the camera and the sound budget.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/AnimationControllerBase.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "presentation/CameraShake.h"
#include "presentation/FireBall.h"
#include "presentation/SoundConfig.h"
#include "presentation/SoundManager.h"
#include "roles/RoleTestWorld.h"
#include "skills/SkillActionConfig.h"
#include "skills/SkillActionEvents.h"
#include "skills/SkillActionPlayer.h"
#include "ui/UiPorts.h"
#include "ui/UiSkillPorts.h"
#include "ui/UiWidgetPorts.h"
#include "widgets/WidgetsPorts.h"

namespace {

using Time = SkillActionEventTime;

// The titles name just the first three columns. After them each event takes seven fields: kind,
// timing, name, start time, and three parallel lists split by "|" with the keys, their texts and
// their numbers. So "scale|time", "|", "2|0.5" reads as scale 2 and time 0.5. EventCount states
// how many such groups follow.
constexpr const char* kTitles = "ID\tEndTime\tEventCount\r\n";

// Players are driven in two ways here. One built with nullptr belongs to no role, so Step() merely
// moves the clock and the test calls Update() itself. One taken from a role through PlayerOf() is
// also updated by the role's late step inside Step(), and a direct Update() makes it act within
// the current frame.
class SkillActionPlayerTest : public roletest::RoleWorld {
 protected:
  void SetUp() override {
    RoleWorld::SetUp();
    engine::SetLogSink([this](engine::LogType type, std::string_view message, std::string_view) {
      if (type == engine::LogType::Error) errors.emplace_back(message);
    });
    SoundManager::Instance()->Init();
    auto limits = NewConfigInstance<SoundConfig>();
    // Each row gives a sound category its limit and its volume scale. Monsters fall under row 3,
    // which allows two sounds at once at half volume, so the tests can tell it from the other rows
    // by count and by loudness.
    limits->LoadConfig("ID\tLimitCount\tVolumeScale\r\n0\t5\t1\r\n1\t5\t1\r\n2\t5\t1\r\n3\t2\t0.5\r\n4\t5\t1\r\n");
    engine::AudioHeader twoSeconds;
    twoSeconds.channels = 1;
    twoSeconds.frequency = 1000;
    twoSeconds.samples = 2000;
    clip = engine::Object::New<engine::AudioClip>(twoSeconds);
    res.assets["hit.wav"] = clip;
  }
  void TearDown() override {
    // The sink captures this fixture, so it is cleared before the base tears the world down and
    // nothing logged from then on reaches `errors`.
    engine::SetLogSink({});
    RoleWorld::TearDown();
  }
  // Rows of the table as the loader reads them.
  void Rows(const std::string& rows) {
    // A second call swaps in a whole new table, so rows of the earlier one can no longer be looked
    // up by ID. The library's ports read the same instance, as the identity check on row 8 further
    // down shows.
    table = NewConfigInstance<SkillActionConfig>();
    table->LoadConfig(std::string(kTitles) + rows);
  }
  std::shared_ptr<SkillActionTab> Row(int32_t id) { return table->GetTab(id); }
  // A role with its description loaded and an animation controller that keeps the last request.
  RoleObject* LoadedMonster(engine::Vector3 at, uint32_t id) {
    RoleObject* ro = Monster(at);
    ro->UserId = id;
    LoadNow(ro);
    ro->AnimationController = ro->gameObject()->AddComponent<AnimationControllerBase>();
    return ro;
  }
  // The cast to a reference throws std::bad_cast if the role carries some other kind of player, so
  // a wrong player fails the test here and not through misleading counts.
  static SkillActionPlayer& PlayerOf(RoleObject* ro) { return dynamic_cast<SkillActionPlayer&>(*ro->ActionPlayer); }
  static AnimationControllerBase& Controller(RoleObject* ro) {
    return *dynamic_cast<AnimationControllerBase*>(ro->AnimationController.get());
  }
  const SkillActionStats& Stats() { return SkillActionStats::Current(); }
  // The skill sounds playing on the role.
  static std::vector<engine::AudioSource*> SkillSounds(RoleObject* ro) {
    std::vector<engine::AudioSource*> out;
    engine::Transform* t = ro->transform();
    for (int i = 0; i < t->childCount(); ++i) {
      engine::GameObject* child = t->GetChild(i)->gameObject();
      // A destroyed object is first only marked and can still be listed as a child, so a sound
      // that was just cut is skipped by its mark. The "audio_" prefix leaves out the role's other
      // children.
      if (child->name().starts_with("audio_") && !child->destroyMarked())
        if (auto* s = child->GetComponent<engine::AudioSource>()) out.push_back(s);
    }
    return out;
  }
  static AudioFireBall* Flight() {
    engine::GameObject* go = engine::GameObject::Find("audio_hit.wav");
    return go ? go->GetComponent<AudioFireBall>() : nullptr;
  }

  std::shared_ptr<SkillActionConfig> table;
  engine::AudioClip* clip = nullptr;
  std::vector<std::string> errors;
};

// ---- timing ----

TEST_F(SkillActionPlayerTest, AnActionOfNoLengthStartsItsEventsInTheFirstStepAndEndsOnceTimeMoved) {
  Rows("1\t0\t1\t8\t2\t\t0\t\t\t\r\n");
  SkillActionPlayer p(nullptr);
  // With no Step() before the update, the elapsed time is exactly 0. That must be enough to start
  // an event set for 0, but not to end an action of length 0, or the event would start and end in
  // one update.
  p.PlayAction(Row(1), Time::SkillUse, nullptr);
  p.Update();
  EXPECT_EQ(Stats().eventsStarted, 1);
  EXPECT_EQ(Stats().eventsEnded, 0) << "no game time has passed since the play";
  EXPECT_TRUE(p.IsPlayingAction(1));
  Step();
  p.Update();
  EXPECT_EQ(Stats().eventsEnded, 1);
  EXPECT_FALSE(p.IsPlayingAction());
}

TEST_F(SkillActionPlayerTest, AnEventAfterTheEndNeverStartsButIsEnded) {
  Rows("1\t1\t2\t8\t2\t\t2\t\t\t\t8\t2\t\t0.5\t\t\t\r\n");
  SkillActionPlayer p(nullptr);
  p.PlayAction(Row(1), Time::SkillUse, nullptr);
  // Sixty frames are 1.2 s, enough to pass the 1 s end but not the first event's 2 s. The bound
  // also keeps an action that does not finish from hanging the run.
  for (int i = 0; i < 60 && p.IsPlayingAction(); ++i) Step(), p.Update();
  EXPECT_FALSE(p.IsPlayingAction());
  EXPECT_EQ(Stats().eventsStarted, 1);
  EXPECT_EQ(Stats().eventsEnded, 2);
}

TEST_F(SkillActionPlayerTest, ARowWithoutEventsOfTheTimingStillHoldsItsPlaceUntilItsEnd) {
  Rows("1\t0.5\t1\t8\t2\t\t0\t\t\t\r\n");
  SkillActionPlayer p(nullptr);
  // The row's one event has timing 2, which is SkillUse, so a play at SkillHit leaves it out. The
  // action is still listed and its time runs: 0.2 s is within the 0.5 s, 0.6 s is past it.
  SkillAction* action = p.PlayAction(Row(1), Time::SkillHit, nullptr);
  ASSERT_TRUE(action);
  EXPECT_TRUE(action->Events.empty());
  Step(10), p.Update();
  EXPECT_TRUE(p.IsPlayingAction(1));
  Step(20), p.Update();
  EXPECT_FALSE(p.IsPlayingAction(1));
  EXPECT_EQ(p.PlayAction(nullptr, Time::SkillUse, nullptr), nullptr);
}

TEST_F(SkillActionPlayerTest, LastingTimingsOutliveTheEndTimeUntilTheirStop) {
  Rows("1\t0.2\t1\t8\t6\t\t0\t\t\t\r\n");
  auto row = std::static_pointer_cast<const RoleActionRow>(Row(1));
  SkillActionPlayer p(nullptr);
  p.PlayAction(77, row, static_cast<int32_t>(Time::BuffBegin), nullptr);
  Step(100), p.Update();
  EXPECT_TRUE(p.IsPlayingAction(1)) << "a buff lasts past its row's end time";
  p.StopBuffAction(78, static_cast<int32_t>(Time::BuffBegin), false);
  EXPECT_TRUE(p.IsPlayingAction(1)) << "another buff's stop";
  p.StopBuffAction(77, static_cast<int32_t>(Time::BuffBegin), false);
  EXPECT_FALSE(p.IsPlayingAction(1));
  EXPECT_EQ(Stats().eventsEnded, 1);
  EXPECT_EQ(p.m_ListBuffAction.size(), 1u) << "the pair stays without clearing";
  // The action has already ended and this is not the timing it was played with, yet the pair of
  // buff 77 goes. Clearing therefore does not depend on finding an action to stop.
  p.StopBuffAction(77, static_cast<int32_t>(Time::BuffLink), true);
  EXPECT_TRUE(p.m_ListBuffAction.empty());
}

TEST_F(SkillActionPlayerTest, DeathKeepsLinksChargesAndBuffsOfTheSource) {
  Rows("1\t0.2\t0\r\n");
  SkillActionPlayer p(nullptr);
  // The row has no events and no update runs, so the timing alone decides what stays. The
  // survivors keep the order they were played in, which the comparison below relies on.
  for (Time t : {Time::BuffBegin, Time::StateBegin, Time::SkillCast, Time::SkillCastTarget, Time::BuffLink,
                 Time::ChargeBegin, Time::BuffBeginEx})
    p.PlayAction(Row(1), t, nullptr);
  p.StopAllCastBuffAction();
  std::vector<Time> left;
  for (const auto& a : p.ActiveActions) left.push_back(a->PlayActionTime);
  EXPECT_EQ(left, (std::vector<Time>{Time::BuffLink, Time::ChargeBegin, Time::BuffBeginEx}));
  p.StopAllAction();
  EXPECT_TRUE(p.ActiveActions.empty());
}

TEST_F(SkillActionPlayerTest, StopActionEndsTheOlderOfTwoAndTheBuffStopEndsAllMatches) {
  Rows("1\t5\t1\t8\t1\t\t0\t\t\t\r\n");
  SkillActionPlayer p(nullptr);
  SkillAction* older = p.PlayAction(Row(1), Time::SkillCast, nullptr);
  SkillAction* newer = p.PlayAction(Row(1), Time::SkillCast, nullptr);
  (void)older;
  // Only the first match in play order ends. `older` refers to the ended action from here on, so
  // it is not read again.
  p.StopAction(1, static_cast<int32_t>(Time::SkillCast));
  ASSERT_EQ(p.ActiveActions.size(), 1u);
  EXPECT_EQ(p.ActiveActions[0].get(), newer);
  p.StopAction(1, static_cast<int32_t>(Time::SkillUse));
  EXPECT_EQ(p.ActiveActions.size(), 1u) << "another timing matches nothing";
  p.ActiveActions[0]->BuffUniqueID = 5;
  p.PlayAction(Row(1), Time::SkillCast, nullptr)->BuffUniqueID = 5;
  // This overload matches the timing, the buff's unique ID and the row ID together and does not
  // stop at the first match, so both actions marked 5 end.
  p.StopAction(Time::SkillCast, 5, 1);
  EXPECT_TRUE(p.ActiveActions.empty());
}

TEST_F(SkillActionPlayerTest, AModelReloadRestartsCastsButNotStates) {
  Rows("1\t5\t2\t8\t1\t\t0\t\t\t\t8\t13\t\t0\t\t\t\r\n");
  SkillActionPlayer p(nullptr);
  SkillAction* cast = p.PlayAction(Row(1), Time::SkillCast, nullptr);
  SkillAction* state = p.PlayAction(Row(1), Time::StateBegin, nullptr);
  Step(5), p.Update();
  const SkillActionEvent* castEvent = cast->Events.at(0).get();
  const SkillActionEvent* stateEvent = state->Events.at(0).get();
  ASSERT_TRUE(castEvent->IsStart && stateEvent->IsStart);
  const float before = cast->actionStartTime;
  const int32_t random = cast->RandomIndex;
  // The cast keeps its SkillAction object, but its old event is ended and it gets a new event list
  // and a new start time. The random index is carried over, so the restarted cast repeats the same
  // picks. `castEvent` belongs to the old list and is not read after this.
  p.OnLoadFinishBuffEffect();
  EXPECT_EQ(Stats().eventsEnded, 1) << "the cast's event ended";
  ASSERT_EQ(cast->Events.size(), 1u);
  EXPECT_FALSE(cast->Events[0]->IsStart) << "the cast begins anew";
  EXPECT_GT(cast->actionStartTime, before);
  EXPECT_EQ(cast->RandomIndex, random);
  EXPECT_EQ(state->Events.at(0).get(), stateEvent);
  Step(), p.Update();
  EXPECT_TRUE(cast->Events[0]->IsStart);
  EXPECT_EQ(Stats().eventsStarted, 3);
}

TEST_F(SkillActionPlayerTest, AChainHopTimesItsDamageAndEffectOnItsOwnAndTheRowStaysAsLoaded) {
  Rows("5\t2\t2\t6\t27\t\t0\t\t\t\t8\t27\t\t0\t\t\t\r\n");
  RoleObject* att = LoadedMonster({0, 0, 0}, 11);
  RoleObject* target = LoadedMonster({3, 0, 0}, 12);
  SkillActionPlayer& p = PlayerOf(att);
  // The last argument is the hop's flight time. The chain's damage starts 0.5 s after the play and
  // not at the row's 0, while the other event keeps the row's time. Five frames are 0.1 s, and the
  // twenty that follow bring it to 0.5 s.
  SkillAction* hop = p.PlayAction(Row(5), Time::SkillChain, target, {0, 0, 0}, 0, 0, true, 0.5f);
  Step(5), p.Update();
  EXPECT_FALSE(hop->Events[0]->IsStart) << "the damage waits for the hop's flight";
  EXPECT_TRUE(hop->Events[1]->IsStart) << "other chain events keep the row's time";
  Step(20), p.Update();
  EXPECT_TRUE(hop->Events[0]->IsStart);
  EXPECT_EQ(Stats().damageShown, 1);
  // Rows are shared by the actions played from them, so the delay has to live in the action's own
  // event. Written to the row, it would shift later plays too.
  EXPECT_FLOAT_EQ(Row(5)->EventTabs[0].EventTime, 0);
}

TEST_F(SkillActionPlayerTest, AnEventThatStopsItsOwnPlayerMidStepEndsEachEventOnce) {
  // The death animation of the first action kills the role, which stops its actions.
  struct DyingController : AnimationControllerBase {
    RoleObject* role = nullptr;
    void PlayAnim(const std::string&, float, bool, bool, bool, bool, bool, bool, bool) override {
      role->ActionPlayer->StopAllAction();
    }
  };
  Rows("1\t5\t2\t8\t2\t\t0\t\t\t\t1\t2\tdie\t0\t\t\t\r\n2\t5\t1\t8\t2\t\t0\t\t\t\r\n");
  RoleObject* ro = LoadedMonster({0, 0, 0}, 3);
  auto* dying = ro->gameObject()->AddComponent<DyingController>();
  dying->role = ro;
  // LoadedMonster() has already given the role a plain controller. The player asks the one this
  // field names, so adding the component alone would not be enough.
  ro->AnimationController = dying;
  SkillActionPlayer& p = PlayerOf(ro);
  // Row 2 goes first, so a whole other action sits ahead of the dying one in the list. The total
  // of 3 is its one event plus the two of row 1, where "die" is itself still starting when
  // everything is stopped.
  p.PlayAction(Row(2), Time::SkillUse, ro);
  p.PlayAction(Row(1), Time::SkillUse, ro);
  p.Update();
  EXPECT_TRUE(p.ActiveActions.empty());
  EXPECT_EQ(Stats().eventsEnded, 3) << "every event of both actions ended exactly once";
}

// ---- animation, model and camera events ----

TEST_F(SkillActionPlayerTest, TheRandomPickIsSharedByTheAnimationAndTheSoundOfOneAction) {
  Rows("1\t1\t2\t1\t2\ta,b,c\t0\trandom\t\t\t3\t2\thit.wav\t0\trandom\t2/3\t\t\r\n");
  RoleObject* ro = LoadedMonster({0, 0, 0}, 3);
  SkillAction* action = PlayerOf(ro).PlayAction(Row(1), Time::SkillUse, ro);
  // Set after the play and before the update, because the picks are made when the events start.
  // For the animation 4 % 3 is 1, the second of a,b,c when counting from 0. The sound's "2/3"
  // counts from 1.
  action->RandomIndex = 4;
  PlayerOf(ro).Update();
  EXPECT_EQ(Controller(ro).CurAnimName, "b");
  EXPECT_EQ(res.requested["hit.wav"], 1) << "4 % 3 + 1 is 2";
  ASSERT_EQ(SkillSounds(ro).size(), 1u);
  EXPECT_FLOAT_EQ(SkillSounds(ro)[0]->volume, 0.5f * SoundManager::Instance()->SFXVolume()) << "the monster row's scale";
  EXPECT_EQ(Stats().soundsStarted, 1);
}

TEST_F(SkillActionPlayerTest, AnimationFlagsFollowTheirKeys) {
  Rows("1\t1\t1\t1\t2\twave\t0\tloop|donnotmix|speed\t||1.5\t||1.5\t\r\n"
       "2\t1\t1\t1\t2\twave\t0\t\t\t\t\r\n");
  RoleObject* ro = LoadedMonster({0, 0, 0}, 3);
  PlayerOf(ro).PlayAction(Row(1), Time::SkillUse, ro);
  PlayerOf(ro).Update();
  EXPECT_TRUE(Controller(ro).CurLoop);
  EXPECT_FALSE(Controller(ro).CurMix);
  EXPECT_FLOAT_EQ(Controller(ro).CurSpeed, 1.5f);
  PlayerOf(ro).PlayAction(Row(2), Time::SkillUse, ro);
  PlayerOf(ro).Update();
  EXPECT_FALSE(Controller(ro).CurLoop);
  EXPECT_TRUE(Controller(ro).CurMix);
  EXPECT_TRUE(Controller(ro).CurInterrupt);
  EXPECT_TRUE(Controller(ro).CurCrossFade);
}

TEST_F(SkillActionPlayerTest, CameraShakesChooseTheirModeAndNeedTheLocalPlayer) {
  Rows("1\t1\t1\t5\t2\t\t0\thor|ver\t|\t|\t\r\n"
       "2\t1\t1\t5\t2\t\t0\t\t\t\t\r\n"
       "3\t1\t1\t5\t2\t\t0\tall|count\t|\t|2\t\r\n");
  auto* shake = camera->gameObject()->AddComponent<CameraShake>();
  RoleObject* monster = LoadedMonster({0, 0, 0}, 3);
  RoleObject* hero = LoadedMonster({2, 0, 0}, 4);
  hero->IsMainPlayer = true;
  scene.mainPlayer = hero;
  scene.mainRoleId = 4004;
  PlayerOf(hero).PlayAction(Row(1), Time::SkillUse, hero);
  PlayerOf(hero).Update();
  EXPECT_EQ(shake->swings.shakeMode, static_cast<int32_t>(CameraShake::CameraShakeMode::Horizontal));
  PlayerOf(hero).StopAllAction();
  const int32_t shakes = shake->lastShakeId;
  PlayerOf(monster).PlayAction(Row(2), Time::SkillUse, hero);
  PlayerOf(monster).Update();
  EXPECT_EQ(shake->lastShakeId, shakes) << "a monster's shake on the main player needs \"all\"";
  PlayerOf(monster).PlayAction(Row(3), Time::SkillUse, hero);
  PlayerOf(monster).Update();
  EXPECT_EQ(shake->lastShakeId, shakes + 1);
  EXPECT_EQ(shake->swings.shakeCount, 2);
}

TEST_F(SkillActionPlayerTest, ScaleGrowsOverItsTimeAndShrinksBackAtTheEnd) {
  Rows("1\t0.6\t1\t18\t2\t\t0\tscale|time\t|\t2|0.5\t\r\n");
  RoleObject* ro = LoadedMonster({0, 0, 0}, 3);
  PlayerOf(ro).PlayAction(Row(1), Time::SkillUse, ro);
  Step(13);  // the role's late step plays it; 0.26 s of the 0.5 s
  // At an even pace 0.26 of 0.5 s gives 1 + 0.52 = 1.52. The wide bounds leave the exact curve
  // open.
  EXPECT_GT(ro->actionScale, 1.2f);
  EXPECT_LT(ro->actionScale, 1.9f);
  Step(13);
  EXPECT_NEAR(ro->actionScale, 2, 1e-4);
  Step(6);  // past the end at 0.6 s: the way back
  EXPECT_LT(ro->actionScale, 2);
  // Another 0.6 s, longer than the 0.5 s of the growth. The shrinking runs on past the row's end
  // time, so ending the action must not cut it short.
  Step(30);
  EXPECT_NEAR(ro->actionScale, 1, 1e-4);
}

TEST_F(SkillActionPlayerTest, AMoveTakesTheShorterOfItsSpeedTimeAndItsLongestTime) {
  Rows("1\t1\t1\t19\t2\t\t0\tbone|speed|maxtime|deviation\tchest|||\t|10|0.3|0,0,0\t\r\n"
       "2\t1\t1\t19\t2\t\t0\tbone|speed\tchest|\t|10\t\r\n");
  RoleObject* att = LoadedMonster({0, 0, 0}, 3);
  RoleObject* target = LoadedMonster({5, 0, 0}, 4);
  engine::Transform* chest = target->FindBone("chest");
  ASSERT_TRUE(chest);
  // The skeleton root's moves are the UI tweens'; a recording tween keeps the calls (the widgets'
  // real tweens come in with character control).
  struct RecordingTweens {
    // The port holds the address of a member, and the destructor takes it back even when an ASSERT
    // leaves the test early.
    RecordingTweens() { UiPorts::SetTween(&tweens); }
    ~RecordingTweens() { UiPorts::SetTween(nullptr); }
    ITweenLite tweens;
  } recording;
  std::vector<ITweenLite::Call>& calls = recording.tweens.calls;
  PlayerOf(att).PlayAction(Row(1), Time::SkillUse, target);
  PlayerOf(att).Update();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].kind, "BesselMove");
  EXPECT_FLOAT_EQ(calls[1].duration, 0.3f) << "5 units at 10 a second would take 0.5 s";
  EXPECT_EQ(calls[1].points.back(), chest->position());
  PlayerOf(att).StopAllAction();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[3].kind, "MoveTo");
  EXPECT_EQ(calls[3].points.back(), engine::Vector3(0, 0, 0)) << "back to its rest place at once";
  EXPECT_FLOAT_EQ(calls[3].duration, 0);
  // Without the required keys the start is refused and reported by the role's late step.
  errors.clear();
  PlayerOf(att).PlayAction(Row(2), Time::SkillUse, target);
  Step();
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(SkillActionPlayerTest, HideColourAndPauseUndoExactlyWhatTheyDid) {
  Rows("1\t0.1\t3\t14\t2\t\t0\thide\t\t\t15\t2\t\t0\tcolor\t\t1,0,0\t17\t2\t\t0\t\t\t\r\n"
       "2\t0.1\t1\t17\t2\t\t0.5\t\t\t\r\n");
  RoleObject* ro = LoadedMonster({0, 0, 0}, 3);
  PlayerOf(ro).PlayAction(Row(1), Time::SkillUse, ro);
  PlayerOf(ro).Update();
  EXPECT_TRUE(ro->IsSkillActionHide);
  EXPECT_EQ(ro->PauseCount, 1);
  Step(10);
  EXPECT_FALSE(ro->IsSkillActionHide);
  EXPECT_EQ(ro->PauseCount, 0);
  // A pause stopped before its time touches nothing.
  PlayerOf(ro).PlayAction(Row(2), Time::SkillUse, ro);
  // The pause is set for 0.5 s and no update has run, so it has not started. Ending it must leave
  // the counter alone, which would otherwise drop to -1.
  PlayerOf(ro).StopAllAction();
  EXPECT_EQ(ro->PauseCount, 0);
}

// ---- sound events ----

TEST_F(SkillActionPlayerTest, TheMonsterBudgetRefusesAThirdSound) {
  Rows("1\t3\t1\t3\t2\thit.wav\t0\t\t\t\r\n");
  RoleObject* ro = LoadedMonster({0, 0, 0}, 3);
  // All three sounds come up in one update and are checked against the limit of 2. The refused one
  // does not request its clip, so it has no load to release at the end.
  for (int i = 0; i < 3; ++i) PlayerOf(ro).PlayAction(Row(1), Time::SkillUse, ro);
  PlayerOf(ro).Update();
  EXPECT_EQ(res.requested["hit.wav"], 2);
  EXPECT_EQ(Stats().soundsStarted, 2);
  EXPECT_EQ(Stats().soundsRefused, 1);
  PlayerOf(ro).StopAllAction();
  EXPECT_EQ(res.Net("hit.wav"), 0) << "each load released once";
  EXPECT_TRUE(SkillSounds(ro).empty()) << "one-shots are cut at the end";
}

TEST_F(SkillActionPlayerTest, SoundsAtTimingsWithoutACategoryNeverPlay) {
  Rows("1\t1\t2\t3\t27\thit.wav\t0\t\t\t\t3\t13\thit.wav\t0\t\t\t\r\n");
  RoleObject* ro = LoadedMonster({0, 0, 0}, 3);
  for (Time t : {Time::SkillChain, Time::StateBegin}) {
    // The row holds one event for each of the two timings, so each action gets just its own. The
    // sound type is known before an update has run.
    SkillAction* a = PlayerOf(ro).PlayAction(Row(1), t, ro);
    ASSERT_EQ(a->Events.size(), 1u);
    EXPECT_EQ(a->Events[0]->GetSoundType(), SoundType::Unknown);
  }
  PlayerOf(ro).Update();
  EXPECT_EQ(res.requested["hit.wav"], 0);
}

TEST_F(SkillActionPlayerTest, AMalformedRandomPatternDoesNotFilterAndIsReportedOnce) {
  // No remainder can be taken with divisor 0, so the pattern is dropped and both sounds play. Both
  // actions meet the same bad pattern, but one error is logged.
  Rows("1\t1\t1\t3\t2\thit.wav\t0\trandom\t2/0\t\t\r\n");
  RoleObject* ro = LoadedMonster({0, 0, 0}, 3);
  for (int i = 0; i < 2; ++i) PlayerOf(ro).PlayAction(Row(1), Time::SkillUse, ro);
  PlayerOf(ro).Update();
  EXPECT_EQ(res.requested["hit.wav"], 2);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_TRUE(SkillSoundGates::RandomAllows("1", 4)) << "one part does not filter";
  EXPECT_FALSE(SkillSoundGates::RandomAllows("1/3", 4));
}

TEST_F(SkillActionPlayerTest, ALateClipIsReleasedOnceAndPlaysNothing) {
  Rows("1\t0.1\t1\t3\t2\thit.wav\t0\tloop\t\t\t\r\n");
  RoleObject* ro = LoadedMonster({0, 0, 0}, 3);
  res.held.insert("hit.wav");
  PlayerOf(ro).PlayAction(Row(1), Time::SkillUse, ro);
  Step(10);
  EXPECT_FALSE(PlayerOf(ro).IsPlayingAction(1));
  EXPECT_EQ(res.released["hit.wav"], 1) << "released at the end";
  // The release at the action's end already covered this request, so the arriving clip must
  // neither be released again nor get a source.
  res.Answer("hit.wav");
  EXPECT_EQ(res.released["hit.wav"], 1);
  EXPECT_TRUE(SkillSounds(ro).empty());
}

TEST_F(SkillActionPlayerTest, AFireBallSoundFliesAtItsSpeedAndFadesForASecond) {
  Rows("1\t0.1\t1\t10\t2\thit.wav\t0\tspeed\t\t15\t\r\n"
       "2\t0.1\t1\t10\t3\thit.wav\t0\tindex\t\t2\t\r\n");
  RoleObject* att = LoadedMonster({0, 0, 0}, 3);
  RoleObject* target = LoadedMonster({30, 0, 0}, 4);
  // 30 units at 15 a second make a FlyTime of 2, and the fade brings the whole to 3 s. The flight
  // outlives its action, whose row ends at 0.1 s, so the clip cannot be released with the action.
  PlayerOf(att).PlayAction(Row(1), Time::SkillUse, target);
  PlayerOf(att).Update();
  AudioFireBall* flight = Flight();
  ASSERT_TRUE(flight);
  EXPECT_FLOAT_EQ(flight->FlyTime, 2);
  EXPECT_FLOAT_EQ(flight->StayTime, 1);
  EXPECT_TRUE(flight->audio->loop) << "without \"loop\" it loops until the flight ends";
  Step(155);  // 3.1 s
  EXPECT_TRUE(!Flight() || Flight()->gameObject()->destroyMarked());
  EXPECT_EQ(res.Net("hit.wav"), 0) << "the flight gave the sound back to the target";
  // A tick of another channel neither loads nor counts against the budget.
  PlayerOf(att).PlayAction(Row(2), Time::SkillChannel, target, {0, 0, 0}, 1, 0, true);
  PlayerOf(att).Update();
  EXPECT_EQ(res.requested["hit.wav"], 1);
  PlayerOf(att).PlayAction(Row(2), Time::SkillChannel, target, {0, 0, 0}, 2, 0, true);
  PlayerOf(att).Update();
  EXPECT_EQ(res.requested["hit.wav"], 2);
}

}  // namespace

// ---- what the library serves ----

namespace {

TEST_F(SkillActionPlayerTest, TheRolesTheSkillShowAndThePreviewPlayThroughTheServedPorts) {
  Rows("8\t0.5\t2\t8\t23\t\t0.25\tspeed\t\t40\t6\t4\t\t0\t\t\t\r\n");
  RoleObject* ro = LoadedMonster({0, 0, 0}, 3);
  RoleObject* target = LoadedMonster({2, 0, 0}, 4);
  EXPECT_NE(dynamic_cast<SkillActionPlayer*>(ro->ActionPlayer.get()), nullptr) << "every role gets the real player";
  IRoleSkillActions& roles = RolesPorts::SkillActions();
  EXPECT_EQ(roles.GetActionTab(8).get(), Row(8).get());
  EXPECT_FALSE(roles.HasActionRow(9));
  std::optional<IRoleSkillActions::BlinkEvent> blink = roles.FindBlink(8);
  ASSERT_TRUE(blink);
  // The speed comes from the "speed" key. The time is empty because the event has no "time" key,
  // and its start time of 0.25 is not put in that place.
  EXPECT_EQ(blink->speed, 40.0f);
  EXPECT_FALSE(blink->time);
  roles.PlayCharge(*ro, 8, IRoleSkillActions::ChargeStage::ChargeBegin);
  EXPECT_EQ(PlayerOf(ro).PlayedCount(static_cast<int32_t>(Time::ChargeBegin)), 1);
  roles.StopCharge(*ro, 8, IRoleSkillActions::ChargeStage::ChargeBegin);
  EXPECT_FALSE(PlayerOf(ro).IsPlayingAction(8));

  ISkillActions& show = UiSkillPorts::SkillActions();
  EXPECT_TRUE(show.HasTab(8));
  show.Play(ro, 8, ISkillActions::SkillHit, target);
  EXPECT_EQ(PlayerOf(ro).PlayedCount(ISkillActions::SkillHit), 1);
  PlayerOf(ro).Update();
  EXPECT_EQ(Stats().damageShown, 1) << "the hit's damage event released the target's damage";

  IPreviewSkills& preview = WidgetsPorts::Skills();
  EXPECT_TRUE(preview.HasTab(8));
  preview.PlayAction(*target, 8, static_cast<int32_t>(Time::SkillUse), ro, {0, 0, 0}, 0, 0, true);
  EXPECT_EQ(PlayerOf(target).PlayedCount(static_cast<int32_t>(Time::SkillUse)), 1);
}

TEST_F(SkillActionPlayerTest, AChainDamageNamesTheHopsSourceAndABoneCarrySendsTheTargetBack) {
  Rows("5\t0.1\t1\t6\t27\t\t0\t\t\t\r\n"
       "6\t0.1\t1\t20\t2\t\t0\tbone|time\tchest|\t|0.5\t\r\n");
  RoleObject* att = LoadedMonster({0, 0, 0}, 11);
  RoleObject* target = LoadedMonster({3, 0, 0}, 12);
  target->set_ChainSkillAttackUserID(77);
  PlayerOf(att).PlayAction(Row(5), Time::SkillChain, target);
  PlayerOf(att).Update();
  EXPECT_EQ(Stats().damageShown, 1);
  PlayerOf(att).PlayAction(Row(6), Time::SkillUse, target);
  PlayerOf(att).Update();
  Step();  // carried on the attacker's chest
  EXPECT_LT((target->transform()->position() - att->FindBone("chest")->position()).magnitude(), 0.01f);
  Step(10);  // the action ends: the target heads back over 0.5 s
  // 0.6 s is longer than the 0.5 s of the "time" key, so the way back to (3, 0, 0) is complete,
  // although the action that started it has ended.
  Step(30);
  EXPECT_LT((target->transform()->position() - engine::Vector3(3, 0, 0)).magnitude(), 0.01f);
}

}  // namespace
