#pragma once

// The map makers' bake in their calling order: outline text -> walk map (areas, lines, line
// tree, way points) -> nav mesh -> copy into the walk map -> way-point pair table -> walk map
// file (SceneDataFiles::WalkMapBytes). walkmap_bake runs it; the tests bake their outlines
// through it too. ToWriter gives the same walk map as a byte-by-byte writer, as the tests' and
// fuzz seeds' hand-made maps are built.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/walkmap_gen/WalkMapWriter.h"
#include "walkmap/SceneData.h"
#include "walkmap/tools/OutlineText.h"
#include "walkmap/tools/SceneDataFiles.h"
#include "walkmap/tools/TerrainNavMesh.h"

namespace walkbake {

// The file writer's view of a baked walk map: triangles with normals and links, the cell grid,
// way points and links, the multilayer bitmap, the collider lines and areas, the pair table.
// False, with the reason, when the walk map exceeds what the file's fields hold.
inline bool ToWriter(const SceneData& data, walkgen::WalkMapWriter& w, std::string& error) {
  w = walkgen::WalkMapWriter(data.Width, data.Height);
  if (data.Triangles.size() >= SceneData::NoTriangle) {
    error = std::to_string(data.Triangles.size()) + " triangles, more than a walk map holds";
    return false;
  }
  for (const SceneData::Triangle& t : data.Triangles) {
    walkgen::TriangleRecord& r = w.triangles.emplace_back();
    for (int k = 0; k < 3; ++k) {
      r.v[static_cast<std::size_t>(k)] = t.Vertex[k];
      r.normals[static_cast<std::size_t>(k)] = t.Normal[k];
      r.neighbours[static_cast<std::size_t>(k)] = t.LinkTriangle[k];
    }
    r.type = static_cast<uint8_t>(t.AreaType);
  }
  const SceneData::CellGrid& grid = data.TriangleRects;
  if (grid.SizeX > 0xFFFF || grid.SizeY > 0xFFFF) {
    error = "a cell grid of " + std::to_string(grid.SizeX) + " x " + std::to_string(grid.SizeY) + " cells is too large";
    return false;
  }
  w.cellSize = static_cast<uint8_t>(data.TriangleRectWidth);
  w.cellsX = static_cast<uint16_t>(grid.SizeX);
  w.cellsY = static_cast<uint16_t>(grid.SizeY);
  w.cells.clear();
  for (int32_t i = 0; i < grid.SizeX; ++i) {
    for (int32_t j = 0; j < grid.SizeY; ++j) {
      const auto cell = grid.Cell(i, j);
      if (cell.size() > 0xFF) {
        error = "cell (" + std::to_string(i) + ", " + std::to_string(j) + ") lists " + std::to_string(cell.size()) +
                " triangles, more than 255";
        return false;
      }
      w.cells.emplace_back(cell.begin(), cell.end());
    }
  }
  w.wayPoints = data.WayPoints;
  w.wayLinks = data.WayLines;
  const std::size_t ways = data.WayPoints.size();
  w.pairLengths = data.WayPointPathLength;
  if (w.pairLengths.empty()) w.pairLengths.assign(ways * (ways > 0 ? ways - 1 : 0) / 2, 0);
  const auto& bits = data.MultiLayerRects;
  w.layersX = static_cast<uint16_t>(bits.SizeX);
  w.layersY = static_cast<uint16_t>(bits.SizeY);
  w.layers = bits.Data;
  if (bits.SizeX > 0xFFFF || bits.SizeY > 0xFFFF || data.LineData.Count() > 0xFFFF || data.MoveAreaData.size() > 0xFFFF) {
    error = "the multilayer bitmap, the lines or the areas exceed what a walk map holds (65535)";
    return false;
  }
  // Lines go out in the table's order; areas name them by their position there.
  std::unordered_map<int32_t, uint16_t> position;
  for (const auto& [id, line] : data.LineData) {
    position[id] = static_cast<uint16_t>(w.lines.size());
    w.lines.push_back({line.vertex[0], line.vertex[1]});
  }
  for (const SceneData::TerrainColliderArea& a : data.MoveAreaData) {
    walkgen::AreaRecord& r = w.areas.emplace_back();
    r.type = static_cast<uint16_t>(a.AreaType);
    r.param = static_cast<uint16_t>(a.AreaParam);
    for (int32_t id : a.Lines) r.lines.push_back(position.at(id));
  }
  return true;
}

// Bakes an outline text into walk map file bytes; false with the reason. The triangulation's
// own errors (crossing outlines) go to the log and leave holes, as in the makers' tools.
inline bool Bake(std::string_view outline, std::vector<uint8_t>& bytes, std::string& error, SceneData* baked = nullptr) {
  SceneData data;
  if (!OutlineText::Read(outline, data, error)) return false;
  TerrainNavMesh baker;
  if (!baker.CreateNavMesh(data)) {
    error = "the outlines cannot be baked (see the log)";
    return false;
  }
  baker.CopyData(data);
  baker.CreatePath(data);
  baker.WaitPath();
  if (!SceneDataFiles::WalkMapBytes(data, bytes, error)) return false;
  if (baked) *baked = std::move(data);
  return true;
}

}  // namespace walkbake
