// The packed sample package read by the real resource manager and Lua host: every row the
// start-up needs has its bundle, every table parses, and the scripts' "Main" runs clean.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "app/FirstScene.h"
#include "core/ConfigBase.h"
#include "core/ConfigLoader.h"
#include "core/ConfigTableFactory.h"
#include "core/ConstConfig.h"
#include "core/GenericConfig.h"
#include "core/LuaManager.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/text/StringUtil.h"
#include "engine/core/Player.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceManager.h"
#include "roles/BaseObject.h"
#include "roles/BaseObjectTab.h"
#include "roles/ModelObject.h"
#include "roles/RoleModelConfig.h"
#include "engine/render/Renderer.h"
#include "roles/RolesPending.h"
#include "resource/RoleResManager.h"
#include "roles/RolesPorts.h"
#include "toolkit/UIAtlas.h"
#include "toolkit/UILabel.h"
#include "ui/UIPanelConfig.h"

namespace fs = std::filesystem;

namespace {

// Opens the built sample package with the game's own resource manager and checks that its contents
// fit together. The fixture preloads the package through stepped frames and gathers logged errors,
// and the tests then follow references: from index rows to bundles, from panel names to templates,
// from role tables to meshes, clips and bones. Loads through LoadNow answer at once, while
// preloads and role loads need the player to step until they report back. The package is a product
// of the build and has to exist before these tests run; the data folder is made anew for each
// test.
const fs::path kPackage = fs::path(MM_BINARY_DIR) / "package";

class SamplePackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data = fs::temp_directory_path() /
           ("mm_sample_pkg_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
           std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    engine::EngineConfig cfg;
    ConfigureFolders(cfg.profile, kPackage.string(), data.string());
    engine = std::make_unique<engine::Engine>(cfg);
    player = std::make_unique<engine::Player>(*engine);
    // Subscribed before the resource manager is created, so errors logged during the preload are
    // caught as well. Warnings and plain log lines are not kept.
    engine->logMessageReceived += [this](const std::string& m, const std::string&, engine::LogType t) {
      if (t == engine::LogType::Error || t == engine::LogType::Exception) errors.push_back(m);
    };
    rm = engine::GameObject::Create("GameEnter")->AddComponent<ResourceManager>();
    // Sits on the same GameEnter object as the resource manager; the Lua test later finds that
    // object by name to add its host.
    roles = RoleResManager::AddTo(*rm->gameObject());
    bool preloaded = false;
    // The return value tells that the preload could start, and the callback tells that it ended.
    // Both are checked, since a preload that starts may still not finish within the limit.
    ASSERT_TRUE(rm->PreLoadInPakckage([&] { preloaded = true; }));
    ASSERT_TRUE(player->StepUntil([&] { return preloaded; }, 60));
  }
  void TearDown() override {
    // The player was built on the engine and goes first. The raw pointers rm and roles refer to
    // components of that engine and must not be used after this.
    player.reset();
    engine.reset();
    fs::remove_all(data);
  }
  std::string Text(const std::string& path) {
    // The cast gives null both for a failed load and for an asset of another type, so callers see
    // an empty string in either case and treat it as absent.
    auto* text = dynamic_cast<engine::TextAsset*>(rm->LoadNow(path));
    return text ? std::string(text->text()) : std::string();
  }
  std::string Errors() const {
    std::string all;
    for (const auto& e : errors) all += e + "\n";
    return all;
  }

  // The references the roles hold on a path.
  int32_t Held(const std::string& path) const {
    // Looks the path up without inserting it. A path with no entry counts as 0 references, the
    // same as an entry whose count has dropped to 0.
    auto it = roles->ResCount.find(path);
    return it == roles->ResCount.end() ? 0 : it->second;
  }

  fs::path data;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Player> player;
  ResourceManager* rm = nullptr;
  RoleResManager* roles = nullptr;
  std::vector<std::string> errors;
};

