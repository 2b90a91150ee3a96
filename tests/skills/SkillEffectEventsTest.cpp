// The effect events over real rows of the action table, a real effect pool and a resource manager
// reading real bundle files: the live-effect budget, where an accepted instance goes, and that
// every instance and every use of a path goes back to the pool however the action ends.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "skills/EffectEventTestSupport.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::TemplateBuilder;
using engine::Vector3;
using Time = SkillActionEventTime;
using fxevents::ActionRow;
using fxevents::Argument;
using fxevents::Event;
using fxevents::kPlayEffect;

// After Warm() an accepted instance arrives inside the next Update(). Tests that skip it still
// have their request in flight after Update() and need Settle() for the delivery.
class SkillEffectEventsTest : public fxevents::EffectEventWorld {
 protected:
  static constexpr const char* kHit = "fx/hit.prefab";
  static constexpr const char* kStack = "fx/stack.prefab";
  static constexpr const char* kTwoKinds = "fx/twokinds.prefab";

  void SetUp() override {
    EffectEventWorld::SetUp();
    TemplateBuilder hit("Hit");
    hit.Child("Mesh").Component("MeshRenderer");
    Template(kHit, hit);
    TemplateBuilder stack("Stack");
    for (int i = 0; i < 5; ++i) stack.Child("layer" + std::to_string(i));
    Template(kStack, stack);
    TemplateBuilder twoKinds("TwoKinds");
    twoKinds.Child("h");
    twoKinds.Child("l");
    Template(kTwoKinds, twoKinds);
  }
};

// ---- the budget ----

TEST_F(SkillEffectEventsTest, AtTheCapOnlyTheMainPlayersCastPlaysAndItLeavesTheLiveCountAlone) {
  Warm(kHit);
  Rows(ActionRow(1, 1, {Event(kPlayEffect, Time::SkillUse, kHit, 0)}));
  // The count is set to the cap by hand, with no instances behind it. The main player's instance
  // is not added to it, so its end must not subtract it either, or the count would fall to 29. The
  // bloom count is kept separately and does go up and down.
  effects->effectCount = 30;
  const int uses = Uses(kHit);
  SkillAction* others = Play(1, Time::SkillUse, target);
  PlayerOf(att).Update();
  EXPECT_EQ(Accepted(others), nullptr);
  EXPECT_EQ(Uses(kHit), uses) << "nothing was requested";
  PlayerOf(att).StopAllAction();

  att->IsMainPlayer = true;
  SkillAction* mine = Play(1, Time::SkillUse, target);
  PlayerOf(att).Update();
  GameObject* shown = Accepted(mine);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_EQ(effects->effectCount, 30);
  EXPECT_EQ(effects->GetBloomEffectCount(), 1);
  PlayerOf(att).StopAllAction();
  EXPECT_EQ(effects->effectCount, 30);
  EXPECT_EQ(effects->GetBloomEffectCount(), 0);
}

