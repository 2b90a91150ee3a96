#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "skills/SkillWarningShapes.h"

namespace engine {
class GameObject;
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace engine
class RoleObject;

// The ground warnings of dangerous skills and buffs: rectangles, rings, rings that follow a role
// and sectors, each a hand-built mesh draped over the walk map, drawn with the caller's material
// and removed in the first frame after its time is up. The scene manager adds it to its object.
class SkillWarningManager : public engine::Behaviour {
  MM_OBJECT(SkillWarningManager, engine::Behaviour)
 public:
  static inline engine::PerEngine<engine::Ref<SkillWarningManager>> Instance;

  // What the run's warnings did, for the run summary.
  struct Activity {
    int64_t ground = 0;     // warnings made on the ground
    int64_t roleRings = 0;  // rings made around roles
    int64_t skipped = 0;    // refused for their sizes
    int64_t shown = 0;      // shown once their material arrived
  };
  static inline engine::PerEngine<Activity> Record;

  // One live warning: its own mesh and scene object "skillwarning", destroyed at its end.
  class MeshBase {
   public:
    // Makes the hidden object and asks for the material, which shows it once it arrives.
    explicit MeshBase(const std::string& matpath);
    ~MeshBase();
    MeshBase(const MeshBase&) = delete;
    MeshBase& operator=(const MeshBase&) = delete;

    engine::Ref<engine::Mesh> mesh;
    engine::Ref<RoleObject> targetRole;
    int32_t UpdateFrameCount = 0;
    float lastPosY = 0;
    engine::Ref<engine::GameObject> gameObject;
    engine::Ref<engine::MeshRenderer> meshRender;
    engine::Ref<engine::MeshFilter> meshFileter;
    float endTime = 0;

    // Puts the built shape into the mesh.
    void SetShape(WarningMeshData shape);
    // On the ground under `pos`, facing `forward`, until `time` seconds from now; then draped.
    void SetMesh(engine::Vector2 pos, engine::Vector2 forward, float time);
    // A time that is no number ends the warning in the next frame.
    // On role `ro`, turning with it, until `time` seconds from now; draped by the height checks.
    void SetRoleMesh(RoleObject* ro, float time);
    // Lays every vertex on the ground under it, at most 3 above or below the object.
    void SetMeshVertex();
    void UpdateRoleMesh();
    // True once the warning is over.
    bool Update();
    void Destory();
  };

  std::vector<std::unique_ptr<MeshBase>> meshList;

  void ShowRect(engine::Vector2 pos, engine::Vector2 forward, float width, float height, const std::string& mat,
                float time);
  void ShowRing(engine::Vector2 pos, float radius, float empty, const std::string& mat, float time);
  void ShowRoleRing(RoleObject* ro, float radius, float empty, const std::string& mat, float time);
  // Hollow inside `empty` when it exceeds 0.1, else solid from the apex.
  void ShowSector(engine::Vector2 pos, engine::Vector2 forward, float radius, float empty, float angle,
                  const std::string& mat, float time);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // The new warning, or null (logged once) when its sizes make no shape.
  MeshBase* Add(const std::string& mat, const std::string& fault, WarningMeshData shape, const char* what,
               int64_t& made);
  bool reportedSkip_ = false;
};
