/*
 * Checks what ResourceManager unloads and what it keeps when resources are released singly
 * (ReleaseRes), with a level (ReleaseAll) or for a patch (OnFixReleaseAll). For templates of a
 * shared bundle, bundleResCount holds the number of users of each material and texture; the last
 * release unloads them while the bundle stays open. The tests hold engine::Ref handles, which
 * compare equal to nullptr once their object is destroyed, so an unload is seen directly.
 */
#include <gtest/gtest.h>

#include "core/ConstDefine.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "resource/ResourceTestSupport.h"
#include "resource/ResourcePorts.h"

using engine::Bundle;
using engine::Json;
using engine::TemplateBuilder;
using restest::CallLog;
using restest::ResourceTest;

namespace {

using ResourceReleaseTestResource = restest::ResourceTest;  // this file's tests, named after it

// Two effect templates in one shared bundle, both drawing with one material and its texture.
class ResourceReleaseTestSharedTemplates : public ResourceTest {
 protected:
  // The base SetUp runs first because the lines below already use rm and the fixture's folders.
  void SetUp() override {
    ResourceTest::SetUp();
    Index({"1\tfx/a.prefab\tfx/shared.bytes", "2\tfx/b.prefab\tfx/shared.bytes"});
    // Names the property in which this shader keeps its texture; the use counts checked below
    // cover the material and that texture.
    rm->AddShaderTextureName("Unlit/Texture", {"_MainTex"});
    auto effect = [](const char* name) {
      TemplateBuilder b(name);
      // References inside a template or material carry the assets/ prefix, while AddAsset takes
      // the path without it.
      b.Component("MeshRenderer").Field("sharedMaterials", Json::array({TemplateBuilder::AssetRef("assets/fx/mat.mat")}));
      return b.ToText();
    };
    engine::BundleWriter w("fx/shared.bytes");
    w.AddAsset("fx/tex.png", restest::TinyPng())
        .AddAsset("fx/mat.mat", R"({"shader": "Unlit/Texture", "textures": {"_MainTex": {"asset": "assets/fx/tex.png"}}})")
        .AddAsset("fx/a.prefab", effect("A"))
        .AddAsset("fx/b.prefab", effect("B"));
    Write(w, "fx/shared.bytes");
  }

  // Reads the cached template and follows its renderer, first material and _MainTex; a missing
  // link gives null. It goes through LoadFromCache, so a template that is not cached gives null as
  // well.
  engine::Ref<engine::Texture> TextureOf(const char* path) {
    auto* go = dynamic_cast<engine::GameObject*>(rm->LoadFromCache(path));
    if (!go) return nullptr;
    auto* renderer = go->GetComponent<engine::MeshRenderer>();
    if (!renderer || renderer->sharedMaterials().empty() || !renderer->sharedMaterials()[0]) return nullptr;
    return renderer->sharedMaterials()[0]->GetTexture("_MainTex");
  }
};

}  // namespace

TEST_F(ResourceReleaseTestSharedTemplates, ASharedTextureGoesWithTheLastTemplateThatUsesIt) {
  CallLog log;
  rm->Load("fx/a.prefab", LoadCachType::Obj, "a", log.Callback());
  rm->Load("fx/b.prefab", LoadCachType::Obj, "b", log.Callback());
  ASSERT_TRUE(Settle());
  engine::Ref<engine::Texture> tex = TextureOf("fx/a.prefab");
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(TextureOf("fx/b.prefab"), tex);
  EXPECT_EQ(rm->cacheObjList.at("fx/a.prefab").EffectResGuid.size(), 2u);  // material, then its texture
  // Both counts go from 2 to 1 here, so nothing is unloaded; b's release takes them to 0 and the
  // texture goes with the last user.
  rm->ReleaseRes("fx/a.prefab");
  EXPECT_NE(tex, nullptr);
  rm->ReleaseRes("fx/b.prefab");
  EXPECT_EQ(tex, nullptr);
  EXPECT_TRUE(rm->bundleResList.empty());
  EXPECT_EQ(rm->cacheBundleList.count("fx/shared.bytes"), 1u);  // the shared bundle stays open
  EXPECT_EQ(Bundle::OpenCount(), 1u);
  rm->ReleaseRes("fx/b.prefab");  // again: nothing left to release, nothing breaks
  EXPECT_FALSE(rm->IsResInCache("fx/b.prefab"));
}

