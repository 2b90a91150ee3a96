/*
 * Turns a walk map into several binary layouts, reads temporary and older ones back, and draws
 * blocked cells as a picture. Each byte builder runs block writers in the order of its layout over
 * one Out, which remembers the first value that does not fit; Finish hands the bytes over only if
 * there was none. Save replaces the target file with bytes that are already complete. The loaders
 * fill local data, check sizes ahead of the reads in their loops, and change the caller's map
 * after the last check.
 */
#include "walkmap/tools/SceneDataFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "core/MyMath.h"
#include "engine/files/BinaryReader.h"
#include "engine/files/BinaryWriter.h"
#include "engine/log/Log.h"
#include "engine/render/Texture.h"
#include "walkmap/tools/ToolFiles.h"

namespace SceneDataFiles {

using engine::Vector2;
using AreaType = SceneData::AreaTypeEnum;

namespace {

constexpr std::size_t kU16 = 0xFFFF;
constexpr std::size_t kU8 = 0xFF;

// A writer that refuses values beyond their field: the first refusal is kept as the reason.
class Out {
 public:
  explicit Out(std::string& error) : error_(error) {}
  bool ok() const { return ok_; }
  // After the first refusal this returns false for every later value, so U8 and U16 stop writing
  // and error_ keeps the first reason. I32, F and V still append, but Finish then withholds the
  // bytes.
  bool Fits(std::size_t value, std::size_t limit, const std::string& what) {
    if (ok_ && value > limit) {
      error_ = what + " is " + std::to_string(value) + ", more than the file holds (" + std::to_string(limit) + ")";
      ok_ = false;
    }
    return ok_;
  }
  void Fail(const std::string& why) {
    if (ok_) error_ = why;
    ok_ = false;
  }
  void U8(std::size_t v, const std::string& what) {
    if (Fits(v, kU8, what)) w_.Write(static_cast<uint8_t>(v));
  }
  void U16(std::size_t v, const std::string& what) {
    if (Fits(v, kU16, what)) w_.Write(static_cast<uint16_t>(v));
  }
  void I32(int32_t v) { w_.Write(v); }
  void F(float v) { w_.Write(v); }
  void V(Vector2 v) {
    w_.Write(v.x);
    w_.Write(v.y);
  }
  std::vector<uint8_t> Take() { return w_.Take(); }

