/*
 * Runs the resource manager's level loads, additive scene loads, package preload and folder
 * listings frame by frame against scene files and bundles written to a temporary folder. The scene
 * fixture logs sceneLoaded events together with the manager's flags at that moment, so a test can
 * check the path of a level load: request, queue drained, "empty" scene, target scene. Patched
 * scenes come from a folder named by a fake patch store, and panel tables go to a fake that
 * records them. A request only sets state, so most effects need a stepped frame before they can be
 * checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "core/ConstDefine.h"
#include "core/CorePorts.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"
#include "resource/ResourceTestSupport.h"
#include "resource/ResourcePorts.h"

using engine::LoadSceneMode;
using engine::SceneManager;
using restest::CallLog;
using restest::ResourceTest;

namespace {

using ResourceScenesTestResource = restest::ResourceTest;  // this file's tests, named after it

// A patch store that holds copies of the listed files (compared without extension).
struct FakeFix : IFixFolders {
  std::vector<std::string> held;
  // Holds the questions that found nothing too, so a test can prove which patched name the manager
  // looked for.
  std::vector<std::string> asked;
  // Returns the patch folder relative to the app folder, or an empty string if no held file
  // matches. The folder must stay the same as the one PatchedSceneBundle writes to.
  std::string GetFileFolderPath(std::string_view path, std::string_view) override {
    asked.emplace_back(path);
    std::string stem(resource_path::WithoutExtension(path));
    // Extensions are dropped on both sides because the store lists bundles while the manager asks
    // for scenes: a held "scene/map01_fix.bytes" answers for "scene/map01_fix.scene".
    for (const std::string& h : held)
      if (resource_path::WithoutExtension(h) == stem) return "versiondata/1.0.0.9";
    return {};
  }
};

struct FakePanels : IPanelTable {
  std::vector<std::string> tables;
  // Copies the text, since the view need not outlive the call, and appends it, so a test can also
  // count the reloads.
  void LoadPanelTable(std::string_view text) override { tables.emplace_back(text); }
};

// The two flags are copied during the event because they change within one level load: after
// "empty" IsLoadingLevel is still true, after the target it is false.
struct SceneEvent {
  std::string name;
  int buildIndex;
  LoadSceneMode mode;
  bool loadingLevelAfter;  // IsLoadingLevel as the manager left it
  bool cutScenePreLoadAfter;
};

class ResourceScenesTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    // A Single load destroys the objects of the scene it replaces. Without this the manager would
    // go with the first level change and rm would dangle.
    engine::Object::DontDestroyOnLoad(rm->gameObject());
    // The position in the list is the build index, so "empty" must stay second: a test expects
    // index 1 for it.
    SceneManager::SetBuildList({"start", "empty", "map01", "map02", "map03"});
    for (const char* name : {"empty", "map01", "map02", "map03"}) PackageScene(name);
    // Subscribed after the base SetUp has added the manager.
    SceneManager::sceneLoaded() += [this](engine::Scene* s, LoadSceneMode m) {
      events.push_back({s->name(), s->buildIndex(), m, rm->IsLoadingLevel, rm->CutScenePreLoad});
    };
  }

  // "<package>/scenes/<name>.scene" with one root named after the scene.
  void PackageScene(const std::string& name) {
    std::filesystem::create_directories(root / "package" / "scenes");
    // The root's name tells the tests which file was used: "root_map01" is the package's map01,
    // while a patched bundle brings a root of another name. The temporary stream closes at the end
    // of the statement, so the file is complete before a load starts.
    std::ofstream(root / "package" / "scenes" / (name + ".scene"))
        << R"({"roots": [{"name": "root_)" << name << R"("}]})";
  }

  // A bundle with one scene, in the patch folder the fake patch store names.
  void PatchedSceneBundle(const std::string& file, const std::string& scenePath, const std::string& rootName) {
    engine::BundleWriter w(file);
    w.AddScene(scenePath, R"({"roots": [{"name": ")" + rootName + R"("}]})");
    // The file name serves both as the bundle's own name and as its path below the patch folder.
    auto path = root / "app" / "versiondata" / "1.0.0.9" / file;
    std::filesystem::create_directories(path.parent_path());
    std::string error;
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_TRUE(w.WriteFile(path.string(), error)) << error;
  }

  // Both flags are needed. IsLoadLevel falls as soon as the scene operation begins, and
  // IsLoadingLevel stays set until the target scene has arrived, so testing the first alone would
  // return too early. Returns false if maxFrames pass first.
  bool LevelLoaded(int maxFrames = 10) {
    return player->StepUntil([this] { return !rm->IsLoadLevel && !rm->IsLoadingLevel; }, maxFrames);
  }
  std::string ActiveScene() const {
    engine::Scene* s = SceneManager::GetActiveScene();
    return s ? s->name() : "<none>";
  }

  std::vector<SceneEvent> events;
};

}  // namespace

TEST_F(ResourceScenesTest, LoadLevelIgnoresTheCurrentPathUnlessForcedAndEveryRequestWhilePending) {
  // Neither an empty path nor one without an extension may leave a pending request, and force does
  // not change that.
  for (const char* bad : {"", "scene/map01"}) {
    rm->LoadLevel(bad, true);
    EXPECT_FALSE(rm->IsLoadLevel) << bad;
  }
  // The flags and the path are set inside the call, before a frame is stepped.
  rm->LoadLevel("scene/map01.scene");
  EXPECT_TRUE(rm->IsLoadLevel);
  EXPECT_TRUE(rm->IsLoadingLevel);
  EXPECT_EQ(rm->LoadLevelPath, "scene/map01.scene");
  rm->LoadLevel("scene/map02.scene", true);  // pending: ignored even when forced
  EXPECT_EQ(rm->LoadLevelPath, "scene/map01.scene");
  ASSERT_TRUE(LevelLoaded());
  EXPECT_EQ(ActiveScene(), "map01");

  rm->LoadLevel("scene/map01.scene");
  EXPECT_FALSE(rm->IsLoadLevel);  // the current level
  // Force turns the same path, refused just above, into a real reload.
  rm->LoadLevel("scene/map01.scene", true);
  EXPECT_TRUE(rm->IsLoadLevel);
  ASSERT_TRUE(LevelLoaded());
  EXPECT_EQ(ActiveScene(), "map01");
}

TEST_F(ResourceScenesTest, ALevelLoadWaitsForTheQueueThenReleasesAndPassesThroughTheEmptyScene) {
  Single("Config/Keep.txt", "keep");
  Single("Config/Drop.txt", "drop");
  CallLog log;
  // The two loads differ in the bool before the context: the entry loaded with true is still
  // cached once the level begins, the one loaded with false has been released.
  rm->Load("Config/Keep.txt", LoadCachType::Obj, LoadModelType::None, true, "keep", log.Callback());
  rm->Load("Config/Drop.txt", LoadCachType::Obj, LoadModelType::None, false, "drop", log.Callback());
  ASSERT_TRUE(Settle());
  // The Ref reads as null once its object is destroyed, which is how the test sees that the old
  // scene went away.
  engine::Ref<engine::GameObject> old(engine::GameObject::Create("OldSceneObject"));
  // Twelve requests are two more than one frame takes, so the level load has to wait a second
  // frame.
  for (int i = 0; i < 12; ++i) {
    std::string path = "cfg/f" + std::to_string(i) + ".txt";
    Single(path, "x");
    rm->Load(path, LoadCachType::None, i, log.Callback());
  }
  // Mixed case on purpose: the scene that arrives is "map01".
  rm->LoadLevel("Scene/Map01.scene");
  EXPECT_FLOAT_EQ(rm->GetLoadLevelProcess(), 0);
  Step();  // ten requests load synchronously; the queue is still busy
  // The 2 calls for Keep and Drop plus the first 10 of this batch; the next frame adds the last 2
  // and makes 14.
  EXPECT_EQ(log.calls.size(), 12u);
  EXPECT_TRUE(rm->IsLoadLevel);
  EXPECT_EQ(rm->mAsync, nullptr);
  Step();  // the last two, then the level begins
  EXPECT_EQ(log.calls.size(), 14u);
  EXPECT_FALSE(rm->IsLoadLevel);
  ASSERT_NE(rm->mAsync, nullptr);
  EXPECT_TRUE(rm->IsResInCache("Config/Keep.txt"));
  EXPECT_FALSE(rm->IsResInCache("Config/Drop.txt"));

  ASSERT_TRUE(LevelLoaded());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "empty");
  EXPECT_EQ(events[0].buildIndex, 1);
  EXPECT_TRUE(events[0].loadingLevelAfter);  // the empty scene does not end the level load
  EXPECT_EQ(events[1].name, "map01");        // lower-cased, the text after '/' and before '.'
  EXPECT_EQ(events[1].mode, LoadSceneMode::Single);
  EXPECT_FALSE(events[1].loadingLevelAfter);
  EXPECT_EQ(ActiveScene(), "map01");
  EXPECT_FLOAT_EQ(rm->GetLoadLevelProcess(), 1);
  EXPECT_EQ(old, nullptr);
  EXPECT_NE(engine::GameObject::Find("root_map01"), nullptr);
  // The manager outlived two Single loads, "empty" and "map01".
  EXPECT_EQ(ResourceManager::Instance.get(), rm);
}

TEST_F(ResourceScenesTest, ALevelLoadEndsACutscenePreloadButTheEmptySceneDoesNot) {
  rm->CutScenePreLoad = true;
  rm->LoadLevel("scene/map02.scene");
  ASSERT_TRUE(LevelLoaded());
  ASSERT_EQ(events.size(), 2u);
  // The first event is the "empty" scene, which must leave the flag alone; the second is map02,
  // which clears it.
  EXPECT_TRUE(events[0].cutScenePreLoadAfter);
  EXPECT_FALSE(events[1].cutScenePreLoadAfter);
  EXPECT_FALSE(rm->CutScenePreLoad);
}

TEST_F(ResourceScenesTest, APatchedSceneLoadsFromItsFixBundleWhichClosesAFrameLater) {
  FakeFix fix;
  fix.held = {"scene/map01_fix.bytes"};
  ResourcePorts::SetFixFolders(&fix);
  PatchedSceneBundle("scene/map01_fix.bytes", "scene/map01_fix.scene", "patched_root");
  rm->LoadLevel("scene/map01.scene");
  EXPECT_FLOAT_EQ(rm->GetLoadLevelProcess(), 0);
  // With nothing queued, one frame is enough to ask the patch store, open the bundle and start the
  // scene operation.
  Step();
  // The patched name puts "_fix" before the extension: "scene/map01.scene" is asked for as
  // "scene/map01_fix.scene".
  EXPECT_NE(std::find(fix.asked.begin(), fix.asked.end(), "scene/map01_fix.scene"), fix.asked.end());
  EXPECT_FALSE(rm->isLoadingSceneAssetBundle);
  ASSERT_NE(rm->mAsync, nullptr);
  // The bundle has to stay open while the scene operation still reads from it.
  EXPECT_EQ(engine::Bundle::OpenCount(), 1u);
  ASSERT_TRUE(LevelLoaded());
  EXPECT_EQ(ActiveScene(), "map01_fix");
  // The bundle is closed one frame after the scene arrives, so the count is checked only after
  // this extra step.
  Step();
  EXPECT_EQ(engine::Bundle::OpenCount(), 0u);  // closed, keeping what it loaded
  EXPECT_NE(engine::GameObject::Find("patched_root"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("root_map01"), nullptr);
}

TEST_F(ResourceScenesTest, AMissingFixBundleIsReportedAndThePackageSceneLoads) {
  FakeFix fix;
  fix.held = {"scene/map01_fix.bytes"};  // listed, but the file is not there
  ResourcePorts::SetFixFolders(&fix);
  rm->LoadLevel("scene/map01.scene");
  ASSERT_TRUE(LevelLoaded());
  EXPECT_TRUE(HasError("map01_fix"));
  // The flag has to fall after a failed open as well, not only after a good one.
  EXPECT_FALSE(rm->isLoadingSceneAssetBundle);
  EXPECT_EQ(ActiveScene(), "map01");
}

TEST_F(ResourceScenesTest, ASceneThatIsNowhereIsReportedAndTheLevelLoadStaysOpen) {
  rm->LoadLevel("scene/nowhere.scene");
  // A fixed number of frames, because LevelLoaded would wait for IsLoadingLevel, which stays set
  // here.
  Step(3);
  EXPECT_TRUE(HasError("Scene 'nowhere'"));
  EXPECT_TRUE(rm->IsLoadingLevel);  // only the empty scene came: the loading screen stays
  EXPECT_EQ(ActiveScene(), "empty");
}

TEST_F(ResourceScenesTest, AdditiveLoadsStartAtOnceAndEveryAdditiveLoadCallsTheCallback) {
  int calls = 0;
  rm->LoadSceneAdd("scene/map02", [&] { ++calls; });  // no '.': ignored
  EXPECT_FALSE(rm->LoadLevelAddCallBack);
  // Queued requests do not hold an additive load back.
  Single("Config/A.txt", "a");
  // This request is still queued when the additive load starts. A level load would wait for it.
  rm->Load("Config/A.txt", LoadCachType::None, "a", AsyncLoadCallBack());
  engine::Scene* main = SceneManager::GetActiveScene();
  rm->LoadSceneAdd("Scene/Map02.scene", [&] { ++calls; });
  // No frame has been stepped yet: the scene operation begins inside LoadSceneAdd.
  ASSERT_NE(rm->mAsync, nullptr);
  ASSERT_TRUE(player->StepUntil([&] { return calls == 1; }, 5));
  // An additive load leaves the active scene as it was.
  EXPECT_EQ(SceneManager::GetActiveScene(), main);
  EXPECT_NE(SceneManager::GetSceneByName("map02"), nullptr);
  // Any later additive load calls the same function again; a level load does not.
  SceneManager::LoadScene("map03", LoadSceneMode::Additive);
  Step();
  EXPECT_EQ(calls, 2);
  rm->LoadLevel("scene/map01.scene");
  ASSERT_TRUE(LevelLoaded());
  EXPECT_EQ(calls, 2);
  ASSERT_FALSE(events.empty());
  // The first event is map02 itself: an additive load does not pass through the "empty" scene.
  EXPECT_EQ(events[0].mode, LoadSceneMode::Additive);
}

TEST_F(ResourceScenesTest, AnAdditiveLoadTakesThePatchedSceneAdditively) {
  FakeFix fix;
  fix.held = {"scene/map02_fix.bytes"};
  ResourcePorts::SetFixFolders(&fix);
  PatchedSceneBundle("scene/map02_fix.bytes", "scene/map02_fix.scene", "patched_map02");
  engine::Scene* main = SceneManager::GetActiveScene();
  bool called = false;
  rm->LoadSceneAdd("scene/map02.scene", [&] { called = true; });
  ASSERT_TRUE(player->StepUntil([&] { return called; }, 5));
  EXPECT_EQ(SceneManager::GetActiveScene(), main);
  EXPECT_NE(SceneManager::GetSceneByName("map02_fix"), nullptr);
  // The patched scene replaces the package's scene; the two are not both loaded.
  EXPECT_EQ(SceneManager::GetSceneByName("map02"), nullptr);
}

TEST_F(ResourceScenesTest, AFailingAdditiveCallbackIsReported) {
  rm->LoadSceneAdd("scene/map02.scene", [] { throw std::runtime_error("script broke"); });
  Step(3);
  EXPECT_TRUE(HasError("script broke"));
  // The exception ends up in the log, and the scene it was thrown for stays loaded.
  EXPECT_NE(SceneManager::GetSceneByName("map02"), nullptr);
}

// ---- package preload ----

namespace {

// Three tab-separated columns with the last cell left empty. The paths are in lower case although
// WritePackage passes mixed-case names.
constexpr const char* kIndexText =
    "ID\tPath\tAssetBundlePath\r\n"
    "1\tconfig/resource.txt\t\r\n"
    "2\tconfig/uipanel.txt\t\r\n"
    "3\tguiresource/uiatlas/empty.prefab\t\r\n";

}  // namespace

class ResourceScenesTestPreload : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    ResourcePorts::SetPanelTable(&panels);
  }
  // The flags leave out one table each. The atlas is written in any case, so a preload that
  // wrongly went on past a bad table could reach its callback and be noticed.
  void WritePackage(bool index = true, bool panel = true) {
    if (index) Single("Config/Resource.txt", kIndexText);
    if (panel) Single("Config/UIPanel.txt", "Name\tDependentList\r\nUIMain\tui/main.prefab\r\n");
    Single("GUIResource/UIAtlas/empty.prefab", R"({"name": "empty"})");
  }
  FakePanels panels;
};

TEST_F(ResourceScenesTestPreload, ThePreloadBuildsTheIndexAndThePanelTableThenLoadsTheEmptyAtlas) {
  WritePackage();
  int calls = 0;
  rm->PreLoadInPakckage([&] { ++calls; });
  // No frame has been stepped: the index and the panel table are ready when the call returns.
  ASSERT_NE(ResourceConfig::Instance, nullptr);
  EXPECT_NE(ResourceConfig::Instance->FindTab("config/uipanel.txt"), nullptr);
  ASSERT_EQ(panels.tables.size(), 1u);
  EXPECT_EQ(panels.tables[0], "Name\tDependentList\r\nUIMain\tui/main.prefab\r\n");
  EXPECT_EQ(calls, 0);  // the atlas loads in a later frame
  ASSERT_TRUE(player->StepUntil([&] { return calls == 1; }, 10));
  EXPECT_TRUE(rm->IsResInCache(ConstDefine::ResourcePaht::UIEmptyAtlas));
  EXPECT_EQ(rm->cacheBundleList.count("guiresource/uiatlas/empty.prefab"), 1u);

  // Again, as after a patch: a new index from the listed file, the cached atlas calls at once.
  std::shared_ptr<ResourceConfig> first = ResourceConfig::Instance;
  CorePorts::ResourcePreload().PreLoadInPakckage();  // the core's reload, without a callback
  // The variable first still owns the old index, so the new one cannot get the same address and
  // compare equal by chance.
  EXPECT_NE(ResourceConfig::Instance, first);
  rm->PreLoadInPakckage([&] { ++calls; });
  // The reload above had no callback, so the count goes from 1 to 2 through this call alone,
  // without a frame.
  EXPECT_EQ(calls, 2);
  // One table for each of the three preloads.
  EXPECT_EQ(panels.tables.size(), 3u);
}

TEST_F(ResourceScenesTestPreload, AMissingOrBrokenTableStopsThePreloadWithoutTheCallback) {
  // The panelTables count is 0 even where the panel file exists: the index is read first, and its
  // failure stops the preload before the panel table.
  struct Case {
    const char* name;
    bool index, panel, indexNotText;
    const char* error;
    std::size_t panelTables;
  };
  const Case cases[] = {
      {"no index", false, true, false, "Config/Resource.txt did not load", 0},
      {"no panel table", true, false, false, "Config/UIPanel.txt did not load", 0},
      {"index not text", false, true, true, "Config/Resource.txt is not a text asset", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(root / "package");
    // The index is shared static state, so one left by an earlier case would still be there for
    // the next.
    ResourceConfig::Instance.reset();
    errors.clear();
    panels.tables.clear();
    WritePackage(c.index, c.panel);
    if (c.indexNotText) {
      // Puts an image into the very file that "Config/Resource.txt" maps to, so the bundle opens
      // but its asset has the wrong type.
      Write(engine::BundleWriter("config/resource.bytes").AddAsset("Config/Resource.png", restest::TinyPng()),
            "config/resource.bytes");
    }
    bool called = false;
    rm->PreLoadInPakckage([&] { called = true; });
    // Several frames, so that a callback coming late would still be caught.
    Step(5);
    EXPECT_FALSE(called);
    EXPECT_TRUE(HasError(c.error));
    EXPECT_EQ(panels.tables.size(), c.panelTables);
  }
}

TEST_F(ResourceScenesTestPreload, ABadIndexCellIsReportedAndTheRowsBeforeItMakeTheIndex) {
  // The id "x" is not a number. It stands in the last row, so the three good rows before it must
  // survive and the preload must still finish.
  Single("Config/Resource.txt", std::string(kIndexText) + "x\tconfig/late.txt\t\r\n");
  // A panel table with a header and no rows does not stop the preload.
  Single("Config/UIPanel.txt", "Name\r\n");
  Single("GUIResource/UIAtlas/empty.prefab", R"({"name": "empty"})");
  bool called = false;
  rm->PreLoadInPakckage([&] { called = true; });
  ASSERT_TRUE(player->StepUntil([&] { return called; }, 10));
  EXPECT_TRUE(HasError("Config/Resource.txt"));
  EXPECT_NE(ResourceConfig::Instance->FindTab("config/uipanel.txt"), nullptr);
  EXPECT_EQ(ResourceConfig::Instance->FindTab("config/late.txt"), nullptr);
}

// ---- folder listings ----

TEST_F(ResourceScenesTestResource, FolderListingsGiveTheStoredPathsUnderALowerCasePrefix) {
  // The query "uLua/Lua" is put in lower case but the stored paths are compared as they stand. So
  // "uLua/Lua/Upper.lua.bytes" is left out although it matches the query as typed. The last row
  // has a fitting path too and is left out for its id.
  Index({"11000001\tulua/lua/main.lua.bytes\t", "11000002\tulua/lua/luasupport/util.lua.bytes\t",
         "11000003\tuLua/Lua/Upper.lua.bytes\t", "11000004\tulua/mulityconfig/cfg.lua.bytes\t",
         "5\tulua/lua/notlisted.lua.bytes\t"});
  const std::vector<std::string> scripts = {"ulua/lua/main.lua.bytes", "ulua/lua/luasupport/util.lua.bytes"};
  EXPECT_EQ(rm->GetFolderAllFiles("uLua/Lua"), scripts);
  EXPECT_EQ(CorePorts::FolderList().GetFolderAllFiles("uLua/Lua"), scripts);  // the script loader's view
  // An empty folder name gives an empty list, not the whole index.
  EXPECT_TRUE(rm->GetFolderAllFiles("").empty());
  EXPECT_TRUE(rm->GetFolderAllFiles("nothing/here").empty());

  // The array form cuts a leading "ulua/lua/" from each path, whatever folder was asked for:
  // "ulua/lua/main.lua.bytes" becomes "main.lua.bytes", while the path under "ulua/mulityconfig"
  // stays whole.
  engine::VariantArray cut = rm->GetFolderAllFilesArr("ulua");
  std::vector<std::string> names;
  for (const engine::Variant& v : cut) names.push_back(v.ToString());
  EXPECT_EQ(names, (std::vector<std::string>{"main.lua.bytes", "luasupport/util.lua.bytes",
                                             "ulua/mulityconfig/cfg.lua.bytes"}));
}

TEST_F(ResourceScenesTestResource, FolderListingsKeepTheIndexFileOrder) {
  // Ids out of order in the file, and a later row replacing an earlier one of the same id.
  Index({"11000003\tulua/lua/c.lua.bytes\t", "11000001\tulua/lua/a.lua.bytes\t",
         "11000002\tulua/lua/b.lua.bytes\t", "11000003\tulua/lua/z.lua.bytes\t"});
  // The later row takes the place of the one it replaces, so z comes first. Appending it, or
  // sorting by id, would give a, b, z.
  EXPECT_EQ(rm->GetFolderAllFiles("ulua/lua"),
            (std::vector<std::string>{"ulua/lua/z.lua.bytes", "ulua/lua/a.lua.bytes", "ulua/lua/b.lua.bytes"}));
}

TEST(ResourceScenesTestRegistration, ScriptsReachTheScenePreloadAndWebMembers) {
  // Members are looked up by text, so their spelling is part of what scripts depend on, and
  // renaming one in C++ has to show up here.
  const engine::ClassInfo& rm = ResourceManager::StaticClass();
  for (const char* m : {"PreLoadInPakckage", "LoadSceneAdd", "GetLoadLevelProcess", "GetFolderAllFiles",
                        "GetFolderAllFilesArr", "LoadTextInStreamingAssets", "LoadTextInTemporaryCachePath",
                        "LoadUrlPost", "IsDownLoad"})
    EXPECT_NE(rm.FindMethods(m), nullptr) << m;
  for (const char* m : {"LoadLevel", "LoadUrl"}) {
    // Must be an ASSERT, because the next line dereferences the result.
    ASSERT_NE(rm.FindMethods(m), nullptr) << m;
    EXPECT_EQ(rm.FindMethods(m)->size(), 2u) << m;
  }
  for (const char* f : {"RandomGuid", "IsLoadLevel", "LoadLevelPath", "isLoadingSceneAssetBundle", "urlLoadingCount",
                        "NoCacheBusterHost"})
    EXPECT_NE(rm.FindField(f), nullptr) << f;
}
