#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/CapturedLog.h"
#include "walkmap/SceneData.h"
#include "walkmap/tools/OutlineText.h"
#include "walkmap/tools/TerrainNavMesh.h"

using engine::Vector2;
using AreaType = SceneData::AreaTypeEnum;
using Point = TerrainNavMesh::Point;
using Line = TerrainNavMesh::Line;
using Triangle = TerrainNavMesh::Triangle;

namespace {

// A baker over an open walk map of 100 x 100 (no areas, no lines): every point sees every edge
// from its left side.
struct OpenGround {
  SceneData data;
  TerrainNavMesh baker;
  OpenGround() {
    data.Width = data.Height = 100;
    baker.sceneData = &data;
  }
  Point* At(float x, float y) { return baker.AddPoint(Point(Vector2(x, y))); }
};

SceneData Outlines(const std::string& text) {
  SceneData data;
  std::string error;
  EXPECT_TRUE(OutlineText::Read(text, data, error)) << error;
  return data;
}

// A walkable field with an obstacle and a jump pad inside it; no two corners tie in distance.
const char* kField =
    "map 40 30\n"
    "area Move 0  0.3 0.2  39.6 0.4  39.8 29.7  20.3 29.1  0.2 29.9\n"
    "area CannotMove 0  10.2 10.1  15.3 10.4  15.1 15.6  10.4 15.2\n"
    "area Jump 0  25.1 5.2  30.3 5.4  30.2 9.7  25.3 9.9\n";

}  // namespace