 private:
  engine::BinaryWriter w_;
  std::string& error_;
  bool ok_ = true;
};

void WriteSize(Out& o, const SceneData& d) {
  o.I32(d.Width);
  o.I32(d.Height);
}

void WriteTriangles(Out& o, const SceneData& d) {
  o.U16(d.Triangles.size(), "the triangle count");
  for (const SceneData::Triangle& t : d.Triangles) {
    for (const Vector2& v : t.Vertex) o.V(v);
    for (const Vector2& n : t.Normal) o.V(n);
    o.U8(static_cast<std::size_t>(static_cast<uint32_t>(t.AreaType)), "a triangle's area type");
  }
  // The neighbour ids form a second block behind all the triangles instead of closing each
  // triangle's record.
  for (const SceneData::Triangle& t : d.Triangles)
    for (uint16_t n : t.LinkTriangle) {
      // NoTriangle marks a side without a neighbour, so it is exempt from the range test. Any
      // other id must name a triangle in this list: with 10 triangles, 9 is the highest.
      if (n != SceneData::NoTriangle && n >= d.Triangles.size())
        o.Fail("triangle " + std::to_string(t.Id) + " names missing neighbour " + std::to_string(n));
      o.U16(n, "a neighbour id");
    }
}

void WriteGrid(Out& o, const SceneData& d) {
  const SceneData::CellGrid& g = d.TriangleRects;
  // The clamp to 0 comes before the cast, because a negative size would wrap to a huge unsigned
  // value. Negative sizes are therefore written as 0.
  o.U8(static_cast<std::size_t>(std::max(d.TriangleRectWidth, 0)), "the cell size");
  o.U16(static_cast<std::size_t>(std::max(g.SizeX, 0)), "the cell grid's width");
  o.U16(static_cast<std::size_t>(std::max(g.SizeY, 0)), "the cell grid's height");
  if (g.Empty()) {
    // A grid with two positive sides promises a count for each cell. Without cells, the bytes
    // after the sizes would be read as those counts, so only a grid with a zero side may be empty.
    if (g.SizeX > 0 && g.SizeY > 0) o.Fail("the cell grid has a size but no cells");
    return;
  }
  for (int32_t i = 0; i < g.SizeX; ++i)
    for (int32_t j = 0; j < g.SizeY; ++j) {
      const auto cell = g.Cell(i, j);
      o.U8(cell.size(), "the triangle count of cell (" + std::to_string(i) + ", " + std::to_string(j) + ")");
      for (uint16_t id : cell) o.U16(id, "a cell's triangle id");
    }
}

void WriteWayPoints(Out& o, const SceneData& d) {
  o.U16(d.WayPoints.size(), "the way-point count");
  for (const Vector2& p : d.WayPoints) o.V(p);
}

void WriteWayLines(Out& o, const SceneData& d) {
  o.U16(d.WayLines.size(), "the way-line count");
  for (const auto& [a, b] : d.WayLines) {
    o.U16(a, "a way line's key");
    o.U16(b, "a way line's value");
  }
}

void WriteLayers(Out& o, const SceneData& d) {
  const auto& m = d.MultiLayerRects;
  o.U16(static_cast<std::size_t>(std::max(m.SizeX, 0)), "the multilayer bitmap's width");
  o.U16(static_cast<std::size_t>(std::max(m.SizeY, 0)), "the multilayer bitmap's height");
  // The layout stores the two sides but no length, so 4 x 3 has to mean exactly 12 values. Any
  // other number would shift everything written behind the bitmap.
  if (m.Data.size() != static_cast<std::size_t>(std::max(m.SizeX, 0)) * static_cast<std::size_t>(std::max(m.SizeY, 0)))
    o.Fail("the multilayer bitmap's size does not match its data");
  for (int32_t v : m.Data) o.I32(v);
}

// A line's id is not stored; LoadTempData numbers the lines by position. Ids must therefore run
// from 0 without gaps, or the ids listed by the areas would point at other lines after loading.
void WriteLines(Out& o, const SceneData& d) {
  const std::size_t count = d.LineData.Count();
  o.U16(count, "the collider-line count");
  for (std::size_t id = 0; id < count && o.ok(); ++id) {
    const SceneData::TerrainColliderLine* l = d.LineData.Find(static_cast<int32_t>(id));
    if (!l) {
      o.Fail("collider line ids are not 0 ... " + std::to_string(count - 1) + " (" + std::to_string(id) + " is missing)");
      return;
    }
    o.V(l->vertex[0]);
    o.V(l->vertex[1]);
  }
}

// Areas are stored as line ids without corners, since a loader takes the corners from the lines'
// first vertices. Signed values pass through uint32_t, so a negative one becomes large and is
// refused: -1 turns into 4294967295, above the limit of 65535.
void WriteAreas(Out& o, const SceneData& d) {
  o.U16(d.MoveAreaData.size(), "the area count");
  for (const SceneData::TerrainColliderArea& a : d.MoveAreaData) {
    o.U16(static_cast<std::size_t>(static_cast<uint32_t>(a.AreaType)), "an area type");
    o.U16(static_cast<std::size_t>(static_cast<uint32_t>(a.AreaParam)), "an area parameter");
    o.U16(a.Lines.size(), "an area's line count");
    for (int32_t id : a.Lines) o.U16(static_cast<std::size_t>(static_cast<uint32_t>(id)), "an area's line id");
  }
}

}  // namespace

// Returns ok unchanged, so callers can log and return in one statement. error is looked at only on
// failure.
bool Report(const char* op, bool ok, const std::string& error) {
  if (!ok) engine::LogError(std::string(op) + ": " + error);
  return ok;
}

namespace {

// All bytes are built in memory first. When the builder refuses a value, ReplaceFile is not called
// and the file at path stays as it was.
bool Save(const char* op, bool (*bytes)(const SceneData&, std::vector<uint8_t>&, std::string&), const SceneData& data,
          const std::string& path) {
  std::vector<uint8_t> out;
  std::string error;
  if (!bytes(data, out, error)) return Report(op, false, error + "; " + path + " not written");
  return Report(op, ToolFiles::ReplaceFile(path, out, error), error);
}

// Two separate statements fix the reading order, x before y, the order in which Out::V writes
// them.
Vector2 ReadVector(engine::BinaryReader& r) {
  const float x = r.ReadSingle();
  const float y = r.ReadSingle();
  return {x, y};
}

// Lines and areas as the temporary and collision map files hold them, read into `fresh`.
struct AreaRead {
  AreaType type;
  int32_t param;
  // Ids in outline order, which BuildAreas turns into corners.
  std::vector<int32_t> lines;
};

// Rebuilds each outline from the first vertices of its lines: (0, 0)-(4, 0), (4, 0)-(4, 3) and (4,
// 3)-(0, 0) give the corners (0, 0), (4, 0), (4, 3). The lines take over the area's tags, and a
// line named twice keeps those of the later area. On failure fresh is left half filled, so callers
// must drop it.
bool BuildAreas(SceneData& fresh, std::vector<AreaRead>& areas, std::string& error) {
  for (std::size_t n = 0; n < areas.size(); ++n) {
    SceneData::TerrainColliderArea area;
    area.AreaType = areas[n].type;
    area.AreaParam = areas[n].param;
    for (int32_t id : areas[n].lines) {
      SceneData::TerrainColliderLine* line = fresh.LineData.Find(id);
      if (!line) {
        error = "area " + std::to_string(n) + " names missing line " + std::to_string(id);
        return false;
      }
      area.Lines.push_back(id);
      area.Points.push_back(line->vertex[0]);
      line->AreaType = area.AreaType;
      line->DoorId = area.AreaParam;
      line->AreaIndex = static_cast<int32_t>(n);
    }
    area.SetAABB();
    fresh.MoveAreaData.push_back(std::move(area));
  }
  return true;
}

// Takes over the size, lines, areas and line tree of `fresh`.
void TakeOutlines(SceneData& data, SceneData& fresh) {
  data.Width = fresh.Width;
  data.Height = fresh.Height;
  data.LineData = std::move(fresh.LineData);
  data.MoveAreaData = std::move(fresh.MoveAreaData);
  data.InitTree();
}

}  // namespace

// Splits at the first dot and needs a full uint16_t on both sides. "3.17" gives 3 and 17, while
// "3.", "3.1.7" and "70000.1" fail. A failure on the second half leaves a already set, so use the
// results only when this returns true.
bool SplitPairKey(const std::string& key, uint16_t& a, uint16_t& b) {
  const std::size_t dot = key.find('.');
  if (dot == std::string::npos) return false;
  auto number = [](std::string_view s, uint16_t& v) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
  };
  const std::string_view k(key);
  return number(k.substr(0, dot), a) && number(k.substr(dot + 1), b);
}

