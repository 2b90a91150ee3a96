// The main player's own effects: level-up, the water ring, the healing glow, timed effects from
// the pool, and the controller's enable, disable, destroy and focus steps.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "control/ControlPorts.h"
#include "control/KeyboardMsg.h"
#include "control/MainPlayerWorld.h"
#include "core/ConstDefine.h"
#include "engine/render/ParticleSystem.h"

namespace {

using controltest::MainPlayerTest;
using engine::GameObject;
using engine::Vector3;

// A pool that keeps the lending contract: every delivery counts a use of the path, a pooled path
// is delivered at once, a path loads in the frame after it is first asked for, and each use comes
// back through `DeleteEffect`, with the instance hidden and kept for the next request.
class CountingPool : public IControlEffects {
 public:
  // A free instance is one that is alive and hidden. An active one is still lent out, so a second
  // request for its path joins the waiting list and gets a new instance from `Deliver`.
  void LoadEffect(const std::string& path, Arrived arrived) override {
    for (const engine::Ref<GameObject>& ref : pooled[path])
      if (GameObject* go = ref.get(); go && !go->activeSelf()) {
        go->SetActive(true);
        // Counted before the callback runs, so a callback that gives the instance back at once
        // brings the count to 0, not to -1.
        ++uses[path];
        arrived(go);
        return;
      }
    waiting.push_back({path, std::move(arrived)});
  }
  void DeleteEffect(const std::string& path, GameObject* instance) override {
    // The count drops even when the instance is null, so a caller that received nothing still owes
    // this call.
    --uses[path];
    if (instance) instance->SetActive(false);
  }
  // Delivers every waiting load: a new instance, or none when `fail`.
  void Deliver(bool fail = false) {
    std::vector<std::pair<std::string, Arrived>> due;
    // Emptying the list first lets a callback ask for another effect: the request lands in
    // `waiting`, not in the vector being walked, and stays there until the next call.
    due.swap(waiting);
    for (auto& [path, arrived] : due) {
      ++uses[path];
      GameObject* go = fail ? nullptr : GameObject::Create(path);
      // The instance enters the pool while still active, so `LoadEffect` passes over it until
      // `DeleteEffect` hides it.
      if (go) pooled[path].emplace_back(go);
      arrived(go);
    }
  }
  std::map<std::string, int> uses;
  std::map<std::string, std::vector<engine::Ref<GameObject>>> pooled;
  std::vector<std::pair<std::string, Arrived>> waiting;
};

// An effect template with one particle system.
GameObject* Glow(const char* name) {
  GameObject* go = GameObject::Create(name);
  GameObject* part = GameObject::Create("particles");
  part->transform()->SetParent(go->transform(), false);
  part->AddComponent<engine::ParticleSystem>();
  return go;
}

// Needs an effect built like `Glow`, with a particle system below it; the result is not checked
// for null.
bool Emitting(GameObject* effect) {
  return effect->GetComponentInChildren<engine::ParticleSystem>()->emission().enabled;
}

class EffectsTest : public MainPlayerTest {
 protected:
  void SetUp() override {
    MainPlayerTest::SetUp();
    ControlPorts::SetEffects(&pool);
  }
  void TearDown() override {
    // The port holds the plain address of `pool`, a member of this fixture, so it is cleared
    // before the fixture goes.
    ControlPorts::SetEffects(nullptr);
    MainPlayerTest::TearDown();
  }
  // Frames of 0.25 s until `seconds` have passed.
  void Wait(float seconds) {
    // The small margin keeps a rounding remainder from adding a frame. Times that are no multiple
    // of 0.25 round up: 0.3 runs two frames.
    for (; seconds > 1e-4f; seconds -= 0.25f) Step(0.25f);
  }
  // A water surface at height `y` over the whole map.
  static void Water(float y) {
    GameObject* go = GameObject::Create("water");
    go->set_layer(ConstDefine::Layer::Water);
    auto* box = go->AddComponent<engine::BoxCollider>();
    // The box is 10 high, so a centre 5 below `y` puts its top face at `y`: for 1 it reaches from
    // -9 to 1.
    box->center = Vector3(50, y - 5, 50);
    box->size = Vector3(200, 10, 200);
  }
  CountingPool pool;
};

TEST_F(EffectsTest, TheLevelUpBurstLastsFiveSecondsAfterTheLastLevelUp) {
  control->OnLoadLevelUpEffect(engine::Variant(), GameObject::Create("burst"));
  GameObject* burst = control->LevelUpEffect.get();
  ASSERT_TRUE(burst);
  EXPECT_EQ(burst->transform()->parent(), main->transform());
  EXPECT_EQ(burst->layer(), ConstDefine::Layer::EffectBlend);
  EXPECT_FALSE(burst->activeSelf());
  const float start = engine::Time::time();
  control->LevelUp();
  Wait(3);
  // The first level-up alone would end the burst at 5 s; this one, at 3 s, moves the end to 8 s.
  control->LevelUp();
  EXPECT_TRUE(burst->activeSelf());
  while (engine::Time::time() < start + 8) Step(0.25f);
  EXPECT_TRUE(burst->activeSelf()) << "at 8: still five seconds after the second";
  // The burst is still on at 8 s and goes off in the following frame, at 8.25 s.
  Step(0.25f);
  EXPECT_FALSE(burst->activeSelf());
}

TEST_F(EffectsTest, WaterCountsOnlyBetweenTheFeetAndAboveTheHead) {
  Body(2);
  // For a body 2 high, a surface at 2.9 is over the head and still counts, while 3.5 does not, so
  // the upper limit lies between the two.
  struct Case {
    float surface;
    bool inWater;
  } cases[] = {{1, true}, {2.9f, true}, {3.5f, false}, {-0.5f, false}};
  control->OnLoadWaterEffect(engine::Variant(), Glow("ring"));
  GameObject* ring = control->WaterEffect.get();
  ASSERT_TRUE(ring);
  EXPECT_FALSE(Emitting(ring));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "surface " << c.surface << " above the feet");
    GameObject* water = GameObject::Create("water");
    water->set_layer(ConstDefine::Layer::Water);
    auto* box = water->AddComponent<engine::BoxCollider>();
    box->center = Vector3(50, c.surface - 5, 50);
    box->size = Vector3(200, 10, 200);
    for (int i = 0; i < 6; ++i) Walk(engine::Vector2(1, 0));
    EXPECT_EQ(control->IsRoleInWater(), c.inWater);
    EXPECT_EQ(Emitting(ring), c.inWater);
    // The ring sits on the water surface, not at the feet.
    if (c.inWater) EXPECT_NEAR(ring->transform()->position().y, At().y + c.surface, 1e-4f);
    // Removed at once, so that the next case does not find two surfaces.
    engine::Object::DestroyImmediate(water);
    Put(Vector3(10, 0, 10));
  }
}

