#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "walkmap/SceneData.h"

// Collider outlines traced around scene meshes: the samples of a mesh that lie just above the
// ground are projected onto the ground plane (x = world x, y = world z), a clockwise outline is
// traced around them on a coarse grid and thinned, and the polygon becomes a new walk-map area.
namespace editors {

// One mesh as the editor gathers it from a scene object: local-space vertices, triangle indices,
// the object's local-to-world matrix and the ground height under the object's origin.
struct MeshSource {
  std::vector<engine::Vector3> vertices;
  std::vector<int32_t> triangles;
  engine::Matrix4x4 localToWorld = engine::Matrix4x4::identity();
  float groundHeight = 0;
};

// The meshes of one scene object (its own first, then its descendants').
struct MeshObject {
  std::vector<MeshSource> meshes;
};

// Appends to `out` the world-space samples of `mesh` (every vertex, then twelve points on the
// edges of each triangle) whose height above the ground reference lies in (-0.15, 2.0).
void AppendRetainedSamples(const MeshSource& mesh, std::vector<engine::Vector3>& out);

// Traces the clockwise ground-plane outline around `pos`. Points whose bounding box has no area
// give their distinct ground-plane points in input order.
std::vector<engine::Vector2> GetBound(std::span<const engine::Vector3> pos);

// Removes the concave vertices of a clockwise outline, in place.
void DeleteWrongPoint(std::vector<engine::Vector2>& list);

// Removes the vertices where the outline turns by less than 20 degrees, in place.
void DeletePoint(std::vector<engine::Vector2>& list);

// One area per object that carries a mesh itself (objects without one are skipped), thinned by
// DeleteWrongPoint once and DeletePoint four times, appended to `data.MoveAreaData`.
void CreateEveryMeshMoveData(std::span<const MeshSource* const> objectMeshes, SceneData& data);

// One area around the samples of every mesh of every object, thinned by DeleteWrongPoint once.
// An area is appended even when no sample was retained.
void CreateMeshMoveData(std::span<const MeshObject> objects, SceneData& data);

}  // namespace editors
