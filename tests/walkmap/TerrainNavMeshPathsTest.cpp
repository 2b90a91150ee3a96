/*
 * Tests the route baking of TerrainNavMesh and the geometry beneath it. One group fills a
 * SceneData with way points and links, lets the workers bake a route and a length in tenths for
 * each pair, and compares the table with hand-worked values, including unreachable pairs and
 * lengths beyond sixteen bits. The other group calls the building blocks directly: link creation,
 * side-of-line tests, corner finding and the triangle search. The baked tables may be read only
 * after WaitPath() has returned, which Bake() takes care of.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/log/CapturedLog.h"
#include "walkmap/SceneData.h"
#include "walkmap/tools/OutlineText.h"
#include "walkmap/tools/TerrainNavMesh.h"

using engine::Vector2;
using PointLineType = SceneData::PointLineType;

namespace {

// Way points and links; the bake runs to its end.
SceneData Ways(std::vector<Vector2> points, std::vector<std::pair<uint16_t, uint16_t>> links) {
  SceneData data;
  data.WayPoints = std::move(points);
  data.WayLines = std::move(links);
  return data;
}

// CreatePath starts the workers and WaitPath blocks until they are done. Reading the tables
// between the two calls would race with the workers.
void Bake(SceneData& data, int32_t workers = TerrainNavMesh::PathWorkers) {
  TerrainNavMesh baker;
  baker.CreatePath(data, workers);
  baker.WaitPath();
  EXPECT_TRUE(baker.IsPathTheadEnd());
}

// The table has one slot per unordered pair, and callers here pass the smaller index first.
uint16_t Length(const SceneData& data, int a, int b) {
  return data.WayPointPathLength[static_cast<std::size_t>(data.GetWayPointDistanceIndex(a, b))];
}

// An empty route is a valid stored result meaning no way through, so a missing key must fail the
// test separately instead of just returning an empty list.
std::vector<uint16_t> Route(const SceneData& data, int a, int b) {
  const auto* r = data.WayPointDatas.Find(TerrainNavMesh::PairKey(static_cast<uint16_t>(a), static_cast<uint16_t>(b)));
  EXPECT_NE(r, nullptr) << a << "." << b;
  return r ? *r : std::vector<uint16_t>{};
}

// A chain 0 - 1 - ... - (n - 1) along x, one unit apart, and a detour from 0 to the far end.
SceneData Chain(int n) {
  std::vector<Vector2> points;
  std::vector<std::pair<uint16_t, uint16_t>> links;
  for (int k = 0; k < n; ++k) points.emplace_back(static_cast<float>(k), 0.0f);
  for (int k = 1; k < n; ++k) links.emplace_back(static_cast<uint16_t>(k - 1), static_cast<uint16_t>(k));
  return Ways(points, links);
}

}  // namespace

// With four workers the wanted cuts lie at n/4, n/2, 3 * (n/4) and n in whole-number division. Ten
// pairs are cut at 2, 5, 6 and 10. For three pairs n/4 is 0, so the third slice {1, 0} is empty
// and the last one starts again at 0, repeating the pair that the second slice holds. Baking a
// pair twice must therefore be harmless.
TEST(TerrainNavMeshPathsTest, PairSlicesCoverEveryPairAndBelowFourOverlapAsTheMakersCut) {
  using Slices = std::vector<std::pair<int32_t, int32_t>>;
  const struct {
    int32_t n;
    Slices want;
  } cases[] = {
      {0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {1, {{0, 0}, {0, 0}, {0, 0}, {0, 1}}},
      {3, {{0, 0}, {0, 1}, {1, 0}, {0, 3}}},
      {6, {{0, 1}, {1, 3}, {3, 3}, {3, 6}}},
      {10, {{0, 2}, {2, 5}, {5, 6}, {6, 10}}},
  };
  for (const auto& c : cases) EXPECT_EQ(TerrainNavMesh::PathSlices(c.n, 4), c.want) << c.n;
  EXPECT_EQ(TerrainNavMesh::PathSlices(10, 1), (Slices{{0, 10}}));
  EXPECT_EQ(TerrainNavMesh::PathSlices(10, 3), (Slices{{0, 3}, {3, 6}, {6, 10}}));
}

TEST(TerrainNavMeshPathsTest, BakesThePairTable) {
  logtest::CapturedLog log;
  // Expected lengths are in tenths of a unit, and each case lists only the pairs worth checking by
  // hand.
  struct Case {
    const char* what;
    SceneData data;
    std::vector<std::pair<std::pair<int, int>, uint16_t>> lengths;
    std::vector<std::pair<std::pair<int, int>, std::vector<uint16_t>>> routes;
  };
  Case cases[] = {
      {"no way points", Ways({}, {}), {}, {}},
      {"one way point", Ways({{1, 1}}, {}), {}, {}},
      // Three pairs, fewer than the four slices: two workers search the first one.
      {"three in a row", Chain(3), {{{0, 1}, 10}, {{1, 2}, 10}, {{0, 2}, 20}}, {{{0, 2}, {0, 1, 2}}, {{0, 1}, {0, 1}}}},
      // 12.5 tenths per leg, each truncated by itself.
      {"segments of 1.25", Ways({{0, 0}, {1.25f, 0}, {2.5f, 0}}, {{0, 1}, {1, 2}}), {{{0, 2}, 24}, {{0, 1}, 12}}, {}},
      // The square's diagonal is shorter over two links than round three.
      {"a square", Ways({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}),
       {{{0, 2}, 200}, {{1, 3}, 200}, {{0, 3}, 100}},
       {{{0, 3}, {0, 3}}, {{2, 3}, {2, 3}}}},
  };
  for (Case& c : cases) {
    Bake(c.data);
    const std::size_t w = c.data.WayPoints.size();
    // One entry per unordered pair: four way points give 4 * 3 / 2 = 6, while none or one give an
    // empty table.
    EXPECT_EQ(c.data.WayPointPathLength.size(), w * (w > 0 ? w - 1 : 0) / 2) << c.what;
    EXPECT_EQ(c.data.WayPointDatas.Count(), c.data.WayPointPathLength.size()) << c.what;
    for (const auto& [pair, tenths] : c.lengths) EXPECT_EQ(Length(c.data, pair.first, pair.second), tenths) << c.what;
    for (const auto& [pair, route] : c.routes) EXPECT_EQ(Route(c.data, pair.first, pair.second), route) << c.what;
  }
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0);
}

// An unreachable pair still gets its entry, with length 0 and an empty route, so the table stays
// complete. Four points make six pairs, which the four slices cover without overlap, so each
// failure is logged exactly once.
TEST(TerrainNavMeshPathsTest, PairsAcrossUnconnectedGroupsAreLoggedAndStoredAsNoRoute) {
  logtest::CapturedLog log;
  SceneData data = Ways({{0, 0}, {1, 0}, {50, 50}, {51, 50}}, {{0, 1}, {2, 3}});
  Bake(data);
  const std::pair<int, int> across[] = {{0, 2}, {0, 3}, {1, 2}, {1, 3}};
  for (const auto& [a, b] : across) {
    EXPECT_EQ(Length(data, a, b), 0);
    EXPECT_TRUE(Route(data, a, b).empty());
    EXPECT_EQ(log.Count(engine::LogType::Error, "路点寻路失败:" + std::to_string(a) + "," + std::to_string(b)), 1);
  }
  EXPECT_EQ(Length(data, 0, 1), 10);
  EXPECT_EQ(Length(data, 2, 3), 10);
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 4);
}

TEST(TerrainNavMeshPathsTest, ARouteTooLongForSixteenBitsIsLoggedAndKeepsTheLargestValue) {
  logtest::CapturedLog log;
  // 6000 + 600.05 units: 66000 tenths and more.
  SceneData data = Ways({{0, 0}, {6000, 0}, {6000, 600.05f}}, {{0, 1}, {1, 2}});
  Bake(data);
  // The legs truncate to 60000 and 6000 tenths. Their sum of 66000 exceeds 65535 and would wrap to
  // 464, making a very long way look short.
  EXPECT_EQ(Length(data, 0, 2), 0xFFFF) << "not wrapped round";
  EXPECT_EQ(Length(data, 0, 1), 60000);
  // Three pairs make two slices share the first pair, 0 and 1, but not this one, so the message
  // comes once.
  EXPECT_EQ(log.Count(engine::LogType::Error, "路点寻路长度过大:0,2"), 1);
}

TEST(TerrainNavMeshPathsTest, OneAndFourWorkersBakeTheSameTableInTheSameOrder) {
  // A grid of 12 x 12 way points with four-way links and a few holes.
  std::vector<Vector2> points;
  std::vector<std::pair<uint16_t, uint16_t>> links;
  const int n = 12;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) points.emplace_back(i * 3.1f + 0.07f * static_cast<float>(j % 3), j * 2.9f);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Ids run along j first, so the next point in i is n further on and the next in j is 1
      // further on.
      const auto id = static_cast<uint16_t>(i * n + j);
      // The holes drop only links along i. Each line of points along j stays whole and keeps some
      // links to the next, so the grid remains connected and no pair lacks a route.
      if (i + 1 < n && (i + j) % 5 != 0) links.emplace_back(id, static_cast<uint16_t>(id + n));
      if (j + 1 < n) links.emplace_back(id, static_cast<uint16_t>(id + 1));
    }
  SceneData one = Ways(points, links), four = Ways(points, links);
  Bake(one, 1);
  Bake(four, 4);
  EXPECT_EQ(one.WayPointPathLength, four.WayPointPathLength);
  // Copying the entries in iteration order makes the comparison cover their order as well as their
  // contents.
  std::vector<std::pair<std::string, std::vector<uint16_t>>> a, b;
  for (const auto& [k, v] : one.WayPointDatas) a.emplace_back(k, v);
  for (const auto& [k, v] : four.WayPointDatas) b.emplace_back(k, v);
  // 144 way points give 144 * 143 / 2 = 10296 pairs.
  ASSERT_EQ(a.size(), static_cast<std::size_t>(n * n * (n * n - 1) / 2));
  EXPECT_EQ(a, b) << "routes merged in slice order, whichever worker ends first";
  EXPECT_EQ(a.front().first, "0.1");
  EXPECT_EQ(a.back().first, "142.143");
}

// Each call appends to both ends and does not look for an existing link, so linking twice leaves
// two entries on each side. The distance for (3, 4) is 5. Neighbours are kept as addresses, so
// linked points must not move in memory.
TEST(TerrainNavMeshPathsTest, WayPointLinksGoBothWaysWithTheirDistance) {
  TerrainNavMesh::WayPoint a({0, 0}, 0), b({3, 4}, 1);
  a.Link(b);
  a.Link(b);
  ASSERT_EQ(a.OtherPoints.size(), 2u);
  ASSERT_EQ(b.OtherPoints.size(), 2u);
  EXPECT_EQ(b.OtherPoints[0], &a);
  EXPECT_FLOAT_EQ(a.OtherLength[1], 5);
  EXPECT_FLOAT_EQ(b.OtherLength[0], 5);
}

// Heading from (0, 0) to (10, 0), positive y is left. A point within a small distance of the line
// counts as neither side, and the line is treated as endless: (20, 0) lies past its end and still
// gives None.
TEST(TerrainNavMeshPathsTest, LineSidesHaveABandOnTheLine) {
  const struct {
    Vector2 p;
    PointLineType want;
  } cases[] = {{{5, 1}, PointLineType::Left}, {{5, -1}, PointLineType::Right}, {{5, 0.00005f}, PointLineType::None},
               {{20, 0}, PointLineType::None}};
  for (const auto& c : cases) EXPECT_EQ(TerrainNavMesh::LineLeftRight({0, 0}, {10, 0}, c.p), c.want) << c.p.x << "," << c.p.y;
}

TEST(TerrainNavMeshPathsTest, FindCornerTurnsOnlyWhereTheViewIsBlocked) {
  // Gates crossed heading +x, each with its left end first, as the baked edges are turned.
  TerrainNavMesh::Point a0({0, 5}), a1({0, -5}), b0({10, 5}), b1({10, -5}), c0({20, 25}), c1({20, 15});
  // Lines refer to their end points by address, so the points have to outlive them.
  const TerrainNavMesh::Line l1(&a0, &a1), l2(&b0, &b1), l3(&c0, &c1);
  // A straight view from the start corner (0, 3) to the end corner (10, 3): nothing is appended.
  std::vector<Vector2> list;
  TerrainNavMesh::FindCorner({0, 3}, {10, 3}, {&l1, &l2}, 0, list, 2);
  EXPECT_TRUE(list.empty());
  // From (0, -3) to the high third gate's lower corner (20, 17): the way turns round the second
  // gate's upper end, kept 2 inside it.
  TerrainNavMesh::FindCorner({0, -3}, {20, 17}, {&l1, &l2, &l3}, 0, list, 2);
  EXPECT_EQ(list, (std::vector<Vector2>{{10, 3}}));
}

// The shift is 2 units along the normal: (1, 1) with normal (0, 1) becomes (1, 3), and (4, 2) with
// normal (-1, 0) becomes (2, 2). The result holds just the moved points, without the two end
// positions passed in, and their normals are reset to zero.
TEST(TerrainNavMeshPathsTest, SetPathMonsterBodyMovesEachPointAlongItsNormal) {
  std::vector<TerrainNavMesh::Point> list = {TerrainNavMesh::Point({1, 1}, {0, 1}), TerrainNavMesh::Point({4, 2}, {-1, 0})};
  const auto moved = TerrainNavMesh::SetPathMonsterBody(list, {0, 0}, {9, 9});
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].pos, Vector2(1, 3));
  EXPECT_EQ(moved[1].pos, Vector2(2, 2));
  EXPECT_EQ(moved[0].normal, Vector2(0, 0));
}

TEST(TerrainNavMeshPathsTest, TheTriangleSearchGivesFourCornerRoutesOrNoneWhenUnconnected) {
  SceneData data;
  std::string error;
  ASSERT_TRUE(OutlineText::Read("map 40 30\n"
                                "area Move 0  0.3 0.2  39.6 0.4  39.8 29.7  0.2 29.9  1.1 15.2\n"
                                "area CannotMove 0  18.1 5.2  21.3 5.1  21.2 24.4  18.3 24.3\n",
                                data, error))
      << error;
  TerrainNavMesh baker;
  ASSERT_TRUE(baker.CreateNavMesh(data));
  // The walkable triangle nearest each end of the field, and one under the wall.
  auto nearest = [&](Vector2 p, bool walkable) {
    // Stays -1 when no triangle of the wanted kind exists. Ids double as indices into the triangle
    // list, which the distance comparison and the later lookups depend on.
    int32_t best = -1;
    for (const auto& t : baker.triangles) {
      if ((t.AreaType == SceneData::AreaTypeEnum::Move) != walkable) continue;
      if (best < 0 || (t.center - p).sqrMagnitude() < (baker.triangles[static_cast<std::size_t>(best)].center - p).sqrMagnitude())
        best = t.Id;
    }
    return best;
  };
  const int32_t west = nearest({2, 15}, true), east = nearest({38, 15}, true), wall = nearest({20, 15}, false);
  ASSERT_GE(west, 0);
  ASSERT_GE(wall, 0);
  std::vector<const TerrainNavMesh::Triangle*> tri;
  std::vector<const TerrainNavMesh::Line*> lines;
  const TerrainNavMesh::Path path = baker.FindPath(west, east, tri, lines);
  ASSERT_TRUE(path.Found);
  ASSERT_GE(tri.size(), 2u);
  EXPECT_EQ(tri.front()->Id, west);
  EXPECT_EQ(tri.back()->Id, east);
  // Passing through n triangles crosses n - 1 shared edges.
  ASSERT_EQ(lines.size(), tri.size() - 1);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    ASSERT_NE(lines[k], nullptr);
    EXPECT_EQ(lines[k], tri[k]->GetLinkLine(*tri[k + 1])) << "the edge shared by consecutive triangles";
  }
  // The first index of path.list picks the end of the first crossed edge and the second index the
  // end of the last one. Entry [0][1] therefore runs from vertex 0 of the first edge to vertex 1
  // of the last, both moved by MonsterBody along their normals.
  const Vector2 a0 = lines.front()->vertex[0]->pos + TerrainNavMesh::MonsterBody * lines.front()->normal[0];
  const Vector2 b1 = lines.back()->vertex[1]->pos + TerrainNavMesh::MonsterBody * lines.back()->normal[1];
  EXPECT_EQ(path.list[0][1].front(), a0);
  EXPECT_EQ(path.list[0][1].back(), b1);
  for (const auto& row : path.list)
    for (const auto& route : row) EXPECT_GE(route.size(), 2u);

  EXPECT_FALSE(baker.FindPath(west, wall, tri, lines).Found) << "the wall's triangles have no neighbours";
  EXPECT_EQ(tri[0]->GetLinkLine(baker.triangles[static_cast<std::size_t>(wall)]), nullptr);

  // The second argument limits how many neighbour steps are taken. One step still includes the
  // starting triangle and reaches only walkable ones, and zero steps give the starting triangle
  // alone.
  const auto near = baker.NearTriangles(baker.triangles[static_cast<std::size_t>(west)], 1);
  EXPECT_TRUE(near.contains(west));
  for (const auto& [id, t] : near) EXPECT_EQ(t->AreaType, SceneData::AreaTypeEnum::Move);
  EXPECT_EQ(baker.NearTriangles(baker.triangles[static_cast<std::size_t>(west)], 0).size(), 1u);
}