TEST(TerrainNavMeshTest, LineKeysAreTheEndsInTenthsWhateverTheDirection) {
  OpenGround g;
  struct Case {
    Vector2 a0, a1, b0, b1;
    bool sameKey;
  } cases[] = {
      {{1, 2}, {3, 4}, {3, 4}, {1, 2}, true},           // the reverse
      {{1.01f, 2}, {3, 4}, {1.05f, 2}, {3, 4}, true},   // same tenths
      {{0.99f, 2}, {3, 4}, {1.05f, 2}, {3, 4}, false},
      {{5, 1}, {5, 9}, {5, 9}, {5, 1}, true},           // vertical: the lower end first
      {{6553.5f, 0}, {0, 6553.5f}, {0, 6553.5f}, {6553.5f, 0}, true},
  };
  for (const Case& c : cases) {
    const Line a(g.At(c.a0.x, c.a0.y), g.At(c.a1.x, c.a1.y));
    const Line b(g.At(c.b0.x, c.b0.y), g.At(c.b1.x, c.b1.y));
    EXPECT_EQ(a.Key == b.Key, c.sameKey) << c.a0.ToString() << "-" << c.a1.ToString() << " / " << c.b0.ToString();
  }
  // One 16-bit field per coordinate, the first end in key order highest.
  EXPECT_EQ(Line::KeyOf(Vector2(3, 4), Vector2(1, 2)), (int64_t{10} << 48) | (int64_t{20} << 32) | (30 << 16) | 40);
  EXPECT_EQ(Line::KeyOf(Vector2(0, 0), Vector2(6553.5f, 6553.5f)), 0xFFFF'FFFFll);
}

TEST(TerrainNavMeshTest, CornersOutsideTheKeyRangeAreRefused) {
  for (const char* corner : {"-1 5", "6600 5", "5 7000"}) {
    logtest::CapturedLog log;
    SceneData data = Outlines(std::string("map 100 100\narea Move 0  ") + corner + "  50 1  50 50\n");
    TerrainNavMesh baker;
    EXPECT_FALSE(baker.CreateNavMesh(data)) << corner;
    EXPECT_TRUE(baker.triangles.empty());
    EXPECT_EQ(log.Count(engine::LogType::Error, "outside 0 ... 6553.5"), 1) << corner;
  }
}

TEST(TerrainNavMeshTest, SameNearAndCross) {
  OpenGround g;
  EXPECT_TRUE(g.At(1, 1)->Same(*g.At(1.005f, 1)));
  EXPECT_FALSE(g.At(1, 1)->Same(*g.At(1.02f, 1)));

  struct Case {
    float offset;
    bool same, nearby;
  } cases[] = {{0.005f, true, true}, {0.05f, false, true}, {0.2f, false, false}};
  for (const Case& c : cases) {
    const Line a(g.At(0, 0), g.At(10, 0));
    const Line b(g.At(c.offset, 0), g.At(10 + c.offset, 0));
    EXPECT_EQ(a.Same(b), c.same) << c.offset;
    EXPECT_EQ(a.Near(b), c.nearby) << c.offset;
  }

  Point* corner = g.At(5, 5);
  const Line l0(g.At(0, 0), corner);
  const Line l1(corner, g.At(10, 0));
  EXPECT_FALSE(l0.Cross(l1)) << "lines meeting at a corner";
  EXPECT_TRUE(Line(g.At(0, 0), g.At(10, 10)).Cross(Line(g.At(0, 10), g.At(10, 0))));
  EXPECT_FALSE(Line(g.At(0, 0), g.At(1, 1)).Cross(Line(g.At(5, 0), g.At(6, 1)))) << "far apart";
  EXPECT_FALSE(Line(g.At(0, 0), g.At(10, 0)).Cross(Line(g.At(0, 1), g.At(10, 1)))) << "parallel";
}

TEST(TerrainNavMeshTest, TrianglesFromAFrontEdgeAndTheirCentre) {
  OpenGround g;
  Point* a = g.At(0, 0);
  Point* b = g.At(4, 0);
  Point* p = g.At(0, 4);
  const Line l0(a, b), l1(a, p), l2(p, b);
  const Triangle t(l0, l1, l2);
  EXPECT_EQ(t.vertex[0], p);
  EXPECT_EQ(t.vertex[1], b);
  EXPECT_EQ(t.vertex[2], a);
  EXPECT_EQ(t.GetLinePoint(l0), p);
  EXPECT_EQ(t.GetLinePoint(l1), b);
  EXPECT_EQ(t.GetLinePoint(Line(g.At(9, 9), g.At(8, 8))), nullptr);
  EXPECT_EQ(t.center, Vector2(1, 1)) << "(p + b) / 4 + a / 2";
  EXPECT_EQ(t.aabb[0], Vector2(0, 0));
  EXPECT_EQ(t.aabb[1], Vector2(4, 4));

  const Triangle u(a, b, p);
  EXPECT_EQ(u.center, Vector2(1, 2)) << "not the centroid";
  EXPECT_TRUE(u.line[0].Same(Line(b, p)));
  EXPECT_TRUE(u.line[2].Same(Line(a, b)));
  // A line copied into a triangle keeps its ends and loses its area.
  Line owned(a, b);
  owned.AreaIndex = 3;
  owned.CanMove = true;
  const Line copy = Line::CopyOf(owned);
  EXPECT_EQ(copy.vertex[0], a);
  EXPECT_EQ(copy.AreaIndex, -1);
  EXPECT_TRUE(copy.CanMove);
  EXPECT_EQ(copy.Key, owned.Key);
}

TEST(TerrainNavMeshTest, FindDtTakesTheDelaunayCornerOnTheLeft) {
  struct Case {
    const char* what;
    std::vector<Vector2> candidates;
    int want;  // index in candidates, -1 none
  } cases[] = {
      // (9.5, 0.5) is nearer (20.5 against 22.13); (0.3, 0.2) lies in its circle (centre (5, -4.5)).
      {"the nearest gives way to one inside its circle", {{9.5f, 0.5f}, {0.3f, 0.2f}}, 1},
      {"a far point outside the circle does not", {{5, 1}, {5, 8}}, 0},
      {"right of the edge or on its line: never", {{5, -1}, {5, 0}, {12, 0}}, -1},
      // (5, -3) and (5, 3) are both 3 from the midpoint: the first one listed shadows the other.
      {"a tie keeps only the first", {{5, -3}, {5, 3}, {5, 6}}, 2},
      {"a tie keeps only the first, reversed", {{5, 3}, {5, -3}, {5, 6}}, 0},
  };
  for (const Case& c : cases) {
    for (bool movearea : {false, true}) {
      logtest::CapturedLog log;
      OpenGround g;
      const Line e(g.baker.AddPoint(Point(Vector2(0, 0))), g.baker.AddPoint(Point(Vector2(10, 0))));
      std::vector<Point*> listed;
      for (Vector2 p : c.candidates) listed.push_back(g.At(p.x, p.y));
      Point* got = g.baker.FindDt(e, movearea);
      EXPECT_EQ(got, c.want < 0 ? nullptr : listed[static_cast<std::size_t>(c.want)]) << c.what << ", movearea " << movearea;
      EXPECT_EQ(log.Count(engine::LogType::Error, "号区域生成错误"), c.want < 0 ? 1 : 0) << c.what;
    }
  }
}

TEST(TerrainNavMeshTest, AWalkableSearchWidensOnceThenReportsTheArea) {
  // Every candidate already used and none visible: the search goes over the whole map once,
  // then gives up with the area error instead of searching again and again.
  logtest::CapturedLog log;
  OpenGround g;
  const Line e(g.At(0, 0), g.At(10, 0));
  for (Vector2 p : {Vector2(5, -1), Vector2(3, -4)}) g.At(p.x, p.y)->IsFind = true;
  Line edge = Line::CopyOf(e);
  edge.AreaIndex = 4;
  EXPECT_EQ(g.baker.FindDt(edge, true), nullptr);
  EXPECT_EQ(g.baker.FindDt(edge, true, 10000), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "5,(0.0, 0.0),(10.0, 0.0)号区域生成错误，请查找是否存在交叉"), 2);
}