namespace {

// Ends a file's bytes: only a write that went through hands its bytes over.
bool Finish(Out& o, std::vector<uint8_t>& bytes) {
  if (!o.ok()) return false;
  bytes = o.Take();
  return true;
}

// Writes the two way-point ids of a pair key ("a.b"), failing the write on any other key.
void WritePairKey(Out& o, const std::string& key, const std::string& kind, const char* ids, const char* start,
                  const char* end) {
  uint16_t a = 0, b = 0;
  // After this failure the two U16 calls below write nothing, so the zeros or half-parsed ids
  // never reach the output.
  if (!SplitPairKey(key, a, b)) o.Fail(kind + " key \"" + key + "\" is not two " + ids + " joined by '.'");
  o.U16(a, start);
  o.U16(b, end);
}

}  // namespace

bool WalkMapBytes(const SceneData& data, std::vector<uint8_t>& bytes, std::string& error) {
  Out o(error);
  WriteSize(o, data);
  WriteTriangles(o, data);
  WriteGrid(o, data);
  WriteWayPoints(o, data);
  WriteWayLines(o, data);
  WriteLayers(o, data);
  WriteLines(o, data);
  WriteAreas(o, data);
  const std::size_t w = data.WayPoints.size();
  // One length for each unordered pair of way points: 4 points have 4 * 3 / 2 = 6. The inner test
  // keeps the unsigned w - 1 from wrapping when there are none.
  const std::size_t pairs = w * (w > 0 ? w - 1 : 0) / 2;
  if (!data.WayPointPathLength.empty() && data.WayPointPathLength.size() != pairs)
    o.Fail("the pair table holds " + std::to_string(data.WayPointPathLength.size()) + " lengths, not " +
           std::to_string(pairs) + " for " + std::to_string(w) + " way points");
  // An absent table is written as zeros, so the block has the size the way-point count implies
  // either way.
  if (data.WayPointPathLength.empty()) {
    for (std::size_t k = 0; k < pairs; ++k) o.U16(0, "a pair length");
  } else {
    for (uint16_t v : data.WayPointPathLength) o.U16(v, "a pair length");
  }
  return Finish(o, bytes);
}

