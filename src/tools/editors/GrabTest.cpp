/*
 * Builds a ring of quads that share one mesh but carry a material each, hangs them under a single
 * root object and turns that root. Create has to run before there is anything to turn: until then
 * the root reference is empty and Update only advances the angle. The texture is set from a load
 * callback, separately from the building of each item. OnDestroy hands only the root to Destroy.
 */
#include "tools/editors/GrabTest.h"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "resource/ResourceManager.h"

namespace editors {

namespace {

engine::Mesh* QuadMesh(float sz) {
  const float h = sz / 2;
  auto* mesh = engine::Object::New<engine::Mesh>("GrabTestQuad");
  // The corners run top left, top right, bottom left, bottom right with x to the right and y up.
  // Both triangles share the diagonal 1-2 and wind clockwise in that view, so reordering either
  // list can turn a face round.
  mesh->set_vertices({{-h, h, 0}, {h, h, 0}, {-h, -h, 0}, {h, -h, 0}});
  mesh->set_triangles({0, 1, 2, 2, 1, 3});
  mesh->set_uv({{0, 1}, {1, 1}, {0, 0}, {1, 0}});
  return mesh;
}

// Places `go` under `parent` at `local`, unturned, unscaled, on `layer` and shown.
void Place(engine::GameObject& go, engine::Transform* parent, engine::Vector3 local, int layer) {
  engine::Transform* t = go.transform();
  t->SetParent(parent, false);
  t->set_localPosition(local);
  t->set_localRotation(engine::Quaternion::identity());
  t->set_localScale(engine::Vector3(1, 1, 1));
  go.set_layer(layer);
  go.SetActive(true);
}

}  // namespace

void GrabTest::Create(int count, float sz, float flen) {
  engine::Mesh* quad = QuadMesh(sz);
  m_Root = engine::GameObject::Create("testroot");
  Place(*m_Root, transform(), engine::Vector3(0, 0, 0), gameObject()->layer());
  ResourceManager* resources = ResourceManager::Instance.get();
  for (int i = 0; i < count; ++i) {
    engine::GameObject* item = engine::GameObject::Create("GrabTestItem" + std::to_string(i));
    auto* renderer = item->AddComponent<engine::MeshRenderer>();
    engine::Ref<engine::Material> material = engine::Object::New<engine::Material>(engine::Shader::Find(kShader));
    renderer->set_material(material.get());
    renderer->shadowCastingMode = engine::ShadowCastingMode::Off;
    renderer->receiveShadows = false;
    if (resources)
      resources->Load(kTexture, true, engine::Variant(), AsyncLoadCallBack([material](engine::Variant, engine::Object* asset) {
                        // The callback holds its own reference to the material and tests it before
                        // use. An asset that is not a Texture2D makes the cast give null, which is
                        // then passed on as the texture.
                        if (engine::Material* m = material.get())
                          m->SetTexture("_MainTex", dynamic_cast<engine::Texture2D*>(asset));
                      }));
    auto* filter = item->AddComponent<engine::MeshFilter>();
    filter->set_sharedMesh(quad);
    // Spreads the items evenly over the full circle: with a count of 4, item 1 gets a quarter turn
    // and lands at (0, 2, flen). A count of 0 never enters the loop, so nothing is divided by
    // zero.
    const float a = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / static_cast<float>(count);
    Place(*item, m_Root->transform(), engine::Vector3(std::cos(a) * flen, kRingHeight, std::sin(a) * flen), m_Root->layer());
    mItem.emplace_back(item);
    // Overwritten on every pass, so after the loop these two refer to the last item's components.
    m_MeshFilter = filter;
    m_MeshRender = renderer;
  }
}

void GrabTest::Update() {
  fangle += 1;
  // The rotation is set from the running total instead of being multiplied onto the previous one,
  // so rounding does not build up in the quaternion.
  if (m_Root.get()) m_Root->transform()->set_localRotation(engine::Quaternion::Euler(0, fangle, 0));
}

void GrabTest::OnDestroy() {
  if (m_Root.get()) engine::Object::Destroy(m_Root.get());
}

}  // namespace editors
