/*
 * Builds, places, drapes and expires ground warnings. A Show call has WarningShapes build the
 * geometry, Add turns that into a listed MeshBase or refuses it, and the Show call then places the
 * result on the ground or on a role. The shape must be in the mesh before placing, because draping
 * rewrites the vertices already there. The material arrives through a callback, separately from
 * the placing. Update then asks each listed warning once per call whether it is over and drops
 * those that are.
 */
#include "skills/SkillWarningManager.h"

#include <algorithm>
#include <cmath>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/sys/Random.h"
#include "resource/ResourceManager.h"
#include "roles/RoleObject.h"
#include "walkmap/BattleMapSupport.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// The ground point under the world position `p`; the point itself where there is no walk map.
Vector3 Ground(Vector3 p) {
  if (const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance()) return map->GetHeight(p);
  return p;
}

// The highest ground at (x, z): a warning follows slopes above its object as well as below.
float GroundHeight(Vector3 p) {
  if (const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance())
    return map->GetHeight(Vector2(p.x, p.z)).y;
  return p.y;
}

constexpr float kLift = 0.1f;         // the object above the ground
constexpr float kVertexLift = 0.2f;   // each vertex above the ground under it
constexpr float kMaxDrape = 3;        // the most a vertex follows the ground up or down
constexpr float kHeightStep = 1e-4f;  // a role ring re-drapes once its role moved more than this

}  // namespace

// ---- one warning ----

SkillWarningManager::MeshBase::MeshBase(const std::string& matpath) {
  engine::Mesh* m = engine::Object::New<engine::Mesh>();
  mesh = m;
  engine::GameObject* go = engine::GameObject::Create("skillwarning");
  gameObject = go;
  go->set_layer(ConstDefine::Layer::Effect);
  engine::MeshRenderer* renderer = go->AddComponent<engine::MeshRenderer>();
  meshRender = renderer;
  engine::MeshFilter* filter = go->AddComponent<engine::MeshFilter>();
  meshFileter = filter;
  filter->set_sharedMesh(m);
  // Hidden before the load is requested, so the object is not drawn without its material.
  go->SetActive(false);
  ResourceManager* resources = ResourceManager::Instance.get();
  // Without a resource manager the warning stays hidden, yet it is still listed and expires by its
  // time.
  if (!resources) return;
  // The callback holds references to the engine objects instead of `this`: the warning may be
  // deleted before the material arrives, and the null checks then end the callback.
  engine::Ref<engine::GameObject> object = go;
  engine::Ref<engine::MeshRenderer> drawer = renderer;
  resources->Load(matpath, true, engine::Variant(), AsyncLoadCallBack([object, drawer](engine::Variant, engine::Object* asset) {
                    auto* material = dynamic_cast<engine::Material*>(asset);
                    engine::GameObject* shown = object.get();
                    engine::MeshRenderer* r = drawer.get();
                    if (!material || !shown || !r) return;
                    r->set_sharedMaterial(material);
                    shown->SetActive(true);
                    ++Record.value().shown;
                  }));
}

// Update has already called Destory for an expired warning; the second call finds null references
// and does nothing.
SkillWarningManager::MeshBase::~MeshBase() { Destory(); }

void SkillWarningManager::MeshBase::SetShape(WarningMeshData shape) {
  engine::Mesh* m = mesh.get();
  if (!m) return;
  m->set_vertices(std::move(shape.vertices));
  m->set_uv(std::move(shape.uv));
  m->set_triangles(std::move(shape.triangles));
  m->RecalculateBounds();
}

void SkillWarningManager::MeshBase::SetMesh(Vector2 pos, Vector2 forward, float time) {
  // A NaN or infinite time counts as 0. Otherwise the test against endTime in Update could never
  // become true and the warning would stay.
  endTime = engine::Time::time() + (std::isfinite(time) ? time : 0);
  engine::GameObject* go = gameObject.get();
  if (!go) return;
  engine::Transform* t = go->transform();
  // The 2D position is the ground plane, so its y is the world z: (10, 20) becomes x 10, z 20,
  // with the height taken from the walk map.
  t->set_position(Ground(Vector3(pos.x, 0, pos.y)) + Vector3(0, kLift, 0));
  t->set_rotation(engine::Quaternion::LookRotation(Vector3(forward.x, 0, forward.y), Vector3::up()));
  t->set_localScale(Vector3(1, 1, 1));
  // Must come last: draping sends each vertex through the position and rotation set above.
  SetMeshVertex();
}

void SkillWarningManager::MeshBase::SetRoleMesh(RoleObject* ro, float time) {
  endTime = engine::Time::time() + (std::isfinite(time) ? time : 0);
  targetRole = ro;
  engine::GameObject* go = gameObject.get();
  if (!go || !ro) return;
  engine::Transform* t = go->transform();
  // Parenting makes the ring move and turn with its role; the local values are then reset so that
  // it sits centred on it.
  t->SetParent(ro->transform(), false);
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion::identity());
}

void SkillWarningManager::MeshBase::SetMeshVertex() {
  engine::Mesh* m = mesh.get();
  engine::GameObject* go = gameObject.get();
  if (!m || !go) return;
  engine::Transform* t = go->transform();
  const float reference = GroundHeight(t->position());
  std::vector<Vector3> draped = m->vertices();
  for (Vector3& v : draped) {
    const float ground = GroundHeight(t->TransformPoint(v));
    // The height is relative to the ground at the object's own position. With 5 there, a vertex
    // over ground 6.5 gets 1.5 + 0.2 = 1.7, while one over ground 10 is held to 3 + 0.2 = 3.2, so
    // a cliff cannot stretch the mesh without limit.
    v.y = std::clamp(ground - reference, -kMaxDrape, kMaxDrape) + kVertexLift;
  }
  m->set_vertices(std::move(draped));
  m->RecalculateBounds();
}