TEST_F(SkillEffectEventsTest, TenThousandRandomPlaysStopsLateDeliveriesAndEndsLeaveNothingCountedOrShown) {
  const std::vector<std::string> paths = {kHit, kStack, kTwoKinds};
  struct Kind {
    Time timing;
    std::vector<Argument> args;
  };
  // An argument is a key with its text and its number, as in {"offset", "", "0,1,0"}. Eight kinds
  // with three paths and two end times make 48 rows.
  const std::vector<Kind> kinds = {
      {Time::SkillUse, {}},
      {Time::SkillHit, {{"bind", "", ""}, {"grab", "", ""}, {"hitdir", "", ""}}},
      {Time::SkillCast, {{"position", "", ""}, {"blend", "", ""}}},
      {Time::SkillHit, {{"bind", "", ""}, {"ridebone", "chest", ""}, {"buffcount", "", ""}}},
      {Time::ClientSkillTarget, {{"grab", "", ""}}},
      {Time::SkillUse, {{"force", "", ""}, {"dirposition", "", ""}}},
      {Time::SkillUse, {{"random", "1/2", ""}, {"friend", "", ""}}},
      {Time::BuffBegin, {{"bone", "chest", ""}, {"offset", "", "0,1,0"}}},
  };
  std::string rows;
  int id = 0;
  std::vector<Time> timingOf;
  for (const Kind& k : kinds)
    for (const std::string& path : paths)
      for (float end : {0.04f, 0.3f}) {
        // The short rows start at 0 and end after two frames, so they can end while their template
        // is loading. The long ones start at 0.06 s and end at 0.3 s. IDs begin at 1, hence
        // timingOf[row - 1] further down.
        rows += ActionRow(++id, end, {Event(kPlayEffect, k.timing, path, end > 0.1f ? 0.06f : 0, k.args)});
        timingOf.push_back(k.timing);
      }
  Rows(rows);
  RoleObject* hero = LoadedMonster({3, 0, 0}, 13);
  hero->IsMainPlayer = true;
  const std::vector<RoleObject*> roles = {att, target, hero};

  // std::mt19937 with a fixed seed gives the same numbers everywhere, and a plain remainder keeps
  // them so, whereas the standard distributions may differ between libraries. A failing run can
  // therefore be repeated.
  std::mt19937 random(1);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int stoppedInFlight = 0;
  for (int op = 0; op < 10000; ++op) {
    const int what = pick(100);
    // Out of 100 draws 45 play an action, 15 stop a role's actions, 5 report a model reload, 3
    // mount or dismount, 2 wait and 30 step one frame.
    if (what < 45) {
      // The draws are stored one by one before the call. The order in which arguments are
      // evaluated is unspecified, so drawing inside the call could change the sequence from
      // compiler to compiler.
      const int row = 1 + pick(id);
      RoleObject* by = roles[pick(3)];
      RoleObject* on = pick(4) == 0 ? nullptr : roles[pick(3)];
      const int buffs = pick(6);
      const bool enemy = pick(2) == 0;
      PlayerOf(by).PlayAction(table->GetTab(row), timingOf[row - 1], on, {1, 0, 1}, 0, buffs, enemy);
      if (pick(3) == 0) PlayerOf(by).Update();  // requested inside this frame
    } else if (what < 60) {
      if (effects->LoadingCount > 0) ++stoppedInFlight;
      PlayerOf(roles[pick(3)]).StopAllAction();
    } else if (what < 65) {
      PlayerOf(roles[pick(3)]).OnLoadFinishBuffEffect();
    } else if (what < 68) {
      RoleObject* ro = roles[pick(3)];
      ro->IsRideHorse = !ro->IsRideHorse;
    } else if (what < 70) {
      // Long enough for the paths nobody uses to be released, so the next requests load again.
      for (int i = 0; i < 60; ++i) player.Step(0.25);
    } else {
      Step();
    }
  }
  EXPECT_GT(stoppedInFlight, 20) << "the run ended actions while templates were still loading";
  // The order matters: the actions end first, then Settle() lets the deliveries still on their way
  // arrive, and last comes the wait for the close delay. Checked earlier, the uses would include
  // some that are merely waiting to be given back.
  for (RoleObject* ro : roles) PlayerOf(ro).StopAllAction();
  Settle();
  PastTheCloseDelay();

  EXPECT_EQ(effects->GetEffectCount(), 0);
  EXPECT_EQ(effects->GetBloomEffectCount(), 0);
  EXPECT_EQ(effects->GetGrabEffectCount(), 0);
  EXPECT_EQ(effects->LoadingCount, 0);
  for (const auto& [key, uses] : effects->EffectCountDic) EXPECT_EQ(uses, 0) << key;
  for (const std::string& path : paths)
    for (GameObject* go : Pooled(path)) EXPECT_FALSE(go->activeSelf()) << path << " left shown";
  EXPECT_GT(EffectManager::Record.value().reused, 0);
}

// ---- instances the event does not keep ----

TEST_F(SkillEffectEventsTest, AnInstanceDeliveredAfterTheEndIsHiddenAndGivenBackOnce) {
  Rows(ActionRow(1, 0.02f, {Event(kPlayEffect, Time::SkillUse, kHit, 0)}));
  SkillAction* action = Play(1, Time::SkillUse, target);
  // Without Warm(), Update() only sends the request and the stop comes ahead of the answer. The
  // late instance must stay out of the counters, because the end that would lower them again has
  // already run.
  PlayerOf(att).Update();
  ASSERT_GT(effects->LoadingCount, 0) << "the template is still loading";
  PlayerOf(att).StopAllAction();
  (void)action;
  Settle();
  ASSERT_EQ(Pooled(kHit).size(), 1u);
  EXPECT_FALSE(Pooled(kHit)[0]->activeSelf());
  EXPECT_EQ(effects->GetEffectCount(), 0) << "a late instance takes no counts";
  EXPECT_EQ(effects->GetBloomEffectCount(), 0);
  EXPECT_EQ(Uses(kHit), 1) << "the use waits out the close delay";
  PastTheCloseDelay();
  EXPECT_EQ(Uses(kHit), 0) << "given back once";
}