// Differs from WalkMapBytes in carrying whole routes where that has way lines, and in ending after
// the areas without a pair table. Routes are written in the order the dictionary yields them.
bool ServerWalkMapBytes(const SceneData& data, std::vector<uint8_t>& bytes, std::string& error) {
  Out o(error);
  WriteSize(o, data);
  WriteTriangles(o, data);
  WriteGrid(o, data);
  WriteWayPoints(o, data);
  // The count field is a signed 32-bit integer, so the limit is tested before the cast below.
  if (data.WayPointDatas.Count() > 0x7FFFFFFF) o.Fail("too many routes");
  o.I32(static_cast<int32_t>(data.WayPointDatas.Count()));
  for (const auto& [key, route] : data.WayPointDatas) {
    WritePairKey(o, key, "route", "way-point ids", "a route's start", "a route's end");
    o.U16(route.size(), "the length of route " + key);
    for (uint16_t id : route) o.U16(id, "a route's way point");
  }
  WriteLayers(o, data);
  WriteLines(o, data);
  WriteAreas(o, data);
  return Finish(o, bytes);
}

bool ServerPathBytes(const SceneData& data, std::vector<uint8_t>& bytes, std::string& error) {
  Out o(error);
  o.U16(data.NavWayPoints.size(), "the navigation point count");
  for (const Vector2& p : data.NavWayPoints) o.V(p);
  if (data.AllPath.Count() > 0x7FFFFFFF) o.Fail("too many paths");
  o.I32(static_cast<int32_t>(data.AllPath.Count()));
  for (const auto& [key, path] : data.AllPath) {
    WritePairKey(o, key, "path", "ids", "a path's start", "a path's end");
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        const auto& list = path.list[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        // A missing list is written with length 0, just like an empty one, so the bytes do not
        // tell them apart. The length field has 8 bits, which limits a list to 255 ids.
        const std::size_t n = list ? list->size() : 0;
        o.U8(n, "a list of path " + key);
        if (list)
          for (uint16_t id : *list) o.U16(id, "a path point");
      }
  }
  return Finish(o, bytes);
}

// The order of these blocks is the order in which LoadTempData reads them; change both together.
// Triangles, cell grid, routes and pair lengths are not part of this layout.
bool TempBytes(const SceneData& data, std::vector<uint8_t>& bytes, std::string& error) {
  Out o(error);
  WriteSize(o, data);
  WriteWayPoints(o, data);
  WriteWayLines(o, data);
  WriteLayers(o, data);
  WriteLines(o, data);
  WriteAreas(o, data);
  return Finish(o, bytes);
}

bool SaveData(const SceneData& data, const std::string& path) { return Save("SceneData.SaveData", &WalkMapBytes, data, path); }
bool SaveDataServer(const SceneData& data, const std::string& path) {
  return Save("SceneData.SaveDataServer", &ServerWalkMapBytes, data, path);
}
bool SaveDataServerPath(const SceneData& data, const std::string& path) {
  return Save("SceneData.SaveDataServerPath", &ServerPathBytes, data, path);
}
bool SaveDataTemp(const SceneData& data, const std::string& path) { return Save("SceneData.SaveDataTemp", &TempBytes, data, path); }

