/*
 * Drives the start-up component from its first frame to the hand-over, against a real engine, real
 * bundle files and a loopback HTTP server. Control passes from videos to step 0, to step 1 after
 * the settings, through the local configuration and preload to the panels, and then over the web
 * configuration and patch list to the game start. Many tests skip the early part by placing a
 * parsed configuration in the component and fetching directly. Answers arrive on other threads, so
 * most waits step frames until a condition holds. Server answers, logged messages and open dialogs
 * are the evidence the tests read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/NetWorkManager.h"
#include "core/CorePorts.h"
#include "core/DelayTimeMgr.h"
#include "core/LogManager.h"
#include "engine/assets/AssetTypes.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/gui/GuiRecord.h"
#include "engine/input/InputFeed.h"
#include "engine/core/ClassInfo.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"
#include "engine/sys/Handover.h"
#include "engine/text/StringUtil.h"
#include "engine/core/Player.h"
#include "engine/physics/Collider.h"
#include "engine/web/LoopbackServer.h"
#include "lua/State.h"
#include "resource/CustomDownloader.h"
#include "resource/GrayFix.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePath.h"
#include "resource/ResourcePorts.h"
#include "startup/GameEnter.h"
#include "startup/GameStart.h"
#include "startup/LoadingPanel.h"
#include "core/LuaClient.h"
#include "core/ConfigLoader.h"
#include "engine/assets/Template.h"
#include "toolkit/UIEventListener.h"
#include "toolkit/UILabel.h"
#include "ui/UIDialog.h"
#include "ui/UISetDefLanguage.h"
#include "ui/UITools.h"
#include "ui/UIManager.h"
#include "ui/UIPanelConfig.h"
#include "ui/UiPorts.h"
#include "startup/StartupTestSupport.h"
#include "startup/StartupPorts.h"
#include "startup/KeyboardPort.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(MM_SOURCE_DIR) + "/tests/fixtures/startup/enter/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces every occurrence. The search resumes behind the inserted text, so a replacement that
// contains the searched text is not replaced again. The searched text must not be empty, as that
// would match at every position.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// Settings whose initialisation finishes when the test says (as after reading the device
// recommendation file on a first run).
struct LateSettings : IStartupSettings {
  int initCalls = 0;
  // -1 stands for settings that have not finished. A test sets it to the current frame number to
  // let the chain go on, and that frame is where the counting of the wait begins.
  int frame = -1;
  void InitGame() override { ++initCalls; }
  int frameWhenAfterInit() override { return frame; }
};

struct RecordingServices : IStartupSound, IKeyboardOperation, IPlatformComponents {
  // Sound, keyboard and platform calls share one list, because step 1 has to make them in a fixed
  // order across the three interfaces.
  std::vector<std::string> calls;
  void Init() override { calls.push_back("SoundManager.Init"); }
  void CreateQwKeyboardOperation() override { calls.push_back("KeyboardMsg.CreateQwKeyboardOperation"); }
  void AddOmbraSDKMgr(engine::GameObject&) override { calls.push_back("OmbraSDKMgr"); }
  void AddKD707SDKMgr(engine::GameObject&) override { calls.push_back("KD707SDKMgr"); }
  void AddMurMexManager(engine::GameObject&) override { calls.push_back("MurMexManager"); }
  void AddPlatformSDKRecevier(engine::GameObject&) override { calls.push_back("PlatformSDKRecevier"); }
};

struct FakeVideo : ICGPlayer {
  std::vector<std::string> calls;
  std::function<void()> onEnd, onSkip;
  bool playing = false;
  float sincePaused = 0;
  void PlayCg(const std::string& name, std::function<void()> end, bool canSkip) override {
    calls.push_back("Play " + name + (canSkip ? " skippable" : ""));
    // The call only stores the end callback. A test decides when the film ends by calling End().
    onEnd = std::move(end);
  }
  void Stop() override {
    calls.push_back("Stop");
    onEnd = nullptr;
  }
  void Pause() override { calls.push_back("Pause"); }
  void ReleaseClip() override { calls.push_back("ReleaseClip"); }
  void SetSkipCallBack(std::function<void()> cb) override { onSkip = std::move(cb); }
  bool isPlaying() override { return playing; }
  float GetTimeSincePaused() override { return sincePaused; }
  // As the player does: the end callback repeats each frame until the next PlayCg or Stop.
  void End() {
    // Runs a copy, since the callback may itself start the next film or stop the player. Either
    // one replaces or clears onEnd, which would destroy the function while it is still running.
    std::function<void()> f = onEnd;
    if (f) f();
  }
};

// What the loopback server answers per route, and how often each was asked.
class Served {
 public:
  void Set(const std::string& route, std::string body) {
    std::lock_guard lock(m_);
    bodies_[route] = std::move(body);
  }
  // An answer status other than 200 for a route.
  void SetStatus(const std::string& route, int status) {
    std::lock_guard lock(m_);
    statuses_[route] = status;
  }
  int Status(const std::string& route) {
    std::lock_guard lock(m_);
    auto it = statuses_.find(route);
    return it == statuses_.end() ? 200 : it->second;
  }
  std::string Body(const std::string& route) {
    std::unique_lock lock(m_);
    // Counted before the wait, which lets a test see that a held request has arrived while its
    // answer is still outstanding.
    ++hits_[route];
    // Waiting gives up the mutex, so Release() and Clear() can get in. The condition is checked
    // again at each wake-up, because a release of another route also wakes this one.
    released_.wait(lock, [&] { return held_.count(route) == 0; });
    // A route that was never set gets an empty body, which the start-up treats as a failed
    // download.
    return bodies_[route];
  }
  void Clear() {
    std::lock_guard lock(m_);
    bodies_.clear();
    statuses_.clear();
    hits_.clear();
    // Dropping the holds as well as the answers frees any request still waiting; the teardown
    // relies on this.
    held_.clear();
    released_.notify_all();
  }
  // Requests of a held route are counted and then answered only once it is released.
  void Hold(const std::string& route) {
    std::lock_guard lock(m_);
    held_.insert(route);
  }
  void Release(const std::string& route) {
    std::lock_guard lock(m_);
    held_.erase(route);
    released_.notify_all();
  }
  int Hits(const std::string& route) {
    std::lock_guard lock(m_);
    return hits_[route];
  }

 private:
  std::mutex m_;
  std::map<std::string, std::string> bodies_;
  std::map<std::string, int> statuses_;
  std::map<std::string, int> hits_;
  std::set<std::string> held_;
  std::condition_variable released_;
};

constexpr const char* kIndexText =
    "ID\tPath\tAssetBundlePath\r\n"
    "1\tconfig/resource.txt\t\r\n"
    "2\tconfig/uipanel.txt\t\r\n"
    "3\tguiresource/uiatlas/empty.prefab\t\r\n";
constexpr const char* kEdge = "1.0.0.1|1.0.0.2|a_0123456789abcdef0123456789abcdef";
// As second line of the list it sets the fast-fix target, here 1.0.0.3.
constexpr const char* kFastFix = "1.0.0.1|1.0.0.3|a_fedcba9876543210fedcba9876543210";

}  // namespace

// One engine per test with a package folder of real bundle files, a writable folder, and a
// loopback HTTP server for the web configuration and the patch list.
class GameEnterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name make the folder unique to one test. It is emptied first because tests
    // that loop over cases set up several times under the same name.
    root = fs::temp_directory_path() /
           ("mm_enter_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(root);
    fs::create_directories(root / "package");
    fs::create_directories(root / "app");
    engine::EngineConfig cfg;
    cfg.profile.platform = engine::RuntimePlatform::Android;
    // Well above the 1024 MB limit for Android, so the memory check stays out of the way unless a
    // test lowers the value.
    cfg.profile.systemMemorySize = 4096;
    cfg.profile.dataPath = (root / "package").string();
    cfg.profile.streamingAssetsPath = (root / "package").string();
    cfg.profile.persistentDataPath = (root / "app").string();
    cfg.profile.temporaryCachePath = (root / "cache").string();
    engine = std::make_unique<engine::Engine>(cfg);
    player = std::make_unique<engine::Player>(*engine);
    LogManager::ResetForTests();
    // These statics outlive the engine, so a version left by an earlier test would look like one
    // read from the preferences.
    ResourceManager::ResVersion.clear();
    ResourceManager::IsInGame = false;
    engine->logMessageReceived += [this](const std::string& m, const std::string&, engine::LogType t) {
      if (t == engine::LogType::Error || t == engine::LogType::Exception) errors.push_back(m);
      if (t == engine::LogType::Warning) warnings.push_back(m);
    };
    // Some tests tear down and set up again for each case while the fixture object itself lives
    // on, so answers, hit counts and messages of the previous case have to go.
    served.Clear();
    errors.clear();
    warnings.clear();
    server = std::make_unique<web_test::LoopbackServer>();
    // One request per connection: a connection the client keeps open would hold the server's
    // stop until its keep-alive time-out.
    server->server.set_keep_alive_max_count(1);
    // One handler serves any route made of a single word, such as /config, and looks the answer up
    // at request time. A test can therefore change an answer while the server runs.
    server->server.Get(R"(/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      // The body comes first because fetching it may block on a held route; the status is then the
      // one in force when the request is released.
      res.set_content(served.Body(req.matches[1]), "text/plain");
      res.status = served.Status(req.matches[1]);
    });
    server->Start();
    // The server's address is only complete once it has started, so the patch list URL is filled
    // into the configuration afterwards.
    served.Set("config", Replace(ReadFixture("webconfig.json"), "@FIXLIST@", server->Url("/fixlist")));
    WriteDialogTemplate();
    served.Set("fixlist", std::string(kEdge) + "\r\n" + kFastFix + "\r\n");
  }

  void TearDown() override {
    served.Clear();  // no held request may keep the server from stopping
    // The server goes before the player and the engine, so that no request is being answered while
    // they are taken apart.
    server.reset();
    player.reset();
    engine.reset();
    LogManager::ResetForTests();
    ResourceManager::IsInGame = false;
    fs::remove_all(root);
  }

  // Builds the local configuration with this server's URL. The version is inserted as it is, so it
  // must not contain quotes or backslashes.
  std::string LocalConfig(const std::string& version = "1.0.0.1") const {
    return R"({"webGameConfig": ")" + server->Url("/config") + R"(", "version": ")" + version +
           R"(", "androidAppId": "x", "iosAppId": "y"})";
  }
  void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  void Single(std::string_view path, std::string_view text) {
    startuptest::WriteSingleBundle(root / "package", path, text);
  }
  // "GameConfig.txt" and the in-package tables the preload reads.
  void WritePackage(bool index = true, bool panelTable = true) {
    WriteFile(root / "package" / "GameConfig.txt", LocalConfig());
    if (index) Single("Config/Resource.txt", kIndexText);
    if (panelTable) Single("Config/UIPanel.txt", ReadFixture("UIPanel.txt"));
    Single("GUIResource/UIAtlas/empty.prefab", R"({"name": "empty"})");
  }
  // The dialog panel's template with the parts the dialogs use.
  void WriteDialogTemplate() {
    auto label = [](engine::TemplateBuilder& parent, const char* name) -> engine::TemplateBuilder& {
      return parent.Child(name).Component("UILabel");
    };
    auto sprite = [](engine::TemplateBuilder& parent, const char* name) -> engine::TemplateBuilder& {
      return parent.Child(name).Component("UISprite");
    };
    engine::TemplateBuilder b("UIDialog");
    b.Component("UIPanel").Field("depth", 0);
    auto& body = b.Child("dialog");
    label(body, "lb_text");
    auto& row = body.Child("tb_btn");
    label(sprite(row, "sp_yes"), "lb_yes");
    label(sprite(row, "sp_no"), "lb_no");
    label(body, "time");
    b.Child("sp_bg");
    Single("GUIResource/UIPanel/UIDialog.prefab", b.ToText());
  }
  // A patch store with a table file and one unpacked version.
  void WritePatchStore() {
    WriteFile(root / "app" / "fileversion.txt", "config/a.bytes\t1.0.0.2\r\n");
    WriteFile(root / "app" / "versiondata" / "1.0.0.2" / "config" / "a.txt", "patched");
  }
  // Either half counts as a store, so false means that both are gone.
  bool PatchStoreExists() const {
    return fs::exists(root / "app" / "fileversion.txt") || fs::exists(root / "app" / "versiondata");
  }

  GameEnter* AddEnter() {
    enter = engine::GameObject::Create("GameEnter")->AddComponent<GameEnter>();
    return enter;
  }
  // A start-up object that has read its local configuration, as the login scene finds it.
  GameEnter* EnterWithConfig(const std::string& version = "1.0.0.1") {
    AddEnter();
    std::string error;
    enter->config = GameLocalConfig::Parse(LocalConfig(version), error);
    enter->AppVersion = enter->FixVersion = version;
    // Past step 1 and waiting for the panels: nothing of the chain runs by itself.
    enter->hasBegine = 2;
    return enter;
  }

  // Steps frames, giving the transfer thread time between them, until `done` holds.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 3000, double dt = 1.0 / 30) {
    // The condition is tested before each frame, so one that already holds costs no frame. The
    // loop also ends when the player stops running, because a start-up that quits would never meet
    // its condition.
    for (int i = 0; i < maxFrames && !done() && player->IsRunning(); ++i) {
      player->Step(dt);
      // Requests are answered in real time while frames here cost almost none. Without the pause
      // all the frames could pass before the server has replied.
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) player->Step(1.0 / 30);
  }
  int GameStarts() const { return static_cast<int>(enter->gameObject()->GetComponents<GameStart>().size()); }
  // The handed-over game start stays put: this test is about what leads to it.
  void HoldGameStarts() {
    for (GameStart* s : enter->gameObject()->GetComponents<GameStart>()) s->set_enabled(false);
  }
  // Counts logged warnings, since the silent refresh shows nothing to the player. It does not
  // reset, so tests compare it with the total number of attempts.
  int RefreshFailures() const {
    int n = 0;
    for (const auto& w : warnings) n += w.find("web configuration refresh") != std::string::npos;
    return n;
  }
  bool HasError(std::string_view part) const {
    for (const auto& e : errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
  // The pointer leads into the GUI record, so the tests look the command up again after each step.
  const engine::GuiCommand* DrawnTexture(std::string_view name) const {
    for (const engine::GuiCommand& c : engine->gui().commands())
      if (c.kind == engine::GuiCommandKind::DrawTexture && c.texture == name) return &c;
    return nullptr;
  }
  const engine::GuiCommand* GuiCommandWithText(std::string_view text) const {
    for (const engine::GuiCommand& c : engine->gui().commands())
      if (c.text == text) return &c;
    return nullptr;
  }

  // The dialog panel of the package, open and loaded, as the start-up has it before it fetches.
  UIDialog* OpenDialogPanel() {
    if (!UIManager::Instance.get()) engine::GameObject::Create("UIRoot")->AddComponent<UIManager>();
    if (!UIPanelConfig::Instance) ResourcePorts::PanelTable().LoadPanelTable(ReadFixture("UIPanel.txt"));
    UIManager::Instance->OpenPanel("UIDialog");
    EXPECT_TRUE(StepUntil([] { return UIDialog::Instance.get() && UIDialog::Instance->LoadOver; }, 30));
    return UIDialog::Instance.get();
  }
  struct Shown {
    std::string text, yes;
    // noButton is true when the "No" button is visible, so false describes a dialog with a single
    // button. modal is true when the background object behind the dialog is active.
    bool noButton, modal;
  };
  // The open dialogs, oldest first.
  std::vector<Shown> Dialogs() const {
    std::vector<Shown> out;
    UIDialog* d = UIDialog::Instance.get();
    // Without a dialog panel the list is empty, the same as with a panel that shows nothing.
    if (!d) return out;
    auto find = [](engine::GameObject* root, const char* name) { return UITools::Instance()->FindGameObject(root, name); };
    auto text = [&](engine::GameObject* root, const char* name) {
      engine::GameObject* go = find(root, name);
      auto* label = go ? go->GetComponent<toolkit::UILabel>() : nullptr;
      // A missing label gives a marker text, so it cannot be taken for a label that is present but
      // empty.
      return label ? label->text() : std::string("<no label>");
    };
    for (const DialogPanel& p : d->PanelList) {
      engine::GameObject* root = p.Root.get();
      engine::GameObject* no = find(root, "sp_no");
      engine::GameObject* bg = find(root, "sp_bg");
      out.push_back({text(root, "lb_text"), text(root, "lb_yes"), no && no->activeSelf(), bg && bg->activeSelf()});
    }
    return out;
  }
  void PressYes(std::size_t i) {
    UIDialog* d = UIDialog::Instance.get();
    ASSERT_NE(d, nullptr);
    ASSERT_LT(i, d->PanelList.size());
    // A press as the event camera delivers it: onto an object with an enabled collider.
    engine::GameObject* yes = d->PanelList[i].YesButton.get();
    // The template has no colliders, so one is added on the first press. OnClick then runs the
    // handler within this call, which is why callers can check the dialog list right afterwards.
    if (!yes->GetComponent<engine::BoxCollider>()) yes->AddComponent<engine::BoxCollider>();
    toolkit::UIEventListener::Get(yes)->OnClick();
  }

  fs::path root;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::Player> player;
  std::unique_ptr<web_test::LoopbackServer> server;
  Served served;
  GameEnter* enter = nullptr;
  std::vector<std::string> errors, warnings;
};

// ---- the chain ----

TEST_F(GameEnterTest, WithoutVideosTheChainRunsFromStepZeroToTheHandOverToGameStart) {
  WritePackage();
  // A stored language sends the chain to the loading screen; the next test leaves it out and gets
  // the language choice.
  engine::Prefs::SetString("Language", "En");
  LateSettings settings;
  RecordingServices services;
  StartupPorts::SetSettings(&settings);
  StartupPorts::SetSound(&services);
  KeyboardPort::SetKeyboard(&services);
  StartupPorts::SetPlatform(&services);
  // Step 1 puts the panel manager on this object, so it has to exist before the chain gets there.
  engine::GameObject::Create("UIRoot");
  AddEnter();
  // Set after creation but before the first frame; step 0 hands it on to the resource manager, as
  // checked below.
  enter->InGame = true;
  ASSERT_NE(ResourceManager::Instance.get(), nullptr);
  EXPECT_EQ(ResourceManager::Instance->gameObject(), enter->gameObject());
  EXPECT_EQ(GameEnter::Instance.get(), enter);

  Step();  // the first late step is step 0
  EXPECT_EQ(enter->hasBegine, 1);
  EXPECT_TRUE(enter->allCgHasFinished);
  EXPECT_TRUE(ResourceManager::IsInGame);
  EXPECT_NE(enter->gameObject()->GetComponent<CustomDownloader>(), nullptr);
  EXPECT_EQ(settings.initCalls, 1);
  EXPECT_FALSE(engine::Screen::autorotateToPortrait());
  EXPECT_FALSE(engine::Screen::autorotateToPortraitUpsideDown());
  EXPECT_TRUE(engine::Screen::autorotateToLandscapeLeft());
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::AutoRotation);

  // Step 1 waits for the settings, then for three more frames.
  Step(5);
  EXPECT_EQ(enter->hasBegine, 1);
  settings.frame = engine::Time::frameCount();
  // Two of the three frames. The single step after the checks is the third and completes step 1.
  Step(2);
  EXPECT_EQ(enter->hasBegine, 1);
  EXPECT_TRUE(services.calls.empty());
  Step();
  EXPECT_EQ(enter->hasBegine, 2);
  EXPECT_EQ(engine::Time::frameCount() - settings.frame, GameEnter::FrameOffsetToOnBegin_1);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"SoundManager.Init", "OmbraSDKMgr", "KD707SDKMgr",
                                                      "KeyboardMsg.CreateQwKeyboardOperation", "MurMexManager",
                                                      "PlatformSDKRecevier"}));
  EXPECT_NE(enter->gameObject()->GetComponent<DelayTimeMgr>(), nullptr);
  UIManager* ui = UIManager::Instance.get();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->gameObject()->name(), "UIRoot");

  // The local configuration and the preload; a stored language opens the loading screen.
  ASSERT_TRUE(StepUntil([&] { return ui->IsPanelOpen("UILoading"); }, 300));
  EXPECT_EQ(enter->AppVersion, "1.0.0.1");
  EXPECT_TRUE(ui->IsPanelOpen("UIDialog"));
  EXPECT_FALSE(ui->IsPanelOpen("UISetDefLanguage"));
  EXPECT_TRUE(enter->m_OnDraw);
  EXPECT_TRUE(enter->enabled());

  // Both panels report loaded: the web configuration, then the patch list, then GameStart.
  Step(3);
  EXPECT_FALSE(enter->StartDownConfig);
  ASSERT_TRUE(StepUntil([] { return UIDialog::Instance.get() && UIDialog::Instance->LoadOver; }, 30));
  EXPECT_FALSE(enter->StartDownConfig);
  engine::GameObject* loadingObject = engine::GameObject::Create("UILoadingStandIn");
  LoadingPanel::Instance = loadingObject->AddComponent<LoadingPanel>();
  LoadingPanel::Instance->LoadOver = true;
  Step();
  EXPECT_TRUE(enter->StartDownConfig);
  // The component switches itself off with the request; what follows runs from download callbacks
  // and not from its own frames.
  EXPECT_FALSE(enter->enabled());
  ASSERT_TRUE(StepUntil([&] { return GameStarts() > 0; }));
  HoldGameStarts();
  // The flag is used up by the hand-over, which keeps a later fetch from adding another game
  // start.
  EXPECT_FALSE(enter->FirstStartGame);
  EXPECT_EQ(served.Hits("config"), 1);
  EXPECT_EQ(served.Hits("fixlist"), 1);
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_FALSE(enter->startupFailed);
}

TEST_F(GameEnterTest, WithoutAStoredLanguageTheLanguageChoiceOpensAndBeginLoadingContinues) {
  WritePackage();
  engine::GameObject::Create("UIRoot");
  AddEnter();
  Step();
  EXPECT_FALSE(enter->m_OnDraw);  // no background behind the language choice
  UIManager* ui = nullptr;
  // The condition also refreshes ui, since the panel manager does not exist until step 1 has run.
  ASSERT_TRUE(StepUntil([&] {
    ui = UIManager::Instance.get();
    return ui && ui->IsPanelOpen("UISetDefLanguage");
  }, 300));
  EXPECT_TRUE(ui->IsPanelOpen("UIDialog"));
  EXPECT_FALSE(ui->IsPanelOpen("UILoading"));

  // The language panel sees the running start-up and continues it with its choice.
  EXPECT_TRUE(UiPorts::StartupChain().StartupRunning());
  UiPorts::StartupChain().begin_loading();
  EXPECT_TRUE(enter->m_OnDraw);
  EXPECT_TRUE(ui->IsPanelOpen("UILoading"));
  // The panel judges whether the start-up is running by the component being enabled, so switching
  // it off is enough to end that.
  enter->set_enabled(false);  // as once the web configuration is asked for
  EXPECT_FALSE(UiPorts::StartupChain().StartupRunning());
}

TEST_F(GameEnterTest, VideosPlayInTurnBeforeStepZero) {
  WritePackage();
  auto video = std::make_shared<FakeVideo>();
  AddEnter();
  enter->cgPlayer = video;
  // The first late step starts the first film instead of step 0.
  Step();
  EXPECT_EQ(video->calls, (std::vector<std::string>{"Play Logo1 skippable"}));
  Step(3);
  EXPECT_EQ(video->calls.size(), 1u);
  EXPECT_EQ(enter->hasBegine, 0);

  video->End();
  // A player repeats the end call every frame, so the second call must neither skip Logo2 nor move
  // the state any further.
  video->End();  // repeated end calls change nothing more
  Step();
  EXPECT_EQ(enter->logo1State, 2);
  EXPECT_EQ(video->calls.back(), "Play Logo2 skippable");
  EXPECT_FALSE(video->onSkip);
  video->End();
  ASSERT_TRUE(video->onSkip);  // Logo2's end installs the skip handler
  Step();
  // The opening film is skippable by touch too, and the skip handler pauses it.
  EXPECT_EQ(video->calls.back(), "Play cg_login skippable");
  video->onSkip();
  // Skipping only pauses the film. The chain still waits, until the end call or the limit on
  // paused time lets it go on.
  EXPECT_EQ(video->calls.back(), "Pause");
  EXPECT_EQ(enter->hasBegine, 0);

  video->End();
  EXPECT_EQ(enter->cgPlayer, nullptr);
  EXPECT_TRUE(enter->allCgHasFinished);
  EXPECT_EQ(video->calls.back(), "Stop");
  // The last film's end releases the player, but step 0 runs only in the following frame.
  Step();
  EXPECT_EQ(enter->hasBegine, 1);
}

TEST_F(GameEnterTest, APlayerPausedLongerThanTheWaitEndsTheVideos) {
  WritePackage();
  auto video = std::make_shared<FakeVideo>();
  AddEnter();
  enter->cgPlayer = video;
  // Exactly the limit is still allowed: the comparison is strict, so the films stay for both
  // frames.
  video->sincePaused = GameEnter::MAX_TIME_TO_WAIT;  // not beyond it yet
  Step(2);
  EXPECT_NE(enter->cgPlayer, nullptr);
  // With 2 seconds the limit is passed, and only the playing flag now keeps the player alive.
  // Clearing it below ends the films in the next frame.
  video->playing = true;
  video->sincePaused = 2;
  Step();
  EXPECT_NE(enter->cgPlayer, nullptr);  // a playing player is never cut short
  video->playing = false;
  Step();
  EXPECT_EQ(enter->cgPlayer, nullptr);
  // Only Logo1 had started, yet the state of the third film reads finished: the time-out ends the
  // whole row and not just the current film.
  EXPECT_EQ(enter->logo3State, 2);
  EXPECT_EQ(video->calls.back(), "Stop");
  Step();
  EXPECT_EQ(enter->hasBegine, 1);
}

// ---- versions ----

TEST_F(GameEnterTest, StoredVersionsAreReconciledWithThePackageVersion) {
  struct Case {
    const char* name;
    const char* storedApp;  // nullptr: no key
    const char* storedFix;
    const char* fixVersion;
    const char* resVersion;
    bool storeCleared;
  };
  const Case cases[] = {
      {"unchanged app with a stored fix", "1.0.0.1", "1.0.0.5", "1.0.0.5", "1.0.0.5", false},
      {"unchanged app without a stored fix", "1.0.0.1", nullptr, "1.0.0.1", "", false},
      {"changed app", "1.0.0.0", "1.0.0.3", "1.0.0.1", "1.0.0.3", true},
      {"first run", nullptr, nullptr, "1.0.0.1", "", true},
      {"first run with a stray fix key", nullptr, "1.0.0.4", "1.0.0.1", "1.0.0.4", true},
  };
  WritePackage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Prefs::DeleteAll();
    ResourceManager::ResVersion.clear();
    if (c.storedApp) engine::Prefs::SetString("AppVersion", c.storedApp);
    if (c.storedFix) engine::Prefs::SetString("FixVersion", c.storedFix);
    WritePatchStore();
    // Each case gets a new patcher, so a file table found later was read in this case and not in
    // an earlier one.
    GrayFix::set_Instance(std::make_shared<GrayFix>());
    AddEnter();
    // Called directly with the text, so the versions are settled within the call and no frame is
    // needed.
    enter->OnLoadLocalConfig(LocalConfig("1.0.0.1"));
    EXPECT_FALSE(enter->startupFailed) << enter->startupFailReason;
    EXPECT_EQ(enter->AppVersion, "1.0.0.1");
    EXPECT_EQ(enter->FixVersion, c.fixVersion);
    EXPECT_EQ(ResourceManager::ResVersion, c.resVersion);
    // The store was written just above in every case, so its absence can only come from the
    // reconciliation.
    EXPECT_EQ(PatchStoreExists(), !c.storeCleared);
    EXPECT_EQ(engine::Prefs::GetString("AppVersion"), "1.0.0.1");
    if (c.storeCleared) {
      EXPECT_EQ(engine::Prefs::GetString("FixVersion"), "1.0.0.1");
    } else {
      // The patched-file table is read after the reconciliation.
      EXPECT_NE(GrayFix::Instance()->FixedFileList.Find("config/a.bytes"), nullptr);
    }
    // The error reports and the patcher read the versions through the start-up object.
    EXPECT_EQ(CorePorts::GameVersions().FixVersion(), c.fixVersion);
    // Destroyed at once and not at the end of a frame, as this loop never steps one and the next
    // case would otherwise start beside the old object.
    engine::Object::DestroyImmediate(enter->gameObject());
  }
}

// ---- fatal start-up failures ----

TEST_F(GameEnterTest, ABrokenLocalConfigurationOrPackageStopsTheStartUpWithAFatalDialog) {
  struct Case {
    const char* name;
    // nullptr means that no file is written, an empty text stands for the valid default, and any
    // other text is written as it is.
    const char* localConfig;  // nullptr: no file
    bool index, panelTable;
    const char* reason;
  };
  const Case cases[] = {
      {"no file", nullptr, true, true, "GameConfig.txt: empty or unreadable"},
      {"not JSON", "{\"version\": ", true, true, "GameConfig.txt: not valid JSON"},
      {"not an object", "[\"1.0.0.1\"]", true, true, "GameConfig.txt: not a JSON object"},
      {"no URL", "{\"version\": \"1.0.0.1\"}", true, true, "\"webGameConfig\" is missing"},
      {"version not a string", "{\"webGameConfig\": \"http://x/\", \"version\": 1}", true, true,
       "\"version\" is missing or not a string"},
      {"no resource index", "", false, true, "no resource index or panel table"},
      {"no panel table", "", true, false, "no resource index or panel table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    // A stopped start-up also ends the player at the end of each case, so the next one needs a new
    // engine and package. The fixture's final teardown then clears up after the last case.
    SetUp();
    WritePackage(c.index, c.panelTable);
    // WritePackage() has just written a valid file; it is removed so that the "no file" case
    // really has none.
    fs::remove(root / "package" / "GameConfig.txt");
    if (c.localConfig)
      WriteFile(root / "package" / "GameConfig.txt", *c.localConfig ? c.localConfig : LocalConfig());
    engine::GameObject::Create("UIRoot");
    AddEnter();
    // Later conditions would never hold after a fatal stop, so the test waits for the failure flag
    // itself.
    ASSERT_TRUE(StepUntil([&] { return enter->startupFailed; }, 300));
    EXPECT_NE(enter->startupFailReason.find(c.reason), std::string::npos) << enter->startupFailReason;
    EXPECT_TRUE(HasError("start-up stopped: ")) << c.name;

    // The chain goes no further, and the fatal dialog shows. No language table exists this
    // early, so it shows its built-in texts, never the bare keys.
    Step(5);
    EXPECT_FALSE(enter->StartDownConfig);
    EXPECT_FALSE(UIManager::Instance->IsPanelOpen("UILoading"));
    EXPECT_FALSE(UIManager::Instance->IsPanelOpen("UIDialog"));
    EXPECT_EQ(GuiCommandWithText(GameEnter::kFatalConfigKey), nullptr);
    EXPECT_EQ(GuiCommandWithText(GameEnter::kOkKey), nullptr);
    // The dialog is looked for in the immediate GUI record. The panel system cannot be relied on
    // here, since some cases lack the very table that describes the panels.
    const engine::GuiCommand* box = GuiCommandWithText(GameEnter::kFatalConfigText);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, engine::GuiCommandKind::Box);
    const engine::GuiCommand* ok = GuiCommandWithText(GameEnter::kOkText);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->kind, engine::GuiCommandKind::Button);

    // Its button ends the run.
    const float x = ok->rect.x + ok->rect.width / 2, yTop = ok->rect.y + ok->rect.height / 2;
    engine->inputFeed().MousePos(x, static_cast<float>(engine::Screen::height()) - yTop);
    engine->inputFeed().Mouse(0, true);
    engine->inputFeed().Mouse(0, false);
    Step(3);
    EXPECT_FALSE(player->IsRunning());
  }
}

// ---- web configuration ----

TEST_F(GameEnterTest, TheWebConfigurationFillsTheConnectionLogAndSettingCopies) {
  // An old value is placed first, so the later check proves that it was overwritten.
  LogManager::LogUrl = "http://old.example/";
  EnterWithConfig();
  enter->LoadWebConfig();
  // The hand-over comes after the patch list, so once a game start exists the copies and the
  // patcher's data are both in place.
  ASSERT_TRUE(StepUntil([&] { return GameStarts() > 0; }));
  ASSERT_NE(enter->serverConfig, nullptr);
  EXPECT_EQ(enter->serverConfig->GameId, 7);
  EXPECT_EQ(enter->serverConfig->QuorvexGameSurveyUrl, "http://publisher.example/survey");
  // A key that the answer lacks stays without a value, which is not the same as an empty text.
  EXPECT_FALSE(enter->serverConfig->QuorvexForumUrl.has_value());

  using urls = NetWorkManager;
  EXPECT_EQ(urls::SeverListUrl, "http://servers.example/list");
  EXPECT_EQ(urls::defaultServerListUrl, "http://servers.example/list");
  EXPECT_EQ(urls::guestIosServerListUrl, "http://servers.example/guest-ios");
  EXPECT_EQ(urls::kzServerListUrl, "http://servers.example/kz");
  EXPECT_EQ(urls::yopaServerListUrl, "http://servers.example/yopa");
  EXPECT_EQ(urls::friendServerListUrl, "http://servers.example/friends");
  EXPECT_EQ(urls::iosNewVersionUrl, "http://store.example/ios");
  EXPECT_EQ(urls::androidNewVersionUrl, "http://store.example/android");
  EXPECT_EQ(urls::auditingKzServerInfosUrl, "http://servers.example/audit-kz");
  EXPECT_EQ(urls::auditingYopaServerInfosUrl, "http://servers.example/audit-yopa");
  EXPECT_EQ(urls::auditingGuestServerInfosUrl, "http://servers.example/audit-guest");
  EXPECT_EQ(urls::FBFriendsInfoURL, "http://social.example/friends");
  EXPECT_EQ(urls::noticeUrl, "http://notice.example/");
  EXPECT_EQ(urls::miniClientUrl, "http://mini.example/");
  EXPECT_EQ(urls::miniClientPackageList, "a.zip|b.zip");
  EXPECT_EQ(urls::miniClientSize, "123456");
  EXPECT_TRUE(urls::TempRoleCanStepOver);
  EXPECT_TRUE(StartupPorts::Settings().IsLowQulity());
  EXPECT_EQ(LogManager::LogUrl, "http://log.example/report");
  EXPECT_TRUE(enter->IsAuditing);

  ASSERT_TRUE(enter->WhiteList.has_value());
  // The list keeps its order and also its empty entry between two separators.
  EXPECT_EQ(*enter->WhiteList, (std::vector<std::string>{"open-a", "open-b", "", "open-c"}));
  EXPECT_TRUE(enter->IsWhiteOpenId("open-b"));
  // Whole ids are compared, so the beginning of a listed id does not match.
  EXPECT_FALSE(enter->IsWhiteOpenId("open"));
  EXPECT_FALSE(enter->IsWhiteOpenId(""));  // even with an empty entry in the list

  // The patch list: its two lines and the package base URL reach the patcher.
  EXPECT_EQ(GrayFix::Instance()->ServerUrl, "http://patches.example/res/");
  EXPECT_NE(GrayFix::Instance()->FindNode("1.0.0.2"), nullptr);
  EXPECT_EQ(GrayFix::Instance()->FastFixTargetVersion, "1.0.0.3");
}

TEST_F(GameEnterTest, MissingConnectionKeysCopyAsNoneAndEmptyOnesAsEmpty) {
  EnterWithConfig();
  // Filled with a stale address, so that a missing key has to clear the old value and cannot
  // simply leave it alone.
  NetWorkManager::SeverListUrl = NetWorkManager::noticeUrl = NetWorkManager::miniClientSize = "http://stale.example/";
  served.Set("config", R"({"noticeUrl": "", "FixListUrl": ")" + server->Url("/fixlist") + "\"}");
  enter->LoadWebConfig();
  // The patch list is requested only after the copies are made, so its first hit is enough to wait
  // for.
  ASSERT_TRUE(StepUntil([&] { return served.Hits("fixlist") > 0; }));
  using urls = NetWorkManager;
  EXPECT_EQ(urls::noticeUrl, std::optional<std::string>(""));
  // The failure message reads the text behind the optional, which is possible because it is only
  // evaluated when the check fails, that is, when a value is present.
  for (const auto* missing : {&urls::SeverListUrl, &urls::defaultServerListUrl, &urls::kzServerListUrl,
                              &urls::friendServerListUrl, &urls::auditingGuestServerInfosUrl, &urls::miniClientSize})
    EXPECT_FALSE(missing->has_value()) << **missing;
}

TEST_F(GameEnterTest, SwitchesAreOnOnlyForExactlyOne) {
  struct Case {
    const char* name;
    const char* value;  // nullptr: no key
    bool on;
  };
  const Case cases[] = {{"one", "\"1\"", true},       {"true", "\"true\"", false}, {"space one", "\" 1\"", false},
                        {"missing", nullptr, false},   {"number", "1", false},      {"empty", "\"\"", false}};
  EnterWithConfig();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body = R"({"FixListUrl": ")" + server->Url("/fixlist") + "\"";
    // The value goes into the JSON unquoted, so a case can pass a string or a bare number. The
    // number 1 leaves the switch off because only the string "1" counts.
    if (c.value) body += std::string(R"(, "LowQulity": )") + c.value + R"(, "TempRoleCanStepOver": )" + c.value;
    served.Set("config", body + "}");
    // Starts at the opposite of the expected value, so a fetch that copied nothing would fail in
    // every case.
    StartupPorts::Settings().set_IsLowQulity(!c.on);
    // All cases use one server, so the wait is for one more request than before and not for the
    // first.
    const int before = served.Hits("fixlist");
    enter->LoadWebConfig();
    ASSERT_TRUE(StepUntil([&] { return served.Hits("fixlist") > before; }));
    EXPECT_EQ(StartupPorts::Settings().IsLowQulity(), c.on);
    EXPECT_EQ(NetWorkManager::TempRoleCanStepOver, c.on);
  }
}

TEST_F(GameEnterTest, AnEmptyAuditingVersionNeverMatchesAnEmptyAppVersion) {
  // The app version is empty as well, so a plain comparison of the two would match.
  EnterWithConfig("");
  served.Set("config", R"({"AuditingVersion": "", "FixListUrl": ")" + server->Url("/fixlist") + "\"}");
  // Starts as true, so the fetch has to clear it.
  enter->IsAuditing = true;
  enter->LoadWebConfig();
  ASSERT_TRUE(StepUntil([&] { return served.Hits("fixlist") > 0; }));
  EXPECT_FALSE(enter->IsAuditing);
  EXPECT_FALSE(enter->WhiteList.has_value());  // no list arrived
}

TEST_F(GameEnterTest, AnAndroidDeviceWithAtMost1024MegabytesIsRefused) {
  struct Case {
    const char* name;
    engine::RuntimePlatform platform;
    int memory;
    bool refused;
  };
  const Case cases[] = {
      {"android 1024", engine::RuntimePlatform::Android, 1024, true},
      {"android 512", engine::RuntimePlatform::Android, 512, true},
      {"android 1025", engine::RuntimePlatform::Android, 1025, false},
      {"desktop 512", engine::RuntimePlatform::LinuxPlayer, 512, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The profile is changed after the engine is built but before the fetch, which is when the
    // check looks at it.
    engine->profile.platform = c.platform;
    engine->profile.systemMemorySize = c.memory;
    EnterWithConfig();
    // Opened in every case, so the empty dialog list of an accepted device means that no refusal
    // was shown.
    OpenDialogPanel();
    enter->LoadWebConfig();
    if (!c.refused) {
      ASSERT_TRUE(StepUntil([&] { return GameStarts() > 0; }));
      EXPECT_TRUE(Dialogs().empty());
      continue;
    }
    ASSERT_TRUE(StepUntil([&] { return !Dialogs().empty(); }));
    const Shown shown = Dialogs()[0];
    EXPECT_EQ(shown.text, "tmp_key_112_autoFix_7");
    EXPECT_EQ(shown.yes, "ok");
    EXPECT_FALSE(shown.noButton);
    EXPECT_TRUE(shown.modal);
    ASSERT_NE(enter->serverConfig, nullptr);  // the copies are made before the refusal
    // Ten more frames give a request that should not be made the chance to show up in the hit
    // count.
    Step(10);
    EXPECT_EQ(served.Hits("fixlist"), 0);
    EXPECT_EQ(GameStarts(), 0);
    // For a refused device the only button leads out: pressing it ends the run and fetches
    // nothing.
    PressYes(0);
    Step();
    EXPECT_FALSE(player->IsRunning());
  }
}

TEST_F(GameEnterTest, AFailedWebConfigurationShowsTheRetryDialogAndPressingItRetries) {
  struct Case {
    const char* name;
    const char* answer;
  };
  // The three answers fail at different points: no text at all, JSON that breaks off, and valid
  // JSON whose top level is null and not an object.
  const Case cases[] = {{"empty answer", ""}, {"unparsable", "{\"FixListUrl\": "}, {"not an object", "null"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    served.Set("config", c.answer);
    EnterWithConfig();
    OpenDialogPanel();
    enter->LoadWebConfig();
    ASSERT_TRUE(StepUntil([&] { return !Dialogs().empty(); }));
    const Shown shown = Dialogs()[0];
    EXPECT_EQ(shown.text, "tmp_key_112_autoFix_6");
    EXPECT_EQ(shown.yes, "ok");
    EXPECT_FALSE(shown.noButton);  // one button
    EXPECT_TRUE(shown.modal);
    EXPECT_EQ(enter->serverConfig, nullptr);
    Step(10);
    EXPECT_EQ(served.Hits("config"), 1);  // nothing is retried without the player
    EXPECT_EQ(Dialogs().size(), 1u);

    // A second failure asks again; the answer that parses goes on to the patch list.
    PressYes(0);
    // The press closes the dialog at once, so the one counted next must come from the second
    // failure.
    EXPECT_TRUE(Dialogs().empty());
    ASSERT_TRUE(StepUntil([&] { return Dialogs().size() == 1; }));
    EXPECT_EQ(served.Hits("config"), 2);
    // Changed while the second dialog is open, when no request is under way, so the third request
    // is certain to get the good answer.
    served.Set("config", R"({"FixListUrl": ")" + server->Url("/fixlist") + "\"}");
    PressYes(0);
    ASSERT_TRUE(StepUntil([&] { return GameStarts() > 0; }));
    // Three requests: the first failure, the retry that failed and the retry that worked.
    EXPECT_EQ(served.Hits("config"), 3);
    EXPECT_TRUE(Dialogs().empty());
  }
}

// ---- patch list ----

TEST_F(GameEnterTest, ThePatchListHandsItsTwoLinesToThePatcher) {
  struct Case {
    const char* name;
    std::string list;
    const char* fastFixTarget;
  };
  const Case cases[] = {
      {"one line", kEdge, ""},
      {"one line with a line end", std::string(kEdge) + "\n", ""},
      {"CR LF", std::string(kEdge) + "\r\n" + kFastFix + "\r\n", "1.0.0.3"},
      {"LF", std::string(kEdge) + "\n" + kFastFix, "1.0.0.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    served.Set("fixlist", c.list);
    // A list without a second line has to clear the target, and the stale value shows whether it
    // does.
    GrayFix::Instance()->FastFixTargetVersion = "stale";
    EnterWithConfig();
    enter->LoadWebConfig();
    ASSERT_TRUE(StepUntil([&] { return GameStarts() > 0; }));
    EXPECT_EQ(GrayFix::Instance()->FastFixTargetVersion, c.fastFixTarget);
    const GrayFix::FixDataNode* to = GrayFix::Instance()->FindNode("1.0.0.2");
    ASSERT_NE(to, nullptr);
    ASSERT_NE(to->LastVersion, nullptr);
    EXPECT_EQ(to->LastVersion->Version, "1.0.0.1");
  }
}

TEST_F(GameEnterTest, AnEmptyPatchListShowsTheRetryDialogAndPressingItFetchesTheListAgain) {
  served.Set("fixlist", "");
  EnterWithConfig();
  OpenDialogPanel();
  enter->LoadWebConfig();
  ASSERT_TRUE(StepUntil([&] { return !Dialogs().empty(); }));
  EXPECT_EQ(Dialogs()[0].text, "tmp_key_112_autoFix_6");
  EXPECT_EQ(Dialogs()[0].yes, "ok");
  EXPECT_EQ(served.Hits("fixlist"), 1);
  EXPECT_EQ(GameStarts(), 0);
  // The answer is repaired before the button is pressed, so one retry is enough: two list requests
  // in all.
  served.Set("fixlist", kEdge);
  PressYes(0);
  ASSERT_TRUE(StepUntil([&] { return GameStarts() > 0; }));
  EXPECT_EQ(served.Hits("fixlist"), 2);
  EXPECT_EQ(served.Hits("config"), 1);  // only the list is fetched again
}

TEST_F(GameEnterTest, AConfigurationClearedWhileThePatchListIsFetchedKeepsThePackageUrlOfTheRequest) {
  EnterWithConfig();
  // The held answer keeps the request open, so the configuration can be cleared at a known point
  // between request and reply.
  served.Hold("fixlist");
  enter->LoadWebConfig();
  // Waiting for the hit as well as the record makes sure that the request has reached the server
  // before the record is cleared.
  ASSERT_TRUE(StepUntil([&] { return enter->serverConfig && served.Hits("fixlist") == 1; }));
  // A script clears the record while the list is on its way.
  enter->serverConfig.reset();
  served.Release("fixlist");
  ASSERT_TRUE(StepUntil([&] { return GameStarts() > 0; }));
  EXPECT_EQ(GrayFix::Instance()->ServerUrl, "http://patches.example/res/");
  EXPECT_NE(GrayFix::Instance()->FindNode("1.0.0.2"), nullptr);
  auto warned = [&](std::string_view part) {
    return std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) { return w.find(part) != w.npos; });
  };
  EXPECT_TRUE(warned("cleared while the patch list was fetched"));
  warnings.clear();

  // A record a script put in its place is the one the list takes its URL from.
  HoldGameStarts();
  served.Hold("fixlist");
  enter->LoadWebConfig();
  ASSERT_TRUE(StepUntil([&] { return served.Hits("fixlist") == 2; }));
  std::string error;
  // This record has a different resource URL, so the patcher's address tells whether it came from
  // the current record or from the one the request was made with.
  enter->serverConfig = GameConfig::Parse(R"({"ResourceUrl": "http://other.example/res/"})", error);
  served.Release("fixlist");
  ASSERT_TRUE(StepUntil([&] { return GrayFix::Instance()->ServerUrl == "http://other.example/res/"; }));
  EXPECT_FALSE(warned("cleared while the patch list was fetched"));
}

TEST_F(GameEnterTest, APatchListRetryWithoutAConfigurationSaysWhyItDoesNothing) {
  served.Set("fixlist", "");
  EnterWithConfig();
  OpenDialogPanel();
  enter->LoadWebConfig();
  ASSERT_TRUE(StepUntil([&] { return !Dialogs().empty(); }));
  // The retry takes the list's URL from the record, so with the record gone it can only log an
  // error, and the hit count stays at 1.
  enter->serverConfig.reset();
  PressYes(0);
  Step(5);
  EXPECT_EQ(served.Hits("fixlist"), 1);
  EXPECT_TRUE(HasError("no web configuration to take the patch list URL from"));
}

TEST_F(GameEnterTest, ASecondWebConfigurationFetchNeverAddsASecondGameStart) {
  EnterWithConfig();
  enter->LoadWebConfig();
  ASSERT_TRUE(StepUntil([&] { return GameStarts() > 0; }));
  HoldGameStarts();
  EXPECT_FALSE(enter->FirstStartGame);
  // Keeping the old record alive means that the new one cannot get the same address, so comparing
  // the pointers below is a valid test for a new record.
  std::shared_ptr<GameConfig> first = enter->serverConfig;

  // The login scene fetches again: fresh copies and a fresh patch list, no second GameStart.
  served.Set("config", Replace(ReadFixture("webconfig.json"), "@FIXLIST@", server->Url("/fixlist"))
                           .replace(0, 1, "{\"LogUrl\": \"http://log2.example/\",\n"));
  served.Set("fixlist", "1.0.0.1|1.0.0.9|a_0123456789abcdef0123456789abcdef");
  enter->LoadWebConfig();
  ASSERT_TRUE(StepUntil([&] { return GrayFix::Instance()->FindNode("1.0.0.9") != nullptr; }));
  Step(3);
  EXPECT_EQ(GameStarts(), 1);
  EXPECT_NE(enter->serverConfig, first);
  EXPECT_EQ(served.Hits("config"), 2);
}

// ---- the scripts' silent refresh ----

TEST_F(GameEnterTest, TheSilentRefreshBacksOffExponentiallyUpToAMinuteAndCopiesNothing) {
  WritePackage();
  served.Set("config", "");
  EnterWithConfig();
  // The panel is open throughout, so finding no dialogs at the end means that nothing was shown to
  // the player.
  OpenDialogPanel();
  LogManager::LogUrl = "http://kept.example/";
  enter->DownloadConfigEx();
  ASSERT_TRUE(StepUntil([&] { return served.Hits("config") == 1; }));

  // The wait doubles after each failure: after 32 it would be 64, which is cut to 60 and stays
  // there.
  const float waits[] = {1, 2, 4, 8, 16, 32, 60, 60};
  int hits = 1;
  for (float wait : waits) {
    SCOPED_TRACE(wait);
    // Each attempt fails, so the number of warnings catches up with the number of requests before
    // the next wait is measured.
    ASSERT_TRUE(StepUntil([&] { return RefreshFailures() == hits; }));
    EXPECT_EQ(enter->NextRefreshRetryDelay(), std::min(wait * 2, GameEnter::kRefreshRetryMax));
    const double failedAt = engine->time.realtimeSinceStartup;
    // Quiet until the wait is over.
    while (engine->time.realtimeSinceStartup + 0.25 < failedAt + wait - 0.05) player->Step(0.25);
    // Leaves real time for a request sent too early to reach the server, where the next line would
    // count it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(served.Hits("config"), hits);
    ASSERT_TRUE(StepUntil([&] { return served.Hits("config") == hits + 1; }, 3000, 0.05));
    EXPECT_GE(engine->time.realtimeSinceStartup, failedAt + wait);
    ++hits;
  }
  EXPECT_TRUE(Dialogs().empty());  // silent

  // A good answer is stored, copies nothing, and the next failure waits one second again.
  served.Set("config", R"({"LogUrl": "http://new.example/", "LowQulity": "1"})");
  // The last of the empty answers may still be on its way, and its retry waits 60 seconds. 3000
  // frames of 0.25 s leave room for that.
  ASSERT_TRUE(StepUntil([&] { return enter->serverConfig != nullptr; }, 3000, 0.25));
  EXPECT_EQ(enter->serverConfig->LogUrl, "http://new.example/");
  EXPECT_EQ(LogManager::LogUrl, "http://kept.example/");
  EXPECT_FALSE(StartupPorts::Settings().IsLowQulity());
  // A success resets the back-off; without this the next failure would again wait a minute.
  EXPECT_EQ(enter->NextRefreshRetryDelay(), GameEnter::kRefreshRetryFirst);
  EXPECT_EQ(GameStarts(), 0);
}

TEST_F(GameEnterTest, OnTheFixedClockAFailingRefreshRetriesAfterOneAndTwoSecondsOnExactFrames) {
  WritePackage();
  served.SetStatus("config", 500);
  EnterWithConfig();
  // In lockstep every answer arrives on the frame after its request started, however the server
  // and the machine are: no pause between frames is needed, and the frames are the same in every run.
  engine->handover().SetLockstep(true, 5);
  constexpr double kFrame = 1.0 / 32;  // n frames are exactly n / 32 s
  // Steps to the n-th failure and returns its frame number. -1 means that it never came or that
  // two arrived in the same frame, so a wrong count cannot pass as a frame.
  auto failureFrame = [&](int n) -> int64_t {
    for (int i = 0; i < 1000 && RefreshFailures() < n; ++i) player->Step(kFrame);
    return RefreshFailures() == n ? engine->time.frameCount : -1;
  };
  player->Step(kFrame);
  enter->DownloadConfigEx();
  const int64_t first = failureFrame(1);
  ASSERT_GT(first, 0);
  // From a retry's due frame to its failure: its request starts in the manager's next update
  // and is answered on the frame after that.
  constexpr int kTry = 2;
  // One second is 32 frames, plus the two of the attempt: 34 frames after the first failure. The
  // next wait adds 64 + 2, which is 100 after the first.
  EXPECT_EQ(failureFrame(2), first + 32 + kTry);
  EXPECT_EQ(failureFrame(3), first + 32 + kTry + 64 + kTry);
  EXPECT_EQ(served.Hits("config"), 3);
  std::vector<std::string> refreshes;
  // Only the part from the semicolon on is kept, as the start of the message differs from the
  // announced delay under test.
  for (const std::string& w : warnings)
    if (w.find("web configuration refresh") != std::string::npos) refreshes.push_back(w.substr(w.find("; ")));
  EXPECT_EQ(refreshes, (std::vector<std::string>{"; next try in 1 s", "; next try in 2 s", "; next try in 4 s"}));
  EXPECT_TRUE(Dialogs().empty());  // silent
}

TEST_F(GameEnterTest, RefreshesThatFailTogetherShareOneRetry) {
  WritePackage();
  served.Set("config", "");
  EnterWithConfig();
  enter->DownloadConfigEx();
  // Started before any frame runs, so both requests are under way when the first one fails.
  enter->DownloadConfigEx();
  ASSERT_TRUE(StepUntil([&] { return RefreshFailures() == 2; }));
  EXPECT_EQ(served.Hits("config"), 2);
  // One retry waits, and the back-off doubled once.
  EXPECT_EQ(enter->NextRefreshRetryDelay(), 2 * GameEnter::kRefreshRetryFirst);

  // The shared retry fails as the third attempt. A second waiting retry would soon push the
  // request count beyond 3.
  ASSERT_TRUE(StepUntil([&] { return RefreshFailures() == 3; }, 3000, 0.05));
  EXPECT_EQ(served.Hits("config"), 3);
  EXPECT_EQ(enter->NextRefreshRetryDelay(), 4 * GameEnter::kRefreshRetryFirst);
  // Nothing else is waiting: quiet until the two seconds of the one retry are over.
  const double failedAt = engine->time.realtimeSinceStartup;
  while (engine->time.realtimeSinceStartup + 0.25 < failedAt + 2 - 0.05) {
    player->Step(0.25);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(served.Hits("config"), 3);

  // A success ends the chain: no retry is left to fire.
  served.Set("config", R"({"GameId": 5})");
  ASSERT_TRUE(StepUntil([&] { return enter->serverConfig != nullptr; }, 3000, 0.05));
  const int hits = served.Hits("config");
  // Ten seconds of engine time, more than the four that a leftover retry could still have to wait.
  for (int i = 0; i < 40; ++i) {
    player->Step(0.25);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(served.Hits("config"), hits);
}

TEST_F(GameEnterTest, ARetryWithoutAResourceManagerSaysWhyTheRefreshStops) {
  WritePackage();
  served.Set("config", "");
  EnterWithConfig();
  enter->DownloadConfigEx();
  ASSERT_TRUE(StepUntil([&] { return RefreshFailures() == 1; }));
  // Removed while the retry is waiting, so the retry finds no manager when it falls due.
  engine::Object::DestroyImmediate(ResourceManager::Instance.get());
  ASSERT_TRUE(StepUntil([&] { return HasError("no resource manager to refresh the web configuration"); }, 3000, 0.05));
  // The error is logged in place of a request, so the server saw only the first attempt.
  EXPECT_EQ(served.Hits("config"), 1);
}

TEST_F(GameEnterTest, TheRefreshRereadsTheLocalConfigurationAndKeepsTheOldOneWhenItBreaks) {
  WritePackage();
  EnterWithConfig();
  // The second route has its own answer, so GameId 3 proves that the URL was taken from the
  // rewritten file.
  served.Set("other", R"({"GameId": 3})");
  WriteFile(root / "package" / "GameConfig.txt",
            R"({"webGameConfig": ")" + server->Url("/other") + R"(", "version": "1.0.0.1"})");
  enter->DownloadConfigEx();
  ASSERT_TRUE(StepUntil([&] { return enter->serverConfig != nullptr; }));
  EXPECT_EQ(enter->config->webGameConfig, server->Url("/other"));
  EXPECT_EQ(enter->serverConfig->GameId, 3);

  WriteFile(root / "package" / "GameConfig.txt", "{ broken");
  // Cleared so that the next wait only ends when a new answer has been stored.
  enter->serverConfig.reset();
  enter->DownloadConfigEx();
  ASSERT_TRUE(StepUntil([&] { return enter->serverConfig != nullptr; }));
  EXPECT_TRUE(HasError("GameConfig.txt: not valid JSON"));
  // The broken file is reported and otherwise ignored, so the fetch still goes to the address read
  // last.
  EXPECT_EQ(enter->config->webGameConfig, server->Url("/other"));
  EXPECT_FALSE(enter->startupFailed);  // the running game goes on
}

// ---- background ----

TEST_F(GameEnterTest, TheBackgroundIsDrawnCentredAtTheDesignRatioOnceTheSettingsHaveSettled) {
  WritePackage();
  // With a language stored the chain draws the background; without one it stays undrawn behind the
  // language choice.
  engine::Prefs::SetString("Language", "En");
  LateSettings settings;
  StartupPorts::SetSettings(&settings);
  AddEnter();
  auto* texture = engine::Object::New<engine::Texture2D>(512, 256);
  texture->set_name("loading_base");
  enter->m_BackgroundTexture = texture;
  enter->m_UIRootSize = engine::Vector2(1280, 720);
  Step();
  // The settings still report -1, so nothing is drawn although the texture is already there.
  EXPECT_EQ(DrawnTexture("loading_base"), nullptr);
  settings.frame = engine::Time::frameCount();
  Step();
  EXPECT_EQ(DrawnTexture("loading_base"), nullptr);  // one frame after the settings
  Step();
  const engine::GuiCommand* drawn = DrawnTexture("loading_base");
  ASSERT_NE(drawn, nullptr);
  // 1920 x 1080 screen, design ratio 0.5625 = the screen's: full height, width from the
  // texture's 2:1 aspect, centred.
  EXPECT_EQ(drawn->kind, engine::GuiCommandKind::DrawTexture);
  EXPECT_FLOAT_EQ(drawn->rect.height, 1080);
  // 1080 * 512 / 256 = 2160 is wider than the screen, so x = (1920 - 2160) / 2 = -120 and both
  // sides are cut equally.
  EXPECT_FLOAT_EQ(drawn->rect.width, 2160);
  EXPECT_FLOAT_EQ(drawn->rect.x, -120);
  EXPECT_FLOAT_EQ(drawn->rect.y, 0);

  // A taller design: the height follows the screen width.
  enter->m_UIRootSize = engine::Vector2(1000, 1000);
  // A ratio of 1 would ask for 1920 * 1 = 1920, more than the screen has, so the height stops at
  // 1080.
  Step();
  drawn = DrawnTexture("loading_base");
  ASSERT_NE(drawn, nullptr);
  EXPECT_FLOAT_EQ(drawn->rect.height, 1080);
  enter->m_UIRootSize = engine::Vector2(1000, 250);
  // 1920 * 250 / 1000 = 480, and the rest is split evenly: y = (1080 - 480) / 2 = 300.
  Step();
  drawn = DrawnTexture("loading_base");
  ASSERT_NE(drawn, nullptr);
  EXPECT_FLOAT_EQ(drawn->rect.height, 480);
  EXPECT_FLOAT_EQ(drawn->rect.y, 300);

  // Disabling drops the texture.
  enter->set_enabled(false);
  EXPECT_EQ(enter->m_BackgroundTexture.get(), nullptr);
  Step();
  EXPECT_EQ(DrawnTexture("loading_base"), nullptr);
}

// ---- script interface ----

TEST_F(GameEnterTest, ScriptsReachTheStartUpMembers) {
  auto state = lua::State::Create();
  // A loader that finds no script keeps this state independent of the package; the test needs only
  // the bound classes.
  state->SetLoader([](const std::string&) -> std::optional<std::string> { return std::nullopt; });
  state->OpenLibs();
  state->Bind();
  EnterWithConfig();
  served.Set("config", R"({"WhiteList": "id1|id2", "LowQulity": "1", "FixListUrl": ")" + server->Url("/fixlist") + "\"}");
  enter->LoadWebConfig();
  ASSERT_TRUE(StepUntil([&] { return GameStarts() > 0; }));
  auto eval = [&](const std::string& code) {
    // Puts "return" in front and takes the first result as text, with booleans written as True and
    // False. The marker tells a missing result from an empty one.
    lua::Results r = state->DoString("return " + code);
    return r.empty() ? std::string("<none>") : r[0].ToString();
  };
  EXPECT_EQ(eval("GameEnter.Instance.AppVersion"), "1.0.0.1");
  EXPECT_EQ(eval("GameEnter.Instance:IsWhiteOpenId('id2')"), "True");
  EXPECT_EQ(eval("GameEnter.Instance:IsWhiteOpenId('')"), "False");
  EXPECT_EQ(eval("GameEnter.ShowAllServers()"), "False");
  EXPECT_EQ(eval("GameEnter.Instance.serverConfig.LowQulity"), "1");
  // A key missing from the answer reaches scripts as nil, so they can test for it without meeting
  // an empty text.
  EXPECT_EQ(eval("GameEnter.Instance.serverConfig.LogUrl == nil"), "True");
  EXPECT_EQ(eval("GameEnter.Instance.config.version"), "1.0.0.1");
  EXPECT_EQ(eval("#GameEnter.Instance.WhiteList"), "2");
  state->DoString("GameEnter.CheckInfo = true; GameEnter.Instance.FixVersion = '1.0.0.7'");
  EXPECT_TRUE(GameEnter::CheckInfo);
  EXPECT_EQ(enter->FixVersion, "1.0.0.7");
  // A static field that a script has changed is put back, as it would otherwise still be set in
  // later tests.
  GameEnter::CheckInfo = false;

  // The video player: nil without one; a script may drop it and hand it back.
  EXPECT_EQ(eval("GameEnter.Instance.cgPlayer == nil"), "True");
  auto video = std::make_shared<FakeVideo>();
  enter->cgPlayer = video;
  EXPECT_EQ(eval("GameEnter.Instance.cgPlayer ~= nil"), "True");
  // The script's own variable keeps the player alive after the field is cleared, which makes
  // handing it back possible.
  state->DoString("keptPlayer = GameEnter.Instance.cgPlayer; GameEnter.Instance.cgPlayer = nil");
  EXPECT_EQ(enter->cgPlayer, nullptr);
  state->DoString("GameEnter.Instance.cgPlayer = keptPlayer; keptPlayer = nil");
  // The same object must come back and not a wrapper or a copy, so the pointers are compared.
  EXPECT_EQ(enter->cgPlayer, video);
  enter->cgPlayer.reset();
  const engine::ClassInfo& cls = GameEnter::StaticClass();
  // Looked up by name in the class record, so a member that is renamed or no longer registered
  // fails here and not in a script at run time.
  for (const char* m : {"LoadWebConfig", "OnSkipCg", "DownConfig", "OnLoadLocalConfig", "before_loading_setDefLanguage",
                        "begin_loading", "DownloadConfigEx"})
    EXPECT_NE(cls.FindMethods(m), nullptr) << m;
  for (const char* f : {"InGame", "IsAuditing", "m_BackgroundTexture", "m_UIRootSize"})
    EXPECT_NE(cls.FindField(f), nullptr) << f;
  state.reset();
}
