/*
 * Checks the cull distance each layer gets on the camera from the system setting, the crowd flag
 * and the area flag. A setter that changes something writes the distances again and raises Applied
 * by one, so that counter shows which calls were skipped.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/ConstDefine.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "presentation/CameraLayer.h"

namespace {

TEST(CameraLayerTest, FarLayersScaleWithTheSettingAndHalveInACrowdWhileRolesAndSkyStay) {
  engine::Engine engine;
  engine::GameObject* go = engine::GameObject::Create("Main Camera");
  auto* camera = go->AddComponent<engine::Camera>();
  auto* layer = go->AddComponent<CameraLayer>();
  EXPECT_EQ(CameraLayer::Instance.get(), layer);
  EXPECT_EQ(layer->Applied, 1);  // applied when created
  layer->SetSystemSettingLowDistance(0.3f);
  layer->SetPlayerCountLowDistance(true);
  using L = ConstDefine::Layer;
  struct Case {
    const char* what;
    int32_t layer;
    float distance;
  };
  // Terrain shows both factors: 75 here at 0.3 in a crowd, 150 at 0.6 in a crowd, and 300 once the
  // crowd is gone. Sky and Player keep their distances whatever is set.
  const Case cases[] = {{"Terrain", L::Terrain, 75},         {"TreeFar", L::TreeFar, 30},  {"Water", L::Water, 30},
                        {"RealTimeLight", L::RealTimeLight, 90}, {"Sky", L::Sky, 1000},   {"Player", L::Player, 50},
                        {"BuildFar", L::BuildFar, 45},       {"EffectBlend", L::EffectBlend, 50},
                        {"Default", 0, 0}};
  for (const Case& c : cases)
    EXPECT_NEAR(camera->layerCullDistances[static_cast<std::size_t>(c.layer)], c.distance, 1e-3f) << c.what;
  // One for the creation and one for each of the two setters.
  EXPECT_EQ(layer->Applied, 3);
  // Changes within 0.001 and repeated flags re-apply nothing.
  layer->SetSystemSettingLowDistance(0.6f);
  layer->SetSystemSettingLowDistance(0.6005f);
  layer->SetPlayerCountLowDistance(true);
  layer->SetAreaLowDistance(false);
  // Only the step from 0.3 to 0.6 counted; the area flag was already false.
  EXPECT_EQ(layer->Applied, 4);
  EXPECT_NEAR(camera->layerCullDistances[static_cast<std::size_t>(L::Terrain)], 150, 1e-3f);
  layer->SetPlayerCountLowDistance(false);
  EXPECT_NEAR(camera->layerCullDistances[static_cast<std::size_t>(L::Terrain)], 300, 1e-3f);
}

TEST(CameraLayerTest, WithoutACameraNothingIsApplied) {
  engine::Engine engine;
  auto* layer = engine::GameObject::Create("no camera")->AddComponent<CameraLayer>();
  // The flag does change here, yet without a camera beside the component there is nothing to write
  // to.
  layer->SetAreaLowDistance(true);
  EXPECT_EQ(layer->Applied, 0);
}

}  // namespace