// Cells lie column by column: cell (i, j) is at i * ny + j, which SavePicture uses as well. Each
// segment is tested only against the cells its bounding box reaches, and a cell once marked stays
// marked, so the order of the segments does not matter.
std::vector<bool> BlockedCells(std::span<const Segment> segments, int32_t nx, int32_t ny, float h) {
  const std::size_t sx = nx > 0 ? static_cast<std::size_t>(nx) : 0, sy = ny > 0 ? static_cast<std::size_t>(ny) : 0;
  std::vector<bool> blocked(sx * sy, false);
  // Written as !(h > 0) so that a NaN cell size is caught too. A side of zero or below has already
  // made the list empty.
  if (blocked.empty() || !(h > 0) || !std::isfinite(h)) return blocked;
  // Cells outside the picture are left out before the loops reach them.
  const auto lo = [](float v, int32_t n) { return static_cast<int64_t>(std::clamp(v, 0.0f, static_cast<float>(n))); };
  // The lower limit of -1 empties the loop for a segment left of the picture: columns -5 to -3
  // become 0 to -1. On the other side, columns 12 to 14 of 10 become 10 to 9, also empty.
  const auto hi = [](float v, int32_t n) { return static_cast<int64_t>(std::clamp(v, -1.0f, static_cast<float>(n - 1))); };
  for (const Segment& s : segments) {
    const Vector2 p = s[0], q = s[1];
    // NaN or infinity would survive into the casts to int64_t, whose result is then undefined.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) continue;
    // With h = 2, x from 3 to 7.5 gives columns trunc(1.5) = 1 to trunc(3.75) = 3. Truncation
    // moves -0.5 to column 0, so such cells are tried as well and the exact test below decides.
    const float i0 = std::trunc(std::min(p.x, q.x) / h), i1 = std::trunc(std::max(p.x, q.x) / h);
    const float j0 = std::trunc(std::min(p.y, q.y) / h), j1 = std::trunc(std::max(p.y, q.y) / h);
    for (int64_t i = lo(i0, nx); i <= hi(i1, nx); ++i)
      for (int64_t j = lo(j0, ny); j <= hi(j1, ny); ++j) {
        const Vector2 ld(h * static_cast<float>(i), h * static_cast<float>(j));
        if (MyMath::IsLineIntersectAABBRect(p, q, ld, ld + Vector2(h, h)))
          blocked[static_cast<std::size_t>(i) * sy + static_cast<std::size_t>(j)] = true;
      }
  }
  return blocked;
}

bool SavePicture(const char* op, const std::string& path, const std::vector<bool>& blocked, int32_t nx, int32_t ny) {
  const std::string picture = ToolFiles::PicturePath(path);
  // This has to come before blocked is read, because callers pass an empty list when the path is
  // unusable. Otherwise blocked must hold nx * ny cells.
  if (picture.empty()) return Report(op, false, "\"" + path + "\" has no extension to replace");
  if (nx <= 0 || ny <= 0) return Report(op, false, "a picture of " + std::to_string(nx) + " x " + std::to_string(ny) + " cells");
  engine::Texture2D texture(nx, ny, engine::TextureFormat::RGBA32, false);
  // The texture is compared with the requested size before the loops, which address pixels by nx
  // and ny.
  if (texture.width() != nx || texture.height() != ny)
    return Report(op, false, "a picture of " + std::to_string(nx) + " x " + std::to_string(ny) + " cells is too large");
  for (int32_t i = 0; i < nx; ++i)
    for (int32_t j = 0; j < ny; ++j)
      texture.SetPixel(i, j, blocked[static_cast<std::size_t>(i) * static_cast<std::size_t>(ny) + static_cast<std::size_t>(j)]
                                 ? engine::Color(1, 0, 0, 1)
                                 : engine::Color(0, 0, 0, 1));
  texture.Apply();
  const std::vector<uint8_t> png = texture.EncodeToPNG();
  if (png.empty()) return Report(op, false, "the picture could not be encoded");
  std::string error;
  return Report(op, ToolFiles::ReplaceFile(picture, png, error), error);
}

