/*
 * Holds the material slots, world bounds and line points of renderers, and declares their members
 * for reflection. A renderer joins a RendererList when constructed and leaves it when destroyed.
 * Each material slot is a pair of entries, one in `materials_` and one in `instanced_`, so the two
 * vectors must change length together. Reading through the shared accessors leaves a slot alone,
 * while reading through `material` or `materials` swaps in a private copy first. Bounds come from
 * a mesh or from line points, and fall back to the object's position when there are none.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/log/Log.h"
#include "engine/render/BoundsTransform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RendererList.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderTypes.h"

namespace engine {

namespace {
// A box centred on the transform's position, its extents left as Bounds makes them. With a null
// transform the centre stays at its default too.
Bounds PointBounds(const Transform* t) {
  Bounds b;
  if (t) b.center = t->position();
  return b;
}
}  // namespace

// This runs before any derived part exists, so a virtual call made while joining would reach
// Renderer's own version and not an override.
Renderer::Renderer() { RendererList::Join(this); }

// `list_` is null for a renderer that is in no list, hence the check.
Renderer::~Renderer() {
  if (list_) list_->Remove(this);
}

Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }

// Replaces slot 0 only, making it if there are no slots; slots 1 and up keep their materials and
// instance flags.
void Renderer::set_sharedMaterial(Material* m) {
  if (materials_.empty()) {
    materials_.emplace_back();
    instanced_.push_back(false);
  }
  materials_[0] = m;
  // The new material counts as shared, so the next `material()` copies it even if it was itself an
  // instance.
  instanced_[0] = false;
}

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> out;
  out.reserve(materials_.size());
  for (const auto& m : materials_) out.push_back(m.get());
  return out;
}

// Replaces all the slots: three materials give three slots, none instanced, and an empty list
// leaves no slots.
void Renderer::set_sharedMaterials(const std::vector<Material*>& ms) {
  materials_.assign(ms.begin(), ms.end());
  instanced_.assign(ms.size(), false);
}

// The caller must pass an index below `materials_.size()`. An empty slot gives null and stays
// uninstanced, so a material set there later is still copied. Two slots sharing one material get a
// copy each.
Material* Renderer::InstanceAt(std::size_t i) {
  Material* shared = materials_[i].get();
  if (!shared) return nullptr;
  if (instanced_[i]) return shared;
  Material* copy = Object::New<Material>(shared);
  copy->set_name(shared->name() + " (Instance)");
  // From here on `sharedMaterial()` also returns the copy for slot 0, and the flag stops a second
  // copy being made.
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

MeshFilter* MeshRenderer::filter() const {
  // A filter is never moved to another object, and one added later comes after a live one.
  if (MeshFilter* kept = filter_.get(); kept && !kept->destroyMarked()) return kept;
  MeshFilter* found = GetComponent<MeshFilter>();
  filter_ = found;
  return found;
}

namespace {

// Exact float comparison: any change to the mesh's box, however small, counts as different.
bool SameBounds(const Bounds& a, const Bounds& b) {
  return a.center.x == b.center.x && a.center.y == b.center.y && a.center.z == b.center.z &&
         a.extents.x == b.extents.x && a.extents.y == b.extents.y && a.extents.z == b.extents.z;
}

}  // namespace

// Reuses the last world box while the mesh, its local box and the transform's version all match.
// Comparing the local box catches a mesh whose bounds were changed in place, which neither the
// pointer nor the version would show.
Bounds MeshRenderer::bounds() const {
  const MeshFilter* filter = this->filter();
  Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  if (!mesh) return Renderer::bounds();
  const Transform* t = transform();
  WorldBounds& w = worldBounds_;
  if (w.made && w.transformVersion == t->version() && w.mesh == mesh && SameBounds(w.local, mesh->bounds()))
    return w.world;
  // The values follow the member order of WorldBounds: mesh, local, world, transformVersion, made.
  w = {mesh, mesh->bounds(), TransformBounds(t->localToWorldMatrix(), mesh->bounds()), t->version(), true};
  return w.world;
}

// The mesh's box is placed by the root bone when there is one, else by the renderer's own
// transform. It is worked out afresh on each call.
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
  // Going from 2 points to 4 keeps the first two and adds two at the origin; going back to 1 drops
  // the rest.
  positions_.resize(static_cast<std::size_t>(n), Vector3(0, 0, 0));
}

void LineRenderer::SetPosition(int index, const Vector3& p) {
  // Negative indices are refused before the cast to size_t, which would turn -1 into a huge index.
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

// Assigning keeps the held points' storage, so a line redrawn each frame with as many points allocates nothing.
void LineRenderer::SetPositions(const std::vector<Vector3>& ps) { positions_.assign(ps.begin(), ps.end()); }

Bounds LineRenderer::bounds() const {
  if (positions_.empty()) return Renderer::bounds();
  Bounds b;
  bool first = true;
  for (const Vector3& local : positions_) {
    Vector3 p = useWorldSpace ? local : transform()->TransformPoint(local);
    // The first point sets the centre rather than being encapsulated, otherwise the box would also
    // stretch to the default centre.
    if (first) {
      b.center = p;
      first = false;
    } else {
      b.Encapsulate(p);
    }
  }
  return b;
}

void ReflectRenderers() {
  constexpr uint32_t kSer = Serialized | LuaRead | LuaWrite;
  Reflect<Renderer>()
      .Prop("enabled", &Renderer::enabled, &Renderer::set_enabled, kSer)
      .Prop("sharedMaterial", &Renderer::sharedMaterial, &Renderer::set_sharedMaterial)
      .Prop("sharedMaterials", &Renderer::sharedMaterials, &Renderer::set_sharedMaterials, kSer)
      .Prop("material", &Renderer::material, &Renderer::set_material)
      .Prop("materials", &Renderer::materials, &Renderer::set_materials)
      .Prop("isVisible", &Renderer::isVisible)
      .Prop("bounds", &Renderer::bounds)
      .Field("lightmapIndex", &Renderer::lightmapIndex)
      .Field("lightmapScaleOffset", &Renderer::lightmapScaleOffset)
      .Field("receiveShadows", &Renderer::receiveShadows)
      .Field("shadowCastingMode", &Renderer::shadowCastingMode)
      .Field("sortingOrder", &Renderer::sortingOrder)
      .Field("sortingLayerName", &Renderer::sortingLayerName)
      .Field("isPartOfStaticBatch", &Renderer::isPartOfStaticBatch, LuaRead);
  Reflect<MeshRenderer>();
  // Declares only what this class adds; the members common to renderers are on Renderer above.
  Reflect<SkinnedMeshRenderer>()
      .Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
      .Field("bones", &SkinnedMeshRenderer::bones)
      .Field("rootBone", &SkinnedMeshRenderer::rootBone)
      .Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen);
  Reflect<ParticleSystemRenderer>()
      .Field("renderMode", &ParticleSystemRenderer::renderMode)
      .Field("mesh", &ParticleSystemRenderer::mesh)
      .Field("lengthScale", &ParticleSystemRenderer::lengthScale)
      .Field("velocityScale", &ParticleSystemRenderer::velocityScale)
      .Field("maxParticleSize", &ParticleSystemRenderer::maxParticleSize);
  Reflect<LineRenderer>()
      .Prop("positionCount", &LineRenderer::positionCount, &LineRenderer::set_positionCount)
      .Prop("positions", &LineRenderer::positions, &LineRenderer::SetPositions, Serialized)
      .Method("SetPosition", &LineRenderer::SetPosition)
      .Method("GetPosition", &LineRenderer::GetPosition)
      .Method("SetPositions", &LineRenderer::SetPositions)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("loop", &LineRenderer::loop)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("widthMultiplier", &LineRenderer::widthMultiplier)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor);
  Reflect<TrailRenderer>()
      .Method("Clear", &TrailRenderer::Clear)
      .Field("time", &TrailRenderer::time)
      .Field("startWidth", &TrailRenderer::startWidth)
      .Field("endWidth", &TrailRenderer::endWidth)
      .Field("widthMultiplier", &TrailRenderer::widthMultiplier)
      .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
      .Field("autodestruct", &TrailRenderer::autodestruct)
      .Field("emitting", &TrailRenderer::emitting)
      .Field("startColor", &TrailRenderer::startColor)
      .Field("endColor", &TrailRenderer::endColor);
}

}  // namespace engine
