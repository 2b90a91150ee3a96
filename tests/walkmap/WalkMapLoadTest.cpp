/*
 * Checks what SceneData::LoadData builds from walk map bytes and what it leaves alone when it
 * refuses them. Maps are put together in a WalkMapWriter, turned into bytes and loaded; the tests
 * then read the resulting tables, including those derived on loading, such as triangle centres,
 * portals, area boxes and the line tree. Most start from SmallMap, whose counts of triangles,
 * lines and areas are written out in the expectations, so a change there has to be carried through
 * them. The failure tests load a good map first, because a refused load must leave it in place.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/log/Log.h"
#include "engine/core/ClassInfo.h"
#include "walkmap/SceneData.h"
#include "tools/walkmap_gen/WalkMapWriter.h"

using engine::Vector2;
using walkgen::WalkMapWriter;
using AreaType = SceneData::AreaTypeEnum;

namespace {

// A 20 x 10 map: two triangles, two way points, a wall and two overlapping areas.
WalkMapWriter SmallMap() {
  WalkMapWriter w(20, 10);
  w.AddRect(0, 0, 20, 10);
  w.LinkNeighbours();
  w.FillCells();
  w.wayPoints = {Vector2(2, 2), Vector2(18, 8)};
  w.wayLinks = {{0, 1}};
  // Lengths are stored in tenths. The points are sqrt(16 * 16 + 6 * 6) = 17.09 apart, kept as 170
  // and read back as 17.
  w.SetPairLength(0, 1, 170);
  w.SetLayerBitmap(2, 11);
  w.AddBoxArea(1, 0, 4, 4, 6, 6);   // obstacle, lines 0-3
  w.AddBoxArea(2, 9, 10, 2, 12, 8); // door 9, lines 4-7
  w.areas.push_back({4, 1, {4, 5}});  // lines 4 and 5 again, in a multilayer zone
  w.AddLine(Vector2(15, 0), Vector2(15, 3));  // line 8, in no area
  return w;
}

// Goes through the serialised bytes, so the tests exercise the file format and not just the tables
// in memory.
bool Load(SceneData& d, const WalkMapWriter& w) { return d.LoadData(w.Bytes()); }

}  // namespace

TEST(WalkMapLoadTest, DefaultsBeforeAnyLoad) {
  SceneData d;
  EXPECT_EQ(d.FindWayPathLengthSqrt, 2500);
  EXPECT_EQ(d.TriangleRectWidth, 5);
  EXPECT_TRUE(d.Tree.empty());
  // Queries on the empty walk map give neutral answers instead of reading missing tables.
  EXPECT_EQ(d.GetTriangle(Vector2(1, 1)), SceneData::NoTriangle);
  EXPECT_FALSE(d.IsPositionCanMove(Vector2(1, 1)));
  EXPECT_EQ(d.GetMultiLayerType(Vector2(0, 0)), SceneData::MultyLayerTypeEnum::Single);
  EXPECT_EQ(d.GetHeight(Vector2(0, 0)), 0);
  EXPECT_FALSE(d.IsRayCastAll(Vector2(0, 0), Vector2(5, 5), true));
  EXPECT_FALSE(d.IsPosOutRange(Vector2(0, 0), Vector2(5, 5)));
  // The squared distance is 20000, above the default limit of 2500, so this asks for a long path
  // on a map without way points.
  EXPECT_FALSE(d.FindPath(Vector2(0, 0), Vector2(100, 100)).has_value());
  // The start lies on no triangle, so the mover stays where it is.
  EXPECT_EQ(d.MovePositionClient(Vector2(1, 1), Vector2(3, 3), 0.5f, nullptr), Vector2(1, 1));
  EXPECT_EQ(d.GetWayPointDistance(0, 1), 0);
}

TEST(WalkMapLoadTest, TriangleCentreIsTheMidpointOfEdgeMidpointAndThirdCorner) {
  WalkMapWriter w(10, 10);
  w.AddTriangle(Vector2(0, 0), Vector2(4, 0), Vector2(0, 4));
  w.FillCells();
  SceneData d;
  ASSERT_TRUE(Load(d, w));
  // The midpoint of the first edge is (2, 0), and halfway from there to the third corner (0, 4) is
  // (1, 2). The centroid would be (1.33, 1.33), so the two cannot be confused here.
  const SceneData::Triangle& t = d.Triangles[0];
  EXPECT_FLOAT_EQ(t.Center.x, 1);
  EXPECT_FLOAT_EQ(t.Center.y, 2);
  // Corners pushed 0.1 away from the centre.
  EXPECT_NEAR((t.VertexEx[1] - t.Vertex[1]).magnitude(), 0.1f, 1e-6f);
  // From the centre (1, 2) to the corner (4, 0) is (3, -2), of length sqrt(13). A push of 0.1
  // along it moves x to about 4.083.
  EXPECT_NEAR(t.VertexEx[1].x, 4 + 0.1f * 3 / std::sqrt(13.0f), 1e-6f);
}

TEST(WalkMapLoadTest, ContentAndInvariants) {
  SceneData d;
  ASSERT_TRUE(Load(d, SmallMap()));
  EXPECT_EQ(d.Width, 20);
  EXPECT_EQ(d.Height, 10);
  ASSERT_EQ(d.Triangles.size(), 2u);
  EXPECT_EQ(d.Triangles[1].Id, 1);
  // The two halves of the rectangle share only the diagonal, so one side is linked and the next
  // one is not.
  EXPECT_EQ(d.Triangles[0].LinkTriangle[0], 1);
  EXPECT_EQ(d.Triangles[0].LinkTriangle[1], SceneData::NoTriangle);
  ASSERT_EQ(d.WayPointFindPathData.size(), 2u);
  EXPECT_EQ(d.WayPointFindPathData[1].Index, 1);
  EXPECT_EQ(d.WayPointFindPathData[0].OtherPoints, std::vector<uint16_t>{1});
  // A link's length is measured between the points on loading, about 17.09, while the pair table
  // keeps the 17 it was given.
  EXPECT_FLOAT_EQ(d.WayPointFindPathData[1].OtherLength[0], std::sqrt(16.0f * 16 + 36));
  EXPECT_EQ(d.m_closeList.size(), 2u);
  EXPECT_EQ(d.WayPointPathLength, std::vector<uint16_t>{170});
  EXPECT_FLOAT_EQ(d.GetWayPointDistance(0, 1), 17);

  // Lines take the type, parameter and index of the last area listing them.
  EXPECT_EQ(d.LineData.Find(0)->AreaType, AreaType::CannotMove);
  EXPECT_EQ(d.LineData.Find(4)->AreaType, AreaType::MultiLayer);
  EXPECT_EQ(d.LineData.Find(4)->DoorId, 1);
  EXPECT_EQ(d.LineData.Find(4)->AreaIndex, 2);
  EXPECT_EQ(d.LineData.Find(6)->AreaType, AreaType::Door);
  EXPECT_EQ(d.LineData.Find(6)->DoorId, 9);
  EXPECT_EQ(d.LineData.Find(8)->AreaType, AreaType::Move);
  EXPECT_EQ(d.LineData.Find(8)->AreaIndex, 0);

  // An area's corners are the first ends of its lines, in order.
  const SceneData::TerrainColliderArea& door = d.MoveAreaData[1];
  EXPECT_EQ(door.Points, (std::vector<Vector2>{{10, 2}, {12, 2}, {12, 8}, {10, 8}}));
  EXPECT_FLOAT_EQ(door.CenterPosition.x, 11);
  EXPECT_FLOAT_EQ(door.CenterPosition.y, 5);
  // Width and Height of the box are half sizes: x from 10 to 12 gives 1, y from 2 to 8 gives 3.
  EXPECT_FLOAT_EQ(door.AABB.Width, 1);
  EXPECT_FLOAT_EQ(door.AABB.Height, 3);
}

TEST(WalkMapLoadTest, PortalsAreOrientedWithTheCentreNotOnTheLeft) {
  SceneData d;
  ASSERT_TRUE(Load(d, SmallMap()));
  for (const auto& t : d.Triangles) {
    for (int s = 0; s < 3; ++s) {
      // Only linked sides are checked, as a portal is the edge two neighbours share.
      if (t.LinkTriangle[s] == SceneData::NoTriangle) continue;
      const auto& l = t.Lines[s];
      EXPECT_NE(SceneData::LineLeftRight(l.Vertex[0], l.Vertex[1], t.Center), SceneData::PointLineType::Left);
      EXPECT_NEAR(l.Normal[0].x, -l.Normal[1].x, 1e-6f);
      // The portal is looked up by neighbour and must be this triangle's own entry, hence the
      // comparison of addresses. A triangle is not its own neighbour, so the last check expects
      // null.
      EXPECT_EQ(t.GetLinkLine(d.Triangles[t.LinkTriangle[s]]), &l);
    }
  }
  EXPECT_EQ(d.Triangles[0].GetLinkLine(d.Triangles[0]), nullptr);
}

TEST(WalkMapLoadTest, EmptyTriangleTableGoesStraightToTheCellSize) {
  WalkMapWriter w(10, 10);
  // Differs from the default of 5, so the check below shows that the size came from the bytes.
  w.cellSize = 2;
  w.cellsX = 1;
  w.cellsY = 1;
  w.cells = {{}};
  SceneData d;
  ASSERT_TRUE(Load(d, w));
  EXPECT_EQ(d.TriangleRectWidth, 2);
  EXPECT_TRUE(d.WayPointPathLength.empty());
}

TEST(WalkMapLoadTest, PairTablePositions) {
  SceneData d;
  WalkMapWriter w(10, 10);
  w.wayPoints.assign(4, Vector2(1, 1));
  ASSERT_TRUE(Load(d, w));
  // Each pair is stored once, row by row: 4 * 3 / 2 = 6 entries. Row 0 takes 0 to 2, (1, 2) and
  // (1, 3) take 3 and 4, and (2, 3) takes 5.
  EXPECT_EQ(d.WayPointPathLength.size(), 6u);
  EXPECT_EQ(d.GetWayPointDistanceIndex(0, 1), 0);
  EXPECT_EQ(d.GetWayPointDistanceIndex(1, 2), 3);
  EXPECT_EQ(d.GetWayPointDistanceIndex(2, 3), 5);

  // The float rule agrees with the integer layout everywhere.
  w.wayPoints.assign(40, Vector2(1, 1));
  ASSERT_TRUE(Load(d, w));
  const int n = 40;
  // The first term counts the entries in the rows before a, the second the steps along its row.
  // With 40 points, (1, 2) gives 1 * 78 / 2 + 0 = 39, just after the 39 entries of row 0.
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b) ASSERT_EQ(d.GetWayPointDistanceIndex(a, b), a * (2 * n - a - 1) / 2 + (b - a - 1));
  w.wayPoints.assign(6, Vector2(1, 1));
  ASSERT_TRUE(Load(d, w));
  EXPECT_EQ(d.GetWayPointDistanceIndex(2, 5), 11);
  EXPECT_EQ(d.GetWayPointDistance(2, 9), 0);  // outside the table
}

TEST(WalkMapLoadTest, LineTreeLayout) {
  WalkMapWriter w(101, 60);
  w.AddLine(Vector2(10, 10), Vector2(20, 12));
  w.AddLine(Vector2(200, 200), Vector2(210, 210));  // outside the root box
  SceneData d;
  ASSERT_TRUE(Load(d, w));
  // Six full levels of four children per node: 1 + 4 + 16 + 64 + 256 + 1024 = 1365.
  ASSERT_EQ(d.Tree.size(), 1365u);
  const auto& root = d.Tree[0];
  // The centre uses whole-number halves, 101 / 2 = 50, while the half width keeps its fraction,
  // 50.5. The root box therefore spans x from -0.5 to 100.5.
  EXPECT_EQ(root.center, Vector2(50, 30));
  EXPECT_FLOAT_EQ(root.AABB.Width, 50.5f);
  EXPECT_FLOAT_EQ(root.AABB.Height, 30);
  EXPECT_EQ(root.layer, 1);
  EXPECT_EQ(root.Lines, std::vector<int32_t>{0});
  int leaves = 0;
  for (const auto& n : d.Tree) leaves += n.layer == SceneData::TerrainRectTreeNode::MaxLayer;
  EXPECT_EQ(leaves, 1024);
  // Children in slot order: upper right, upper left, lower left, lower right.
  const auto& c3 = d.Tree[static_cast<std::size_t>(root.Childs[3])];
  EXPECT_EQ(c3.center, Vector2(50 + 101 / 4.0f, 30 - 15));
  // The root is Tree[0], so this 3 is the child's slot under its parent and not the parent's place
  // in the tree.
  EXPECT_EQ(c3.ParentIndex, 3);
}

TEST(WalkMapLoadTest, LineTouchingANodeBoxIsNotFiledThere) {
  WalkMapWriter w(64, 64);
  w.AddLine(Vector2(32, 40), Vector2(32, 50));  // on the vertical split of the root
  SceneData d;
  ASSERT_TRUE(Load(d, w));
  const auto& root = d.Tree[0];
  // The line lies above the centre (32, 32), exactly on the border between the two upper children.
  // It stays in the root's list, which a search must therefore read as well as the children's.
  EXPECT_EQ(root.Lines.size(), 1u);
  // A zero-width box only touches both upper children, so neither holds it.
  EXPECT_TRUE(d.Tree[static_cast<std::size_t>(root.Childs[0])].Lines.empty());
  EXPECT_TRUE(d.Tree[static_cast<std::size_t>(root.Childs[1])].Lines.empty());
}

TEST(WalkMapLoadTest, TruncatedFileAtEveryLengthFailsAndKeepsThePreviousMap) {
  SceneData d;
  ASSERT_TRUE(Load(d, SmallMap()));
  const std::vector<uint8_t> bytes = SmallMap().Bytes();
  engine::ResetLogCounts();
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    // Each shorter length must fail and log a single error, which is why the error count below
    // equals the number of bytes.
    ASSERT_FALSE(d.LoadData(std::span<const uint8_t>(bytes.data(), n))) << "length " << n;
  }
  EXPECT_EQ(engine::GetLogCounts().errors, static_cast<int>(bytes.size()));
  EXPECT_EQ(d.Width, 20);
  EXPECT_EQ(d.Triangles.size(), 2u);
  // A position query goes through the cell grid, so this shows that the old map still works and
  // not merely that its counts survived.
  EXPECT_EQ(d.GetTriangle(Vector2(3, 1)), 0);
  EXPECT_EQ(d.MoveAreaData.size(), 3u);
}

TEST(WalkMapLoadTest, MalformedTablesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(WalkMapWriter&)> spoil;
  };
  const Case cases[] = {
      {"neighbour beyond the triangle table", [](WalkMapWriter& w) { w.triangles[0].neighbours[2] = 2; }},
      {"neighbour sharing one corner",
       [](WalkMapWriter& w) {
         // The new triangle meets the rectangle only at the corner (20, 10). A link to it is
         // within the table's range but has no common edge to serve as a portal.
         w.AddTriangle(Vector2(20, 10), Vector2(30, 10), Vector2(30, 20));
         w.triangles[2].neighbours[0] = 0;
       }},
      {"cell naming a missing triangle", [](WalkMapWriter& w) { w.cells[3].push_back(7); }},
      {"cell size 0", [](WalkMapWriter& w) { w.cellSize = 0; }},
      {"link end beyond the way points", [](WalkMapWriter& w) { w.wayLinks.push_back({1, 2}); }},
      {"area line naming no line", [](WalkMapWriter& w) { w.areas[0].lines.push_back(9); }},
      {"huge triangle count", [](WalkMapWriter& w) { w.triangles.resize(3000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneData d;
    // Loaded afresh for each case, so what is left after the refusal must come from this map.
    ASSERT_TRUE(Load(d, SmallMap()));
    WalkMapWriter w = SmallMap();
    c.spoil(w);
    std::vector<uint8_t> bytes = w.Bytes();
    if (std::string(c.name) == "huge triangle count") bytes.resize(200);  // count says 3000, records stop early
    engine::ResetLogCounts();
    EXPECT_FALSE(d.LoadData(bytes));
    EXPECT_EQ(engine::GetLogCounts().errors, 1);
    EXPECT_EQ(d.Triangles.size(), 2u);
    EXPECT_EQ(d.WayPoints.size(), 2u);
    // Two boxes of four lines and the single wall make 9. Tables from all parts of the map are
    // checked, since a refusal may come after several of them have been read.
    EXPECT_EQ(d.LineData.Count(), 9u);
    EXPECT_EQ(d.Tree.size(), 1365u);
  }
}

TEST(WalkMapLoadTest, ReloadReplacesContentButKeepsTheWayPointDistance) {
  SceneData d;
  ASSERT_TRUE(Load(d, SmallMap()));
  // This limit is set by the caller and not held in the bytes, so a reload must not put it back to
  // 2500.
  d.FindWayPathLengthSqrt = 900;
  WalkMapWriter other(30, 30);
  other.AddRect(0, 0, 30, 30, 1);
  other.FillCells();
  ASSERT_TRUE(Load(d, other));
  EXPECT_EQ(d.FindWayPathLengthSqrt, 900);
  EXPECT_EQ(d.Width, 30);
  EXPECT_TRUE(d.WayPoints.empty());
  EXPECT_TRUE(d.MoveAreaData.empty());
  EXPECT_EQ(d.LineData.Count(), 0u);
  // The point is inside the new map and on a triangle; it is refused because of the triangle's
  // type.
  EXPECT_FALSE(d.IsPositionCanMove(Vector2(5, 5)));  // CannotMove triangles now
}

TEST(WalkMapLoadTest, RegistrationDeclaresTheScriptMembers) {
  const engine::ClassInfo* cls = engine::Registry::Get().Find("SceneData");
  ASSERT_NE(cls, nullptr);
  EXPECT_NE(cls->FindField("FindWayPathLengthSqrt"), nullptr);
  EXPECT_NE(cls->FindMethod("FindPath", 2), nullptr);
  EXPECT_NE(cls->FindMethod("LoadData", 1), nullptr);
  // Looked up with 3, although the C++ calls in these tests pass four arguments.
  EXPECT_NE(cls->FindMethod("MovePositionClient", 3), nullptr);
  EXPECT_FALSE(cls->constructors.empty());
}
