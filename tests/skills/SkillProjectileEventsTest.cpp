// The fire-ball and line events over real rows, the real effect pool, projectile and line
// components, and templates read from real bundle files: flight and stay times, the hit where the
// projectile lands, refused launches, line point spacing and the end when the target changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "presentation/FireBall.h"
#include "presentation/LineEffect.h"
#include "skills/EffectEventTestSupport.h"

namespace {

using engine::GameObject;
using engine::TemplateBuilder;
using engine::Vector3;
using fxevents::Argument;
using fxevents::ActionRow;
using fxevents::Event;
using Time = SkillActionEventTime;

// The first value of each Event row picks what the row does: in these tests a 4 launches a
// FireBall, and a 7 creates a SkillActionEventPlayLineEffect.
constexpr int kFireBall = 4;
constexpr int kLine = 7;

// Each test follows the same path: Warm makes the template ready, Rows installs action rows, Play
// starts one for the attacker, and the player's Update fires its events. What came of it is read
// from the pool, the effect counters and the hit count.
class SkillProjectileEventsTest : public fxevents::EffectEventWorld {
 protected:
  static constexpr const char* kBall = "fx/ball.prefab";
  static constexpr const char* kBeam = "fx/beam.prefab";

  // The base set-up runs first because Template relies on the world it builds. The beam gets two
  // LineRenderer children, the number the line test expects to find on its event.
  void SetUp() override {
    EffectEventWorld::SetUp();
    TemplateBuilder ball("Ball");
    ball.Child("Mesh").Component("MeshRenderer");
    Template(kBall, ball);
    TemplateBuilder beam("Beam");
    beam.Child("ray").Component("LineRenderer");
    beam.Child("glow").Component("LineRenderer");
    Template(kBeam, beam);
  }
  // The projectile flying now, if any.
  FireBall* Flying() const {
    // Returned instances stay in the pool inactive, so having a FireBall component is not enough;
    // the active flag tells a flying ball from one already given back.
    for (GameObject* go : Pooled(kBall))
      if (auto* ball = go->GetComponent<FireBall>(); ball && go->activeSelf()) return ball;
    return nullptr;
  }
  // The count grows over the whole test, so a test that launches several balls has to compare it
  // with a value taken before the launch.
  int64_t Hits(RoleObject* on) { return PlayerOf(on).PlayedCount(static_cast<int32_t>(Time::FireBallHit)); }
  // Steps until game time passes `t`.
  void Until(float t) {
    while (engine::Time::time() < t) Step();
  }
};

// ---- fire-balls ----

TEST_F(SkillProjectileEventsTest, FlightTimeComesFromTheHorizontalDistanceOrFlyTimeAndStayFromStayOrAllStay) {
  // The heights differ on purpose: the straight distance is about 31.6 but the ground distance is
  // 30. The expected 2 s therefore holds for a speed of 15 only if height is ignored. A speed of
  // 30 halves it to 1 s, and allstay 3 then leaves 3 - 1 = 2 s of stay, against 3 - 2 = 1 s at the
  // default speed.
  att->transform()->set_position({0, -10, 0});
  target->transform()->set_position({30, 0, 0});
  struct Case {
    std::vector<Argument> args;
    float flight, stay;
  } cases[] = {
      {{}, 2, 0},
      {{{"flytime", "", "0.5"}}, 0.5f, 0},
      {{{"allstay", "", "3"}}, 2, 1},
      {{{"stay", "", "1"}}, 2, 1},
      {{{"speed", "", "30"}, {"allstay", "", "3"}}, 1, 2},
  };
  for (const Case& c : cases) {
    Warm(kBall);
    Rows(ActionRow(1, 0.1f, {Event(kFireBall, Time::SkillUse, kBall, 0, c.args)}));
    // Earlier cases have already added hits to the same player, so each case measures from here.
    const int64_t hits = Hits(att);
    Play(1, Time::SkillUse, target);
    PlayerOf(att).Update();
    FireBall* ball = Flying();
    ASSERT_NE(ball, nullptr);
    EXPECT_FLOAT_EQ(ball->FlyTime, c.flight);
    EXPECT_FLOAT_EQ(ball->StayTime, c.stay);
    EXPECT_EQ(effects->GetEffectCount(), 1);
    // Copied now, because the ball goes back to the pool before the last wait that needs its start
    // time.
    const float launched = ball->StartTime;
    // Until can overshoot by up to one step, so the 0.03 s margins on both sides of the arrival
    // only work while a step is shorter than that.
    Until(launched + c.flight - 0.03f);
    EXPECT_EQ(Hits(att), hits) << "still in flight";
    Until(launched + c.flight + 0.03f);
    EXPECT_EQ(Hits(att), hits + 1) << "the hit plays once on arrival";
    Until(launched + c.flight + c.stay + 0.05f);
    EXPECT_EQ(Flying(), nullptr) << "given back after its stay";
    EXPECT_EQ(effects->GetEffectCount(), 0);
    EXPECT_EQ(effects->GetBloomEffectCount(), 0);
    // Checked again after the stay: giving the ball back must not play a second hit.
    EXPECT_EQ(Hits(att), hits + 1);
  }
}

// A speed of zero would give no finite flight time. The template is warmed first so that the
// refusal happens with an instance at hand, which then has to be hidden and returned.
TEST_F(SkillProjectileEventsTest, ASpeedOfZeroRefusesTheLaunchAndTakesNoCount) {
  Warm(kBall);
  Rows(ActionRow(1, 0.1f, {Event(kFireBall, Time::SkillUse, kBall, 0, {{"speed", "", "0"}})}));
  const int uses = Uses(kBall);
  Play(1, Time::SkillUse, target);
  PlayerOf(att).Update();
  EXPECT_EQ(Flying(), nullptr);
  EXPECT_EQ(effects->GetEffectCount(), 0);
  EXPECT_EQ(effects->GetBloomEffectCount(), 0);
  for (GameObject* go : Pooled(kBall)) EXPECT_FALSE(go->activeSelf());
  PastTheCloseDelay();
  // The two bounds catch opposite mistakes: a count above the starting one means the refused
  // instance kept its use, and one below zero means it was given back too often.
  EXPECT_LE(Uses(kBall), uses) << "the refused instance went back";
  EXPECT_GE(Uses(kBall), 0);
}

// Reversing swaps both ends: the ball starts at the target, its Target is the caster's transform,
// and the hit action runs on the target's player with the caster as its TargetRole. The fixed
// flytime of 0.4 s makes the wait of 0.45 s enough whatever the distance.
TEST_F(SkillProjectileEventsTest, AReversedFireBallFliesToTheCasterAndHitsOnTheTargetsPlayer) {
  Warm(kBall);
  Rows(ActionRow(1, 0.1f, {Event(kFireBall, Time::SkillUse, kBall, 0, {{"reverse", "", ""}, {"flytime", "", "0.4"}})}));
  Play(1, Time::SkillUse, target);
  PlayerOf(att).Update();
  FireBall* ball = Flying();
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->transform()->position(), target->transform()->position()) << "it starts at the target";
  EXPECT_EQ(ball->Target.get(), att->transform());
  Until(ball->StartTime + 0.45f);
  EXPECT_EQ(Hits(att), 0);
  ASSERT_EQ(Hits(target), 1);
  // The hit is the action started last on that player, hence the back of its list.
  const SkillAction* hit = PlayerOf(target).ActiveActions.back().get();
  EXPECT_EQ(hit->TargetRole.get(), att);
  EXPECT_EQ(hit->PlayActionTime, Time::FireBallHit);
}