TEST_F(SamplePackageTest, PreloadFindsTheIndexThePanelsAndTheShadersCleanly) {
  ASSERT_NE(ResourceConfig::Instance, nullptr);
  EXPECT_NE(ResourceConfig::Instance->GetTab("Config/Resource.txt"), nullptr) << "the index lists itself";
  ASSERT_NE(UIPanelConfig::Instance, nullptr);
  EXPECT_NE(rm->shaderCache, nullptr);
  EXPECT_TRUE(errors.empty()) << Errors();
  for (const char* name : {"UILoading", "UIDialog", "UISetDefLanguage", "VerticalMsg", "UIDialogEx", "UIDialogSure",
                           "GetItemPromptEffect", "UIDialogTab", "UICSRoleMicro", "UINetConnect"}) {
    auto it = UIPanelConfig::Instance->nameDic.find(name);
    ASSERT_NE(it, UIPanelConfig::Instance->nameDic.end()) << name;
    // Goes through the table row instead of a fixed path, so a panel whose row names a template
    // that was not packed fails here.
    EXPECT_NE(rm->LoadNow(it->second->PanelRes), nullptr) << name << " has no template " << it->second->PanelRes;
  }
  EXPECT_NE(rm->LoadNow("GUIResource/UITexture/Loading/loading_base.png"), nullptr);
}

TEST_F(SamplePackageTest, EveryIndexedAssetIsPacked) {
  // The index may list nothing that is not in the package: the immediate load refuses
  // unlisted paths, and a listed path without its bundle would fail at run time.
  for (const auto& [id, row] : ResourceConfig::Instance->GetAllTabs()) {
    // Both ends of the range belong to it: 11000000 and 11999999 are checked, rows outside are
    // skipped.
    if (id < 11000000 || id > 11999999) continue;  // only these rows keep their path
    // What the mini client's packages bring is listed for the installations that have it.
    if (row->Path == "ulua/lua/samplemini.bytes" || row->Path == "ulua/lua/sampleminiroles.bytes") {
      EXPECT_FALSE(fs::exists(kPackage / row->Path)) << row->Path << " is left out of the package";
      continue;
    }
    EXPECT_NE(rm->LoadNow(row->Path), nullptr) << row->Path;
  }
  // The loop above walks the rows that exist and would not notice one that was dropped from the
  // index. Naming these paths outright closes that gap.
  for (const char* path : {"Config/UIPanel.txt", "Config/map.txt", "Config/LoadingTips.txt", "Config/ConstConfig.txt",
                           "Config/title.txt", "Config/transform.txt", "Config/minerals_point.txt",
                           "GUIResource/UIAtlas/empty.prefab", "GUIResource/UIFont/simhei.ttf"})
    EXPECT_NE(rm->LoadNow(path), nullptr) << path;
}

TEST_F(SamplePackageTest, StartUpPreloadFindsEveryAssetAndKeepsTheSharedBundlesOpen) {
  rm->PreLoadRes();
  // PreLoadRes has no callback here, so frames are stepped until the manager has no work left.
  ASSERT_TRUE(player->StepUntil([&] { return !rm->IsWorking(); }, 120));
  EXPECT_TRUE(errors.empty()) << Errors();
  struct Kept {
    const char* path;
    const engine::ClassInfo* component;  // what the template carries, null for none asked
  };
  const Kept kept[] = {
      {"GUIResource/UIAtlas/empty.prefab", nullptr},
      {"GUIResource/UIAtlas/expression.prefab", &toolkit::UIAtlas::StaticClass()},
      {"GUIResource/UIAtlas/UIOverseas/UIOverseas.prefab", &toolkit::UIAtlas::StaticClass()},
      {"GUIResource/UIPrefab/singleLabel.prefab", &toolkit::UILabel::StaticClass()},
      {"GUIResource/UIPrefab/doubleLabel.prefab", &toolkit::UILabel::StaticClass()},
      {"GUIResource/UIPrefab/ExpLabel.prefab", &toolkit::UILabel::StaticClass()},
      {"Prefab/Effect/effect_gongneng/zuoqi_shangxia.prefab", nullptr},
  };
  for (const Kept& k : kept) {
    // Read from the cache and not with LoadNow, which could load the asset afresh and hide that
    // the preload had missed it.
    auto* go = dynamic_cast<engine::GameObject*>(rm->LoadFromCache(k.path));
    ASSERT_NE(go, nullptr) << k.path << " is not a cached template";
    if (k.component) {
      EXPECT_NE(go->GetComponentInChildren(*k.component, true), nullptr) << k.path;
    }
    // The list holds lower-case paths, so "GUIResource/UIAtlas/empty.prefab" is looked up as
    // "guiresource/uiatlas/empty.prefab". Being on it keeps the template from being released.
    EXPECT_TRUE(rm->unReleaseResList.count(engine::ToLowerInvariant(k.path))) << k.path;
  }
  for (const char* font : {"GUIResource/UIFont/simhei.ttf", "GUIResource/UIFont/HYA0GJM_0.TTF",
                           "GUIResource/UIFont/hurt.ttf"})
    EXPECT_TRUE(rm->IsResInCache(font)) << font;

  // The tables and the mulityconfig scripts sit in the two kept bundles, and the loaders still
  // find them through the index there, leaving the bundles open.
  struct Shared {
    const char* bundle;
    const char* member;
  };
  for (const Shared& s : {Shared{"surface/config.bytes", "Config/UIPanel.txt"},
                          Shared{"surface/config.bytes", "Config/Language_En.txt"},
                          Shared{"ulua/mulityconfig.bytes", "ulua/mulityconfig/SampleSettings.bytes"}}) {
    auto it = rm->cacheBundleList.find(s.bundle);
    ASSERT_NE(it, rm->cacheBundleList.end()) << s.bundle;
    EXPECT_TRUE(it->second.IsPreload) << s.bundle;
    // The address is remembered so that it can be compared once a member has been read from the
    // bundle.
    engine::Bundle* kept = it->second.AB.get();
    ASSERT_NE(kept, nullptr) << s.bundle;
    EXPECT_FALSE(Text(s.member).empty()) << s.member;
    // Looked up anew because the load in between may have changed the map. A different address
    // would mean the bundle was closed and opened again, and at() throws if the entry has gone.
    EXPECT_EQ(rm->cacheBundleList.at(s.bundle).AB.get(), kept) << s.bundle << " was reopened";
  }
  EXPECT_TRUE(errors.empty()) << Errors();
}

