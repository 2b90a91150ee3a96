#include <gtest/gtest.h>

#include "walkmap/SceneData.h"
#include "tools/walkmap_gen/WalkMapWriter.h"

using engine::Vector2;
using walkgen::WalkMapWriter;
using Layer = SceneData::MultyLayerTypeEnum;

namespace {

// A 100 x 10 strip of two triangles, 20 x 2 cells of 5.
SceneData Strip() {
  WalkMapWriter w(100, 10);
  w.AddTriangle(Vector2(0, 0), Vector2(100, 0), Vector2(0, 10));
  w.AddTriangle(Vector2(100, 0), Vector2(100, 10), Vector2(0, 10), 1);
  w.LinkNeighbours();
  w.FillCells();
  SceneData d;
  EXPECT_TRUE(d.LoadData(w.Bytes()));
  return d;
}

}  // namespace

TEST(WalkMapLookupTest, TriangleUnderAPointThroughTheCellGrid) {
  const SceneData d = Strip();
  ASSERT_EQ(d.TriangleRects.SizeX, 20);
  struct Case {
    Vector2 pos;
    uint16_t triangle;
  } cases[] = {
      {{1, 1}, 0},
      {{99.9f, 5}, 1},                        // cell 19
      {{100, 5}, SceneData::NoTriangle},      // cell 20 is past the grid
      {{-0.01f, 3}, SceneData::NoTriangle},   // inside the pushed corners, but left of the map
      {{3, -0.01f}, SceneData::NoTriangle},
      {{1e30f, 5}, SceneData::NoTriangle},
      {{std::nanf(""), 5}, SceneData::NoTriangle},
  };
  for (const Case& c : cases) EXPECT_EQ(d.GetTriangle(c.pos), c.triangle) << c.pos.ToString(3);
  EXPECT_TRUE(d.IsPositionCanMove(Vector2(1, 1)));
  EXPECT_FALSE(d.IsPositionCanMove(Vector2(99, 9)));  // CannotMove triangle
  EXPECT_FALSE(d.IsPositionCanMove(Vector2(100, 5)));
}

TEST(WalkMapLookupTest, SharedEdgeGoesToTheFirstListedTriangle) {
  WalkMapWriter w(10, 10);
  w.AddRect(0, 0, 10, 10);
  w.FillCells();
  std::reverse(w.cells[0].begin(), w.cells[0].end());  // cell (0, 0) lists 1 then 0
  SceneData d;
  ASSERT_TRUE(d.LoadData(w.Bytes()));
  EXPECT_EQ(d.GetTriangle(Vector2(2, 2)), 1);  // on the diagonal
  EXPECT_EQ(d.GetTriangle(Vector2(2.05f, 2)), 1);  // 0.05 outside triangle 1's real edge
  EXPECT_EQ(d.GetTriangle(Vector2(3, 1)), 0);
}

TEST(WalkMapLookupTest, MultiLayerTypeReadsTwoBitsOfItsRow) {
  WalkMapWriter w(32, 8);
  w.SetLayerBitmap(3, 9);
  w.SetLayer(17, 3, 2);  // x 17 of block 1 uses bits 2 and 3
  w.SetLayer(16, 3, 1);
  w.SetLayer(32, 8, 3);
  SceneData d;
  ASSERT_TRUE(d.LoadData(w.Bytes()));
  EXPECT_EQ(d.MultiLayerRects.At(1, 3), (2 << 2) | 1);
  EXPECT_EQ(d.GetMultiLayerType(Vector2(17.9f, 3.2f)), Layer::Gate);
  EXPECT_EQ(d.GetMultiLayerType(Vector2(16.5f, 3.9f)), Layer::House);
  EXPECT_EQ(d.GetMultiLayerType(Vector2(18, 3)), Layer::Single);
  EXPECT_TRUE(d.GetIsMultiLayer(Vector2(17, 3)));
  EXPECT_EQ(d.GetMultiLayerType(Vector2(32, 8)), Layer::Brige);  // the far edge is still looked up
  EXPECT_EQ(d.GetMultiLayerType(Vector2(32.001f, 8)), Layer::Single);
  EXPECT_EQ(d.GetMultiLayerType(Vector2(-0.5f, 3)), Layer::Single);
}

