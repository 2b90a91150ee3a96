/*
 * Lays guide arrows on the ground as one combined mesh, then fades and removes them. Awake
 * prepares the renderer and gets the shared arrow template, from the copy kept for the run or by
 * an asynchronous load. Build needs both the points and the template; it does nothing until both
 * are there, and SetUpArrow tries it again once the template has come. Update then works from the
 * time since the last build.
 */
#include "presentation/PathMesh.h"

#include "core/ConstDefine.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "resource/ResourceManager.h"
#include "scene/SceneManager.h"
#include "walkmap/BattleMapSupport.h"

PathMesh* PathMesh::Create() {
  engine::GameObject* go = engine::GameObject::Create("pathpoint");
  go->SetActive(true);
  return go->AddComponent<PathMesh>();
}

void PathMesh::Awake() {
  gameObject()->set_layer(ConstDefine::Layer::Terrain);
  m_MeshFilter = gameObject()->AddComponent<engine::MeshFilter>();
  engine::MeshRenderer* renderer = gameObject()->AddComponent<engine::MeshRenderer>();
  m_MeshRender = renderer;
  if (engine::Shader* shader = ResourceManager::FindShader("PWT/AlphaBlendColor"))
    renderer->set_sharedMaterial(engine::Object::New<engine::Material>(shader));
  renderer->shadowCastingMode = engine::ShadowCastingMode::Off;
  renderer->receiveShadows = false;
  // Build bakes world matrices into the mesh, so this object must sit at the origin, unturned and
  // unscaled, or the arrows would be moved a second time.
  transform()->set_localPosition(engine::Vector3(0, 0, 0));
  transform()->set_localScale(engine::Vector3(1, 1, 1));
  transform()->set_localRotation(engine::Quaternion::identity());
  mPathPoint.clear();
  // With the template already there, the Build inside SetUpArrow finds no points yet, so Build
  // must be called after the points are added.
  if (sBaseCopy.get()) {
    SetUpArrow();
    return;
  }
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) return;
  engine::Ref<PathMesh> self(this);
  resources->Load(kTemplatePath, true, engine::Variant(), AsyncLoadCallBack([self](engine::Variant, engine::Object* asset) {
                    auto* templ = dynamic_cast<engine::GameObject*>(asset);
                    if (!templ) return;  // the path stays empty until the scene manager replaces it
                    // Two path meshes may be waiting for the load at once: the first answer makes
                    // the hidden copy and the later one reuses it.
                    if (!sBaseCopy.get()) {
                      engine::GameObject* copy = engine::Instantiate(templ);
                      copy->SetActive(false);
                      engine::Object::DontDestroyOnLoad(copy);
                      sBaseCopy = copy;
                    }
                    if (PathMesh* path = self.get()) path->SetUpArrow();
                  }));
}

void PathMesh::SetUpArrow() {
  engine::GameObject* copy = sBaseCopy.get();
  if (!copy) return;
  engine::MeshFilter* filter = copy->GetComponentInChildren<engine::MeshFilter>(true);
  if (!filter || !filter->sharedMesh()) return;
  engine::Mesh* mesh = filter->sharedMesh();
  m_StepMesh = mesh;
  m_MeshTransform = filter->transform();
  mesh->set_colors(std::vector<engine::Color>(static_cast<std::size_t>(mesh->vertexCount()), engine::Color(1, 1, 1, 1)));
  if (engine::MeshRenderer* renderer = m_MeshRender.get()) {
    if (auto* templRenderer = filter->gameObject()->GetComponent<engine::MeshRenderer>())
      if (engine::Material* shared = templRenderer->sharedMaterial()) renderer->set_sharedMaterial(shared);
    if (engine::Material* own = renderer->material()) own->SetColor("_Color", engine::Color(1, 1, 1, beginAlpha));
  }
  Build();
}

void PathMesh::AddPoint(engine::Vector2 vPos, float fAngle, float tm) {
  (void)tm;
  if (static_cast<int>(mPathPoint.size()) >= maxStep) return;
  // The y of vPos becomes the world z; the height stays 0 without a map.
  engine::Vector3 ground(vPos.x, 0, vPos.y);
  if (const std::shared_ptr<BattleMapSupport>& map = BattleMapSupport::Instance()) ground = map->GetHeightLowest(vPos);
  mPathPoint.push_back({ground, fAngle});
}

void PathMesh::Build() {
  engine::Mesh* arrow = m_StepMesh.get();
  engine::Transform* place = m_MeshTransform.get();
  engine::MeshFilter* filter = m_MeshFilter.get();
  if (!arrow || !place || !filter || mPathPoint.empty()) return;
  std::vector<engine::CombineInstance> parts;
  parts.reserve(mPathPoint.size());
  for (const PData& p : mPathPoint) {
    // The hidden template's transform serves as a scratch pad: it is placed at each point and its
    // matrix is read before the next move. Only the yaw comes from the path; the other two angles
    // stay the template's.
    const engine::Vector3 euler = place->eulerAngles();
    place->set_rotation(engine::Quaternion::Euler(euler.x, p.m_Dir, euler.z));
    place->set_position(p.m_Pos + engine::Vector3(0, kLift, 0));
    parts.push_back({arrow, place->localToWorldMatrix(), 0});
  }
  // A rebuild refills the same mesh and restarts the display time.
  engine::Mesh* mesh = merged_.get();
  if (!mesh) {
    mesh = engine::Object::New<engine::Mesh>();
    merged_ = mesh;
    filter->set_sharedMesh(mesh);
  }
  mesh->CombineMeshes(parts, true, true);
  arrows_ = static_cast<int>(parts.size());
  fBuildTime = engine::Time::time();
  built = true;
}

void PathMesh::Update() {
  if (!built) return;
  const float t = engine::Time::time() - fBuildTime;
  if (t <= SHOWTIME) return;
  // Alpha falls from 1 to 0: 4.5 s after the build it is (3 + 3 - 4.5) / 3 = 0.5.
  if (t < SHOWTIME + HIDETIME) {
    if (engine::MeshRenderer* renderer = m_MeshRender.get())
      if (engine::Material* own = renderer->material())
        own->SetColor("_Color", engine::Color(1, 1, 1, (SHOWTIME + HIDETIME - t) / HIDETIME));
    return;
  }
  // Cleared first, so removal is asked for once per build.
  built = false;
  if (SceneManager* scene = SceneManager::Instance.get()) scene->DestroyPathMesh();
  else engine::Object::Destroy(gameObject());
}

void PathMesh::OnDestroy() {
  // The merged mesh belongs to this path alone; the arrow mesh is the shared template's and stays.
  if (engine::Mesh* mesh = merged_.get()) engine::Object::Destroy(mesh);
}