// A released template comes back whole from its still open shared bundle: what the release
// unloaded is read again, what another template still uses is the same object as before.
TEST_F(ResourceReleaseTestSharedTemplates, ATemplateLoadedAgainAfterItsReleaseHasItsTexture) {
  CallLog log;
  rm->Load("fx/a.prefab", LoadCachType::Obj, "a", log.Callback());
  ASSERT_TRUE(Settle());
  engine::Ref<engine::Texture> first = TextureOf("fx/a.prefab");
  ASSERT_NE(first, nullptr);
  rm->ReleaseRes("fx/a.prefab");
  EXPECT_EQ(first, nullptr);
  ASSERT_EQ(rm->cacheBundleList.count("fx/shared.bytes"), 1u);

  rm->Load("fx/a.prefab", LoadCachType::Obj, "again", log.Callback());
  ASSERT_TRUE(Settle());
  ASSERT_EQ(log.calls.size(), 2u);
  ASSERT_TRUE(log.calls[1].hadAsset);
  EXPECT_EQ(log.calls[1].asset.get(), rm->LoadFromCache("fx/a.prefab"));
  engine::Ref<engine::Texture> second = TextureOf("fx/a.prefab");
  ASSERT_NE(second, nullptr);
  const std::vector<int32_t> ids = rm->cacheObjList.at("fx/a.prefab").EffectResGuid;
  ASSERT_EQ(ids.size(), 2u);  // material and texture, counted anew
  // Counts start again at 1 for each id; a leftover from the first load would show up as 2 and
  // keep the texture through the next release.
  for (int32_t id : ids) EXPECT_EQ(rm->bundleResCount.at("fx/shared.bytes").at(id), 1) << id;
  EXPECT_EQ(Bundle::OpenCount(), 1u);

  // And a third time, through the synchronous path behind a loading screen.
  rm->ReleaseRes("fx/a.prefab");
  EXPECT_EQ(second, nullptr);
  rm->IsLoadingLevel = true;
  rm->Load("fx/a.prefab", LoadCachType::Obj, "sync", log.Callback());
  // With IsLoadingLevel set, one step is enough for the asset and its callback.
  Step();
  rm->IsLoadingLevel = false;
  ASSERT_EQ(log.calls.size(), 3u);
  EXPECT_NE(TextureOf("fx/a.prefab"), nullptr);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ResourceReleaseTestSharedTemplates, AReleaseThatUnloadsNothingKeepsTheTemplateForTheNextLoad) {
  CallLog log;
  rm->Load("fx/a.prefab", LoadCachType::Obj, "a", log.Callback());
  rm->Load("fx/b.prefab", LoadCachType::Obj, "b", log.Callback());
  ASSERT_TRUE(Settle());
  engine::Ref<engine::Object> templateA = rm->LoadFromCache("fx/a.prefab");
  engine::Ref<engine::Texture> tex = TextureOf("fx/b.prefab");
  ASSERT_NE(tex, nullptr);
  rm->ReleaseRes("fx/a.prefab");  // b still uses the material and the texture
  ASSERT_NE(templateA, nullptr);

  rm->Load("fx/a.prefab", LoadCachType::Obj, "again", log.Callback());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(rm->LoadFromCache("fx/a.prefab"), templateA.get());  // not read again
  EXPECT_EQ(TextureOf("fx/a.prefab"), tex);
  // a's release took the counts from 2 to 1, and the second load brings them back to 2.
  for (int32_t id : rm->cacheObjList.at("fx/a.prefab").EffectResGuid)
    EXPECT_EQ(rm->bundleResCount.at("fx/shared.bytes").at(id), 2) << id;
}

