/*
 * Runs the game's start and the loop that follows it against fakes for the scene, map, sound and
 * sleep services. The fixture hands the fakes to StartupPorts; a test then either steps GameStart
 * until it removes itself or creates GameMain directly. Results are read from the progress sampled
 * after each frame, from the call record kept by the fixture scripts, and from the lists the fakes
 * fill. The scripts record nothing until a LuaManager exists, so GameMain tests that compare
 * script calls add one first.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "net/NetWorkManager.h"
#include "engine/core/Application.h"
#include "engine/input/InputFeed.h"
#include "engine/input/KeyCode.h"
#include "startup/GameMain.h"
#include "startup/GameStartTestSupport.h"
#include "startup/StartupPorts.h"

namespace starttest {
namespace {

// One object plays both roles, so a single list shows the order across them. An entry carries the
// owning object's name, plus "+sim" when bSimulate is set; the expected "SceneManager@GameEnter"
// therefore also proves that the flag was false.
struct FakeLayers : IHeadDisplayManager, ISceneManagerHost {
  std::vector<std::string> added;
  void AddSceneManager(engine::GameObject& go, bool bSimulate) override {
    added.push_back("SceneManager@" + go.name() + (bSimulate ? "+sim" : ""));
  }
  void AddHeadNameManager(engine::GameObject& go) override { added.push_back("HeadNameManager@" + go.name()); }
};

struct FakeArea : IAreaMap {
  // Update() dereferences this without a check, so it must be set before the first frame; the
  // fixture's SetUp does that.
  std::vector<std::string>* order = nullptr;
  void Update() override { order->push_back("area"); }
};

struct FakeSound : IStartupSound {
  std::vector<std::string>* order = nullptr;
  int defaults = 0;
  void InitSoundDefault() override { ++defaults; }
  void Update() override { order->push_back("sound"); }
};

struct FakeSleep : IGameSleep {
  int resets = 0;
  std::vector<float> idle;
  std::vector<bool> states;
  bool fail = false;
  void Reset() override { ++resets; }
  void OnUpdate(float time) override {
    // Stored before the throw, so a failing call still counts as one that was made.
    idle.push_back(time);
    if (fail) throw std::runtime_error("dimming failed");
  }
  void SetState(bool state) override { states.push_back(state); }
};

class GameStartTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    StartupPorts::SetHeadDisplayManager(&layers);
    StartupPorts::SetSceneManagerHost(&layers);
    // Both fakes write to the same vector, which makes their interleaving visible and not just
    // their separate counts.
    area.order = sound.order = &order;
    StartupPorts::SetAreaMap(&area);
    StartupPorts::SetSound(&sound);
    StartupPorts::SetSleep(&sleep);
  }
  void TearDown() override {
    StartupTest::TearDown();
  }

  // Adds GameStart and steps until it has removed itself; the progress after each frame.
  std::vector<float> RunStart(int maxFrames = 100) {
    startObject->AddComponent<GameStart>();
    std::vector<float> progress;
    // GameStart::Instance turning false is the sign that the start has ended; maxFrames stops a
    // start that hangs from looping forever.
    for (int i = 0; i < maxFrames && GameStart::Instance; ++i) {
      Step();
      // The value is static, so it can still be read after the frame in which GameStart removed
      // itself. That frame supplies the last sample.
      progress.push_back(GameStart::fLoadProgress);
    }
    EXPECT_FALSE(GameStart::Instance) << "GameStart did not finish";
    return progress;
  }

  FakeLayers layers;
  FakeArea area;
  FakeSound sound;
  FakeSleep sleep;
  std::vector<std::string> order;
};

TEST_F(GameStartTest, ProgressRunsThroughTheBandsAndEndsAtExactlyOne) {
  LoadingPanel* loading = OpenLoading();
  const std::vector<float> p = RunStart();
  // Creating GameStart put the loading screen into its start-up mode.
  EXPECT_EQ(loading->curState, LoadingType::GameInit);
  const int tables = static_cast<int>(ConfigLoader::TableSteps().size()) - 3;  // three are only constructed
  // Fatal on purpose: the checks below index up to p[3].
  ASSERT_GE(p.size(), 4u);
  EXPECT_FLOAT_EQ(p[0], 0.1f);
  // The table state begins at a fifth of its own range: 0.1 + 0.8 x 0.2 = 0.26.
  EXPECT_NEAR(p[1], 0.26f, 1e-6);
  // One frame per queued table, then the frame that sees the queue done, then the Lua start.
  EXPECT_EQ(static_cast<int>(p.size()), 2 + tables + 1 + 1);
  // With the queue done the inner part is 0.2 + 0.8 = 1, so the band ends at 0.1 + 0.8 x 1 = 0.9.
  // The last 0.1 comes with the Lua start.
  EXPECT_EQ(p[p.size() - 2], 0.9f);
  EXPECT_EQ(p.back(), 1.0f);
  for (std::size_t i = 1; i < p.size(); ++i) EXPECT_GE(p[i], p[i - 1]) << "frame " << i;
  // The middle frames follow 0.1 + 0.8 x (0.2 + 0.8 x loaded / total).
  EXPECT_NEAR(p[3], 0.1f + 0.8f * (0.2f + 0.8f * 1 / tables), 1e-6);
}

// Each factory yields a null table, so nothing is queued and the frames that load one table apiece
// drop out. Four remain: 0.1, 0.26, 0.9 and 1.0.
TEST_F(GameStartTest, WithNoQueuedTablesTheTableStateEndsInItsSecondFrame) {
  for (const ConfigLoadStep& step : ConfigLoader::TableSteps())
    ConfigTableFactory::SetTable(step.className, [] { return std::shared_ptr<ConfigBase>(); });
  const std::vector<float> p = RunStart();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0], 0.1f);
  EXPECT_NEAR(p[1], 0.26f, 1e-6);
  EXPECT_EQ(p[2], 0.9f);
  EXPECT_EQ(p[3], 1.0f);
}

TEST_F(GameStartTest, TheEndOpensTheStandingPanelsInOrderBeforeGameMainExists) {
  OpenLoading();
  RunStart();
  // The single string fixes the order. SetDeviceInfo and SetChannelInfo are what creating GameMain
  // sends, so their place after the five Open entries shows that the panels came first.
  EXPECT_EQ(Calls(),
            "Main Login(mmoclient phone|WIFI|Android OS 10 / API-29|4096|ARM64 FP ASIMD AES) Open:VerticalMsg "
            "Open:UIDialogEx Open:UIDialogSure Open:GetItemPromptEffect Open:UIDialogTab SetDeviceInfo(1) "
            "SetChannelInfo(4)");
  EXPECT_EQ(layers.added, (std::vector<std::string>{"SceneManager@GameEnter", "HeadNameManager@GameEnter"}));
  EXPECT_EQ(sound.defaults, 1);
  engine::GameObject* main = engine::GameObject::Find(GameMain::kObjectName);
  ASSERT_NE(main, nullptr);
  EXPECT_NE(main->GetComponent<GameMain>(), nullptr);
  EXPECT_EQ(main->transform()->parent(), nullptr);
  // The start-up object keeps the table loader and the Lua host, not GameStart.
  EXPECT_NE(startObject->GetComponent<ConfigLoader>(), nullptr);
  EXPECT_NE(startObject->GetComponent<LuaManager>(), nullptr);
  EXPECT_EQ(startObject->GetComponent<GameStart>(), nullptr);
  for (const char* name : GameStart::kStandingPanels) EXPECT_TRUE(ui->IsPanelOpen(name)) << name;
}

// The login call and the scene manager do not depend on IsInGame, so both are still expected here.
// Without GameMain nothing initialises the network manager either.
TEST_F(GameStartTest, OutsideTheFullGameNoStandingPanelHeadDisplayOrGameMainAppears) {
  ResourceManager::IsInGame = false;
  OpenLoading();
  RunStart();
  EXPECT_EQ(Calls(), "Main Login(mmoclient phone|WIFI|Android OS 10 / API-29|4096|ARM64 FP ASIMD AES)");
  for (const char* name : GameStart::kStandingPanels) EXPECT_FALSE(ui->IsPanelOpen(name)) << name;
  EXPECT_EQ(engine::GameObject::Find(GameMain::kObjectName), nullptr);
  EXPECT_EQ(layers.added, (std::vector<std::string>{"SceneManager@GameEnter"}));
  EXPECT_FALSE(NetWorkManager::Instance()->IsInit);
}

TEST_F(GameStartTest, TheNetworkKindReachesTheScriptsAsText) {
  // Keeps the repeated runs below from creating a GameMain each time.
  ResourceManager::IsInGame = false;
  const std::pair<engine::NetworkReachability, const char*> cases[] = {
      {engine::NetworkReachability::ReachableViaLocalAreaNetwork, "WIFI"},
      {engine::NetworkReachability::ReachableViaCarrierDataNetwork, "4G/3G"},
      {engine::NetworkReachability::NotReachable, "no"},
  };
  for (const auto& [reach, text] : cases) {
    engine->profile.internetReachability = reach;
    // An empty model leaves the first login field blank, so the search can anchor on "Login(|"
    // followed directly by the network text.
    engine->profile.deviceModel.clear();
    RunStart();
    EXPECT_NE(Calls().find(std::string("Login(|") + text + "|"), std::string::npos) << text << ": " << Calls();
    // GameStart leaves these two components on the start-up object. Removing them lets the next
    // round grow its own Lua host and loader, with a fresh call record.
    engine::Object::DestroyImmediate(startObject->GetComponent<LuaManager>());
    engine::Object::DestroyImmediate(startObject->GetComponent<ConfigLoader>());
  }
}

TEST_F(GameStartTest, AFailingLoginScriptIsReportedAndTheStartStillEnds) {
  // The override is appended after the fixture script, so it replaces the function defined there.
  // No loading screen is opened, so the start also has to finish without one.
  res.texts["ulua/lua/Main.bytes"] =
      ReadFixture("Main.lua") + "\nLoginData.SetLoginSucessResult = function() error('login script broke') end";
  RunStart();
  EXPECT_TRUE(HasError("login script broke"));
  EXPECT_NE(engine::GameObject::Find(GameMain::kObjectName), nullptr);
  EXPECT_EQ(startObject->GetComponents<LuaManager>().size(), 1u);
}

// ---- GameMain --------------------------------------------------------------------------

class GameStartTestGameMain : public GameStartTest {
 protected:
  // Bypasses GameStart, so the record holds no Login or Open entries, just what GameMain itself
  // causes.
  GameMain* MakeMain() {
    auto* go = engine::GameObject::Create(GameMain::kObjectName);
    return go->AddComponent<GameMain>();
  }
};

TEST_F(GameStartTestGameMain, CreationSetsUpTheLoopAndTellsTheScripts) {
  // Must come before MakeMain(): the script calls are made during creation and are skipped when no
  // host exists.
  startObject->AddComponent<LuaManager>();
  MakeMain();
  EXPECT_TRUE(NetWorkManager::Instance()->IsInit);
  EXPECT_EQ(NetWorkManager::Instance()->CurState(), SocketState::None);
  EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 5);
  EXPECT_EQ(engine::QualitySettings::antiAliasing(), 0);
  EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NeverSleep);
  EXPECT_EQ(Calls(), "Main SetDeviceInfo(1) SetChannelInfo(4)");
}

TEST_F(GameStartTestGameMain, WithoutALuaHostTheScriptCallsAreSkipped) {
  MakeMain();
  Step();
  player->Pause(true);
  player->Pause(false);
  EXPECT_EQ(sleep.states, (std::vector<bool>{true, false}));
  EXPECT_EQ(LogManager::ErrorData().size(), 0u);
}

TEST_F(GameStartTestGameMain, EachFrameStepsTheServicesInOrderOnceTheConnectionIsInitialised) {
  MakeMain();
  Step(2);
  EXPECT_EQ(order, (std::vector<std::string>{"area", "sound", "area", "sound"}));
  order.clear();
  // Creation set this to true; clearing it by hand stops both services in the very next frame.
  NetWorkManager::Instance()->IsInit = false;
  Step();
  EXPECT_TRUE(order.empty());
}

TEST_F(GameStartTestGameMain, InputResetsTheIdleTimeAndQuietFramesAddGameTime) {
  MakeMain();
  Step();
  EXPECT_EQ(sleep.resets, 0);
  ASSERT_EQ(sleep.idle.size(), 1u);
  EXPECT_NEAR(sleep.idle[0], 1.0f / 30, 1e-6);
  // A frame with input calls Reset() instead of OnUpdate(), so idle stays at one entry. The frame
  // of the release below counts as quiet again.
  engine->inputFeed().Key(engine::KeyCode::A, true);
  Step();
  EXPECT_EQ(sleep.resets, 1);
  EXPECT_EQ(sleep.idle.size(), 1u);
  engine->inputFeed().Key(engine::KeyCode::A, false);
  Step();
  EXPECT_EQ(sleep.idle.size(), 2u);
}

TEST_F(GameStartTestGameMain, AFailingIdleStepIsReportedAndTheLoopGoesOn) {
  MakeMain();
  sleep.fail = true;
  Step(2);
  EXPECT_EQ(sleep.idle.size(), 2u);
  EXPECT_TRUE(HasError("dimming failed"));
  // Two frames with two services each: the throw in the idle step costs neither frame its area or
  // sound update.
  EXPECT_EQ(order.size(), 4u);
}

TEST_F(GameStartTestGameMain, PauseAndResumeWakeTheScreenAndTellTheScriptsOnceEach) {
  startObject->AddComponent<LuaManager>();
  MakeMain();
  Step();
  player->Pause(true);
  player->Pause(false);
  EXPECT_EQ(sleep.states, (std::vector<bool>{true, false}));
  EXPECT_EQ(Calls(), "Main SetDeviceInfo(1) SetChannelInfo(4) Pause(true) Pause(false)");
}

TEST_F(GameStartTestGameMain, DestructionClosesOnlyAnInitialisedConnection) {
  NetWorkManager& net = *NetWorkManager::Instance();
  GameMain* main = MakeMain();
  // Cleared after MakeMain(), because creation sets it. The second MakeMain() below sets it again,
  // which is why that destruction does reset the state.
  net.IsInit = false;
  net.set_CurState(SocketState::Connectting);
  engine::Object::DestroyImmediate(main->gameObject());
  EXPECT_EQ(net.CurState(), SocketState::Connectting);
  main = MakeMain();
  net.set_CurState(SocketState::Connectting);
  engine::Object::DestroyImmediate(main->gameObject());
  EXPECT_EQ(net.CurState(), SocketState::None);
}

}  // namespace
}  // namespace starttest
