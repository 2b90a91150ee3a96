// The sky cross-fade, the scene particle culling and the light-map data.

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Lightmaps.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "scene/SceneParticle.h"
#include "scene/SceneTestSupport.h"
#include "scene/SkyBoxLerp.h"

using engine::Color;
using engine::Vector3;
using scenetest::SceneTest;

// Builds skies, cameras and particle groups for the tests and remembers the textures and systems
// in creation order, so a test can name them by index.
class SceneDressingTest : public SceneTest {
 protected:
  // The object stays inactive until its pictures are in the list, so the component wakes up with
  // them and the first picture is in the material as soon as this returns. skies keeps the same
  // order as sky->textures.
  SkyBoxLerp* Sky(int pictures) {
    engine::GameObject* go = engine::GameObject::Create("SkyBox");
    go->AddComponent<engine::MeshRenderer>();
    go->SetActive(false);
    auto* sky = go->AddComponent<SkyBoxLerp>();
    for (int i = 0; i < pictures; ++i) {
      auto* t = engine::Object::New<engine::Texture2D>(1, 1, engine::TextureFormat::RGBA32, false);
      t->set_name("sky" + std::to_string(i));
      sky->textures.emplace_back(t);
      skies.push_back(t);
    }
    go->SetActive(true);
    return sky;
  }
  engine::Texture* Slot(SkyBoxLerp* sky, const char* name) { return sky->curMat->GetTexture(name); }

  engine::Camera* MainCamera() {
    engine::GameObject* go = engine::GameObject::Create("MainCamera");
    go->set_tag("MainCamera");
    auto* camera = go->AddComponent<engine::Camera>();
    // A 60 degree view is about 0.58 high and, at 16:9, 1.03 wide to each side per unit of depth.
    // At depth 50 that reaches about 51 units sideways, so a system at x = 200 is out of view. The
    // far plane of 1000 keeps one at depth 150 inside the view, which leaves its distance as the
    // reason to stop it.
    camera->set_fieldOfView(60);
    camera->set_aspect(16.0f / 9);
    camera->set_farClipPlane(1000);
    return camera;
  }
  // The particle systems under one SceneParticle object, at the places given.
  SceneParticle* Systems(const std::vector<Vector3>& at) {
    engine::GameObject* group = engine::GameObject::Create("NearEffects");
    group->SetActive(false);
    for (const Vector3& p : at) {
      engine::GameObject* go = engine::GameObject::Create("ps" + std::to_string(systems.size()));
      go->transform()->SetParent(group->transform(), false);
      go->transform()->set_position(p);
      systems.push_back(go->AddComponent<engine::ParticleSystem>());
    }
    group->SetActive(true);
    for (engine::ParticleSystem* ps : systems) ps->Play();
    // Added last, when the systems already exist and play, so that it finds them under the group
    // and a test can see it stop them.
    return group->AddComponent<SceneParticle>();
  }
  // One character for each system in creation order, '1' for active, so a whole frame's result can
  // be compared as one string.
  std::string Active() {
    std::string s;
    for (engine::ParticleSystem* ps : systems) s += ps->gameObject()->activeSelf() ? '1' : '0';
    return s;
  }

  std::vector<engine::Texture2D*> skies;
  std::vector<engine::ParticleSystem*> systems;
};

TEST_F(SceneDressingTest, AFadeEndsThreeSecondsLaterWithItsEndStateInTheFirstSlots) {
  SkyBoxLerp* sky = Sky(3);
  EXPECT_EQ(SkyBoxLerp::Instance.get(), sky);
  EXPECT_EQ(Slot(sky, "_MainTex"), skies[0]);
  const Color f1(1, 0, 0, 1), f2(0, 0, 1, 1);
  sky->Change(1, f1, f2, Vector3(1, 2, 3), Vector3(4, 5, 6));
  // Half of the three seconds gives a lerp near 0.5. The first colour slot still holds f1
  // unblended, since the mix is kept in the lerp value alone.
  Seconds(1.5f);
  EXPECT_NEAR(sky->GetLerp(), 0.5f, 0.1f);
  EXPECT_EQ(sky->GetColor(), f1);
  // 1.5 + 1.75 = 3.25 seconds, just past the end. The lerp then drops back to 0, which shows the
  // same picture as before only because the end state has moved into the first slots.
  Seconds(1.75f);
  EXPECT_EQ(sky->GetLerp(), 0);
  EXPECT_EQ(sky->GetColor(), f2);
  EXPECT_EQ(sky->GetSky(), Vector3(4, 5, 6));
  EXPECT_EQ(Slot(sky, "_MainTex"), skies[1]);
  EXPECT_FALSE(sky->isLerp);
  EXPECT_EQ(sky->curIndex, 1);
}

TEST_F(SceneDressingTest, AChangeDuringAFadeStartsFromItsTargetAndNeverJumpsBack) {
  SkyBoxLerp* sky = Sky(3);
  sky->Change(1, Color(1, 0, 0, 1), Color(0, 1, 0, 1), Vector3(0, 0, 0), Vector3(0, 0, 0));
  Seconds(0.5f);
  // Comes half a second into the first fade. Picture 1, that fade's target, becomes the starting
  // picture at once and picture 2 the new target.
  sky->Change(2, Color(0, 1, 0, 1), Color(0, 0, 1, 1), Vector3(0, 0, 0), Vector3(0, 0, 0));
  EXPECT_EQ(Slot(sky, "_MainTex"), skies[1]);
  EXPECT_EQ(Slot(sky, "_BackTex"), skies[2]);
  // Every frame of the new fade shows the target of the old one or the new sky, never sky 0.
  float last = 0;
  // 20 steps of 0.25 are 5 seconds, more than the fade needs, so a fade that never ends fails the
  // check after the loop instead of hanging the test.
  for (int i = 0; i < 20 && sky->isLerp; ++i) {
    player->Step(0.25f);
    EXPECT_NE(Slot(sky, "_MainTex"), skies[0]);
    // The lerp returns to 0 when the fade ends, so the comparison with the last value holds only
    // while it runs.
    if (sky->isLerp) {
      EXPECT_GE(sky->GetLerp(), last);
      last = sky->GetLerp();
    }
  }
  EXPECT_FALSE(sky->isLerp);
  EXPECT_EQ(Slot(sky, "_MainTex"), skies[2]);
}

