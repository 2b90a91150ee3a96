/*
 * Lends effect instances by lower-cased path and takes them back, with a use count per path
 * deciding when instances and resource can go. LoadEffect serves a pooled path at once and sends
 * others through the resource manager to OnLoaded. DeleteEffect hides the instance and puts it on
 * EffectCloseList; ReleaseTick later counts the use off, and at zero CheckReleaseEffect books the
 * path in EffectReleaseTime for a later tick to release. A new request cancels that booking. All
 * deadlines are in game time.
 */
#include "presentation/EffectManager.h"

#include <algorithm>
#include <iterator>

#include "core/Delay.h"
#include "core/LogManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/text/StringUtil.h"
#include "presentation/DorvinTransform.h"
#include "presentation/EffectTimeDelay.h"
#include "presentation/FireBall.h"
#include "presentation/PresentationModule.h"
#include "resource/ResourceManager.h"

using engine::GameObject;

namespace {

// Tests the object's own flag, so an instance under a hidden parent still counts as lent.
// DeleteEffect clears the flag at once, which makes an instance lendable while it is still on the
// close list.
bool IsFree(const GameObject* go) { return go && !go->activeSelf(); }

}  // namespace

void EffectManager::Awake() {
  Instance = this;
  // Starts the interval now, so the first tick comes more than a second after Awake.
  lastUpdateTime = engine::Time::time();
}

void EffectManager::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

void EffectManager::Update() {
  const float now = engine::Time::time();
  if (now <= lastUpdateTime + kTickInterval) return;
  ReleaseTick(now);
}

// ---- lending ----

void EffectManager::LoadEffect(const std::string& path, engine::Variant obj, AsyncLoadCallBack callback) {
  const std::string key = engine::ToLowerInvariant(path);
  // The path is wanted again, so a booked release is dropped before a tick can destroy the
  // instances.
  EffectReleaseTime.erase(key);
  if (auto list = EffectPool.find(key); list != EffectPool.end() && !list->second.empty()) {
    GameObject* source = GetFirstEffect(key);
    if (!source) {
      // The list holds only destroyed instances, so it is dropped and the path is loaded afresh
      // below.
      EffectPool.erase(list);
    } else {
      // The new use must be counted before the old one is counted off below. For a closing
      // instance that is the last use, the count goes 1, 2, 1; the other way round it would touch
      // 0 and could book a release of the path being lent.
      AddEffectCount(key);
      GameObject* instance = GetFirstFreeEffect(key);
      const bool idle = instance != nullptr;
      if (!idle) {
        // Every instance is out: a copy of a live one, mid-play as it is.
        instance = engine::Instantiate(source);
        list->second.emplace_back(instance);
      } else if (auto closing = EffectCloseList.find(instance->GetInstanceID()); closing != EffectCloseList.end()) {
        // Without this the tick would later hide the instance in its new user's hands.
        EffectCloseList.erase(closing);
        ReleaseEffect(path);
      }
      if (idle) {
        ReActiveEffect(instance);
        ++Record.value().reused;
      }
      instance->SetActive(true);
      // Undoes the switch-off of emission and mesh objects that DeleteEffect made.
      SetEffectActive(instance, true);
      ++Record.value().lent;
      if (callback) callback(obj, instance);
      return;
    }
  }
  // Raised before the request and lowered in OnLoaded, so every way out of a load must pass
  // through there. Until then no path can be booked for release.
  ++LoadingCount;
  ResourceManager* resources = ResourceManager::Instance.get();
  if (!resources) {
    LogManager::LogError("EffectManager: no resource manager to load " + path);
    // Goes through OnLoaded so that the load count stays balanced and the caller still hears of
    // the failure with a null instance.
    OnLoaded(key, std::move(obj), callback, nullptr);
    return;
  }
  engine::Ref<EffectManager> self(this);
  resources->Load(path, LoadCachType::AssetBundle, LoadModelType::Other, false, std::move(obj),
                  AsyncLoadCallBack([self, key, callback](engine::Variant context, engine::Object* asset) {
                    // The delivery may come after this manager is destroyed, so it goes through
                    // the reference and is dropped if that is null.
                    if (EffectManager* pool = self.get()) pool->OnLoaded(key, std::move(context), callback, asset);
                  }));
}

