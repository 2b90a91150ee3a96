// The mini client's download against a loopback HTTP server: packages fetched in list order and
// checked, unpacked a budget per frame into the app version's folder, recorded, and the restart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CorePorts.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/sys/Md5.h"
#include "engine/core/Player.h"
#include "engine/web/LoopbackServer.h"
#include "resource/CustomDownloader.h"
#include "resource/GrayFix.h"
#include "resource/PatchPackage.h"
#include "resource/ResourcePorts.h"
#include "startup/MiniClientDownLoader.h"
#include "net/NetWorkManager.h"
#include "startup/UICSRoleMicroPanel.h"

namespace fs = std::filesystem;

namespace {

struct Versions : IGameVersions {
  bool HasGameEnter() override { return true; }
  std::string AppVersion() override { return "1.0.0.1"; }
  std::string FixVersion() override { return "1.0.0.1"; }
};

// Keeps dialogs instead of showing them. A test answers one by calling its stored yes; the second
// action is dropped. Text and key share one field, so both kinds are checked alike.
struct Dialogs : IPatchRunHost {
  struct Shown {
    std::string text;
    Action yes;
  };
  std::vector<Shown> shown;
  void ShowNaTil(int32_t, bool, Action yes, Action, const std::string& text, const std::string&,
                 const std::string&) override {
    shown.push_back({text, std::move(yes)});
  }
  void ShowDialogWindow_Natil(const std::string& key, int32_t, bool, Action yes, Action, const std::string&,
                              const std::string&) override {
    shown.push_back({key, std::move(yes)});
  }
};

// Declaration order matters here: dir is built before the engine whose config points at it, and
// the server comes after the mutex, files, requests and failures its handler uses, so it is
// destroyed before them.
class MiniClientDownLoaderTest : public ::testing::Test {
 protected:
  // Ports receive raw pointers to members of this fixture before any downloader exists. The
  // process id and test name in the folder keep tests that run side by side apart.
  MiniClientDownLoaderTest()
      : dir(fs::temp_directory_path() / ("mm_miniclient_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        engine(Config(dir)) {
    CorePorts::SetGameVersions(&versions);
    ResourcePorts::SetPatchRunHost(&dialogs);
    GrayFix::set_Instance(std::make_shared<GrayFix>());
    // Runs on the server's own threads, hence the lock. The path is recorded before the failure
    // check, so a request answered with 500 counts in RequestCount as well.
    server.server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      requests.push_back(req.path);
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
      res.set_content(it->second, "application/octet-stream");
    });
    server.Start();
    root = engine::GameObject::Create("Root");
    root->AddComponent<CustomDownloader>();
    // The panel's two callbacks, recorded.
    auto* panel = engine::GameObject::Create("UICSRoleMicro")->AddComponent<UICSRoleMicroPanel>();
    UICSRoleMicroPanel::Instance = engine::Ref<UICSRoleMicroPanel>(panel);
    panel->downloadCallback = [this](int64_t cur, int64_t all) { progress.emplace_back(cur, all); };
    panel->unzipFinished = [this] { ++unzipFinished; };
  }
  // Statics outlive a test, so the ports, the GrayFix instance and the three NetWorkManager
  // settings are cleared here. The ports in particular would otherwise point into a destroyed
  // fixture.
  ~MiniClientDownLoaderTest() override {
    CustomDownloader::stop();
    engine::Object::DestroyImmediate(root);
    GrayFix::set_Instance(nullptr);
    ResourcePorts::SetPatchRunHost(nullptr);
    CorePorts::SetGameVersions(nullptr);
    NetWorkManager::miniClientUrl.reset();
    NetWorkManager::miniClientPackageList.reset();
    NetWorkManager::miniClientSize.reset();
    fs::remove_all(dir);
  }
  // Called from the initialiser list, before the engine is built: the folder is emptied and
  // recreated first, so files of an earlier run cannot pass for downloaded ones.
  static engine::EngineConfig Config(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::EngineConfig cfg;
    cfg.profile.persistentDataPath = dir.string();
    return cfg;
  }

