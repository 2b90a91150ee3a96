// The patch packer on real folders: packed bundles become one package the client's reader
// unpacks, named by its MD5 and listed in the patch list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/sys/Md5.h"
#include "resource/PatchPackage.h"
#include "tools/patch_pack/PatchPack.h"

namespace fs = std::filesystem;

namespace {

// Packs small folders on disk with the real patch packer and compares what it reports with what it
// leaves behind. The fixture writes one changed script and a pack list, Make turns them into a
// package for a version edge, and the tests hash, measure and unpack that package or read
// fixlist.txt beside it. Input and output share the fixture's temporary folder, so a test alters
// its input by rewriting a file there before it packs again. Files are read in binary mode to
// compare exact bytes, and one that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PatchPackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id plus test name gives tests running in parallel their own folder; the remove_all
    // below clears leftovers should an id come round again.
    dir = fs::temp_directory_path() / ("mm_patch_pack_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "changed" / "ulua" / "lua");
    std::ofstream(dir / "changed" / "ulua" / "lua" / "Note.bytes") << "Note = 2\n";
    std::ofstream(dir / "pack.txt") << "single ulua/lua/**\n";
  }
  void TearDown() override { fs::remove_all(dir); }
  // The five values are matched by position, so their order here is part of the contract. The out
  // folder is not created in SetUp; the packer has to make it.
  PatchPackResult Make(const std::string& from = "1.0.0.1", const std::string& to = "1.0.0.2") {
    return MakePatch({(dir / "changed").string(), (dir / "pack.txt").string(), from, to, (dir / "out").string()});
  }

  fs::path dir;
};

TEST_F(PatchPackTest, PacksTheChangedAssetsIntoOnePackageNamedByItsMd5AndListsItsEdge) {
  const PatchPackResult r = Make();
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.members, 1u);
  EXPECT_EQ(r.fileName, "a_" + r.md5 + ".bytes");
  const fs::path package = dir / "out" / r.fileName;
  EXPECT_EQ(engine::Md5::OfFile(package), r.md5);
  EXPECT_EQ(fs::file_size(package), r.bytes);
  // An edge reads from|to|name, and the name drops the .bytes ending that the file on disk has.
  EXPECT_EQ(ReadText(dir / "out" / "fixlist.txt"), "1.0.0.1|1.0.0.2|a_" + r.md5 + "\n");
  // The member is the bundle the package packer would have written, unpacked by the client's reader.
  std::vector<std::string> written;
  ASSERT_EQ(PatchPackage::UnpackTo(package.string(), (dir / "unpacked").string(),
                                   [&](const std::string& p) { written.push_back(p); }),
            "");
  // The source file is Note.bytes, yet the member comes out in lower case.
  EXPECT_EQ(written, std::vector<std::string>{"ulua/lua/note.bytes"});
  EXPECT_EQ(ReadText(dir / "unpacked" / "ulua" / "lua" / "note.bytes").substr(0, 2), "PK") << "a bundle (a zip archive)";
  // Only packages and the list stay in the served folder.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order. After sorting, the package comes first because "a_"
  // sorts before "fixlist.txt".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{r.fileName, "fixlist.txt"}));
}

TEST_F(PatchPackTest, ARebuiltPatchReplacesItsEdgeAndPackageAndKeepsTheRestOfTheList) {
  fs::create_directories(dir / "out");
  const std::string other = "1.0.0.2|1.0.0.3|a_0123456789abcdef0123456789abcdef";
  const std::string fast = "1.0.0.1|1.0.0.3|a_fedcba9876543210fedcba9876543210";
  std::ofstream(dir / "out" / "fixlist.txt") << other << "\n" << fast << "\n";
  const PatchPackResult first = Make();
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(ReadText(dir / "out" / "fixlist.txt"),
            other + ";1.0.0.1|1.0.0.2|a_" + first.md5 + "\n" + fast + "\n");
  std::ofstream(dir / "changed" / "ulua" / "lua" / "Note.bytes") << "Note = 3\n";
  const PatchPackResult second = Make();
  ASSERT_EQ(second.error, "");
  // Were the two hashes equal, both packages would share one file name and the two existence
  // checks below would contradict each other.
  ASSERT_NE(second.md5, first.md5);
  EXPECT_EQ(ReadText(dir / "out" / "fixlist.txt"),
            other + ";1.0.0.1|1.0.0.2|a_" + second.md5 + "\n" + fast + "\n");
  EXPECT_FALSE(fs::exists(dir / "out" / first.fileName)) << "no edge serves the old package";
  EXPECT_TRUE(fs::exists(dir / "out" / second.fileName));
}

TEST_F(PatchPackTest, AMiniClientPackageIsNamedByItsMd5AndListsNoEdge) {
  const PatchPackResult r = MakeMiniClientPackage((dir / "changed").string(), (dir / "pack.txt").string(),
                                                  (dir / "mini").string());
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.fileName, "m_" + r.md5 + ".bytes");
  EXPECT_EQ(engine::Md5::OfFile(dir / "mini" / r.fileName), r.md5);
  EXPECT_FALSE(fs::exists(dir / "mini" / "fixlist.txt"));
}

TEST_F(PatchPackTest, RefusesWhatCannotBeAPatch) {
  struct Case {
    const char* from;
    const char* to;
    const char* packList;
    const char* error;
  };
  const Case cases[] = {
      {"1.0.0", "1.0.0.2", nullptr, "four dot-separated integers"},
      {"1.0.0.1", "../x", nullptr, "four dot-separated integers"},
      {"1.0.0.2", "1.0.0.2", nullptr, "to itself"},
      {"1.0.0.1", "1.0.0.2", "single config/**\n", "matches no file"},
      {"1.0.0.1", "1.0.0.2", "", "packs nothing"},
  };
  for (const Case& c : cases) {
    // A null packList keeps the current pack.txt, while "" empties it. The rewritten file stays
    // for later cases, so the cases that replace it stand last.
    if (c.packList) std::ofstream(dir / "pack.txt", std::ios::trunc) << c.packList;
    const PatchPackResult r = Make(c.from, c.to);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.error << ": " << r.error;
    // This folder was not seeded with a list, so its absence shows that the refusal came before an
    // edge was written.
    EXPECT_FALSE(fs::exists(dir / "out" / "fixlist.txt")) << c.error;
  }
}

}  // namespace
