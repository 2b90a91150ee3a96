/*
 * Checks how mesh geometry becomes walkable outlines. Vertices and points along triangle edges are
 * taken to world space and filtered by height, GetBound traces an outline around what is left, and
 * two thinning passes drop vertices that bend inward or lie on a straight run. The entry points
 * chain these steps and append the result to the scene's areas, leaving earlier areas in place.
 * Outlines are compared point by point, so both the starting corner and the direction count.
 */
#include "tools/editors/MeshOutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using editors::CreateEveryMeshMoveData;
using editors::CreateMeshMoveData;
using editors::DeletePoint;
using editors::DeleteWrongPoint;
using editors::GetBound;
using editors::MeshObject;
using editors::MeshSource;
using engine::Vector2;
using engine::Vector3;

namespace {

// The second coordinate of a ground point becomes world z; the height is the same for all of them.
std::vector<Vector3> Ground(std::vector<Vector2> points) {
  std::vector<Vector3> out;
  for (Vector2 p : points) out.push_back({p.x, 0.5f, p.y});
  return out;
}

void ExpectOutline(const std::vector<Vector2>& got, const std::vector<Vector2>& want) {
  // A failed size check leaves only this helper, so the calling test goes on, but the loop below
  // never reads past the end.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_FLOAT_EQ(got[i].x, want[i].x) << "point " << i;
    EXPECT_FLOAT_EQ(got[i].y, want[i].y) << "point " << i;
  }
}

// A flat quad of two triangles at height y over [0, size] x [0, size].
MeshSource Quad(float y, float size, float ground = 0) {
  MeshSource m;
  m.vertices = {{0, y, 0}, {size, y, 0}, {size, y, size}, {0, y, size}};
  m.triangles = {0, 1, 2, 0, 2, 3};
  m.groundHeight = ground;
  return m;
}

}  // namespace