  // Serves a package of `members` under "mini/m_<md5>.bin" (or a wrong MD5) and returns its path.
  std::string Serve(const std::vector<PatchPackage::Member>& members, bool wrongMd5 = false) {
    const std::string bytes = PatchPackage::Encode(members);
    // The false MD5 still has 32 lower-case hex digits, so the path passes the list's rules and
    // the mismatch shows up only once the bytes are in.
    const std::string md5 = wrongMd5 ? std::string(32, '0') : engine::Md5::OfBytes(bytes);
    const std::string path = "mini/m_" + md5 + ".bin";
    std::lock_guard lock(mutex);
    // Keys carry the leading slash because the handler looks up req.path, while package lists use
    // the path without it.
    files["/" + path] = bytes;
    return path;
  }
  // The address, list and size are in place before the component is added, so it finds them
  // however early it reads them. Two packages give "p1|p2", none an empty string.
  MiniClientDownLoader* Start(const std::vector<std::string>& packages, const std::string& size) {
    NetWorkManager::miniClientUrl = server.Url("");
    std::string list;
    for (const std::string& p : packages) list += (list.empty() ? "" : "|") + p;
    NetWorkManager::miniClientPackageList = list;
    NetWorkManager::miniClientSize = size;
    return engine::GameObject::Create("Mini")->AddComponent<MiniClientDownLoader>();
  }
  // Advances the game by a thirtieth of a second and then sleeps 2 ms of real time, which lets the
  // server's threads answer between frames.
  void Step() {
    player.Step(1.0 / 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Gives up after 2000 frames, at least 4 s of real time, so a stuck download fails the test
  // instead of hanging it. The condition is checked after a step, so one frame always runs.
  bool RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
      Step();
      if (done()) return true;
    }
    return false;
  }
  std::size_t RequestCount() {
    std::lock_guard lock(mutex);
    return requests.size();
  }
  fs::path Folder() const { return dir / "versiondata" / "1.0.0.1"; }

  fs::path dir;
  engine::Engine engine;
  engine::Player player{engine};
  Versions versions;
  Dialogs dialogs;
  engine::GameObject* root = nullptr;
  std::mutex mutex;
  std::map<std::string, std::string> files;
  std::vector<std::string> requests;
  int failures = 0;
  web_test::LoopbackServer server;
  std::vector<std::pair<int64_t, int64_t>> progress;
  int unzipFinished = 0;
};

TEST(MiniClientDownLoaderTestPackagePaths, Md5AndTheRulesOfAListedPath) {
  EXPECT_EQ(MiniClientDownLoader::Md5OfPackagePath("mini/m_0123456789abcdef0123456789abcdef.bin"),
            "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(MiniClientDownLoader::Md5OfPackagePath("a/m_x.y.bin"), "x.y");  // up to the last "."
  EXPECT_EQ(MiniClientDownLoader::Md5OfPackagePath("m_abc.bin"), "");
  const std::string md5 = "0123456789abcdef0123456789abcdef";
  EXPECT_EQ(MiniClientDownLoader::PackagePathProblem("mini/m_" + md5 + ".bin"), "");
  // In order: an absolute path, two that climb with "..", a backslash, 31 digits instead of 32,
  // upper-case digits and a name without "m_".
  for (const std::string& bad : std::vector<std::string>{"/abs/m_" + md5 + ".bin", "../mini/m_" + md5 + ".bin", "mini/../../m_" + md5 + ".bin",
                                std::string("mini\\m_") + md5 + ".bin", "mini/m_" + md5.substr(1) + ".bin",
                                "mini/m_0123456789ABCDEF0123456789abcdef.bin", "mini/" + md5 + ".bin"})
    EXPECT_NE(MiniClientDownLoader::PackagePathProblem(bad), "") << bad;
}

TEST_F(MiniClientDownLoaderTest, AnEmptyListStaysIdleAndABadEntryStartsNothing) {
  MiniClientDownLoader* idle = Start({}, "0");
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_TRUE(idle->PackageList.empty());
  EXPECT_EQ(RequestCount(), 0u);
  EXPECT_TRUE(progress.empty());

  // The first entry is valid and served, so zero requests show that the whole list is checked
  // before anything is fetched.
  MiniClientDownLoader* bad = Start({Serve({{"a", "1"}}), "../../etc/m_0123456789abcdef0123456789abcdef.bin"}, "10");
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_TRUE(bad->PackageList.empty());
  EXPECT_EQ(RequestCount(), 0u) << "a bad entry stops the whole download";
}

TEST_F(MiniClientDownLoaderTest, PackagesComeInOrderWithProgressAgainstTheTotalThenUnpackRecordAndAskForARestart) {
  // Three packages of 10, 20 and 30 bytes: one member with a path of p bytes and n - 9 - p bytes
  // of data makes a package of n bytes.
  auto sized = [this](int n, const std::string& name) {
    // For 20 bytes and "A/b.bytes" this is 20 - 9 - 9 = 2 bytes of data. For 10 bytes and "o" it
    // is 0, so an empty file is unpacked too.
    return Serve({{name, std::string(static_cast<std::size_t>(n) - 9 - name.size(), 'z')}});
  };
  const std::vector<std::string> list{sized(10, "o"), sized(20, "A/b.bytes"), sized(30, "c.bytes")};
  MiniClientDownLoader* d = Start(list, "60");
  ASSERT_TRUE(RunUntil([&] { return d->State == DownLoadState::Done; }));
  // Each package's reports add to the bytes of those finished before it.
  bool sawSecond = false;
  for (const auto& [cur, all] : progress) {
    EXPECT_EQ(all, 60);
    // The second package's reports fall here: 10 finished bytes plus 1 to 20 of its own. Counts
    // that began again at 0 could not end at 60 below.
    if (cur > 10 && cur <= 30) sawSecond = true;
  }
  EXPECT_TRUE(sawSecond);
  EXPECT_EQ(progress.back(), (std::pair<int64_t, int64_t>{60, 60}));
  // Unpacked into the app version's folder and recorded there; the packages are gone.
  EXPECT_TRUE(fs::is_regular_file(Folder() / "o"));
  // Packed as "A/b.bytes" but expected in lower case, on disk and in the table.
  EXPECT_TRUE(fs::is_regular_file(Folder() / "a" / "b.bytes"));
  EXPECT_TRUE(fs::is_regular_file(Folder() / "c.bytes"));
  for (const std::string& p : list) EXPECT_FALSE(fs::exists(dir / p)) << p;
  for (const auto& e : fs::recursive_directory_iterator(Folder()))
    EXPECT_NE(e.path().extension(), ".part") << "each member is renamed into place";
  EXPECT_EQ(GrayFix::Instance()->GetFileFolderPath("a/b.bytes", "1.0.0.1"), "versiondata/1.0.0.1");
  std::ifstream table(dir / "fileversion.txt");
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(table), {}).find("c.bytes\t1.0.0.1"), std::string::npos);
  EXPECT_EQ(engine::Prefs::GetString("InitMiniClient"), GrayFix::GetFolderMd5(Folder().string()));
  EXPECT_EQ(unzipFinished, 1);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "tmp_key_112_autoFix_5");
  EXPECT_FALSE(engine.app.quitRequested);
  dialogs.shown[0].yes();
  EXPECT_TRUE(engine.app.quitRequested);
}

