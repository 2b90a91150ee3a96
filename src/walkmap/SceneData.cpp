/*
 * Turns the bytes of a walk map into linked triangles, a way-point graph and typed collider lines,
 * and builds the quad tree that narrows down which lines a segment test has to look at. LoadData
 * parses in file order, because later tables name earlier entries by their position, then moves
 * the result in, resets the search scratch and calls InitTree. InitTree sends each line down from
 * the root through AddLine. GetLineRoot then answers a segment with the lines of the deepest node
 * that both ends share.
 */
#include "walkmap/SceneData.h"

#include <algorithm>
#include <string>

#include "engine/files/BinaryReader.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "walkmap/WalkGeometry.h"

using engine::Mathf;
using engine::Vector2;
using WalkGeometry::Cross;
using WalkGeometry::Unit;

SceneData::SceneData() = default;

// ---------------------------------------------------------------- triangles, way points, boxes

void SceneData::Triangle::Init() {
  const Vector2 mid01 = (Vertex[0] + Vertex[1]) * 0.5f;
  // This is not the centroid: corner 2 weighs 1/2 and the others 1/4 each. Corners (0,0), (4,0),
  // (0,4) give mid01 (2,0) and Center (1,2). ResetOrder reads Center, so Init has to run first.
  Center = (mid01 + Vertex[2]) * 0.5f;
  for (int k = 0; k < 3; ++k) VertexEx[k] = Vertex[k] + Unit(Vertex[k] - Center) * 0.1f;
}

bool SceneData::Triangle::HasSameVertex(Vector2 pos, const Triangle& tri) const {
  for (const Vector2& v : tri.Vertex) {
    // The limit is a squared distance, so corners less than 0.1 apart count as the same one.
    if ((pos - v).sqrMagnitude() < 0.01f) return true;
  }
  return false;
}

// Finds the portal by collecting this triangle's own corners that reappear in tri. The neighbour
// does the same with its corners, so the two copies of one portal may differ slightly. The link id
// is stored before the check, so after a false the slot names a neighbour without having a portal.
bool SceneData::Triangle::LinkOtherTriangle(const Triangle& tri, int index) {
  LinkTriangle[index] = tri.Id;
  Vector2 shared[2];
  int found = 0;
  for (int k = 0; k < 3 && found < 2; ++k) {
    if (HasSameVertex(Vertex[k], tri)) shared[found++] = Vertex[k];
  }
  if (found < 2) return false;
  Line& l = Lines[index];
  l.Vertex[0] = shared[0];
  l.Vertex[1] = shared[1];
  l.Normal[0] = Unit(shared[1] - shared[0]);
  l.Normal[1] = Unit(shared[0] - shared[1]);
  return true;
}

// Turns each portal so that Center does not lie to its left, which gives all portals of the
// triangle one winding. The normals are swapped along with the ends, so Normal[0] still points
// from Vertex[0] to Vertex[1].
void SceneData::Triangle::ResetOrder() {
  for (int s = 0; s < 3; ++s) {
    if (LinkTriangle[s] == NoTriangle) continue;
    Line& l = Lines[s];
    if (LineLeftRight(l.Vertex[0], l.Vertex[1], Center) == PointLineType::Left) {
      std::swap(l.Vertex[0], l.Vertex[1]);
      std::swap(l.Normal[0], l.Normal[1]);
    }
  }
}

bool SceneData::Triangle::IsPointIn(Vector2 p) const { return WalkGeometry::IsPointInTriangle(p, VertexEx); }

// OtherPoints and OtherLength are read by the same position, so they must grow together. A point
// linked to itself gets two entries of length 0, and a pair linked twice is listed twice.
void SceneData::WayPoint::Link(WayPoint& other) {
  const float d = WalkGeometry::Length(Position - other.Position);
  OtherPoints.push_back(other.Index);
  OtherLength.push_back(d);
  other.OtherPoints.push_back(Index);
  other.OtherLength.push_back(d);
}

// Corner (10, 20) with size 4 x 6 becomes centre (12, 23) with half sizes 2 and 3.
void SceneData::TerriainColliderAABB::SetAABB(float x, float y, float w, float h) {
  X = x + w / 2;
  Y = y + h / 2;
  Width = w / 2;
  Height = h / 2;
}

bool SceneData::TerriainColliderAABB::InAABB(Vector2 p) const {
  return X - Width < p.x && p.x < X + Width && Y - Height < p.y && p.y < Y + Height;
}