// The ball aims at the chest bone, so destroying that bone alone takes its target away while the
// role itself stays. The hit must then carry the ball's own position, since there is no target
// position left to read.
TEST_F(SkillProjectileEventsTest, AFireBallWhoseTargetGoesInFlightHitsAtOnceWhereItIs) {
  Warm(kBall);
  Rows(ActionRow(1, 0.1f, {Event(kFireBall, Time::SkillUse, kBall, 0, {{"targetbone", "chest", ""}})}));
  Play(1, Time::SkillUse, target);
  PlayerOf(att).Update();
  FireBall* ball = Flying();
  ASSERT_NE(ball, nullptr);
  Until(ball->StartTime + 0.1f);
  // Taken just before the bone goes; the tolerance of 0.5 below leaves room for what the ball may
  // still move in the one step that follows.
  const Vector3 midway = ball->transform()->position();
  engine::Object::DestroyImmediate(target->FindBone("chest")->gameObject());
  Step();
  ASSERT_EQ(Hits(att), 1);
  EXPECT_LT((PlayerOf(att).ActiveActions.back()->Position - midway).magnitude(), 0.5f);
  EXPECT_EQ(Flying(), nullptr);
  EXPECT_EQ(effects->GetEffectCount(), 0);
}

// The index 1.7 matches channel 1, so the fraction is cut off; rounding would give 2 and the
// second case would not launch. In row 2 the random argument 1/0 lets the launch through, which
// leaves the enemy flag to decide between the last two cases.
TEST_F(SkillProjectileEventsTest, TheChannelIndexAndTheGatesChooseWhichTicksLaunch) {
  Warm(kBall);
  Rows(ActionRow(1, 0.1f, {Event(kFireBall, Time::SkillChannel, kBall, 0, {{"index", "", "1.7"}})}) +
       ActionRow(2, 0.1f, {Event(kFireBall, Time::SkillUse, kBall, 0, {{"random", "1/0", ""}, {"enemy", "", ""}})}));
  struct Case {
    int row;
    int32_t channel;
    bool enemy, flies;
  } cases[] = {{1, 0, true, false}, {1, 1, true, true}, {2, 0, true, true}, {2, 0, false, false}};
  for (const Case& c : cases) {
    PlayerOf(att).PlayAction(table->GetTab(c.row), c.row == 1 ? Time::SkillChannel : Time::SkillUse, target,
                             {0, 0, 0}, c.channel, 0, c.enemy);
    PlayerOf(att).Update();
    EXPECT_EQ(Flying() != nullptr, c.flies) << "row " << c.row << " channel " << c.channel;
    // The ball has to land before the next case, or Flying would find this one and hide a launch
    // that was wrongly refused or allowed.
    if (FireBall* ball = Flying()) Until(ball->StartTime + ball->FlyTime + 0.05f);
    EXPECT_EQ(Flying(), nullptr);
  }
  EXPECT_EQ(effects->GetEffectCount(), 0);
}

