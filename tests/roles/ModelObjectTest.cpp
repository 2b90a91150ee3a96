/*
 * Loads model parts onto a BaseObject through fake resources and checks what each part binds,
 * where it hangs and what it gives back. LoadPart reads a line into a tab, adds the part to the
 * role and starts its load, which ends inside the call unless the test holds something back. Paths
 * in res.held wait for res.Answer, and with holdInstancing the template instances wait for
 * res.Instance. Once loadedCount reaches needLoadCount the part adds its renderer to the role's
 * lists, provided the role's LoadCount has not moved on since the part began.
 */
#include <gtest/gtest.h>

#include "roles/RolesPorts.h"
#include "RoleTestSupport.h"
#include "animation/AnimationEx.h"
#include "animation/AnimationStateEx.h"
#include "animation/ClipFixtures.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "roles/BaseObject.h"
#include "roles/ModelObject.h"
#include "roles/RolesPorts.h"

using engine::GameObject;
using engine::Vector3;
using L = BaseObject::LoadingType;
using namespace roletest;

namespace {

// An owner in the middle of a load: skeleton "bone" > "Bip001" > "hips" > "chest".
class ModelObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RolesPorts::SetRoleRes(&res);
    RolesPorts::SetSettings(&settings);
    role = GameObject::Create("hero")->AddComponent<BaseObject>();
    GameObject* bone = GameObject::Create("bone");
    bone->transform()->SetParent(role->transform(), false);
    GameObject* bip = Child(bone, "Bip001");
    Child(Child(bip, "hips"), "chest");
    role->BoneRootTransform = bone->transform();
    // Needs the whole skeleton in place, since FindBone goes by the names gathered here. A test
    // that adds a bone later calls this again before looking it up.
    role->SaveBoneDic();
    role->RoleTab = Description("hero\tbone.prefab\troot\t\t\t");
    role->IsLoading = L::Models;
    // Parts loaded by the tests belong to load 4; raising the number to 5 makes them parts of an
    // older load.
    role->LoadCount = 4;
    bodyShader = engine::Object::New<engine::Shader>("Role/Body");
    auto* loaded = engine::Object::New<engine::Material>(bodyShader);
    // A colour unlike the ones set later, so a test can tell whether a part changed the shared
    // asset instead of its own material.
    loaded->SetColor("_Color", engine::Color(0.1f, 0.2f, 0.3f, 1));
    res.assets["body.mat"] = loaded;
    res.assets["Material/low.mat"] = engine::Object::New<engine::Material>(bodyShader);
    res.assets["body.mesh"] = engine::Object::New<engine::Mesh>();
    for (const char* t : {"a.png", "b.png", "c.png"}) res.assets[t] = engine::Object::New<engine::Texture2D>(1, 1);
    // Holds a blank line and "tail", a bone the skeleton lacks: three names remain, and the last
    // has to fall back to the root.
    res.assets["bones.txt"] = engine::Object::New<engine::TextAsset>(std::string_view("hips\r\n\r\nchest\r\ntail\r\n"));
    // The children "h" and "l" are alternatives, of which a bound part shows one; "spark" is the
    // node that the swing clip poses.
    GameObject* fx = GameObject::Create("fx");
    Child(fx, "h");
    Child(fx, "l");
    Child(fx, "spark");
    res.assets["fx.prefab"] = fx;
    res.assets["swing.clip"] = animtest::Ready(animtest::PoseClip({"spark"}, {0, 1, 0}), "swing");
  }

  static GameObject* Child(GameObject* parent, const char* name) {
    GameObject* c = GameObject::Create(name);
    c->transform()->SetParent(parent->transform(), false);
    return c;
  }

  std::shared_ptr<ModelObject> LoadPart(const std::string& line) {
    auto tab = std::make_shared<ModelObjectTab>();
    EXPECT_TRUE(tab->ReadText(line)) << line;
    auto part = std::make_shared<ModelObject>();
    // Added before Load, because with nothing held the part is bound by the time that call
    // returns.
    role->AllModel.push_back(part);
    part->Load(tab, *role);
    return part;
  }

  FakeRoleRes res;
  IRoleSettings settings;
  // Declared before the player, which is built from it, so it is also destroyed after the player.
  engine::Engine engine;
  engine::Player player{engine};
  BaseObject* role = nullptr;
  engine::Shader* bodyShader = nullptr;
};

}  // namespace

