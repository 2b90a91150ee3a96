/*
 * Checks identifier strings from Guid and MD5 digests from Md5. Guid is tested for its shape, for
 * uniqueness and for repeating its sequence after a seed. Md5 is held against known digests for
 * text and raw bytes, and the file form must then agree with the in-memory form, so a fault in
 * reading shows up apart from one in hashing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "engine/log/Log.h"
#include "engine/sys/Guid.h"
#include "engine/sys/Md5.h"
#include "engine/sys/Regex.h"

namespace engine {
namespace {

TEST(GuidMd5Test, FormatIsVersionFourLowerCase) {
  // The third group starts with the version digit 4. The fourth starts with 8, 9, a or b, because
  // its top two bits are fixed at binary 10.
  Regex shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  ASSERT_TRUE(shape.ok());
  for (int i = 0; i < 200; ++i) {
    std::string g = Guid::NewGuid();
    EXPECT_EQ(g.size(), 36u);
    EXPECT_TRUE(shape.IsMatch(g)) << g;
  }
}

TEST(GuidMd5Test, UniqueAndSeedable) {
  std::set<std::string> seen;
  // A set drops duplicates, so a size of 5000 means that no two were equal.
  for (int i = 0; i < 5000; ++i) seen.insert(Guid::NewGuid());
  EXPECT_EQ(seen.size(), 5000u);

  Guid::SetSeed(12345);
  std::string a = Guid::NewGuid(), b = Guid::NewGuid();
  // Seeding again with the same number restarts the sequence from its first identifier.
  Guid::SetSeed(12345);
  EXPECT_EQ(Guid::NewGuid(), a);
  EXPECT_EQ(Guid::NewGuid(), b);
  EXPECT_NE(a, b);
}

TEST(GuidMd5Test, KnownDigests) {
  struct Case {
    std::string text, digest;
  };
  // The last row gives its length of 3, because a plain C string would end at the zero byte and
  // lose the "b".
  const Case cases[] = {
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Md5::OfBytes(c.text), c.digest);
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
    EXPECT_EQ(Md5::OfBytes(bytes), c.digest);
  }
}

class GuidMd5TestMd5File : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs side by side from sharing, or deleting, each other's
    // folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("md5test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(GuidMd5TestMd5File, FileDigestMatchesBytesAcrossBlocks) {
  // Larger than one read block, and not a multiple of it.
  std::string content;
  for (int i = 0; i < 200'003; ++i) content.push_back(static_cast<char>(i * 7 + 3));
  auto path = dir_ / "data.bin";
  // The temporary stream closes at the end of the statement, so the data is written out before
  // OfFile reads it.
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
  EXPECT_EQ(Md5::OfFile(path), Md5::OfBytes(content));

  auto small = dir_ / "abc.txt";
  std::ofstream(small, std::ios::binary) << "abc";
  EXPECT_EQ(Md5::OfFile(small), "900150983cd24fb0d6963f7d28e17f72");
  auto empty = dir_ / "empty.txt";
  std::ofstream(empty, std::ios::binary).flush();
  EXPECT_EQ(Md5::OfFile(empty), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(GuidMd5TestMd5File, MissingFileOrFolderGivesEmptyAndAnError) {
  // The second path is the folder itself: it exists but can't be read as a file.
  for (const auto& path : {dir_ / "missing.bin", dir_}) {
    ResetLogCounts();
    EXPECT_EQ(Md5::OfFile(path), "") << path;
    EXPECT_EQ(GetLogCounts().errors, 1) << path;
  }
}

}  // namespace
}  // namespace engine
