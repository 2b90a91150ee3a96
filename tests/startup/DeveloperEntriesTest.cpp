/*
 * Drives three small start-up components against a real engine, with package bundles on disk and
 * recording fakes for the later layers. The fixture writes the tables and scripts into a temporary
 * package, and a test then adds one component to an object and steps frames or clicks recorded GUI
 * buttons. The first component builds everything inside its creation, the second goes button by
 * button and finishes once its parts and the resource manager are ready, and the third waits for
 * an idle resource manager and then calls back. The fakes write into one shared list, so the order
 * across layers can be compared as a whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/ConfigLoader.h"

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "core/LuaManager.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/gui/GuiRecord.h"
#include "engine/input/InputFeed.h"
#include "engine/render/RenderTypes.h"
#include "engine/text/StringUtil.h"
#include "lua/State.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePath.h"
#include "resource/RoleResManager.h"

#include "startup/CmraGameEnter.h"
#include "startup/FirstEnterGame.h"
#include "core/DelayTimeMgr.h"
#include "ui/UISetDefLanguage.h"
#include "ui/UIDialog.h"
#include "startup/LoadingPanel.h"
#include "startup/GameStart.h"
#include "startup/GameEnter.h"
#include "startup/TesterStarter.h"
#include "ui/LanguageManager.h"
#include "ui/UIManager.h"
#include "ui/UIPanelConfig.h"

#include "startup/StartupTestSupport.h"
#include "startup/StartupPorts.h"

namespace fs = std::filesystem;

namespace {

// Every call into the later layers, in one list so that their order shows.
struct Layers : IStartupSettings, IStartupSound, IHeadDisplayManager, IRoleObjsTester, ISceneManagerHost {
  // Shared by all five interfaces, so a call to the sound layer and one to the scene layer keep
  // their relative order.
  std::vector<std::string> calls;
  void InitGame() override { calls.push_back("SystemSetting.InitGame"); }
  void InitPlatformSetting() override { calls.push_back("SystemSetting.InitPlatformSetting"); }
  void Init() override { calls.push_back("SoundManager.Init"); }
  void AddSceneManager(engine::GameObject&, bool simulate) override {
    // The flag goes into the recorded text, which lets a test tell a simulated scene manager from
    // a real one by comparing strings.
    calls.push_back(simulate ? "SceneManager(bSimulate)" : "SceneManager");
  }
  void AddHeadNameManager(engine::GameObject&) override { calls.push_back("HeadNameManager"); }
  void AddRoleObjsTester(engine::GameObject&) override { calls.push_back("RoleObjsTester"); }
};

// Reads a sample file in binary mode, so its bytes reach the bundle unchanged. A file that cannot
// be opened yields an empty string rather than an error.
std::string ReadSample(const std::string& path) {
  std::ifstream in(std::string(MM_SOURCE_DIR) + "/sample/" + path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The index the resource system reads from the package: tab-separated columns and CR LF line ends.
// The third column stays blank, and the paths are lower case although the bundles are written with
// mixed-case names.
constexpr const char* kIndexText =
    "ID\tPath\tAssetBundlePath\r\n"
    "1\tconfig/resource.txt\t\r\n"
    "2\tconfig/uipanel.txt\t\r\n"
    "3\tguiresource/uiatlas/empty.prefab\t\r\n"
    "4\tulua/lua/main.bytes\t\r\n"
    "5\tulua/lua/luasupport/bindingsupport.bytes\t\r\n";

}  // namespace

// A package of real bundle files with the in-package tables and a "Main.lua" that records
// that it ran; the later layers are fakes.
class DeveloperEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name is part of the folder, so two tests of this fixture never share files; what
    // an aborted run left there is removed before use.
    root = fs::temp_directory_path() / ("mm_entries_" + std::string(info->name()) + "_" +
                                        std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    fs::create_directories(root / "package");
    engine::EngineConfig cfg;
    // Data and streaming assets point at the same package folder, while the persistent folder lies
    // beside it, so anything written at run time stays out of the package.
    cfg.profile.dataPath = (root / "package").string();
    cfg.profile.streamingAssetsPath = (root / "package").string();
    cfg.profile.persistentDataPath = (root / "app").string();
    engine = std::make_unique<engine::Engine>(cfg);
    // The player holds on to the engine it steps, which is why it is created second and released
    // first.
    player = std::make_unique<engine::Player>(*engine);
    LogManager::ResetForTests();
    // Starts as true so that the camera tool's entry has to switch it off itself; with false here
    // that expectation would prove nothing.
    ResourceManager::IsInGame = true;
    // The ports take plain pointers to the one fake, which is a member and so outlives the engine
    // that TearDown releases.
    StartupPorts::SetSettings(&layers);
    StartupPorts::SetSound(&layers);
    StartupPorts::SetHeadDisplayManager(&layers);
    StartupPorts::SetRoleObjsTester(&layers);
    StartupPorts::SetSceneManagerHost(&layers);
    // Subscribed before the package is written and before any component exists, so errors logged
    // from the first component onwards are caught.
    engine->logMessageReceived += [this](const std::string& m, const std::string&, engine::LogType t) {
      if (t == engine::LogType::Error || t == engine::LogType::Exception) errors.push_back(m);
    };
    Single("Config/Resource.txt", kIndexText);
    Single("Config/UIPanel.txt", "ID\tName\tPanelRes\tLayer\r\n1\tUITest\tGUIResource/UIPanel/UITest.prefab\t1\r\n");
    Single("GUIResource/UIAtlas/empty.prefab", R"({"name": "empty"})");
    Single("ulua/lua/luasupport/BindingSupport.bytes", ReadSample("ulua/lua/luasupport/BindingSupport.bytes"));
    // Each run of the script's Main adds one, so a test can tell one start from two and not just
    // from none.
    Single("ulua/lua/Main.bytes", "function Main() mainRuns = (mainRuns or 0) + 1 end");
  }
  void TearDown() override {
    // Player before engine, because it refers to it. The static flags go back to false afterwards,
    // since they outlive the engine and would carry over into the next test.
    player.reset();
    engine.reset();
    ResourceManager::IsInGame = false;
    ConfigLoader::bUpdateProgress = false;
    LogManager::ResetForTests();
    fs::remove_all(root);
  }

  void Single(std::string_view path, std::string_view text) {
    startuptest::WriteSingleBundle(root / "package", path, text);
  }
  // Steps a fixed 1/30 s per frame, so the time that passes depends on the number of frames and
  // not on the machine.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) player->Step(1.0 / 30);
  }
  // A left click at a GUI position (top-left origin), taken by the next frame's GUI pass.
  void Click(float x, float yTop) {
    // The input feed counts y from the bottom and the GUI from the top. On a screen 1080 high,
    // yTop 10 becomes 1070.
    engine->inputFeed().MousePos(x, static_cast<float>(engine::Screen::height()) - yTop);
    // Press and release are both queued before the single step, so one frame's GUI pass sees the
    // whole click.
    engine->inputFeed().Mouse(0, true);
    engine->inputFeed().Mouse(0, false);
    Step();
  }
  // Lists the buttons of the last GUI pass as text, for instance "Init@0,0 150x60", in drawing
  // order. Positions are cut to whole pixels so that the strings compare exactly.
  std::vector<std::string> Buttons() const {
    std::vector<std::string> out;
    for (const engine::GuiCommand& c : engine->gui().commands())
      if (c.kind == engine::GuiCommandKind::Button)
        out.push_back(c.text + "@" + std::to_string(static_cast<int>(c.rect.x)) + "," +
                      std::to_string(static_cast<int>(c.rect.y)) + " " + std::to_string(static_cast<int>(c.rect.width)) +
                      "x" + std::to_string(static_cast<int>(c.rect.height)));
    return out;
  }
  bool HasError(std::string_view part) const {
    for (const auto& e : errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
  std::string Lua(const std::string& expr) {
    // Evaluates an expression in the running game's own Lua state, so the Lua client must already
    // exist. An expression without a result gives an empty string.
    lua::Results r = LuaClient::GetMainState().DoString("return " + expr);
    return r.empty() ? std::string() : r[0].ToString();
  }

  fs::path root;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Player> player;
  Layers layers;
  std::vector<std::string> errors;
};

// ---- the camera tool's entry ----

TEST_F(DeveloperEntriesTest, TheCameraToolEntryBuildsEveryLayerAtOnceWithoutTheGame) {
  // The panel manager is put on this object; the next test leaves it out and gets no panel
  // manager.
  engine::GameObject::Create("UIRoot");
  ConfigLoader::bUpdateProgress = true;
  const int collects = engine->app.gcCollectCount;
  engine::GameObject* go = engine::GameObject::Create("CameraTool");
  // No frame is stepped in this test, so whatever is found below was done inside this one call.
  go->AddComponent<CmraGameEnter>();

  // Everything within its creation.
  EXPECT_FALSE(ResourceManager::IsInGame);
  EXPECT_EQ(layers.calls,
            (std::vector<std::string>{"SystemSetting.InitGame", "SceneManager(bSimulate)", "SoundManager.Init",
                                      "SystemSetting.InitPlatformSetting", "HeadNameManager"}));
  // The role resource scheduler is real: one on the entry's object, the instance.
  ASSERT_NE(go->GetComponent<RoleResManager>(), nullptr);
  EXPECT_EQ(RoleResManager::Instance.get(), go->GetComponent<RoleResManager>());
  EXPECT_EQ(go->scene(), engine->dontDestroyOnLoadScene());
  ASSERT_NE(go->GetComponent<ResourceManager>(), nullptr);
  ASSERT_NE(go->GetComponent<ConfigLoader>(), nullptr);
  EXPECT_FALSE(ConfigLoader::bUpdateProgress);
  EXPECT_TRUE(go->GetComponent<ConfigLoader>()->m_Load.empty());  // parsed at once, nothing queued
  // The in-package preload of ReInit built the index and the panel table.
  ASSERT_NE(ResourceConfig::Instance, nullptr);
  EXPECT_NE(ResourceConfig::Instance->FindTab("config/uipanel.txt"), nullptr);
  ASSERT_NE(UIPanelConfig::Instance, nullptr);
  EXPECT_NE(go->GetComponent<LanguageManager>(), nullptr);
  ASSERT_NE(go->GetComponent<LuaManager>(), nullptr);
  EXPECT_EQ(Lua("mainRuns"), "1");
  ASSERT_NE(UIManager::Instance.get(), nullptr);
  EXPECT_EQ(UIManager::Instance->gameObject()->name(), "UIRoot");
  // Only growth is checked, as the number of collections during creation is not fixed.
  EXPECT_GT(engine->app.gcCollectCount, collects);
}

TEST_F(DeveloperEntriesTest, TheCameraToolEntryWithoutAUiRootHasNoPanelManager) {
  engine::GameObject::Create("CameraTool")->AddComponent<CmraGameEnter>();
  EXPECT_EQ(UIManager::Instance.get(), nullptr);
  // The missing UI root costs only the panel manager; Lua still comes up.
  EXPECT_NE(LuaClient::Instance.get(), nullptr);
}

// ---- the button-driven tester ----

TEST_F(DeveloperEntriesTest, TheTesterBuildsTheLayersFromItsButtonsAndThenSpawnsTheRoleTester) {
  engine::GameObject* go = engine::GameObject::Create("Tester");
  auto* tester = go->AddComponent<TesterStarter>();
  // The GUI record must hold a completed pass before the buttons can be read.
  Step(2);
  EXPECT_EQ(Buttons(), (std::vector<std::string>{"Init@0,0 150x60", "InitConfig@225,0 150x60", "InitLua@450,0 150x60",
                                                 "UnloadUnuse@0,90 150x60", "LogLuaMemory@450,90 150x60"}));
  EXPECT_EQ(go->GetComponent<ResourceManager>(), nullptr);  // nothing happens by itself
  EXPECT_TRUE(layers.calls.empty());

  // Before the Lua host exists the memory button only reports.
  Click(460, 100);
  EXPECT_TRUE(HasError("no Lua host"));

  Click(10, 10);  // "Init"
  EXPECT_TRUE(tester->resourcesInitialised);
  ResourceManager* rm = go->GetComponent<ResourceManager>();
  ASSERT_NE(rm, nullptr);
  // The manager counts as loading a level from "Init" until the start finishes, where the flag is
  // seen to be false again.
  EXPECT_TRUE(rm->IsLoadingLevel);
  EXPECT_NE(go->GetComponent<LanguageManager>(), nullptr);
  ASSERT_TRUE(player->StepUntil([&] { return !layers.calls.empty(); }, 20));
  EXPECT_EQ(layers.calls, (std::vector<std::string>{"SceneManager"}));  // the preload's continuation
  // A pressed "Init" is no longer drawn, so "InitConfig" becomes the first button.
  EXPECT_EQ(Buttons().front(), "InitConfig@225,0 150x60");

  Click(235, 10);  // "InitConfig"
  EXPECT_TRUE(tester->tablesBuilt);
  EXPECT_NE(go->GetComponent<ConfigLoader>(), nullptr);
  Step(5);
  EXPECT_FALSE(tester->startFinished);  // Lua has not started yet

  Click(460, 10);  // "InitLua"
  EXPECT_TRUE(tester->luaStarted);
  EXPECT_NE(go->GetComponent<LuaManager>(), nullptr);
  EXPECT_NE(go->GetComponent<UIManager>(), nullptr);
  EXPECT_EQ(Lua("mainRuns"), "1");
  ASSERT_TRUE(player->StepUntil([&] { return tester->startFinished; }, 60));
  EXPECT_FALSE(rm->IsLoadingLevel);
  // The scene manager is requested twice: once when the preload ends and once more in the finish,
  // after the role tester.
  EXPECT_EQ(layers.calls, (std::vector<std::string>{"SceneManager", "RoleObjsTester", "SceneManager"}));
  Step(3);
  EXPECT_EQ(layers.calls.size(), 3u);  // the finish runs once
  EXPECT_EQ(Buttons(), (std::vector<std::string>{"UnloadUnuse@0,90 150x60", "LogLuaMemory@450,90 150x60"}));

  // The counter runs on across calls, so the test compares it with its value before the click.
  const int unloads = engine::Resources::unloadUnusedAssetsCalls();
  Click(10, 100);  // "UnloadUnuse"
  EXPECT_EQ(engine::Resources::unloadUnusedAssetsCalls(), unloads + 1);
}

TEST_F(DeveloperEntriesTest, TheTesterWaitsForAnIdleResourceManager) {
  engine::GameObject* go = engine::GameObject::Create("Tester");
  auto* tester = go->AddComponent<TesterStarter>();
  Step();
  Click(10, 10);
  Click(235, 10);
  ResourceManager* rm = go->GetComponent<ResourceManager>();
  ASSERT_NE(rm, nullptr);
  // A load that never completes within these frames keeps the manager working.
  rm->LoadingCount += 1;
  Click(460, 10);
  Step(10);
  EXPECT_TRUE(tester->luaStarted);
  EXPECT_FALSE(tester->startFinished);
  rm->LoadingCount -= 1;
  // Lowering the count is the only change made, so the finish that follows is due to the manager
  // becoming idle.
  ASSERT_TRUE(player->StepUntil([&] { return tester->startFinished; }, 20));
}

// ---- the old first-run component ----

TEST_F(DeveloperEntriesTest, TheOldFirstRunComponentCallsBackOnceTheResourceManagerIsIdle) {
  engine::GameObject* go = engine::GameObject::Create("Old");
  ResourceManager* rm = go->AddComponent<ResourceManager>();
  // Raised before the component is added, so it finds a busy manager from its first frame on.
  rm->LoadingCount += 1;
  auto* first = go->AddComponent<FirstEnterGame>();
  int calls = 0;
  first->EndCallBack = [&] { ++calls; };
  // The component removes itself, so the test watches it through a Ref and not through the raw
  // pointer, which would dangle.
  engine::Ref<FirstEnterGame> ref(first);
  Step(5);
  EXPECT_EQ(calls, 0);
  EXPECT_NE(ref.get(), nullptr);
  rm->LoadingCount -= 1;
  Step(3);
  // Three frames pass although one call is expected, which would reveal a callback that repeats.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ref.get(), nullptr);

  // Without a callback it only removes itself.
  engine::Ref<FirstEnterGame> plain(go->AddComponent<FirstEnterGame>());
  Step(2);
  EXPECT_EQ(plain.get(), nullptr);
}
