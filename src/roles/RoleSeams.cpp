#include "roles/RoleSeams.h"

#include "core/LogManager.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourceManager.h"
#include "roles/BaseObject.h"
#include "roles/BaseObjectTab.h"

namespace {

constexpr int32_t kLayerEffect = 17;

bool ParseBool(const std::string& text, bool& out) {
  const std::string lower = engine::ToLowerInvariant(text);
  if (lower == "true") return out = true, true;
  if (lower == "false") return out = false, true;
  return false;
}

}  // namespace

bool ModelObjectTab::ReadText(const std::string& text) {
  const std::vector<std::string> c = engine::Split(text, '\t');
  if (c.size() < 9) return true;
  std::string error;
  Name = c[0];
  MeshResPath = c[1];
  M2B = c[2];
  MatResPath = c[3];
  HangPoint = c[6];
  if (!ParseBool(c[7], Skine)) error = "column 7: \"" + c[7] + "\" is not true or false";
  if (c.size() > 9 && !c[9].empty() && !engine::TryParseInt64(c[9], ModelPosition)) error = "column 9 is not an integer";
  if (c.size() > 10 && !c[10].empty() && !engine::TryParseInt32(c[10], Weight)) error = "column 10 is not an integer";
  if (c.size() > 21 && !c[21].empty() && !ParseBool(c[21], ForceShowEffect)) error = "column 21 is not true or false";
  if (!error.empty()) {
    LogManager::LogError("Model part description \"" + Name + "\" refused: " + error);
    return false;
  }
  return true;
}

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
  hung_ = true;
  go->transform()->SetParent(owner_->FindBone(Tab->HangPoint), false);
}

void ModelObject::SetLayer() {
  if (EffectModel && go) BaseObject::SetLayer(go->transform(), kLayerEffect);
}

// --- Description cache -----------------------------------------------------------------------

namespace {

// Loads the text at `path`, or answers null at once without a resource manager.
void LoadText(const std::string& path, std::function<void(const std::string*)> done) {
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) return done(nullptr);
  rm->Load(path, false, engine::Variant(), AsyncLoadCallBack([done](engine::Variant, engine::Object* asset) {
             auto* text = asset ? asset->As<engine::TextAsset>() : nullptr;
             if (!text) return done(nullptr);
             const std::string content = text->text();
             done(&content);
           }));
}

bool IsModelPath(const std::string& path) { return !path.empty() && path.find('.') != std::string::npos; }

}  // namespace

void IRoleModelConfig::LoadRoleTab(const std::string& path, int32_t count, RoleTabCallback callback) {
  const std::string key = engine::ToLowerInvariant(path);
  if (auto it = roleTabs_.find(key); it != roleTabs_.end()) return callback(it->second, count);
  LoadText(path, [this, key, count, callback](const std::string* text) {
    if (!text) return callback(nullptr, count);
    auto tab = std::make_shared<BaseObjectTab>();
    if (!tab->ReadText(*text)) return callback(nullptr, count);
    roleTabs_[key] = tab;
    callback(tab, count);
  });
}

void IRoleModelConfig::LoadModelTab(const std::string& path, int32_t count, ModelTabCallback callback) {
  if (!IsModelPath(path)) return callback(nullptr, count);
  const std::string key = engine::ToLowerInvariant(path);
  if (auto it = modelTabs_.find(key); it != modelTabs_.end()) return callback(it->second, count);
  LoadText(path, [this, key, count, callback](const std::string* text) {
    if (!text) return callback(nullptr, count);
    auto tab = std::make_shared<ModelObjectTab>();
    if (!tab->ReadText(*text)) return callback(nullptr, count);
    modelTabs_[key] = tab;
    callback(tab, count);
  });
}

std::shared_ptr<ModelObjectTab> IRoleModelConfig::GetModelTab(const std::string& path) {
  if (!IsModelPath(path)) return nullptr;
  auto it = modelTabs_.find(engine::ToLowerInvariant(path));
  return it == modelTabs_.end() ? nullptr : it->second;
}

void IRoleModelConfig::Clear() {
  roleTabs_.clear();
  modelTabs_.clear();
}

IRoleModelConfig& RoleSeams::ModelConfig() {
  return engine::Services::Current().Get<engine::ServiceSlot<IRoleModelConfig>>().get();
}
void RoleSeams::SetModelConfig(IRoleModelConfig* c) {
  engine::Services::Current().Get<engine::ServiceSlot<IRoleModelConfig>>().set(c);
}