// Normal is the direction from p1 to p2, not a perpendicular. A line parallel to an axis gets a
// box of zero thickness; the strict point test finds nothing in such a box, so use the segment
// test with it.
SceneData::TerrainColliderLine::TerrainColliderLine(Vector2 p1, Vector2 p2) : vertex{p1, p2}, Normal(Unit(p2 - p1)) {
  const float hx = Mathf::Abs(p1.x - p2.x) / 2;
  const float hy = Mathf::Abs(p1.y - p2.y) / 2;
  AABB.X = Mathf::Min(p1.x, p2.x) + hx;
  AABB.Y = Mathf::Min(p1.y, p2.y) + hy;
  AABB.Width = hx;
  AABB.Height = hy;
}

void SceneData::TerrainColliderArea::SetAABB() {
  // The limits start inverted so that the first point replaces all four.
  float minx = Mathf::MaxValue, miny = Mathf::MaxValue;
  float maxx = -Mathf::MaxValue, maxy = -Mathf::MaxValue;
  for (const Vector2& p : Points) {
    minx = Mathf::Min(minx, p.x);
    miny = Mathf::Min(miny, p.y);
    maxx = Mathf::Max(maxx, p.x);
    maxy = Mathf::Max(maxy, p.y);
  }
  AABB = TerriainColliderAABB{};
  AABB.X = minx + (maxx - minx) / 2;
  AABB.Y = miny + (maxy - miny) / 2;
  AABB.Width = (maxx - minx) / 2;
  AABB.Height = (maxy - miny) / 2;
  // This is the middle of the bounding box, which can lie outside a concave outline.
  CenterPosition = {AABB.X, AABB.Y};
}

SceneData::PointLineType SceneData::LineLeftRight(Vector2 start, Vector2 end, Vector2 point) {
  const float c = Cross(end - start, point - start);
  if (c > 0.001f) return PointLineType::Left;
  if (c < -0.001f) return PointLineType::Right;
  return PointLineType::None;
}

// ---------------------------------------------------------------- the walk map file

namespace {

// Returns false so that a check can log and leave in one statement. The message holds only while
// LoadData has not begun to change members.
bool Fail(const std::string& why) {
  engine::LogError("SceneData.LoadData: malformed walk map (" + why + "); the previous walk map stays in force");
  return false;
}

Vector2 ReadVector(engine::BinaryReader& r) {
  const float x = r.ReadSingle();
  const float y = r.ReadSingle();
  return {x, y};
}

}  // namespace

