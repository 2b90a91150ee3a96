/*
 * Checks the way from outline text to a walk map that answers queries: text is read into
 * SceneData, a triangle mesh is built from it and copied into the SceneData tables, and the bytes
 * written from those are loaded again. Some tests run the whole chain through walkbake::Bake and
 * question the reloaded map, others call one stage and compare its tables with the baker's. The
 * expected counts follow from the outlines in the tests, so moving or adding a corner means
 * working out line counts, grid sizes and bitmap values again. Debug drawing and the refusal of
 * bad text have tests of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/DebugLines.h"
#include "engine/log/CapturedLog.h"
#include "tools/walkmap_bake/WalkMapBake.h"
#include "walkmap/BattleMapFixture.h"
#include "walkmap/SceneData.h"
#include "walkmap/tools/OutlineText.h"
#include "walkmap/tools/TerrainNavMesh.h"

using engine::Vector2;
using engine::Vector3;
using AreaType = SceneData::AreaTypeEnum;

namespace {

using WalkMapBakeTest = walktest::BattleMapTest;  // this file's tests, named after it

// A failed read is recorded but does not stop the calling test. The ASSERT macros cannot be used
// here, because they return without a value and this function returns one.
SceneData Outlines(const std::string& text) {
  SceneData data;
  std::string error;
  EXPECT_TRUE(OutlineText::Read(text, data, error)) << error;
  return data;
}

// A field cut by a notch from its south edge up to y = 22, with a rock, a jump pad and a house.
const char* kField =
    "map 40 30\n"
    "area Move 0  0.3 0.2  18.2 0.1  18.4 22.2  21.1 22.6  21.3 0.3  39.6 0.4  39.8 29.7  20.3 29.1  0.2 29.9\n"
    "area CannotMove 0  8.1 14.2  11.3 14.1  11.2 17.4  8.3 17.3\n"
    "area Jump 0  30.1 5.2  34.3 5.4  34.2 9.7  30.3 9.9\n"
    "area MultiLayer House  2.1 2.2  6.3 2.1  6.2 6.4  2.2 6.3\n";

}  // namespace

TEST_F(WalkMapBakeTest, ABakedOutlineLoadsAsAWalkMapAndFindsAPathAroundTheNotch) {
  logtest::CapturedLog log;
  std::vector<uint8_t> bytes;
  std::string error;
  SceneData baked;
  // The last argument receives the SceneData behind the bytes, so the loaded copy can be held
  // against its source, table by table.
  ASSERT_TRUE(walkbake::Bake(kField, bytes, error, &baked)) << error;
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0);

  SceneData loaded;
  ASSERT_TRUE(loaded.LoadData(bytes));
  ASSERT_EQ(loaded.Triangles.size(), baked.Triangles.size());
  EXPECT_EQ(loaded.Width, 40);
  EXPECT_EQ(loaded.MoveAreaData.size(), 4u);
  // One line per outline edge: 9 for the notched field and 4 each for the rock, the pad and the
  // house, 21 in all.
  EXPECT_EQ(loaded.LineData.Count(), 21u);
  for (std::size_t k = 0; k < loaded.Triangles.size(); ++k) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(loaded.Triangles[k].Vertex[c], baked.Triangles[k].Vertex[c]);
      EXPECT_EQ(loaded.Triangles[k].Normal[c], baked.Triangles[k].Normal[c]) << "corner normals are carried";
      EXPECT_NEAR(loaded.Triangles[k].Normal[c].magnitude(), 1, 1e-5f);
      EXPECT_EQ(loaded.Triangles[k].LinkTriangle[c], baked.Triangles[k].LinkTriangle[c]);
    }
    EXPECT_EQ(loaded.Triangles[k].AreaType, baked.Triangles[k].AreaType);
  }
  // (20, 10) lies in the notch, (32, 7) on the jump pad and (9.5, 15.5) in the rock, so these
  // three are refused. (20, 27) lies in the strip between the notch's end near y = 22 and the
  // field's north edge near y = 29, the only land link between the two halves.
  struct Case {
    Vector2 pos;
    bool walkable;
  } cases[] = {{{5, 15}, true}, {{35, 25}, true}, {{20, 10}, false}, {{32, 7}, false}, {{9.5f, 15.5f}, false}, {{20, 27}, true}};
  for (const Case& c : cases) EXPECT_EQ(loaded.IsPositionCanMove(c.pos), c.walkable) << c.pos.ToString();
  EXPECT_EQ(loaded.IsPositionMultiLayer(Vector2(4, 4)), SceneData::MultyLayerTypeEnum::House);
  EXPECT_EQ(loaded.GetMultiLayerType(Vector2(4, 4)), SceneData::MultyLayerTypeEnum::House);

  // West of the notch to east of it: round its north end.
  loaded.FindWayPathLengthSqrt = 1e6f;
  // The straight line between these points meets the notch at y of about 12 to 13, well below its
  // end. A route point above y = 22 therefore shows that the path really went round.
  const auto route = loaded.FindPath(Vector2(10, 10), Vector2(30, 15));
  ASSERT_TRUE(route.has_value());
  ASSERT_GE(route->size(), 3u);
  bool north = false;
  for (Vector2 p : *route) north |= p.y > 22;
  EXPECT_TRUE(north) << "the route goes round the notch's north end";
}

// Compares the tables CopyData fills with the baker's own triangles and cells, on a map whose
// width and height differ so that swapped axes would show.
TEST_F(WalkMapBakeTest, CopyDataSizesTheGridAndTheBitmapFromTheMap) {
  SceneData data = Outlines(
      "map 100 50\n"
      "area Move 0  0.3 0.2  99.6 0.4  99.8 49.7  50.3 49.1  0.2 49.9\n"
      "area CannotMove 0  40.2 10.1  45.3 10.4  45.1 15.6  40.4 15.2\n");
  TerrainNavMesh baker;
  ASSERT_TRUE(baker.CreateNavMesh(data));
  baker.CopyData(data);
  EXPECT_EQ(data.TriangleRectWidth, 5);
  // The grid has one column more than the whole cells in the map: 100 / 5 + 1 = 21, and 50 / 5 + 1
  // = 11 rows.
  EXPECT_EQ(data.TriangleRects.SizeX, 21);
  EXPECT_EQ(data.TriangleRects.SizeY, 11);
  // A bitmap entry packs 16 unit cells along x, two bits each, so 100 columns need 7 entries.
  // Along y there is one entry per unit.
  EXPECT_EQ(data.MultiLayerRects.SizeX, 7);
  EXPECT_EQ(data.MultiLayerRects.SizeY, 50);
  ASSERT_EQ(data.Triangles.size(), baker.triangles.size());
  for (std::size_t n = 0; n < data.Triangles.size(); ++n) {
    const auto& t = baker.triangles[n];
    EXPECT_EQ(data.Triangles[n].Id, n);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(data.Triangles[n].Vertex[k], t.vertex[k]->pos);
      EXPECT_EQ(data.Triangles[n].Normal[k], t.vertex[k]->normal);
      // The baker marks a side without a neighbour with a negative index. The table's links are
      // unsigned 16-bit numbers, so the copy has to turn that into NoTriangle.
      EXPECT_EQ(data.Triangles[n].LinkTriangle[k], t.otherTri[k] < 0 ? SceneData::NoTriangle : t.otherTri[k]);
    }
  }
  for (int32_t i = 0; i < 21; ++i)
    for (int32_t j = 0; j < 11; ++j) {
      const auto cell = data.TriangleRects.Cell(i, j);
      // The baker's cells lie column after column, 11 to a column, so cell (2, 3) is at 2 * 11 + 3
      // = 25. The four-iterator std::equal also fails when the two lists differ in length.
      const auto& want = baker.rects[static_cast<std::size_t>(i * 11 + j)];
      EXPECT_TRUE(std::equal(cell.begin(), cell.end(), want.begin(), want.end())) << i << "," << j;
    }
}

TEST_F(WalkMapBakeTest, TheMultilayerBitmapSamplesEachUnitCellAtItsCentre) {
  SceneData data = Outlines(
      "map 100 50\n"
      "area MultiLayer Gate  16 3  18 3  18 4  16 4\n"
      "area MultiLayer House  0 0  2 0  2 1  0 1\n"
      "area MultiLayer Brige  1 0  3 0  3 1  1 1\n");
  // Fills the bitmap straight from the area outlines, with no mesh baked beforehand.
  TerrainNavMesh::CopyDataTemp(data);
  struct Case {
    int i, j, value;
  } cases[] = {
      {1, 3, 2 + 2 * 4},        // x = 16 and 17
      {1, 2, 0}, {1, 4, 0}, {0, 3, 0}, {2, 3, 0},
      {0, 0, 1 + 1 * 4 + 3 * 16},  // x = 1 lies in both: the first area's House
  };
  // Column x sits in entry x / 16, shifted by two bits for each step of x % 16. The Gate covers x
  // = 16 and 17, the lowest two fields of entry 1, which gives 2 + 2 * 4 = 10. In row 0 the cells
  // 0, 1 and 2 hold 1, 1 and 3, which gives 1 + 4 + 48 = 53.
  for (const Case& c : cases) EXPECT_EQ(data.MultiLayerRects.At(c.i, c.j), c.value) << c.i << "," << c.j;
  // Only the bitmap changes.
  EXPECT_TRUE(data.Triangles.empty());
}

// The blocked square bakes into two triangles with a common diagonal. Even that side stays
// unlinked, since only walkable triangles get neighbours. Both the written records and the
// reloaded map are checked.
TEST_F(WalkMapBakeTest, TrianglesWithoutNeighboursAreWrittenWithoutLinks) {
  std::vector<uint8_t> bytes;
  std::string error;
  SceneData baked;
  ASSERT_TRUE(walkbake::Bake("map 20 20\narea CannotMove 0  2.1 2.2  8.3 2.4  8.2 8.6  2.3 8.1\n", bytes, error, &baked))
      << error;
  ASSERT_EQ(baked.Triangles.size(), 2u);
  walkgen::WalkMapWriter writer(0, 0);
  ASSERT_TRUE(walkbake::ToWriter(baked, writer, error));
  for (const auto& t : writer.triangles) EXPECT_EQ(t.neighbours, (std::array<uint16_t, 3>{0xFFFF, 0xFFFF, 0xFFFF}));
  SceneData loaded;
  ASSERT_TRUE(loaded.LoadData(bytes));
  for (const auto& t : loaded.Triangles) {
    EXPECT_EQ(t.AreaType, AreaType::CannotMove);
    for (uint16_t link : t.LinkTriangle) EXPECT_EQ(link, SceneData::NoTriangle);
  }
}

TEST_F(WalkMapBakeTest, LogTriangleDrawsEachEdgeOnTheGroundInTheAreasColour) {
  // Flat ground at height 2 gives the lines their expected y. A map position's y becomes the world
  // z.
  walktest::MeshObject("ground", walktest::kTerrainLayer, {walktest::Flat(2)});
  SceneData data;
  data.Triangles.resize(2);
  const Vector2 corners[2][3] = {{{1, 1}, {5, 1}, {1, 5}}, {{10, 10}, {14, 10}, {10, 14}}};
  const AreaType types[2] = {AreaType::Jump, AreaType::CannotMove};
  for (int n = 0; n < 2; ++n) {
    data.Triangles[static_cast<std::size_t>(n)].AreaType = types[n];
    for (int k = 0; k < 3; ++k) data.Triangles[static_cast<std::size_t>(n)].Vertex[k] = corners[n][k];
  }
  engine::DebugLines& lines = engine::DebugLines::Current();
  // The line store is reached through Current(), not made by this test, so it is emptied before
  // anything is counted.
  lines.Clear();
  // Nothing may be drawn when the switch is off, nor when there is no map even with the switch on.
  TerrainNavMesh::LogTriangle(&data, false);
  TerrainNavMesh::LogTriangle(nullptr, true);
  EXPECT_EQ(lines.size(), 0u);

  TerrainNavMesh::LogTriangle(&data, true);
  ASSERT_EQ(lines.size(), 6u);
  for (std::size_t k = 0; k < 6; ++k) {
    const engine::DebugLine& l = lines[k];
    // k / 3 picks the triangle and k % 3 the edge's first corner; the second wraps round. For k =
    // 5 that is the second triangle's edge from (10, 14) back to (10, 10).
    const Vector2 a = corners[k / 3][k % 3], b = corners[k / 3][(k + 1) % 3];
    walktest::ExpectNear(l.start, Vector3(a.x, 2, a.y));
    walktest::ExpectNear(l.end, Vector3(b.x, 2, b.y));
    EXPECT_EQ(l.color, k < 3 ? engine::Color::green() : engine::Color::red());
    EXPECT_EQ(l.duration, 1000);
    EXPECT_FALSE(l.depthTest);
  }
  struct Case {
    AreaType type;
    engine::Color color;
  } colours[] = {{AreaType::FlyOnly, engine::Color::blue()}, {AreaType::Jump, engine::Color::green()},
                 {AreaType::CannotMove, engine::Color::red()}, {AreaType::Move, engine::Color::white()},
                 {AreaType::Door, engine::Color::white()}};
  for (const Case& c : colours) EXPECT_EQ(TerrainNavMesh::LineColor(c.type), c.color);
}

TEST_F(WalkMapBakeTest, BadOutlineTextIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"area Move 0  0 0  1 0  1 1\n", "no map line"},
      {"map 10\n", "line 1: expected \"map <width> <height>\""},
      {"map 10 10\nmap 10 10\n", "line 2: a second map line"},
      {"map 10 10\n# the field\narea Walk 0  0 0  1 0  1 1\n", "line 3: unknown area type \"Walk\""},
      {"map 10 10\narea Move 0  0 0  1 0\n", "line 2: an area needs three corners"},
      {"map 10 10\narea Move 0  0 0  1 0  1\n", "line 2: a corner lacks its y"},
      {"map 10 10\narea Move 0  0 0  1 x  1 1\n", "line 2: the corner \"1 x\""},
      {"map 10 10\narea Door 70000  0 0  1 0  1 1\n", "line 2: the area parameter \"70000\""},
      {"map 10 10\nwall 0 0 1 1\n", "line 2: unknown entry \"wall\""},
  };
  for (const Case& c : cases) {
    SceneData data;
    // A width no case contains, set beforehand to reveal a reader that writes into data before the
    // whole text has been accepted.
    data.Width = 7;
    std::string error;
    EXPECT_FALSE(OutlineText::Read(c.text, data, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(data.Width, 7) << "untouched";
  }
  SceneData data;
  std::string error;
  // Windows line ends and a comment after the corners are accepted.
  ASSERT_TRUE(OutlineText::Read("map 10 10\r\narea Door 7  1 1  2 1  2 2 # a door\r\n", data, error)) << error;
  ASSERT_EQ(data.MoveAreaData.size(), 1u);
  EXPECT_EQ(data.MoveAreaData[0].AreaType, AreaType::Door);
  EXPECT_EQ(data.LineData.Find(2)->DoorId, 7);
  EXPECT_EQ(data.LineData.Find(2)->vertex[1], Vector2(1, 1)) << "the last line closes the outline";
  EXPECT_FALSE(data.Tree.empty());
}

TEST_F(WalkMapBakeTest, TheSampleFieldsLongPathsTakeTheBakedWayPointLegs) {
  std::ifstream in(std::string(MM_SOURCE_DIR) + "/sample/maps/field_outline.txt");
  // The extra parentheses round the first iterator are needed: without them the statement would
  // declare a function instead of a string.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(walkbake::Bake(text, bytes, error)) << error;
  SceneData field;
  ASSERT_TRUE(field.LoadData(bytes));
  ASSERT_EQ(field.WayPoints.size(), 9u);
  EXPECT_FLOAT_EQ(field.GetWayPointDistance(0, 5), 22) << "11 + 11";
  // The legs are cut down to tenths, not rounded: 4.4 + 11 + 11 + 4.4 = 30.8, where rounding 4.47
  // to 4.5 would give 31.
  EXPECT_FLOAT_EQ(field.GetWayPointDistance(1, 6), 30.8f) << "4.47 + 11 + 11 + 4.47, each leg in whole tenths";
  // The two ends are 24 apart, 576 when squared. That is above 100 but below the default of 2500,
  // so the limit is lowered to make this count as a long path.
  field.FindWayPathLengthSqrt = 100;
  const auto route = field.FindPath({2, 10}, {26, 10});
  ASSERT_TRUE(route);
  const auto south = std::find(route->begin(), route->end(), Vector2(14, 4));
  EXPECT_NE(south, route->end()) << "the leg through the way point south of the house";
}