TEST_F(MiniClientDownLoaderTest, APanelThatLoadsAfterTheReportsHearsTheLatestOneAndTheEndOfTheUnpack) {
  UICSRoleMicroPanel::Instance.reset();
  MiniClientDownLoader* d = Start({Serve({{"a.bytes", std::string(40, 'a')}})}, "56");  // 9 + 7 + 40 bytes
  ASSERT_TRUE(RunUntil([&] { return d->State == DownLoadState::Done; }));
  EXPECT_TRUE(progress.empty()) << "no panel heard them";
  auto* late = engine::GameObject::Create("UICSRoleMicro")->AddComponent<UICSRoleMicroPanel>();
  UICSRoleMicroPanel::Instance = engine::Ref<UICSRoleMicroPanel>(late);
  late->downloadCallback = [this](int64_t cur, int64_t all) { progress.emplace_back(cur, all); };
  late->unzipFinished = [this] { ++unzipFinished; };
  // One call delivers both the last progress pair and the end of the unpack, and the earlier
  // reports are not replayed.
  d->ReportToPanel();
  EXPECT_EQ(progress, (std::vector<std::pair<int64_t, int64_t>>{{56, 56}}));
  EXPECT_EQ(unzipFinished, 1);
}

TEST_F(MiniClientDownLoaderTest, TheFrameBudgetWritesTwoMembersOfSixtyBytesAFrameAndAnEmptyPackageFinishesAtOnce) {
  const std::string six(60, 'm');
  const std::vector<std::string> list{Serve({}), Serve({{"a", six}, {"b", six}, {"c", six}, {"d", six}})};
  MiniClientDownLoader* d = Start(list, "1000");
  // Lowered before the first frame runs. With 60-byte members the first leaves 60 of 100 used and
  // the second brings it to 120, which ends the frame.
  d->frameBudget = 100;
  EXPECT_EQ(MiniClientDownLoader::kFrameBudget, 104857600);
  ASSERT_TRUE(RunUntil([&] { return d->State == DownLoadState::UnCompress; }));
  // The empty first package finished when it was opened; from then on every frame writes two
  // members of the second, the one that passes the budget included.
  EXPECT_EQ(d->CurCompressPackageIndex, 1);
  std::vector<int32_t> perFrame;
  for (int i = 0; i < 10 && d->State == DownLoadState::UnCompress; ++i) {
    // An index of 2 means a and b are written and c has not been started.
    if (d->CurSaveFileIndex == 2) {
      EXPECT_FALSE(fs::exists(Folder() / "c"));
    }
    perFrame.push_back(d->CurSaveFileIndex);
    Step();
  }
  EXPECT_EQ(d->State, DownLoadState::Done);
  // Seen after a frame's step: 0 only when the unpack began after this component's step.
  if (!perFrame.empty() && perFrame.front() == 0) perFrame.erase(perFrame.begin());
  // One entry is right for two unpacking frames: the first ends at index 2, and the second writes
  // c and d and leaves UnCompress before it can be recorded.
  EXPECT_EQ(perFrame, std::vector<int32_t>{2});
  EXPECT_TRUE(fs::exists(Folder() / "d"));
  EXPECT_EQ(unzipFinished, 1);
}