TEST(MeshOutlineTest, CornersInAnyOrderTraceClockwiseFromNorthWest) {
  std::vector<Vector2> corners = {{0, 4}, {4, 0}, {4, 4}, {0, 0}};
  // next_permutation visits all 24 orders only when it starts from the sorted one and uses the
  // same comparison as the sort.
  std::sort(corners.begin(), corners.end(), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  const std::vector<Vector2> want = {{0, 4}, {4, 4}, {4, 0}, {0, 0}};
  do {
    std::vector<Vector2> outline = GetBound(Ground(corners));
    ExpectOutline(outline, want);
    // A convex outline has nothing to thin, so both passes must leave it as it is.
    DeleteWrongPoint(outline);
    DeletePoint(outline);
    ExpectOutline(outline, want);
  } while (std::next_permutation(corners.begin(), corners.end(),
                                 [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }));
}

TEST(MeshOutlineTest, ThinningRemovesConcaveAndStraightVerticesOnly) {
  // At (2, 2) the path turns left, from direction (-2, -2) to (2, -2), while a clockwise outline
  // turns right at its convex corners.
  std::vector<Vector2> notched = {{0, 4}, {4, 4}, {2, 2}, {4, 0}, {0, 0}};
  DeleteWrongPoint(notched);
  ExpectOutline(notched, {{0, 4}, {4, 4}, {4, 0}, {0, 0}});

  std::vector<Vector2> straight = {{0, 4}, {2, 4}, {4, 4}, {4, 0}, {0, 0}};
  DeletePoint(straight);
  ExpectOutline(straight, {{0, 4}, {4, 4}, {4, 0}, {0, 0}});

  // Two equal successive points: the zero direction neither turns the wrong way nor runs straight.
  std::vector<Vector2> doubled = {{0, 4}, {4, 4}, {4, 4}, {4, 0}, {0, 0}};
  DeleteWrongPoint(doubled);
  DeletePoint(doubled);
  EXPECT_EQ(doubled.size(), 5u);
}

TEST(MeshOutlineTest, PointsWithoutAreaGiveTheirDistinctPointsInInputOrder) {
  ExpectOutline(GetBound(Ground({{3, 1}})), {{3, 1}});
  ExpectOutline(GetBound(Ground({{3, 1}, {3, 1}})), {{3, 1}});
  // The points share one line and enclose no area. The repeated (5, 2) is dropped and (1, 2) stays
  // last, not sorted between its neighbours.
  ExpectOutline(GetBound(Ground({{0, 2}, {5, 2}, {1, 2}, {5, 2}})), {{0, 2}, {5, 2}, {1, 2}});
  ExpectOutline(GetBound(Ground({{1, 0}, {1, 9}, {1, 3}})), {{1, 0}, {1, 9}, {1, 3}});
  EXPECT_TRUE(GetBound({}).empty());
}

TEST(MeshOutlineTest, SamplesOutsideTheOpenHeightBandAreDropped) {
  struct Case {
    // Height in world space. The limits themselves, -0.15 and 2, are already outside.
    float height;
    bool kept;
  } cases[] = {{2.0f, false}, {-0.15f, false}, {1.99f, true}, {-0.14f, true}, {0.0f, true}, {5.0f, false}};
  for (const Case& c : cases) {
    std::vector<Vector3> out;
    MeshSource m;
    m.vertices = {{1, 4 + c.height, 1}};
    // Lowers the vertex by the 4 added above, so the filter must look at the world height: local
    // 5.99 becomes 1.99 and is kept, though the local value would fail.
    m.localToWorld = engine::Matrix4x4::Translate({0, -4, 0});
    editors::AppendRetainedSamples(m, out);
    EXPECT_EQ(out.size(), c.kept ? 1u : 0u) << "height " << c.height;
  }
}

TEST(MeshOutlineTest, EachTriangleAddsTwelveEdgeSamplesInWorldSpace) {
  MeshSource m = Quad(0.5f, 4);
  m.localToWorld = engine::Matrix4x4::Translate({10, 0, 20});
  std::vector<Vector3> out;
  editors::AppendRetainedSamples(m, out);
  // Four vertices come first, then twelve points for each of the two triangles, 28 in all; index 4
  // is therefore the first edge point.
  ASSERT_EQ(out.size(), 4u + 2u * 12u);
  EXPECT_FLOAT_EQ(out[0].x, 10);
  EXPECT_FLOAT_EQ(out[0].z, 20);
  // First edge point of the first triangle: 0.2 of the way from vertex 0 toward vertex 1.
  EXPECT_FLOAT_EQ(out[4].x, 10 + 0.8f);
  EXPECT_FLOAT_EQ(out[4].z, 20);
}

TEST(MeshOutlineTest, EntryPointsAppendAreasAfterTheExistingOnes) {
  SceneData data;
  data.MoveAreaData.resize(1);

  CreateEveryMeshMoveData({}, data);
  EXPECT_EQ(data.MoveAreaData.size(), 1u);
  // Unlike the call above, which adds one area per object, this one adds a single area even for no
  // objects, and it has no points.
  CreateMeshMoveData({}, data);
  ASSERT_EQ(data.MoveAreaData.size(), 2u);
  EXPECT_TRUE(data.MoveAreaData[1].Points.empty());

  const MeshSource floating = Quad(3, 4), onGround = Quad(0.5f, 4);
  // The null entry adds no area, but the quad floating at height 3 adds an empty one, so three
  // entries give two areas.
  const MeshSource* objects[] = {&floating, nullptr, &onGround};
  CreateEveryMeshMoveData(objects, data);
  ASSERT_EQ(data.MoveAreaData.size(), 4u);
  EXPECT_TRUE(data.MoveAreaData[2].Points.empty());
  // A reference into the area list: read it before the next call appends, which may move the
  // elements.
  const auto& square = data.MoveAreaData[3];
  ExpectOutline(square.Points, {{0, 4}, {4, 4}, {4, 0}, {0, 0}});
  EXPECT_FLOAT_EQ(square.CenterPosition.x, 2);
  EXPECT_FLOAT_EQ(square.CenterPosition.y, 2);
  EXPECT_EQ(square.AreaType, SceneData::AreaTypeEnum::Move);

  // One area around the meshes of all objects together.
  MeshSource farQuad = Quad(0.5f, 4);
  farQuad.localToWorld = engine::Matrix4x4::Translate({10, 0, 0});
  const MeshObject together[] = {{{onGround}}, {{farQuad}}};
  CreateMeshMoveData(together, data);
  ASSERT_EQ(data.MoveAreaData.size(), 5u);
  const auto& both = data.MoveAreaData[4];
  const auto [minX, maxX] = std::minmax_element(both.Points.begin(), both.Points.end(),
                                                [](Vector2 a, Vector2 b) { return a.x < b.x; });
  EXPECT_FLOAT_EQ(minX->x, 0);
  // The second quad covers x from 10 to 14, so the one outline spans the gap between the two.
  EXPECT_FLOAT_EQ(maxX->x, 14);
}