TEST_F(ModelObjectTest, ALowQualityRigidPartWaitsForItsCountAndBindsOnlyTheFirstTexture) {
  role->IsLowModel = true;
  // The mesh and the textures are not held, so they count as loaded before the first Answer.
  res.held = {"Material/low.mat", "fx.prefab", "swing.clip"};
  res.holdInstancing = true;
  auto part = LoadPart(
      "sword\tbody.mesh\tfx.prefab\tbody.mat\t_MainTex|_Mask|_Glow\ta.png|b.png|c.png\tchest\tfalse\t0|0.5|0\t1\t1"
      "\t\t\t\t\t\t\t\t1|1.2\t0|90|0\tfalse\t\tswing\tswing.clip\t\t");
  // Mesh, material and template make 3; one texture, one clip and the instancing of the template
  // add 1 each, 6 in all. The two textures a low-quality part skips must not be counted, or it
  // would wait for them for ever.
  EXPECT_EQ(part->needLoadCount, 3 + 1 + 1 + 1);
  EXPECT_EQ(res.requested["a.png"], 1);
  // The low material replaces the line's own, so neither body.mat nor the later textures are even
  // requested.
  EXPECT_EQ(res.requested["b.png"] + res.requested["c.png"] + res.requested["body.mat"], 0);
  res.Answer("Material/low.mat");
  res.Answer("swing.clip");
  res.Answer("fx.prefab");
  // All five files are in, but the instance is still owed: 5 of 6, so nothing may be bound yet.
  EXPECT_EQ(part->loadedCount, 5);
  EXPECT_TRUE(role->AllMeshRender.empty());
  res.Instance();
  ASSERT_EQ(role->AllMeshRender.size(), 1u);
  EXPECT_EQ(part->mat->textures().size(), 1u);
  EXPECT_EQ(part->mat->GetTexture("_MainTex"), res.assets["a.png"]);
  // Hung on its bone with its rotation, offset and scale, the template under it with "h" shown.
  EXPECT_EQ(part->go->transform()->parent(), role->FindBone("chest"));
  EXPECT_TRUE(part->isInCurrentBone);
  EXPECT_EQ(part->go->transform()->localPosition(), Vector3(0, 0.5f, 0));
  EXPECT_EQ(part->go->transform()->localScale(), Vector3(1, 1, 1));
  ASSERT_TRUE(part->templateInstance);
  EXPECT_EQ(part->templateInstance->transform()->parent(), part->go->transform());
  EXPECT_TRUE(part->templateInstance->transform()->Find("h")->gameObject()->activeSelf());
  EXPECT_FALSE(part->templateInstance->transform()->Find("l")->gameObject()->activeSelf());
  // The skeleton from SetUp has no "spark", so the name can be found only if the template's nodes
  // join the role's bones.
  EXPECT_EQ(role->FindBone("spark")->gameObject()->name(), "spark");
  EXPECT_EQ(settings.rotationKept, std::vector<GameObject*>{part->go.get()});
  // Binding does not show the part: the role is still at L::Models, and the object stays inactive.
  EXPECT_FALSE(part->go->activeSelf());
  // Its clip plays on the template and a second play of a playing clip changes nothing.
  ASSERT_TRUE(part->Animation);
  EXPECT_EQ(role->AllAnimationMeshRender.size(), 1u);
  part->PlayAnim("swing", 1, 3, engine::WrapMode::Loop, false, 0);
  ASSERT_TRUE(part->Animation->IsPlaying("swing"));
  // Moves the clip off its start, so a restart by the next call would show as a changed time, just
  // as its speed of 3 would show in place of 1.
  part->Animation->Item("swing")->time = 0.25f;
  part->PlayAnim("swing", 3, 3, engine::WrapMode::Loop, false, 0);
  EXPECT_FLOAT_EQ(part->Animation->Item("swing")->speed, 1);
  EXPECT_FLOAT_EQ(part->Animation->Item("swing")->time, 0.25f);
  part->PlayAnim("nothing", 1, 3, engine::WrapMode::Loop, false, 0);  // no such clip: nothing

  // Everything requested goes back once, a second Destroy gives nothing more.
  part->Destroy();
  part->Destroy();
  // Net must come to 0 for each path: a missed release or a second one from the repeated Destroy
  // would upset the balance.
  for (const auto& [path, n] : res.requested) EXPECT_EQ(res.Net(path), 0) << path;
  EXPECT_FALSE(part->go);
}

