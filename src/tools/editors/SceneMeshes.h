#pragma once

#include <optional>

#include "engine/core/GameObject.h"
#include "tools/editors/MeshOutline.h"

class BattleMapSupport;

// The meshes of scene objects as the outline tracer takes them: each mesh component's local
// vertices and triangles, its object's local-to-world matrix and the ground height under the
// object's origin.
namespace editors {

// The mesh the object itself carries; nothing for a null object or one without a mesh component.
std::optional<MeshSource> OwnMesh(engine::GameObject* go, BattleMapSupport& map);

// Every mesh of the object and of its descendants, inactive ones included: the object's own
// first, then its descendants' in the order the hierarchy lists them.
MeshObject AllMeshes(engine::GameObject& go, BattleMapSupport& map);

}  // namespace editors