TEST_F(MiniClientDownLoaderTest, AWrongMd5IsFetchedAgainAndErrorsAskFromTheFifthOnForGood) {
  MiniClientDownLoader* d = Start({Serve({{"a", "1"}}, true)}, "20");
  ASSERT_TRUE(RunUntil([&] { return !dialogs.shown.empty(); }));
  EXPECT_EQ(dialogs.shown[0].text, "tmp_key_112_autoFix_2");
  EXPECT_FALSE(fs::exists(dir / d->PackageList[0])) << "the mismatching file is deleted";
  // Counted before the answer, so exactly one new request shows that yes causes a single fetch and
  // that the next mismatch asks at once.
  const std::size_t before = RequestCount();
  dialogs.shown[0].yes();
  ASSERT_TRUE(RunUntil([&] { return dialogs.shown.size() == 2; }));
  EXPECT_EQ(RequestCount(), before + 1) << "the same package, from nothing";

  // Download errors: four silent retries in the whole download, then a dialog for every one.
  dialogs.shown.clear();
  {
    std::lock_guard lock(mutex);
    // Requests one to five fail and the fifth error opens the dialog; the yes leads to the sixth
    // failure, which must ask without four more silent retries.
    failures = 6;
  }
  Start({Serve({{"b", "2"}})}, "20");
  ASSERT_TRUE(RunUntil([&] { return !dialogs.shown.empty(); }));
  EXPECT_EQ(dialogs.shown[0].text, "tmp_key_112_autoFix_8");
  dialogs.shown[0].yes();
  ASSERT_TRUE(RunUntil([&] { return dialogs.shown.size() == 2; }));
  EXPECT_EQ(dialogs.shown[1].text, "tmp_key_112_autoFix_8") << "the sixth error asks again";
}

TEST_F(MiniClientDownLoaderTest, AFailedUnpackRestartsFromTheFirstPackageWithItsEntriesDropped) {
  std::string corrupt = PatchPackage::Encode({{"x", "12345"}});
  corrupt.resize(corrupt.size() - 2);  // the member's data is cut
  const std::string good = Serve({{"keep", "k"}});
  // Taken after the cut, so the download check accepts the file and the failure comes from the
  // unpack alone.
  const std::string md5 = engine::Md5::OfBytes(corrupt);
  const std::string bad = "mini/m_" + md5 + ".bin";
  {
    std::lock_guard lock(mutex);
    files["/" + bad] = corrupt;
  }
  // The good package goes first so that something has already been unpacked and recorded when the
  // second fails, and has to be undone.
  MiniClientDownLoader* d = Start({good, bad}, "40");
  ASSERT_TRUE(RunUntil([&] { return !dialogs.shown.empty(); }));
  EXPECT_EQ(dialogs.shown[0].text, "tmp_key_112_autoFix_4");
  EXPECT_FALSE(fs::exists(Folder())) << "the folder goes";
  EXPECT_EQ(GrayFix::Instance()->FixedFileList.Find("keep"), nullptr) << "and the table names nothing in it";
  EXPECT_EQ(d->CurCompressPackageIndex, 0);
  // Mended package on disk: the retry unpacks both from the first, fetching nothing.
  const std::size_t requests = RequestCount();
  std::ofstream(dir / bad, std::ios::binary | std::ios::trunc) << corrupt;  // still the cut one
  dialogs.shown[0].yes();
  ASSERT_TRUE(RunUntil([&] { return dialogs.shown.size() == 2; }));
  EXPECT_EQ(RequestCount(), requests);
  EXPECT_EQ(dialogs.shown[1].text, "tmp_key_112_autoFix_4");
}

TEST_F(MiniClientDownLoaderTest, ASizeThatIsNoNumberShowsProgressWithoutATotalUntilTheLastPackageIsIn) {
  MiniClientDownLoader* d = Start({Serve({{"a", "1"}}), Serve({{"b", "2"}})}, "lots");
  ASSERT_TRUE(RunUntil([&] { return d->State == DownLoadState::Done; }));
  ASSERT_FALSE(progress.empty());
  for (std::size_t i = 0; i + 1 < progress.size(); ++i) EXPECT_EQ(progress[i].second, 0) << i;
  EXPECT_EQ(progress.back().first, progress.back().second) << "the end of the last download completes it";
  // Rules out a closing report of 0 of 0, which would pass the equality above.
  EXPECT_GT(progress.back().second, 0);
}

}  // namespace
