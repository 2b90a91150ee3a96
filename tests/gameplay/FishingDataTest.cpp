// Fishable cells from the cell map and through the walk-map facade, the fishing spots table and the
// function-NPC table's write-back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ConfigTableFactory.h"
#include "gameplay/FishingConfig.h"
#include "gameplay/FishingData.h"
#include "walkmap/BattleMapFixture.h"

namespace {

using engine::Vector2;
namespace fs = std::filesystem;

// A cell map of `blocks` x `rows` words, all 0 but those given as ((i, j), word).
std::vector<uint8_t> CellMap(uint16_t blocks, uint16_t rows, std::vector<std::pair<std::pair<int, int>, uint32_t>> set) {
  // The file starts with the two counts as little-endian 16-bit numbers, blocks first.
  std::vector<uint8_t> out{static_cast<uint8_t>(blocks), static_cast<uint8_t>(blocks >> 8), static_cast<uint8_t>(rows),
                           static_cast<uint8_t>(rows >> 8)};
  out.resize(4 + 4u * blocks * rows);
  for (const auto& [at, word] : set) {
    // Words lie block by block, the rows of one block together, each word with its low byte first.
    // In a 2 x 3 map word (1, 2) has index 1 * 3 + 2 = 5 and starts at byte 4 + 20 = 24.
    const std::size_t offset = 4 + 4u * (static_cast<std::size_t>(at.first) * rows + static_cast<std::size_t>(at.second));
    for (int b = 0; b < 4; ++b) out[offset + b] = static_cast<uint8_t>(word >> (8 * b));
  }
  return out;
}

class FishingDataTest : public walktest::BattleMapTest {};

// x / 32 picks the block, the remainder the bit, and z the row. Bit 0 of word (1, 2) is the cell
// from x 32 to 33 at z 2 to 3; 0x80001000 in word (0, 0) marks x 12 and x 31.
TEST_F(FishingDataTest, EachBitOfAWordIsOneCellAlongX) {
  FishingData data;
  EXPECT_FALSE(data.GetPosFishing(Vector2(32.0f, 2.5f))) << "before LoadData";
  ASSERT_TRUE(data.LoadData(CellMap(2, 3, {{{1, 2}, 1u}, {{0, 0}, 0x80001000u}})));
  struct Case {
    float x, z;
    bool fishable;
  } cases[] = {
      {32.0f, 2.5f, true},   {32.9f, 2.99f, true}, {33.0f, 2.5f, false}, {32.0f, 3.0f, false},
      {64.0f, 2.5f, false},  {31.2f, 0.7f, true},  {30.9f, 0.7f, false}, {32.0f, 1.9f, false},
      {12.5f, 0.5f, true},   {-20.0f, 0.5f, false}, {-0.5f, 0.5f, false}, {-40.0f, 0.5f, false},
      {1e30f, 0.5f, false},  {32.0f, -5.0f, false}, {32.0f, -0.5f, false}, {std::nanf(""), 1.0f, false},
  };
  // x = -20 would truncate to block 0 and wrap to bit 12 (x = 12): west of the map is no cell.
  for (const Case& c : cases) EXPECT_EQ(data.GetPosFishing(Vector2(c.x, c.z)), c.fishable) << c.x << ", " << c.z;

  // Zero counts make a valid file of four bytes: it loads, and the lookup has no word to read.
  FishingData empty;
  ASSERT_TRUE(empty.LoadData(CellMap(0, 0, {})));
  EXPECT_FALSE(empty.GetPosFishing(Vector2(0.5f, 0.5f))) << "a 0 x 0 grid";
  // Word 2 sets bit 1, the cell from x 1 to 2. The object held the 0 x 0 grid before, so a second
  // load replaces the first.
  std::vector<uint8_t> trailing = CellMap(1, 1, {{{0, 0}, 2u}});
  trailing.insert(trailing.end(), {9, 9, 9});
  ASSERT_TRUE(empty.LoadData(trailing)) << "bytes after the last word are ignored";
  EXPECT_TRUE(empty.GetPosFishing(Vector2(1.5f, 0.5f)));
}

TEST_F(FishingDataTest, AFileShorterThanItsCountsIsRefusedBeforeAnythingIsAllocated) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"no header", {2, 0}},
      {"65535 x 65535 words announced in four bytes", {0xff, 0xff, 0xff, 0xff}},
      {"one word short", [] {
         // The full map has 4 + 24 = 28 bytes. Without the last byte its final word has only
         // three, which is enough to refuse the file.
         auto b = CellMap(2, 3, {});
         b.resize(b.size() - 1);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    FishingData data;
    // A good map with a fishable cell at (0.5, 0.5) goes in first, so the checks below also show
    // that a refused load drops the earlier data.
    ASSERT_TRUE(data.LoadData(CellMap(1, 1, {{{0, 0}, 1u}})));
    EXPECT_FALSE(data.LoadData(c.bytes));
    EXPECT_FALSE(data.Loaded()) << "no fishing data is kept";
    EXPECT_FALSE(data.GetPosFishing(Vector2(0.5f, 0.5f)));
    EXPECT_TRUE(HasError("FishingData.LoadData"));
  }
}

