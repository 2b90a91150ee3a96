/*
 * Exercises a store of typed key and value preferences, both backed by a JSON file and held in
 * memory. The file tests write through one store, save, and open a second one on the same path, so
 * what they check has really passed through the disk. Each of them gets its own folder and starts
 * with the global log counts at zero, which lets them tell silent handling from reported errors.
 * Damaged files, failed saves and reads of the wrong type are covered along with the ordinary
 * round trip.
 */
#include "engine/prefs/PrefsStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/log/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so that comparisons are byte for byte. A file that can't be opened gives an
// empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces any previous content. The stream is closed on return, so the text is on file before a
// store opens it.
void WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

class PrefsStoreTestFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs in parallel from sharing a folder. It is also cleared
    // first, in case an earlier run with the same name was cut short.
    dir_ = fs::temp_directory_path() /
           ("prefs_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "prefs.json";
    // The counts are global to the process, so errors logged by earlier tests would otherwise show
    // up here.
    ResetLogCounts();
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  fs::path path_;
};

TEST_F(PrefsStoreTestFile, ValuesSurviveAReopenInInsertionOrder) {
  {
    // The inner scope ends this store's life before the file is opened again, so the second store
    // can't depend on the first.
    auto prefs = PrefsStore::OpenFile(path_);
    EXPECT_EQ(prefs.size(), 0u);
    prefs.SetString("Language", "English");
    prefs.SetInt("FPS", 30);
    prefs.SetFloat("Volume", 0.1f);
    prefs.SetString("Name", "\xe4\xbd\xa0\xe5\xa5\xbd");  // non-ASCII survives as UTF-8
    prefs.SetInt("Language", 7);  // a type change keeps the key's place
    ASSERT_TRUE(prefs.Save());
  }
  // Saving goes through a temporary file beside the target, which must be gone after a successful
  // save.
  EXPECT_FALSE(fs::exists(fs::path(path_.string() + ".tmp")));
  // The file is the documented typed form, shortest float text included.
  std::string text = ReadFile(path_);
  // The nearest double to 0.1f prints as 0.10000000149011612, so this fails if the float is
  // widened before it is written. The line break in the pattern makes sure that no digits follow.
  EXPECT_NE(text.find("\"f\": 0.1\n"), std::string::npos) << text;

  auto reopened = PrefsStore::OpenFile(path_);
  // Language stays first although it was set a second time, as an integer.
  EXPECT_EQ(reopened.Keys(), (std::vector<std::string>{"Language", "FPS", "Volume", "Name"}));
  EXPECT_EQ(reopened.GetInt("Language"), 7);
  EXPECT_EQ(reopened.GetInt("FPS"), 30);
  EXPECT_EQ(reopened.GetFloat("Volume"), 0.1f);
  EXPECT_EQ(reopened.GetString("Name"), "\xe4\xbd\xa0\xe5\xa5\xbd");
  EXPECT_FALSE(reopened.isDirty());
  EXPECT_EQ(GetLogCounts().errors, 0);
}

TEST_F(PrefsStoreTestFile, DeleteAllEmptiesTheStoreAndSavePersistsIt) {
  {
    auto prefs = PrefsStore::OpenFile(path_);
    prefs.SetString("AppVersion", "1.2.3");
    prefs.SetInt("InitMiniClient", 1);
    ASSERT_TRUE(prefs.Save());
  }
  {
    auto prefs = PrefsStore::OpenFile(path_);
    ASSERT_TRUE(prefs.HasKey("AppVersion"));
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("AppVersion"));
    EXPECT_FALSE(prefs.HasKey("InitMiniClient"));
    EXPECT_EQ(prefs.GetString("AppVersion", "none"), "none");
    // DeleteAll changes the store in memory, and this save is what carries the deletion to the
    // file.
    ASSERT_TRUE(prefs.Save());
  }
  auto reopened = PrefsStore::OpenFile(path_);
  EXPECT_EQ(reopened.size(), 0u);
}