TEST_F(SamplePackageTest, LanguageTablesHoldTheStartUpKeys) {
  for (const char* language : {"En", "Chinese", "Ru"}) {
    std::shared_ptr<GenericConfig> table = GenericConfig::New("LanguageCheck");
    const std::string text = Text(std::string("Config/Language_") + language + ".txt");
    // Stops before parsing, because Text gives the same empty string for a missing table and for
    // an empty one.
    ASSERT_FALSE(text.empty()) << language;
    table->LoadConfig(text);
    std::set<std::string> keys;
    for (const auto& [id, row] : table->GetAllTab()) {
      auto tab = std::dynamic_pointer_cast<GenericTab>(row);
      EXPECT_FALSE(tab->Cell("Text").empty()) << language << " " << tab->Cell("Key");
      // Keys go into a set, so the order of the rows does not matter and the row ids need not
      // agree between languages.
      keys.insert(tab->Cell("Key"));
    }
    for (const char* key : {"tmp_key_112_autoFix_6", "tmp_key_112_autoFix_7", "ok", "cancel", "quitgame",
                            "startup_fatal_config", "GameStarting", "CurGameVersion", "Asia_C_4"})
      EXPECT_TRUE(keys.count(key)) << language << " lacks " << key;
  }
}

TEST_F(SamplePackageTest, StartUpTablesParseWithoutErrors) {
  for (const ConfigLoadStep& step : ConfigLoader::TableSteps()) {
    // A step with an empty file name has no table to read, so there is nothing to parse for it.
    if (step.file[0] == '\0') continue;
    const std::string text = Text(step.file);
    if (text.empty()) continue;  // left out of the sample: the loader keeps that table empty
    // The class name listed in the step selects the table type, so this also checks that the
    // factory knows the name of each table that was packed.
    std::shared_ptr<ConfigBase> table = ConfigTableFactory::MakeTable(step.className);
    ASSERT_NE(table, nullptr);
    EXPECT_NO_THROW(table->LoadConfig(text)) << step.file;
    // Parsing without an exception is not enough: a table that yields no rows from a non-empty
    // file fails too.
    EXPECT_FALSE(table->GetAllTab().empty()) << step.file;
  }
  auto constants = NewConfigInstance<ConstConfig>();
  // Loaded apart from the steps above, through its own Load. Values come back as text, hence "30"
  // in quotes.
  constants->Load(Text("Config/ConstConfig.txt"));
  EXPECT_EQ(constants->GetValue("SoundMaxDist"), "30");
}