bool SceneData::LoadData(std::span<const uint8_t> bytes) {
  // Parsed apart and taken over only when the whole file is sound.
  SceneData fresh;
  engine::BinaryReader r(bytes);

  fresh.Width = r.ReadInt32();
  fresh.Height = r.ReadInt32();

  const uint16_t triangleCount = r.ReadUInt16();
  if (!r.ok()) return Fail("header runs past the end");
  // Three corners and three normals make 12 floats, and the area type adds one byte: 49 bytes a
  // triangle. The tables below follow the same pattern, testing a count against the bytes left
  // before anything is sized by it.
  constexpr std::size_t kTriangleRecord = 12 * sizeof(float) + 1;
  if (!r.Has(triangleCount, kTriangleRecord)) return Fail("triangle table runs past the end");
  fresh.Triangles.resize(triangleCount);
  for (uint16_t k = 0; k < triangleCount; ++k) {
    Triangle& t = fresh.Triangles[k];
    t.Id = k;
    for (Vector2& v : t.Vertex) v = ReadVector(r);
    for (Vector2& n : t.Normal) n = ReadVector(r);
    t.AreaType = static_cast<AreaTypeEnum>(r.ReadByte());
  }
  if (triangleCount > 0) {
    for (Triangle& t : fresh.Triangles) t.Init();
    if (!r.Has(static_cast<std::size_t>(triangleCount) * 3, sizeof(uint16_t))) return Fail("neighbour table runs past the end");
    // Linking needs a second pass, since a triangle may name a neighbour that comes later in the
    // table and whose corners must already be read.
    for (Triangle& t : fresh.Triangles) {
      for (int s = 0; s < 3; ++s) {
        const uint16_t id = r.ReadUInt16();
        // Tested before the range check, which would refuse the marker. The count is at most
        // 65535, so the highest id is 65534 and 0xFFFF never names a real triangle.
        if (id == NoTriangle) continue;
        if (id >= triangleCount) return Fail("triangle " + std::to_string(t.Id) + " names neighbour " + std::to_string(id));
        if (!t.LinkOtherTriangle(fresh.Triangles[id], s))
          return Fail("triangle " + std::to_string(t.Id) + " shares fewer than two corners with neighbour " + std::to_string(id));
      }
      t.ResetOrder();
    }
  }

  fresh.TriangleRectWidth = r.ReadByte();
  const uint16_t rx = r.ReadUInt16();
  const uint16_t ry = r.ReadUInt16();
  if (!r.ok()) return Fail("cell grid header runs past the end");
  if (fresh.TriangleRectWidth < 1) return Fail("cell size 0");
  // Widened before multiplying, because two uint16 values promote to int and 65535 * 65535
  // overflows it.
  const std::size_t cellCount = static_cast<std::size_t>(rx) * ry;
  if (!r.Has(cellCount, 1)) return Fail("cell grid runs past the end");
  CellGrid& grid = fresh.TriangleRects;
  grid.SizeX = rx;
  grid.SizeY = ry;
  grid.Offsets.reserve(cellCount + 1);
  // Offsets holds running totals, so a cell's ids lie between its entry and the next. Cells with
  // 2, 0 and 3 ids give 0, 2, 2, 5, and the middle cell is an empty range.
  grid.Offsets.push_back(0);
  for (std::size_t c = 0; c < cellCount; ++c) {
    const uint8_t n = r.ReadByte();
    if (!r.Has(n, sizeof(uint16_t))) return Fail("cell list runs past the end");
    for (uint8_t k = 0; k < n; ++k) {
      const uint16_t id = r.ReadUInt16();
      if (id >= triangleCount) return Fail("a cell names missing triangle " + std::to_string(id));
      grid.Ids.push_back(id);
    }
    grid.Offsets.push_back(static_cast<uint32_t>(grid.Ids.size()));
  }

  const uint16_t wayCount = r.ReadUInt16();
  if (!r.Has(wayCount, 2 * sizeof(float))) return Fail("way points run past the end");
  fresh.WayPoints.reserve(wayCount);
  fresh.WayPointFindPathData.reserve(wayCount);
  for (uint16_t k = 0; k < wayCount; ++k) {
    const Vector2 p = ReadVector(r);
    fresh.WayPoints.push_back(p);
    WayPoint& w = fresh.WayPointFindPathData.emplace_back(p);
    // Link copies Index into the other point's list, so it must be set before the links are read.
    w.Index = k;
  }
  fresh.m_closeList.assign(wayCount, 0);

  const uint16_t linkCount = r.ReadUInt16();
  if (!r.Has(linkCount, 2 * sizeof(uint16_t))) return Fail("way links run past the end");
  fresh.WayLines.reserve(linkCount);
  for (uint16_t k = 0; k < linkCount; ++k) {
    const uint16_t a = r.ReadUInt16();
    const uint16_t b = r.ReadUInt16();
    if (a >= wayCount || b >= wayCount)
      return Fail("way link " + std::to_string(a) + "-" + std::to_string(b) + " names a missing way point");
    fresh.WayLines.emplace_back(a, b);
    // The references stay valid because the vector is complete by now and Link grows only the
    // points' own lists.
    fresh.WayPointFindPathData[a].Link(fresh.WayPointFindPathData[b]);
  }

  const uint16_t mx = r.ReadUInt16();
  const uint16_t my = r.ReadUInt16();
  if (!r.Has(static_cast<std::size_t>(mx) * my, sizeof(int32_t))) return Fail("multilayer bitmap runs past the end");
  fresh.MultiLayerRects.SizeX = mx;
  fresh.MultiLayerRects.SizeY = my;
  fresh.MultiLayerRects.Data.resize(static_cast<std::size_t>(mx) * my);
  for (int32_t& v : fresh.MultiLayerRects.Data) v = r.ReadInt32();

  const uint16_t lineCount = r.ReadUInt16();
  if (!r.Has(lineCount, 4 * sizeof(float))) return Fail("collider lines run past the end");
  for (uint16_t k = 0; k < lineCount; ++k) {
    const Vector2 p1 = ReadVector(r);
    const Vector2 p2 = ReadVector(r);
    // The key is the line's position in the table; the areas below name lines by it.
    fresh.LineData.Set(k, TerrainColliderLine(p1, p2));
  }

  const uint16_t areaCount = r.ReadUInt16();
  // Covers only the fixed part of each area, 6 bytes; the id list that follows is checked area by
  // area.
  if (!r.Has(areaCount, 3 * sizeof(uint16_t))) return Fail("areas run past the end");
  fresh.MoveAreaData.reserve(areaCount);
  for (uint16_t n = 0; n < areaCount; ++n) {
    TerrainColliderArea area;
    area.AreaType = static_cast<AreaTypeEnum>(r.ReadUInt16());
    area.AreaParam = r.ReadUInt16();
    const uint16_t k = r.ReadUInt16();
    if (!r.Has(k, sizeof(uint16_t))) return Fail("area " + std::to_string(n) + " runs past the end");
    for (uint16_t m = 0; m < k; ++m) {
      const uint16_t id = r.ReadUInt16();
      TerrainColliderLine* line = fresh.LineData.Find(id);
      if (!line) return Fail("area " + std::to_string(n) + " names missing line " + std::to_string(id));
      area.Lines.push_back(id);
      // Only the first end is taken, so a closed outline whose lines run end to end yields each
      // corner once.
      area.Points.push_back(line->vertex[0]);
      // The line copies its area's data so that a hit needs no area lookup. DoorId receives the
      // parameter whatever the area type, so check AreaType before reading it as a door. If two
      // areas name the same line, the later one wins.
      line->AreaType = area.AreaType;
      line->DoorId = area.AreaParam;
      line->AreaIndex = n;
    }
    area.SetAABB();
    fresh.MoveAreaData.push_back(std::move(area));
  }

  // One entry per unordered pair: 4 way points need 4 * 3 / 2 = 6.
  const std::size_t pairCount = static_cast<std::size_t>(wayCount) * (wayCount > 0 ? wayCount - 1 : 0) / 2;
  if (!r.Has(pairCount, sizeof(uint16_t))) return Fail("pair-length table runs past the end");
  fresh.WayPointPathLength.resize(pairCount);
  for (uint16_t& v : fresh.WayPointPathLength) v = r.ReadUInt16();
  // The last check: a new one belongs above this line, since the members change below it.
  if (!r.ok()) return Fail("file ends early");

  // Take over the file's content; heights, baked routes and the writer's tables stay.
  Width = fresh.Width;
  Height = fresh.Height;
  WayPoints = std::move(fresh.WayPoints);
  WayLines = std::move(fresh.WayLines);
  WayPointPathLength = std::move(fresh.WayPointPathLength);
  WayPointFindPathData = std::move(fresh.WayPointFindPathData);
  TriangleRectWidth = fresh.TriangleRectWidth;
  Triangles = std::move(fresh.Triangles);
  TriangleRects = std::move(fresh.TriangleRects);
  MoveAreaData = std::move(fresh.MoveAreaData);
  LineData = std::move(fresh.LineData);
  MultiLayerRects = std::move(fresh.MultiLayerRects);
  m_closeList = std::move(fresh.m_closeList);
  ClearCostSlots();

  // Search scratch sized for this map, so that queries do not grow it.
  openTriangles.clear();
  openTriangles.reserve(std::max<std::size_t>(5000, Triangles.size()));
  triangleCosts.assign(Triangles.size(), TriangleCost{});
  // Reads the triangles just moved in, so it has to follow the takeover.
  IndexPortals();
  // Restarts together with triangleCosts; entries left with old search numbers could otherwise
  // pass for current ones.
  triangleSearch = 0;
  routeTriangles.clear();
  routeTriangles.reserve(Triangles.size());
  routePortals.clear();
  routePortals.reserve(Triangles.size());
  openWayPoints.clear();
  openWayPoints.reserve(WayPoints.size());
  wayPointInOpen.assign(WayPoints.size(), 0);
  wayRoute.clear();
  wayRoute.reserve(WayPoints.size());

  // Needs the new Width, Height and LineData in place.
  InitTree();
  return true;
}