TEST_F(PrefsStoreTestFile, DeleteKeyRemovesOnlyThatKeyAndKeepsTheOrder) {
  auto prefs = PrefsStore::OpenFile(path_);
  prefs.SetInt("a", 1);
  prefs.SetInt("b", 2);
  prefs.SetInt("c", 3);
  prefs.DeleteKey("b");
  // Deleting a key that isn't there must do nothing.
  prefs.DeleteKey("missing");
  prefs.SetInt("b", 4);  // comes back at the end
  ASSERT_TRUE(prefs.Save());
  auto reopened = PrefsStore::OpenFile(path_);
  EXPECT_EQ(reopened.Keys(), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(reopened.GetInt("c"), 3);
  EXPECT_EQ(reopened.GetInt("b"), 4);
}

TEST_F(PrefsStoreTestFile, MissingFileIsSimplyEmpty) {
  auto prefs = PrefsStore::OpenFile(dir_ / "sub" / "prefs.json");
  EXPECT_EQ(prefs.size(), 0u);
  // A missing file is the normal first start, so it must not be logged as an error, unlike the
  // damaged files further on.
  EXPECT_EQ(GetLogCounts().errors, 0);
  // Save creates the missing folder.
  prefs.SetInt("x", 1);
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(PrefsStore::OpenFile(dir_ / "sub" / "prefs.json").GetInt("x"), 1);
}

TEST_F(PrefsStoreTestFile, CorruptFileIsReportedSetAsideAndReplacedByAnEmptyStore) {
  struct Case {
    const char* name;
    std::string text;
  };
  // These cover text that doesn't parse, valid JSON of the wrong shape, and values that don't fit
  // their tag. For example, 5000000000 is above the int32 limit of 2147483647. An empty file
  // counts as damaged, not as missing.
  const Case cases[] = {
      {"truncated JSON", "{\"Language\": {\"s\": \"Eng"},
      {"top level array", "[1, 2]"},
      {"untyped value", "{\"Language\": \"English\"}"},
      {"unknown type tag", "{\"Language\": {\"x\": \"English\"}}"},
      {"tag of the wrong JSON type", "{\"FPS\": {\"i\": \"30\"}}"},
      {"int out of int32 range", "{\"FPS\": {\"i\": 5000000000}}"},
      {"fractional int", "{\"FPS\": {\"i\": 2.5}}"},
      {"two values in one entry", "{\"FPS\": {\"i\": 1, \"s\": \"1\"}}"},
      {"empty file", ""},
  };
  const fs::path bad = path_.string() + ".bad";
  // An older copy is put there first to show that setting a file aside also works when the target
  // name is taken.
  WriteFile(bad, "an older bad file");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path_, c.text);
    // Reset in each round so that exactly one error is expected per damaged file.
    ResetLogCounts();
    auto prefs = PrefsStore::OpenFile(path_);
    EXPECT_EQ(GetLogCounts().errors, 1);
    EXPECT_EQ(prefs.size(), 0u);
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(ReadFile(bad), c.text);  // the original bytes are kept, replacing the older copy

    // The store works normally afterwards and the next Save writes a fresh file.
    prefs.SetString("Language", "English");
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(PrefsStore::OpenFile(path_).GetString("Language"), "English");
    // Saving the new store must not touch the copy that was set aside.
    EXPECT_EQ(ReadFile(bad), c.text);
  }
}