void SkillWarningManager::MeshBase::UpdateRoleMesh() {
  RoleObject* role = targetRole.get();
  engine::GameObject* go = gameObject.get();
  if (!role || !go) return;
  go->transform()->set_position(Ground(role->transform()->position()) + Vector3(0, kLift, 0));
  SetMeshVertex();
}

bool SkillWarningManager::MeshBase::Update() {
  // Tested before the role, so it ends ground warnings too; those have no role and need nothing
  // further.
  if (engine::Time::time() > endTime) return true;
  RoleObject* role = targetRole.get();
  if (!role) return false;
  // Only every third call goes on to the height check, as draping samples the ground for each
  // vertex.
  if (++UpdateFrameCount < 3) return false;
  UpdateFrameCount = 0;
  const float y = role->transform()->position().y;
  // Compared with the height at the last draping, not at the last check, so a slow climb adds up:
  // at 0.00006 per check the second one passes.
  if (std::fabs(y - lastPosY) > kHeightStep) {
    lastPosY = y;
    UpdateRoleMesh();
  }
  return false;
}

void SkillWarningManager::MeshBase::Destory() {
  // The mesh is an engine object of its own, so it is destroyed beside the scene object that
  // displays it.
  if (engine::Mesh* m = mesh.get()) engine::Object::Destroy(m);
  if (engine::GameObject* go = gameObject.get()) engine::Object::Destroy(go);
  mesh = nullptr;
  gameObject = nullptr;
}

// ---- the manager ----

void SkillWarningManager::Awake() { Instance = this; }

void SkillWarningManager::OnDestroy() {
  meshList.clear();
  // Cleared only while it still points here, so another manager that has registered since keeps
  // its place.
  if (Instance.get() == this) Instance = nullptr;
}

void SkillWarningManager::Update() {
  // Runs from the back, so an erase shifts only entries already visited; an empty list ends the
  // loop at once.
  for (std::size_t i = meshList.size(); i-- > 0;) {
    if (!meshList[i]->Update()) continue;
    meshList[i]->Destory();
    meshList.erase(meshList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// `made` is the caller's counter in Record and rises only for accepted shapes. The list owns the
// returned warning, so the pointer is good only until Update erases it.
SkillWarningManager::MeshBase* SkillWarningManager::Add(const std::string& mat, const std::string& fault,
                                                        WarningMeshData shape, const char* what, int64_t& made) {
  if (!fault.empty()) {
    ++Record.value().skipped;
    // One flag serves all kinds: after a refused rectangle, a refused ring is counted but not
    // logged.
    if (!reportedSkip_)
      LogManager::LogError(std::string("SkillWarningManager: a ") + what + " warning (" + mat + ") is not shown: " +
                           fault + "; later ones are skipped without a message");
    reportedSkip_ = true;
    return nullptr;
  }
  ++made;
  meshList.push_back(std::make_unique<MeshBase>(mat));
  meshList.back()->SetShape(std::move(shape));
  return meshList.back().get();
}

void SkillWarningManager::ShowRect(Vector2 pos, Vector2 forward, float width, float height, const std::string& mat,
                                   float time) {
  WarningMeshData shape;
  // Kept as its own statement: the shape must be filled before it is moved into Add, and the order
  // in which call arguments are evaluated is not fixed.
  const std::string fault = WarningShapes::Rect(width, height, shape);
  if (MeshBase* w = Add(mat, fault, std::move(shape), "rectangle", Record.value().ground)) w->SetMesh(pos, forward, time);
}

void SkillWarningManager::ShowRing(Vector2 pos, float radius, float empty, const std::string& mat, float time) {
  WarningMeshData shape;
  const std::string fault = WarningShapes::Ring(radius, empty, shape);
  // A ring looks the same from every side, so a fixed forward along z will do.
  if (MeshBase* w = Add(mat, fault, std::move(shape), "ring", Record.value().ground)) w->SetMesh(pos, Vector2(0, 1), time);
}

void SkillWarningManager::ShowRoleRing(RoleObject* ro, float radius, float empty, const std::string& mat, float time) {
  if (!ro) return;
  WarningMeshData shape;
  const std::string fault = WarningShapes::Ring(radius, empty, shape);
  if (MeshBase* w = Add(mat, fault, std::move(shape), "role ring", Record.value().roleRings)) {
    w->SetRoleMesh(ro, time);
    // A random start spreads the height checks of rings made together over different frames: a
    // start of 2 checks on the first Update, a start of 0 on the third.
    w->UpdateFrameCount = engine::Random::Range(0, 3);
  }
}

void SkillWarningManager::ShowSector(Vector2 pos, Vector2 forward, float radius, float empty, float angle,
                                     const std::string& mat, float time) {
  WarningMeshData shape;
  const std::string fault = empty > 0.1f ? WarningShapes::RingSector(radius, empty, angle, shape)
                                         : WarningShapes::Sector(radius, angle, shape);
  if (MeshBase* w = Add(mat, fault, std::move(shape), "sector", Record.value().ground)) w->SetMesh(pos, forward, time);
}