TEST_F(SkillEffectEventsTest, AnInstanceRefusedByTheRoleChecksGoesBackAtOnceAndTheEndGivesBackNothingMore) {
  Rows(ActionRow(1, 1, {Event(kPlayEffect, Time::SkillUse, kHit, 0)}));
  SkillAction* action = Play(1, Time::SkillUse, target);
  PlayerOf(att).Update();
  // The role is checked again at delivery, not just at the request. The flag is off only while
  // Settle() delivers, and the row's end at 1 s has to outlast that wait for `action` to be
  // readable afterwards.
  target->IsLoading = BaseObject::LoadingType::None;  // its model went away while the template loaded
  Settle();
  target->IsLoading = BaseObject::LoadingType::Finish;
  EXPECT_EQ(Accepted(action), nullptr);
  ASSERT_EQ(Pooled(kHit).size(), 1u);
  EXPECT_FALSE(Pooled(kHit)[0]->activeSelf());
  EXPECT_EQ(effects->GetEffectCount(), 0);
  // The refused instance went back on delivery, so the event must no longer hold it when the
  // action ends, or one use would be given back twice.
  PlayerOf(att).StopAllAction();
  EXPECT_EQ(Uses(kHit), 1) << "the end gives back nothing more: the use waits out the close delay";
  PastTheCloseDelay();
  EXPECT_EQ(Uses(kHit), 0) << "one use, given back once";
}

TEST_F(SkillEffectEventsTest, TheRandomGateSplitsActionsAndAZeroDivisorDoesNotFilter) {
  Warm(kHit);
  Rows(ActionRow(1, 1, {Event(kPlayEffect, Time::SkillUse, kHit, 0, {{"random", "2/3", ""}})}) +
       ActionRow(2, 1, {Event(kPlayEffect, Time::SkillUse, kHit, 0, {{"random", "1/0", ""}})}) +
       ActionRow(3, 1, {Event(kPlayEffect, Time::SkillUse, kHit, 0, {{"random", "1", ""}})}));
  struct Case {
    int row, randomIndex;
    bool plays;
  } cases[] = {{1, 4, true}, {1, 5, false}, {1, 7, true}, {2, 5, true}, {3, 5, true}};
  // The gate compares index % divisor + 1 with the first number. For "2/3" index 4 gives 2 and
  // plays, 5 gives 3 and does not, 7 gives 2 again. Neither "1/0" nor "1" filters, but only "1/0"
  // is reported.
  for (const Case& c : cases) {
    SkillAction* action = Play(c.row, Time::SkillUse, target);
    action->RandomIndex = c.randomIndex;
    PlayerOf(att).Update();
    EXPECT_EQ(Accepted(action) != nullptr, c.plays) << "row " << c.row << " index " << c.randomIndex;
    PlayerOf(att).StopAllAction();
  }
  EXPECT_EQ(errors.size(), 1u) << "the zero divisor is reported once";
}

// ---- placement ----

TEST_F(SkillEffectEventsTest, TheBuffCountShowsOneChildPerStack) {
  Warm(kStack);
  Rows(ActionRow(1, 5, {Event(kPlayEffect, Time::BuffBegin, kStack, 0, {{"buffcount", "", ""}})}));
  // The last argument is the buff's stack count, so 2 shows the first two of the five layers.
  // Later changes come through BuffCountChange(), which switches the children at once without an
  // update, and 0 hides them all.
  SkillAction* action = Play(1, Time::BuffBegin, target, {0, 0, 0}, 2);
  PlayerOf(att).Update();
  GameObject* fx = Accepted(action);
  ASSERT_NE(fx, nullptr);
  auto shown = [fx] {
    std::vector<bool> out;
    for (int i = 0; i < fx->transform()->childCount(); ++i) out.push_back(fx->transform()->GetChild(i)->gameObject()->activeSelf());
    return out;
  };
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false, false}));
  action->BuffCountChange(0);
  EXPECT_EQ(shown(), (std::vector<bool>(5, false)));
  action->BuffCountChange(4);
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, true, false}));
}