// ---------------------------------------------------------------- line tree

void SceneData::InitTree() {
  Tree.clear();
  // A full tree of 6 layers has 1 + 4 + 16 + 64 + 256 + 1024 = 1365 nodes; adjust this when
  // MaxLayer changes.
  Tree.reserve(1365);
  struct Pending {
    int32_t parent, slot, layer;
    Vector2 c;
    float w, h;
  };
  // Built in creation order (each node, then its four children), as the recursive build does.
  auto build = [this](auto& self, const Pending& p) -> int32_t {
    const int32_t id = static_cast<int32_t>(Tree.size());
    TerrainRectTreeNode& n = Tree.emplace_back();
    n.Parent = p.parent;
    n.ParentIndex = p.slot;
    n.layer = p.layer;
    n.center = p.c;
    n.AABB.X = p.c.x;
    n.AABB.Y = p.c.y;
    n.AABB.Width = p.w / 2;
    n.AABB.Height = p.h / 2;
    if (p.layer == TerrainRectTreeNode::MaxLayer) return id;
    // w and h are full sizes, so a child's centre lies a quarter of them away. A 400 x 400 root
    // centred on (200, 200) puts child 0 at (300, 300) with size 200. GetPositionInChild relies on
    // this slot order.
    const float qw = p.w / 4, qh = p.h / 4;
    const Vector2 centres[4] = {{p.c.x + qw, p.c.y + qh}, {p.c.x - qw, p.c.y + qh},
                                {p.c.x - qw, p.c.y - qh}, {p.c.x + qw, p.c.y - qh}};
    for (int32_t s = 0; s < 4; ++s) {
      const int32_t child = self(self, Pending{id, s, p.layer + 1, centres[s], p.w / 2, p.h / 2});
      // Looked up by index again, because a reference taken before the recursion would dangle if
      // the vector had grown.
      Tree[static_cast<std::size_t>(id)].Childs[static_cast<std::size_t>(s)] = child;
    }
    return id;
  };
  build(build, Pending{-1, 0, 1, Vector2(static_cast<float>(Width / 2), static_cast<float>(Height / 2)),
                       static_cast<float>(Width), static_cast<float>(Height)});

  int32_t maxId = -1;
  for (const auto& [id, line] : LineData) {
    AddLine(0, id, line);
    maxId = std::max(maxId, id);
  }
  // Ids beyond the marks (only editors make such) fall back to a scan of the short candidate list.
  tempDic.assign(static_cast<std::size_t>(std::min(maxId + 1, 1 << 20)), 0);
  // The first query counts up to 1, so the zeroed marks all read as unseen.
  tempStamp = 0;
  tempList.clear();
  tempList.reserve(LineData.Count());
}

