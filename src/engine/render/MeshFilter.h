#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
  MM_OBJECT(MeshFilter, Component)
 public:
  MeshFilter() = default;

  Mesh* sharedMesh() const { return sharedMesh_.get(); }
  void set_sharedMesh(Mesh* m) { sharedMesh_ = m; ownMesh_ = false; }
  // This filter's own copy, made on first access ("<name> Instance").
  Mesh* mesh();
  void set_mesh(Mesh* m) { sharedMesh_ = m; ownMesh_ = m != nullptr; }

 private:
  Ref<Mesh> sharedMesh_;
  bool ownMesh_ = false;
};

}  // namespace engine