TEST_F(EffectsTest, TheRingFadesOneSecondAfterThePlayerStopsAndALandingSplashesAtOnce) {
  Body(2);
  Water(1);
  control->OnLoadWaterEffect(engine::Variant(), Glow("ring"));
  GameObject* ring = control->WaterEffect.get();
  for (int i = 0; i < 6; ++i) Walk(engine::Vector2(1, 0));
  ASSERT_TRUE(Emitting(ring));
  Step(0.25f);
  EXPECT_TRUE(Emitting(ring)) << "standing: on until a second after the last test";
  // With the frame before, this makes 1.25 s of standing, just past the one-second limit.
  for (int i = 0; i < 4; ++i) Step(0.25f);
  EXPECT_FALSE(Emitting(ring));
  EXPECT_TRUE(control->IsRoleInWater()) << "the player still stands in it";

  // The flag is cleared by hand to set up a landing. The splash turns the emission on but leaves
  // the flag false, so the two are separate states.
  control->isInWater = false;
  control->CheckDropWaterEffect();
  EXPECT_TRUE(Emitting(ring)) << "the landing splash";
  EXPECT_FALSE(control->IsRoleInWater());
}

TEST_F(EffectsTest, TheHealingGlowShowsOutOfBattleBelowFullHitPointsUntilDeath) {
  control->OnLoadHpEffect(engine::Variant(), Glow("glow"));
  GameObject* glow = control->HpEffect.get();
  ASSERT_TRUE(glow);
  main->MaxHp = 100;
  // Hit points are already below full here, so the battle is what holds the glow back for these 2
  // s.
  main->Hp = 60;
  main->InBattle = true;
  for (int i = 0; i < 8; ++i) Step(0.25f);
  EXPECT_FALSE(Emitting(glow)) << "in battle";
  main->InBattle = false;
  float waited = 0;
  // The 2 s bound makes a glow that never starts fail the test instead of looping forever.
  while (!Emitting(glow) && waited < 2) {
    Step(0.25f);
    waited += 0.25f;
  }
  EXPECT_TRUE(Emitting(glow));
  // One second plus one frame of 0.25 s.
  EXPECT_LE(waited, 1.25f) << "within a second of the battle's end";
  // The glow goes off within the call; no frame runs before the check.
  control->OnDead();
  EXPECT_FALSE(Emitting(glow));
  main->Hp = 100;
  // With the role alive and out of battle again, full hit points are what keeps the glow off.
  main->Dead = false;
  for (int i = 0; i < 8; ++i) Step(0.25f);
  EXPECT_FALSE(Emitting(glow)) << "full hit points";
}

