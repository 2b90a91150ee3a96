/*
 * Collects the parts of a walk map in public tables and writes them out as the file's bytes.
 * Tables refer to each other by position: cells and neighbours hold triangle indices, areas hold
 * line indices, and links hold way-point indices. Callers may fill the tables directly or use the
 * helpers, but the derived ones, neighbours and cells, have to be computed after the last triangle
 * is added. Bytes changes nothing and can be called at any stage.
 */
#pragma once

// Builds walk map files byte by byte in the file's layout: the tests' fixtures, the fuzz seeds
// and the sample package's baked field map (walkmap_bake).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/math/Vector2.h"

namespace walkgen {

using engine::Vector2;

// A triangle's id is its index in the writer's table. 0xFFFF marks a neighbour slot without a
// triangle, so that value cannot serve as an id.
struct TriangleRecord {
  std::array<Vector2, 3> v;
  uint8_t type = 0;
  std::array<uint16_t, 3> neighbours = {0xFFFF, 0xFFFF, 0xFFFF};
  std::array<Vector2, 3> normals = {};  // corner normals: the baker's, zero for hand-made meshes
};

// The outline is a list of indices into the writer's lines, not coordinates.
struct AreaRecord {
  uint16_t type = 0;
  uint16_t param = 0;
  std::vector<uint16_t> lines;
};

class WalkMapWriter {
 public:
  int32_t width = 0, height = 0;
  std::vector<TriangleRecord> triangles;
  // Side of a square grid cell in map units. FillCells divides by it, so it must not be zero and
  // has to be set before that call.
  uint8_t cellSize = 5;
  uint16_t cellsX = 0, cellsY = 0;
  // Flat table: cell (x, y) is at x * cellsY + y.
  std::vector<std::vector<uint16_t>> cells;  // x outer, y inner
  std::vector<Vector2> wayPoints;
  std::vector<std::pair<uint16_t, uint16_t>> wayLinks;
  uint16_t layersX = 0, layersY = 0;
  // Each entry packs 16 columns of x at two bits each.
  std::vector<int32_t> layers;  // first index outer
  std::vector<std::array<Vector2, 2>> lines;
  std::vector<AreaRecord> areas;
  std::vector<uint16_t> pairLengths;  // W(W-1)/2 entries

  WalkMapWriter(int32_t w, int32_t h) : width(w), height(h) {}

  // Two triangles (a, b, c) and (a, c, d) over the rectangle; returns the first id.
  uint16_t AddRect(float x0, float y0, float x1, float y1, uint8_t type = 0) {
    const auto id = static_cast<uint16_t>(triangles.size());
    triangles.push_back({{Vector2(x0, y0), Vector2(x1, y0), Vector2(x1, y1)}, type});
    triangles.push_back({{Vector2(x0, y0), Vector2(x1, y1), Vector2(x0, y1)}, type});
    return id;
  }
  uint16_t AddTriangle(Vector2 a, Vector2 b, Vector2 c, uint8_t type = 0) {
    triangles.push_back({{a, b, c}, type});
    return static_cast<uint16_t>(triangles.size() - 1);
  }

  // Neighbours across shared edges, filled into the slots in edge order.
  void LinkNeighbours() {
    // Cleared first, so that a repeated call after adding triangles leaves no old links behind.
    for (auto& t : triangles) t.neighbours = {0xFFFF, 0xFFFF, 0xFFFF};
    for (std::size_t a = 0; a < triangles.size(); ++a) {
      int slot = 0;
      // Slots are filled by rising triangle id, and the search ends once three are taken.
      for (std::size_t b = 0; b < triangles.size() && slot < 3; ++b) {
        // Two common corners make a shared edge: the halves (a, b, c) and (a, c, d) from AddRect
        // share a and c and so become neighbours.
        if (a != b && SharedCorners(triangles[a], triangles[b]) >= 2)
          triangles[a].neighbours[static_cast<std::size_t>(slot++)] = static_cast<uint16_t>(b);
      }
    }
  }

  // Each cell lists, by id, the triangles whose box (grown by the 0.1 corner push) touches it.
  void FillCells() {
    // Rounds up so that a partial cell at the border is kept: width 12 with cells of 5 gives (12 +
    // 4) / 5 = 3 cells, and width 10 gives 2.
    cellsX = static_cast<uint16_t>((width + cellSize - 1) / cellSize);
    cellsY = static_cast<uint16_t>((height + cellSize - 1) / cellSize);
    cells.assign(static_cast<std::size_t>(cellsX) * cellsY, {});
    for (std::size_t id = 0; id < triangles.size(); ++id) {
      float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
      for (const Vector2& p : triangles[id].v) {
        minx = std::min(minx, p.x), miny = std::min(miny, p.y);
        maxx = std::max(maxx, p.x), maxy = std::max(maxy, p.y);
      }
      for (int i = 0; i < cellsX; ++i) {
        for (int j = 0; j < cellsY; ++j) {
          const float cx0 = static_cast<float>(i * cellSize), cy0 = static_cast<float>(j * cellSize);
          // The margin lists a triangle in cells it nearly reaches: a box ending at x = 4.9 gives
          // 5.1, which is not below 5, so the cell starting at 5 gets it too. It is a test of
          // boxes, so a cell may list a triangle that does not cross it.
          if (maxx + 0.2f < cx0 || minx - 0.2f > cx0 + cellSize || maxy + 0.2f < cy0 || miny - 0.2f > cy0 + cellSize)
            continue;
          cells[static_cast<std::size_t>(i) * cellsY + static_cast<std::size_t>(j)].push_back(static_cast<uint16_t>(id));
        }
      }
    }
  }

