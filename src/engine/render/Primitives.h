#pragma once

#include "engine/core/GameObject.h"

namespace engine {

class Mesh;

// The built-in mesh of a primitive: a unit cube, a sphere of radius 0.5, a capsule and a cylinder
// 2 high with radius 0.5, a 10 x 10 plane facing up and a 1 x 1 quad facing -z.
Mesh* BuildPrimitiveMesh(PrimitiveType type);
// A primitive's mesh filter and mesh renderer with the default material.
void AddPrimitiveRenderParts(GameObject& go, PrimitiveType type);

}  // namespace engine