TEST_F(ModelObjectTest, ASkinnedPartTakesItsBonesByNameAndTheRootForAnUnknownOne) {
  // For a skinned part the third cell names the text with its bone list, where a rigid part has a
  // prefab to instance.
  auto part = LoadPart("body\tbody.mesh\tbones.txt\tbody.mat\t_MainTex\ta.png\t\ttrue\t");
  ASSERT_EQ(role->AllSkinMeshRender.size(), 1u);
  engine::SkinnedMeshRenderer* r = part->SkinRender.get();
  ASSERT_TRUE(r);
  ASSERT_EQ(r->bones.size(), 3u);
  EXPECT_EQ(r->bones[0].get(), role->FindBone("hips"));
  EXPECT_EQ(r->bones[1].get(), role->FindBone("chest"));
  // "tail" keeps its slot and gets the root. Skin weights refer to bones by index, so leaving the
  // name out would shift any bone after it.
  EXPECT_EQ(r->bones[2].get(), role->BoneRootTransform.get());
  // The renderer's root bone is "Bip001", one level below the transform that the part's object
  // hangs under.
  EXPECT_EQ(r->rootBone->gameObject()->name(), "Bip001");
  EXPECT_EQ(part->go->transform()->parent(), role->BoneRootTransform.get());
  EXPECT_EQ(r->sharedMaterial(), part->getMaterial());
  EXPECT_EQ(part->mat->GetTexture("_MainTex"), res.assets["a.png"]);
  EXPECT_FALSE(r->receiveShadows);
  EXPECT_EQ(r->shadowCastingMode, engine::ShadowCastingMode::On);
}

TEST_F(ModelObjectTest, PartsThatCouldNeverFinishAreBoundWithoutWhatIsMissing) {
  std::vector<std::string> warnings;
  engine.logMessageReceived += [&](const std::string& m, const std::string&, engine::LogType t) {
    if (t == engine::LogType::Warning) warnings.push_back(m);
  };
  // A template that does not load: the instancing step counts as done.
  auto rigid = LoadPart("ring\tbody.mesh\tmissing.prefab\tbody.mat\t\t\tnobone\tfalse\t");
  // The failed template still has to be counted, together with the instance that can never come;
  // otherwise the part would wait without end.
  EXPECT_EQ(rigid->loadedCount, rigid->needLoadCount);
  ASSERT_EQ(role->AllMeshRender.size(), 1u);
  // With its hang point unknown the ring goes under the skeleton root, and the cleared flag
  // records that this is not its own bone.
  EXPECT_FALSE(rigid->isInCurrentBone);
  EXPECT_EQ(rigid->go->transform()->parent(), role->BoneRootTransform.get());
  // An effect part whose template is a text: the same.
  auto effect = LoadPart("glow\t\tbones.txt\t\t\t\tchest\tfalse\t");
  // The line names neither mesh nor material, and the part still gets a renderer in the role's
  // list.
  EXPECT_TRUE(effect->EffectModel);
  EXPECT_EQ(role->AllMeshRender.size(), 2u);
  // A skinned part of a role without a skeleton root: bound without a root bone.
  role->BoneRootTransform = nullptr;
  auto skinned = LoadPart("body\tbody.mesh\tbones.txt\tbody.mat\t\t\t\ttrue\t");
  ASSERT_EQ(role->AllSkinMeshRender.size(), 1u);
  EXPECT_FALSE(skinned->SkinRender->rootBone);
  EXPECT_EQ(warnings.size(), 3u);
  // The ring finds its bone once the skeleton has it.
  GameObject::Create("nobone")->transform()->SetParent(role->transform(), false);
  // The new bone hangs under the role itself, as BoneRootTransform is null by now. The names must
  // be gathered again before ReloadHangPoint looks for it.
  role->SaveBoneDic();
  rigid->ReloadHangPoint();
  EXPECT_TRUE(rigid->isInCurrentBone);
  EXPECT_EQ(rigid->go->transform()->parent()->gameObject()->name(), "nobone");
}