// Lays r x r square cells over the map with a side taken from Width alone: Width 200 and r 50 give
// cells of 4. With r at 0 or below the cell size is 0 and the result is empty. MultiLayer lines
// are left out, unlike in BattleLogicTerrainData::WayMapCells.
std::vector<bool> WayMapCells(const SceneData& data, int32_t r) {
  std::vector<Segment> segments;
  for (const auto& [id, line] : data.LineData)
    if (line.AreaType != AreaType::Jump && line.AreaType != AreaType::MultiLayer && line.AreaType != AreaType::Door)
      segments.push_back({line.vertex[0], line.vertex[1]});
  return BlockedCells(segments, r, r, r > 0 ? static_cast<float>(data.Width) / static_cast<float>(r) : 0);
}

bool SaveWayMapTexture(const SceneData& data, const std::string& path, int32_t r) {
  if (ToolFiles::PicturePath(path).empty()) return SavePicture("SceneData.SaveWayMapTexture", path, {}, r, r);
  return SavePicture("SceneData.SaveWayMapTexture", path, WayMapCells(data, r), r, r);
}

bool LoadTempData(SceneData& data, std::span<const uint8_t> bytes) {
  auto fail = [](const std::string& why) { return Report("SceneData.LoadTempData", false, why + "; the walk map is unchanged"); };
  engine::BinaryReader r(bytes);
  SceneData fresh;
  fresh.Width = r.ReadInt32();
  fresh.Height = r.ReadInt32();
  const uint16_t wayCount = r.ReadUInt16();
  if (!r.Has(wayCount, 8)) return fail("way points run past the end");
  for (uint16_t k = 0; k < wayCount; ++k) fresh.WayPoints.push_back(ReadVector(r));
  const uint16_t linkCount = r.ReadUInt16();
  if (!r.Has(linkCount, 4)) return fail("way lines run past the end");
  for (uint16_t k = 0; k < linkCount; ++k) {
    const uint16_t a = r.ReadUInt16();
    const uint16_t b = r.ReadUInt16();
    fresh.WayLines.emplace_back(a, b);
  }
  const uint16_t mx = r.ReadUInt16();
  const uint16_t my = r.ReadUInt16();
  // The cast comes before the product because two uint16_t values would be multiplied as int, and
  // 65535 * 65535 does not fit a 32-bit int.
  if (!r.Has(static_cast<std::size_t>(mx) * my, 4)) return fail("multilayer bitmap runs past the end");
  fresh.MultiLayerRects.SizeX = mx;
  fresh.MultiLayerRects.SizeY = my;
  fresh.MultiLayerRects.Data.resize(static_cast<std::size_t>(mx) * my);
  for (int32_t& v : fresh.MultiLayerRects.Data) v = r.ReadInt32();
  const uint16_t lineCount = r.ReadUInt16();
  if (!r.Has(lineCount, 16)) return fail("collider lines run past the end");
  for (uint16_t k = 0; k < lineCount; ++k) {
    const Vector2 p1 = ReadVector(r);
    const Vector2 p2 = ReadVector(r);
    fresh.LineData.Set(k, SceneData::TerrainColliderLine(p1, p2));
  }
  const uint16_t areaCount = r.ReadUInt16();
  // An area takes at least 6 bytes: type, parameter and line count at 2 bytes each. Its line ids
  // come on top and are checked in the loop.
  if (!r.Has(areaCount, 6)) return fail("areas run past the end");
  std::vector<AreaRead> areas(areaCount);
  for (AreaRead& a : areas) {
    a.type = static_cast<AreaType>(r.ReadUInt16());
    a.param = r.ReadUInt16();
    const uint16_t k = r.ReadUInt16();
    if (!r.Has(k, 2)) return fail("an area runs past the end");
    for (uint16_t m = 0; m < k; ++m) a.lines.push_back(r.ReadUInt16());
  }
  if (!r.ok()) return fail("file ends early");
  std::string error;
  if (!BuildAreas(fresh, areas, error)) return fail(error);

  // data is first changed here, after the reads and the line lookup have succeeded. TakeOutlines
  // comes last and builds the tree.
  data.WayPoints = std::move(fresh.WayPoints);
  data.WayLines = std::move(fresh.WayLines);
  data.MultiLayerRects = std::move(fresh.MultiLayerRects);
  TakeOutlines(data, fresh);
  return true;
}

