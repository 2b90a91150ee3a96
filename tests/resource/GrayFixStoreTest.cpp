/*
 * Checks the stored side of GrayFix: which version folder a resource is read from, how the table
 * of patched files is saved and loaded, and what the wiping calls leave behind. The fixture gives
 * the engine an empty temporary folder as its persistent data path, and the tests then compare
 * that folder, the preferences and the log counts with what they expect. Log counts are reset for
 * each test, so expected errors and warnings are absolute numbers. The last test reaches the same
 * table from Lua through the shared instance.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/files/File.h"
#include "engine/log/Log.h"
#include "core/CorePorts.h"
#include "lua/State.h"
#include "resource/GrayFix.h"

namespace fs = std::filesystem;

namespace {

// A letter, an underscore and 32 lower-case hex digits. SetFixData refuses an edge whose package
// name does not have a proper form, so the graph tests need a valid one.
const std::string kPkg = "a_0123456789abcdef0123456789abcdef";

// The versions are plain fields, so a test picks the app version before the call under test.
struct FakeVersions : IGameVersions {
  std::string app = "1.0.0.1", fix = "1.0.0.1";
  bool HasGameEnter() override { return true; }
  std::string AppVersion() override { return app; }
  std::string FixVersion() override { return fix; }
};

engine::EngineConfig ConfigIn(const fs::path& dir) {
  engine::EngineConfig cfg;
  cfg.profile.persistentDataPath = dir.string();
  return cfg;
}

// The random seed can be the same in two runs, so the folder may exist already and is emptied
// first.
fs::path FreshDir(const char* name) {
  auto dir = fs::temp_directory_path() /
             ("mm_patch_" + std::string(name) + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the next
// line of a test already finds the bytes on disk.
void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

class GrayFixStoreTest : public ::testing::Test {
 protected:
  // dir is declared first, so the folder exists by the time the engine is configured with it.
  GrayFixStoreTest() : dir(FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name())), engine(ConfigIn(dir)) {
    CorePorts::SetGameVersions(&versions);
    // Comes after the engine is built, so whatever its start logged is not counted.
    engine::ResetLogCounts();
  }
  ~GrayFixStoreTest() override {
    CorePorts::SetGameVersions(nullptr);
    fs::remove_all(dir);
  }
  // The main line 1 -> 2 -> 4 -> 5 -> 6 and a branch 2 -> 3.
  void MainLineWithBranch() {
    std::string data;
    for (auto [from, to] : {std::pair{1, 2}, {2, 4}, {4, 5}, {5, 6}, {2, 3}})
      data += "1.0.0." + std::to_string(from) + "|1.0.0." + std::to_string(to) + "|" + kPkg + ";";
    fix.SetFixData(data, "", "");
  }

  fs::path dir;
  engine::Engine engine;
  FakeVersions versions;
  GrayFix fix;
};

// The login copies are 2 and 5: resource version 4 takes 2, version 6 takes 5, and no version
// takes the newest. Copy 3 sits on the branch, so version 6, whose chain is 1, 2, 4, 5, 6, does
// not see it. Paths are compared lower-cased and with their extension changed to .bytes.
TEST_F(GrayFixStoreTest, FolderIsTheNewestCopyNotNewerThanTheResourceVersionOnItsChain) {
  MainLineWithBranch();
  // Recorded newest first on purpose, so the lookups cannot depend on the order of the calls.
  fix.RecordFixedFile("ui/login.bytes", "1.0.0.5");
  fix.RecordFixedFile("ui/login.bytes", "1.0.0.2");
  fix.RecordFixedFile("ui/branch.bytes", "1.0.0.3");
  fix.RecordFixedFile("ui/outside.bytes", "1.0.0.8");  // not in the graph: on every chain
  fix.RecordFixedFile("ui/outside.bytes", "1.0.0.0");
  struct Case {
    const char* path;
    const char* version;
    const char* folder;
  } cases[] = {
      {"UI/Login.prefab", "1.0.0.4", "versiondata/1.0.0.2"},
      {"ui/login.prefab", "", "versiondata/1.0.0.5"},
      {"ui/login.unity3d", "1.0.0.6", "versiondata/1.0.0.5"},
      {"ui/login.prefab", "1.0.0.1", ""},        // every copy is newer
      {"ui/branch.prefab", "1.0.0.6", ""},       // another branch: read from the package
      {"ui/branch.prefab", "1.0.0.3", "versiondata/1.0.0.3"},
      {"ui/outside.prefab", "1.0.0.9", "versiondata/1.0.0.8"},
      {"ui/outside.prefab", "1.0.0.6", "versiondata/1.0.0.0"},
      {"ui/unknown.prefab", "1.0.0.4", ""},
      {"ui/login.prefab", "1.0.0", ""},          // a malformed resource version takes no copy
      {"ui/a.b/login.prefab", "1.0.0.4", ""},    // cut at the last '.'
  };
  for (const Case& c : cases) EXPECT_EQ(fix.GetFileFolderPath(c.path, c.version), c.folder) << c.path << " @ " << c.version;
}

TEST_F(GrayFixStoreTest, RecordingKeepsVersionsAscendingAndDuplicates) {
  for (const char* v : {"1.0.0.10", "1.0.0.2", "1.0.0.9", "1.0.0.2"}) fix.RecordFixedFile("a.bytes", v);
  const auto* e = fix.FixedFileList.Find("a.bytes");
  ASSERT_NE(e, nullptr);
  std::vector<std::string> got;
  for (const auto& c : e->copies) got.push_back(c.version);
  EXPECT_EQ(got, (std::vector<std::string>{"1.0.0.2", "1.0.0.2", "1.0.0.9", "1.0.0.10"}));

  // A version becomes a folder name, so a malformed one is refused with an error, and not even an
  // empty entry is left for the file.
  EXPECT_FALSE(fix.RecordFixedFile("b.bytes", "../1.0.0.1"));
  EXPECT_EQ(fix.FixedFileList.Find("b.bytes"), nullptr);
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
}

// Files are written in the order they were first recorded, not alphabetically. A line holds the
// file name and its versions, separated by tabs.
TEST_F(GrayFixStoreTest, TheTableSurvivesASaveAndALoadInOrder) {
  fix.RecordFixedFile("z/last.bytes", "1.0.0.3");
  fix.RecordFixedFile("a/first.bytes", "1.0.0.2");
  fix.RecordFixedFile("a/first.bytes", "1.0.0.4");
  fix.RecordFixedFile("m/middle.bytes", "1.0.0.2");
  ASSERT_TRUE(fix.SaveFixedFile());

  auto raw = engine::File::ReadAllBytes((dir / "fileversion.txt").string());
  ASSERT_TRUE(raw);
  EXPECT_EQ(std::string(raw->begin(), raw->end()),
            "z/last.bytes\t1.0.0.3\r\na/first.bytes\t1.0.0.2\t1.0.0.4\r\nm/middle.bytes\t1.0.0.2\r\n");
  // No file with the .new ending may remain once a save has succeeded.
  EXPECT_FALSE(fs::exists(dir / "fileversion.txt.new"));

  // A second object reads the same persistent folder, so what it holds can only come from the
  // file.
  GrayFix loaded;
  loaded.InitFixedFile();
  EXPECT_EQ(loaded.FixedFileList.ToText(), fix.FixedFileList.ToText());
  ASSERT_EQ(loaded.FixedFileList.size(), 3u);
  EXPECT_EQ(loaded.FixedFileList.entries()[0].key, "z/last.bytes");
  EXPECT_EQ(loaded.FixedFileList.entries()[2].key, "m/middle.bytes");
}

// An entry missing from the file stays, one that is present gets the file's versions in place of
// its own, and a new one goes to the end. The lines end in LF, CRLF or a bare CR. Only the
// malformed version logs an error; the line without versions and the blank one are skipped
// silently.
TEST_F(GrayFixStoreTest, LoadingMergesGoodLinesAndRefusesUnsafeOnes) {
  fix.RecordFixedFile("kept.bytes", "1.0.0.1");
  fix.RecordFixedFile("replaced.bytes", "1.0.0.1");
  Write(dir / "fileversion.txt",
        "replaced.bytes\t1.0.0.3\t1.0.0.2\n"  // file order is kept, not sorted
        "lonely.bytes\r\n"                     // fewer than two fields
        "\n"
        "evil.bytes\t../../..\r"
        "new.bytes\t1.0.0.4\r\n");
  fix.InitFixedFile();
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
  EXPECT_EQ(fix.FixedFileList.ToText(),
            "kept.bytes\t1.0.0.1\r\nreplaced.bytes\t1.0.0.3\t1.0.0.2\r\nnew.bytes\t1.0.0.4\r\n");
}

// Before the first save there is no file, which is a normal state: the table stays and no error is
// logged.
TEST_F(GrayFixStoreTest, AMissingTableFileLeavesTheTable) {
  fix.RecordFixedFile("kept.bytes", "1.0.0.1");
  fix.InitFixedFile();
  EXPECT_EQ(fix.FixedFileList.size(), 1u);
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

// The graph and the table in memory go together with the table file and the version folders; a
// file outside the patch store survives.
TEST_F(GrayFixStoreTest, FirstEnterGameWipesTheStore) {
  MainLineWithBranch();
  fix.RecordFixedFile("a.bytes", "1.0.0.2");
  ASSERT_TRUE(fix.SaveFixedFile());
  Write(dir / "versiondata/1.0.0.2/a.bytes", "x");
  Write(dir / "keep.txt", "y");
  fix.OnFirstEnterGame();
  EXPECT_FALSE(fs::exists(dir / "fileversion.txt"));
  EXPECT_FALSE(fs::exists(dir / "versiondata"));
  EXPECT_TRUE(fs::exists(dir / "keep.txt"));
  EXPECT_TRUE(fix.FixNodeDic.empty());
  EXPECT_EQ(fix.FixedFileList.size(), 0u);
  fix.OnFirstEnterGame();  // nothing left: no error
  EXPECT_EQ(engine::GetLogCounts().errors, 0);
}

// Language has nothing to do with patching, so its loss shows that the preferences are cleared as
// a whole.
TEST_F(GrayFixStoreTest, FixClientDropsEverySetting) {
  engine::Prefs::SetString("Language", "En");
  Write(dir / "versiondata/1.0.0.2/a.bytes", "x");
  fix.FixClient();
  EXPECT_FALSE(engine::Prefs::HasKey("Language"));
  EXPECT_FALSE(fs::exists(dir / "versiondata"));
}

TEST_F(GrayFixStoreTest, AMiniClientKeepsOnlyTheAppVersionFolder) {
  versions.app = "1.0.0.3";
  Write(dir / "fileversion.txt", "a.bytes\t1.0.0.2\r\n");
  Write(dir / "versiondata/1.0.0.2/a.bytes", "old");
  Write(dir / "versiondata/1.0.0.3/a.bytes", "mini");
  fix.OnFixMiniClient("feed");
  EXPECT_FALSE(fs::exists(dir / "fileversion.txt"));
  EXPECT_FALSE(fs::exists(dir / "versiondata/1.0.0.2"));
  EXPECT_TRUE(fs::exists(dir / "versiondata/1.0.0.3/a.bytes"));
  EXPECT_EQ(engine::Prefs::GetString("InitMiniClient"), "feed");
  EXPECT_EQ(engine::Prefs::GetString("AppVersion"), "1.0.0.3");
  EXPECT_EQ(engine::Prefs::GetString("FixVersion"), "1.0.0.3");
}

// Sets or clears the immutable flag of a file; false where the file system has no such flag.
bool SetImmutable(const fs::path& p, bool on) {
  // Read-only access is enough for the flag calls, and an immutable file could not be opened for
  // writing when the flag has to be cleared.
  int fd = ::open(p.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  // The present flags are read first, so that the file's other flags are kept.
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    // Linux demands a special capability for this, so an ordinary user gets false as well, and the
    // caller skips its test.
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

// Having no versiondata folder is not a failure to clean up: the client is adopted without a
// warning.
TEST_F(GrayFixStoreTest, AMiniClientWithoutVersionFoldersIsAdopted) {
  versions.app = "1.0.0.3";
  Write(dir / "fileversion.txt", "a.bytes\t1.0.0.2\r\n");
  fix.OnFixMiniClient("feed");
  EXPECT_FALSE(fs::exists(dir / "fileversion.txt"));
  EXPECT_EQ(engine::Prefs::GetString("InitMiniClient"), "feed");
  EXPECT_EQ(engine::Prefs::GetString("AppVersion"), "1.0.0.3");
  EXPECT_EQ(engine::Prefs::GetString("FixVersion"), "1.0.0.3");
  EXPECT_EQ(engine::GetLogCounts().warnings, 0);
}

TEST_F(GrayFixStoreTest, AMiniClientWhoseOldFolderCannotGoIsNotAdopted) {
  versions.app = "1.0.0.3";
  const fs::path stuck = dir / "versiondata/1.0.0.2/a.bytes";
  Write(stuck, "old");
  Write(dir / "versiondata/1.0.0.3/a.bytes", "mini");
  if (!SetImmutable(stuck, true)) GTEST_SKIP() << "no immutable flag on this file system";
  fix.OnFixMiniClient("feed");
  // Cleared straight after the call and before the checks, because the fixture's destructor has to
  // delete this file.
  SetImmutable(stuck, false);
  EXPECT_FALSE(engine::Prefs::HasKey("InitMiniClient"));
  EXPECT_FALSE(engine::Prefs::HasKey("AppVersion"));
  EXPECT_EQ(engine::GetLogCounts().warnings, 1);
}

// The .meta and .DS_Store files must not count. The folder's digest is the MD5 of each file joined
// in list order, here 64 digits for two files, not a digest of digests.
TEST_F(GrayFixStoreTest, DigestsOfFilesAndFolders) {
  Write(dir / "pkg/one.bytes", "hello");
  Write(dir / "pkg/sub/two.bytes", "world");
  Write(dir / "pkg/one.bytes.meta", "skipped");
  Write(dir / "pkg/.DS_Store", "skipped");
  EXPECT_EQ(GrayFix::GetMd5((dir / "pkg/one.bytes").string()), "5d41402abc4b2a76b9719d911017c592");
  EXPECT_EQ(GrayFix::GetMd5((dir / "pkg/none.bytes").string()), "");

  auto files = GrayFix::GetAllFiles((dir / "pkg").string(), "*.*", true);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(fs::path(files[0]).filename(), "one.bytes");
  EXPECT_EQ(fs::path(files[1]).filename(), "two.bytes");
  // Without the subfolders just one.bytes is found.
  EXPECT_EQ(GrayFix::GetAllFiles((dir / "pkg").string(), "*.*", false).size(), 1u);

  EXPECT_EQ(GrayFix::GetFolderMd5((dir / "pkg").string()),
            "5d41402abc4b2a76b9719d911017c592" "7d793037a0760186574b0282f2f435e7");
  EXPECT_EQ(GrayFix::GetFolderMd5((dir / "missing").string()), "");
  fs::create_directories(dir / "empty");
  EXPECT_EQ(GrayFix::GetFolderMd5((dir / "empty").string()), "");
}

}  // namespace

TEST_F(GrayFixStoreTest, ScriptsGetAndSetThePatchedFileTable) {
  // set_Instance takes a shared pointer, so the fixture's own fix member cannot be used here.
  auto shared = std::make_shared<GrayFix>();
  shared->RecordFixedFile("ui/login.bytes", "1.0.0.5");
  shared->RecordFixedFile("ui/login.bytes", "1.0.0.2");
  GrayFix::set_Instance(shared);
  auto state = lua::State::Create();
  state->Bind();
  EXPECT_TRUE(state->DoString(R"(
    local t = GrayFix.Instance.FixedFileList
    return #t['ui/login.bytes'] == 2 and t['ui/login.bytes'][1] == '1.0.0.2' and t['ui/login.bytes'][2] == '1.0.0.5'
  )")[0].ToBool());

  // A version names a folder: an entry holding a malformed one is refused, the others are set.
  state->DoString(R"(
    GrayFix.Instance.FixedFileList = { ['a.bytes'] = { '1.0.0.3' }, ['b.bytes'] = { '../1.0.0.1' } }
  )");
  // The assignment replaces the table: the login entry is gone and only the well-formed one is
  // set.
  EXPECT_EQ(shared->FixedFileList.ToText(), "a.bytes\t1.0.0.3\r\n");
  EXPECT_EQ(engine::GetLogCounts().errors, 1);
  EXPECT_EQ(shared->GetFileFolderPath("A.prefab", "1.0.0.4"), "versiondata/1.0.0.3");
  state.reset();
  // The instance is static and would otherwise reach into later tests.
  GrayFix::set_Instance(nullptr);
}
