#include "roles/RolesPorts.h"

#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"

namespace {

struct Slots {
  engine::ServiceSlot<RoleSceneQueries> scene;
  engine::ServiceSlot<IRoleCamera> camera;
  engine::ServiceSlot<IRoleImageEffects> imageEffects;
  engine::ServiceSlot<IRoleSound> sound;
  engine::ServiceSlot<IRoleResources> resources;
  engine::ServiceSlot<IRoleHeadNames> headNames;
  engine::ServiceSlot<IRoleEffects> effects;
  engine::ServiceSlot<IRoleFootprints> footprints;
};

RoleResManager* Scheduler() {
  RoleResManager* scheduler = RoleResManager::Instance.get();
  if (!scheduler) LogManager::LogError("RoleResManager: there is no role resource scheduler; role resources do not load");
  return scheduler;
}

Slots& Ports() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

void IRoleResources::LoadRoleRes(int32_t id, const std::string& path, bool isLoadNow, bool isCountLimitRes,
                                 bool ismain, float distance, bool action, LoadRequestType type, engine::Variant obj,
                                 AsyncLoadCallBack callback) {
  RoleResManager* scheduler = path.empty() ? nullptr : Scheduler();
  if (!scheduler) {
    if (callback) callback(std::move(obj), nullptr);
    return;
  }
  scheduler->LoadRoleRes(id, path, isLoadNow, isCountLimitRes, ismain, distance, action, type, std::move(obj),
                         std::move(callback));
}

void IRoleResources::ReleaseRes(const std::string& path, int32_t count) {
  if (path.empty() || count == 0) return;
  if (RoleResManager* scheduler = RoleResManager::Instance.get()) scheduler->ReleaseRes(path, count);
}

void IRoleResources::LoadRoleFinish(int32_t id, bool isCountLimitResObj) {
  if (RoleResManager* scheduler = RoleResManager::Instance.get()) scheduler->LoadRoleFinish(id, isCountLimitResObj);
}

void IRoleResources::DestroyRole(int32_t id, bool force) {
  if (RoleResManager* scheduler = RoleResManager::Instance.get()) scheduler->DestroyRole(id, force);
}

void IRoleResources::SetRoleLoadSortDistance(int32_t id, float dis) {
  if (RoleResManager* scheduler = RoleResManager::Instance.get()) scheduler->SetRoleLoadSortDistance(id, dis);
}

void IRoleResources::AddEffectInitRequest(engine::GameObject* templ, std::function<void(engine::GameObject*)> done) {
  RoleResManager* scheduler = templ ? RoleResManager::Instance.get() : nullptr;
  if (!scheduler) {
    // Without a scheduler to spread the copies over frames, the copy is made at once.
    engine::GameObject* copy = templ ? engine::Instantiate(templ) : nullptr;
    if (done) done(copy);
    return;
  }
  scheduler->AddEffectInitRequest(templ, EffectInitCallBack([done](engine::GameObject* copy) {
                                    if (done) done(copy);
                                  }));
}

int32_t& IRoleResources::ModelEffectCount() {
  RoleResManager* scheduler = RoleResManager::Instance.get();
  return scheduler ? scheduler->ModelEffectCount : effectParts_;
}

IRoleResources& RolesPorts::RoleRes() { return Ports().resources.get(); }
void RolesPorts::SetRoleRes(IRoleResources* s) { Ports().resources.set(s); }

IRoleImageEffects& RolesPorts::ImageEffects() { return Ports().imageEffects.get(); }
void RolesPorts::SetImageEffects(IRoleImageEffects* s) { Ports().imageEffects.set(s); }
IRoleCamera& RolesPorts::Camera() { return Ports().camera.get(); }
void RolesPorts::SetCamera(IRoleCamera* s) { Ports().camera.set(s); }

RoleSceneQueries& RolesPorts::SceneQueries() { return Ports().scene.get(); }
void RolesPorts::SetSceneQueries(RoleSceneQueries* s) { Ports().scene.set(s); }

IRoleSound& RolesPorts::Sound() { return Ports().sound.get(); }
void RolesPorts::SetSound(IRoleSound* s) { Ports().sound.set(s); }
IRoleHeadNames& RolesPorts::HeadNames() { return Ports().headNames.get(); }
void RolesPorts::SetHeadNames(IRoleHeadNames* s) { Ports().headNames.set(s); }
IRoleEffects& RolesPorts::Effects() { return Ports().effects.get(); }
void RolesPorts::SetEffects(IRoleEffects* s) { Ports().effects.set(s); }
IRoleFootprints& RolesPorts::Footprints() { return Ports().footprints.get(); }
void RolesPorts::SetFootprints(IRoleFootprints* s) { Ports().footprints.set(s); }

void IRoleEffects::SetEffectActive(engine::GameObject* go, bool active) {
  if (go) go->SetActive(active);
}

engine::Component* IRoleFootprints::AddStealthTrail(RoleObject&, float) { return nullptr; }
engine::Component* IRoleFootprints::AddFireTrail(RoleObject&, const std::string&, float) { return nullptr; }
void IRoleFootprints::OnAddStep(engine::Component&, bool) {}
void IRoleFootprints::SetDestroy(engine::Component&) {}
engine::Component* IRoleFootprints::AddLandHorseFootEffect(RoleObject&, const BaseObjectTab&, float) { return nullptr; }
void IRoleFootprints::OnLandHorseStep(engine::Component&, bool) {}
void IRoleFootprints::SetShowFootEffectState(engine::Component&, bool) {}