TEST_F(SamplePackageTest, LocalConfigurationNamesTheWebConfigurationAndAFourPartVersion) {
  std::ifstream in(kPackage / "GameConfig.txt");
  // The parser throws on a missing or malformed file, which fails the test at this line.
  nlohmann::json config = nlohmann::json::parse(in);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // port after the colon is left open.
  EXPECT_EQ(config["webGameConfig"].get<std::string>().rfind("http://127.0.0.1:", 0), 0u);
  const std::string version = config["version"];
  // Three dots separate four parts, as in 1.0.0.2. The dots are counted; whether the parts are
  // numbers is not checked here.
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 3) << version;
}

TEST_F(SamplePackageTest, MainRunsCleanInTheRealHost) {
  LuaManager* host = engine::GameObject::Find("GameEnter")->AddComponent<LuaManager>();
  // Adding the component is enough to run "Main", with no frame stepped in between, and it must
  // have run exactly once.
  EXPECT_EQ(host->mainCalls(), 1);
  EXPECT_TRUE(errors.empty()) << Errors();
  // Two values come back in the order of the return statement: a setting from a config script, and
  // the type of a panel function, which shows that the scripts were loaded and not merely found.
  lua::Results r = host->luaState->DoString("return SampleSettings.worldName, type(VerticalMsgPanel.OnOpen)");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].ToString(), "Greenvale");
  EXPECT_EQ(r[1].ToString(), "function");
}

TEST_F(SamplePackageTest, TheDemoRoleLoadsFromItsBundleAndGivesEveryPathBackOnce) {
  auto* role = engine::GameObject::Create("demo_role")->AddComponent<BaseObject>();
  role->LoadSurface("role/demo/demo_role.txt");
  // The load spreads over frames and ends with the Finish state; on a timeout the collected errors
  // are printed, since they usually name the asset that failed.
  ASSERT_TRUE(player->StepUntil([&] { return role->IsLoading == BaseObject::LoadingType::Finish; }, 120)) << Errors();
  EXPECT_EQ(role->GetAllModel().size(), 2u);
  EXPECT_TRUE(role->HasAnim("normalstand"));
  EXPECT_TRUE(role->IsPlaying("normalstand"));
  ASSERT_NE(role->FindBone("chest"), role->BoneRootTransform.get());
  EXPECT_TRUE(role->AudioClips.count("awake"));
  const std::vector<std::string> paths = {"role/demo/demo_bone.prefab", "role/demo/normalstand.clip",
                                          "role/demo/relax.clip", "role/demo/awake.wav"};
  // Exactly 1, so a path taken twice during the load shows up here, before the release below could
  // hide it.
  for (const std::string& p : paths) EXPECT_EQ(Held(p), 1) << p;
  role->DestroyRes();
  // After DestroyRes the count is back to 0. A path left at 1 would mean that the role kept a
  // reference it no longer needs.
  for (const std::string& p : paths) EXPECT_EQ(Held(p), 0) << p;
  EXPECT_EQ(Errors(), "");
}

}  // namespace

namespace {

// Every bone name under `t`.
void CollectBones(engine::Transform* t, std::set<std::string>& out) {
  // Adds the object itself before its children, so the root's own name counts as a bone too. Names
  // that occur twice merge into one entry, and t must not be null.
  out.insert(t->gameObject()->name());
  for (engine::Transform* c : t->children()) CollectBones(c, out);
}

}  // namespace

