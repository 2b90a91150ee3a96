/*
 * Walks three kinds of footstep effect through their life: prints merged into one mesh, fire
 * copies left behind at each step, and a mount's prints and clouds. Their templates load
 * asynchronously, so a test attaches the component, calls Settle, and only then expects OnAddStep
 * to leave anything. Frames of 0.1 s then carry the effects past their lifetimes, and the teardown
 * checks hold Refs, which turn null once the object they follow is destroyed.
 */
#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"
#include "presentation/FootEffects.h"
#include "presentation/FootStep.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleObject.h"

namespace {

using engine::GameObject;
using engine::TemplateBuilder;
using engine::Vector3;

// The step templates: each a root with a mesh of three vertices (the print) in one bundle.
class FootEffectsTest : public fxtest::EffectTest {
 protected:
  // The index is written once, after all four bundles have their rows, and before a test attaches
  // a component that will look its template up. The root's tilt of 10 degrees is there for the
  // placement test, which expects a print to keep it.
  void SetUp() override {
    EffectTest::SetUp();
    for (const char* path : {FootStep::kTemplatePath, "fx/fire.prefab", "fx/print.prefab", "fx/cloud.prefab"}) {
      const std::string key = engine::ToLowerInvariant(path);
      const std::string file = resource_path::WithBytesExtension(key);
      TemplateBuilder b("Print");
      b.Euler(10, 0, 0);
      b.Component("MeshFilter").Field("sharedMesh", TemplateBuilder::AssetRef("assets/" + key + ".mesh"));
      b.Component("MeshRenderer");
      engine::BundleWriter w(file);
      w.AddAsset(path, b.ToText())
          .AddAsset(key + ".mesh", R"({"vertices": [[0, 0, 0], [0.1, 0, 0], [0, 0, 0.2]], "triangles": [0, 2, 1]})");
      Write(w, file);
      rows.push_back(std::to_string(rows.size() + 1) + "\t" + path + "\t" + file);
    }
    Index(rows);
    role = GameObject::Create("role");
  }
  GameObject* role = nullptr;
};

// Returns -1 when the object, its filter or its mesh is missing, so that a mesh with no vertices
// yet still reads as 0.
int VerticesOf(GameObject* go) {
  auto* filter = go ? go->GetComponent<engine::MeshFilter>() : nullptr;
  return filter && filter->sharedMesh() ? filter->sharedMesh()->vertexCount() : -1;
}

TEST_F(FootEffectsTest, TwelvePrintsShareOneMeshAndTheThirteenthReplacesTheOldest) {
  auto* steps = role->AddComponent<FootStep>();
  steps->OnAddStep(true);  // before the template: nothing
  EXPECT_EQ(steps->PrintCount(), 0);
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(steps->m_StepMesh);
  EXPECT_EQ(steps->m_StepMesh->colors().front(), engine::Color(0, 0, 0, 0.5f));
  GameObject* merged = steps->m_Step.get();
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->name(), "jiaoyin");
  EXPECT_EQ(merged->layer(), 8);
  std::array<float, FootStep::maxStep> starts{};
  // A frame between steps gives each slot its own start time, which is what tells the oldest
  // apart. All twelve fit into 1.2 s, well inside the 5 s a print lasts, so none expires while the
  // slots fill.
  for (int i = 0; i < FootStep::maxStep; ++i) {
    steps->OnAddStep(i % 2 == 0);
    starts[static_cast<std::size_t>(i)] = steps->m_StepStart[static_cast<std::size_t>(i)];
    Frames(1);
  }
  EXPECT_EQ(steps->PrintCount(), 12);
  // Twelve prints of three vertices each; the count stays at 36 after the thirteenth because slot
  // 0 is overwritten, not appended to.
  EXPECT_EQ(VerticesOf(merged), 36);
  steps->OnAddStep(true);
  EXPECT_EQ(steps->PrintCount(), 12);
  EXPECT_GT(steps->m_StepStart[0], starts[0]);  // the oldest slot took it
  EXPECT_EQ(steps->m_StepStart[1], starts[1]);
  EXPECT_EQ(VerticesOf(merged), 36);
}