TEST(TerrainNavMeshTest, VisibilityAndAngle) {
  OpenGround g;
  const Line e(g.At(0, 0), g.At(10, 0));
  Point* left = g.At(5, 5);
  EXPECT_TRUE(g.baker.IsVisiable(e, *left));
  EXPECT_TRUE(g.baker.IsVisiableMoveArea(e, *left));
  EXPECT_FALSE(g.baker.IsVisiable(e, *e.vertex[0])) << "an end of the edge";
  // A constraint line between the edge and the point hides it; one touching at a corner does not.
  const Line wall(g.At(-1, 2), g.At(3, 2));
  g.baker.colliderlines.TryAdd(wall.Key, wall);
  EXPECT_FALSE(g.baker.IsVisiable(e, *left));
  EXPECT_TRUE(g.baker.IsVisiable(e, *g.At(9, 1)));
  EXPECT_NEAR(TerrainNavMesh::GetPointAngleCos(*left, e), 1.5707964f, 1e-5f);
  EXPECT_NEAR(TerrainNavMesh::GetPointAngleCos(*g.At(5, 0), e), 3.1415927f, 1e-5f);
}

TEST(TerrainNavMeshTest, TheGridListsATriangleInTheCellsItTouches) {
  OpenGround g;
  const Triangle t(g.At(0.5f, 0.5f), g.At(8, 0.5f), g.At(0.5f, 8));
  struct Case {
    int i, j;
    bool in;
  } cases[] = {{0, 0, true}, {1, 0, true}, {0, 1, true}, {1, 1, false}, {2, 0, false}};
  for (const Case& c : cases) {
    const Vector2 rect[2] = {Vector2(5.0f * c.i, 5.0f * c.j), Vector2(5.0f * c.i + 5, 5.0f * c.j + 5)};
    EXPECT_EQ(t.InRect(rect), c.in) << c.i << "," << c.j;
  }
  // A cell wholly inside a triangle holds it through its lower-left corner.
  const Triangle big(g.At(0, 0), g.At(40, 0), g.At(0, 40));
  const Vector2 inner[2] = {Vector2(5, 5), Vector2(10, 10)};
  EXPECT_TRUE(big.InRect(inner));
}