// With a point instead of a role there is no transform to fly to, so the ball gets a marker object
// as its Target. Whoever ends the ball must also destroy that marker, both after a hit (row 1) and
// with nohit (row 2).
TEST_F(SkillProjectileEventsTest, AFireBallToAPointDestroysItsMarkerWhenItEndsWithOrWithoutAHit) {
  Warm(kBall);
  Rows(ActionRow(1, 0.1f, {Event(kFireBall, Time::SkillUse, kBall, 0, {{"position", "", ""}, {"flytime", "", "0.2"}})}) +
       ActionRow(2, 0.1f,
                 {Event(kFireBall, Time::SkillUse, kBall, 0,
                        {{"position", "", ""}, {"flytime", "", "0.2"}, {"nohit", "", ""}, {"stay", "", "0.1"}})}));
  for (int row : {1, 2}) {
    const int64_t hits = Hits(att);
    PlayerOf(att).PlayAction(table->GetTab(row), Time::SkillUse, nullptr, {5, 0, 5}, 0, 0, true);
    PlayerOf(att).Update();
    FireBall* ball = Flying();
    ASSERT_NE(ball, nullptr);
    // Held through a Ref, because the marker is destroyed during the test and a plain pointer
    // could not be asked about it afterwards.
    engine::Ref<engine::Transform> marker(ball->Target.get());
    ASSERT_TRUE(marker.get());
    EXPECT_EQ(marker->position(), Vector3(5, 0, 5));
    // Long enough for both rows: 0.2 s of flight, plus 0.1 s of stay in row 2.
    Until(ball->StartTime + 0.4f);
    EXPECT_EQ(Hits(att), hits + (row == 1 ? 1 : 0));
    EXPECT_EQ(Flying(), nullptr) << "given back after its stay";
    Step();
    // Destruction may be complete or only marked by now, and either is accepted.
    EXPECT_TRUE(!marker.get() || marker->gameObject()->destroyMarked()) << "row " << row;
  }
}

// ---- lines ----

