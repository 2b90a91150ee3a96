#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/render/BoundsTransform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace engine {

namespace {
Bounds PointBounds(const Transform* t) {
  Bounds b;
  if (t) b.center = t->position();
  return b;
}
}  // namespace

Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }

void Renderer::set_sharedMaterial(Material* m) {
  if (materials_.empty()) {
    materials_.emplace_back();
    instanced_.push_back(false);
  }
  materials_[0] = m;
  instanced_[0] = false;
}

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> out;
  out.reserve(materials_.size());
  for (const auto& m : materials_) out.push_back(m.get());
  return out;
}

void Renderer::set_sharedMaterials(const std::vector<Material*>& ms) {
  materials_.assign(ms.begin(), ms.end());
  instanced_.assign(ms.size(), false);
}

Material* Renderer::InstanceAt(std::size_t i) {
  Material* shared = materials_[i].get();
  if (!shared) return nullptr;
  if (instanced_[i]) return shared;
  Material* copy = Object::New<Material>(shared);
  copy->set_name(shared->name() + " (Instance)");
  materials_[i] = copy;
  instanced_[i] = true;
  return copy;
}

Material* Renderer::material() {
  if (materials_.empty()) return nullptr;
  return InstanceAt(0);
}

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  out.reserve(materials_.size());
  for (std::size_t i = 0; i < materials_.size(); ++i) out.push_back(InstanceAt(i));
  return out;
}

Bounds Renderer::bounds() const { return PointBounds(transform()); }

Bounds MeshRenderer::bounds() const {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  if (!mesh) return Renderer::bounds();
  return TransformBounds(transform()->localToWorldMatrix(), mesh->bounds());
}

Bounds SkinnedMeshRenderer::bounds() const {
  const Mesh* mesh = sharedMesh.get();
  if (!mesh) return Renderer::bounds();
  const Transform* root = rootBone.get() ? rootBone.get() : transform();
  return TransformBounds(root->localToWorldMatrix(), mesh->bounds());
}

void LineRenderer::set_positionCount(int n) {
  if (n < 0) {
    LogError("LineRenderer.positionCount can not be negative");
    return;
  }
  positions_.resize(static_cast<std::size_t>(n), Vector3(0, 0, 0));
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
  if (index < 0 || index >= positionCount()) {
    LogError("LineRenderer.SetPosition index out of bounds: " + std::to_string(index));
    return;
  }
  positions_[static_cast<std::size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) {
    LogError("LineRenderer.GetPosition index out of bounds: " + std::to_string(index));
    return Vector3(0, 0, 0);
  }
  return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::vector<Vector3> ps) { positions_ = std::move(ps); }

Bounds LineRenderer::bounds() const {
  if (positions_.empty()) return Renderer::bounds();
  Bounds b;
  bool first = true;
  for (const Vector3& local : positions_) {
    Vector3 p = useWorldSpace ? local : transform()->TransformPoint(local);
    if (first) {
      b.center = p;
      first = false;
    } else {
      b.Encapsulate(p);
    }
  }
  return b;
}

}  // namespace engine
