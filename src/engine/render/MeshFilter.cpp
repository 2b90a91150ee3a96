#include "engine/render/MeshFilter.h"

namespace engine {

Mesh* MeshFilter::mesh() {
  Mesh* shared = sharedMesh_.get();
  if (ownMesh_ && shared) return shared;
  Mesh* copy = shared ? Object::New<Mesh>(shared) : Object::New<Mesh>();
  copy->set_name(shared ? shared->name() + " Instance" : std::string());
  sharedMesh_ = copy;
  ownMesh_ = true;
  return copy;
}

}  // namespace engine
