/*
 * Checks visuals laid over the scene or drawn by its camera: a path of arrows in one mesh, a plane
 * bent to the terrain, a part that ignores its parent's rotation, and camera fades and distortion.
 * The path test loads its arrow from a bundle written on the spot, so building waits for the load.
 * The other fixtures make their objects directly, and time moves only when a test steps the
 * player.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "core/ConstDefine.h"
#include "engine/assets/BundleWriter.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/text/StringUtil.h"
#include "presentation/PathMesh.h"
#include "presentation/SceneVisuals.h"
#include "walkmap/BattleMapFixture.h"

namespace {

using engine::GameObject;
using engine::TemplateBuilder;
using engine::Vector2;
using engine::Vector3;

// The arrow template in its bundle: a root with a three-vertex mesh, tilted 10 degrees.
class PathMeshTest : public fxtest::EffectTest {
 protected:
  // Writes the arrow, its mesh and its material into one bundle and indexes it, so that PathMesh
  // loads it by its usual path. The references inside the template use the lower-case key under
  // which the mesh and material are added.
  void SetUp() override {
    EffectTest::SetUp();
    const std::string path = PathMesh::kTemplatePath;
    const std::string key = engine::ToLowerInvariant(path);
    const std::string file = resource_path::WithBytesExtension(key);
    TemplateBuilder b("Arrow");
    b.Euler(10, 0, 0);
    b.Component("MeshFilter").Field("sharedMesh", TemplateBuilder::AssetRef("assets/" + key + ".mesh"));
    b.Component("MeshRenderer").Field("sharedMaterials", engine::Json::array({TemplateBuilder::AssetRef("assets/" + key + ".mat")}));
    engine::BundleWriter w(file);
    w.AddAsset(path, b.ToText())
        .AddAsset(key + ".mesh", R"({"vertices": [[0, 0, 0], [0.1, 0, 0], [0, 0, 0.2]], "triangles": [0, 2, 1]})")
        .AddAsset(key + ".mat", R"({"shader": "PWT/AlphaBlendColor"})");
    Write(w, file);
    rows.push_back(std::to_string(rows.size() + 1) + "\t" + path + "\t" + file);
    Index(rows);
  }
  static float Alpha(PathMesh* path) { return path->m_MeshRender->material()->GetColor("_Color").a; }
  // Gives 0 while the path has no mesh yet, so it can be asked before the first build.
  static int Vertices(PathMesh* path) {
    engine::Mesh* mesh = path->m_MeshFilter->sharedMesh();
    return mesh ? mesh->vertexCount() : 0;
  }
};

TEST_F(PathMeshTest, TwentyPointsShowTwelveArrowsThatFadeFrom3sAndGoAt6s) {
  // The first path is built when the template arrives, with every point already added.
  PathMesh* path = PathMesh::Create();
  // The path keeps at most 12 points, so 8 of these 20 are dropped.
  for (int i = 0; i < 20; ++i) path->AddPoint(Vector2(static_cast<float>(i), 0), 90, static_cast<float>(i));
  EXPECT_EQ(path->mPathPoint.size(), 12u);
  path->Build();
  EXPECT_EQ(path->ArrowCount(), 0);  // nothing to build with yet
  ASSERT_TRUE(player->StepUntil([&] { return path->ArrowCount() > 0; }, 30));
  EXPECT_EQ(path->ArrowCount(), 12);
  // One mesh holds all the arrows: 12 copies of the template's 3 vertices make 36.
  EXPECT_EQ(Vertices(path), 36);
  EXPECT_EQ(path->gameObject()->layer(), ConstDefine::Layer::Terrain);
  const float built = path->fBuildTime;
  // Watches the object, since the path destroys it by itself at the end of its life.
  engine::Ref<GameObject> object(path->gameObject());
  while (engine::Time::time() < built + 2.95f) player->Step(0.05);
  EXPECT_FLOAT_EQ(Alpha(path), 1);
  while (engine::Time::time() < built + 4.49f) player->Step(0.05);
  // The loop stops at about 4.5 s and this short step brings it to 4.51. The fade runs from 3 s to
  // 6 s, so alpha is 1 - 1.51 / 3, about 0.497.
  player->Step(0.01);
  EXPECT_NEAR(Alpha(path), 0.5f, 0.01f);
  while (object && engine::Time::time() < built + 7) player->Step(0.05);
  EXPECT_FALSE(object);
  EXPECT_GE(engine::Time::time(), built + 6);
  EXPECT_LT(engine::Time::time(), built + 6.1f);

  // The template stays for the run: the next path builds at once, an arrow per point, on the
  // ground lifted 0.05 and turned to the point's heading.
  PathMesh* next = PathMesh::Create();
  next->AddPoint(Vector2(3, 4), 0, 0);
  next->Build();
  EXPECT_EQ(next->ArrowCount(), 1);
  // The stored point stays on the ground; the 0.05 lift is added only to the vertices of the mesh.
  EXPECT_EQ(next->mPathPoint[0].m_Pos.y, 0);
  // The template's first vertex is its origin, which neither the tilt nor the heading can move, so
  // it shows the arrow's position alone.
  const Vector3 first = next->m_MeshFilter->sharedMesh()->vertices()[0];
  walktest::ExpectNear(first, Vector3(3, 0.05f, 4), "the arrow's origin");
}

// A flat 10 × 10 plane of four vertices over a slope: ground 0 under its origin, 10 under x ≥ 4.
class PlaneToTerrainTest : public ::testing::Test {
 protected:
  PlaneToTerrainTest() : player(engine) {}
  // Scale and mesh are set before the component is added, because it fits the mesh once on
  // creation.
  PlaneToTerrain* Plane(float scale) {
    GameObject* go = GameObject::Create("decal");
    go->transform()->set_localScale(Vector3(scale, scale, scale));
    auto* mesh = engine::Object::New<engine::Mesh>();
    mesh->set_vertices(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {5, 3, 0}});
    mesh->set_triangles(std::vector<int>{0, 1, 2, 1, 3, 2});
    go->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh);
    return go->AddComponent<PlaneToTerrain>();
  }
  engine::Engine engine;
  engine::Player player;
};

TEST_F(PlaneToTerrainTest, VerticesRiseWithTheGroundClampedTo3PlusTheLiftOverTheScale) {
  walktest::MeshObject("low", ConstDefine::Layer::Terrain, {{-50, -50, 4, 50, 0, 0}});
  // The high ground begins at x 4, where the low ground ends, so the last two vertices stand over
  // it.
  walktest::MeshObject("high", ConstDefine::Layer::Terrain, {{4, -50, 60, 50, 10, 10}});
  for (float scale : {1.0f, 2.0f}) {
    PlaneToTerrain* plane = Plane(scale);
    const std::vector<Vector3>& v = plane->curMesh->vertices();
    ASSERT_EQ(v.size(), 4u);
    // Heights are measured from the ground under the origin. A rise of 10 is held at 3, the lift
    // adds 0.1, and dividing by the scale cancels the object's own scaling: 3.1 at scale 1 and
    // 1.55 at scale 2.
    const float nearZ = 0.1f / scale, farZ = 3.1f / scale;
    // Scale 2 puts the vertex at x 1 over x 2 (still low); x 5 lies over the high ground either way.
    EXPECT_NEAR(v[0].z, nearZ, 1e-3f) << scale;
    EXPECT_NEAR(v[1].z, nearZ, 1e-3f) << scale;
    EXPECT_NEAR(v[2].z, farZ, 1e-3f) << scale;
    EXPECT_NEAR(v[3].z, farZ, 1e-3f) << scale;
    EXPECT_EQ(v[3].y, 3);  // x and y stay as authored
  }
}

TEST_F(PlaneToTerrainTest, LevelGroundLiftsEveryVertexAndOnlyAMoveOrATurnRefreshes) {
  walktest::MeshObject("ground", ConstDefine::Layer::Terrain, {{-50, -50, 50, 50, 2, 2}});
  GameObject* parent = GameObject::Create("parent");
  PlaneToTerrain* plane = Plane(1);
  // The tests below move only the parent, so a refresh shows that the plane watches its world
  // placement and not its local one.
  plane->transform()->SetParent(parent->transform(), true);
  // The ground is at height 2 everywhere, yet z is only the 0.1 lift, since just the difference
  // from the ground under the origin counts.
  for (const Vector3& v : plane->curMesh->vertices()) EXPECT_NEAR(v.z, 0.1f, 1e-3f);
  player.Step(0.1);
  const int first = plane->Refreshes;  // the creation's and the first late step's
  EXPECT_EQ(first, 2);
  player.Step(0.1);
  parent->transform()->set_position(Vector3(0.005f, 0, 0));  // below 0.01
  player.Step(0.1);
  EXPECT_EQ(plane->Refreshes, first);
  parent->transform()->set_position(Vector3(0.02f, 0, 0));
  player.Step(0.1);
  EXPECT_EQ(plane->Refreshes, first + 1);
  parent->transform()->set_rotation(engine::Quaternion::Euler(0, 20, 0));  // cos 20° > 0.9025
  player.Step(0.1);
  EXPECT_EQ(plane->Refreshes, first + 1);
  // Now the cosine is below 0.9025 whether taken from the start (50°, 0.64) or from the previous
  // turn (30°, 0.87).
  parent->transform()->set_rotation(engine::Quaternion::Euler(0, 50, 0));
  player.Step(0.1);
  EXPECT_EQ(plane->Refreshes, first + 2);
}

TEST(SceneVisualsTest, APlaneWithoutAMeshDisablesItselfAndNoRotationKeepsTheWorldRotation) {
  engine::Engine engine;
  engine::Player player(engine);
  // Added to an object with no MeshFilter, so there is nothing to bend.
  auto* bare = GameObject::Create("bare")->AddComponent<PlaneToTerrain>();
  EXPECT_FALSE(bare->enabled());
  GameObject* parent = GameObject::Create("parent");
  GameObject* part = GameObject::Create("part");
  part->transform()->SetParent(parent->transform(), false);
  part->AddComponent<NoRotation>();
  parent->transform()->set_rotation(engine::Quaternion::Euler(0, 90, 0));
  player.Step(0.1);
  walktest::ExpectNear(part->transform()->eulerAngles(), Vector3(0, 0, 0), "kept");
}

// A camera rendering into a target, with the old-photo or fade component on it.
class CameraLookTest : public ::testing::Test {
 protected:
  CameraLookTest() : player(engine) {
    camera = GameObject::Create("cutscene camera")->AddComponent<engine::Camera>();
  }
  // Game time in frames of 0.05 s (a longer frame would be cut to the engine's longest step).
  void Seconds(double s) {
    // Adding 0.5 before the cut rounds to the nearest step, since a quotient such as 0.25 / 0.05
    // can come out just under 5.
    for (int i = 0; i < static_cast<int>(s / 0.05 + 0.5); ++i) player.Step(0.05);
  }
  engine::Engine engine;
  engine::Player player;
  engine::Camera* camera = nullptr;
};

TEST_F(CameraLookTest, AnOldPhotoNeverBegunOnlyCopiesAndAfterEndFadesOutOverASecondThenStaysAt0) {
  auto* photo = camera->gameObject()->AddComponent<OldPhoto>();
  EXPECT_LT(photo->FadeNow(), 0);  // the image is copied unchanged
  photo->Begin(2);
  Seconds(1);
  // Begin(2) raises the fade over 2 s, so one second gives a half.
  EXPECT_NEAR(photo->FadeNow(), 0.5f, 1e-3f);
  photo->End(1);
  // End does not carry on from the 0.5 reached so far: it starts again at 1 and falls over the
  // given second.
  EXPECT_NEAR(photo->FadeNow(), 1, 1e-4f);
  Seconds(0.25);
  EXPECT_NEAR(photo->FadeNow(), 0.75f, 1e-3f);
  Seconds(1);
  // The fade stops at 0 and does not go below, because a negative value means that the photo was
  // never begun.
  EXPECT_EQ(photo->FadeNow(), 0);
  Seconds(5);
  EXPECT_EQ(photo->FadeNow(), 0);
}

TEST_F(CameraLookTest, AFadeSetTowardOneStartsAt0AndRisesJustPast1WithinASecond) {
  auto* fade = camera->gameObject()->AddComponent<BgFadeChange>();
  EXPECT_FLOAT_EQ(fade->power, 1);
  fade->set_clamp0(false);
  // Each call to the setter puts power at the far end of its fade: 0 before a rise, 1 before a
  // fall.
  EXPECT_FLOAT_EQ(fade->power, 0);
  for (int i = 0; i < 3; ++i) player.Step(0.3);
  EXPECT_NEAR(fade->power, 0.9f, 1e-4f);
  player.Step(0.3);
  EXPECT_NEAR(fade->power, 1.2f, 1e-4f);  // nothing clamps the step that crosses 1
  player.Step(0.3);
  // Once past 1 the fade no longer moves, so the overshoot stays at 1.2 until the direction is set
  // again.
  EXPECT_NEAR(fade->power, 1.2f, 1e-4f);
  fade->set_clamp0(true);
  EXPECT_FLOAT_EQ(fade->power, 1);
}

TEST_F(CameraLookTest, TheDistortionShowsOnlyWhileSwitchedOnAndAGrabEffectLives) {
  camera->gameObject()->set_tag("MainCamera");
  auto* pool = GameObject::Create("SceneManager")->AddComponent<EffectManager>();
  auto* grab = camera->gameObject()->AddComponent<Distortion>();
  GameObject* root = grab->mObject.get();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->transform()->parent(), camera->transform());
  EXPECT_FALSE(root->activeSelf());
  // The count is written by hand in place of real grab effects. It is one of two conditions; the
  // switch is still off, so the root stays hidden.
  pool->grabEffectCount = 1;
  player.Step(0.1);
  EXPECT_FALSE(root->activeSelf());  // not switched on
  grab->SetActive(true);
  player.Step(0.1);
  // Both conditions now hold, and the next step shows the root.
  EXPECT_TRUE(root->activeSelf());
  pool->grabEffectCount = 0;
  player.Step(0.1);
  EXPECT_FALSE(root->activeSelf());
  pool->grabEffectCount = 2;
  player.Step(0.1);
  grab->SetActive(false);
  EXPECT_FALSE(root->activeSelf());  // at once
  engine::Ref<GameObject> rootRef(root);
  engine::Object::Destroy(grab);
  player.Step(0.1);
  // The root hangs under the camera, which lives on, so it disappears only because the component
  // destroys it. Destruction takes effect during the step, hence the step before this check.
  EXPECT_FALSE(rootRef);  // the grab object goes with the component
}

}  // namespace