TEST_F(ModelObjectTest, APartOfAnOlderLoadDestroysWhatItMadeAndALateInstanceToo) {
  res.held = {"body.mesh"};
  res.holdInstancing = true;
  auto stale = LoadPart("sword\tbody.mesh\tfx.prefab\tbody.mat\t\t\tchest\tfalse\t");
  auto late = LoadPart("shield\tbody.mesh\tfx.prefab\tbody.mat\t\t\tchest\tfalse\t");
  // Both parts began under 4, so from here on they belong to an older load.
  role->LoadCount = 5;
  // Answers both parts at once, which leaves each waiting for its template instance alone.
  res.Answer("body.mesh");
  late->Destroy();
  res.Instance();  // the stale part's: it binds nothing and destroys its objects
  EXPECT_TRUE(role->AllMeshRender.empty());
  EXPECT_FALSE(stale->go);
  EXPECT_FALSE(stale->templateInstance);
  res.Instance();  // the destroyed part's: the instance goes at once
  EXPECT_FALSE(late->templateInstance);
  int instances = 0;
  // Counts copies of the template by the prefix of their name and leaves out the asset itself.
  // Destroyed objects can still be in the store, so marked ones are skipped.
  engine.store.ForEach([&](engine::Object* o) {
    auto* go = dynamic_cast<GameObject*>(o);
    if (go && !go->destroyMarked() && go->name().rfind("fx", 0) == 0 && go != res.assets["fx.prefab"]) ++instances;
  });
  EXPECT_EQ(instances, 0);
}

TEST_F(ModelObjectTest, ScaleByQMode) {
  auto part = LoadPart("sword\tbody.mesh\t\tbody.mat\t\t\tchest\tfalse\t\t\t\t\t\t\t\t\t\t\t1|1.2");
  // With the list "1|1.2", mode 0 gives 1 and mode 1 gives 1.2; 5 and -1 lie outside the list and
  // give 1 instead of reading past it.
  const std::vector<std::pair<int32_t, float>> cases = {{0, 1}, {1, 1.2f}, {5, 1}, {-1, 1}};
  for (const auto& [q, scale] : cases) {
    role->Qmode = q;
    EXPECT_FLOAT_EQ(part->GetModelScale(), scale) << q;
  }
  // The part gets a tab of its own before the scale list is dropped; a missing list also means a
  // scale of 1.
  part->Tab = std::make_shared<ModelObjectTab>(*part->Tab);
  part->Tab->Scale.reset();
  EXPECT_FLOAT_EQ(part->GetModelScale(), 1);
}

TEST_F(ModelObjectTest, MaterialVariantsFallBackToTheBaseShaderAndAlwaysSetTheQueue) {
  // The variant's name is the base shader's name with a suffix. The Hdr variant exists from here
  // on, the Alpha one does not.
  engine::Object::New<engine::Shader>("Role/BodyHdr");
  auto part = LoadPart("body\tbody.mesh\t\tbody.mat\t\t\tchest\tfalse\t\t\t\t\t\t\tRole/Body");
  auto effect = LoadPart("glow\tbody.mesh\t\tbody.mat\t\t\tchest\tfalse\t\t\t\t\t\t\tRole/Body\t\t\t\t\t\t\t\t\t\t\ttrue");
  ASSERT_EQ(part->ShaderName, "Role/Body");
  role->ChangeAlphaMaterial = true;  // "Role/BodyAlpha" does not exist
  part->ChangeMaterial();
  effect->ChangeMaterial();
  EXPECT_EQ(part->mat->shader(), bodyShader);
  // The queue is set even though the shader fell back: 2100 for the ordinary part, 3500 for the
  // one whose last cell is true.
  EXPECT_EQ(part->mat->renderQueue(), 2100);
  EXPECT_EQ(effect->mat->renderQueue(), 3500);
  struct HdrOn : IRoleImageEffects {
    bool HdrActive() override { return true; }
  } hdr;
  RolesPorts::SetImageEffects(&hdr);
  // Alpha has to be off again for the Hdr variant to be the one looked up.
  role->ChangeAlphaMaterial = false;
  part->ChangeMaterial();
  EXPECT_EQ(part->mat->shader()->name(), "Role/BodyHdr");
  // A role with IsShowModel set gets the base shader although HDR is still active and its variant
  // exists.
  role->IsShowModel = true;
  part->ChangeMaterial();
  EXPECT_EQ(part->mat->shader(), bodyShader);

  part->ChangeAlpha(0.5f);
  part->ChangeColor(1, 0, 0);
  // ChangeColor sets red, green and blue and keeps the alpha: 0.5 from the call before survives.
  EXPECT_EQ(part->mat->GetColor("_Color"), engine::Color(1, 0, 0, 0.5f));
  // The loaded material is not touched.
  EXPECT_EQ(static_cast<engine::Material*>(res.assets["body.mat"])->GetColor("_Color"), engine::Color(0.1f, 0.2f, 0.3f, 1));
}
