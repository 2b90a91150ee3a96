#pragma once

#include <cstdint>
#include <deque>
#include <string>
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
  };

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
};