TEST_F(SkillProjectileEventsTest, ALineSpacesItsPointsByLenAndEndsExactlyOnTheTargetsBone) {
  Warm(kBeam);
  target->transform()->set_position({0, 0, 25});
  Rows(ActionRow(1, 5, {Event(kLine, Time::SkillUse, kBeam, 0,
                              {{"bone", "chest", ""}, {"targetbone", "chest", ""}, {"len", "", "0.05"}})}));
  SkillAction* action = Play(1, Time::SkillUse, target);
  PlayerOf(att).Update();
  Step();
  // The row holds a single event, so it is at index 0; the cast also proves that type 7 made a
  // line event.
  auto* line = dynamic_cast<SkillActionEventPlayLineEffect*>(action->Events.at(0).get());
  ASSERT_NE(line, nullptr);
  ASSERT_NE(line->go.get(), nullptr);
  EXPECT_TRUE(line->isShow);
  ASSERT_EQ(line->m_LineRender.size(), 2u) << "every line renderer of the instance";
  engine::LineRenderer* ray = line->m_LineRender[0].get();
  // A len of 0.05 gives a spacing of 10 here. The four points are the start, 10 and 20 along the
  // line, and then the target's bone in place of a full third step.
  ASSERT_EQ(ray->positionCount(), 4);
  const Vector3 from = att->FindBone("chest")->position();
  EXPECT_NEAR((ray->GetPosition(1) - from).magnitude(), 10, 1e-3);
  // Compared exactly, unlike the spaced point above: the last point has to be the bone's position
  // itself, not a sum of steps that could miss it by rounding.
  EXPECT_EQ(ray->GetPosition(3), target->FindBone("chest")->position());
  EXPECT_EQ(effects->GetEffectCount(), 1);
  EXPECT_EQ(effects->GetBloomEffectCount(), 1);
}

TEST_F(SkillProjectileEventsTest, ALineWhoseTargetBecomesAnotherRoleEndsNextFrameAndGivesItsInstanceBackOnce) {
  Warm(kBeam);
  Rows(ActionRow(1, 5, {Event(kLine, Time::SkillUse, kBeam, 0, {{"bone", "chest", ""}, {"targetbone", "chest", ""}})}));
  SkillAction* action = Play(1, Time::SkillUse, target);
  PlayerOf(att).Update();
  Step();
  auto* line = dynamic_cast<SkillActionEventPlayLineEffect*>(action->Events.at(0).get());
  ASSERT_NE(line, nullptr);
  // Kept separately so that the instance can still be examined after the event has ended and may
  // have let go of it.
  GameObject* beam = line->go.get();
  ASSERT_NE(beam, nullptr);
  const int uses = Uses(kBeam);
  // The object pointer stays the same, so only a comparison of the user id can show the event that
  // its target has changed.
  target->UserId = 99;  // the pooled role object now stands for another role
  Step();
  EXPECT_TRUE(line->isEnd);
  EXPECT_FALSE(beam->activeSelf());
  EXPECT_EQ(effects->GetEffectCount(), 0);
  EXPECT_EQ(effects->GetBloomEffectCount(), 0);
  // The event has already ended itself; stopping its action ends it a second time, and a second
  // return would push the counters below zero and take two uses instead of one.
  PlayerOf(att).StopAllAction();
  EXPECT_EQ(effects->GetEffectCount(), 0) << "the action's end takes nothing back again";
  PastTheCloseDelay();
  EXPECT_EQ(Uses(kBeam), uses - 1) << "one use given back";
}

// Warm is left out on purpose, so the template is still loading when the action stops. The load is
// not cancelled: the instance arrives during Settle and must be hidden and returned, without
// having been counted as a shown effect.
TEST_F(SkillProjectileEventsTest, ALateLineInstanceIsHiddenAndGivenBack) {
  Rows(ActionRow(1, 0.02f, {Event(kLine, Time::SkillUse, kBeam, 0, {{"bone", "chest", ""}})}));
  Play(1, Time::SkillUse, target);
  PlayerOf(att).Update();
  ASSERT_GT(effects->LoadingCount, 0);
  PlayerOf(att).StopAllAction();
  Settle();
  ASSERT_EQ(Pooled(kBeam).size(), 1u);
  EXPECT_FALSE(Pooled(kBeam)[0]->activeSelf());
  EXPECT_EQ(effects->GetEffectCount(), 0);
  PastTheCloseDelay();
  EXPECT_EQ(Uses(kBeam), 0);
}

}  // namespace
