/*
 * Turns the mesh components of scene objects into plain records for outline tracing. OwnMesh and
 * AllMeshes differ only in which filters they pick; both pass each one to SourceOf, which reads
 * the mesh, the transform and the walk map.
 */
#include "tools/editors/SceneMeshes.h"

#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "walkmap/BattleMapSupport.h"

namespace editors {
namespace {

MeshSource SourceOf(const engine::MeshFilter& filter, BattleMapSupport& map) {
  MeshSource source;
  // A filter without a mesh still yields a source: it has a matrix and a ground height but no
  // geometry copied in.
  if (const engine::Mesh* mesh = filter.sharedMesh()) {
    source.vertices = mesh->vertices();
    source.triangles = mesh->triangles();
  }
  const engine::Transform* t = filter.transform();
  source.localToWorld = t->localToWorldMatrix();
  source.groundHeight = map.GetHeight(t->position()).y;
  return source;
}

}  // namespace

std::optional<MeshSource> OwnMesh(engine::GameObject* go, BattleMapSupport& map) {
  if (!go) return std::nullopt;
  const auto* filter = go->GetComponent<engine::MeshFilter>();
  if (!filter) return std::nullopt;
  return SourceOf(*filter, map);
}

MeshObject AllMeshes(engine::GameObject& go, BattleMapSupport& map) {
  MeshObject object;
  for (const engine::MeshFilter* filter : go.GetComponentsInChildren<engine::MeshFilter>(true))
    object.meshes.push_back(SourceOf(*filter, map));
  return object;
}

}  // namespace editors