void EffectManager::OnLoaded(const std::string& key, engine::Variant obj, const AsyncLoadCallBack& callback,
                             engine::Object* asset) {
  --LoadingCount;
  // A use is counted on delivery, not on request. If the caller gave it back early, the count
  // stood at -1 and becomes 0 here; normally a first use goes from 0 to 1.
  AddEffectCount(key);
  // The caller gave the use back before it came, and nothing else is loading: nobody waits.
  if (CheckReleaseEffect(key)) return;
  GameObject* instance = nullptr;
  // An asset that is missing or no GameObject still counts as a use, so the caller has to give it
  // back with DeleteEffect and null. Two loads of one path in flight each add their own instance.
  if (auto* templ = dynamic_cast<GameObject*>(asset)) {
    instance = engine::Instantiate(templ);
    EffectPool[key].emplace_back(instance);
    ++Record.value().lent;
  }
  if (callback) callback(obj, instance);
}

void EffectManager::DeleteEffect(const std::string& path, GameObject* go) {
  if (!go) {
    ReleaseEffect(path);
    return;
  }
  engine::Transform* t = go->transform();
  // Detached first, so that destroying the former parent doesn't take the pooled instance with it.
  t->SetParent(nullptr, true);
  go->SetActive(false);
  t->set_localPosition(engine::Vector3::zero());
  SetEffectActive(go, false);
  // A projectile is added per flight.
  if (FireBall* ball = go->GetComponent<FireBall>()) engine::Object::DestroyImmediate(ball);
  // Keyed by instance, so giving the same one back twice while it waits only renews the deadline
  // and its use is counted off once.
  EffectReleaseData& entry = EffectCloseList[go->GetInstanceID()];
  entry.go = go;
  entry.time = engine::Time::time() + kCloseDelay;
  if (entry.path != path) {
    entry.path = path;
    entry.key = engine::ToLowerInvariant(path);
  }
}

void EffectManager::ReleaseEffect(const std::string& path) { CountOff(engine::ToLowerInvariant(path)); }

void EffectManager::CountOff(const std::string& key) {
  // A missing entry starts at 0 and becomes -1, which records a use given back before its load
  // arrived.
  --EffectCountDic[key];
  CheckReleaseEffect(key);
}

void EffectManager::AddEffectCount(const std::string& key) { ++EffectCountDic[key]; }

bool EffectManager::CheckReleaseEffect(const std::string& key) {
  auto users = EffectCountDic.find(key);
  // Tests for exactly 0, because a negative count means a delivery is still to come. A path
  // without an entry has no users.
  if ((users != EffectCountDic.end() && users->second != 0) || LoadingCount != 0) return false;
  if (users != EffectCountDic.end()) EffectCountDic.erase(users);
  EffectReleaseTime[key] = engine::Time::time() + kReleaseDelay;
  return true;
}

// Returns a live instance whether lent or idle, as LoadEffect needs it only as proof of life and
// as a source for cloning.
GameObject* EffectManager::GetFirstEffect(const std::string& key) const {
  auto list = EffectPool.find(key);
  if (list == EffectPool.end()) return nullptr;
  for (const auto& ref : list->second)
    if (GameObject* go = ref.get()) return go;
  return nullptr;
}

GameObject* EffectManager::GetFirstFreeEffect(const std::string& key) const {
  auto list = EffectPool.find(key);
  if (list == EffectPool.end()) return nullptr;
  for (const auto& ref : list->second)
    if (IsFree(ref.get())) return ref.get();
  return nullptr;
}

// ---- the release tick ----

