/*
 * Drives update passes of ForceAutoFix against a local HTTP server and checks the requests,
 * dialogs, unpacked files and stored preferences that result. Serve publishes a package list with
 * its packages, Start begins a pass, and RunUntil steps the player until a condition holds, such
 * as the end callback having raised ended. Server threads and the test body share the served files
 * and the recorded requests, so both sides take the mutex. A test that runs a second pass has to
 * reset ended and the recorded requests itself, because they pile up over the life of the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/CorePorts.h"
#include "core/LogManager.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Player.h"
#include "engine/core/Time.h"
#include "engine/core/Prefs.h"
#include "engine/sys/Md5.h"
#include "engine/log/CapturedLog.h"
#include "engine/web/LoopbackServer.h"
#include "resource/ForceAutoFix.h"
#include "resource/PatchPackage.h"
#include "resource/ResPackageConfig.h"
#include "resource/ResourceManager.h"
#include "resource/ResourcePorts.h"

namespace fs = std::filesystem;
using Member = PatchPackage::Member;

namespace {

struct FakeVersions : IGameVersions {
  std::string fix = "1.0.0.1";
  bool HasGameEnter() override { return true; }
  std::string FixVersion() override { return fix; }
  void SetFixVersion(const std::string& v) override { fix = v; }
};

struct Texts : ILocalizedText {
  std::string GetString(std::string_view key) override {
    // Just the prompt with a size gets a template, so its number can be checked; another key comes
    // back as its own text and still identifies the dialog.
    return key == "fixPrompt" ? "Download {0} MB?" : std::string(key);
  }
};

// Holds the answers as callbacks, so a test presses a button later by calling yes or no.
struct Dialog {
  std::string text;
  IPatchRunHost::Action yes, no;
};

// Both ways of asking end in the same list, and nothing is answered here: a pass that waits for
// the player stays waiting until the test calls one of the stored actions.
struct FakeHost : IPatchRunHost {
  std::vector<Dialog> dialogs;
  void ShowNaTil(int32_t, bool, Action yes, Action no, const std::string& text, const std::string&,
                 const std::string&) override {
    dialogs.push_back({text, std::move(yes), std::move(no)});
  }
  void ShowDialogWindow_Natil(const std::string& key, int32_t, bool, Action yes, Action no, const std::string&,
                              const std::string&) override {
    dialogs.push_back({key, std::move(yes), std::move(no)});
  }
};

// Filled by position in the tests: {2, 1, 5, 0, 2, ...} is id 2, load point 1, priority 5, not
// forced, version 2. Keep the field order when adding one, and put new fields last with a default.
struct Row {
  int id, loadPoint, priority, force, version;
  std::string package;  // the bytes served
  std::string paths = "";
  int sizeDelta = 0;    // a listed size that differs from the served bytes
  std::string md5 = "";  // a listed MD5 other than the served bytes'
};

class ForceAutoFixTest : public ::testing::Test {
 protected:
  // The process id and the test name in the folder name keep test processes that run side by side
  // apart. dir is declared before engine, so it is ready when Config reads it.
  ForceAutoFixTest()
      : dir(fs::temp_directory_path() / ("mm_forcefix_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        engine(Config(dir, engine::NetworkReachability::ReachableViaLocalAreaNetwork)) {
    Prepare();
  }
  // The reachability is part of the engine's configuration, so a derived fixture has to choose it
  // here, before the engine is built.
  ForceAutoFixTest(engine::NetworkReachability net)
      : dir(fs::temp_directory_path() / ("mm_forcefix_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        engine(Config(dir, net)) {
    Prepare();
  }
  // Called from the constructor body, when the members whose addresses are handed out below
  // already exist.
  void Prepare() {
    LogManager::ResetForTests();
    CorePorts::SetGameVersions(&versions);
    CorePorts::SetLocalizedText(&texts);
    ResourcePorts::SetPatchRunHost(&host);
    // The pattern takes every path that starts with a slash. The handler runs on the server's
    // threads, hence the lock around the shared maps.
    server.server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::string body;
      {
        std::lock_guard lock(mutex);
        // Recorded before the lookup, so a request answered with 404 counts too; the test of the
        // missing list relies on that.
        requests.push_back(req.path);
        auto it = files.find(req.path);
        if (it == files.end()) {
          res.status = 404;
          return;
        }
        body = it->second;
      }
      // The body was copied under the lock, so the answer is prepared without holding up the test
      // or other requests.
      res.set_content(body, "application/octet-stream");
    });
    server.Start();
    root = engine::GameObject::Create("Root");
    root->AddComponent<ResourceManager>();
    fix = root->AddComponent<ForceAutoFix>();
    // These three are static and outlive a test. They are set again for each fixture because one
    // test empties ConfigPath.
    ForceAutoFix::Path = server.Url("");
    ForceAutoFix::ConfigPath = server.Url("/compress/list.bytes");
    ForceAutoFix::NextFixVersion = std::string("1.0.0.9");
  }
  // The component goes first, while the ports it may use are still set and the engine still
  // exists. The ports are then cleared because they point at members of this fixture, which are
  // destroyed after this body.
  ~ForceAutoFixTest() override {
    engine::Object::DestroyImmediate(root);
    ResourcePorts::SetPatchRunHost(nullptr);
    CorePorts::SetLocalizedText(nullptr);
    CorePorts::SetGameVersions(nullptr);
    engine::Prefs::DeleteAll();
    fs::remove_all(dir);
  }
  // Static because it runs in the initialiser list, before the fixture is complete. It empties the
  // folder before use, so files left by an earlier run cannot satisfy a check.
  static engine::EngineConfig Config(const fs::path& dir, engine::NetworkReachability net) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::EngineConfig cfg;
    cfg.profile.persistentDataPath = dir.string();
    cfg.profile.internetReachability = net;
    return cfg;
  }

  // Serves the package list and the packages of `rows`.
  void Serve(const std::vector<Row>& rows) {
    // The titles stand in the same order as the values joined below. Rows start with their line
    // break, so the last row has none after it.
    std::string table = "ID\tLoadPoint\tPriority\tForceUpdate\tVersion\tSize\tMd5\tPaths";
    // Held until the list is stored, so a server thread sees either the former list and packages
    // or the new ones, not a mixture. Packages of former calls with other ids stay served until
    // ClearFiles.
    std::lock_guard lock(mutex);
    for (const Row& r : rows) {
      // An empty md5 lists the true digest of the served bytes, which makes a valid row; other
      // text makes a row whose package fails the check.
      std::string md5 = r.md5.empty() ? engine::Md5::OfBytes(r.package) : r.md5;
      table += "\r\n" + std::to_string(r.id) + "\t" + std::to_string(r.loadPoint) + "\t" + std::to_string(r.priority) +
               "\t" + std::to_string(r.force) + "\t" + std::to_string(r.version) + "\t" +
               std::to_string(static_cast<int>(r.package.size()) + r.sizeDelta) + "\t" + md5 + "\t" + r.paths;
      files["/compress/package" + std::to_string(r.id) + ".bytes"] = r.package;
    }
    std::string error;
    std::vector<uint8_t> bundle = engine::BundleWriter("compress/list.bytes").AddAsset("list.txt", table).Build(error);
    // A failed ASSERT leaves just this function, which must return void for it to compile.
    ASSERT_TRUE(error.empty()) << error;
    files["/compress/list.bytes"] = std::string(bundle.begin(), bundle.end());
  }
  static std::string Package(const std::vector<Member>& members) { return PatchPackage::Encode(members); }

  // Gives up after 3000 steps of 1/30 s, which is 100 seconds of player time and at least 3
  // seconds of real time. The sleep gives the server threads time to answer. The condition is
  // tested after a step, so at least one step runs even if it already holds.
  bool RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 3000; ++i) {
      player.Step(1.0 / 30);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Returns after a single step if ended was left above zero by an earlier pass.
  bool RunToEnd() {
    return RunUntil([this] { return ended > 0; });
  }
  // Counting the callbacks, rather than setting a flag, lets a test notice a pass that ends twice.
  void Start(int point = 1) {
    fix->Init(true, false, point, [this] { ++ended; });
  }
  // The server's threads record into these: the test changes them under the same lock.
  void ClearRequests() {
    std::lock_guard lock(mutex);
    requests.clear();
  }
  // With the map empty, each path is answered with 404 until Serve fills it again.
  void ClearFiles() {
    std::lock_guard lock(mutex);
    files.clear();
  }
  // Returns a copy, so the caller can walk it without the lock while server threads append.
  std::vector<std::string> Requests() {
    std::lock_guard lock(mutex);
    return requests;
  }
  // Drops the requests for the list, which each pass makes as well. What remains is in order of
  // arrival.
  std::vector<std::string> PackageRequests() {
    std::vector<std::string> out;
    for (const std::string& r : Requests())
      if (r != "/compress/list.bytes") out.push_back(r);
    return out;
  }
  // A missing file reads as an empty string, so comparing with non-empty text also proves that the
  // file exists.
  std::string ReadFile(const std::string& rel) const {
    std::ifstream in(dir / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir;
  // What the server's threads read and record: declared before the server, so they outlive it.
  std::mutex mutex;
  std::map<std::string, std::string> files;
  std::vector<std::string> requests;
  // Outlives the engine, whose web client holds a kept-alive connection to it until it ends.
  web_test::LoopbackServer server;
  engine::Engine engine;
  // Built from engine, so it has to be declared after it.
  engine::Player player{engine};
  logtest::CapturedLog log;
  FakeVersions versions;
  Texts texts;
  FakeHost host;
  engine::GameObject* root = nullptr;
  ForceAutoFix* fix = nullptr;
  int ended = 0;
};

// The same fixture on a carrier network, where a pass asks the player before it fetches packages.
class ForceAutoFixTestMobile : public ForceAutoFixTest {
 protected:
  ForceAutoFixTestMobile() : ForceAutoFixTest(engine::NetworkReachability::ReachableViaCarrierDataNetwork) {}
};

// ID 7 appears twice: it keeps its first place in the row order, before 2, but takes the values of
// its later row. Version therefore becomes 0 from unreadable text instead of keeping the earlier
// 3. The blank line and the unknown column are passed over.
TEST(ForceAutoFixTestResPackageConfig, ColumnsAreMatchedByTitleAndALaterRowReplacesTheEarlier) {
  engine::Engine engine;
  auto config = ResPackageConfig::Create();
  EXPECT_EQ(ResPackageConfig::Instance.value(), config);
  config->LoadConfig("Md5\tID\tVersion\tExtra\r\nabc\t7\t3\tx\r\n\r\ndef\t2\t1\r\nghi\t7\tnot a number\r\n");
  ASSERT_EQ(config->RowOrder(), (std::vector<int>{7, 2}));
  const ResPackageTab* seven = config->GetTab(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->Md5, "ghi");
  EXPECT_EQ(seven->Version, 0);
  EXPECT_EQ(seven->Priority, 0) << "a missing column leaves 0";
  EXPECT_EQ(config->GetTab(2)->Version, 1);
  EXPECT_EQ(config->GetTab(5), nullptr);
}

// The priorities 1, 5, 5, 3 of packages 1 to 4 give the order 2, 3, 4, 1; packages 2 and 3 tie and
// keep their order in the list.
TEST_F(ForceAutoFixTest, NeededPackagesAreFetchedHighestPriorityFirstAndUnpacked) {
  Serve({{1, 1, 1, 0, 2, Package({{"a.txt", "1"}})},
         {2, 1, 5, 0, 2, Package({{"UI/A.png", "png bytes"}, {"ui/b.txt", "b"}})},
         {3, 1, 5, 0, 2, Package({{"c.txt", "3"}})},
         {4, 1, 3, 0, 2, Package({{"d.txt", "4"}})}});
  Start();
  ASSERT_TRUE(RunToEnd());
  // Asked for in this order; the resource manager runs a few at once, so they may arrive in another.
  EXPECT_EQ(fix->DownloadOrder(), (std::vector<int>{2, 3, 4, 1}));
  std::vector<std::string> asked = PackageRequests();
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"/compress/package1.bytes", "/compress/package2.bytes",
                                             "/compress/package3.bytes", "/compress/package4.bytes"}));
  EXPECT_TRUE(host.dialogs.empty()) << "no prompt on a local network";
  // The unpacked path is lower-cased and its extension becomes .bytes, so UI/A.png lands in
  // ui/a.bytes. The preference below keeps the lower-cased original name and holds the package's
  // version, 2.
  EXPECT_EQ(ReadFile("ui/a.bytes"), "png bytes");
  EXPECT_EQ(ReadFile("ui/b.bytes"), "b");
  EXPECT_EQ(engine::Prefs::GetInt("ui/a.png"), 2);
  EXPECT_EQ(engine::Prefs::GetInt("package2"), 2);
  EXPECT_FALSE(engine::Prefs::HasKey("temp_package2")) << "a complete update drops its marks";
  EXPECT_EQ(engine::Prefs::GetString("FixVersion"), "1.0.0.9");
  EXPECT_EQ(versions.fix, "1.0.0.9");
  EXPECT_EQ(fix->DownCount, 4);

  // A second update finds everything current and fetches nothing.
  ClearRequests();
  ended = 0;
  Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(PackageRequests().empty());
  EXPECT_EQ(fix->NeedDownCount, 0);
}

// Load point 5 lies beyond this pass, which runs at 1, so package 2 is counted and not fetched.
// The fix version is stored beforehand to tell a kept value from one that was never written.
TEST_F(ForceAutoFixTest, APackageOfALaterLoadPointWaitsAndKeepsTheStoredVersion) {
  engine::Prefs::SetString("FixVersion", "1.0.0.1");
  Serve({{1, 1, 0, 0, 1, Package({{"a.txt", "1"}})}, {2, 5, 0, 0, 1, Package({{"b.txt", "2"}})}});
  Start(1);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(PackageRequests(), std::vector<std::string>{"/compress/package1.bytes"});
  EXPECT_EQ(fix->notUpdateTabCount, 1);
  EXPECT_EQ(engine::Prefs::GetString("FixVersion"), "1.0.0.1");
  EXPECT_FALSE(engine::Prefs::HasKey("temp_package1"));
}

// Package 1 lists an MD5 that its bytes do not have, so it fails on each try. Giving up writes -1
// for the package and for both paths its row names, separated by a bar. Package 2 succeeds, but
// its temporary mark stays because the update as a whole is not complete.
TEST_F(ForceAutoFixTest, AWrongPackageIsTriedThreeTimesThenGivenUpAndMarked) {
  Serve({{1, 1, 0, 0, 4, Package({{"a.txt", "1"}}), "ui/x.png|ui/y.png", 0, std::string(32, '0')},
         {2, 1, 0, 0, 4, Package({{"b.txt", "2"}})}});
  Start();
  ASSERT_TRUE(RunToEnd());
  int tries = 0;
  for (const std::string& r : PackageRequests()) tries += r == "/compress/package1.bytes";
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(fix->needUpdateTab[1], 3);
  EXPECT_EQ(engine::Prefs::GetInt("package1"), -1);
  EXPECT_EQ(engine::Prefs::GetInt("ui/x.png"), -1);
  EXPECT_EQ(engine::Prefs::GetInt("ui/y.png"), -1);
  EXPECT_FALSE(fs::exists(dir / "a.bytes"));
  EXPECT_EQ(engine::Prefs::GetInt("temp_package2"), 4) << "an update with a failure keeps its marks";
  EXPECT_FALSE(engine::Prefs::HasKey("FixVersion"));
  EXPECT_TRUE(host.dialogs.empty()) << "the package was not forced";
}

// The MD5 matches here, so it is the member names that get the package refused. The good member
// comes first: ok.bytes would exist if names were checked only while writing.
TEST_F(ForceAutoFixTest, UnsafeOrReservedMembersFailThePackageAndWriteNothing) {
  const std::vector<std::vector<Member>> bad = {
      {{"ok.txt", "fine"}, {"../outside.txt", "x"}},
      {{"ok.txt", "fine"}, {"versiondata/1.0.0.2/a.txt", "x"}},
      {{"ok.txt", "fine"}, {"noextension", "x"}},
      {{"ok.txt", "fine"}, {"/abs.txt", "x"}},
  };
  for (const auto& members : bad) {
    SCOPED_TRACE(members[1].path);
    // The round before left package1 at -1, and its requests and end count, so these are reset for
    // the next set of members.
    engine::Prefs::DeleteAll();
    ClearRequests();
    ended = 0;
    Serve({{1, 1, 0, 0, 1, Package(members)}});
    Start();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(fix->needUpdateTab[1], 3);
    EXPECT_FALSE(fs::exists(dir / "ok.bytes")) << "nothing of a refused package is written";
    // The first bad path would resolve to a file beside the test folder, not in it.
    EXPECT_FALSE(fs::exists(dir.parent_path() / "outside.bytes"));
    EXPECT_FALSE(fs::exists(dir / "versiondata"));
    EXPECT_EQ(engine::Prefs::GetInt("package1"), -1);
  }
}

// Package 1 is marked at version 2, the version listed, so it is not fetched again. It still
// counts as needed and as done, which is why both counters reach 2 after a single request.
TEST_F(ForceAutoFixTest, MarksOfAnUnfinishedUpdateCountAtTheNextComparison) {
  Serve({{1, 1, 0, 0, 2, Package({{"a.txt", "1"}})}, {2, 1, 0, 0, 2, Package({{"b.txt", "22"}})}});
  engine::Prefs::SetInt("package1", 2);
  engine::Prefs::SetInt("temp_package1", 2);
  Start();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(PackageRequests(), std::vector<std::string>{"/compress/package2.bytes"});
  EXPECT_EQ(fix->NeedDownCount, 2);
  EXPECT_EQ(fix->DownCount, 2);
  // Encoding the same members again gives the listed sizes; the skipped package adds its size to
  // both totals.
  const int size1 = static_cast<int>(Package({{"a.txt", "1"}}).size());
  const int size2 = static_cast<int>(Package({{"b.txt", "22"}}).size());
  EXPECT_EQ(fix->NeedDownLenght, size1 + size2);
  EXPECT_EQ(fix->DownLenght, size1 + size2);
}

// The first list names a size five bytes above the served one, so the forced package fails until
// the pass gives up on it.
TEST_F(ForceAutoFixTest, AGivenUpForcedPackageAsksToRetryAndTheNewPassEnds) {
  Serve({{1, 1, 0, 1, 1, Package({{"a.txt", "1"}}), "", 5}});
  Start();
  ASSERT_TRUE(RunUntil([this] { return !host.dialogs.empty(); }));
  EXPECT_EQ(host.dialogs[0].text, "refix_prompt");
  EXPECT_EQ(log.Count(engine::LogType::Error, "文件下载失败：1"), 1);
  EXPECT_EQ(ended, 0) << "a forced failure holds the player at the dialog";
  EXPECT_TRUE(fix->HoldOn);

  Serve({{1, 1, 0, 1, 1, Package({{"a.txt", "1"}})}});  // the server has it right now
  // The corrected list must be served before this call, because yes starts the new pass. The
  // package bytes are the same as before, so the pass can only succeed by reading the list again.
  host.dialogs[0].yes();
  ASSERT_TRUE(RunToEnd()) << "the second pass ends";
  EXPECT_EQ(ReadFile("a.bytes"), "1");
  EXPECT_EQ(engine::Prefs::GetInt("package1"), 1);
  EXPECT_EQ(engine::Prefs::GetString("FixVersion"), "1.0.0.9");
}

// The 404 answers are recorded as requests, so waiting for the second and the third one measures
// the wait between them. The wait before the second request is not measured.
TEST_F(ForceAutoFixTest, AFailedListIsAskedAgainAfterAGrowingWaitAndAnEmptyAddressIsAnError) {
  ClearFiles();  // the list is missing at first
  Start();
  ASSERT_TRUE(RunUntil([this] { return Requests().size() >= 2; }));
  const float first = engine::Time::realtimeSinceStartup();
  ASSERT_TRUE(RunUntil([this] { return Requests().size() >= 3; }));
  const float second = engine::Time::realtimeSinceStartup();
  EXPECT_GE(second - first, 1.9f) << "the wait doubles";
  EXPECT_EQ(ended, 0) << "the update waits for its list";
  // A list with no rows is valid: the pass has nothing to fetch and ends.
  Serve({});
  ASSERT_TRUE(RunToEnd());

  ended = 0;
  ForceAutoFix::ConfigPath = std::string();
  ClearRequests();
  Start();
  // No player step has run since Start, so the callback came from within Init itself.
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "ConfigPath"), 1);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(ForceAutoFixTestMobile, AMobileNetworkAsksFirstAndNoEndsWithoutCompleting) {
  // The 64 bytes left out make room for what encoding adds around the content; the padding then
  // brings the package to 3145728 bytes, shown as 3 MB.
  const std::string big(3 * 1048576 - 64, 'z');
  std::string package = Package({{"big.txt", big}});
  package.resize(3 * 1048576, '\0');  // pad the package to 3 MiB exactly: trailing bytes are ignored
  // This version and the stray mark below are bait: a pass that counted as complete would replace
  // the one and remove the other.
  engine::Prefs::SetString("FixVersion", "1.0.0.1");
  engine::Prefs::SetInt("temp_package9", 1);
  Serve({{1, 1, 0, 0, 1, package}});
  Start();
  ASSERT_TRUE(RunUntil([this] { return !host.dialogs.empty(); }));
  EXPECT_EQ(host.dialogs[0].text, "Download 3 MB?");
  EXPECT_TRUE(PackageRequests().empty());
  host.dialogs[0].no();
  EXPECT_EQ(ended, 1);
  // The package was found to be needed but no try was made, so its entry keeps the starting value.
  EXPECT_EQ(fix->needUpdateTab[1], ForceAutoFix::kRequested);
  EXPECT_EQ(engine::Prefs::GetString("FixVersion"), "1.0.0.1") << "a declined update is not complete";
  EXPECT_TRUE(engine::Prefs::HasKey("temp_package9"));
  EXPECT_EQ(ForceAutoFix::GetDownloadSize(), 0.0f);
}

// Listed sizes add up in 64 bits; a negative size, or one larger than any package answer can
// be, makes the list corrupt: nothing is asked, fetched or marked, and the pass ends.
TEST_F(ForceAutoFixTestMobile, ListedSizesSumInSixtyFourBitsAndAnAbsurdSizeIsACorruptList) {
  // 524288000 bytes. Five of them make 2621440000, above the 32-bit limit of 2147483647, and
  // divided by 1048576 they give the 2500 of the prompt.
  const int kMiB500 = 500 * 1048576;
  struct Case {
    const char* what;
    std::vector<int> sizes;
    std::string prompt;  // empty: the list is refused
  } cases[] = {
      {"five packages of 500 MiB", {kMiB500, kMiB500, kMiB500, kMiB500, kMiB500}, "Download 2500 MB?"},
      {"two rows of 2,000,000,000 bytes", {2000000000, 2000000000}, ""},
      {"a negative size", {1000, -5}, ""},
  };
  for (const Case& c : cases) {
    host.dialogs.clear();
    ended = 0;
    // The log count runs on across the cases, so the difference is checked.
    const int corruptBefore = log.Count(engine::LogType::Error, "the package list is corrupt");
    std::vector<Row> rows;
    // The served body is one byte, so a delta of size - 1 lists exactly the wanted size: for -5
    // the delta is -6, and 1 - 6 is -5.
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
      rows.push_back({static_cast<int>(i) + 1, 1, 0, 0, 1, "x", "", c.sizes[i] - 1});
    Serve(rows);
    Start();
    ASSERT_TRUE(RunUntil([&] { return !host.dialogs.empty() || ended > 0; })) << c.what;
    if (!c.prompt.empty()) {
      ASSERT_EQ(host.dialogs.size(), 1u) << c.what;
      EXPECT_EQ(host.dialogs[0].text, c.prompt) << c.what;
      // The factor is 64 bits wide so that the expected value does not overflow int.
      EXPECT_EQ(fix->NeedDownLenght, int64_t{5} * kMiB500);
      // Declining ends the pass, so the shared checks after the branches hold for both kinds of
      // case.
      host.dialogs[0].no();
    } else {
      EXPECT_TRUE(host.dialogs.empty()) << c.what;
      EXPECT_EQ(log.Count(engine::LogType::Error, "the package list is corrupt") - corruptBefore, 1) << c.what;
      EXPECT_EQ(fix->NeedDownCount, 0) << c.what;
      EXPECT_TRUE(fix->needUpdateTab.empty()) << c.what;
    }
    EXPECT_EQ(ended, 1) << c.what;
    EXPECT_TRUE(PackageRequests().empty()) << c.what;
    // The default tells a key that was not written from one that was.
    EXPECT_EQ(engine::Prefs::GetString("FixVersion", "none"), "none") << c.what;
  }
}

}  // namespace