// Counts left at or below 0 (by releases that outnumbered the uses) clamp at 0: the release
// warns once per asset and still unloads, so the path never sticks.
class ResourceReleaseTestOverRelease : public ResourceReleaseTestSharedTemplates, public ::testing::WithParamInterface<int32_t> {};

TEST_P(ResourceReleaseTestOverRelease, ACountAtOrBelowZeroClampsWarnsAndStillReleases) {
  CallLog log;
  rm->Load("fx/a.prefab", LoadCachType::Obj, "a", log.Callback());
  rm->Load("fx/b.prefab", LoadCachType::Obj, "b", log.Callback());
  ASSERT_TRUE(Settle());
  engine::Ref<engine::Texture> tex = TextureOf("fx/a.prefab");
  ASSERT_NE(tex, nullptr);
  // A copy, because ReleaseRes drops the cache entry that holds the list.
  const std::vector<int32_t> ids = rm->cacheObjList.at("fx/a.prefab").EffectResGuid;
  ASSERT_EQ(ids.size(), 2u);
  auto& counts = rm->bundleResCount.at("fx/shared.bytes");
  for (int32_t id : ids) {
    ASSERT_EQ(counts.at(id), 2);  // a and b
    // Imitates surplus releases: with 0 or -2 left, one more decrement falls below 0, is clamped
    // to 0 with a warning, and still counts as the last use.
    counts[id] = GetParam();
  }

  rm->ReleaseRes("fx/a.prefab");
  EXPECT_EQ(warnings.size(), ids.size());
  for (const std::string& w : warnings) EXPECT_NE(w.find("released more often than used"), std::string::npos) << w;
  // Looked up again by operator[] and not through counts: the release may have erased the bundle's
  // map, and operator[] then gives an empty one where at() would throw.
  for (const auto& [id, count] : rm->bundleResCount["fx/shared.bytes"]) EXPECT_GE(count, 0) << id;
  for (int32_t id : ids) EXPECT_EQ(rm->bundleResCount["fx/shared.bytes"].count(id), 0u);
  EXPECT_EQ(tex, nullptr);  // released at the clamped 0, not kept for ever
  EXPECT_TRUE(rm->bundleResList.empty());

  rm->ReleaseRes("fx/b.prefab");  // its ids are gone already: nothing more to warn about
  EXPECT_EQ(warnings.size(), ids.size());
  EXPECT_FALSE(rm->IsResInCache("fx/b.prefab"));
  EXPECT_TRUE(errors.empty());
}

// 0 is the boundary and -2 a count already below it; the test runs once for each.
INSTANTIATE_TEST_SUITE_P(LeftOverCounts, ResourceReleaseTestOverRelease, ::testing::Values(0, -2));

TEST_F(ResourceReleaseTestSharedTemplates, ATemplateStoredTwiceIsCountedOnce) {
  CallLog log;
  // Two loads of the same template overlap: this one is started, loses its callback to ReleaseAll,
  // and can still store its asset when it arrives, as the second load does.
  rm->Load("fx/a.prefab", LoadCachType::Obj, LoadModelType::UI, true, "first", log.Callback());
  Step();
  rm->ReleaseAll();  // the first load is in flight and no longer pending
  rm->Load("fx/a.prefab", LoadCachType::Obj, LoadModelType::UI, true, "second", log.Callback());
  ASSERT_TRUE(Settle());
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].context, "second");
  engine::Ref<engine::Texture> tex = TextureOf("fx/a.prefab");
  ASSERT_NE(tex, nullptr);
  // One release has to be enough. Had both stores been counted, each count would be 2 and drop to
  // 1, and tex would stay.
  rm->ReleaseRes("fx/a.prefab");
  EXPECT_EQ(tex, nullptr);
}