TEST_F(FootEffectsTest, APrintSitsJustAboveTheRoleAndToTheSideOfItsFoot) {
  auto* steps = role->AddComponent<FootStep>();
  ASSERT_TRUE(Settle());
  role->transform()->set_position(Vector3(1, 2, 3));
  role->transform()->set_eulerAngles(Vector3(0, 90, 0));
  // The foot offset is 0.3 along the role's local x, plus for true and minus for false, and 0.05
  // up. Turned by 90 degrees, local x points to world -z, so true lands at z = 3 - 0.3 = 2.7 and
  // false at 3.3.
  struct Case {
    bool left;
    Vector3 at;
  } cases[] = {{true, Vector3(1, 2.05f, 2.7f)}, {false, Vector3(1, 2.05f, 3.3f)}};
  for (const Case& c : cases) {
    steps->OnAddStep(c.left);
    engine::Transform* print = steps->m_MeshTransform.get();
    EXPECT_NEAR((print->position() - c.at).magnitude(), 0, 1e-4) << c.left;
    // The print keeps its own tilt and turns with the role.
    EXPECT_NEAR(print->eulerAngles().x, 10, 1e-3);
    EXPECT_NEAR(print->eulerAngles().y, 90, 1e-3);
  }
}

TEST_F(FootEffectsTest, APrintTrailAskedToGoTakesNoStepsAndLeavesWithItsLastPrint) {
  auto* steps = role->AddComponent<FootStep>();
  ASSERT_TRUE(Settle());
  engine::Ref<FootStep> trail(steps);
  engine::Ref<GameObject> merged(steps->m_Step.get());
  steps->OnAddStep(true);
  Frames(10);
  steps->OnAddStep(false);
  steps->SetDestroy();
  steps->SetDestroy();
  steps->OnAddStep(true);
  EXPECT_EQ(steps->PrintCount(), 2);
  // Slot 1 holds the second print, made 1 s after the first. Waiting for its start time plus 5 s
  // shows that the trail outlives the first print and goes only with the last.
  const float last = steps->m_StepStart[1];
  while (trail && Now() < last + 6) Frames(1);
  EXPECT_FALSE(trail);
  EXPECT_GT(Now(), last + 5);
  EXPECT_LE(Now(), last + 5 + kFrame + 1e-4);
  Frames(1);
  EXPECT_FALSE(merged);
}

TEST_F(FootEffectsTest, AFireTrailCopiesItsEffectAtEachStepForThreeSecondsAndTakesEverythingWithIt) {
  role->set_layer(14);
  role->transform()->set_position(Vector3(0, 0, 5));
  auto* fire = role->AddComponent<CFootFireEffect>();
  fire->Create("fx/fire.prefab", 0.3f);
  ASSERT_TRUE(Settle());
  engine::Ref<GameObject> templ(fire->sBaseCopy.get());
  ASSERT_TRUE(templ);
  EXPECT_FALSE(templ->activeSelf());
  fire->OnAddStep(true);
  ASSERT_EQ(fire->m_ListFireEffectObject.size(), 1u);
  engine::Ref<GameObject> copy(fire->m_ListFireEffectObject[0].go.get());
  EXPECT_TRUE(copy->activeSelf());
  EXPECT_EQ(copy->layer(), 14);
  EXPECT_NEAR((copy->transform()->position() - Vector3(0.3f, 0.05f, 5)).magnitude(), 0, 1e-4);
  EXPECT_EQ(copy->transform()->parent(), fire->m_StepParent->transform());
  // 3.1 s, just beyond the 3 s a copy lasts.
  Frames(31);
  EXPECT_FALSE(copy);
  EXPECT_TRUE(fire->m_ListFireEffectObject.empty());

  // A fresh copy is left alive here so that destroying the component has one to clean up. Only the
  // component is destroyed, not the role, so the copies, their parent and the hidden template must
  // be removed by the component itself.
  fire->OnAddStep(false);
  engine::Ref<GameObject> second(fire->m_ListFireEffectObject[0].go.get());
  engine::Ref<GameObject> parent(fire->m_StepParent.get());
  engine::Object::DestroyImmediate(fire);
  EXPECT_FALSE(second);
  EXPECT_FALSE(parent);
  EXPECT_FALSE(templ);
}