TEST_F(SceneDressingTest, AnIndexOutsideThePicturesDoesNothing) {
  SkyBoxLerp* sky = Sky(2);
  // With two pictures the valid indices are 0 and 1, so 2 is the first one past the end. curIndex
  // stays at -1, its value before a first change, although picture 0 is on show.
  for (int index : {2, -1}) {
    sky->Change(index, Color(1, 0, 0, 1), Color(0, 1, 0, 1), Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_FALSE(sky->isLerp) << index;
    EXPECT_EQ(sky->curIndex, -1);
    EXPECT_EQ(Slot(sky, "_MainTex"), skies[0]);
  }
  // The getters and setters the treasure picture borrows the sky with.
  sky->SetLerp(0.25f);
  sky->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
  sky->SetSky(Vector3(7, 8, 9));
  EXPECT_EQ(sky->GetLerp(), 0.25f);
  EXPECT_EQ(sky->GetColor(), Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(sky->GetSky(), Vector3(7, 8, 9));
}

TEST_F(SceneDressingTest, TwentyFiveSystemsAreCheckedTenAFrameWithOneEmptyFrameBeforeTheCycleStartsAgain) {
  engine::Camera* camera = MainCamera();
  // All 30 units behind the camera, which looks along +z from the origin.
  SceneParticle* group = Systems(std::vector<Vector3>(25, Vector3(0, 0, -30)));
  EXPECT_EQ(group->particles.size(), 25u);
  const std::string on(25, '1');
  // Each step is one frame and checks the next ten systems: 0 to 9, 10 to 19, then the remaining
  // 20 to 24.
  player->Step(0.1f);
  EXPECT_EQ(Active(), std::string(10, '0') + std::string(15, '1'));
  player->Step(0.1f);
  EXPECT_EQ(Active(), std::string(20, '0') + std::string(5, '1'));
  player->Step(0.1f);
  EXPECT_EQ(Active(), std::string(25, '0'));
  for (engine::ParticleSystem* ps : systems) EXPECT_FALSE(ps->isPlaying());
  // The camera comes within 20 units of them: the empty frame changes nothing, then 0-9 return.
  camera->transform()->set_position(Vector3(0, 0, -20));
  player->Step(0.1f);
  EXPECT_EQ(Active(), std::string(25, '0'));
  player->Step(0.1f);
  EXPECT_EQ(Active(), std::string(10, '1') + std::string(15, '0'));
}

TEST_F(SceneDressingTest, SystemsNearByOrInViewStayOnAndFarOrBehindOnesStop) {
  MainCamera();
  // Behind 10 (kept, within 20), behind 30 (stopped), ahead 150 in the middle of the view
  // (stopped: beyond 100), ahead 50 (kept), ahead 50 far to the side (stopped).
  Systems({Vector3(0, 0, -10), Vector3(0, 0, -30), Vector3(0, 0, 150), Vector3(0, 0, 50), Vector3(200, 0, 50)});
  // Five systems fit into one frame's batch of ten, so a single step decides them all.
  player->Step(0.1f);
  EXPECT_EQ(Active(), "10010");
  // Asks the rule directly for a point 99 units straight ahead, just inside the limit of 100.
  EXPECT_TRUE(SceneParticle::Kept(engine::Camera::main()->worldToCameraMatrix(), engine::Camera::main()->projectionMatrix(),
                                  Vector3(0, 0, 0), Vector3(0, 0, 99)));
}

TEST_F(SceneDressingTest, LightMapDataIsAppliedOnceBatchedAndThenRemovesItself) {
  engine::GameObject* group = engine::GameObject::Create("Houses");
  std::vector<engine::MeshRenderer*> renderers;
  for (int i = 0; i < 2; ++i) {
    engine::GameObject* go = engine::GameObject::Create("house" + std::to_string(i));
    go->transform()->SetParent(group->transform(), false);
    renderers.push_back(go->AddComponent<engine::MeshRenderer>());
  }
  auto* data = group->AddComponent<SubmeshLightmapData>();
  // The three lists belong together by position: renderer 1 gets index 4 and the second offset.
  data->RenderList = {renderers[0], renderers[1]};
  data->LightmapIndexList = {3, 4};
  data->LightmapOffsetList = {engine::Vector4(0.5f, 0.5f, 0, 0), engine::Vector4(0.25f, 0.25f, 0.5f, 0.5f)};
  player->Step(0.1f);
  player->Step(0.1f);
  EXPECT_EQ(renderers[0]->lightmapIndex, 3);
  EXPECT_TRUE(renderers[1]->isPartOfStaticBatch);
  EXPECT_EQ(renderers[1]->lightmapScaleOffset, engine::Vector4(0.25f, 0.25f, 0.5f, 0.5f));
  // The component is gone while the values it wrote, checked above, remain on the renderers.
  EXPECT_EQ(group->GetComponent<SubmeshLightmapData>(), nullptr);
}
