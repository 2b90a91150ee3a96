#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/text/SlotDictionary.h"

// The walk map of one scene: the nav mesh with its cell grid, the way-point graph with its
// baked pair lengths, collider lines grouped into typed areas, their quad tree and the
// multilayer bitmap. Points are ground-plane points (x = world x, y = world z).
//
// The searches keep their state inside the walk map, so one walk map serves one query at a
// time (main thread only).
class SceneData {
  MM_SHARED(SceneData)

 public:
  using Vector2 = engine::Vector2;

  enum class AreaTypeEnum : int32_t { Move = 0, CannotMove = 1, Door = 2, Jump = 3, MultiLayer = 4, FlyOnly = 5 };
  enum class MultyLayerTypeEnum : int32_t { Single = 0, House = 1, Gate = 2, Brige = 3 };
  enum class PointLineType : int32_t { None = 0, Left = 1, Right = 2 };

  // Door id -> open. A door counts as open only when present with true.
  using DoorTable = std::unordered_map<int32_t, bool>;

  static constexpr uint16_t NoTriangle = 0xFFFF;
  static constexpr float MoveOffset = 1.3f;

  // A portal between two triangles; the normals point along the edge, each towards the other end.
  struct Line {
    Vector2 Vertex[2];
    Vector2 Normal[2];
  };

  struct Triangle {
    uint16_t Id = 0;
    AreaTypeEnum AreaType = AreaTypeEnum::Move;
    Vector2 Vertex[3];
    Vector2 VertexEx[3];  // corners pushed 0.1 outward, so shared edges belong to both sides
    Vector2 Normal[3];    // written by the baker, carried only
    Line Lines[3];        // meaningful where LinkTriangle is set
    uint16_t LinkTriangle[3] = {NoTriangle, NoTriangle, NoTriangle};
    Vector2 Center;

    void Init();
    // False when the two triangles share fewer than two corners.
    bool LinkOtherTriangle(const Triangle& tri, int index);
    void ResetOrder();
    bool HasSameVertex(Vector2 pos, const Triangle& tri) const;
    // The portal towards t, or null when t is no neighbour.
    const Line* GetLinkLine(const Triangle& t) const {
      for (int s = 0; s < 3; ++s)
        if (LinkTriangle[s] == t.Id) return &Lines[s];
      return nullptr;
    }
    bool IsPointIn(Vector2 p) const;
  };

  struct WayPoint {
    Vector2 Position;
    uint16_t Index = 0;
    std::vector<uint16_t> OtherPoints;  // linked way-point ids
    std::vector<float> OtherLength;     // straight distance to each, parallel
    // Graph search state.
    float G = 0, H = 0;
    int32_t Parent = -1;

    WayPoint() = default;
    explicit WayPoint(Vector2 pos) : Position(pos) {}
    // Links both ways; `other` may be this point.
    void Link(WayPoint& other);
  };

  // Used by the server path writer only.
  struct Path {
    std::array<std::array<std::optional<std::vector<uint16_t>>, 2>, 2> list;
  };

  // Axis-aligned box by centre and half sizes; tests are strict.
  struct TerriainColliderAABB {
    float X = 0, Y = 0, Width = 0, Height = 0;
    // From a corner and a full size.
    void SetAABB(float x, float y, float w, float h);
    bool InAABB(Vector2 p) const;
    // Whether the segment's bounding box overlaps the box.
    bool InAABB(Vector2 start, Vector2 end) const {
      const float hx = engine::Mathf::Abs(start.x - end.x) / 2;
      const float hy = engine::Mathf::Abs(start.y - end.y) / 2;
      return engine::Mathf::Abs(engine::Mathf::Min(start.x, end.x) + hx - X) < hx + Width &&
             engine::Mathf::Abs(engine::Mathf::Min(start.y, end.y) + hy - Y) < hy + Height;
    }
  };

  struct ColliderHit {
    Vector2 Point;
    Vector2 Edge;
    int32_t AreaIndex = 0;
  };

  struct TerrainColliderLine {
    Vector2 vertex[2];
    Vector2 Normal;
    TerriainColliderAABB AABB;
    AreaTypeEnum AreaType = AreaTypeEnum::Move;
    int32_t DoorId = 0;
    int32_t AreaIndex = 0;

    TerrainColliderLine() = default;
    TerrainColliderLine(Vector2 p1, Vector2 p2);
    bool RayCast(Vector2 start, Vector2 end, ColliderHit* hit, const DoorTable* door, bool jump, bool isdoor) const;
  };

  struct TerrainColliderArea {
    std::vector<Vector2> Points;
    std::vector<int32_t> Lines;
    TerriainColliderAABB AABB;
    Vector2 CenterPosition;
    AreaTypeEnum AreaType = AreaTypeEnum::Move;
    int32_t AreaParam = 0;  // door id of a door, multilayer type of a multilayer zone

    void SetAABB();
    bool IsPointInArea(Vector2 p) const;
  };