TEST_F(PrefsStoreTestFile, NonFiniteFloatsRoundTrip) {
  {
    auto prefs = PrefsStore::OpenFile(path_);
    // JSON has no number form for NaN or the infinities, so these values only survive if the store
    // writes them in some other way.
    prefs.SetFloat("nan", std::nanf(""));
    prefs.SetFloat("inf", INFINITY);
    prefs.SetFloat("ninf", -INFINITY);
    // This is the largest finite float, which must not turn into infinity when it is printed and
    // parsed.
    prefs.SetFloat("big", 3.4028235e38f);
    ASSERT_TRUE(prefs.Save());
  }
  auto prefs = PrefsStore::OpenFile(path_);
  EXPECT_EQ(GetLogCounts().errors, 0);
  // NaN is unequal to itself, so EXPECT_EQ could not be used.
  EXPECT_TRUE(std::isnan(prefs.GetFloat("nan")));
  EXPECT_EQ(prefs.GetFloat("inf"), INFINITY);
  EXPECT_EQ(prefs.GetFloat("ninf"), -INFINITY);
  EXPECT_EQ(prefs.GetFloat("big"), 3.4028235e38f);
}

TEST_F(PrefsStoreTestFile, HandWrittenFileAcceptsIntegralFloats) {
  // A person would write 1 and not 1.0, so a whole number is accepted under the float tag. The
  // integer is the lowest int32 value, which must pass the range check.
  WriteFile(path_, R"({"Volume": {"f": 1}, "FPS": {"i": -2147483648}})");
  auto prefs = PrefsStore::OpenFile(path_);
  EXPECT_EQ(prefs.GetFloat("Volume"), 1.0f);
  EXPECT_EQ(prefs.GetInt("FPS"), INT32_MIN);
  EXPECT_EQ(GetLogCounts().errors, 0);
}

TEST_F(PrefsStoreTestFile, SaveFailureIsReportedAndKeepsTheValues) {
  fs::create_directories(dir_ / "blocked");
  // A directory in the file's place cannot be replaced by the rename.
  auto prefs = PrefsStore::OpenFile(dir_ / "blocked");
  EXPECT_EQ(GetLogCounts().errors, 1);
  EXPECT_TRUE(fs::is_directory(dir_ / "blocked"));  // left where it is
  ResetLogCounts();
  prefs.SetInt("x", 1);
  // The save fails but the store stays dirty and keeps its values, so nothing is lost and a later
  // save can try again. The temporary file must not be left behind either.
  EXPECT_FALSE(prefs.Save());
  EXPECT_GE(GetLogCounts().errors, 1);
  EXPECT_TRUE(prefs.isDirty());
  EXPECT_EQ(prefs.GetInt("x"), 1);
  EXPECT_FALSE(fs::exists(dir_ / "blocked.tmp"));
}

TEST(PrefsStoreTest, ReadingAKeyOfAnotherTypeGivesTheDefault) {
  auto prefs = PrefsStore::Memory();
  prefs.SetString("s", "text");
  prefs.SetInt("i", 5);
  prefs.SetFloat("f", 2.5f);

  // The defaults differ from what a conversion or a zero value would give, so a hit on the wrong
  // type can't pass unnoticed.
  EXPECT_EQ(prefs.GetInt("s", -1), -1);
  EXPECT_EQ(prefs.GetFloat("s", -1.0f), -1.0f);
  EXPECT_EQ(prefs.GetString("i", "d"), "d");
  EXPECT_EQ(prefs.GetFloat("i", -1.0f), -1.0f);  // no int-to-float conversion
  EXPECT_EQ(prefs.GetString("f", "d"), "d");
  EXPECT_EQ(prefs.GetInt("f", -1), -1);
  EXPECT_EQ(prefs.GetInt("missing", 9), 9);

  EXPECT_EQ(prefs.GetString("s"), "text");
  EXPECT_EQ(prefs.GetInt("i"), 5);
  EXPECT_EQ(prefs.GetFloat("f"), 2.5f);
  EXPECT_TRUE(prefs.HasKey("i"));
  EXPECT_FALSE(prefs.HasKey("missing"));
}

TEST(PrefsStoreTest, MemoryBackendSaveIsANoOp) {
  auto prefs = PrefsStore::Memory();
  EXPECT_FALSE(prefs.isFileBacked());
  prefs.SetInt("x", 1);
  // There is nothing to write to, and that counts as success, so callers need not check which kind
  // of store they hold.
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(prefs.GetInt("x"), 1);
}

}  // namespace
}  // namespace engine
