/*
 * Builds a model part as a child object under the owner's bone root, or its plain root if there is
 * none, and lists it, hidden, among the owner's skinned or plain meshes. Load must come first,
 * since it stores the owner and description that hanging on a bone needs. Destroy is final and
 * turns later hanging into a no-op.
 */
#include "roles/RoleSeams.h"

#include "roles/BaseObject.h"

namespace {

constexpr int32_t kLayerEffect = 17;

}  // namespace

// --- Model part ------------------------------------------------------------------------------

void ModelObject::Load(std::shared_ptr<ModelObjectTab> tab, BaseObject& bo) {
  Tab = std::move(tab);
  owner_ = &bo;
  roleLoadCount = bo.LoadCount;
  EffectModel = Tab->MatResPath.empty();
  engine::GameObject* part = engine::GameObject::Create("mesh_" + Tab->Name);
  part->transform()->SetParent(bo.BoneRootTransform ? bo.BoneRootTransform.get() : bo.RootTransform.get(), false);
  go = part;
  // Nothing to fetch: the part is complete at once.
  if (IsDestroy || !bo.RoleTab || bo.IsLoading == BaseObject::LoadingType::None || bo.LoadCount != roleLoadCount) return;
  (Tab->Skine ? bo.AllSkinMeshRender : bo.AllMeshRender).push_back(shared_from_this());
  part->SetActive(false);
}

void ModelObject::Destroy() {
  if (IsDestroy) return;
  IsDestroy = true;
  if (go) engine::Object::DestroyImmediate(go.get());
  go = nullptr;
}

void ModelObject::ReloadHangPoint() {
  if (hung_ || IsDestroy || !go || !owner_ || !Tab) return;
  // Set before the bone lookup, so the move is tried once per part.
  hung_ = true;
  go->transform()->SetParent(owner_->FindBone(Tab->HangPoint), false);
}

void ModelObject::SetLayer() {
  if (EffectModel && go) BaseObject::SetLayer(go->transform(), kLayerEffect);
}