TEST_F(EffectsTest, ATimedEffectGoesBackToThePoolWhenItsTimeIsUp) {
  const std::string path = "Prefab/Effect/buff.prefab";
  control->PlayEffect(path, 0);
  pool.Deliver();
  ASSERT_EQ(control->effectlist.size(), 1u);
  // The pointer stays usable after the list entry is gone, because the pool keeps the instance.
  GameObject* instance = control->effectlist[0].mObject.get();
  EXPECT_EQ(instance->transform()->parent(), main->transform());
  EXPECT_EQ(pool.uses[path], 1);
  Step(0.25f);
  EXPECT_TRUE(control->effectlist.empty()) << "time 0: given back in the first frame after delivery";
  EXPECT_EQ(pool.uses[path], 0);
  EXPECT_FALSE(instance->transform()->parent());

  // The first run left a hidden instance in the pool, so delivery happens inside this call and
  // `Deliver` is not needed.
  control->PlayEffect(path, 1);
  EXPECT_EQ(control->effectlist.size(), 1u) << "a pooled instance comes at once";
  Wait(0.5f);
  EXPECT_EQ(control->effectlist.size(), 1u);
  // This brings the total to 1.25 s, one frame past the effect's time of 1.
  Wait(0.75f);
  EXPECT_TRUE(control->effectlist.empty());
  EXPECT_EQ(pool.uses[path], 0);

  control->PlayEffect("Prefab/Effect/missing.prefab", 5);
  // The use is counted before the null arrives, so the controller must call `DeleteEffect` even
  // without an instance.
  pool.Deliver(true);
  EXPECT_TRUE(control->effectlist.empty());
  EXPECT_EQ(pool.uses["Prefab/Effect/missing.prefab"], 0) << "a failed delivery's use is given back";
}

TEST_F(EffectsTest, ALateDeliveryAndTheControllersEndGiveEveryInstanceBack) {
  const std::string path = "Prefab/Effect/aura.prefab";
  control->PlayEffect(path, 30);
  pool.Deliver();
  // Left undelivered on purpose: its callback is still waiting when the controller is destroyed.
  control->PlayEffect("Prefab/Effect/late.prefab", 30);
  GameObject* kept = control->effectlist.at(0).mObject.get();
  // The reference can be tested after the destruction, which the raw pointer cannot.
  engine::Ref<GameObject> keptRef(kept);

  engine::Object::DestroyImmediate(control);
  EXPECT_EQ(pool.uses[path], 0) << "the timed effect went back before the controller went";
  ASSERT_TRUE(keptRef);
  // An instance still parented to the player would share the player's fate, so it must be detached
  // when given back.
  EXPECT_FALSE(keptRef->transform()->parent());
  EXPECT_FALSE(keptRef->activeSelf());
  // The callback now runs without its controller and still has to return the instance it receives.
  pool.Deliver();
  EXPECT_EQ(pool.uses["Prefab/Effect/late.prefab"], 0) << "delivered after the controller went";
}

TEST_F(EffectsTest, TheControllerHandsListeningBackAndClearsHeldKeysOnFocusLoss) {
  struct Listener : IPlayerListener {
    std::vector<std::string>* calls = nullptr;
    void UpdateDir() override {}
    void Enable(bool on) override { calls->push_back(on ? "on" : "off"); }
    void Release() override { calls->push_back("release"); }
  };
  // The listener writes here through a raw pointer, also while the controller is being destroyed,
  // so the vector must outlive `control`.
  std::vector<std::string> calls;
  auto listener = std::make_unique<Listener>();
  listener->calls = &calls;
  control->playerAudioListener = std::move(listener);
  control->set_enabled(false);
  control->set_enabled(true);

  KeyboardMsg& keys = *KeyboardMsg::Instance();
  // Only the size of the set is checked, so the key code itself does not matter.
  keys.keySet.push_back(119);
  player->Focus(true);
  Step(0.25f);
  EXPECT_EQ(keys.keySet.size(), 1u) << "gaining focus does nothing";
  player->Focus(false);
  Step(0.25f);
  EXPECT_TRUE(keys.keySet.empty()) << "losing focus lets go of every key";

  engine::Object::DestroyImmediate(control);
  // The last two entries come from the destruction: an enabled controller is switched off first,
  // then releases its listener.
  EXPECT_EQ(calls, (std::vector<std::string>{"off", "on", "off", "release"}));
}

}  // namespace