TEST_F(FootEffectsTest, ALandFlyMountPrintsTwoFeetAStepAndShowsItsCloudsInTheSky) {
  GameObject* mountObject = GameObject::Create("mount");
  auto* mount = mountObject->AddComponent<BaseObject>();
  const char* feet[] = {"foot_l1", "foot_l2", "foot_r1", "foot_r2"};
  for (int i = 0; i < 4; ++i) {
    GameObject* foot = GameObject::Create(feet[i]);
    foot->transform()->SetParent(mountObject->transform(), false);
    foot->transform()->set_localPosition(Vector3(static_cast<float>(i), 0, 0));
    mount->boneDic[feet[i]] = foot->transform();
  }
  auto* rider = GameObject::Create("main")->AddComponent<RoleObject>();
  rider->Horse = mount;
  auto tab = std::make_shared<BaseObjectTab>();
  tab->bOpenFootPrintEffect = true;
  tab->strFootPrintEffectPath = "fx/print.prefab";
  tab->bOpenFootCloudEffect = true;
  tab->strFootCloudEffectPath = "fx/cloud.prefab";
  for (int i = 0; i < 4; ++i) tab->strFootBoneName[static_cast<std::size_t>(i)] = feet[i];
  // Only foot 2 gets a scale and an offset, so the cloud checked under foot_r1 also proves that
  // bone names, scales and offsets are matched by the same index.
  tab->m_vecScaleBone[2] = Vector3(2, 2, 2);
  tab->m_vecOffsetBone[2] = Vector3(0, 0.5f, 0);

  auto* effect = rider->gameObject()->AddComponent<CFootLandHorseEffect>();
  effect->Create(tab, rider, 0.3f);
  ASSERT_EQ(effect->m_ListAllFoot.size(), 4u);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(effect->m_ListFootEffect.size(), 4u);
  GameObject* cloud = effect->m_ListFootEffect[2].get();
  EXPECT_EQ(cloud->transform()->parent()->gameObject()->name(), "foot_r1");
  EXPECT_EQ(cloud->transform()->localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(cloud->transform()->localPosition(), Vector3(0, 0.5f, 0));
  EXPECT_FALSE(cloud->activeSelf());
  effect->SetShowFootEffectState(true);
  for (const auto& c : effect->m_ListFootEffect) EXPECT_TRUE(c->activeSelf());

  // A true step prints at feet 0 and 1, a false one at feet 2 and 3. Each foot's x equals its
  // index, so entry 3 of the list must lie at x = 3. The prints sit exactly on the bones, without
  // the side and height offsets of the other trails.
  effect->OnAddStep(true);
  ASSERT_EQ(effect->m_ListLandHorseEffectObject.size(), 2u);
  EXPECT_EQ(effect->m_ListLandHorseEffectObject[0].go->transform()->position(), Vector3(0, 0, 0));
  EXPECT_EQ(effect->m_ListLandHorseEffectObject[1].go->transform()->position(), Vector3(1, 0, 0));
  effect->OnAddStep(false);
  EXPECT_EQ(effect->m_ListLandHorseEffectObject[3].go->transform()->position(), Vector3(3, 0, 0));
  engine::Ref<GameObject> print(effect->m_ListLandHorseEffectObject[0].go.get());
  Frames(31);
  EXPECT_FALSE(print);

  // The clouds hang under the mount's bones, outside the rider's object, so they would stay behind
  // if the component did not destroy them along with their source.
  engine::Ref<GameObject> anyCloud(cloud), source(effect->m_ObjectFootEffect.get());
  engine::Object::DestroyImmediate(effect);
  EXPECT_FALSE(anyCloud);
  EXPECT_FALSE(source);
}

}  // namespace