TEST_F(SkillEffectEventsTest, TheTargetsSizeScalesAnchoredAndBoundEffectsByTiming) {
  Warm(kHit);
  target->RoleTab->Scale = 2;
  target->RoleTab->EffectScale = 3;
  target->SetRoleScale(1.25f);
  // S is the target's own size, which bound effects inherit from their parent. With RoleScale() at
  // 1.25 it is 2.5: a bound effect fixed at 4 gets the local scale 4 / 2.5 = 1.6, an anchored one
  // at SkillUse 2.5 * 4 = 10. At SkillHit the row's EffectScale of 3 is used in place of S, which
  // gives 12 anchored and 3 / 2.5 = 1.2 bound.
  const float S = 2 * target->RoleScale();
  const std::vector<Argument> bind = {{"bind", "", ""}};
  const std::vector<Argument> bindFixed = {{"bind", "", ""}, {"dontscale", "", ""}, {"scale", "", "4"}};
  // For an anchored effect "dontscale" drops the "scale" of 4 along with the target's size, which
  // leaves 1. For a bound one the 4 remains.
  const std::vector<Argument> anchorFixed = {{"dontscale", "", ""}, {"scale", "", "4"}};
  const std::vector<Argument> anchorScaled = {{"scale", "", "4"}};
  struct Case {
    Time timing;
    std::vector<Argument> args;
    float scale;
  } cases[] = {
      {Time::SkillHit, anchorFixed, 1},      {Time::SkillUse, anchorFixed, 1},
      {Time::SkillHit, bindFixed, 4 / S},    {Time::SkillUse, bindFixed, 4 / S},
      {Time::SkillUse, anchorScaled, S * 4}, {Time::SkillHit, anchorScaled, 3 * 4},
      {Time::SkillUse, bind, 1},             {Time::SkillHit, bind, 3 / S},
  };
  for (const Case& c : cases) {
    Rows(ActionRow(1, 1, {Event(kPlayEffect, c.timing, kHit, 0, c.args)}));
    SkillAction* action = Play(1, c.timing, target);
    PlayerOf(att).Update();
    GameObject* fx = Accepted(action);
    ASSERT_NE(fx, nullptr);
    EXPECT_NEAR(fx->transform()->localScale().x, c.scale, 1e-4) << c.args[0].name << " at " << static_cast<int>(c.timing);
    PlayerOf(att).StopAllAction();
  }
}

TEST_F(SkillEffectEventsTest, HitDirFacesFromTheCasterUnlessBothStandOnOnePoint) {
  Warm(kHit);
  Rows(ActionRow(1, 1, {Event(kPlayEffect, Time::SkillHit, kHit, 0, {{"bind", "", ""}, {"hitdir", "", ""}})}));
  // Turned by 90 degrees the target faces +X, so an effect that merely took over its rotation
  // would fail the check for +Z.
  target->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
  SkillAction* apart = Play(1, Time::SkillHit, target);
  PlayerOf(att).Update();
  ASSERT_NE(Accepted(apart), nullptr);
  EXPECT_NEAR((Accepted(apart)->transform()->forward() - Vector3(0, 0, 1)).magnitude(), 0, 1e-4);
  PlayerOf(att).StopAllAction();

  // With both roles on one point there is no direction to turn the effect to.
  target->transform()->set_position(att->transform()->position());
  SkillAction* together = Play(1, Time::SkillHit, target);
  PlayerOf(att).Update();
  GameObject* fx = Accepted(together);
  ASSERT_NE(fx, nullptr);
  ASSERT_NE(fx->transform()->parent(), nullptr);
  EXPECT_NEAR(Quaternion::Angle(fx->transform()->rotation(), fx->transform()->parent()->rotation()), 0, 1e-3)
      << "the parent's rotation";
}

TEST_F(SkillEffectEventsTest, AClientTargetEffectSitsOnTheActionsPointWithNoRotation) {
  Warm(kHit);
  // The caster's 45 degrees would show in the effect if it took over the caster's rotation. The
  // play has no target, so "bind" and "bone" have no role to act on and the point (4, 0, -2)
  // decides.
  att->transform()->set_rotation(Quaternion::Euler(0, 45, 0));
  Rows(ActionRow(1, 1, {Event(kPlayEffect, Time::ClientSkillTarget, kHit, 0, {{"bind", "", ""}, {"bone", "chest", ""}})}));
  SkillAction* action = Play(1, Time::ClientSkillTarget, nullptr, {4, 0, -2});
  PlayerOf(att).Update();
  GameObject* fx = Accepted(action);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->transform()->position(), Vector3(4, 0, -2));
  EXPECT_NEAR(Quaternion::Angle(fx->transform()->rotation(), Quaternion::identity()), 0, 1e-3);
  EXPECT_EQ(effects->GetEffectCount(), 1);
  PlayerOf(att).StopAllAction();
  EXPECT_EQ(effects->GetEffectCount(), 0);

  // Without a target any other timing requests nothing.
  Rows(ActionRow(2, 1, {Event(kPlayEffect, Time::SkillHit, kHit, 0)}));
  const int uses = Uses(kHit);
  SkillAction* none = Play(2, Time::SkillHit, nullptr);
  PlayerOf(att).Update();
  EXPECT_EQ(Accepted(none), nullptr);
  EXPECT_EQ(Uses(kHit), uses);
}