  // Quad-tree node over the collider lines; nodes live in SceneData::Tree, linked by index.
  struct TerrainRectTreeNode {
    static constexpr int MaxLayer = 6;
    int32_t Parent = -1;
    std::array<int32_t, 4> Childs = {-1, -1, -1, -1};
    std::vector<int32_t> Lines;
    Vector2 center;
    TerriainColliderAABB AABB;
    int32_t ParentIndex = 0;
    int32_t layer = 1;
  };

  // Cell (i, j) -> triangle ids, i along x.
  struct CellGrid {
    int32_t SizeX = 0, SizeY = 0;
    std::vector<uint32_t> Offsets;  // SizeX * SizeY + 1 entries
    std::vector<uint16_t> Ids;
    bool Empty() const { return Offsets.empty(); }
    std::span<const uint16_t> Cell(int32_t i, int32_t j) const {
      const std::size_t c = static_cast<std::size_t>(i) * static_cast<std::size_t>(SizeY) + static_cast<std::size_t>(j);
      return {Ids.data() + Offsets[c], Offsets[c + 1] - Offsets[c]};
    }
  };

  // A dense [SizeX, SizeY] array, first index outer.
  template <class T>
  struct Grid2D {
    int32_t SizeX = 0, SizeY = 0;
    std::vector<T> Data;
    bool Empty() const { return Data.empty(); }
    bool Holds(int64_t i, int64_t j) const { return i >= 0 && j >= 0 && i < SizeX && j < SizeY; }
    const T& At(int64_t i, int64_t j) const { return Data[static_cast<std::size_t>(i * SizeY + j)]; }
    T& At(int64_t i, int64_t j) { return Data[static_cast<std::size_t>(i * SizeY + j)]; }
  };

  struct PathCost {
    bool Has = false;
    float Cost = 0;
    std::vector<Vector2> Route;
  };

  SceneData();

  // --- content ---
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<Vector2> WayPoints;
  std::vector<std::pair<uint16_t, uint16_t>> WayLines;
  engine::SlotDictionary<std::string, std::vector<uint16_t>> WayPointDatas;
  std::vector<uint16_t> WayPointPathLength;  // tenths of a unit per unordered pair, 0 = no route
  std::vector<WayPoint> WayPointFindPathData;
  float FindWayPathLengthSqrt = 2500;
  int32_t TriangleRectWidth = 5;
  std::vector<Triangle> Triangles;
  CellGrid TriangleRects;
  std::vector<Vector2> NavWayPoints;
  engine::SlotDictionary<std::string, Path> AllPath;
  std::vector<TerrainRectTreeNode> Tree;  // [0] is the root; empty until the first tree is built
  std::vector<TerrainColliderArea> MoveAreaData;
  engine::SlotDictionary<int32_t, TerrainColliderLine> LineData;
  Grid2D<int32_t> MultiLayerRects;
  Grid2D<float> HeightMap;  // two samples per unit; no walk map file carries it
  std::array<PathCost, 10> m_NavMeshPathCost;
  std::vector<uint8_t> m_closeList;

  // --- file and tree ---
  // Replaces the content with the walk map file in `bytes`. A malformed file is reported and
  // leaves the previous content in force.
  bool LoadData(std::span<const uint8_t> bytes);
  void InitTree();
  void AddLine(int32_t node, int32_t key, const TerrainColliderLine& line);
  int32_t GetPositionInChild(int32_t node, Vector2 pos) const;
  // Candidate line ids for a segment, deduplicated, in node order (valid until the next query).
  const std::vector<int32_t>& GetLineRoot(Vector2 start, Vector2 end);
  static PointLineType LineLeftRight(Vector2 start, Vector2 end, Vector2 point);

  // --- lookups ---
  uint16_t GetTriangle(Vector2 pos) const;
  bool IsPositionCanMove(Vector2 pos) const;
  MultyLayerTypeEnum GetMultiLayerType(Vector2 pos) const;
  bool GetIsMultiLayer(Vector2 pos) const;
  float GetHeight(Vector2 pos) const;
  MultyLayerTypeEnum IsPositionMultiLayer(Vector2 pos) const;
  bool IsPositionCanMoveEditor(Vector2 pos) const;
  const TerrainColliderArea* GetCurJumpArea(Vector2 pos) const;
  const TerrainColliderArea* GetCurCannotMoveArea(Vector2 pos) const;
  int32_t GetAreaIndex(Vector2 pos) const;

