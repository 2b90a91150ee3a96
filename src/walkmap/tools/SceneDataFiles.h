#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "walkmap/SceneData.h"

// The map tools' files of a walk map: the walk map file the client reads (SceneData::LoadData),
// the game server's walk map and path files, the temporary file of an unbaked walk map, the
// older collision map and way-point files, and the way-map picture. Little-endian streams
// without header or version; a list is its count and its items.
//
// The writers check the walk map against the fields' limits before writing (counts and ids in
// 16 bits, per-cell and per-route lists in 8 bits) and write through a temporary file, so a
// refused or failed write leaves an earlier file whole. The readers take a whole file and change
// the walk map only when all of it is sound. Every failure is logged and returns false.
namespace SceneDataFiles {

// --- writers ---
// The walk map file. With W >= 2 way points and no pair table, W(W-1)/2 zero lengths are
// written, so the reader finds its table.
bool SaveData(const SceneData& data, const std::string& path);
// The server's walk map: the baked routes (WayPointDatas) in place of the way lines and the pair
// table; a pair without a route is written with no ids.
bool SaveDataServer(const SceneData& data, const std::string& path);
// The server's path file: NavWayPoints and AllPath; an absent route list is written empty.
bool SaveDataServerPath(const SceneData& data, const std::string& path);
// The unbaked walk map: size, way points and lines, multilayer bitmap, collider lines and areas.
bool SaveDataTemp(const SceneData& data, const std::string& path);
// The way-map picture of r x r cells over Width: red where a collider line (other than Jump,
// MultiLayer and Door) blocks a cell, black elsewhere; written as PNG beside path, its
// extension replaced.
bool SaveWayMapTexture(const SceneData& data, const std::string& path, int32_t r);

// The same files as bytes; false with the reason.
bool WalkMapBytes(const SceneData& data, std::vector<uint8_t>& out, std::string& error);
bool ServerWalkMapBytes(const SceneData& data, std::vector<uint8_t>& out, std::string& error);
bool ServerPathBytes(const SceneData& data, std::vector<uint8_t>& out, std::string& error);
bool TempBytes(const SceneData& data, std::vector<uint8_t>& out, std::string& error);
// The picture's cells, (i, j) at i * r + j: true where blocked.
std::vector<bool> WayMapCells(const SceneData& data, int32_t r);

// --- readers ---
// Size, way points, way lines, multilayer bitmap, collider lines and areas; builds the line tree.
bool LoadTempData(SceneData& data, std::span<const uint8_t> bytes);
// A collision map file into size, collider lines and areas; builds the line tree.
bool LoadOldMoveData(SceneData& data, std::span<const uint8_t> bytes);
// An old way-point file into WayPoints and WayLines (file ids mapped to positions); WayPointDatas
// is emptied.
bool LoadOldPathData(SceneData& data, std::span<const uint8_t> bytes);

// The way-map picture's parts, shared with the collision map: the nx x ny cells of size h that
// the segments cross ((i, j) at i * ny + j), and their picture (red blocked, black free) as PNG
// beside path, its extension replaced.
using Segment = std::array<engine::Vector2, 2>;
std::vector<bool> BlockedCells(std::span<const Segment> segments, int32_t nx, int32_t ny, float h);
bool SavePicture(const char* op, const std::string& path, const std::vector<bool>& blocked, int32_t nx, int32_t ny);
// Logs "<op>: <error>" unless ok; returns ok.
bool Report(const char* op, bool ok, const std::string& error);

// The key "a.b" of a route table split into its two way-point ids; false unless it is two
// decimal numbers of at most 65535 joined by '.'.
bool SplitPairKey(const std::string& key, uint16_t& a, uint16_t& b);

}  // namespace SceneDataFiles
