/*
 * Checks two image helpers on a bare engine, without a host or scripts. The grab component is
 * stepped by the player and read back through its transforms, while the god ray component is
 * called directly with a source and a destination texture. For the rays, the outcome depends on
 * whether a sun is set and whether its forward ray meets the ground collider.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "engine/math/Color32.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderTexture.h"
#include "tools/editors/GodRayEditor.h"
#include "tools/editors/GrabTest.h"
#include "tools/EditorTestScene.h"

using namespace engine;
using editors::GodRayEditor;
using editors::GrabTest;

namespace {

class ImageToolsTest : public ::testing::Test {
 protected:
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) player.Step(1.0 / 30);
  }
  static void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
  }
  // The engine must be declared before the player, because members are built in declaration order
  // and the player takes the engine.
  Engine engine;
  Player player{engine};
};

TEST_F(ImageToolsTest, GrabTestPlacesItsRingAndTurnsItADegreeAFrame) {
  GameObject* host = GameObject::Create("host");
  host->set_layer(5);
  host->transform()->set_position({10, 0, 10});
  auto* grab = host->AddComponent<GrabTest>();
  grab->Create(4, 1, 3);
  ASSERT_EQ(grab->mItem.size(), 4u);
  // Local positions, so the host's own place at (10, 0, 10) does not show in them. The items sit a
  // quarter turn apart at radius 3, from +x toward +z.
  const std::vector<Vector3> expected = {{3, 2, 0}, {0, 2, 3}, {-3, 2, 0}, {0, 2, -3}};
  for (size_t i = 0; i < 4; ++i) {
    GameObject* item = grab->mItem[i].get();
    ExpectNear(item->transform()->localPosition(), expected[i]);
    EXPECT_EQ(item->transform()->parent(), grab->m_Root->transform());
    EXPECT_EQ(item->layer(), 5);
  }
  EXPECT_EQ(grab->m_Root->name(), "testroot");
  EXPECT_EQ(grab->m_MeshFilter->sharedMesh()->vertices(),
            (std::vector<Vector3>{{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}}));
  Step(3);
  EXPECT_EQ(grab->fangle, 3);
  // A positive turn about y carries +x toward -z, hence the minus sign: three frames give 3
  // degrees, about (0.9986, 0, -0.0523).
  ExpectNear(grab->m_Root->transform()->localRotation() * Vector3(1, 0, 0),
             Vector3(std::cos(3 * 3.14159265f / 180), 0, -std::sin(3 * 3.14159265f / 180)));
  // Taken before the component is destroyed, since its fields must not be read afterwards. The Ref
  // reads null once the root is gone.
  Ref<GameObject> root = grab->m_Root;
  Object::DestroyImmediate(grab);
  Step();
  EXPECT_EQ(root.get(), nullptr);
}

TEST_F(ImageToolsTest, GodRayEditorWithoutASunLeavesTheImageUnchanged) {
  Camera* main = edittest::MakeMainCamera({0, 10, 0});
  auto* rays = main->gameObject()->AddComponent<GodRayEditor>();
  EXPECT_EQ(main->depthTextureMode, DepthTextureMode::Depth);
  auto* source = Object::New<RenderTexture>(8, 8, 0);
  auto* destination = Object::New<RenderTexture>(8, 8, 0);
  source->Fill(0, 0, 8, 8, Color32(64, 128, 192, 255));
  // A different fill from the source, so equal pixels at the end prove that the image was really
  // copied.
  destination->Fill(0, 0, 8, 8, Color32(0, 0, 0, 255));
  rays->OnRenderImage(source, destination);
  const std::vector<Color32> image = source->pixels();
  EXPECT_EQ(image[27], Color32(64, 128, 192, 255));
  EXPECT_EQ(destination->pixels(), image);
  EXPECT_EQ(rays->staticShadowRenders, 0);
}

TEST_F(ImageToolsTest, GodRayEditorRendersTheStaticShadowEachFrameTheSunRayMeetsTheTerrain) {
  Camera* main = edittest::MakeMainCamera({20, 10, 20});
  edittest::MakeFlatGround();
  auto* rays = main->gameObject()->AddComponent<GodRayEditor>();
  GameObject* sun = GameObject::Create("Sun");
  sun->transform()->set_position({20, 100, 20});
  // The small z part keeps the direction off the exact vertical, where it would be parallel to the
  // default up vector. Over 100 units down it shifts the hit by only 0.1, still on the ground and
  // within the tolerance for the distance.
  sun->transform()->set_rotation(Quaternion::LookRotation({0, -1, 0.001f}));
  rays->Sun = sun;
  auto* source = Object::New<RenderTexture>(8, 8, 0);
  auto* destination = Object::New<RenderTexture>(8, 8, 0);
  rays->OnRenderImage(source, destination);
  // No player step lies between the two calls: the counter goes up per rendered image.
  rays->OnRenderImage(source, destination);
  EXPECT_EQ(rays->staticShadowRenders, 2);
  EXPECT_NEAR(rays->lightDistance, 100, 1e-2);
  // A ray that misses keeps the last distance and still draws.
  sun->transform()->set_rotation(Quaternion::LookRotation({0, 1, 0.001f}));
  rays->OnRenderImage(source, destination);
  EXPECT_EQ(rays->staticShadowRenders, 2);
  EXPECT_NEAR(rays->lightDistance, 100, 1e-2);
}

}  // namespace
