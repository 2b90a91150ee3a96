#include "widgets/chart/MeshUI.h"

#include <algorithm>

#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "resource/ResourceManager.h"

using engine::Vector2;
using engine::Vector3;

engine::Mesh* MeshUI::mesh() const { return mesh_.get(); }

void MeshUI::ComputeCorners() {
  const std::array<float, kAxes>& v = mValue;
  mPoint_1 = Vector3(-3 * v[0], y * v[0], 0);
  mPoint_2 = Vector3(3 * v[1], y * v[1], 0);
  mPoint_3 = Vector3(6 * v[2], 0, 0);
  mPoint_4 = Vector3(3 * v[3], -y * v[3], 0);
  mPoint_5 = Vector3(-3 * v[4], -y * v[4], 0);
  mPoint_6 = Vector3(-6 * v[5], 0, 0);
}

void MeshUI::FillVertices() {
  mVertices = {mPoint_1, mPoint_2, mPoint_3, mPoint_4, mPoint_5, mPoint_6, mOrigin};
}

void MeshUI::Start() {
  engine::GameObject* go = gameObject();
  mMeshFilter = go->AddComponent<engine::MeshFilter>();
  mMeshRenderer = go->AddComponent<engine::MeshRenderer>();
  // 12 local units across become 214 UI units, the hexagon's height 2y becomes 186.
  transform()->set_localScale(Vector3(17.833334f, 186 / (2 * y), 1));
  ComputeCorners();
  mOrigin = Vector3(0, 0, 0);
  FillVertices();
  mTriangles = {6, 0, 1, 6, 1, 2, 6, 2, 3, 6, 3, 4, 6, 4, 5, 6, 5, 0};
  // Each corner's coordinate is the point at its value's fraction of the way to the centre: with
  // every value at 1, the one point (0, 0) for the whole chart.
  mUV.assign(kAxes + 1, Vector2(0, 0));
  for (int i = 0; i < kAxes; ++i) {
    const Vector3 p = Vector3::Lerp(mVertices[i], mOrigin, engine::Mathf::Clamp01(mValue[i]));
    mUV[i] = Vector2(p.x, p.y);
  }
  mOrigin = Vector3(0.5f, 0.5f, 0);
  mesh_ = engine::Object::New<engine::Mesh>("MeshUI");
  mesh_->set_vertices(mVertices);
  mesh_->set_uv(mUV);
  mesh_->set_triangles(mTriangles);
  mMeshFilter->set_sharedMesh(mesh_.get());
  engine::Shader* shader = ResourceManager::FindShader(kShader);
  if (!shader) LogManager::LogError(std::string("MeshUI: no shader \"") + kShader + "\"");
  material_ = engine::Object::New<engine::Material>(shader);
  mMeshRenderer->set_sharedMaterial(material_.get());
}

void MeshUI::SetPointValue(const std::vector<float>& vValue) {
  if (vValue.size() < kAxes) {
    LogManager::LogError("MeshUI.SetPointValue: " + std::to_string(vValue.size()) + " values for the six axes");
    return;
  }
  bUpdate = true;
  mElapsedTime = 0;
  for (int i = 0; i < kAxes; ++i) mTarValue[i] = engine::Mathf::Clamp01(vValue[i]);
}

void MeshUI::Update() {
  if (!bUpdate) return;
  mElapsedTime += engine::Time::deltaTime();
  float t = mElapsedTime / kEaseSeconds;
  if (t > 1) {
    t = 1;
    bUpdate = false;
  }
  // Each step starts where the last one ended: fast at first, then slower, on the target at 0.8 s.
  // (At the end the targets themselves, which the float sum may miss by a unit in the last place.)
  for (int i = 0; i < kAxes; ++i) mValue[i] = t >= 1 ? mTarValue[i] : mValue[i] + (mTarValue[i] - mValue[i]) * t;
  ComputeCorners();
  FillVertices();
  if (engine::Mesh* m = mesh_.get()) m->set_vertices(mVertices);
}

void MeshUI::OnDestroy() {
  if (engine::Mesh* m = mesh_.get()) engine::Object::Destroy(m);
  if (engine::Material* m = material_.get()) engine::Object::Destroy(m);
}

void ReflectMeshUI() {
  using T = MeshUI;
  engine::Reflect<T>().Method("SetPointValue", &T::SetPointValue);
}
