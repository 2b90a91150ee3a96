/*
 * Steps a player by hand to check scene components that change over time: an ice shell that fades
 * its material, a sphere whose water level eases toward a target, and a component that destroys an
 * object once its particles have played. Timed checks read the engine clock after each wait.
 * Objects are built inactive where a component's start has to fall at a known moment.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "presentation/SceneEffects.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class SceneEffectsTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) player.Step(0.05);
  }
  // The small margin keeps rounding in the summed 0.05 steps from causing one step too many.
  void Until(float t) {
    while (engine::Time::time() + 1e-4f < t) player.Step(0.05);
  }
  float Now() const { return engine::Time::time(); }
  engine::Engine engine;
  engine::Player player{engine};
};

TEST_F(SceneEffectsTest, AnIceShellHoldsThenFadesItsSharedMaterialAndHides) {
  GameObject* ice = GameObject::Create("ice");
  // Kept inactive while it is built, so the hold begins at the activation below and "shown" is its
  // true start.
  ice->SetActive(false);
  auto* renderer = ice->AddComponent<engine::MeshRenderer>();
  auto* mat = engine::Object::New<engine::Material>(engine::Object::New<engine::Shader>("Fx/Ice"));
  // A value other than 1, so the check after activation proves that the shell resets the alpha
  // itself.
  mat->SetFloat("_Alpha", 0.2f);
  renderer->set_sharedMaterial(mat);
  ice->AddComponent<IceDisappear>();
  Frames(1);
  ice->SetActive(true);
  const float shown = Now();
  EXPECT_FLOAT_EQ(mat->GetFloat("_Alpha"), 1);
  Until(shown + 1.95f);
  EXPECT_FLOAT_EQ(mat->GetFloat("_Alpha"), 1);  // opaque through the hold
  // The shell holds for 2 s and then fades over 0.5 s, so at 2.25 s it is half way, at 0.5.
  Until(shown + 2.25f);
  EXPECT_NEAR(mat->GetFloat("_Alpha"), 0.5f, 1e-3);
  Until(shown + 2.5f);
  Frames(1);
  EXPECT_FALSE(ice->activeSelf());
  // Shown again, it starts over.
  ice->SetActive(true);
  EXPECT_FLOAT_EQ(mat->GetFloat("_Alpha"), 1);
}

// Builds a sphere with a water body, a surface and two effect objects, ready for level changes.
class GuildSphereTest : public SceneEffectsTest {
 protected:
  void SetUp() override {
    GameObject* root = GameObject::Create("sphere");
    GameObject* body = GameObject::Create("water");
    body->transform()->SetParent(root->transform(), false);
    body->AddComponent<engine::MeshRenderer>()->set_sharedMaterial(
        engine::Object::New<engine::Material>(engine::Object::New<engine::Shader>("Fx/Water")));
    surface = GameObject::Create("surface");
    surface->transform()->SetParent(root->transform(), false);
    // Nonzero x and z let the tests see that a level change moves the surface in y alone.
    surface->transform()->set_localPosition(Vector3(0.5f, 0, 0.25f));
    water = GameObject::Create("waterFx");
    burst = GameObject::Create("burstFx");
    water->SetActive(false);
    burst->SetActive(false);
    // Fields first, as a template sets them, then the creation step.
    root->SetActive(false);
    sphere = root->AddComponent<GuildWageSphereEffCtrl>();
    sphere->waterLevel = body->transform();
    sphere->waterSurfaceEff = surface->transform();
    sphere->waterEffectGo = water;
    sphere->waterEffectGo2 = burst;
    root->SetActive(true);
    material = body->GetComponent<engine::MeshRenderer>()->material();
  }
  GameObject* surface = nullptr;
  GameObject* water = nullptr;
  GameObject* burst = nullptr;
  GuildWageSphereEffCtrl* sphere = nullptr;
  engine::Material* material = nullptr;
};

TEST_F(GuildSphereTest, TheSurfaceSitsOnTheSphereAndTheLevelCountsFullNearTheTop) {
  EXPECT_TRUE(sphere->isInit);
  EXPECT_EQ(material->mainTextureOffset(), engine::Vector2(0, 1));  // empty
  // The surface lies on a unit sphere: y is 2 * rate - 1 and the scale is sqrt(1 - y * y), so 0.75
  // gives y 0.5 and 0.866. Rates very near 0 or 1 count as empty or full, so 0.995 gives exactly y
  // 1 and scale 0.
  struct Case {
    float rate, y, scale;
  } cases[] = {{0.5f, 0, 1}, {0.995f, 1, 0}, {0.005f, -1, 0}, {0.75f, 0.5f, 0.8660254f}};
  for (const Case& c : cases) {
    sphere->SetWaterLevel(c.rate);
    const Vector3 p = surface->transform()->localPosition();
    EXPECT_NEAR(p.y, c.y, 1e-5) << c.rate;
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.z, 0.25f);
    EXPECT_NEAR((surface->transform()->localScale() - Vector3(5, 5, 2) * c.scale).magnitude(), 0, 1e-4) << c.rate;
  }
  sphere->correctionValue = 0.1f;
  sphere->SetWaterLevel(0.25f);
  // The offset is 1 - level + correction: 1 - 0.25 + 0.1 = 0.85.
  EXPECT_NEAR(material->mainTextureOffset().y, 0.85f, 1e-6);
}

TEST_F(GuildSphereTest, TheLevelEasesHalfTheGapAFrameAndTheFillBurstNeedsASecondTarget) {
  // This way in clamps the target to 1, unlike set_DestLevl further down, which stores what it is
  // given.
  sphere->LerpWaterLevel(2);
  EXPECT_FLOAT_EQ(sphere->destLevel, 1);
  Frames(1);
  EXPECT_FLOAT_EQ(sphere->GetWaterLevel(), 0.5f);
  Frames(10);
  // Halving alone would leave a gap of about 0.0005 after 11 frames, so equality also shows that
  // the level snaps to its target once it is close.
  EXPECT_FLOAT_EQ(sphere->curLevel, 1);
  EXPECT_TRUE(water->activeSelf());
  EXPECT_FALSE(burst->activeSelf());  // set only once, and not through DestLevl

  // The first write through this setter; the one after it is the second, which allows the burst.
  sphere->set_DestLevl(0);
  Frames(12);
  EXPECT_FLOAT_EQ(sphere->curLevel, 0);
  EXPECT_FALSE(water->activeSelf());
  sphere->set_DestLevl(1);
  Frames(12);
  EXPECT_TRUE(burst->activeSelf());  // the second write through DestLevl fills with a burst

  sphere->set_DestLevl(2);  // kept as given
  EXPECT_FLOAT_EQ(sphere->DestLevl(), 2);
  Frames(12);
  EXPECT_FLOAT_EQ(sphere->curLevel, 2);
  // The level may pass 1, but the surface stops at the top of the sphere.
  EXPECT_NEAR(surface->transform()->localPosition().y, 1, 1e-5);
  sphere->set_enabled(false);
  EXPECT_FALSE(burst->activeSelf());
}

TEST_F(SceneEffectsTest, AnObjectWithParticlesGoesWhenTheLongestHasPlayed) {
  GameObject* fx = GameObject::Create("fx");
  fx->SetActive(false);
  auto* a = fx->AddComponent<engine::ParticleSystem>();
  a->main().loop = false;
  a->main().duration = 1;
  a->main().startLifetime = 0.5f;
  a->main().startDelay = 0.2f;
  GameObject* child = GameObject::Create("child");
  child->transform()->SetParent(fx->transform(), false);
  auto* b = child->AddComponent<engine::ParticleSystem>();
  b->main().loop = false;
  b->emission().rateOverTime = 0;
  b->main().startLifetime = 1.5f;
  EXPECT_FLOAT_EQ(DestroyTransform::ParticleLength(*fx), 0);  // inactive: nothing counts
  fx->SetActive(true);
  // System a lasts its 0.2 delay plus the longer of 1 s duration and 0.5 s lifetime, 1.2 in all.
  // System b emits nothing over time, so its 1.5 s lifetime is its length and the longest wins.
  EXPECT_FLOAT_EQ(DestroyTransform::ParticleLength(*fx), 1.5f);
  b->emission().enabled = false;
  EXPECT_FLOAT_EQ(DestroyTransform::ParticleLength(*fx), 1.2f);
  b->emission().enabled = true;
  engine::Ref<GameObject> ref(fx);
  fx->AddComponent<DestroyTransform>();
  const float added = Now();
  while (ref && Now() < added + 3) Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_GT(Now(), added + 1.5f);
  EXPECT_LT(Now(), added + 1.7f);

  GameObject* looping = GameObject::Create("loop");
  looping->AddComponent<engine::ParticleSystem>();  // loops by default
  // A looping system has no end, and -1 keeps that apart from the 0 of an object where nothing
  // counts.
  EXPECT_FLOAT_EQ(DestroyTransform::ParticleLength(*looping), -1);
}

}  // namespace
