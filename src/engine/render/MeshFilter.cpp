/*
 * Gives a mesh filter its private mesh on demand and registers both mesh properties for
 * reflection.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/Reflect.h"
#include "engine/render/RenderTypes.h"

namespace engine {

Mesh* MeshFilter::mesh() {
  Mesh* shared = sharedMesh_.get();
  // set_sharedMesh clears ownMesh_, so the next call copies again; a null reference gets a new
  // empty mesh.
  if (ownMesh_ && shared) return shared;
  Mesh* copy = shared ? Object::New<Mesh>(shared) : Object::New<Mesh>();
  copy->set_name(shared ? shared->name() + " Instance" : std::string());
  sharedMesh_ = copy;
  ownMesh_ = true;
  return copy;
}

void ReflectMeshFilter() {
  constexpr uint32_t kSer = Serialized | LuaRead | LuaWrite;
  Reflect<MeshFilter>()
      .Prop("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::set_sharedMesh, kSer)
      .Prop("mesh", &MeshFilter::mesh, &MeshFilter::set_mesh);
}

}  // namespace engine
