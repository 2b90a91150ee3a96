/*
 * Checks the file layer from bytes up to paths: the binary writer and reader, whole-file helpers,
 * streams, directory listings, package paths and JSON parsing. Tests that touch the disk work in a
 * fresh temporary directory and remove it at the end. Failures are expected as return values, such
 * as an empty optional, false, -1 or a reader that is no longer ok, and not as exceptions. Many
 * tests run a table of inputs and print the entry's text when one fails.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/files/BinaryReader.h"
#include "engine/files/BinaryWriter.h"
#include "engine/files/Directory.h"
#include "engine/files/File.h"
#include "engine/files/FileStream.h"
#include "engine/files/Json.h"
#include "engine/files/Paths.h"
#include "engine/log/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The name can repeat between runs, so anything left from an earlier one is deleted first. Tests
// need different names to keep their directories apart, and the caller removes the directory when
// done.
fs::path TempDir(const char* name) {
  auto dir = fs::temp_directory_path() /
             ("mm_files_" + std::string(name) + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Lets byte lists mix numbers and characters. Values are cut to their low eight bits, so entries
// should stay within 0 to 255.
std::vector<uint8_t> B(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int x : v) out.push_back(static_cast<uint8_t>(x));
  return out;
}

}  // namespace

TEST(FilesTest, RoundTripsEveryKindLittleEndian) {
  BinaryWriter w;
  w.Write(uint8_t{0xAB});
  w.Write(int16_t{-2});
  w.Write(uint32_t{0x01020304});
  w.Write(int64_t{-5});
  w.Write(1.5f);
  w.Write(2.25);
  w.Write(true);
  // The length is stored seven bits to a byte, so 127 is the most that fits in one. 200 becomes
  // 0xC8 0x01.
  w.Write(std::string(200, 'x'));  // a two-byte length
  w.Write("ü");
  // Offset 3 is the first byte of the uint32, after one byte for the uint8 and two for the int16.
  EXPECT_EQ(w.data()[3], 0x04);  // low byte first
  // The data carries no type marks, so the reads must repeat the writes in the same order and with
  // the same widths. Nothing remaining at the end shows that the sizes agreed.
  BinaryReader r(w.data());
  EXPECT_EQ(r.ReadByte(), 0xAB);
  EXPECT_EQ(r.ReadInt16(), -2);
  EXPECT_EQ(r.ReadUInt32(), 0x01020304u);
  EXPECT_EQ(r.ReadInt64(), -5);
  EXPECT_EQ(r.ReadSingle(), 1.5f);
  EXPECT_EQ(r.ReadDouble(), 2.25);
  EXPECT_TRUE(r.ReadBoolean());
  EXPECT_EQ(r.ReadString(), std::string(200, 'x'));
  EXPECT_EQ(r.ReadString(), "ü");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(FilesTest, ShortOrHostileDataFailsWithoutReadingPastTheEnd) {
  // Inputs that end too early or announce more than they hold. The bytes FF FF FF FF 07 decode to
  // 2^31 - 1, far beyond the data, so the length must be checked before anything is allocated or
  // read. A 32-bit length takes at most five bytes, so a sixth is an error.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int op;  // 0 int32, 1 string, 2 bytes(10), 3 int64
  } cases[] = {
      {"int32 from three bytes", B({1, 2, 3}), 0},
      {"string longer than the data", B({5, 'a', 'b'}), 1},
      {"string length of two billion", B({0xFF, 0xFF, 0xFF, 0xFF, 0x07}), 1},
      {"length with six continuation bytes", B({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), 1},
      {"length cut in the middle", B({0x80}), 1},
      {"ten bytes from four", B({1, 2, 3, 4}), 2},
      {"int64 from nothing", {}, 3},
  };
  for (const Case& c : cases) {
    BinaryReader r(c.bytes);
    switch (c.op) {
      case 0: EXPECT_EQ(r.ReadInt32(), 0) << c.what; break;
      case 1: EXPECT_EQ(r.ReadString(), "") << c.what; break;
      case 2: EXPECT_TRUE(r.ReadBytes(10).empty()) << c.what; break;
      case 3: EXPECT_EQ(r.ReadInt64(), 0) << c.what; break;
    }
    EXPECT_FALSE(r.ok()) << c.what;
    // The failure is sticky: the three-byte case still has a 1 at its start, yet every later read
    // gives 0. Callers can therefore read a whole record and check ok() once.
    EXPECT_EQ(r.ReadByte(), 0) << c.what;  // stays failed
  }
}

TEST(FilesTest, ReadAllTextHandlesByteOrderMarks) {
  auto dir = TempDir("bom");
  // The text comes back as UTF-8 whatever the file's encoding: the UTF-16 unit 0x00E9 turns into
  // the two bytes C3 A9. The mark itself is never part of the text.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string text;
  } cases[] = {
      {"plain", B({'h', 'i'}), "hi"},
      {"UTF-8 mark dropped", B({0xEF, 0xBB, 0xBF, 'h', 'i'}), "hi"},
      {"UTF-16 LE", B({0xFF, 0xFE, 'h', 0, 0xE9, 0}), "h\xC3\xA9"},
      {"UTF-16 BE", B({0xFE, 0xFF, 0, 'h', 0, 'i'}), "hi"},
      {"empty", {}, ""},
  };
  for (const Case& c : cases) {
    std::string path = (dir / "t.txt").string();
    ASSERT_TRUE(File::WriteAllBytes(path, c.bytes));
    // The "?" keeps a failed read apart from an empty file, which must give an empty string.
    EXPECT_EQ(File::ReadAllText(path).value_or("?"), c.text) << c.what;
  }
  fs::remove_all(dir);
}

TEST(FilesTest, LinesSplitAtEveryEndingAndAreWrittenWithCrLf) {
  auto dir = TempDir("lines");
  std::string path = (dir / "l.txt").string();
  ASSERT_TRUE(File::WriteAllText(path, "a\r\nb\nc\rd\r\n"));
  // Covers CRLF, LF and a lone CR. The ending after "d" closes that line and does not start an
  // empty fifth one.
  EXPECT_EQ(File::ReadAllLines(path).value(), (std::vector<std::string>{"a", "b", "c", "d"}));
  ASSERT_TRUE(File::WriteAllLines(path, {"x", "y"}));
  EXPECT_EQ(File::ReadAllText(path).value(), "x\r\ny\r\n");
  ASSERT_TRUE(File::AppendAllText(path, "z"));
  // Two lines of three bytes each plus the appended "z" make 7, so appending adds no line ending.
  EXPECT_EQ(File::Length(path), 7);
  fs::remove_all(dir);
}

TEST(FilesTest, CopyMoveAndDeleteKeepDataSafe) {
  auto dir = TempDir("copy");
  std::string a = (dir / "a").string(), b = (dir / "b").string();
  File::WriteAllText(a, "one");
  File::WriteAllText(b, "two");
  // Clears the counts so that the one error below can only come from the refused copy.
  ResetLogCounts();
  EXPECT_FALSE(File::Copy(a, b, false));  // refused, b kept
  EXPECT_EQ(GetLogCounts().errors, 1);
  EXPECT_EQ(File::ReadAllText(b).value(), "two");
  EXPECT_TRUE(File::Copy(a, b, true));
  EXPECT_EQ(File::ReadAllText(b).value(), "one");
  File::WriteAllText(a, "three");
  EXPECT_TRUE(File::Move(a, b));  // replaces
  EXPECT_FALSE(File::Exists(a));
  EXPECT_EQ(File::ReadAllText(b).value(), "three");
  EXPECT_TRUE(File::Delete(b));
  EXPECT_TRUE(File::Delete(b));  // already gone: fine
  EXPECT_FALSE(File::ReadAllBytes(b).has_value());
  // Length uses -1 for a missing file, since 0 is a valid length.
  EXPECT_EQ(File::Length(b), -1);
  fs::remove_all(dir);
}

TEST(FilesTest, FileStreamAppendsAndFlushesEachBlock) {
  auto dir = TempDir("stream");
  std::string path = (dir / "s.bin").string();
  {
    // The directory is new, so append mode has to create the file as well.
    FileStream s(path, FileMode::Append);
    ASSERT_TRUE(s.isOpen());
    EXPECT_TRUE(s.Write(B({1, 2})));
    // Reads the size through the file system while the stream is still open, which shows that the
    // two bytes did not stay in a buffer.
    EXPECT_EQ(File::Length(path), 2);  // on disk before the stream closes
    EXPECT_TRUE(s.Write(B({3})));
  }
  FileStream r(path, FileMode::Open);
  std::vector<uint8_t> buf(8);
  // Asking for 8 bytes of a 3-byte file is not an error. The return value tells how much of the
  // buffer was filled.
  EXPECT_EQ(r.Read(buf), 3u);
  EXPECT_EQ(r.Length(), 3);
  fs::remove_all(dir);
}

TEST(FilesTest, ListingsMatchPatternsInOrdinalOrder) {
  auto dir = TempDir("dir");
  ASSERT_TRUE(Directory::CreateDirectory((dir / "sub/deep").string()));
  // Names are created out of order and at three levels, to test sorting, patterns and recursion.
  // The directories must exist first, which the call above does for both levels at once.
  for (const char* f : {"b.txt", "a.txt", "C.mp3", "sub/x.txt", "sub/deep/y.wav", "noext"})
    File::WriteAllText((dir / f).string(), "1");
  std::string root = dir.generic_string();
  EXPECT_EQ(Directory::GetFiles(root, "*.txt"), (std::vector<std::string>{root + "/a.txt", root + "/b.txt"}));
  // Four, because "*.*" also matches "noext", which has no dot. Files in sub are left out without
  // the recursive flag.
  EXPECT_EQ(Directory::GetFiles(root, "*.*").size(), 4u);
  EXPECT_EQ(Directory::GetFiles(root, "*.txt", true),
            (std::vector<std::string>{root + "/a.txt", root + "/b.txt", root + "/sub/x.txt"}));
  EXPECT_EQ(Directory::GetFiles(root, "?.wav", true), (std::vector<std::string>{root + "/sub/deep/y.wav"}));
  EXPECT_EQ(Directory::GetDirectories(root, "*", true),
            (std::vector<std::string>{root + "/sub", root + "/sub/deep"}));
  // Without the recursive flag a directory that still has entries is refused and kept, so the next
  // call finds it whole.
  EXPECT_FALSE(Directory::Delete((dir / "sub").string()));  // not empty
  EXPECT_TRUE(Directory::Delete((dir / "sub").string(), true));
  EXPECT_FALSE(Directory::Exists((dir / "sub").string()));
  fs::remove_all(dir);
}

TEST(FilesTest, PackagePathsAndFileUrlsResolve) {
  EngineConfig cfg;
  cfg.profile.dataPath = "/pkg";
  cfg.profile.streamingAssetsPath = "/pkg/assets";
  // Paths::Resolve takes no engine argument and works with the current one, so the package paths
  // must be in the config before the engine is built.
  Engine e(cfg);
  // The "!" counts as the package border only after the configured data path, with or without a
  // slash behind it. For file URLs the scheme is matched without regard to case, localhost is
  // accepted as host, the query is dropped and percent escapes are decoded.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/pkg!assets/config/a.bytes", "/pkg/assets/config/a.bytes"},
      {"/pkg!/assets/x.bytes", "/pkg/assets/x.bytes"},
      {"/other!assets/x", "/other!assets/x"},  // not the package
      {"file:///tmp/a%20b.txt", "/tmp/a b.txt"},
      {"FILE://localhost/tmp/c.txt?x=1", "/tmp/c.txt"},
      {"relative/p.txt", "relative/p.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(Paths::Resolve(c.in), c.out) << c.in;
  // The escape is cut off after one digit, and the next line has another scheme. Both give no path
  // instead of a guessed one.
  EXPECT_FALSE(Paths::FromFileUrl("file:///bad%2").has_value());
  EXPECT_FALSE(Paths::FromFileUrl("http://host/x").has_value());
  // The space and the "#" must be escaped on the way out, or the "#" would begin a fragment and
  // cut the path on the way back.
  EXPECT_EQ(Paths::FromFileUrl(Paths::ToFileUrl("/a b/c#d.txt")).value(), "/a b/c#d.txt");
}

TEST(FilesTest, KeepsMemberOrderAndReportsErrorsWithoutThrowing) {
  // Starts with a UTF-8 byte order mark, which the parser has to skip. The keys are not in
  // alphabetical order, so a sorted container would be noticed.
  JsonParse ok = ParseJson("\xEF\xBB\xBF{\"z\": 1, \"a\": 2, \"m\": 3}");
  ASSERT_TRUE(ok.ok()) << ok.error;
  std::vector<std::string> keys;
  for (const auto& [k, v] : ok.value.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
  JsonParse bad = ParseJson("{\"a\": ");
  EXPECT_FALSE(bad.ok());
  EXPECT_FALSE(bad.error.empty());
  // Without a limit on depth, a recursive parser could run out of stack on 100000 open brackets,
  // so this must come back as an ordinary error.
  JsonParse deep = ParseJson(std::string(100000, '[') + std::string(100000, ']'));
  EXPECT_FALSE(deep.ok());
  EXPECT_NE(deep.error.find("nested"), std::string::npos);
  // The real depth is 1, within the limit of 2. Counting the four brackets in the string would
  // wrongly exceed it.
  EXPECT_TRUE(ParseJson("[\"[[[[\"]", 2).ok());  // brackets inside strings do not count
}