void EffectManager::ReleaseTick(float now) {
  // An instance given back at 100 s is due at 105. If a tick at 105.4 counts off the last use, the
  // path is due at 110.4 and goes on the first tick after that.
  lastUpdateTime = now;
  // Taken out first (the nodes keep their keys), so nothing the destruction runs can disturb the walk.
  tempList.clear();
  for (auto it = EffectReleaseTime.begin(); it != EffectReleaseTime.end();) {
    // Taken before the extract, which invalidates the iterator to the removed element.
    auto next = std::next(it);
    if (now > it->second) tempList.push_back(EffectReleaseTime.extract(it));
    it = next;
  }
  ResourceManager* resources = ResourceManager::Instance.get();
  for (auto& due : tempList) {
    const std::string& key = due.key();
    if (auto list = EffectPool.find(key); list != EffectPool.end()) {
      std::vector<engine::Ref<GameObject>> instances = std::move(list->second);
      // The path leaves the pool before its instances are destroyed, so code run by the
      // destruction no longer finds them there.
      EffectPool.erase(list);
      for (const auto& ref : instances)
        if (GameObject* go = ref.get()) engine::Object::DestroyImmediate(go);
    }
    ++Record.value().released;
    if (resources) resources->ReleaseRes(key);
  }
  tempList.clear();

  tempList1.clear();
  for (const auto& [id, entry] : EffectCloseList)
    if (now > entry.time) tempList1.push_back(id);
  for (int32_t id : tempList1) {
    auto entry = EffectCloseList.find(id);
    // Hiding an earlier instance can run other code, so each id is looked up again and skipped if
    // it has gone.
    if (entry == EffectCloseList.end()) continue;
    // Destroyed elsewhere: dropped without a count-off.
    if (GameObject* go = entry->second.go.get()) {
      go->SetActive(false);
      CountOff(entry->second.key);
    }
    // Must follow CountOff, which reads the key by reference from this entry.
    EffectCloseList.erase(entry);
  }
}

// ---- counters and clean-up ----

void EffectManager::AddEffect() {
  ++effectCount;
  int32_t& peak = Record.value().peakEffectCount;
  peak = std::max(peak, effectCount);
}

// Destroys the instances waiting to be counted off. Their references stay in the pool lists, where
// the lookups pass over them.
void EffectManager::ClearEffect() {
  effectCount = grabEffectCount = effectBloomCount = roleEffectCount = 0;
  for (const auto& [id, entry] : EffectCloseList)
    if (GameObject* go = entry.go.get()) engine::Object::DestroyImmediate(go);
  EffectCloseList.clear();
}

void EffectManager::ReleaseAllEffect() {
  // Instances go before the resources they were made from.
  for (const auto& [key, list] : EffectPool)
    for (const auto& ref : list)
      if (GameObject* go = ref.get()) engine::Object::DestroyImmediate(go);
  if (ResourceManager* resources = ResourceManager::Instance.get()) {
    // Paths in use are in the count table and those waiting for release in the other, so both are
    // walked.
    for (const auto& [key, users] : EffectCountDic) resources->ReleaseRes(key);
    for (const auto& [key, due] : EffectReleaseTime) resources->ReleaseRes(key);
  }
  EffectPool.clear();
  EffectCountDic.clear();
  EffectReleaseTime.clear();
}

// ---- instances ----

void EffectManager::ReActiveEffect(GameObject* go) {
  if (!go) return;
  // Inactive children are included because a mover with a delay hides its own object, and the
  // instance itself is still hidden at this point.
  for (DorvinTransform* mover : go->GetComponentsInChildren<DorvinTransform>(true)) mover->Init();
  for (Delay* delay : go->GetComponentsInChildren<Delay>(true)) delay->Init();
  for (EffectTimeDelay* timed : go->GetComponentsInChildren<EffectTimeDelay>(true)) timed->Init();
}

void EffectManager::SetEffectActive(GameObject* go, bool active) {
  if (!go) return;
  // The searches include inactive objects; otherwise renderer objects hidden by an earlier call
  // with false would not be found to show them again.
  for (engine::ParticleSystem* ps : go->GetComponentsInChildren<engine::ParticleSystem>(true))
    ps->emission().enabled = active;
  for (engine::ParticleEmitter* emitter : go->GetComponentsInChildren<engine::ParticleEmitter>(true))
    emitter->emit = active;
  for (engine::MeshRenderer* r : go->GetComponentsInChildren<engine::MeshRenderer>(true))
    r->gameObject()->SetActive(active);
  for (engine::SkinnedMeshRenderer* r : go->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
    r->gameObject()->SetActive(active);
}

void ReflectEffectManager() {
  // Not bound for the scripts: the lower layers reach it through their ports.
  engine::Reflect<EffectManager>();
}
