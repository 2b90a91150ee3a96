/*
 * Runs particle systems frame by frame with fixed steps and compares the live count with
 * arithmetic on rate, lifetime and cap. A helper builds a system on a new object, the Player
 * advances time, and play, stop and pause are then switched between steps. Steps of 0.25 s are
 * exact in binary, so the expected counts carry no rounding drift.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

// The component is already playing when its settings are written, so they must be in place before
// the first frame is run.
ParticleSystem* MakeSystem(float rate, float lifetime, int maxParticles = 1000) {
  GameObject* go = GameObject::Create("fx");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->main().startLifetime = lifetime;
  ps->main().maxParticles = maxParticles;
  ps->emission().rateOverTime = rate;
  return ps;
}

TEST(ParticleSystemTest, CountsFollowRateLifetimeAndCap) {
  struct Case {
    float rate, lifetime;
    int maxParticles;
    int frames;  // of 0.25 s
    int expected;
  };
  const Case cases[] = {
      {10, 1, 1000, 1, 2},     // floor(10 x 0.25)
      {10, 1, 1000, 3, 7},     // floor(7.5)
      {10, 1, 1000, 4, 10},    // rate x lifetime reached
      {10, 0.5f, 1000, 4, 5},  // floor(10) - floor(5): the first five died at their lifetime
      {10, 1, 1000, 8, 10},    // steady state: rate x lifetime
      {10, 1, 5, 8, 5},        // capped
      {4, 10, 1000, 8, 8},     // nobody dies yet
      {0, 1, 1000, 8, 0},
  };
  for (const Case& c : cases) {
    // A new engine per case starts time and particles from zero.
    Engine engine;
    Player player(engine);
    ParticleSystem* ps = MakeSystem(c.rate, c.lifetime, c.maxParticles);
    EXPECT_TRUE(ps->isPlaying());  // plays on awake
    player.RunFrames(c.frames, 0.25);
    EXPECT_EQ(ps->particleCount(), c.expected) << "rate " << c.rate << " life " << c.lifetime << " max "
                                               << c.maxParticles << " frames " << c.frames;
  }
}

TEST(ParticleSystemTest, StoppingLetsParticlesDieOutAndNonLoopingSystemsEnd) {
  Engine engine;
  Player player(engine);
  ParticleSystem* ps = MakeSystem(10, 1);
  player.RunFrames(4, 0.25);
  // Stop ends emission only. The system counts as playing until its last particle dies, here
  // within one lifetime of 1 s.
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());
  int before = ps->particleCount();
  player.Step(0.25);
  EXPECT_LT(ps->particleCount(), before);
  player.RunFrames(4, 0.25);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());

  ps->main().loop = false;
  // Half a second at rate 10 emits five particles, then emission ends by itself.
  ps->main().duration = 0.5f;
  ps->Play();
  player.RunFrames(2, 0.25);
  EXPECT_EQ(ps->particleCount(), 5);
  EXPECT_FALSE(ps->isEmitting());
  player.RunFrames(4, 0.25);
  EXPECT_TRUE(ps->isStopped());

  ps->Play();
  player.Step(0.25);
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
}

TEST(ParticleSystemTest, PauseTimeScaleDeactivationAndSimulate) {
  Engine engine;
  Player player(engine);
  // A lifetime of 100 s means that no particle dies during this test.
  ParticleSystem* ps = MakeSystem(10, 100);
  player.Step(0.25);
  ps->Pause();
  player.RunFrames(3, 0.25);
  EXPECT_EQ(ps->particleCount(), 2);
  ps->Play();
  engine.time.timeScale = 0.5;  // game time
  // Two frames at half speed add 0.25 s to the 0.25 s before the pause: floor(10 x 0.5) = 5.
  player.RunFrames(2, 0.25);
  EXPECT_EQ(ps->particleCount(), 5);

  ps->gameObject()->SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  player.Step(0.25);
  ps->gameObject()->SetActive(true);  // plays again on activation
  EXPECT_TRUE(ps->isPlaying());

  // Simulate starts afresh, giving 10 x 1 s = 10 particles, and leaves the system paused, so the
  // next step adds none.
  ps->Simulate(1.0f);
  EXPECT_EQ(ps->particleCount(), 10);
  EXPECT_TRUE(ps->isPaused());
  player.Step(0.25);
  EXPECT_EQ(ps->particleCount(), 10);

  // Children follow Play and Stop.
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(ps->transform());
  auto* sub = child->AddComponent<ParticleSystem>();
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_TRUE(sub->isStopped());
  ps->Play();
  EXPECT_TRUE(sub->isPlaying());
}

}  // namespace
