#pragma once

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"

// What the editors' scene tests stand on: flat ground with a mesh collider and a main camera
// above it.
namespace edittest {

constexpr int kTerrainLayer = 8;

// Ground at height 0 over [0, size] x [0, size] on the terrain layer, facing up.
inline engine::GameObject* MakeFlatGround(float size = 40) {
  engine::GameObject* ground = engine::GameObject::Create("Ground");
  ground->set_layer(kTerrainLayer);
  auto* mesh = engine::Object::New<engine::Mesh>("ground");
  mesh->set_vertices({{0, 0, 0}, {size, 0, 0}, {size, 0, size}, {0, 0, size}});
  mesh->set_triangles({0, 3, 2, 0, 2, 1});
  ground->AddComponent<engine::MeshCollider>()->sharedMesh = mesh;
  return ground;
}

inline engine::Camera* MakeMainCamera(engine::Vector3 position) {
  engine::GameObject* cam = engine::GameObject::Create("Main Camera");
  cam->set_tag("MainCamera");
  cam->transform()->set_position(position);
  return cam->AddComponent<engine::Camera>();
}

}  // namespace edittest
