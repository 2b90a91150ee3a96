#include "roles/RolesPending.h"

#include "animation/AnimationClipEx.h"
#include "core/GenericConfig.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"
#include "resource/ResourceManager.h"

namespace {

int32_t CountOf(const std::unordered_map<std::string, int32_t>& counts, const std::string& path) {
  auto it = counts.find(engine::ToLowerInvariant(path));
  return it == counts.end() ? 0 : it->second;
}

}  // namespace

void IRoleResources::LoadRoleRes(int32_t, const std::string& path, bool, bool, bool ismain, float, bool action,
                                 LoadRequestType, engine::Variant obj, AsyncLoadCallBack callback) {
  if (path.empty()) {
    if (callback) callback(obj, nullptr);
    return;
  }
  ++requests_[engine::ToLowerInvariant(path)];
  ResourceManager* rm = ResourceManager::Instance.get();
  if (!rm) {
    if (callback) callback(obj, nullptr);
    return;
  }
  const LoadModelType model = action ? LoadModelType::Other : LoadModelType::RoleForce;
  rm->Load(path, LoadCachType::Obj, model, false, ismain, std::move(obj),
           AsyncLoadCallBack([callback](engine::Variant contex, engine::Object* asset) {
             // A clip reaches its requester with its tables complete.
             if (auto* clip = asset ? asset->As<AnimationClipEx>() : nullptr; clip && !clip->IsInit) clip->InitDataAll();
             if (callback) callback(std::move(contex), asset);
           }));
}

void IRoleResources::ReleaseRes(const std::string& path, int32_t count) {
  if (path.empty() || count == 0) return;
  releases_[engine::ToLowerInvariant(path)] += count;
  if (ResourceManager* rm = ResourceManager::Instance.get())
    for (int32_t i = 0; i < count; ++i) rm->ReleaseRes(path);
}

void IRoleResources::LoadRoleFinish(int32_t, bool) {}
void IRoleResources::DestroyRole(int32_t, bool) {}
void IRoleResources::SetRoleLoadSortDistance(int32_t, float) {}

void IRoleResources::AddEffectInitRequest(engine::GameObject* templ, std::function<void(engine::GameObject*)> done) {
  engine::GameObject* instance = templ ? engine::Instantiate(templ) : nullptr;
  if (done) done(instance);
}

void IRoleSettings::KeepRotation(engine::GameObject& go) {
  for (engine::GameObject* kept : rotationKept)
    if (kept == &go) return;
  rotationKept.push_back(&go);
}

int32_t IRoleResources::Requests(const std::string& path) const { return CountOf(requests_, path); }
int32_t IRoleResources::Releases(const std::string& path) const { return CountOf(releases_, path); }
int32_t IRoleResources::Outstanding(const std::string& path) const { return Requests(path) - Releases(path); }

const PlatformSettingTab& IRoleSettings::GetCurPlatformSetting() {
  if (!read_) {
    if (auto table = GenericConfig::Find("PlatformSettingConfig"))
      if (auto row = table->GetTab(2)) {
        read_ = true;
        // Cells that are missing or do not parse read as 0, as the table's own rows do.
        if (!engine::TryParseFloat(row->Cell("AnimationCacheTime"), setting.AnimationCacheTime)) setting.AnimationCacheTime = 0;
        if (!engine::TryParseInt32(row->Cell("ModelEffectCount"), setting.ModelEffectCount)) setting.ModelEffectCount = 0;
      }
  }
  return setting;
}

IRoleResources& RolesPending::RoleRes() {
  return engine::Services::Current().Get<engine::ServiceSlot<IRoleResources>>().get();
}
void RolesPending::SetRoleRes(IRoleResources* s) {
  engine::Services::Current().Get<engine::ServiceSlot<IRoleResources>>().set(s);
}
IRoleSettings& RolesPending::Settings() {
  return engine::Services::Current().Get<engine::ServiceSlot<IRoleSettings>>().get();
}
void RolesPending::SetSettings(IRoleSettings* s) {
  engine::Services::Current().Get<engine::ServiceSlot<IRoleSettings>>().set(s);
}