TEST_F(SamplePackageTest, TheRoleKindsReadCleanlyAndNameOnlyPackedAssetsAndKnownBones) {
  // The skeleton is read once as a template and serves as the list of known bones for all three
  // kinds.
  auto* skeleton = dynamic_cast<engine::GameObject*>(rm->LoadNow("role/kinds/role_bone.prefab"));
  ASSERT_NE(skeleton, nullptr);
  std::set<std::string> bones;
  CollectBones(skeleton->transform(), bones);
  RoleModelConfig& cache = RoleModelConfig::Instance();
  int parts = 0;
  for (const char* kind : {"role/kinds/player.txt", "role/kinds/monster.txt", "role/kinds/npc.txt"}) {
    std::shared_ptr<BaseObjectTab> role;
    // The answer comes through a callback, so role stays null until the table has been read. If it
    // is never delivered, the wait below runs into its limit and fails.
    cache.LoadRoleTab(kind, 0, [&](std::shared_ptr<BaseObjectTab> t, int32_t) { role = t; });
    ASSERT_TRUE(player->StepUntil([&] { return role != nullptr; }, 60)) << kind << Errors();
    EXPECT_NE(rm->LoadNow(*role->BonePath), nullptr) << *role->BonePath;
    for (const std::string& clip : *role->AnimResPathList) EXPECT_NE(rm->LoadNow(clip), nullptr) << clip;
    for (const std::string& path : *role->ModelConfigPathList) {
      std::shared_ptr<ModelObjectTab> tab;
      // Kept apart from tab because a failed read may answer with null. Waiting on tab alone would
      // then run to the limit instead of failing at the null check with the path and the errors.
      bool answered = false;
      cache.LoadModelTab(path, 0, [&](std::shared_ptr<ModelObjectTab> t, int32_t) {
        tab = t;
        answered = true;
      });
      ASSERT_TRUE(player->StepUntil([&] { return answered; }, 60)) << path;
      ASSERT_NE(tab, nullptr) << path << Errors();
      ++parts;
      // Gathers the single paths and the lists into one vector so that they share one check. A
      // part need not use every slot, so empty ones are skipped below.
      std::vector<std::string> named = {tab->M2B, tab->LowM2B, tab->MeshResPath, tab->MeshLowResPath, tab->MatResPath,
                                        tab->AnimBone};
      // These lists are held by pointer and may be absent, so they are tested before they are
      // read.
      if (tab->TexResPathList) named.insert(named.end(), tab->TexResPathList->begin(), tab->TexResPathList->end());
      if (tab->AnimResPathList) named.insert(named.end(), tab->AnimResPathList->begin(), tab->AnimResPathList->end());
      for (const std::string& p : named) {
        if (p.empty()) continue;
        EXPECT_NE(rm->LoadNow(p), nullptr) << path << " names " << p;
      }
      // An empty hang point means that the part names no bone to hang on. A filled one must match
      // a name in the skeleton exactly, including its case.
      if (!tab->HangPoint.empty()) {
        EXPECT_TRUE(bones.count(tab->HangPoint)) << path << " hangs on " << tab->HangPoint;
      }
      // Bone lists matter for skinned parts. Both the normal and the Low list are read, since a
      // bone missing from just one of them would go unnoticed until that one is used.
      if (tab->Skine)
        for (const std::string& list : {tab->M2B, tab->LowM2B}) {
          if (list.empty()) continue;
          for (const std::string& bone : ReadBoneList(Text(list))) EXPECT_TRUE(bones.count(bone)) << list << ": " << bone;
        }
    }
  }
  // Six parts over the three kinds. Without this count, a kind whose part list came out empty
  // would pass the loop unchecked.
  EXPECT_EQ(parts, 6);
  EXPECT_EQ(Errors(), "");
}

TEST_F(SamplePackageTest, ThePlayerKindLoadsWithEveryPartBound) {
  auto* role = engine::GameObject::Create("player")->AddComponent<BaseObject>();
  role->LoadSurface("role/kinds/player.txt");
  ASSERT_TRUE(player->StepUntil([&] { return role->IsLoading == BaseObject::LoadingType::Finish; }, 120)) << Errors();
  // One skinned part and two plain ones make up the three parts of the player.
  EXPECT_EQ(role->AllSkinMeshRender.size(), 1u);
  EXPECT_EQ(role->AllMeshRender.size(), 2u);
  // The renderer is asserted first because the next lines reach through it.
  ASSERT_TRUE(role->AllSkinMeshRender[0]->SkinRender);
  EXPECT_EQ(role->AllSkinMeshRender[0]->SkinRender->bones.size(), 3u);
  // Skin weights refer to bones by index, so the order counts as well as the number: the third of
  // the three must be "head".
  EXPECT_EQ(role->AllSkinMeshRender[0]->SkinRender->bones[2]->gameObject()->name(), "head");
  // Releases the role's assets; the loop below then expects no reference left on the mesh,
  // material, texture and prefab paths it names.
  role->DestroyRes();
  for (const char* p : {"role/kinds/body.mesh", "role/kinds/role.mat", "role/kinds/role.png", "role/kinds/glow.prefab"})
    EXPECT_EQ(Held(p), 0) << p;
  EXPECT_EQ(Errors(), "");
}
