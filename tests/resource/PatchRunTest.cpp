/*
 * Runs the whole patch process against a loopback server: a version graph goes into GrayFix,
 * BeginFix starts the walk, and stepped frames carry it through download, md5 check, unpacking and
 * reload to the login call. Fakes stand in for the host UI, version store and text assets, and
 * they write to one shared event log that the tests search or compare. Server threads share the
 * file map, request list and failure count with the test, so those are used under the mutex. A
 * test sets up versions and graph first, then begins the fix, then steps frames until a login or a
 * dialog appears.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ConfigLoader.h"
#include "core/HostTestSupport.h"
#include "engine/core/Prefs.h"
#include "engine/sys/Md5.h"
#include "engine/web/LoopbackServer.h"
#include "resource/CustomDownloader.h"
#include "resource/GrayFix.h"
#include "resource/PatchPackage.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePorts.h"

namespace fs = std::filesystem;

namespace {

// Tests write fix directly to start a run from a version already reached; the run itself moves it
// through SetFixVersion.
struct FakeVersions : IGameVersions {
  std::string app = "1.0.0.1", fix = "1.0.0.1";
  bool HasGameEnter() override { return true; }
  std::string AppVersion() override { return app; }
  std::string FixVersion() override { return fix; }
  void SetFixVersion(const std::string& v) override { fix = v; }
};

// One log of everything the run calls out to, in order.
struct Events {
  std::vector<std::string> list;
  void Add(std::string e) { list.push_back(std::move(e)); }
  bool Has(const std::string& e) const { return std::find(list.begin(), list.end(), e) != list.end(); }
  int Count(const std::string& e) const { return static_cast<int>(std::count(list.begin(), list.end(), e)); }
};

// Keeps the button actions, so a test can press a button long after the dialog was shown, or press
// both buttons of one dialog.
struct Dialog {
  std::string text;
  IPatchRunHost::Action yes, no;
};

struct FakeHost : IPatchRunHost {
  Events* events;
  std::vector<Dialog> dialogs;
  explicit FakeHost(Events* e) : events(e) {}
  void BeginLoading() override { events->Add("BeginLoading"); }
  void BenginFix() override { events->Add("BenginFix"); }
  void ShowNaTil(int32_t state, bool, Action yes, Action no, const std::string& text, const std::string& yesText,
                 const std::string&) override {
    // Tests compare the whole entry, so the order of its parts matters: state, text, yes text. The
    // other dialog call also ends with the no key, which tells the two apart in the log.
    events->Add("dialog " + std::to_string(state) + " " + text + " " + yesText);
    dialogs.push_back({text, std::move(yes), std::move(no)});
  }
  void ShowDialogWindow_Natil(const std::string& key, int32_t type, bool, Action yes, Action no, const std::string& yesKey,
                              const std::string& noKey) override {
    events->Add("dialog " + std::to_string(type) + " " + key + " " + yesKey + " " + noKey);
    dialogs.push_back({key, std::move(yes), std::move(no)});
  }
  void SetDeviceAndChannelInfo() override { events->Add("SetDeviceInfo+SetChannelInfo"); }
  void LoadEffect() override { events->Add("LoadEffect"); }
  void ReOpenPanel(const std::string& name) override { events->Add("ReOpenPanel " + name); }
  void OnClickReturnLogin() override { events->Add("OnClickReturnLogin"); }
};

// Text assets for the Lua host and the configuration loader; the scripts' login call is seen as
// the load of a chunk it requires.
struct Resources : coretest::FakeResources, IResourcePreload, IHeadDisplayResources {
  Events* events;
  explicit Resources(Events* e) : events(e) {
    // Lua's require runs a chunk once and then answers from package.loaded. Clearing the entry
    // makes each login call load the chunk again, so a second run in the same test is logged too.
    texts["ulua/lua/Main.bytes"] = "LoginData = { BeginLoginConnect = function() package.loaded.connected = nil require('connected') end }"
                                   " function Main() require('main_ran') end";
    texts["ulua/lua/connected.bytes"] = "return true";
    texts["ulua/lua/main_ran.bytes"] = "return true";
  }
  // Turns two script loads into events before passing the request on; other paths reach the base
  // fake unlogged.
  std::optional<std::string> LoadNow(std::string_view path) override {
    if (path == "ulua/lua/connected.bytes") events->Add("LoginData.BeginLoginConnect");
    if (path == "ulua/lua/Main.bytes") events->Add("Main.lua");
    return coretest::FakeResources::LoadNow(path);
  }
  void PreLoadInPakckage() override { events->Add("PreLoadInPakckage"); }
  void PreLoadRes() override { events->Add("PreLoadRes"); }
  void InitRes() override { events->Add("HeadNameManager.InitRes"); }
};

// The reload asks the UI for its language table; this run has no language files to give it.
struct NoLanguageReload : ILanguageReload {
  void LoadLanguage() override {}
};

constexpr const char* kA = "1.0.0.1";
constexpr const char* kB = "1.0.0.2";
constexpr const char* kC = "1.0.0.3";

// Builds a full client around one GrayFix for each test. Member order matters: the engine's
// configuration needs dir, the player needs the engine, and the server comes last so that it is
// destroyed before the mutex and maps its handler uses.
class PatchRunTest : public ::testing::Test {
 protected:
  PatchRunTest()
      : dir(fs::temp_directory_path() / ("mm_patchrun_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        engine(Config(dir)) {
    LogManager::ResetForTests();
    engine::ResetLogCounts();
    CorePorts::SetGameVersions(&versions);
    CorePorts::SetTextSource(&res);
    CorePorts::SetFolderList(&res);
    CorePorts::SetResourcePreload(&res);
    CorePorts::SetLanguageReload(&language);
    ResourcePorts::SetHeadDisplay(&res);
    ResourcePorts::SetPatchRunHost(&host);
    // A new instance for each test, so retry counts, the graph and the file table do not carry
    // over from the test before.
    GrayFix::set_Instance(std::make_shared<GrayFix>());
    // Runs on the server's threads. A request is recorded before its outcome is decided, so
    // requests answered with 500 or 404 count in Requests() as well.
    server.server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::string body;
      {
        std::lock_guard lock(mutex);
        requests.push_back(req.path);
        ranges.push_back(req.get_header_value("Range"));
        // Uses up one planned failure for each request; at zero the server answers normally again.
        if (failures > 0) {
          --failures;
          res.status = 500;
          return;
        }
        auto it = files.find(req.path);
        if (it == files.end()) {
          res.status = 404;
          return;
        }
        // Copied while the lock is held, so the response can be filled after it is released,
        // whatever the test does to the map.
        body = it->second;
      }
      res.set_content(body, "application/octet-stream");
    });
    server.Start();
    root = engine::GameObject::Create("Root");
    root->AddComponent<CustomDownloader>();
    root->AddComponent<ResourceManager>();
    CorePorts::SetTextSource(&res);  // the scripts and tables come from the fake, not bundles
    CorePorts::SetFolderList(&res);
    CorePorts::SetResourcePreload(&res);
    root->AddComponent<ConfigLoader>();
    ConfigLoader::Instance->set_enabled(false);
    lua = root->AddComponent<LuaManager>();
    // Drops what the setup itself logged, so that a later check for "Main.lua" speaks of the run's
    // reload and not of the first start.
    events.list.clear();
  }
  ~PatchRunTest() override {
    // The downloader stops before its component is destroyed with the root, and both happen while
    // the ports' fakes still exist, since members outlive the destructor's body.
    CustomDownloader::stop();
    engine::Object::DestroyImmediate(root);
    GrayFix::set_Instance(nullptr);
    ResourcePorts::SetPatchRunHost(nullptr);
    // A static member, so its value would otherwise reach the next test and change what NeedFix
    // answers there.
    ResourceManager::ResVersion.clear();
    engine::Prefs::DeleteAll();
    fs::remove_all(dir);
  }
  // Called from the engine's initializer, so the folder is emptied before the engine gets the path
  // of the preference file in it.
  static engine::EngineConfig Config(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::EngineConfig cfg;
    cfg.profile.persistentDataPath = dir.string();
    cfg.prefsPath = (dir / "prefs.json").string();
    return cfg;
  }

  GrayFix& Fix() { return *GrayFix::Instance(); }
  // Serves a package and answers its patch-list field.
  std::string Serve(const std::vector<PatchPackage::Member>& members) {
    std::string bytes = PatchPackage::Encode(members);
    std::string md5 = engine::Md5::OfBytes(bytes);
    std::lock_guard lock(mutex);
    // The served name carries the md5 of the bytes, while the returned field leaves out the slash
    // and extension. Equal contents give the same name: two calls of Serve({}) share one entry.
    files["/a_" + md5 + ".bytes"] = bytes;
    return "a_" + md5;
  }
  // Edges have the form from|to|package and are joined with semicolons; the fast-fix list uses the
  // same form. The server's root is the download address.
  void Graph(const std::string& edges, const std::string& fastfix = "") { Fix().SetFixData(edges, fastfix, server.Url("")); }
  static std::string Edge(const std::string& from, const std::string& to, const std::string& pkg) {
    return from + "|" + to + "|" + pkg;
  }
  // Frames until the login call (or a dialog) shows up.
  bool RunUntil(const std::function<bool()>& done) {
    // At most 2000 frames, about 67 seconds of game time. The short real sleep gives the download
    // and server threads time to work between frames; without it the frames could run out before a
    // reply arrives.
    for (int i = 0; i < 2000; ++i) {
      player.Step(1.0 / 30);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  bool RunToLogin() {
    // The log is not cleared here. A test that runs to login twice must empty it in between, or
    // the first login would end the second wait after one frame.
    return RunUntil([this] { return events.Has("LoginData.BeginLoginConnect"); });
  }
  bool RunToDialog(std::size_t n) {
    // Counts the dialogs since the start of the test, so the second wait asks for 2, not 1.
    return RunUntil([this, n] { return host.dialogs.size() >= n; });
  }
  std::vector<std::string> Requests() {
    // Returns a copy made under the lock, because server threads may still be appending.
    std::lock_guard lock(mutex);
    return requests;
  }
  std::string Folder(const std::string& v) const { return (dir / "versiondata" / v).string(); }

  fs::path dir;
  engine::Engine engine;
  engine::Player player{engine};
  Events events;
  FakeVersions versions;
  Resources res{&events};
  NoLanguageReload language;
  FakeHost host{&events};
  engine::GameObject* root = nullptr;
  LuaManager* lua = nullptr;
  std::mutex mutex;
  std::map<std::string, std::string> files;
  std::vector<std::string> requests, ranges;
  int failures = 0;
  web_test::LoopbackServer server;
};

TEST_F(PatchRunTest, NeedFixOfTheReachedVersionFollowsTheResourceVersion) {
  Graph(Edge(kA, kB, Serve({})));
  versions.fix = kB;
  // With the reached version equal to the wanted one, an empty resource version or an equal one
  // needs no fix, while an older one does: the files are there but the running client has not
  // loaded them.
  ResourceManager::ResVersion = "";
  EXPECT_FALSE(Fix().NeedFix(kB));
  ResourceManager::ResVersion = kB;
  EXPECT_FALSE(Fix().NeedFix(kB));
  ResourceManager::ResVersion = kA;
  EXPECT_TRUE(Fix().NeedFix(kB));
  EXPECT_FALSE(Fix().NeedFix(""));
  Fix().BeginFix(kB);
  // The reload waits for the configuration loader's late step.
  EXPECT_TRUE(ConfigLoader::Instance->IsAllFix);
  EXPECT_FALSE(events.Has("Main.lua"));
  ASSERT_TRUE(RunToLogin());
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(events.Has("Main.lua"));  // reloaded
  EXPECT_EQ(ResourceManager::ResVersion, kB);
}

TEST_F(PatchRunTest, AFolderOnDiskOrTheAppVersionIsAdoptedWithoutADownload) {
  Graph(Edge(kA, kB, Serve({})) + ";" + Edge(kB, kC, Serve({})));
  fs::create_directories(Folder(kC));
  versions.fix = kB;
  EXPECT_TRUE(Fix().NeedFix(kC));
  Fix().BeginFix(kC);
  ASSERT_TRUE(RunToLogin());
  EXPECT_EQ(versions.fix, kC);
  EXPECT_EQ(engine::Prefs::GetString("FixVersion"), kC);
  EXPECT_TRUE(events.Has("Main.lua"));

  // Without this the login logged by the first run would satisfy the next wait.
  events.list.clear();
  Fix().BeginFix(kA);  // the app version itself
  ASSERT_TRUE(RunToLogin());
  EXPECT_EQ(engine::Prefs::GetString("FixVersion"), kA);
  EXPECT_TRUE(events.Has("ReOpenPanel VerticalMsg"));
  EXPECT_TRUE(Requests().empty());
}

TEST_F(PatchRunTest, NothingToDoEndsAtOnce) {
  Graph(Edge(kA, kB, Serve({})));
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""}, {"not from the app", "2.0.0.0"}, {"malformed", "../../x"}, {"three fields", "1.0.0"}};
  for (const auto& [name, version] : cases) {
    events.list.clear();
    Fix().BeginFix(version);
    // No frame is stepped here: BeginFix itself must reach the login call, with no reload or
    // dialog between the two events.
    EXPECT_EQ(events.list, (std::vector<std::string>{"BeginLoading", "LoginData.BeginLoginConnect"})) << name;
  }
  EXPECT_FALSE(fs::exists(dir / "versiondata"));
  EXPECT_TRUE(Requests().empty());
}

TEST_F(PatchRunTest, AChainIsDownloadedCheckedUnpackedRecordedAndReloadedInOrder) {
  std::string pb = Serve({{"UI/A.bytes", "xyz"}, {"Config/T.txt", "t1"}});
  std::string pc = Serve({{"Config/T.txt", "t2"}});
  Graph(Edge(kA, kB, pb) + ";" + Edge(kB, kC, pc));
  Fix().BeginFix(kC);
  EXPECT_EQ(Fix().NeedFixCount, 2);
  ASSERT_TRUE(RunToLogin());
  EXPECT_EQ(Requests(), (std::vector<std::string>{"/" + pb + ".bytes", "/" + pc + ".bytes"}));
  EXPECT_EQ(Fix().FinishFixCount, 2);
  EXPECT_EQ(versions.fix, kC);
  EXPECT_EQ(engine::Prefs::GetString("FixVersion"), kC);
  // The reached version is in the preference file already, not only once the game quits.
  std::ifstream prefs(dir / "prefs.json");
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(prefs), {}).find("\"1.0.0.3\""), std::string::npos);
  std::ifstream in(Folder(kB) + "/ui/a.bytes");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "xyz");
  // Dropping the two characters "a_" leaves the md5, which is the package's file name on disk.
  EXPECT_FALSE(fs::exists(dir / (pb.substr(2) + ".bytes")));  // packages go once unpacked
  const FileVersionTable::Entry* t = Fix().FixedFileList.Find("config/t.txt");
  ASSERT_NE(t, nullptr);
  // Both packages hold this path, so its entry keeps a copy for each version, with the later
  // version second.
  ASSERT_EQ(t->copies.size(), 2u);
  EXPECT_EQ(t->copies[1].version, kC);
  std::ifstream table(dir / "fileversion.txt");
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(table), {}).find("ui/a.bytes\t1.0.0.2"), std::string::npos);

  auto from = std::find(events.list.begin(), events.list.end(), "PreLoadInPakckage");
  ASSERT_NE(from, events.list.end());
  std::vector<std::string> order;
  // Main.lua may be loaded more than once; keeping its first entry fixes its place in the order
  // without fixing the number of loads.
  for (auto it = from; it != events.list.end(); ++it)
    if (*it != "Main.lua" || std::find(order.begin(), order.end(), "Main.lua") == order.end()) order.push_back(*it);
  EXPECT_EQ(order, (std::vector<std::string>{"PreLoadInPakckage", "PreLoadRes", "Main.lua",
                                             "SetDeviceInfo+SetChannelInfo", "LoadEffect", "HeadNameManager.InitRes",
                                             "ReOpenPanel VerticalMsg", "ReOpenPanel UIDialogEx",
                                             "ReOpenPanel UIDialogSure", "ReOpenPanel UIDialogTab",
                                             "ReOpenPanel GetItemPromptEffect", "LoginData.BeginLoginConnect"}));
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

TEST_F(PatchRunTest, ABranchWalksBackAndFetchesFromTheCommonVersion) {
  std::string pb = Serve({{"b.txt", "b"}});
  std::string pc = Serve({{"c.txt", "c"}});
  Graph(Edge(kA, kB, pb) + ";" + Edge(kA, kC, pc));
  fs::create_directories(Folder(kB));
  versions.fix = kB;
  Fix().BeginFix(kC);
  ASSERT_TRUE(RunToLogin());
  EXPECT_EQ(Requests(), std::vector<std::string>{"/" + pc + ".bytes"});
  EXPECT_EQ(Fix().downLoader.downUrl, server.Url("/" + pc + ".bytes"));
  EXPECT_EQ(Fix().downLoader.savePath, (dir / (pc.substr(2) + ".bytes")).string());
  EXPECT_TRUE(fs::exists(Folder(kC) + "/c.txt"));
  EXPECT_TRUE(fs::exists(Folder(kB)));
  EXPECT_EQ(Fix().GetFileFolderPath("b.txt", kC), "");
}

TEST_F(PatchRunTest, FastFixCountsItsPackageAsOneStep) {
  const std::string f = "1.0.0.5", x = "1.0.0.6", t = "1.0.0.7";
  std::string pf = Serve({{"f.txt", "f"}});
  Graph(Edge(kA, f, Serve({})) + ";" + Edge(f, x, Serve({{"x.txt", "x"}})) + ";" + Edge(x, t, Serve({{"t.txt", "t"}})),
        Edge(kA, f, pf));
  Fix().BeginFix(t);
  EXPECT_TRUE(Fix().IsFastFix);
  EXPECT_EQ(Fix().NeedFixCount, 3);
  ASSERT_TRUE(RunToLogin());
  EXPECT_EQ(Requests().front(), "/" + pf + ".bytes");
  EXPECT_EQ(Requests().size(), 3u);
  EXPECT_EQ(versions.fix, t);
}

TEST_F(PatchRunTest, DownloadErrorsRetryFourTimesSilentlyThenAsk) {
  std::string pb = Serve({{"b.txt", "b"}});
  Graph(Edge(kA, kB, pb));
  {
    // The server's threads read the count under the lock.
    std::lock_guard lock(mutex);
    // More than the ten requests the two rounds make, so the server cannot recover before the test
    // sets the count to zero.
    failures = 100;
  }
  Fix().BeginFix(kB);
  ASSERT_TRUE(RunToDialog(1));
  // The first try and four silent retries make five requests; the retry button starts another such
  // round, which brings the total to ten.
  EXPECT_EQ(Requests().size(), 5u);
  EXPECT_TRUE(events.Has("dialog 2 tmp_key_112_autoFix_8 tmp_key_112_autoFix_9 tmp_key_112_autoFix_10"));
  host.dialogs[0].yes();  // retry: four more are silent
  ASSERT_TRUE(RunToDialog(2));
  EXPECT_EQ(Requests().size(), 10u);
  host.dialogs[1].no();
  EXPECT_TRUE(events.Has("OnClickReturnLogin"));
  {
    std::lock_guard lock(mutex);
    failures = 0;
  }
  // The second dialog's retry still works after its other button was pressed, and now the server
  // answers.
  host.dialogs[1].yes();
  ASSERT_TRUE(RunToLogin());
  EXPECT_TRUE(fs::exists(Folder(kB) + "/b.txt"));
}

TEST_F(PatchRunTest, AFastFixRunWhoseLaterPackageKeepsFailingAsksAfterItsFifthError) {
  // The fast-fix package is good; the next step's package is not on the server. Each silent
  // retry goes back through the fast fix, whose good package does not end the failing step's
  // count: its fifth error in a row asks.
  const std::string f = "1.0.0.5", x = "1.0.0.6";
  const std::string pf = Serve({{"f.txt", "f"}});
  // Has the form of a package field, but nothing is served under it, so each request for it gets a
  // 404.
  const std::string missing = "a_0123456789abcdef0123456789abcdef";
  Graph(Edge(kA, f, Serve({})) + ";" + Edge(f, x, missing), Edge(kA, f, pf));
  Fix().BeginFix(x);
  ASSERT_TRUE(Fix().IsFastFix);
  ASSERT_TRUE(RunToDialog(1));
  EXPECT_TRUE(events.Has("dialog 2 tmp_key_112_autoFix_8 tmp_key_112_autoFix_9 tmp_key_112_autoFix_10"));
  std::vector<std::string> expected;
  // Each of the five rounds fetches the good package and then the missing one, ten requests in
  // all; the second press doubles that to twenty.
  for (int i = 0; i < 5; ++i) expected.insert(expected.end(), {"/" + pf + ".bytes", "/" + missing + ".bytes"});
  EXPECT_EQ(Requests(), expected);
  EXPECT_EQ(versions.fix, f);
  EXPECT_TRUE(fs::exists(Folder(f) + "/f.txt"));
  // A press on retry starts the count again: five more errors, then the dialog again.
  host.dialogs[0].yes();
  ASSERT_TRUE(RunToDialog(2));
  EXPECT_EQ(Requests().size(), 20u);
}

TEST_F(PatchRunTest, AWrongMd5DeletesThePackageAndRetriesFromNothing) {
  std::string pb = Serve({{"b.txt", "b"}});
  Graph(Edge(kA, kB, "a_0123456789abcdef0123456789abcdef"));
  {
    std::lock_guard lock(mutex);
    // A well-formed package served under a hash that is not its own: the transfer succeeds, so the
    // md5 check is what has to stop it.
    files["/a_0123456789abcdef0123456789abcdef.bytes"] = files["/" + pb + ".bytes"];
  }
  Fix().BeginFix(kB);
  ASSERT_TRUE(RunToDialog(1));
  EXPECT_EQ(host.dialogs[0].text, "tmp_key_112_autoFix_2");
  EXPECT_FALSE(fs::exists(dir / "0123456789abcdef0123456789abcdef.bytes"));
  EXPECT_FALSE(fs::exists(Folder(kB)));
}

TEST_F(PatchRunTest, AFailedUnpackKeepsThePackageAndItsRetryRequestsNothing) {
  // The md5 is taken from these same bytes, so the package passes the check and fails in
  // unpacking, on its second member.
  std::string bad = PatchPackage::Encode({{"ok.txt", "1"}, {"../evil.txt", "x"}});
  std::string md5 = engine::Md5::OfBytes(bad);
  {
    std::lock_guard lock(mutex);
    files["/a_" + md5 + ".bytes"] = bad;
  }
  Graph(Edge(kA, kB, "a_" + md5));
  Fix().BeginFix(kB);
  ASSERT_TRUE(RunToDialog(1));
  EXPECT_EQ(host.dialogs[0].text, "tmp_key_112_autoFix_3");
  EXPECT_TRUE(fs::exists(dir / (md5 + ".bytes")));
  EXPECT_FALSE(fs::exists(Folder(kB)));
  EXPECT_FALSE(fs::exists(Folder(kB) + ".tmp"));
  // Where "../evil.txt" would land from a version folder or its .tmp folder, as both sit directly
  // in versiondata.
  EXPECT_FALSE(fs::exists(dir / "versiondata/evil.txt"));
  // The valid first member must not be recorded either: a table entry would point to a version
  // whose folder does not exist.
  EXPECT_EQ(Fix().FixedFileList.Find("ok.txt"), nullptr);
  EXPECT_EQ(versions.fix, kA);
  host.dialogs[0].yes();
  ASSERT_TRUE(RunToDialog(2));
  // Still the one request from the first attempt: the retry unpacks the package kept on disk and
  // fails in the same way.
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(host.dialogs[1].text, "tmp_key_112_autoFix_3");
}

TEST_F(PatchRunTest, AnotherPlatformLetterAsksAfterEveryPress) {
  // The field begins with "b_" where the other tests use "a_". The dialog comes up within
  // BeginFix, so no frames are stepped.
  Graph(Edge(kA, kB, "b_0123456789abcdef0123456789abcdef"));
  Fix().BeginFix(kB);
  ASSERT_EQ(host.dialogs.size(), 1u);
  EXPECT_TRUE(events.Has("dialog 1 tmp_key_112_autoFix_1 ok"));
  host.dialogs[0].yes();
  EXPECT_EQ(host.dialogs.size(), 2u);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(PatchRunTest, AStepWithNoWayOnEndsWithWhatWasReached) {
  std::string pb = Serve({{"b.txt", "b"}});
  // 1.0.0.3 hangs below 1.0.0.2, which the client reached by a folder left from an old list.
  Graph(Edge(kA, kB, pb) + ";" + Edge(kB, kC, "a_0123456789abcdef0123456789abcdef") + ";" +
        Edge("1.0.0.9", "1.0.0.10", Serve({})));
  fs::create_directories(Folder(kB));
  fs::create_directories(Folder(kC));
  // Set by hand because the test calls Fix() directly instead of going through BeginFix with a
  // version.
  Fix().TargetVersion = "1.0.0.3";
  versions.fix = kC;
  Fix().Fix();  // the reached version is the target: nothing more to fetch, no error
  ASSERT_TRUE(RunToLogin());
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

TEST_F(PatchRunTest, StartUpDropsUnfinishedUnpacksAndTheirEntries) {
  fs::create_directories(Folder(kB) + ".tmp/ui");
  fs::create_directories(Folder(kC));
  Fix().FixedFileList.Record("ui/a.bytes", kB);
  Fix().FixedFileList.Record("ui/a.bytes", kC);
  Fix().FixedFileList.Record("only_b.txt", kB);
  Fix().RemoveUnfinishedUnpacks();
  EXPECT_FALSE(fs::exists(Folder(kB) + ".tmp"));
  EXPECT_TRUE(fs::exists(Folder(kC)));
  // Its one copy belonged to the dropped version, so the whole entry goes; ui/a.bytes loses one
  // copy of two and stays.
  EXPECT_EQ(Fix().FixedFileList.Find("only_b.txt"), nullptr);
  ASSERT_NE(Fix().FixedFileList.Find("ui/a.bytes"), nullptr);
  EXPECT_EQ(Fix().FixedFileList.Find("ui/a.bytes")->copies.size(), 1u);
  std::ifstream in(dir / "fileversion.txt");
  // The cleaned table is also written back to disk, one line for each path: path, tab, version, CR
  // LF.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ui/a.bytes\t1.0.0.3\r\n");
}

}  // namespace
