/*
 * Collision maps are built in memory as bytes, loaded, and then checked through saving, ray casts,
 * moves, area queries and the way-map picture. A small writer turns area descriptions into the
 * file format and numbers the lines in the order of areas and corners, so expected line ids can be
 * worked out by hand. Most tests share one six-area layout, whose list order matters because areas
 * are referred to by index.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/files/BinaryWriter.h"
#include "engine/log/CapturedLog.h"
#include "walkmap/tools/BattleLogicTerrainData.h"

using engine::Vector2;
using AreaType = SceneData::AreaTypeEnum;
using Map = BattleLogicTerrainData;

namespace {

// `door` is written for every area type, and `corners` must go round the polygon in order, since
// each one is joined to the next.
struct AreaSpec {
  AreaType type;
  int32_t door;
  bool jump;
  std::vector<Vector2> corners;
};

// A collision map file of closed polygons, their lines corner to corner.
std::vector<uint8_t> File(int32_t w, int32_t h, const std::vector<AreaSpec>& areas, bool trailing = false) {
  engine::BinaryWriter f;
  f.Write(w);
  f.Write(h);
  int32_t lines = 0;
  for (const AreaSpec& a : areas) lines += static_cast<int32_t>(a.corners.size());
  f.Write(lines);
  for (const AreaSpec& a : areas)
    for (std::size_t k = 0; k < a.corners.size(); ++k) {
      // The modulo joins the last corner to the first: with four corners, k = 3 runs from corner 3
      // to corner 0.
      const Vector2 p = a.corners[k], q = a.corners[(k + 1) % a.corners.size()];
      for (float v : {p.x, p.y, q.x, q.y}) f.Write(v);
    }
  f.Write(static_cast<int32_t>(areas.size()));
  // Ids run on across the areas and match the order in which the lines were written above. With
  // four corners each, area n owns ids 4n to 4n + 3.
  int32_t id = 0;
  for (const AreaSpec& a : areas) {
    f.Write(static_cast<int32_t>(a.type));
    f.Write(a.door);
    f.Write(a.jump);
    f.Write(static_cast<int32_t>(a.corners.size()));
    for (std::size_t k = 0; k < a.corners.size(); ++k) f.Write(id++);
  }
  // An extra block after the areas, a count of 2 and six numbers, which the loader has to step
  // over.
  if (trailing) {
    f.Write(int32_t{2});
    for (int32_t v = 0; v < 6; ++v) f.Write(v);
  }
  return f.data();
}

// This corner order makes a box's four lines its y0 side, x1 side, y1 side and x0 side, in that
// order. The ray test relies on it.
std::vector<Vector2> Box(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// The jump area lies inside the obstacle and comes before it in the list, and everything lies
// inside area 0. Changing the order or adding an area shifts the line ids and indices the tests
// expect.
const std::vector<AreaSpec> kAreas = {
    {AreaType::Move, 0, false, Box(0.5f, 0.5f, 39.5f, 39.5f)},
    {AreaType::Jump, 0, true, Box(10, 10, 14, 14)},
    {AreaType::CannotMove, 0, false, Box(9, 9, 15, 15)},
    {AreaType::Door, 4, false, Box(20, 2, 22, 6)},
    {AreaType::Door, 0, false, Box(24, 2, 26, 6)},
    {AreaType::MultiLayer, 1, false, Box(30, 30, 34, 34)},
};

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(BattleLogicTerrainDataTest, AWrittenMapReadsBackTheSameAndTheTrailingBlockIsSkipped) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("battle_logic_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Map map;
  ASSERT_TRUE(map.LoadData(File(40, 40, kAreas)));
  ASSERT_TRUE(map.SaveData((dir / "a.bytes").string(), false));
  ASSERT_TRUE(map.SaveData((dir / "b.bytes").string(), true));
  EXPECT_EQ(ReadFile(dir / "a.bytes"), ReadFile(dir / "b.bytes")) << "heightmap changes no byte";
  // Comparing with the generated bytes also rules out that the two saved files matched merely by
  // both being empty.
  EXPECT_EQ(ReadFile(dir / "a.bytes"), File(40, 40, kAreas));

  Map trailing;
  ASSERT_TRUE(trailing.LoadData(File(40, 40, kAreas, true)));
  for (const Map* m : {&map, &trailing}) {
    EXPECT_EQ(m->lineData.Count(), 24u);
    ASSERT_EQ(m->MoveAreaData.size(), 6u);
    EXPECT_TRUE(m->MoveAreaData[1].JumpDirection);
    EXPECT_TRUE(m->lineData.Find(5)->JumpDirection);
    EXPECT_EQ(m->lineData.Find(13)->DoorId, 4);
    ASSERT_EQ(m->DoorDic.size(), 1u) << "a door with id 0 is not listed";
    // The dictionary leads from the door's id to the index of its area.
    EXPECT_EQ(m->DoorDic.at(4), 3u);
  }
  std::filesystem::remove_all(dir);
}

TEST(BattleLogicTerrainDataTest, MalformedFilesAreRefusedAndLeaveTheMap) {
  logtest::CapturedLog log;
  Map map;
  ASSERT_TRUE(map.LoadData(File(40, 40, kAreas)));
  std::vector<uint8_t> cut = File(40, 40, kAreas);
  // Takes three of the four bytes of the last line id, so the counts still promise a number that
  // is no longer whole.
  cut.erase(cut.end() - 3, cut.end());
  std::vector<uint8_t> badLine = File(40, 40, {{AreaType::Move, 0, false, Box(0, 0, 4, 4)}});
  // The id's low byte comes first, so this one byte turns 3 into 9.
  badLine[badLine.size() - 4] = 9;  // the last line id: 9 of 4
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {{"cut short", cut, "runs past the end"}, {"a missing line", badLine, "names missing line 9"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(map.LoadData(c.bytes)) << c.what;
    EXPECT_EQ(log.Count(engine::LogType::Error, c.reason), 1) << c.what;
    // The six areas of the earlier good load must survive each refused one.
    EXPECT_EQ(map.MoveAreaData.size(), 6u) << c.what;
  }
}

TEST(BattleLogicTerrainDataTest, RaysReportTheFirstLineByIdAndMultiLayerLinesBlock) {
  Map map;
  // Two walls across y = 5 ... 15: id 0 at x = 30 (far), id 4 at x = 10 (near).
  engine::BinaryWriter f;
  f.Write(int32_t{40});
  f.Write(int32_t{40});
  f.Write(int32_t{5});
  for (float v : {30.f, 5.f, 30.f, 15.f, 1.f, 1.f, 2.f, 1.f, 1.f, 2.f, 2.f, 2.f, 3.f, 3.f, 3.5f, 3.5f, 10.f, 5.f, 10.f, 15.f})
    f.Write(v);
  f.Write(int32_t{0});
  ASSERT_TRUE(map.LoadData(f.data()));
  SceneData::ColliderHit hit;
  ASSERT_TRUE(map.RayCastAll({2, 10}, {38, 10}, &hit, nullptr));
  EXPECT_FLOAT_EQ(hit.Point.x, 30) << "the lower id, though the other is nearer";

  Map layers;
  ASSERT_TRUE(layers.LoadData(File(40, 40, {kAreas[0], kAreas[5]})));
  // The multilayer box has ids 4 to 7 here. The ray crosses its x = 30 side (id 7) first and its x
  // = 34 side (id 5) second, and the lower id is reported.
  EXPECT_TRUE(layers.RayCastAll({28, 32}, {36, 32}, &hit, nullptr)) << "a multilayer line blocks";
  EXPECT_FLOAT_EQ(hit.Point.x, 34) << "its east edge has the lower id";

  Map empty;
  EXPECT_FALSE(empty.RayCastAll({0, 0}, {10, 10}, &hit, nullptr)) << "no tree before Init";
}

TEST(BattleLogicTerrainDataTest, MovesStopShortOrSlideAlongALine) {
  Map map;
  ASSERT_TRUE(map.LoadData(File(40, 40, kAreas)));
  // A move of 0.005 is handed back unchanged, without a look at the lines.
  EXPECT_EQ(map.MovePosition({5, 5}, {5.005f, 5}, 0.5f, nullptr), Vector2(5.005f, 5)) << "too short to test";
  EXPECT_EQ(map.MovePosition({5, 5}, {6, 6}, 0.5f, nullptr), Vector2(6, 6));
  const Vector2 stopped = map.MovePosition({5, 12}, {12, 12}, 0.5f, nullptr);
  EXPECT_LT(stopped.x, 9) << "stops before the wall at x = 9";
  // Door 4 open: the move passes its lines.
  const SceneData::DoorTable open = {{4, true}};
  EXPECT_EQ(map.MovePosition({18, 4}, {23, 4}, 0.5f, &open), Vector2(23, 4));
  // The same move without a door table treats the door as closed and ends before its near side at
  // x = 20.
  EXPECT_LT(map.MovePosition({18, 4}, {23, 4}, 0.5f, nullptr).x, 20);
}

TEST(BattleLogicTerrainDataTest, WalkableTestsAndAreasUnderAPoint) {
  logtest::CapturedLog log;
  Map map;
  ASSERT_TRUE(map.LoadData(File(40, 40, kAreas)));
  const SceneData::DoorTable open = {{4, true}};
  const struct {
    Vector2 p;
    // `withDoors` is the answer when the door table is passed, `plain` the answer of the overload
    // without one.
    bool withDoors, plain;
  } cases[] = {
      {{12, 12}, true, false},  // the jump area comes before the obstacle holding it
      {{9.5f, 9.5f}, false, false},
      {{21, 4}, true, true},    // an opened door; the plain test lets doors pass
      {{5, 5}, true, true},
      {{39.8f, 5}, false, false},  // outside area 0
      {{32, 32}, false, false},    // multilayer zones are inner areas too
  };
  for (const auto& c : cases) {
    EXPECT_EQ(map.IsPositionCanMove(c.p, &open), c.withDoors) << c.p.x << "," << c.p.y;
    EXPECT_EQ(map.IsPositionCanMove(c.p), c.plain) << c.p.x << "," << c.p.y;
  }
  EXPECT_EQ(map.GetCurArea({12, 12}), &map.MoveAreaData[1]);
  EXPECT_EQ(map.GetCurArea({21, 4}), &map.MoveAreaData[0]) << "doors are passed over";
  EXPECT_EQ(map.GetCurJumpArea({12, 12}), &map.MoveAreaData[1]);
  EXPECT_EQ(map.GetCurJumpArea({5, 5}), nullptr);
  // The jump box ends at x = 14 and the obstacle around it at x = 15, so the landing point at 16
  // is clear of both.
  const Vector2 out = map.RayCastJumpArea(map.MoveAreaData[1], {12, 12}, {1, 0});
  EXPECT_NEAR(out.x, 16, 1e-4f);

  Map none;
  // A map that was never loaded lets every position pass but reports no current area. The three
  // queries together log the missing areas just once.
  EXPECT_TRUE(none.IsPositionCanMove({3, 3}));
  EXPECT_TRUE(none.IsPositionCanMove({3, 3}, &open));
  EXPECT_EQ(none.GetCurArea({3, 3}), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "has no areas"), 1);
}

TEST(BattleLogicTerrainDataTest, TheWayMapPictureMarksMultiLayerLinesButNotDoorsOrJumps) {
  Map map;
  ASSERT_TRUE(map.LoadData(File(40, 40, kAreas)));
  const std::vector<bool> cells = map.WayMapCells();
  // Cells are stored column by column: i counts along x and j along y, with 40 cells to a column.
  auto at = [&](int i, int j) { return static_cast<bool>(cells[static_cast<std::size_t>(i * 40 + j)]); };
  EXPECT_TRUE(at(30, 32)) << "a multilayer line";
  EXPECT_TRUE(at(9, 12)) << "an obstacle";
  EXPECT_FALSE(at(10, 12)) << "a jump line";
  EXPECT_FALSE(at(20, 4)) << "a door line";
  EXPECT_FALSE(at(5, 5));
}

TEST(BattleLogicTerrainDataTest, ClippingAJumpAreaTrimsItToTheOutline) {
  Map map;
  ASSERT_TRUE(map.LoadData(File(40, 40, {{AreaType::Move, 0, false, {{0.5f, 0.5f}, {39.5f, 0.6f}, {39.4f, 39.5f}, {0.6f, 39.4f}}},
                                         {AreaType::Jump, 0, false, {{35.2f, 10.1f}, {44.3f, 10.2f}, {44.1f, 14.3f}, {35.1f, 14.2f}}}})));
  // The jump area reaches to about x = 44 while the outline's right side lies between 39.4 and
  // 39.5, so every point must end up below 39.6.
  map.ClipJumpArea(map.MoveAreaData[1]);
  for (const Vector2& p : map.MoveAreaData[1].Points) EXPECT_LT(p.x, 39.6f);
  EXPECT_EQ(map.MoveAreaData[1].Lines.size(), 4u) << "the line lists stay";
}
