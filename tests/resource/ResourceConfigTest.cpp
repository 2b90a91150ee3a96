/*
 * Checks how the resource index turns tab-separated text into rows and how a path finds its row
 * again, then the path rules around it: language variants, patch folders and staying inside a
 * folder. Each index is made with ResourceConfig::New and filled by LoadConfig. The plain tests
 * that do so, and the fixture in its TearDown, reset ResourceConfig::Instance at the end so that
 * their index is not left behind.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/ConfigBase.h"
#include "core/TabBase.h"
#include "resource/ResourceConfig.h"
#include "resource/ResourceTestSupport.h"
#include "resource/ResourcePorts.h"

using restest::ResourceTest;

namespace {

using ResourceConfigTestResource = restest::ResourceTest;  // this file's tests, named after it

// Binary mode keeps the \r\n line ends as they are on disk; the index splits rows on them, so
// translated line ends would merge the whole table into its header line. A file that cannot be
// opened yields empty text.
std::string FixtureText() {
  std::ifstream in(std::string(MM_SOURCE_DIR) + "/tests/fixtures/resource/Resource.txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ResourceConfigTestIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    index = ResourceConfig::New();
    index->LoadConfig(FixtureText());
  }
  void TearDown() override { ResourceConfig::Instance.reset(); }
  std::shared_ptr<ResourceConfig> index;
};

}  // namespace

TEST_F(ResourceConfigTestIndex, APathFindsItsRowWhateverItsCaseOrExtension) {
  auto row = index->GetTab(100);
  ASSERT_NE(row, nullptr);
  // All four spellings reduce to the stem guiresource/uifont/simhei: the extension is cut and the
  // case folded before the lookup, so even .png or no extension reaches row 100.
  for (const char* p : {"GUIResource/UIFont/simhei.ttf", "guiresource/uifont/simhei.ttf", "guiresource/uifont/simhei.png",
                        "GUIRESOURCE/UIFONT/SIMHEI"})
    EXPECT_EQ(index->GetTab(std::string_view(p)), row) << p;
  EXPECT_EQ(index->GetTab(std::string_view("")), nullptr);
  EXPECT_EQ(index->GetTab(std::string_view("guiresource/uifont/other.ttf")), nullptr);
  // Rows are keyed as written: a Path cell with capitals is stored but never found by path.
  ASSERT_NE(index->GetTab(101), nullptr);
  EXPECT_EQ(index->GetTab(std::string_view("GUIResource/UIFont/Caps.ttf")), nullptr);
  EXPECT_EQ(index->GetTab(std::string_view("guiresource/uifont/caps.ttf")), nullptr);
}

// Stems of every length up to and past the lookup's short-stem buffer, queried in capitals:
// the case fold and the hash agree with the stored key on every length.
TEST(ResourceConfigTest, StemsOfEveryLengthAreFoundInAnyCase) {
  // Walks the 12 characters in steps of 7, which visits all of them before repeating, with n
  // shifting the start: stem(2) takes indexes 2 and 9 and gives "c9". Dots and slashes therefore
  // turn up inside stems, so only the last dot may count as the start of the extension.
  auto stem = [](std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s += static_cast<char>("abcxyz_/09.-"[(k * 7 + n) % 12]);
    return s;
  };
  std::string text = "ID\tPath\tAssetBundlePath\r\n";
  for (std::size_t n = 1; n <= 300; ++n) text += std::to_string(n) + "\t" + stem(n) + "x.png\tb.bytes\r\n";
  text += "1000\tui/\xc3\xa9t\xc3\xa9.png\tb.bytes\r\n";  // "ui/été"
  auto index = ResourceConfig::New();
  index->LoadConfig(text);
  for (std::size_t n = 1; n <= 300; ++n) {
    std::string query = stem(n) + "X.PNG";
    for (char& c : query)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const ResourceTab* row = index->FindTab(query);
    ASSERT_NE(row, nullptr) << n;
    EXPECT_EQ(row->Id, static_cast<int32_t>(n));
    EXPECT_EQ(index->GetTab(std::string_view(query)).get(), row);
  }
  // Has the length of row 40's stem and differs in the last character alone, so a match on length
  // or prefix would be caught.
  EXPECT_EQ(index->FindTab(stem(40) + "y.png"), nullptr);
  const ResourceTab* accented = index->FindTab("UI/\xc3\xa9t\xc3\xa9.prefab");
  ASSERT_NE(accented, nullptr);
  EXPECT_EQ(accented->Id, 1000);
  ResourceConfig::Instance.reset();
}

// "icon/az" and "icon/b[" share their string hash: only the stored stem is found.
TEST_F(ResourceConfigTestResource, APathThatOnlySharesAHashWithARowIsNotFound) {
  // Guards the premise: without the collision, the misses below would pass without ever reaching
  // the stem comparison.
  ASSERT_EQ(ConfigBase::GetStringHash("icon/az"), ConfigBase::GetStringHash("icon/b["));
  const std::string longPath = "ui/" + std::string(300, 'l') + ".png";
  std::string text = "ID\tPath\tAssetBundlePath\r\n1\ticon/az.png\t\r\n2\tui/\xC3\xA9t\xC3\xA9.png\t\r\n3\t" +
                     longPath + "\t\r\n";
  for (int i = 0; i < 300; ++i) text += std::to_string(100 + i) + "\tfill/row" + std::to_string(i) + ".txt\t\r\n";
  auto index = ResourceConfig::New();
  index->LoadConfig(text);
  ASSERT_NE(index->FindTab("ICON/AZ.prefab"), nullptr);
  EXPECT_EQ(index->FindTab("ICON/AZ.prefab")->Id, 1);
  // Capital É (C3 89) must fold to the stored é (C3 A9), so folding ASCII letters alone is not
  // enough.
  EXPECT_EQ(index->FindTab("UI/\xC3\x89T\xC3\x89.png")->Id, 2);
  EXPECT_EQ(index->FindTab("UI/" + std::string(300, 'L') + ".bytes")->Id, 3);
  for (int i = 0; i < 300; i += 37) EXPECT_EQ(index->FindTab("Fill/Row" + std::to_string(i) + ".png")->Id, 100 + i);
  EXPECT_EQ(index->FindTab("icon/b[.png"), nullptr);
  EXPECT_EQ(index->GetTab(std::string_view("icon/b[.png")), nullptr);
  EXPECT_EQ(index->FindTab("fill/row300.txt"), nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("icon/b[.png"), std::string::npos);
}

TEST_F(ResourceConfigTestIndex, CellsReadAsTheTableDefinesThem) {
  struct Case {
    int32_t id;
    bool inPackage, isAudio;
    const char* path;  // kept text, "" for none
    const char* bundle;
  } cases[] = {
      {100, false, false, "", ""},
      {101, false, false, "", ""},
      {3000001, false, true, "", ""},  // the sound range, whatever the extension
      {8000001, true, true, "", ""},
      {8000002, true, false, "", ""},  // "no" reads true
      {102, true, false, "", "surface/config.bytes"},  // empty InPackage reads true; .wav outside the ranges
      {11000001, true, false, "ulua/lua/main.lua", "ulua/lua.bytes"},
  };
  for (const Case& c : cases) {
    auto row = index->GetTab(c.id);
    ASSERT_NE(row, nullptr) << c.id;
    EXPECT_EQ(row->InPackage, c.inPackage) << c.id;
    EXPECT_EQ(row->IsAudio, c.isAudio) << c.id;
    EXPECT_EQ(row->Path, c.path) << c.id;
    EXPECT_EQ(row->AssetBundlePath(), c.bundle) << c.id;
  }
  EXPECT_EQ(index->GetTab(102)->PackageId, 7);
  EXPECT_FLOAT_EQ(index->GetTab(102)->MemSize, 0.25f);
  EXPECT_EQ(index->GetTab(100)->AssetBundleIndex, -1);
  // Rows that name the same bundle share one index into AssetBundlePath, which holds each name
  // once; -1 marks a row without a bundle of its own.
  EXPECT_EQ(index->GetTab(11000001)->AssetBundleIndex, index->GetTab(11000002)->AssetBundleIndex);
  EXPECT_EQ(index->AssetBundlePath, (std::vector<std::string>{"surface/config.bytes", "ulua/lua.bytes"}));
  EXPECT_TRUE(index->AssetBundlePathDic.empty());
}

TEST(ResourceConfigTest, LineEndsAndBadCells) {
  auto index = ResourceConfig::New();
  index->LoadConfig("ID\tPath\n1\ta.txt\n");  // LF alone ends no line: one header line
  EXPECT_TRUE(index->allTabs.empty());

  index = ResourceConfig::New();
  // The ID cell x ends the load at the second data row, so row 3 is never read and row 1 alone
  // remains.
  EXPECT_THROW(index->LoadConfig("ID\tPath\r\n1\ta.txt\r\nx\tb.txt\r\n3\tc.txt\r\n"), ConfigTableError);
  EXPECT_EQ(index->allTabs.size(), 1u);  // the rows before the bad one stay
  EXPECT_THROW(ResourceConfig::New()->LoadConfig("ID\tPath\r\n1\tnoextension\r\n"), ConfigTableError);
  EXPECT_THROW(ResourceConfig::New()->LoadConfig("ID\tMemSize\tPath\r\n1\tlots\ta.txt\r\n"), ConfigTableError);
  // An index without its path column can place no row: refused whole, saying what it lacks.
  for (const char* text : {"ID\r\n1\r\n", "ID\tMemSize\r\n1\t2\r\n2\t3\r\n"}) {
    index = ResourceConfig::New();
    try {
      index->LoadConfig(text);
      ADD_FAILURE() << text;
    } catch (const ConfigTableError& e) {
      EXPECT_STREQ(e.what(), "Config/Resource.txt has no \"Path\" column") << text;
    }
    EXPECT_TRUE(index->allTabs.empty()) << text;
  }

  // A later row with the same key replaces the earlier one.
  index = ResourceConfig::New();
  // Columns are found by header name, so Path may come first. Both rows have the stem a, hence the
  // second wins even when a.txt is asked for.
  index->LoadConfig("Path\tID\r\na.txt\t1\r\na.png\t2\r\n");
  EXPECT_EQ(index->GetTab(std::string_view("a.txt"))->Id, 2);
  ResourceConfig::Instance.reset();
}

TEST_F(ResourceConfigTestResource, LanguageVariantsFollowTheIndex) {
  struct FakeLanguage : ICurrentLanguage {
    std::string lang = "English";
    std::string CurLanguage() override { return lang; }
  } language;
  ResourcePorts::SetLanguage(&language);
  Index({"1\tui/a_english.png\t", "2\tui/a_en.png\t", "3\tui/b_en.png\t", "4\tui/d_english.b\t"});
  // For English the _english name is preferred to _en, and the path itself is the fallback.
  // ui/d.b.c becomes ui/d_english.b: the suffix goes in before the first dot and the part after
  // the second dot is dropped.
  struct Case {
    const char* lang;
    const char* in;
    const char* out;
  } cases[] = {
      {"English", "ui/a.png", "ui/a_english.png"}, {"English", "ui/b.png", "ui/b_en.png"},
      {"English", "ui/c.png", "ui/c.png"},         {"Chinese", "ui/a.png", "ui/a.png"},
      {"English", "ui/d.b.c", "ui/d_english.b"},
  };
  for (const Case& c : cases) {
    language.lang = c.lang;
    EXPECT_EQ(ResourceManager::LanguageVariantPath(c.in), c.out) << c.lang << " " << c.in;
  }
}

TEST_F(ResourceConfigTestResource, BundleFilesComeFromThePatchFolderWhenAPatchHoldsThem) {
  struct FakeFix : IFixFolders {
    std::string GetFileFolderPath(std::string_view path, std::string_view version) override {
      seen = std::string(path) + "@" + std::string(version);
      return path == "shaders.bytes" ? "versiondata/1.0.0.2" : "";
    }
    std::string seen;
  } fix;
  ResourcePorts::SetFixFolders(&fix);
  ResourceManager::ResVersion = "1.0.0.3";
  EXPECT_EQ(ResourceManager::GetResoucePath("shaders.bytes"), (root / "app").string() + "/versiondata/1.0.0.2/shaders.bytes");
  EXPECT_EQ(fix.seen, "shaders.bytes@1.0.0.3");
  EXPECT_EQ(ResourceManager::GetResoucePath("Config/A.txt"), (root / "data").string() + "!assets/Config/A.txt");
}

TEST(ResourceConfigTest, RelativePathsMustStayInsideTheirFolder) {
  // Two dots count only as a whole path segment, so a..b stays inside, while absolute paths,
  // backslashes, drive letters and the empty path are refused.
  struct Case {
    const char* path;
    bool inside;
  } cases[] = {{"ui/a.bytes", true},  {"a..b/c.bytes", true}, {"../a.bytes", false}, {"ui/../../a.bytes", false},
               {"/etc/passwd", false}, {"ui\\a.bytes", false}, {"c:/a.bytes", false},  {"", false}};
  for (const Case& c : cases) EXPECT_EQ(resource_path::StaysInside(c.path), c.inside) << c.path;
  // The key is the hash of the lower-cased path without its extension, and the folding covers
  // letters beyond ASCII.
  EXPECT_EQ(resource_path::IndexKey("UI/Äpfel.png"), ConfigBase::GetStringHash(engine::ToLowerInvariant("UI/Äpfel")));
}
