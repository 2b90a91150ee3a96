#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/text/SlotDictionary.h"
#include "walkmap/SceneData.h"

// The offline nav-mesh baker: turns a walk map's outlines (its collider areas and lines) into
// the triangle mesh the walk map file carries. Every walkable area is triangulated around its
// obstacles by an advancing front of constrained Delaunay triangles; obstacles, jump and fly-only
// areas are triangulated on their own. The triangles are then listed in a cell grid, walkable
// neighbours linked and every edge oriented for path finding; CopyData moves the result into the
// walk map.
//
// A baker object holds one bake; its stages (CreateNavMesh, then CopyData, and later the way-point
// paths) read what the earlier ones left. Nothing in the running game uses it.
class TerrainNavMesh {
 public:
  using Vector2 = engine::Vector2;
  using AreaTypeEnum = SceneData::AreaTypeEnum;
  using PointLineType = SceneData::PointLineType;

  static constexpr int32_t TriangleRectWidth = 5;
  static constexpr float MonsterBody = 2.0f;
  // Line keys hold each coordinate in tenths in 16 bits.
  static constexpr float MaxCoordinate = 6553.5f;

  // A corner of the mesh, shared by every line and triangle that touches it.
  struct Point {
    Vector2 pos;
    Vector2 normal;       // outline corners: the bisector of the two edge normals
    bool IsJump = false;  // no front is seeded on a line with such an end
    int32_t Index = 0;
    int32_t AreaIndex = 0;
    bool IsFind = false;  // chosen as some front edge's third corner

    Point(Vector2 p, Vector2 n) : pos(p), normal(n) {}
    explicit Point(Vector2 p) : pos(p) {}
    bool Same(const Point& other) const;
  };

  // A directed segment between two points; its key is the same for both directions.
  struct Line {
    bool CanMove = false;  // made inside an area by the triangulation, not an outline edge
    Point* vertex[2] = {nullptr, nullptr};
    Vector2 normal[2];  // along the line: from vertex[0] towards vertex[1], and back
    int32_t AreaIndex = -1;
    Vector2 aabb[2];  // midpoint, half extents
    int64_t Key = 0;

    Line() = default;
    Line(Point* p0, Point* p1);
    // The copy a triangle keeps of a front edge: same ends, area index not carried.
    static Line CopyOf(const Line& other);

    bool Same(const Line& other) const;
    bool Near(const Line& other) const;
    bool Near(Vector2 p1, Vector2 p2) const;
    // The segments cross, other than at a shared end.
    bool Cross(const Line& other) const;
    // The key of a segment: each end's coordinates in tenths, the lower end first, one 16-bit
    // field each (coordinates from 0 to MaxCoordinate).
    static int64_t KeyOf(Vector2 a, Vector2 b);

   private:
    void InitKey() { Key = KeyOf(vertex[0]->pos, vertex[1]->pos); }
  };

  struct Triangle {
    uint16_t Id = 0;
    Point* vertex[3] = {nullptr, nullptr, nullptr};
    Line line[3];  // line[i] is the edge opposite vertex[i]
    int32_t otherTri[3] = {-1, -1, -1};  // neighbour ids across line[i]
    Vector2 center;  // (vertex[0] + vertex[1]) / 4 + vertex[2] / 2
    float OtherLength[3] = {0, 0, 0};
    AreaTypeEnum AreaType = AreaTypeEnum::Move;
    Vector2 aabb[2];  // lowest corner, size

    Triangle() = default;
    // From a front edge l0 = (a, b) and the lines l1 = (a, p), l2 = (p, b): corners (p, b, a).
    Triangle(const Line& l0, const Line& l1, const Line& l2);
    Triangle(Point* p0, Point* p1, Point* p2);

    void Init();
    // One edge meets the box (lower-left, upper-right), or the box's lower-left corner is inside.
    bool InRect(const Vector2 rect[2]) const;
    // Joins the two across their first shared edge; `other` must carry its final Id.
    void Link(Triangle& other);
    // Turns every edge so that the centre is not on its left.
    void ResetFindPath();
    // The corner opposite the edge that is the same as l, or null.
    Point* GetLinePoint(const Line& l) const;
    // The edge whose neighbour is t, or null when t is no neighbour.
    const Line* GetLinkLine(const Triangle& t) const;
  };

