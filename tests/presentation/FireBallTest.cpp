/*
 * Runs effect and sound projectiles against a recording action player, a real effect pool and
 * stepped game time. Two tests feed numbers straight into EffectFlight; the rest call Init on a
 * component and step frames through flight, arrival, stay and clean-up. What a projectile did is
 * read back from the attacker's recorded actions, the pool's counters and close list, and the
 * FireBall record. Times are measured from StartTime, so a test takes that value after Init and
 * before the component can be removed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/text/StringUtil.h"
#include "engine/core/Transform.h"
#include "presentation/EffectManager.h"
#include "presentation/FireBall.h"
#include "roles/RoleTestWorld.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

class FireBallTest : public roletest::RoleWorld {
 protected:
  // The base world must be up before the pool and the monsters are created in it. Both monsters
  // are loaded here because the hit tests need an attacker whose loading has begun; the idle
  // attacker further down shows the other case.
  void SetUp() override {
    RoleWorld::SetUp();
    effects = engine::GameObject::Create("SceneManager")->AddComponent<EffectManager>();
    attacker = Monster(Vector3(0, 0, 0));
    LoadNow(attacker);
    target = Monster(Vector3(10, 0, 0));
    LoadNow(target);
    // The flight aims at this node and not at the target role, so a test can move or destroy the
    // goal while the RoleObject lives on. At x = 10 the expected position is simply 10 times the
    // progress.
    node = GameObject::Create("hit point");
    node->transform()->set_position(Vector3(10, 0, 0));
    ball = GameObject::Create("fx");
  }
  float Now() const { return engine::Time::time(); }
  // Steps until game time reaches `t` (within a frame).
  void Until(float t) {
    while (Now() + 0.01f < t) Step();
  }

  EffectManager* effects = nullptr;
  RoleObject* attacker = nullptr;
  RoleObject* target = nullptr;
  GameObject* node = nullptr;
  GameObject* ball = nullptr;
  // Shared by every Init in a test; the arrival test compares the recorded hit's row with this one
  // by pointer, so an equal copy would not pass.
  std::shared_ptr<const RoleActionRow> row = [] {
    auto tab = std::make_shared<RoleActionRow>();
    tab->ID = 42;
    return tab;
  }();
};

// Up to 60% of the time the flight runs at a steady 5/7 of the average speed: 0.6 * 5/7 = 3/7. The
// remaining 4/7 is covered in the last 40% with growing speed, so at 0.8 only 3/14 has been added
// (6/14 + 3/14 = 9/14), less than the 4/14 an even pace would give.
TEST_F(FireBallTest, AnAcceleratedFlightCoversThreeSeventhsAtSixtyPercentAndArrivesExactly) {
  EXPECT_NEAR(EffectFlight::Progress(0.6f, true), 3.0f / 7, 1e-6);
  EXPECT_NEAR(EffectFlight::Progress(0.8f, true), 9.0f / 14, 1e-6);
  EXPECT_NEAR(EffectFlight::Progress(1.0f, true), 1, 1e-6);
  EXPECT_NEAR(EffectFlight::Progress(0.3f, true), 0.3f * 5 / 7, 1e-6);
  EXPECT_FLOAT_EQ(EffectFlight::Progress(0.8f, false), 0.8f);

  // Flown: the position follows the eased share of the time, toward a target that moves.
  auto* fb = ball->AddComponent<FireBall>();
  fb->Init(2, 0, node->transform(), attacker, target, row, true, true, false, false, false, true, "fx/ball.prefab", 1);
  const float start = fb->StartTime;
  Until(start + 1.2f);
  // Taken from the clock and not assumed to be 0.6, since Until stops on a frame edge that can lie
  // slightly before or after the requested time.
  const float share = (Now() - start) / 2;
  EXPECT_NEAR(ball->transform()->position().x, 10 * EffectFlight::Progress(share, true), 1e-3);
  // Moving the goal rescales the whole path from its start, not just the rest of it: the expected
  // x is 20 times the progress, so the ball jumps ahead in one frame.
  node->transform()->set_position(Vector3(20, 0, 0));
  Step();
  const float later = (Now() - start) / 2;
  EXPECT_NEAR(ball->transform()->position().x, 20 * EffectFlight::Progress(later, true), 1e-3);
}

TEST_F(FireBallTest, ACurvedFlightBendsHalfTheRadiusTimesTheDistanceAtHalfWayAndFallsBackToStraightOnItsTarget) {
  struct Case {
    float f, angle;
    Vector3 expected;
  } cases[] = {
      {0.0f, 0, Vector3(0, 0, 0)},    {0.5f, 0, Vector3(5, 2.5f, 0)}, {1.0f, 0, Vector3(10, 0, 0)},
      {0.25f, 0, Vector3(2.5f, 1.875f, 0)}, {0.5f, 90, Vector3(5, 0, 2.5f)},
  };
  for (const Case& c : cases) {
    Vector3 p;
    Quaternion r = Quaternion::identity();
    EffectFlight::Pose(Vector3(0, 0, 0), Vector3(10, 0, 0), c.f, true, 0.5f, c.angle, p, r);
    EXPECT_NEAR((p - c.expected).magnitude(), 0, 1e-4) << "f " << c.f << " angle " << c.angle;
  }
  // Level half way: it looks along the flight.
  Vector3 p;
  Quaternion r = Quaternion::identity();
  EffectFlight::Pose(Vector3(0, 0, 0), Vector3(10, 0, 0), 0.5f, true, 0.5f, 0, p, r);
  EXPECT_NEAR(((r * Vector3::forward()) - Vector3::right()).magnitude(), 0, 1e-4);
  // A start on the target: straight, no bend and nothing undefined.
  EffectFlight::Pose(Vector3(3, 1, 2), Vector3(3, 1, 2), 0.5f, true, 0.5f, 0, p, r);
  EXPECT_EQ(p, Vector3(3, 1, 2));
  // With no distance there is no direction to look along, and normalising a zero vector could put
  // NaN into the rotation.
  EXPECT_FALSE(std::isnan(r.x) || std::isnan(r.w));
  // InitCurve turns the angle round.
  auto* fb = ball->AddComponent<FireBall>();
  fb->InitCurve(0.5f, 30);
  EXPECT_TRUE(fb->Curve);
  EXPECT_FLOAT_EQ(fb->CurveAngle, -30);
}

TEST_F(FireBallTest, OnArrivalTheHitPlaysOnceThenTheStayThenTheCountersAndThePoolGetItBack) {
  auto* fb = ball->AddComponent<FireBall>();
  // Three different start values, so that each counter's own drop by one shows: 3, 2, 1 must
  // become 2, 1, 0.
  effects->effectCount = 3;
  effects->effectBloomCount = 2;
  effects->grabEffectCount = 1;
  GameObject* ground = GameObject::Create("ground point");
  ground->transform()->set_position(Vector3(10, 0, 0));
  engine::Ref<GameObject> groundRef(ground);
  fb->Init(0.5f, 0.3f, ground->transform(), attacker, target, row, false, false, true, true, false, true, "fx/ball.prefab", 1);
  // Arrival is due at 0.5 s and the stay ends at 0.8 s. The check at 0.6 s therefore falls inside
  // the stay, with the hit played but nothing returned, and the one at 0.9 s after it.
  const float start = fb->StartTime;
  Until(start + 0.6f);
  ASSERT_EQ(RecordingActionPlayer::Of(attacker->ActionPlayer).Played.size(), 1u);
  const RecordingActionPlayer::PlayedAction& hit = RecordingActionPlayer::Of(attacker->ActionPlayer).Played[0];
  EXPECT_EQ(hit.tab, row);
  EXPECT_EQ(hit.time, RoleActionPlayer::FireBallHit);
  EXPECT_EQ(hit.target.get(), target);
  EXPECT_NEAR((hit.position - Vector3(10, 0, 0)).magnitude(), 0, 1e-3);
  EXPECT_TRUE(ball->activeSelf());  // staying
  EXPECT_EQ(effects->effectCount, 3);
  EXPECT_EQ(FireBall::Record.value().hits, 1);
  EXPECT_EQ(FireBall::Record.value().returned, 0);
  Until(start + 0.9f);
  EXPECT_EQ(RecordingActionPlayer::Of(attacker->ActionPlayer).Played.size(), 1u);  // once
  EXPECT_FALSE(ball->activeSelf());
  EXPECT_EQ(effects->effectCount, 2);
  EXPECT_EQ(effects->effectBloomCount, 1);
  EXPECT_EQ(effects->grabEffectCount, 0);
  EXPECT_EQ(FireBall::Record.value().hits, 1);
  EXPECT_EQ(FireBall::Record.value().returned, 1);
  EXPECT_EQ(ball->GetComponent<FireBall>(), nullptr);  // the pool took it off
  // The pool keeps the object hidden and lists it under its instance ID, which is why ball can
  // still be read here while fb, whose component is gone, cannot.
  ASSERT_EQ(effects->EffectCloseList.count(ball->GetInstanceID()), 1u);
  EXPECT_EQ(effects->EffectCloseList[ball->GetInstanceID()].path, "fx/ball.prefab");
  Step();
  EXPECT_EQ(groundRef, nullptr);  // the temporary node went
}

TEST_F(FireBallTest, AForcedProjectileWithoutAStayEndsInItsArrivalFrameAndKeepsTheCap) {
  auto* fb = ball->AddComponent<FireBall>();
  effects->effectCount = 3;
  fb->Init(0.2f, 0, node->transform(), attacker, target, row, false, false, false, false, true, false, "fx/ball.prefab", 1);
  const float start = fb->StartTime;
  engine::Ref<GameObject> bone(node);
  while (ball->GetComponent<FireBall>()) Step();
  // The component's removal marks the end. With no stay that must come within 0.05 s of the 0.2 s
  // arrival time.
  EXPECT_GT(Now(), start + 0.2f);
  EXPECT_LT(Now(), start + 0.25f);
  EXPECT_EQ(RecordingActionPlayer::Of(attacker->ActionPlayer).Played.size(), 1u);
  EXPECT_EQ(effects->effectCount, 3);
  Step();
  EXPECT_TRUE(bone);  // a role's bone, not a temporary node
}

TEST_F(FireBallTest, ATargetGoneMidFlightEndsItAtOnceAndAnAttackerThatIsNotLoadingPlaysNoHit) {
  auto* fb = ball->AddComponent<FireBall>();
  fb->Init(1, 5, node->transform(), attacker, target, row, false, false, false, false, true, true, "fx/ball.prefab", 1);
  Step(10);
  const Vector3 where = ball->transform()->position();
  // Destroyed at once, not at the end of the frame, so that the next step already finds no goal.
  // The hit then plays where the ball last was, and the 5 s stay is skipped.
  engine::Object::DestroyImmediate(node);
  Step();
  ASSERT_EQ(RecordingActionPlayer::Of(attacker->ActionPlayer).Played.size(), 1u);
  EXPECT_NEAR((RecordingActionPlayer::Of(attacker->ActionPlayer).Played[0].position - where).magnitude(), 0, 1e-4);
  EXPECT_EQ(ball->GetComponent<FireBall>(), nullptr);  // no stay without a target

  GameObject* other = GameObject::Create("fx2");
  RoleObject* idle = Monster(Vector3(0, 0, 0));
  idle->IsLoading = BaseObject::LoadingType::None;  // its model has not begun loading
  auto* quiet = other->AddComponent<FireBall>();
  GameObject* point = GameObject::Create("p");
  quiet->Init(0.1f, 0, point->transform(), idle, target, row, false, false, false, false, true, true, "fx/b.prefab", 1);
  Step(10);
  EXPECT_EQ(other->GetComponent<FireBall>(), nullptr);
  EXPECT_TRUE(idle->ActionPlayer == nullptr || RecordingActionPlayer::Of(idle->ActionPlayer).Played.empty());
  EXPECT_EQ(FireBall::Record.value().hits, 1) << "the idle attacker's projectile played none";
  // One return from each projectile: a missing hit does not keep the effect from going back to the
  // pool.
  EXPECT_EQ(FireBall::Record.value().returned, 2);
}

TEST_F(FireBallTest, ASoundProjectileFadesDuringItsStayAndReleasesItsSoundAndTemporaryNode) {
  const char* sound = "Sound/Skill/whoosh.wav";
  res.assets[engine::ToLowerInvariant(sound)] = engine::Object::New<engine::AudioClip>();
  // The attacker has to hold the sound first, so that the release counted at the end has a load to
  // match.
  ASSERT_GE(attacker->LoadActionRes(sound, engine::Variant(), {}), 0);
  GameObject* carrier = GameObject::Create("sound");
  auto* source = carrier->AddComponent<engine::AudioSource>();
  source->volume = 0.8f;
  GameObject* ground = GameObject::Create("ground point");
  ground->transform()->set_position(Vector3(4, 0, 0));
  auto* fly = carrier->AddComponent<AudioFireBall>();
  fly->Init(0.5f, 1, ground->transform(), attacker, target, false, true, sound);
  EXPECT_FLOAT_EQ(fly->startVolume, 0.8f);
  const float start = fly->StartTime;
  Until(start + 1.0f);
  // The fade runs over the 1 s stay, which begins at arrival, 0.5 s after the start. At 1.0 s half
  // of it has passed, leaving 0.8 * 0.5 = 0.4 of volume.
  const float share = (Now() - start - 0.5f) / 1;
  EXPECT_NEAR(source->volume, 0.8f * (1 - share), 1e-4);
  EXPECT_NEAR(share, 0.5f, 0.03f);
  EXPECT_NEAR(source->volume, 0.4f, 0.03f);
  EXPECT_EQ(carrier->transform()->position(), Vector3(4, 0, 0));
  // References are taken before the stay runs out at 1.5 s, because both objects are destroyed
  // then and the raw pointers would dangle. Unlike an effect, the sound's carrier is not kept for
  // reuse.
  engine::Ref<GameObject> carried(carrier), node(ground);
  Until(start + 1.6f);
  EXPECT_FALSE(carried);
  EXPECT_FALSE(node);
  EXPECT_EQ(res.released[engine::ToLowerInvariant(sound)], 1);  // by the attacker, who made the ground target
}

}  // namespace
