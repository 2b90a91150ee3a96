/*
 * Checks that Instantiate copies templates, live objects and assets correctly, and that
 * CollectDependencies lists materials and meshes in a fixed order. Probe records what its
 * lifecycle callbacks saw, and Ticker carries state that its own CloneInto must copy. Tests that
 * use them create an Engine and call Declare first, since templates and copies reach their fields
 * through reflection. Bundle tests build a template as text, pack it, load it from memory and then
 * inspect the loaded objects. The callback log is shared by the whole process, so a test that
 * compares it must clear it beforehand.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetTestUtil.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Player.h"
#include "engine/core/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;

// The first six members are declared to reflection and can be filled from a template or copied.
// The two Awake results are not, so a copy starts with their initial values.
class Probe : public Behaviour {
  MM_OBJECT(Probe, Behaviour)
 public:
  int count = 0;
  std::string label;
  Ref<Probe> partner;
  Ref<GameObject> target;
  Ref<TextAsset> note;
  std::vector<Ref<Probe>> others;

  // -1 means Awake has not run, which a recorded count of 0 could not show.
  int awakeCount = -1;
  bool partnerAtAwake = false;
  // Takes a snapshot instead of only logging, so a test can tell whether fields and references
  // were already set when Awake ran.
  void Awake() override {
    awakeCount = count;
    partnerAtAwake = partner.get() != nullptr;
    g_log.push_back("Awake " + name());
  }
  void OnEnable() override { g_log.push_back("OnEnable " + name()); }
  void Start() override { g_log.push_back("Start " + name()); }
};

// Keeps run-time state that plain field copies would lose.
class Ticker : public Behaviour {
  MM_OBJECT(Ticker, Behaviour)
 public:
  int speed = 1;
  int ticks = 0;
  // The base call copies the declared fields, such as speed; ticks is then carried over by hand.
  // The cast relies on the copy having the same class as this object.
  void CloneInto(Component& copy, CloneContext& ctx) const override {
    Super::CloneInto(copy, ctx);
    static_cast<Ticker&>(copy).ticks = ticks;
  }
};

void Declare() {
  // The static initialiser runs once per process, so several tests can call Declare without
  // declaring the fields twice.
  static bool once = [] {
    Reflect<Probe>()
        .Field("count", &Probe::count)
        .Field("label", &Probe::label)
        .Field("partner", &Probe::partner)
        .Field("target", &Probe::target)
        .Field("note", &Probe::note)
        .Field("others", &Probe::others);
    // ticks is left undeclared, so it reaches a copy only through Ticker::CloneInto.
    Reflect<Ticker>().Field("speed", &Ticker::speed);
    return true;
  }();
  (void)once;
}

std::vector<uint8_t> Build(const BundleWriter& w) {
  std::string error;
  auto bytes = w.Build(error);
  EXPECT_FALSE(bytes.empty()) << error;
  return bytes;
}

// Takes a slash-separated path such as "Arm/Hand" and gives null if nothing is there. Most callers
// dereference the result directly, so their paths must exist.
GameObject* Child(GameObject* go, const char* path) {
  Transform* t = go->transform()->Find(path);
  return t ? t->gameObject() : nullptr;
}

// Builds Hero with Arm/Hand and an inactive Off below it. The numbers passed to Component are ids,
// which lets Hero's Probe refer to Hand's Probe (id 2) before that one is added. The references
// cover a component, an object, an asset and a list.
TemplateBuilder HeroTemplate() {
  TemplateBuilder b("Hero");
  b.Position(1, 2, 3)
      .Component("Probe", 1)
      .Field("count", 7)
      .Field("label", "hi")
      .Field("partner", TemplateBuilder::ComponentRef(2))
      .Field("target", TemplateBuilder::ObjectRef("Arm/Hand"))
      .Field("note", TemplateBuilder::AssetRef("data/note.txt"))
      .Field("others", Json::array({TemplateBuilder::ComponentRef(2), TemplateBuilder::ObjectRef("Off")}));
  b.Child("Arm").Child("Hand").Component("Probe", 2).Field("count", 2);
  b.Child("Off").Active(false).Component("Probe", 3).Field("count", 3);
  return b;
}

}  // namespace

TEST(InstantiateTest, ATemplateCloneGetsItsFieldsBeforeAwakeWithReferencesRemapped) {
  Engine e;
  Declare();
  BundleWriter w("hero.bytes");
  w.AddAsset("data/note.txt", "note").AddAsset("chars/hero.prefab", HeroTemplate().ToText());
  Bundle* b = Bundle::LoadFromMemory(Build(w));
  ASSERT_NE(b, nullptr);
  g_log.clear();
  // The short name "hero" is enough to find "chars/hero.prefab".
  auto* hero = b->LoadAsset<GameObject>("hero");
  ASSERT_NE(hero, nullptr);
  auto* tp = hero->GetComponent<Probe>();
  ASSERT_NE(tp, nullptr);
  EXPECT_EQ(tp->awakeCount, -1);  // templates never wake
  EXPECT_TRUE(g_log.empty());
  // Inside the template, references point at the template's own parts; the same check on the copy
  // below must give the copy's parts.
  EXPECT_EQ(tp->partner.get(), Child(hero, "Arm/Hand")->GetComponent<Probe>());
  ASSERT_EQ(tp->others.size(), 2u);

  auto* copy = Instantiate(hero);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Hero(Clone)");
  EXPECT_EQ(Child(copy, "Arm/Hand")->name(), "Hand");
  EXPECT_EQ(copy->scene(), e.activeScene());
  EXPECT_EQ(GameObject::Find("Hero(Clone)"), copy);
  EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));
  auto* p = copy->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  // 7 comes from the template. A 0 here would mean Awake ran before the fields were filled, and -1
  // that it did not run.
  EXPECT_EQ(p->awakeCount, 7);
  EXPECT_TRUE(p->partnerAtAwake);
  EXPECT_EQ(p->label, "hi");
  auto* hand = Child(copy, "Arm/Hand");
  // This must be the copy's Hand; a plain copy of the reference would still point into the
  // template.
  EXPECT_EQ(p->partner.get(), hand->GetComponent<Probe>());
  EXPECT_EQ(p->target.get(), hand);
  EXPECT_EQ(p->note.get(), b->LoadAsset("note"));  // assets stay shared
  ASSERT_EQ(p->others.size(), 2u);
  EXPECT_EQ(p->others[0].get(), hand->GetComponent<Probe>());
  // The list holds Probe references but the template named the object Off, so the reference
  // resolves to the Probe on that object.
  EXPECT_EQ(p->others[1].get(), Child(copy, "Off")->GetComponent<Probe>());
  // Active flags kept: the inactive child neither wakes nor enables.
  GameObject* off = Child(copy, "Off");
  EXPECT_FALSE(off->activeSelf());
  EXPECT_EQ(off->GetComponent<Probe>()->awakeCount, -1);
  // Each object gets Awake and OnEnable together, parent before child. Arm has no Probe, Off is
  // inactive, and no Start has run yet.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Awake Hero(Clone)", "OnEnable Hero(Clone)", "Awake Hand", "OnEnable Hand"}));
  Player player(e);
  player.Step(0.02);
  // Start waits for the first player step and also runs on the parent first, which leaves Hand's
  // entry last.
  EXPECT_EQ(g_log.back(), "Start Hand");
  EXPECT_EQ(tp->awakeCount, -1);  // the template is untouched
}

TEST(InstantiateTest, ALiveCloneCopiesItsStateAndSharesOutsideReferences) {
  Engine e;
  Declare();
  GameObject* other = GameObject::Create("Other");
  // This Probe lies outside the object being cloned, so there is no copied counterpart for a
  // reference to be remapped to.
  Probe* outside = other->AddComponent<Probe>();
  GameObject* live = GameObject::Create("Live");
  auto* ticker = live->AddComponent<Ticker>();
  ticker->speed = 3;
  ticker->ticks = 5;
  auto* probe = live->AddComponent<Probe>();
  probe->partner = outside;
  probe->count = 4;
  probe->set_enabled(false);

  auto* copyTicker = Instantiate(ticker);  // a component: its object is copied
  ASSERT_NE(copyTicker, nullptr);
  EXPECT_NE(copyTicker, ticker);
  EXPECT_EQ(copyTicker->gameObject()->name(), "Live(Clone)");
  // speed arrives by reflection and ticks by CloneInto, so the pair covers both ways of copying.
  EXPECT_EQ(copyTicker->speed, 3);
  EXPECT_EQ(copyTicker->ticks, 5);
  auto* copyProbe = copyTicker->gameObject()->GetComponent<Probe>();
  ASSERT_NE(copyProbe, nullptr);
  EXPECT_EQ(copyProbe->partner.get(), outside);
  EXPECT_FALSE(copyProbe->enabled());
  EXPECT_EQ(copyProbe->awakeCount, 4);  // Awake runs on an active object even when disabled

  live->SetActive(false);
  auto* sleeping = Instantiate(live);
  EXPECT_FALSE(sleeping->activeSelf());
  // awakeCount is not a declared field, so -1 is the new Probe's own initial value and shows that
  // Awake did not run on the inactive copy.
  EXPECT_EQ(sleeping->GetComponent<Probe>()->awakeCount, -1);
  EXPECT_EQ(sleeping->name(), "Live(Clone)");
}

TEST(InstantiateTest, PlacementFollowsParentAndPose) {
  Engine e;
  GameObject* parent = GameObject::Create("Parent");
  parent->transform()->set_position(Vector3(10, 0, 0));
  GameObject* original = GameObject::Create("O");
  original->transform()->set_position(Vector3(1, 2, 3));
  original->transform()->set_localScale(Vector3(2, 2, 2));

  // With true the world position is kept, so under a parent at x = 10 the copy's local x has to
  // become -9. With false the local position is kept and the world x becomes 10 + 1 = 11.
  auto* stays = Instantiate(original, parent->transform(), true);
  EXPECT_EQ(stays->transform()->parent(), parent->transform());
  EXPECT_EQ(stays->transform()->position(), Vector3(1, 2, 3));
  auto* local = Instantiate(original, parent->transform(), false);
  EXPECT_EQ(local->transform()->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(local->transform()->position(), Vector3(11, 2, 3));
  // The given pose replaces the original's position and rotation, while its scale of 2 is kept.
  auto* posed = Instantiate(original, Vector3(5, 5, 5), Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(posed->transform()->position(), Vector3(5, 5, 5));
  EXPECT_NEAR(posed->transform()->eulerAngles().y, 90.f, 1e-3f);
  EXPECT_EQ(posed->transform()->localScale(), Vector3(2, 2, 2));
}

TEST(InstantiateTest, AssetsCloneIntoNewAssetsAndNullIsRefused) {
  Engine e;
  Bundle::LoadFromMemory({});  // makes sure the asset kinds are registered
  auto* text = Object::New<TextAsset>(std::string_view("abc"));
  text->set_name("t");
  auto* copy = Instantiate(text);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, text);
  EXPECT_EQ(copy->text(), "abc");
  EXPECT_EQ(copy->name(), "t(Clone)");
  ResetLogCounts();
  // The type is spelled out because it cannot be deduced from nullptr. A refusal returns null and
  // logs exactly one error.
  EXPECT_EQ(Instantiate<GameObject>(nullptr), nullptr);
  EXPECT_EQ(GetLogCounts().errors, 1);
}

TEST(InstantiateTest, TemplateAssetReferencesReachDependencyBundles) {
  Engine e;
  Declare();
  BundleWriter shared("shared/text.bytes");
  shared.AddAsset("shared/note.txt", "shared note");
  BundleWriter ui("ui/win.bytes");
  ui.AddDependency("shared/text.bytes");
  ui.AddAsset("ui/win.prefab", TemplateBuilder("Win")
                                   .Component("Probe")
                                   .Field("note", TemplateBuilder::AssetRef("assets/shared/note.txt"))
                                   .ToText());
  Bundle* uiBundle = Bundle::LoadFromMemory(Build(ui));
  ASSERT_NE(uiBundle, nullptr);
  ResetLogCounts();
  // An unresolved asset reference does not fail the load: the template arrives with a null note
  // and at least one warning.
  auto* missing = uiBundle->LoadAsset<GameObject>("win");  // dependency not open yet
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->GetComponent<Probe>()->note, nullptr);
  EXPECT_GE(GetLogCounts().warnings, 1);
  // Unloading first makes the next load resolve the reference afresh instead of meeting the
  // template that holds a null note.
  uiBundle->Unload(true);

  Bundle* dep = Bundle::LoadFromMemory(Build(shared));
  uiBundle = Bundle::LoadFromMemory(Build(ui));
  ASSERT_TRUE(dep && uiBundle);
  auto* win = uiBundle->LoadAsset<GameObject>("win");
  ASSERT_NE(win, nullptr);
  // The note must be the very object the dependency hands out, not a second copy.
  EXPECT_EQ(win->GetComponent<Probe>()->note.get(), dep->LoadAsset("note"));
}

TEST(InstantiateTest, ListsRendererMaterialsThenMeshesOverActiveObjects) {
  Engine e;
  // Declares the properties only if they are absent, so they are not declared twice when the
  // render module has done it.
  if (!Renderer::StaticClass().FindField("sharedMaterials")) {
    // Until the render module declares its members, declare the ones this reads.
    Reflect<Renderer>()
        .Prop("sharedMaterial", &Renderer::sharedMaterial, &Renderer::set_sharedMaterial)
        .Prop("sharedMaterials", &Renderer::sharedMaterials, &Renderer::set_sharedMaterials);
    Reflect<MeshFilter>().Prop("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::set_sharedMesh);
  }
  auto mat = [](const char* n) {
    // The cast gives the null a Shader pointer type, which a bare nullptr passed through
    // Object::New would lack.
    auto* m = Object::New<Material>(static_cast<Shader*>(nullptr));
    m->set_name(n);
    return m;
  };
  Material *m1 = mat("m1"), *m2 = mat("m2"), *pm = mat("pm"), *sm = mat("sm"), *hidden = mat("hidden");
  Mesh* mesh = Object::New<Mesh>();
  GameObject* root = GameObject::Create("Fx");
  root->AddComponent<MeshRenderer>()->set_sharedMaterials({m1, nullptr, m2});
  root->AddComponent<MeshFilter>()->set_sharedMesh(mesh);
  GameObject* a = GameObject::Create("A");
  a->transform()->SetParent(root->transform());
  a->AddComponent<ParticleSystemRenderer>()->set_sharedMaterial(pm);
  a->AddComponent<SkinnedMeshRenderer>()->set_sharedMaterials({sm, m1});
  GameObject* off = GameObject::Create("Off");
  off->transform()->SetParent(root->transform());
  off->AddComponent<MeshRenderer>()->set_sharedMaterial(hidden);
  off->SetActive(false);

  std::vector<Object*> deps = CollectDependencies(root);
  // The child's particle material comes before the root's materials, so the order follows the kind
  // of renderer, not the hierarchy. The null slot is dropped, m1 appears twice because duplicates
  // are kept, and the mesh comes after all materials. Nothing from the inactive child is listed.
  EXPECT_EQ(deps, (std::vector<Object*>{pm, m1, m2, sm, m1, mesh}));
  EXPECT_TRUE(CollectDependencies(off).empty());
  EXPECT_TRUE(CollectDependencies(nullptr).empty());
}
