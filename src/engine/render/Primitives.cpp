/*
 * Generates the vertex, normal, texture-coordinate and index lists of the built-in shapes and
 * packs them into a Mesh. Each shape function appends to one Builder; BuildPrimitiveMesh picks the
 * shape, then moves the finished lists into a new mesh. Sphere, capsule and the cylinder's side
 * share one surface of revolution. AddPrimitiveRenderParts builds nothing itself: it takes mesh
 * and material from the render state.
 */
#include "engine/render/Primitives.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderState.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// v, n and uv grow together through Add, so an index it returns is good for all three; t holds
// three such indices per triangle.
struct Builder {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> t;
  int Add(Vector3 p, Vector3 normal, Vector2 tex) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(tex);
    return static_cast<int>(v.size()) - 1;
  }
  void Quad(int a, int b, int c, int d) { t.insert(t.end(), {a, b, c, a, c, d}); }
};

void Cube(Builder& b) {
  const Vector3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
  for (const Vector3& nrm : normals) {
    // y can not serve as up for the top and bottom faces: it is parallel to their normal, and the
    // cross product would be zero.
    Vector3 up = Mathf::Abs(nrm.y) > 0.5f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    Vector3 right = Vector3::Cross(up, nrm);
    Vector3 c = nrm * 0.5f;
    int i0 = b.Add(c - right * 0.5f - up * 0.5f, nrm, {0, 0});
    int i1 = b.Add(c - right * 0.5f + up * 0.5f, nrm, {0, 1});
    int i2 = b.Add(c + right * 0.5f + up * 0.5f, nrm, {1, 1});
    int i3 = b.Add(c + right * 0.5f - up * 0.5f, nrm, {1, 0});
    b.Quad(i0, i1, i2, i3);
  }
}

// A surface of revolution around y: rings from bottom to top, each (radius, y).
void Revolve(Builder& b, const std::vector<std::pair<float, float>>& rings, int segments) {
  int base = static_cast<int>(b.v.size());
  for (std::size_t r = 0; r < rings.size(); ++r) {
    // s runs up to segments inclusive: a ring's last vertex repeats the first one's position with
    // u = 1 instead of 0, so the texture does not run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * Mathf::PI * s / segments;
      Vector3 p(std::cos(a) * rings[r].first, rings[r].second, std::sin(a) * rings[r].first);
      b.Add(p, Vector3(p.x, 0, p.z).normalized(), {static_cast<float>(s) / segments,
                                                  static_cast<float>(r) / (rings.size() - 1)});
    }
  }
  for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
    for (int s = 0; s < segments; ++s) {
      // With 20 segments a ring takes 21 vertices, so r = 0, s = 3 joins 3, 24, 25 and 4.
      int i0 = base + static_cast<int>(r) * (segments + 1) + s;
      int i1 = i0 + segments + 1;
      b.Quad(i0, i1, i1 + 1, i0 + 1);
    }
  }
}

void Sphere(Builder& b, float radius, float yLow, float yHigh, int rings, int segments) {
  // Hemispheres of a capsule are stretched apart by (yLow, yHigh).
  std::vector<std::pair<float, float>> ring;
  for (int r = 0; r <= rings; ++r) {
    float phi = Mathf::PI * r / rings - Mathf::PI / 2;
    float c = std::cos(phi) * radius, s = std::sin(phi) * radius;
    // Ring 8 of 16 is the equator. A sphere (yLow == yHigh) takes it once, making 17 rings; a
    // capsule takes it twice, at y = -0.5 and 0.5, and the band between the two is its straight
    // side.
    if (r * 2 <= rings) ring.emplace_back(c, s + yLow);
    if (r * 2 >= rings && (r * 2 != rings || yHigh != yLow)) ring.emplace_back(c, s + yHigh);
  }
  Revolve(b, ring, segments);
}

void Cylinder(Builder& b) {
  Revolve(b, {{0.5f, -1}, {0.5f, 1}}, 20);
  for (float y : {-1.0f, 1.0f}) {
    Vector3 nrm(0, y, 0);
    int centre = b.Add({0, y, 0}, nrm, {0.5f, 0.5f});
    int first = static_cast<int>(b.v.size());
    for (int s = 0; s <= 20; ++s) {
      float a = 2 * Mathf::PI * s / 20;
      b.Add({std::cos(a) * 0.5f, y, std::sin(a) * 0.5f}, nrm, {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
    }
    for (int s = 0; s < 20; ++s) {
      // Angles grow from +x towards +z, so the two caps need opposite index orders to face away
      // from each other.
      if (y > 0) b.t.insert(b.t.end(), {centre, first + s + 1, first + s});
      else b.t.insert(b.t.end(), {centre, first + s, first + s + 1});
    }
  }
}

void Plane(Builder& b, int cells, float size) {
  // u and v fall as x and z grow: the corner at (-5, 0, -5) has uv (1, 1).
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      b.Add({size * (static_cast<float>(x) / cells - 0.5f), 0, size * (static_cast<float>(z) / cells - 0.5f)}, {0, 1, 0},
            {1 - static_cast<float>(x) / cells, 1 - static_cast<float>(z) / cells});
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      int i0 = z * (cells + 1) + x;
      b.Quad(i0, i0 + cells + 1, i0 + cells + 2, i0 + 1);
    }
  }
}

}  // namespace

Mesh* BuildPrimitiveMesh(PrimitiveType type) {
  // Indexed by the enum's value, so the order here has to follow PrimitiveType.
  static const char* const kNames[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
  Builder b;
  switch (type) {
    case PrimitiveType::Sphere: Sphere(b, 0.5f, 0, 0, 16, 24); break;
    case PrimitiveType::Capsule: Sphere(b, 0.5f, -0.5f, 0.5f, 16, 24); break;
    case PrimitiveType::Cylinder: Cylinder(b); break;
    case PrimitiveType::Cube: Cube(b); break;
    case PrimitiveType::Plane: Plane(b, 10, 10); break;
    case PrimitiveType::Quad:
      // C++ leaves the order of evaluating arguments open, so the corners may be stored in any
      // order; the returned indices still join them correctly.
      b.Quad(b.Add({-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0}), b.Add({-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1}),
             b.Add({0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1}), b.Add({0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0}));
      break;
  }
  Mesh* m = Object::New<Mesh>(kNames[static_cast<int>(type)]);
  m->set_vertices(std::move(b.v));
  m->set_normals(std::move(b.n));
  m->set_uv(std::move(b.uv));
  m->set_triangles(std::move(b.t));
  m->isBuiltin = true;
  return m;
}

void AddPrimitiveRenderParts(GameObject& go, PrimitiveType type) {
  RenderState& state = RenderState::Get();
  go.AddComponent<MeshFilter>()->set_sharedMesh(state.PrimitiveMesh(type));
  go.AddComponent<MeshRenderer>()->set_sharedMaterial(state.DefaultMaterial());
}

}  // namespace engine