TEST(WalkMapLookupTest, HeightSamplesTwoPerUnitAndZeroWithoutData) {
  SceneData d = Strip();
  EXPECT_EQ(d.GetHeight(Vector2(3, 3)), 0);  // no loader fills heights
  d.HeightMap.SizeX = 201;
  d.HeightMap.SizeY = 21;
  d.HeightMap.Data.assign(201 * 21, 0);
  d.HeightMap.At(7, 5) = 4.5f;
  EXPECT_EQ(d.GetHeight(Vector2(3.6f, 2.9f)), 4.5f);
  EXPECT_EQ(d.GetHeight(Vector2(-1, 2.9f)), 0);
  d.HeightMap.SizeX = 5;  // a grid smaller than the map answers 0 beyond its reach
  d.HeightMap.Data.resize(5 * 21);
  EXPECT_EQ(d.GetHeight(Vector2(50, 5)), 0);
}

namespace {

// Areas: 0 walkable outline, 1 jump, 2 door inside the outline, 3 and 4 overlapping multilayer zones,
// 5 an obstacle.
SceneData AreaMap() {
  WalkMapWriter w(100, 100);
  w.AddBoxArea(0, 0, 0, 0, 100, 100);
  w.AddBoxArea(3, 0, 10, 10, 20, 20);
  w.AddBoxArea(2, 4, 30, 30, 40, 40);
  w.AddBoxArea(4, 1, 50, 50, 70, 70);
  w.AddBoxArea(4, 3, 60, 60, 80, 80);
  w.AddArea(1, 0, {Vector2(85, 5), Vector2(95, 5), Vector2(90, 15)});
  SceneData d;
  EXPECT_TRUE(d.LoadData(w.Bytes()));
  return d;
}

}  // namespace

TEST(WalkMapLookupTest, AreaQueries) {
  const SceneData d = AreaMap();
  EXPECT_TRUE(d.IsPositionCanMoveEditor(Vector2(5, 5)));
  EXPECT_FALSE(d.IsPositionCanMoveEditor(Vector2(15, 15)));  // jump zone
  EXPECT_TRUE(d.IsPositionCanMoveEditor(Vector2(35, 35)));   // doors never block here
  EXPECT_FALSE(d.IsPositionCanMoveEditor(Vector2(90, 8)));   // obstacle
  EXPECT_FALSE(d.IsPositionCanMoveEditor(Vector2(150, 8)));  // outside every outline
  EXPECT_EQ(d.GetAreaIndex(Vector2(15, 15)), 1);  // the jump zone wins over the earlier outline
  EXPECT_EQ(d.GetAreaIndex(Vector2(35, 35)), 0);
  EXPECT_EQ(d.GetAreaIndex(Vector2(90, 8)), 5);
  EXPECT_EQ(d.GetAreaIndex(Vector2(150, 8)), -1);
  EXPECT_EQ(d.GetAreaIndex(Vector2(10, 15)), 0);  // on the jump box's edge: outside it
  EXPECT_EQ(d.IsPositionMultiLayer(Vector2(65, 65)), Layer::House);  // the first of two listed
  EXPECT_EQ(d.IsPositionMultiLayer(Vector2(75, 75)), Layer::Brige);
  EXPECT_EQ(d.IsPositionMultiLayer(Vector2(5, 5)), Layer::Single);
  EXPECT_EQ(d.GetCurJumpArea(Vector2(15, 15)), &d.MoveAreaData[1]);
  EXPECT_EQ(d.GetCurJumpArea(Vector2(5, 5)), nullptr);
  EXPECT_EQ(d.GetCurCannotMoveArea(Vector2(90, 8)), &d.MoveAreaData[5]);
  EXPECT_EQ(d.GetCurCannotMoveArea(Vector2(86, 14)), nullptr);  // in the box, outside the triangle
}