// Adds the key to every node on the way down whose box the line's bounding box overlaps, so a line
// can sit in several leaves as well as their ancestors. A diagonal line may enter nodes it never
// crosses. A line outside the root box is stored nowhere and never becomes a candidate.
void SceneData::AddLine(int32_t node, int32_t key, const TerrainColliderLine& line) {
  TerrainRectTreeNode& n = Tree[static_cast<std::size_t>(node)];
  if (!n.AABB.InAABB(line.vertex[0], line.vertex[1])) return;
  n.Lines.push_back(key);
  if (n.layer == TerrainRectTreeNode::MaxLayer) return;
  const std::array<int32_t, 4> childs = n.Childs;
  for (int32_t c : childs) AddLine(c, key, line);
}

// Descends to a leaf by comparing with the centres only. A point on a dividing line goes to the
// lower side, and a point off the map still ends in a border leaf. The tree must not be empty.
int32_t SceneData::GetPositionInChild(int32_t node, Vector2 pos) const {
  while (Tree[static_cast<std::size_t>(node)].layer < TerrainRectTreeNode::MaxLayer) {
    const TerrainRectTreeNode& n = Tree[static_cast<std::size_t>(node)];
    int slot;
    if (pos.x > n.center.x) slot = pos.y > n.center.y ? 0 : 3;
    else slot = pos.y > n.center.y ? 1 : 2;
    node = n.Childs[static_cast<std::size_t>(slot)];
  }
  return node;
}

int32_t SceneData::CommonNode(Vector2 start, Vector2 end) const {
  int32_t a = GetPositionInChild(0, start);
  int32_t b = GetPositionInChild(0, end);
  // Both leaves are on the last layer, so climbing in step keeps them level and they meet at the
  // root at the latest.
  while (a != b) {
    a = Tree[static_cast<std::size_t>(a)].Parent;
    b = Tree[static_cast<std::size_t>(b)].Parent;
  }
  return a;
}

const std::vector<int32_t>& SceneData::GetLineRoot(Vector2 start, Vector2 end) {
  tempList.clear();
  if (Tree.empty()) return tempList;
  // A new stamp makes all earlier marks stale without clearing the array. When the counter wraps
  // to 0 the marks are wiped, as old ones could equal a reused stamp.
  if (++tempStamp == 0) {
    std::fill(tempDic.begin(), tempDic.end(), 0);
    tempStamp = 1;
  }
  // GetLineNode: this node's ids not seen yet, in order.
  for (int32_t id : Tree[static_cast<std::size_t>(CommonNode(start, end))].Lines) {
    if (id >= 0 && static_cast<std::size_t>(id) < tempDic.size()) {
      if (tempDic[static_cast<std::size_t>(id)] == tempStamp) continue;
      tempDic[static_cast<std::size_t>(id)] = tempStamp;
    } else if (std::find(tempList.begin(), tempList.end(), id) != tempList.end()) {
      continue;
    }
    tempList.push_back(id);
  }
  return tempList;
}