TEST_F(FishingDataTest, TheWalkMapFacadeAnswersFromTheMapsCellMap) {
  Maps({"1\t\tfish/pond.bytes\t10", "2\t\tfish/short.bytes\t10"});
  Resource("fish/pond.bytes", CellMap(1, 30, {{{0, 21}, 0x1f00000u}}));  // x 20-24 at z 21
  Resource("fish/short.bytes", {0xff, 0xff, 0xff, 0xff});
  map->ChangeScene(1);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(map->CheckFishData());
  EXPECT_TRUE(map->GetPosFishing(Vector2(22.5f, 21.5f)));
  EXPECT_FALSE(map->GetPosFishing(Vector2(25.5f, 21.5f)));
  // Map 1 has good cells at this point; the check below would fail if they were carried over to
  // map 2.
  map->ChangeScene(2);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(map->CheckFishData()) << "a refused cell map leaves the map without fishing data";
  EXPECT_TRUE(HasError("FishingData.LoadData"));
}

TEST_F(FishingDataTest, TheFishingTableListsAMapsSpotsInRowOrder) {
  const std::shared_ptr<ConfigBase> made = ConfigTableFactory::MakeTable("FishingConfig");
  ASSERT_TRUE(std::dynamic_pointer_cast<FishingConfig>(made)) << "the loader builds the table itself";
  made->LoadConfig("ID\tmap_id\tradius\tposition_x\tposition_y\r\n"
                   "3\t1001\t2.5\t21\t22\r\n1\t1001\t1\t23\tx\r\n2\t2002\t4\t5\t6\r\n");
  const std::shared_ptr<FishingConfig>& table = FishingConfig::Instance.value();
  ASSERT_EQ(table.get(), made.get());
  const auto spots = table->GetMapTab(1001);
  ASSERT_EQ(spots.size(), 2u);
  // The rows arrive as 3, 1, 2, yet the spots of map 1001 come as 1, 3: the order is by ID, not by
  // place in the file.
  EXPECT_EQ(spots[0]->Id, 1);
  EXPECT_EQ(spots[0]->PosY, 0) << "an unreadable cell reads 0";
  EXPECT_EQ(spots[1]->Id, 3);
  EXPECT_FLOAT_EQ(spots[1]->Range, 2.5f);
  EXPECT_EQ(spots[1]->PosX, 21);
  EXPECT_TRUE(table->GetMapTab(77).empty());
  EXPECT_EQ(table->GetTab(2)->MapId, 2002);
}

class FunctionNpcSaveTest : public walktest::BattleMapTest {
 protected:
  void SetUp() override {
    BattleMapTest::SetUp();
    // The table holds row 7 only; ids 5 and 6 in the tests are rows it does not know.
    table = NewConfigInstance<FunctionNpcConfig>();
    table->LoadConfig("ID\tSurface\tname\tMapId\tPosX\tPosY\r\n7\tnpc.txt\tsmith\t1001\t12.5\t-3\r\n");
    path = (root / "app" / "function_npc.txt").string();
  }
  // Binary mode here and in ReadFile keeps the line ends exact. The temporary stream closes with
  // the statement, so the text is in the file before SaveConfig runs.
  void WriteFile(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string ReadFile() const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::shared_ptr<FunctionNpcConfig> table;
  std::string path;
};

TEST_F(FunctionNpcSaveTest, KnownRowsGetTheirMapAndPositionEverythingElseStaysByteForByte) {
  const std::string unknown = "ID\tMapId\tPosX\tPosY\tnote\r\n5\t1\t2\t3\tfirst\r\n\r\n6\t4\t5\t6\tlast";
  WriteFile(unknown);
  ASSERT_TRUE(table->SaveConfig(path));
  EXPECT_EQ(ReadFile(), unknown) << "rows the table does not hold";

  // MapId is the third and the fifth column: the fifth gets 1001, the third keeps its 0. Row 5 has
  // text in its number columns and still passes, as its id is not in the table.
  WriteFile("ID\tPosX\tMapId\tPosY\tMapId\r\n7\t0\t0\t0\t0\tkept\r\n5\tx\ty\tz\r\n");
  ASSERT_TRUE(table->SaveConfig(path));
  EXPECT_EQ(ReadFile(), "ID\tPosX\tMapId\tPosY\tMapId\r\n7\t12.5\t0\t-3\t1001\tkept\r\n5\tx\ty\tz\r\n")
      << "a repeated title: its last column counts";
  EXPECT_FALSE(fs::exists(path + ".saving"));
}

TEST_F(FunctionNpcSaveTest, ABadLineOrAFailedWriteLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"an id that is no integer", "ID\tMapId\tPosX\tPosY\r\n7\t1\t2\t3\r\nseven\t1\t2\t3\r\n"},
      {"a title line without PosY", "ID\tMapId\tPosX\r\n7\t1\t2\r\n"},
      {"a known row too short", "ID\tMapId\tPosX\tPosY\r\n7\t1\r\n"},
  };
  // In the first case the known row 7 comes before the bad line, so a save that wrote row by row
  // would already have changed the file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    WriteFile(c.text);
    EXPECT_FALSE(table->SaveConfig(path));
    EXPECT_EQ(ReadFile(), c.text);
    EXPECT_TRUE(HasError("FunctionNpcConfig.SaveConfig"));
  }
  // The new text cannot be written beside the file: the old one stays.
  const std::string old = "ID\tMapId\tPosX\tPosY\r\n7\t1\t2\t3\r\n";
  WriteFile(old);
  // A directory of this name keeps a file from being opened there, which forces the write to fail.
  fs::create_directories(path + ".saving");
  EXPECT_FALSE(table->SaveConfig(path));
  EXPECT_EQ(ReadFile(), old);
  // With the directory gone, the last refusal comes from the missing target file alone.
  fs::remove_all(path + ".saving");
  EXPECT_FALSE(table->SaveConfig(path + ".missing"));
}

}  // namespace