// Reads the layout BattleLogicTerrainData::Bytes writes, with 32-bit counts where LoadTempData has
// 16-bit ones. Way points and the multilayer bitmap are not in it and are not assigned; bytes
// behind the last area are ignored.
bool LoadOldMoveData(SceneData& data, std::span<const uint8_t> bytes) {
  auto fail = [](const std::string& why) { return Report("SceneData.LoadOldMoveData", false, why + "; the walk map is unchanged"); };
  engine::BinaryReader r(bytes);
  SceneData fresh;
  fresh.Width = r.ReadInt32();
  fresh.Height = r.ReadInt32();
  const int32_t lineCount = r.ReadInt32();
  if (lineCount > 0 && !r.Has(static_cast<std::size_t>(lineCount), 16)) return fail("collider lines run past the end");
  for (int32_t k = 0; k < lineCount; ++k) {
    const Vector2 p1 = ReadVector(r);
    const Vector2 p2 = ReadVector(r);
    fresh.LineData.Set(k, SceneData::TerrainColliderLine(p1, p2));
  }
  const int32_t areaCount = r.ReadInt32();
  if (!r.ok()) return fail("file ends early");
  if (areaCount > 0 && !r.Has(static_cast<std::size_t>(areaCount), 13)) return fail("areas run past the end");
  // Counts are signed here. A negative one becomes an empty list instead of wrapping to a huge
  // size in the cast.
  std::vector<AreaRead> areas(static_cast<std::size_t>(std::max(areaCount, 0)));
  for (AreaRead& a : areas) {
    a.type = static_cast<AreaType>(r.ReadInt32());
    a.param = r.ReadInt32();
    r.ReadBoolean();  // the jump flag: walk-map areas have none
    const int32_t k = r.ReadInt32();
    if (k > 0 && !r.Has(static_cast<std::size_t>(k), 4)) return fail("an area runs past the end");
    for (int32_t m = 0; m < k; ++m) a.lines.push_back(r.ReadInt32());
  }
  if (!r.ok()) return fail("file ends early");
  std::string error;
  if (!BuildAreas(fresh, areas, error)) return fail(error);
  TakeOutlines(data, fresh);
  return true;
}

bool LoadOldPathData(SceneData& data, std::span<const uint8_t> bytes) {
  auto fail = [](const std::string& why) { return Report("SceneData.LoadOldPathData", false, why + "; the way points are unchanged"); };
  engine::BinaryReader r(bytes);
  const uint16_t pointCount = r.ReadUInt16();
  // Each point takes 10 bytes: a 2-byte id and two 4-byte floats.
  if (!r.Has(pointCount, 10)) return fail("way points run past the end");
  std::vector<Vector2> points;
  std::unordered_map<uint16_t, uint16_t> position;  // file id -> index; a later point takes an id over
  for (uint16_t k = 0; k < pointCount; ++k) {
    const uint16_t id = r.ReadUInt16();
    position[id] = k;
    points.push_back(ReadVector(r));
  }
  const uint16_t linkCount = r.ReadUInt16();
  if (!r.Has(linkCount, 4)) return fail("way links run past the end");
  std::vector<std::pair<uint16_t, uint16_t>> links;
  for (uint16_t k = 0; k < linkCount; ++k) {
    const uint16_t a = r.ReadUInt16();
    const uint16_t b = r.ReadUInt16();
    const auto pa = position.find(a), pb = position.find(b);
    if (pa == position.end() || pb == position.end())
      return fail("link " + std::to_string(k) + " (" + std::to_string(a) + ", " + std::to_string(b) + ") names a missing point");
    // Links are stored by list position instead of file id. Points with ids 7, 9 and 12 sit at 0,
    // 1 and 2, so the link (12, 7) becomes (2, 0).
    links.emplace_back(pa->second, pb->second);
  }
  data.WayPoints = std::move(points);
  data.WayLines = std::move(links);
  // Routes refer to way points by id, and those ids now stand for other points, so the old routes
  // are dropped.
  data.WayPointDatas.Clear();
  return true;
}

}  // namespace SceneDataFiles
