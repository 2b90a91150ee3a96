/*
 * Checks the package format from both ends: Encode builds packages in memory, UnpackTo reads them
 * back from disk, and the bytes, files and reported paths are compared. The fixture writes the
 * package to p.bytes in a scratch folder and unpacks it to out/v below that. UnpackTo returns an
 * empty string for success, so the failing cases expect any other text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "resource/PatchPackage.h"

namespace fs = std::filesystem;
using Member = PatchPackage::Member;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PatchPackageTest : public ::testing::Test {
 protected:
  PatchPackageTest()
      : dir(fs::temp_directory_path() / ("mm_package_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~PatchPackageTest() override { fs::remove_all(dir); }

  std::string Unpack(const std::string& bytes, std::vector<std::string>* written = nullptr) {
    std::ofstream(dir / "p.bytes", std::ios::binary) << bytes;
    return PatchPackage::UnpackTo((dir / "p.bytes").string(), (dir / "out" / "v").string(),
                                  [written](const std::string& p) {
                                    if (written) written->push_back(p);
                                  });
  }

  fs::path dir;
};

TEST_F(PatchPackageTest, OneMemberHasTheDocumentedBytesAndUnpacksLowerCased) {
  const std::string bytes = PatchPackage::Encode({{"UI/A.bytes", "xyz"}});
  // A four-byte little-endian member count, a length byte (0x0A for the ten characters of the
  // path), the path, a four-byte data size and the data: 4 + 1 + 10 + 4 + 3 = 22 bytes. Encode
  // keeps the capitals; lower case comes with unpacking.
  const std::string expected = std::string("\x01\x00\x00\x00\x0A", 5) + "UI/A.bytes" + std::string("\x03\x00\x00\x00", 4) + "xyz";
  EXPECT_EQ(bytes.size(), 22u);
  EXPECT_EQ(bytes, expected);
  std::vector<std::string> written;
  EXPECT_EQ(Unpack(bytes, &written), "");
  EXPECT_EQ(ReadFile(dir / "out/v/ui/a.bytes"), "xyz");
  EXPECT_EQ(written, std::vector<std::string>{"ui/a.bytes"});
}

TEST_F(PatchPackageTest, LongPathLengthsUseSevenBitGroups) {
  const std::string path = "d/" + std::string(194, 'x') + ".txt";  // 200 bytes
  const std::string bytes = PatchPackage::Encode({{path, "1"}, {"b.txt", std::string(70000, 'q')}});
  // The length follows the four count bytes, low group first: 200 = 1 * 128 + 72, so 72 with the
  // continuation bit gives 0xC8, then 0x01.
  EXPECT_EQ(bytes.substr(4, 2), "\xC8\x01");
  EXPECT_EQ(Unpack(bytes), "");
  EXPECT_EQ(ReadFile(dir / "out/v" / path), "1");
  EXPECT_EQ(ReadFile(dir / "out/v/b.txt"), std::string(70000, 'q'));  // more than one buffer
}

TEST_F(PatchPackageTest, ZeroMembersLeaveAnEmptyFolder) {
  EXPECT_EQ(Unpack(PatchPackage::Encode({})), "");
  EXPECT_TRUE(fs::is_directory(dir / "out/v"));
  EXPECT_TRUE(fs::is_empty(dir / "out/v"));
}

TEST_F(PatchPackageTest, UnsafePathsAndCorruptPackagesFailWithoutWritingOutside) {
  // Supplies a count of one, so that each case spells out just the member. Literals holding zero
  // bytes need an explicit length, or the string would end at the first zero.
  auto withHeader = [](std::string rest) { return std::string("\x01\x00\x00\x00", 4) + rest; };
  const std::pair<const char*, std::string> cases[] = {
      {"empty path", PatchPackage::Encode({{"", "x"}})},
      {"absolute", PatchPackage::Encode({{"/tmp/evil", "x"}})},
      {"parent", PatchPackage::Encode({{"../evil", "x"}})},
      {"parent inside", PatchPackage::Encode({{"a/../../evil", "x"}})},
      {"dot", PatchPackage::Encode({{"a/./b", "x"}})},
      {"backslash", PatchPackage::Encode({{"..\\evil", "x"}})},
      {"colon", PatchPackage::Encode({{"c:evil", "x"}})},
      {"nul", PatchPackage::Encode({{std::string("a\0b", 3), "x"}})},
      {"empty step", PatchPackage::Encode({{"a//b", "x"}})},
      {"negative count", std::string("\xFF\xFF\xFF\xFF", 4)},
      {"short count", std::string("\x01\x00", 2)},
      {"negative size", withHeader("\x01" "a" "\xFF\xFF\xFF\xFF")},
      {"size beyond the end", withHeader(std::string("\x01" "a" "\x10\x00\x00\x00", 6) + "abc")},
      {"six length bytes", withHeader("\x81\x81\x81\x81\x81\x01" "a")},
      {"length past the end", withHeader("\x05" "ab")},
      {"missing member", std::string("\x02\x00\x00\x00\x01" "a" "\x00\x00\x00\x00", 10)},
  };
  for (const auto& [name, bytes] : cases) {
    EXPECT_NE(Unpack(bytes), "") << name;
    // The target is out/v, so "../evil" and "a/../../evil" would both land in out/evil; one more
    // step up would reach the scratch folder itself.
    EXPECT_FALSE(fs::exists(dir / "evil")) << name;
    EXPECT_FALSE(fs::exists(dir / "out/evil")) << name;
  }
  EXPECT_FALSE(fs::exists("/tmp/evil"));
}

TEST(PatchPackageTestPath, SafeMemberPaths) {
  // Dots are refused as a whole step, not inside a name: "a..b" passes and "a/.." does not. "a/"
  // fails for its empty last step.
  for (const char* good : {"a", "ui/a.bytes", "x/y/z.txt", "a..b", "...x"}) EXPECT_TRUE(PatchPackage::IsSafeMemberPath(good)) << good;
  for (const char* bad : {"", "/a", "..", "a/..", "./a", "a/", "a\\b", "a:b"})
    EXPECT_FALSE(PatchPackage::IsSafeMemberPath(bad)) << bad;
}

}  // namespace