  // A way point of the path stage, linked both ways to its neighbours.
  struct WayPoint {
    Vector2 Position;
    uint16_t Index = 0;
    std::vector<WayPoint*> OtherPoints;
    std::vector<float> OtherLength;  // distance to each linked way point, same order

    WayPoint(Vector2 pos, uint16_t index) : Position(pos), Index(index) {}
    // Appends each to the other's lists; linking twice gives two equal entries on each side.
    void Link(WayPoint& other);
  };

  // A worker's search state of one way point.
  struct WayPointData {
    float G = 0, H = 0;
    const WayPoint* Parent = nullptr;
  };
  // A worker's reusable scratch: search state by way-point index, valid while its stamp is the
  // current search's, and the open list.
  struct WayPointScratch {
    std::vector<WayPointData> data;
    std::vector<uint32_t> seen, closed, open;  // stamps
    std::vector<uint16_t> openList;
    uint32_t stamp = 0;
  };

  // The four routes of the triangle search: list[i][j] from start corner i to end corner j.
  struct Path {
    std::vector<Vector2> list[2][2];
    bool Found = false;
  };

  // Pair (a < b) -> route from a to b, both included; empty for a pair without a route.
  using RouteTable = engine::SlotDictionary<std::string, std::vector<uint16_t>>;

  static constexpr int32_t PathWorkers = 4;
  // Lengths are stored in tenths in 16 bits; longer routes keep this.
  static constexpr uint16_t MaxPathLength = 0xFFFF;

  TerrainNavMesh() = default;
  TerrainNavMesh(const TerrainNavMesh&) = delete;
  TerrainNavMesh& operator=(const TerrainNavMesh&) = delete;
  ~TerrainNavMesh();

  // --- a bake ---
  // Triangulates data's areas, builds the cell grid, links and orients. False, with an error,
  // when a corner lies outside 0 ... MaxCoordinate (the line keys could not tell it apart); the
  // state is then empty.
  bool CreateNavMesh(SceneData& data);
  // Triangles, links, grid and multilayer bitmap into data, after CreateNavMesh.
  void CopyData(SceneData& data) const;
  // Only data's multilayer bitmap, from its MultiLayer areas.
  static void CopyDataTemp(SceneData& data);
  // Draws data's triangles as debug lines on the ground.
  static void LogTriangle(const SceneData* data, bool draw);
  static void DrawLine(Vector2 p1, Vector2 p2, AreaTypeEnum type);
  static engine::Color LineColor(AreaTypeEnum type);

  // --- the triangulation's steps (each stage of CreateNavMesh uses them) ---
  void CreateTriangles(AreaTypeEnum type, int32_t areaindex);
  // The third corner for edge l, searched in a square window of half-side max(Width / 10, 1000).
  Point* FindDt(const Line& l, bool movearea);
  Point* FindDt(const Line& l, bool movearea, float size);
  bool IsVisiableMoveArea(const Line& l, const Point& p);
  bool IsVisiable(const Line& l, const Point& p) const;
  static float GetPointAngleCos(const Point& p, const Line& l);
  Point* GetPoint(Vector2 pos) const;
  static int32_t InPointList(const Point& p, const std::vector<Point*>& list);
  static int32_t InLineList(const Line& l, const std::vector<Line>& list);

