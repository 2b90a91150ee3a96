/*
 * Draws fading-out-by-age footprints as a single mesh. Awake runs Create, which makes the object
 * that shows the prints and gets the shared template, and Build takes the print mesh, its
 * transform and its material from that template. Each OnAddStep fills one of maxStep slots with a
 * mesh and a matrix, and Update frees slots whose time is over. Both then call Rebuild, which
 * merges the filled slots. A slot counts as filled while its entry in m_StepStart is above 0, and
 * m_Comb must be kept in step with it.
 */
#include "presentation/FootStep.h"

#include <vector>

#include "core/ConstDefine.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "presentation/PresentationModule.h"
#include "resource/ResourceManager.h"

using engine::Vector3;

void FootStep::Create(float lrDis) {
  m_fLRDistance = lrDis;
  engine::GameObject* step = engine::GameObject::Create("jiaoyin");
  step->set_layer(ConstDefine::Layer::Terrain);
  m_Step = step;
  m_MeshFilter = step->AddComponent<engine::MeshFilter>();
  engine::MeshRenderer* renderer = step->AddComponent<engine::MeshRenderer>();
  m_MeshRender = renderer;
  // A first material for the renderer; Build replaces it with the template's own when that has
  // one.
  if (engine::Shader* shader = ResourceManager::FindShader("PWT/AlphaBlendColor"))
    renderer->set_sharedMaterial(engine::Object::New<engine::Material>(shader));
  renderer->shadowCastingMode = engine::ShadowCastingMode::Off;
  renderer->receiveShadows = false;
  m_StepStart.fill(0);
  m_Comb.fill({});
  bDestroy = false;
  // Another FootStep may have loaded the template already, in which case the prints are ready at
  // once.
  if (sBaseCopy.get()) {
    Build();
    return;
  }
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) return;
  // The role may drop this component while the load runs, so the callback keeps a Ref and not
  // `this`.
  engine::Ref<FootStep> self(this);
  resources->Load(kTemplatePath, true, engine::Variant(std::string(kTemplatePath)),
                  AsyncLoadCallBack([self](engine::Variant context, engine::Object* asset) {
                    auto* templ = dynamic_cast<engine::GameObject*>(asset);
                    if (!templ) {
                      engine::Debug::LogError("ERROR:::::OnLoadEffect fail::path:::::" + context.ToString());
                      return;
                    }
                    engine::GameObject* copy = engine::Instantiate(templ);
                    copy->SetActive(false);
                    if (engine::GameObject* old = sBaseCopy.get()) engine::Object::Destroy(old);
                    // Stored even when this component is gone, so that the next FootStep finds the
                    // template without loading.
                    sBaseCopy = copy;
                    if (FootStep* step = self.get()) step->Build();
                  }));
}

void FootStep::Build() {
  engine::GameObject* step = m_Step.get();
  engine::GameObject* copy = sBaseCopy.get();
  // The template can arrive after SetDestroy; no further prints are wanted then.
  if (bDestroy || !step || !copy) return;
  // The template copy is inactive, so the search has to include inactive objects.
  engine::MeshFilter* filter = copy->GetComponentInChildren<engine::MeshFilter>(true);
  if (!filter || !filter->sharedMesh()) return;
  engine::Mesh* mesh = filter->mesh();
  m_StepMesh = mesh;
  m_MeshTransform = filter->transform();
  // One colour per vertex, black at beginAlpha, which makes each print half transparent.
  mesh->set_colors(std::vector<engine::Color>(static_cast<std::size_t>(mesh->vertexCount()),
                                              engine::Color(0, 0, 0, beginAlpha)));
  if (auto* templRenderer = filter->gameObject()->GetComponent<engine::MeshRenderer>())
    if (engine::MeshRenderer* renderer = m_MeshRender.get()) renderer->set_sharedMaterial(templRenderer->sharedMaterial());
}