TEST_F(ResourceReleaseTestResource, ALevelReleaseKeepsChangeSceneEntriesAndSounds) {
  for (const char* p : {"cfg/keep.txt", "cfg/drop.txt", "cfg/bundle.txt", "cfg/queued.txt", "sound/s.ogg"}) Single(p, p);
  CallLog log;
  // The true marks the entry to be kept across a scene change; drop asks for the same cache type
  // without it.
  rm->Load("cfg/keep.txt", LoadCachType::Obj, LoadModelType::None, true, "keep", log.Callback());
  rm->Load("cfg/drop.txt", LoadCachType::Obj, "drop", log.Callback());
  rm->Load("cfg/bundle.txt", LoadCachType::AssetBundle, "bundle", log.Callback());
  rm->Load("sound/s.ogg", LoadCachType::AssetBundle, "sound", log.Callback());
  ASSERT_TRUE(Settle());
  ASSERT_EQ(log.calls.size(), 4u);
  // Both join one request that never starts, as no frame is stepped before the release.
  rm->Load("cfg/queued.txt", LoadCachType::Obj, "q1", log.Callback());
  rm->Load("cfg/queued.txt", LoadCachType::Obj, "q2", log.Callback());
  rm->ReleaseAll();
  EXPECT_TRUE(rm->requestList.empty());
  EXPECT_TRUE(rm->loadedRequestList.empty());
  Step(5);
  EXPECT_EQ(log.calls.size(), 4u);  // the queued requests never call back
  EXPECT_TRUE(rm->IsResInCache("cfg/keep.txt"));
  EXPECT_FALSE(rm->IsResInCache("cfg/drop.txt"));
  // A bundle cached by type AssetBundle goes together with its asset; s.ogg was loaded the same
  // way and stays because it is a sound.
  EXPECT_FALSE(rm->IsResInCache("cfg/bundle.txt"));
  EXPECT_EQ(rm->cacheBundleList.count("cfg/bundle.txt"), 0u);
  EXPECT_EQ(rm->cacheBundleList.count("sound/s.ogg"), 1u);
  EXPECT_FALSE(rm->IsWorking());
}

TEST_F(ResourceReleaseTestResource, ObjectsOfUnlistedPathsCanBeReleased) {
  Single("cfg/listed.txt", "l");
  Single("cfg/unlisted.txt", "u");
  CallLog log;
  rm->Load("cfg/unlisted.txt", LoadCachType::AssetBundle, "u", log.Callback());
  ASSERT_TRUE(Settle());
  Index({"1\tcfg/listed.txt\t"});  // the index arrives later and does not list the path
  ASSERT_TRUE(rm->IsResInCache("cfg/unlisted.txt"));
  engine::Ref<engine::Object> asset = rm->LoadFromCache("cfg/unlisted.txt");
  // The release has to work from the cache entry, since the index now knows no such path. It
  // destroys the asset and closes the single-asset bundle.
  rm->ReleaseRes("cfg/unlisted.txt");
  EXPECT_FALSE(rm->IsResInCache("cfg/unlisted.txt"));
  EXPECT_EQ(asset, nullptr);
  EXPECT_EQ(Bundle::OpenCount(), 0u);
}

namespace {

struct FakePanels : IPanelTable {
  std::optional<std::vector<std::string>> DependentList(std::string_view panel) override {
    if (panel == "UILoading") return std::vector<std::string>{"guiresource/uipanel/loading.prefab"};
    if (panel == "UIDialog") return std::vector<std::string>{"guiresource/uipanel/dialog.prefab"};
    if (panel == "BagInfo") return std::vector<std::string>{"cfg/bagdep.txt"};
    return std::nullopt;
  }
};

}  // namespace

