#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

class Material;
class Mesh;
class RendererList;

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

// What draws an object, as data. `material` gives this renderer its own copy of the shared
// material on first access, named "<name> (Instance)".
class Renderer : public Component {
  MM_OBJECT(Renderer, Component)
 public:
  ~Renderer() override;
  bool enabled() const { return enabled_; }
  void set_enabled(bool on) { enabled_ = on; }

  Material* sharedMaterial() const;
  void set_sharedMaterial(Material* m);
  std::vector<Material*> sharedMaterials() const;
  void set_sharedMaterials(const std::vector<Material*>& ms);
  Material* material();
  void set_material(Material* m) { set_sharedMaterial(m); }
  std::vector<Material*> materials();
  void set_materials(const std::vector<Material*>& ms) { set_sharedMaterials(ms); }
  // The material slots, and slot i's own instance (made on first access): `materials` without
  // building a list, for per-frame passes.
  std::size_t materialCount() const { return materials_.size(); }
  Material* materialAt(std::size_t i) { return i < materials_.size() ? InstanceAt(i) : nullptr; }

  // Set by the render step from the cameras that draw this renderer.
  bool isVisible() const { return isVisible_; }
  void SetVisible(bool v) { isVisible_ = v; }
  // World box; the object's position with no size when there is nothing to measure.
  virtual Bounds bounds() const;

  int lightmapIndex = -1;
  Vector4 lightmapScaleOffset{1, 1, 0, 0};
  bool receiveShadows = true;
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  int sortingOrder = 0;
  std::string sortingLayerName = "Default";
  bool isPartOfStaticBatch = false;

 protected:
  // Joins the running engine's RendererList; the destructor leaves it.
  Renderer();
  // Instance on first access; the shared one is replaced in the slot.
  Material* InstanceAt(std::size_t i);

  bool enabled_ = true;
  bool isVisible_ = false;
  std::vector<Ref<Material>> materials_;
  std::vector<bool> instanced_;

 private:
  friend class RendererList;
  RendererList* list_ = nullptr;
  int32_t listIndex_ = -1;
};

class MeshFilter;

class MeshRenderer : public Renderer {
  MM_OBJECT(MeshRenderer, Renderer)
 public:
  MeshRenderer() = default;
  Bounds bounds() const override;
  // The object's mesh filter (GetComponent<MeshFilter>), kept between frames while it lives.
  MeshFilter* filter() const;

 private:
  // The world bounds last made and what they were made from: the mesh, its bounds and the
  // transform's version (bumped by every move of it or of a parent). The render step asks for
  // each renderer's bounds once per camera pass.
  struct WorldBounds {
    Ref<Mesh> mesh;
    Bounds local, world;
    uint32_t transformVersion = 0;
    bool made = false;
  };
  mutable Ref<MeshFilter> filter_;
  mutable WorldBounds worldBounds_;
};

class Transform;

class SkinnedMeshRenderer : public Renderer {
  MM_OBJECT(SkinnedMeshRenderer, Renderer)
 public:
  SkinnedMeshRenderer() = default;
  Bounds bounds() const override;

  Ref<Mesh> sharedMesh;
  std::vector<Ref<Transform>> bones;
  Ref<Transform> rootBone;
  bool updateWhenOffscreen = false;
};

enum class ParticleSystemRenderMode { Billboard = 0, Stretch = 1, HorizontalBillboard = 2, VerticalBillboard = 3, Mesh = 4 };

class ParticleSystemRenderer : public Renderer {
  MM_OBJECT(ParticleSystemRenderer, Renderer)
 public:
  ParticleSystemRenderer() = default;

  ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Billboard;
  Ref<Mesh> mesh;
  float lengthScale = 2, velocityScale = 0, maxParticleSize = 0.5f;
};

class LineRenderer : public Renderer {
  MM_OBJECT(LineRenderer, Renderer)
 public:
  LineRenderer() = default;
  Bounds bounds() const override;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  void set_positionCount(int n);
  // Out-of-range indices are reported and ignored.
  void SetPosition(int index, const Vector3& p);
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& ps);
  const std::vector<Vector3>& positions() const { return positions_; }

  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 1, endWidth = 1, widthMultiplier = 1;
  Color startColor = Color::white(), endColor = Color::white();

 private:
  std::vector<Vector3> positions_;
};

class TrailRenderer : public Renderer {
  MM_OBJECT(TrailRenderer, Renderer)
 public:
  TrailRenderer() = default;

  void Clear() { ++clearCount_; }
  int clearCount() const { return clearCount_; }

  float time = 5;
  float startWidth = 1, endWidth = 1, widthMultiplier = 1;
  float minVertexDistance = 0.1f;
  bool autodestruct = false;
  bool emitting = true;
  Color startColor = Color::white(), endColor = Color::white();

 private:
  int clearCount_ = 0;
};

}  // namespace engine