void FootStep::OnAddStep(bool left) {
  engine::Mesh* print = m_StepMesh.get();
  engine::Transform* place = m_MeshTransform.get();
  if (bDestroy || !m_Step || !print || !place) return;
  int slot = -1;
  // Takes the first free slot. When all are filled, the search below picks the smallest start
  // time, so a thirteenth step within 5 s replaces the oldest print.
  for (int i = 0; i < maxStep && slot < 0; ++i)
    if (m_StepStart[static_cast<std::size_t>(i)] <= 0) slot = i;
  if (slot < 0) {
    slot = 0;
    for (int i = 1; i < maxStep; ++i)
      if (m_StepStart[static_cast<std::size_t>(i)] < m_StepStart[static_cast<std::size_t>(slot)]) slot = i;
  }
  const Vector3 placeEuler = place->eulerAngles();
  const engine::Quaternion rotation =
      engine::Quaternion::Euler(placeEuler.x, transform()->eulerAngles().y, placeEuler.z);
  const Vector3 offset = rotation * Vector3(left ? m_fLRDistance : -m_fLRDistance, 0, 0);
  // The hidden template's transform serves as a stamp: it is moved to the step, its matrix is
  // read, and the next step moves it again. Earlier prints keep the matrix stored in their slot.
  place->set_position(transform()->position() + Vector3(0, kLift, 0) + offset);
  place->set_rotation(rotation);
  // These are world matrices, so the object that shows the merged mesh must stay unmoved, unturned
  // and unscaled, or all prints would shift with it.
  m_Comb[static_cast<std::size_t>(slot)] = {print, place->localToWorldMatrix(), 0};
  m_StepStart[static_cast<std::size_t>(slot)] = engine::Time::time();
  Rebuild();
}

int FootStep::PrintCount() const {
  int n = 0;
  for (float start : m_StepStart) n += start > 0 ? 1 : 0;
  return n;
}

void FootStep::Update() {
  const float now = engine::Time::time();
  bool expired = false;
  for (std::size_t i = 0; i < m_StepStart.size(); ++i) {
    if (m_StepStart[i] > 0 && now - m_StepStart[i] > kPrintSeconds) {
      m_StepStart[i] = 0;
      m_Comb[i] = {};
      expired = true;
    }
  }
  // Most frames end here; merging is done only when the set of prints has changed.
  if (!expired) return;
  // OnAddStep refuses new steps after SetDestroy, so the count can only fall. The last print to
  // expire removes the component, and OnDestroy clears up the rest.
  if (bDestroy && PrintCount() == 0) {
    engine::Object::Destroy(this);
    return;
  }
  Rebuild();
}

void FootStep::Rebuild() {
  engine::MeshFilter* filter = m_MeshFilter.get();
  if (!filter) return;
  std::vector<engine::CombineInstance> parts;
  parts.reserve(maxStep);
  for (std::size_t i = 0; i < m_Comb.size(); ++i)
    if (m_StepStart[i] > 0 && m_Comb[i].mesh) parts.push_back(m_Comb[i]);
  engine::Mesh* mesh = merged_.get();
  // The merged mesh is made once and refilled afterwards, so the filter needs to be given it only
  // this first time.
  if (!mesh) {
    mesh = engine::Object::New<engine::Mesh>();
    merged_ = mesh;
    filter->set_sharedMesh(mesh);
  }
  mesh->CombineMeshes(parts, true, true);
}

void FootStep::OnDestroy() {
  if (engine::GameObject* step = m_Step.get()) engine::Object::Destroy(step);
  // The mesh was created separately from the object that shows it and is destroyed separately.
  // sBaseCopy is left alone because other FootSteps share it.
  if (engine::Mesh* mesh = merged_.get()) engine::Object::Destroy(mesh);
}

void ReflectFootStep() {
  engine::Reflect<FootStep>()
      .Method("Create", &FootStep::Create)
      .Method("OnAddStep", &FootStep::OnAddStep)
      .Method("SetDestroy", &FootStep::SetDestroy);
}