TEST_F(SkillEffectEventsTest, TheQualitySettingPicksTheHighOrTheLowRendition) {
  Warm(kTwoKinds);
  Rows(ActionRow(1, 1, {Event(kPlayEffect, Time::SkillUse, kTwoKinds, 0, {{"blend", "", ""}})}));
  for (bool high : {true, false}) {
    quality.high = high;
    // Both children are checked in each round, since an instance reused from the round with the
    // other setting must have both of them switched.
    SkillAction* action = Play(1, Time::SkillUse, target);
    PlayerOf(att).Update();
    GameObject* fx = Accepted(action);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->transform()->Find("h")->gameObject()->activeSelf(), high);
    EXPECT_EQ(fx->transform()->Find("l")->gameObject()->activeSelf(), !high);
    EXPECT_EQ(fx->transform()->Find("l")->gameObject()->layer(), ConstDefine::Layer::EffectBlend);
    EXPECT_EQ(effects->GetBloomEffectCount(), 0) << "a blended effect is not a bloom effect";
    PlayerOf(att).StopAllAction();
  }
}

TEST_F(SkillEffectEventsTest, ABoundEffectMovesToTheRideBoneWhenItsTargetMountsAndBack) {
  Warm(kHit);
  Rows(ActionRow(1, 5, {Event(kPlayEffect, Time::SkillHit, kHit, 0, {{"bind", "", ""}, {"ridebone", "chest", ""}})}));
  SkillAction* action = Play(1, Time::SkillHit, target);
  PlayerOf(att).Update();
  GameObject* fx = Accepted(action);
  ASSERT_NE(fx, nullptr);
  engine::Transform* rest = fx->transform()->parent();
  ASSERT_NE(rest, nullptr);
  // Setting the flag moves nothing by itself. The event notices the change in its update, so each
  // change needs an Update() before the parent is checked.
  target->IsRideHorse = true;
  PlayerOf(att).Update();
  EXPECT_EQ(fx->transform()->parent(), target->FindBone("chest"));
  target->IsRideHorse = false;
  PlayerOf(att).Update();
  EXPECT_EQ(fx->transform()->parent(), rest);
}

TEST_F(SkillEffectEventsTest, AnEffectOnTheEnergyBarHangsOnTheHeadDisplaysBarAndStaysPutWithoutOne) {
  // A head display whose bar the test holds.
  struct Bars : IRoleHeadNames {
    engine::Transform* bar = nullptr;
    engine::Transform* DkEnergyObj(engine::Component&) override { return bar; }
  } bars;
  RolesPorts::SetHeadNames(&bars);
  GameObject* head = GameObject::Create("HeadName");
  // DkEnergyObj() takes a component of the head display, so the target needs one before the bar
  // can be asked for.
  target->HeadNameObj = head->transform();
  Warm(kHit);
  Rows(ActionRow(1, 1, {Event(kPlayEffect, Time::SkillHit, kHit, 0, {{"bind", "", ""}, {"dkenergy", "", ""}})}));
  bars.bar = GameObject::Create("combo")->transform();
  SkillAction* onBar = Play(1, Time::SkillHit, target);
  PlayerOf(att).Update();
  ASSERT_NE(Accepted(onBar), nullptr);
  EXPECT_EQ(Accepted(onBar)->transform()->parent(), bars.bar);
  PlayerOf(att).StopAllAction();
  // The port still answers, but with null. The effect is accepted all the same, and "bind" does
  // not fall back to a bone of the target.
  bars.bar = nullptr;
  SkillAction* none = Play(1, Time::SkillHit, target);
  PlayerOf(att).Update();
  ASSERT_NE(Accepted(none), nullptr);
  EXPECT_EQ(Accepted(none)->transform()->parent(), nullptr) << "the parent stays as the pool left it";
  RolesPorts::SetHeadNames(nullptr);
}

}  // namespace