TEST(TerrainNavMeshTest, ABakeCoversTheFieldAroundItsHolesAndLinksOnlyWalkableTriangles) {
  logtest::CapturedLog log;
  SceneData data = Outlines(kField);
  TerrainNavMesh baker;
  ASSERT_TRUE(baker.CreateNavMesh(data));
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0);
  // Walkable: 5 outline corners and two holes of 4: 5 + 8 + 2 * 2 - 2 = 15 triangles; 2 each in
  // the obstacle and the pad.
  int walkable = 0, blocked = 0, jump = 0;
  for (const Triangle& t : baker.triangles) {
    walkable += t.AreaType == AreaType::Move;
    blocked += t.AreaType == AreaType::CannotMove;
    jump += t.AreaType == AreaType::Jump;
  }
  EXPECT_EQ(walkable, 15);
  EXPECT_EQ(blocked, 2);
  EXPECT_EQ(jump, 2);
  EXPECT_TRUE(baker.lines.Empty());
  EXPECT_EQ(baker.RectsX, 9);
  EXPECT_EQ(baker.RectsY, 7);

  for (std::size_t n = 0; n < baker.triangles.size(); ++n) {
    const Triangle& t = baker.triangles[n];
    EXPECT_EQ(t.Id, n);
    for (int k = 0; k < 3; ++k) {
      // Oriented: no centre on the left of its edges, directions still from the first end.
      EXPECT_NE(SceneData::LineLeftRight(t.line[k].vertex[0]->pos, t.line[k].vertex[1]->pos, t.center),
                SceneData::PointLineType::Left);
      EXPECT_EQ(t.line[k].normal[0], (t.line[k].vertex[1]->pos - t.line[k].vertex[0]->pos).normalized());
      EXPECT_EQ(t.line[k].Key, Line::KeyOf(t.line[k].vertex[0]->pos, t.line[k].vertex[1]->pos));
      if (t.AreaType != AreaType::Move) {
        EXPECT_EQ(t.otherTri[k], -1) << "a non-walkable triangle has no neighbours";
        continue;
      }
      if (t.otherTri[k] < 0) continue;
      const Triangle& o = baker.triangles[static_cast<std::size_t>(t.otherTri[k])];
      EXPECT_EQ(o.AreaType, AreaType::Move);
      EXPECT_NE(o.GetLinePoint(t.line[k]), nullptr) << "neighbours share the edge";
      EXPECT_FLOAT_EQ(t.OtherLength[k], (t.center - o.center).magnitude());
    }
  }
  // Every inner edge of the walkable mesh is linked from both sides: 15 triangles, each outline
  // or hole edge (5 + 4 + 4) has one side, so 15 * 3 - 13 = 32 linked slots.
  int links = 0;
  for (const Triangle& t : baker.triangles)
    for (int32_t o : t.otherTri) links += o >= 0;
  EXPECT_EQ(links, 32);
  // Every cell a triangle touches lists it.
  for (const Triangle& t : baker.triangles) {
    const int i = static_cast<int>(t.center.x / 5), j = static_cast<int>(t.center.y / 5);
    const auto& cell = baker.rects[static_cast<std::size_t>(i * baker.RectsY + j)];
    EXPECT_NE(std::find(cell.begin(), cell.end(), t.Id), cell.end());
  }
}

TEST(TerrainNavMeshTest, TriangleBoxesBeyondTheMapAreClippedToTheGrid) {
  logtest::CapturedLog log;
  // The outline reaches 16 on a map 10 wide: its cells beyond the grid are left out.
  SceneData data = Outlines("map 10 10\narea Move 0  0.1 0.2  16.2 0.3  15.9 9.7  7.2 9.4  0.3 9.8\n");
  TerrainNavMesh baker;
  ASSERT_TRUE(baker.CreateNavMesh(data));
  EXPECT_EQ(baker.triangles.size(), 3u);
  EXPECT_EQ(baker.rects.size(), 9u);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "reach outside the map's 10 x 10"), 1);
}

TEST(TerrainNavMeshTest, AFrontThatDoesNotCloseStopsWithAnError) {
  // Corners in mirror image tie in distance; the shadowed corner leaves a gap the front keeps
  // filling over itself. The bake stops at the walk map's limit and reports it.
  logtest::CapturedLog log;
  SceneData data = Outlines(
      "map 28 28\n"
      "area Move 0  0 0  28 0  28 28  14 27  0 28\n"
      "area CannotMove 0  8 8  12 8  12 12  8 12\n");
  TerrainNavMesh baker;
  EXPECT_FALSE(baker.CreateNavMesh(data));
  EXPECT_GE(log.Count(engine::LogType::Error, "号区域生成错误"), 1);
  EXPECT_GE(log.Count(engine::LogType::Error, "does not close"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "more than a walk map holds"), 1);
}