  // --- path finding ---
  // The route goes into `path` (reusing its storage); false when there is none.
  bool FindPath(Vector2 start, Vector2 end, std::vector<Vector2>& path);
  std::optional<std::vector<Vector2>> FindPath(Vector2 start, Vector2 end);
  bool FindPathNavMesh(Vector2 start, Vector2 end, std::vector<Vector2>& path);
  std::optional<std::vector<Vector2>> FindPathNavMesh(Vector2 start, Vector2 end);
  std::vector<int32_t> FindWayPoints(Vector2 pos) const;
  void SetStartAndEndCost(std::span<const int32_t> PathPoint, Vector2 vecPoint, bool bStart);
  // (cost, route); the route is null for an empty slot.
  std::pair<float, const std::vector<Vector2>*> GetStartAndEndCost(int32_t Index, bool bStart) const;
  int32_t GetWayPointDistanceIndex(int32_t iHeight, int32_t iWidth) const;
  float GetWayPointDistance(int32_t iHeight, int32_t iWidth) const;
  bool FindPathWayPoint(uint16_t start, uint16_t end, std::vector<Vector2>& path);
  static Vector2 FindNearPoint(Vector2 start, const Line& line);
  static void FindCorner(Vector2 cur, Vector2 end, std::span<const Line> line, int32_t index,
                         std::vector<Vector2>& list, float radius);
  void SetWayPoint(Vector2 start, Vector2 end, int32_t& startindex, int32_t& endindex) const;
  int32_t FindWayPoint(Vector2 pos) const;
  void SetMoveLine(const std::vector<Vector2>& listLine, int32_t color) const;

  // --- collision and movement ---
  bool RayCastAll(Vector2 start, Vector2 end, ColliderHit& hit, const DoorTable* openedDoor, bool jump, bool door);
  bool IsRayCastAll(Vector2 start, Vector2 end, bool jump);
  bool IsRayCastAllHitLine(Vector2 start, Vector2 end, bool jump);
  Vector2 MovePostion(Vector2 start, Vector2 end, float r, const DoorTable* door);
  bool MovePositionNormal(Vector2 start, Vector2 end, ColliderHit& hit, float r, const DoorTable* door);
  Vector2 MovePositionClient(Vector2 start, Vector2 end, float r, const DoorTable* door);
  bool MovePositionHit(Vector2 start, Vector2 end, ColliderHit& hit, float r, const DoorTable* door);
  Vector2 MovePositionServer(Vector2 start, Vector2 end, float r, const DoorTable* door, bool ignoreMulity);
  Vector2 JumpPositionServer(Vector2 start, Vector2 end, float starth, float r, const DoorTable* door);
  Vector2 MovePositionEditor(Vector2 start, Vector2 end);
  bool IsPosOutRange(Vector2 start, Vector2 end);
  // The nearest crossing of the area's outline on the ray from start along dir, moved 2 further
  // along it; (0, 0) when there is no area or the ray crosses nothing.
  Vector2 RayCastJumpArea(const TerrainColliderArea* area, Vector2 start, Vector2 dir) const;
  // The same, false when there is no area or the ray crosses nothing (`hit` then untouched).
  bool RayCastJumpArea(const TerrainColliderArea* area, Vector2 start, Vector2 dir, Vector2& hit) const;
  Vector2 CloseDoor(int32_t door, Vector2 pos) const;
  static bool Near(Vector2 l1, Vector2 l2, Vector2 p1, Vector2 p2);

 private:
  // An open triangle of the nav-mesh search with its G + H, kept beside the id so that the pass
  // choosing the next triangle reads one flat array.
  struct OpenTriangle {
    float F;
    uint32_t Order;  // joining order
    uint16_t Id;
  };
  // A triangle's nav-mesh search state, apart from the triangles so that a search walks one
  // compact table: G the walked cost, H the straight distance still to go, LastPoint where the
  // route enters the triangle; valid while Search is the current search's number.
  struct TriangleCost {
    float G = 0, H = 0;
    Vector2 LastPoint;
    uint32_t Search = 0;
    uint32_t Order = 0;  // when it joined the open list
    uint16_t Parent = NoTriangle;
    bool Closed = false;
  };
  // The links and portal ends of a triangle, as the search reads them: one cache line each.
  struct alignas(64) TrianglePortals {
    Vector2 Ends[3][2];
    uint16_t Link[3] = {NoTriangle, NoTriangle, NoTriangle};
  };

  AreaTypeEnum TriangleType(uint16_t id) const;
  void ClearCostSlots();
  void IndexPortals();
  // The deepest tree node holding both points.
  int32_t CommonNode(Vector2 start, Vector2 end) const;
  int32_t NearestWayPoints(Vector2 pos, int32_t out[4]) const;

  // Scratch of the segment tests: `tempDic` marks the ids seen by the current query with
  // tempStamp (ids the array does not reach are looked up in tempList).
  std::vector<uint32_t> tempDic;
  uint32_t tempStamp = 0;
  std::vector<int32_t> tempList;

  // Scratch of the searches, kept so that steady-state queries allocate nothing.
  std::vector<OpenTriangle> openTriangles;  // a heap, with entries outdated by a cheaper way in
  std::vector<TriangleCost> triangleCosts;
  std::vector<TrianglePortals> trianglePortals;  // built from Triangles at load
  uint32_t triangleSearch = 0;
  std::vector<uint16_t> routeTriangles;
  std::vector<Line> routePortals;
  std::vector<uint16_t> openWayPoints;
  std::vector<uint8_t> wayPointInOpen;
  std::vector<Vector2> wayRoute;
};