  uint16_t AddLine(Vector2 a, Vector2 b) {
    lines.push_back({a, b});
    return static_cast<uint16_t>(lines.size() - 1);
  }

  // A closed polygon of new lines, corner to corner, as one area.
  std::size_t AddArea(uint16_t type, uint16_t param, const std::vector<Vector2>& corners) {
    AreaRecord area{type, param, {}};
    for (std::size_t k = 0; k < corners.size(); ++k) area.lines.push_back(AddLine(corners[k], corners[(k + 1) % corners.size()]));
    areas.push_back(area);
    return areas.size() - 1;
  }
  std::size_t AddBoxArea(uint16_t type, uint16_t param, float x0, float y0, float x1, float y1) {
    return AddArea(type, param, {Vector2(x0, y0), Vector2(x1, y0), Vector2(x1, y1), Vector2(x0, y1)});
  }

  // Must come before SetLayer, and clears what was set. mx counts words of 16 columns, not
  // columns: mx = 2 covers x from 0 to 31. my counts single rows.
  void SetLayerBitmap(uint16_t mx, uint16_t my) {
    layersX = mx;
    layersY = my;
    layers.assign(static_cast<std::size_t>(mx) * my, 0);
  }
  void SetLayer(int x, int y, int type) {
    // For x = 18 the word is 18 / 16 = 1 and the shift 2 * 2 = 4, so bits 4 and 5 are cleared and
    // then set. The type must lie between 0 and 3 to stay within its two bits. Unsigned arithmetic
    // keeps column 15 clear of the sign bit.
    int32_t& cell = layers[static_cast<std::size_t>(x / 16) * layersY + static_cast<std::size_t>(y)];
    cell = static_cast<int32_t>((static_cast<uint32_t>(cell) & ~(3u << (2 * (x % 16)))) |
                                (static_cast<uint32_t>(type) << (2 * (x % 16))));
  }

  // Way-point pair lengths in tenths, by the row-by-row rule.
  void SetPairLength(int a, int b, uint16_t tenths) {
    // The index depends on the number of way points, so all of them must be added first; a and b
    // must differ.
    const int w = static_cast<int>(wayPoints.size());
    pairLengths.resize(static_cast<std::size_t>(w * (w - 1) / 2));
    if (a > b) std::swap(a, b);
    // Row a holds the pairs with each later point. With 4 points, (1, 3) is at 1 * (8 - 1 - 1) / 2
    // + (3 - 1 - 1) = 4, after (0,1), (0,2), (0,3) and (1,2).
    pairLengths[static_cast<std::size_t>(a * (2 * w - a - 1) / 2 + (b - a - 1))] = tenths;
  }

  // The order of the writes is the file layout, without padding or tags, so a changed order or
  // width shifts everything after it. Counts are cast to 16 bits, which the tables must not
  // exceed.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    auto raw = [&](const void* p, std::size_t n) {
      const auto* b = static_cast<const uint8_t*>(p);
      out.insert(out.end(), b, b + n);  // the test machines are little-endian, as the file is
    };
    auto i32 = [&](int32_t v) { raw(&v, 4); };
    auto u16 = [&](uint16_t v) { raw(&v, 2); };
    auto u8 = [&](uint8_t v) { raw(&v, 1); };
    auto vec = [&](Vector2 v) {
      raw(&v.x, 4);
      raw(&v.y, 4);
    };
    i32(width);
    i32(height);
    u16(static_cast<uint16_t>(triangles.size()));
    for (const auto& t : triangles) {
      for (const Vector2& p : t.v) vec(p);
      for (const Vector2& n : t.normals) vec(n);
      u8(t.type);
    }
    // The links form their own block after all triangles rather than being part of each record.
    for (const auto& t : triangles)
      for (uint16_t n : t.neighbours) u16(n);
    u8(cellSize);
    u16(cellsX);
    u16(cellsY);
    // Each list's length is one byte, so a cell can hold at most 255 ids. The number of lists is
    // not written: there must be exactly cellsX * cellsY of them.
    for (const auto& c : cells) {
      u8(static_cast<uint8_t>(c.size()));
      for (uint16_t id : c) u16(id);
    }
    u16(static_cast<uint16_t>(wayPoints.size()));
    for (const Vector2& p : wayPoints) vec(p);
    u16(static_cast<uint16_t>(wayLinks.size()));
    for (const auto& [a, b] : wayLinks) {
      u16(a);
      u16(b);
    }
    u16(layersX);
    u16(layersY);
    for (int32_t v : layers) i32(v);
    u16(static_cast<uint16_t>(lines.size()));
    for (const auto& l : lines) {
      vec(l[0]);
      vec(l[1]);
    }
    u16(static_cast<uint16_t>(areas.size()));
    for (const auto& a : areas) {
      u16(a.type);
      u16(a.param);
      u16(static_cast<uint16_t>(a.lines.size()));
      for (uint16_t id : a.lines) u16(id);
    }
    const std::size_t w = wayPoints.size();
    std::vector<uint16_t> pairs = pairLengths;
    // The table has no count in the file, so its size must follow from the way points: 3 points
    // need 3 entries. Missing entries become 0, and the change is made on a copy.
    pairs.resize(w > 1 ? w * (w - 1) / 2 : 0);
    for (uint16_t v : pairs) u16(v);
    return out;
  }

 private:
  // Corners count as equal when closer than 0.1, since the squared distance is compared with 0.01.
  // A triangle's own corners must lie further apart than that, or one corner could be counted
  // twice.
  static int SharedCorners(const TriangleRecord& a, const TriangleRecord& b) {
    int n = 0;
    for (const Vector2& p : a.v)
      for (const Vector2& q : b.v)
        if ((p - q).sqrMagnitude() < 0.01f) ++n;
    return n;
  }
};

}  // namespace walkgen