TEST_F(ResourceReleaseTestResource, PreloadsStayAndAPatchReleaseSparesWhatStartUpNeeds) {
  using ConstDefine::ResourcePaht;
  FakePanels panels;
  ResourcePorts::SetPanelTable(&panels);
  const char* kept[] = {ResourcePaht::UIEmptyAtlas, ResourcePaht::UIFont1, "GUIResource/UIPanel/loading.prefab",
                        "GUIResource/UIPanel/dialog.prefab"};
  std::vector<std::string> rows;
  int id = 1;
  // Rows are keyed as written while lookups are folded to lower case, so a capital in these cells
  // would make the path unfindable.
  for (const char* p : kept) rows.push_back(std::to_string(id++) + "\t" + resource_path::Lower(p) + "\t");
  for (const char* p : {"cfg/other.txt", "sound/s.ogg", "cfg/bagdep.txt"}) rows.push_back(std::to_string(id++) + "\t" + p + "\t");
  Index(rows);
  for (const char* p : kept) Single(p, TemplateBuilder("T").ToText());
  for (const char* p : {"cfg/other.txt", "sound/s.ogg", "cfg/bagdep.txt"}) Single(p, p);

  rm->PreLoadRes();  // most preloads have no file here: failed loads, logged
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(rm->IsResInCache(ResourcePaht::UIFont1));
  EXPECT_TRUE(rm->cacheBundleList.at("cfg/bagdep.txt").IsPreload);  // BagInfo's dependency
  rm->PreLoadRes();  // again: every path is preloaded already
  // Empty although many of the preloads failed: a failed path is not tried again by the next
  // PreLoadRes. Only after OnFixReleaseAll has emptied unReleaseResList does UIFont3 load anew, as
  // the end of this test shows.
  EXPECT_TRUE(rm->requestList.empty());
  rm->ReleaseRes(ResourcePaht::UIFont1);
  EXPECT_TRUE(rm->IsResInCache(ResourcePaht::UIFont1));  // never released

  CallLog log;
  // All three ask to survive a scene change, yet only the two panel files are spared below: a
  // patch release goes by what start-up needs, not by this flag.
  for (const char* p : {"GUIResource/UIPanel/loading.prefab", "GUIResource/UIPanel/dialog.prefab", "cfg/other.txt"})
    rm->Load(p, LoadCachType::Obj, LoadModelType::UI, true, p, log.Callback());
  rm->Load("sound/s.ogg", LoadCachType::AssetBundle, "s", log.Callback());
  ASSERT_TRUE(Settle());
  ASSERT_EQ(log.calls.size(), 4u);

  rm->OnFixReleaseAll();
  for (const char* p : kept) EXPECT_TRUE(rm->IsResInCache(p)) << p;
  EXPECT_FALSE(rm->IsResInCache("cfg/other.txt"));
  EXPECT_EQ(rm->cacheBundleList.count("sound/s.ogg"), 0u);
  // Being a preload does not spare it here, unlike in ReleaseRes; a patch release drops it so that
  // the next preload reads it again.
  EXPECT_EQ(rm->cacheBundleList.count("cfg/bagdep.txt"), 0u);
  EXPECT_TRUE(rm->unReleaseResList.empty());
  // The reload after the patch: the spared paths answer from the cache, the rest load anew.
  rm->PreLoadRes();
  EXPECT_FALSE(rm->IsResLoading(ResourcePaht::UIFont1));
  EXPECT_TRUE(rm->IsResLoading(ResourcePaht::UIFont3));
}

TEST_F(ResourceReleaseTestResource, APreCachedBundleIsReopenedAndKeptThroughReleases) {
  Single("cfg/pre.txt", "pre");
  // Opens the bundle at once, so the entry can be checked without stepping a frame.
  rm->PreCacheBundle("cfg/pre.txt");
  ASSERT_EQ(rm->cacheBundleList.count("cfg/pre.txt"), 1u);
  EXPECT_TRUE(rm->cacheBundleList.at("cfg/pre.txt").IsPreload);
  CallLog log;
  rm->Load("cfg/pre.txt", LoadCachType::Obj, "p", log.Callback());
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(log.calls.at(0).hadAsset);
  rm->ReleaseRes("cfg/pre.txt");
  rm->ReleaseAll();
  // Still one bundle: the load left no second copy open, and the preload mark kept this one
  // through both ReleaseRes and ReleaseAll.
  EXPECT_EQ(Bundle::OpenCount(), 1u);
  rm->PreCacheBundle("cfg/missing.txt");
  EXPECT_EQ(rm->cacheBundleList.count("cfg/missing.txt"), 0u);
}