  // --- way-point paths ---
  // Builds the way-point graph from data's WayPoints and WayLines, sizes data's
  // WayPointPathLength (W(W-1)/2 entries, 0) and WayPointDatas (empty), and starts the workers on
  // contiguous slices of the pair list; returns at once. Nothing may touch data's way points,
  // links or those two fields until IsPathTheadEnd. `workers` is 4 in the makers' tools.
  void CreatePath(SceneData& data, int32_t workers = PathWorkers);
  // All workers have stopped and their routes are merged (true before any CreatePath).
  bool IsPathTheadEnd() const;
  // Blocks until IsPathTheadEnd.
  void WaitPath();
  // The pair list's slices for n pairs: the makers' four, else an even split.
  static std::vector<std::pair<int32_t, int32_t>> PathSlices(int32_t n, int32_t workers);
  // Shortest route from start to end over the way-point links (indices, both ends included), or
  // empty when there is none.
  std::vector<uint16_t> FindPathWayPoint(uint16_t start, uint16_t end, WayPointScratch& scratch) const;
  static std::string PairKey(uint16_t a, uint16_t b) { return std::to_string(a) + "." + std::to_string(b); }
  // The route's length: every segment's tenths truncated by itself, kept at MaxPathLength (with
  // an error) when longer.
  static uint32_t RouteTenths(const std::vector<uint16_t>& route, const std::vector<Vector2>& positions);

  // --- triangle paths (editor tools) ---
  // A* over the baked triangles from startId to endId; the four corner routes keep MonsterBody
  // from the crossed edges. Found is false when the two are not connected.
  Path FindPath(int32_t startId, int32_t endId, std::vector<const Triangle*>& tri, std::vector<const Line*>& pathline) const;
  // Funnel from cur towards end through lines[index...], keeping radius from each line's ends;
  // appends the corners it turns at.
  static void FindCorner(Vector2 cur, Vector2 end, const std::vector<const Line*>& lines, std::size_t index,
                         std::vector<Vector2>& list, float radius);
  static std::vector<Point> SetPathMonsterBody(const std::vector<Point>& list, Vector2 start, Vector2 end);
  static PointLineType LineLeftRight(Vector2 start, Vector2 end, Vector2 point);
  // Triangles within maxlayer steps of t across walkable edges (depth first in edge order).
  std::map<int32_t, const Triangle*> NearTriangles(const Triangle& t, int32_t maxlayer) const;

  std::vector<WayPoint> wayPoints;

  // Puts a point into the bake's store (its address stays valid for the bake) and into points.
  Point* AddPoint(Point p);

  // --- the bake's state ---
  std::vector<Point*> points;                              // corners a search may choose
  engine::SlotDictionary<int64_t, Line> colliderlines;     // constraint lines, first of a key stays
  engine::SlotDictionary<int64_t, Line> lines;             // the front
  std::vector<Triangle> triangles;                         // Id = index
  std::vector<std::vector<int32_t>> rects;                 // cell (i, j) at i * RectsY + j
  int32_t RectsX = 0, RectsY = 0;
  SceneData* sceneData = nullptr;
  // The candidates of one search: squared distance to the edge's midpoint and the point,
  // ascending; of equal distances only the first in points order.
  std::vector<std::pair<float, Point*>> sortpoints;

 private:
  Point* Search(const Line& e, bool movearea, float size, bool mayWiden);
  void ReportAreaError(const Line& e);
  bool Visible(const Line& e, const Point& p, bool movearea) {
    return movearea ? IsVisiableMoveArea(e, p) : IsVisiable(e, p);
  }
  void AddCornerPoints();
  void AddConstraintLines();
  void TriangulateWalkableAreas();
  void TriangulateOtherAreas();
  void BuildGrid();
  void LinkNeighbours();

  std::deque<Point> pointStore;  // owns every point of the bake

  // The path stage's run. Each worker writes its own result slot; the last to finish merges the
  // slots into the route table in slice order, so the table is the same whichever ends first.
  void FindPathThread(std::size_t slot, int32_t start, int32_t end);
  void NearTriangles(const Triangle& t, int32_t layer, int32_t maxlayer, std::map<int32_t, const Triangle*>& out) const;
  std::vector<std::pair<uint16_t, uint16_t>> pathPairs;
  std::vector<std::vector<std::pair<std::string, std::vector<uint16_t>>>> pathResults;  // per slot
  std::vector<std::thread> pathThreads;
  std::mutex lengthLock;  // guards the walk map's WayPointPathLength while workers run
  std::mutex routeLock;   // guards the walk map's WayPointDatas while workers run
  std::atomic<int32_t> pathRunning{0};
  std::atomic<bool> pathEnded{true};
};
