// The main player's own effects: the level-up burst, the splash ring on water, the healing glow
// out of battle, the timed effects the scripts attach from the effect pool, and what the
// controller does when it is enabled, disabled, destroyed and when the application loses focus.
#include <string>
#include <utility>

#include "control/ControlPorts.h"
#include "control/KeyboardMsg.h"
#include "control/MainPlayerController.h"
#include "core/ConstDefine.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "roles/BaseObject.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleObject.h"
#include "walkmap/MainPlayerFindPathController.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// The level-up burst shows this long.
constexpr float kLevelUpSeconds = 5;
// The water and healing tests run at most this often.
constexpr float kTestInterval = 1;
// The water ray's length, from above the head straight down.
constexpr float kWaterRayLength = 10;

// Local engine time, used for effects alone; the move reports run on the server clock.
float Now() { return engine::Time::time(); }

// Parents without keeping the world pose, then resets the local one, so the effect sits at the
// player's origin whatever offset, scale or rotation its prefab carried.
void PutUnder(engine::Transform* t, engine::Transform* parent) {
  t->SetParent(parent, false);
  t->set_localPosition(Vector3(0, 0, 0));
  t->set_localScale(Vector3(1, 1, 1));
  t->set_localRotation(engine::Quaternion::identity());
}

// Clears the reference even when its object has already gone, so an empty slot is fine.
void DestroyNow(engine::Ref<GameObject>& go) {
  if (GameObject* g = go.get()) engine::Object::DestroyImmediate(g);
  go = nullptr;
}

}  // namespace

// Switching emission instead of the object lets particles already in the air live out their time.
// Null is accepted, since OnDead may run before the glow has loaded.
void MainPlayerController::SetEffectActive(GameObject* go, bool active) {
  if (!go) return;
  for (engine::ParticleSystem* ps : go->GetComponentsInChildren<engine::ParticleSystem>(false))
    ps->emission().enabled = active;
}

// --- loading ---

GameObject* MainPlayerController::AttachEffect(engine::Object* res) {
  auto* templ = dynamic_cast<GameObject*>(res);
  // A load can finish after OnDestroy has cleared the effect slots; an instance made then would
  // have no owner to destroy it.
  if (!templ || IsDestroy) return nullptr;
  GameObject* instance = engine::Instantiate(templ);
  BaseObject::SetLayer(instance->transform(), ConstDefine::Layer::EffectBlend);
  return instance;
}

void MainPlayerController::OnLoadLevelUpEffect(engine::Variant obj, engine::Object* res) {
  (void)obj;
  GameObject* effect = AttachEffect(res);
  if (!effect) return;
  LevelUpEffect = effect;
  PutUnder(effect->transform(), transform());
  // The burst is hidden as a whole object, because LevelUp shows it with SetActive; the water and
  // healing effects stay active and have only their emission switched.
  effect->SetActive(false);
}

void MainPlayerController::OnLoadWaterEffect(engine::Variant obj, engine::Object* res) {
  (void)obj;
  GameObject* effect = AttachEffect(res);
  if (!effect) return;
  WaterEffect = effect;
  SetEffectActive(effect, false);
  PutUnder(effect->transform(), transform());
}

void MainPlayerController::OnLoadHpEffect(engine::Variant obj, engine::Object* res) {
  (void)obj;
  GameObject* effect = AttachEffect(res);
  if (!effect) return;
  HpEffect = effect;
  SetEffectActive(effect, false);
  PutUnder(effect->transform(), transform());
}

// --- level-up and death ---

void MainPlayerController::LevelUp() {
  GameObject* effect = LevelUpEffect.get();
  if (!effect) return;
  // A second level-up during the burst restarts the five seconds: calls at 100 and 103 hide it
  // after 108, not 105.
  levelUpTime = Now();
  effect->SetActive(true);
}

void MainPlayerController::OnDead() {
  SetEffectActive(HpEffect.get(), false);
  // Kept in step with the emission, since UpdateHpEffect acts only when the wanted state differs
  // from this flag.
  isHpEffectActive = false;
}

void MainPlayerController::UpdateLevelEffect() {
  GameObject* effect = LevelUpEffect.get();
  if (!effect || !(Now() > levelUpTime + kLevelUpSeconds)) return;
  // Parks the timer: adding five to the largest float changes nothing, so the test above stays
  // false until the next LevelUp and the hiding runs once per burst.
  levelUpTime = kLargest;
  effect->SetActive(false);
}

void MainPlayerController::UpdateHpEffect() {
  GameObject* effect = HpEffect.get();
  const float now = Now();
  if (!effect || !(now > hpEffectTime + kTestInterval)) return;
  hpEffectTime = now;
  const bool active = !RoleObject->InBattle && RoleObject->Hp < RoleObject->MaxHp;
  // Walks the particle systems only on a change, not at every test.
  if (active == isHpEffectActive) return;
  SetEffectActive(effect, active);
  isHpEffectActive = active;
}

// --- water ---

bool MainPlayerController::WaterTest(float& surface, bool& inDepth) {
  // The ray starts this far above the feet. With a BodyRadius.y of 1 the start is 2 above them: a
  // surface 0.5 above the feet counts as in the water, while one 0.3 below is hit but leaves
  // inDepth false.
  const float reach = RoleObject->RoleTab->BodyRadius.y + 1;
  const Vector3 feet = Position();
  // Hit1 is a one-element buffer shared with the wall rays, so its result must be read before the
  // next ray. On a miss both outputs keep the caller's values.
  if (engine::Physics::RaycastNonAlloc(feet + Vector3(0, reach, 0), Vector3(0, -1, 0), Hit1, kWaterRayLength,
                                       ConstDefine::LayerMask::Water) == 0)
    return false;
  surface = Hit1[0].point.y;
  const float depth = surface - feet.y;
  inDepth = depth > 0 && depth < reach;
  return true;
}

namespace {

// The ring floats on the surface under the player.
void OnSurface(GameObject* ring, float height) {
  // The ring is a child of the player and would rise and sink with it; writing the world height
  // pins it to the surface.
  engine::Transform* t = ring->transform();
  const Vector3 at = t->position();
  t->set_position(Vector3(at.x, height, at.z));
}

}  // namespace

void MainPlayerController::UpdateWaterEffect() {
  GameObject* ring = WaterEffect.get();
  if (!RoleObject || !RoleObject->RoleTab || !ring) return;
  const float now = Now();
  // While moving, the ray runs about once a second and isInWater and waterHeight carry its answer
  // through the frames between.
  if (RoleObject->IsMove) {
    if (now > waterEffectTime + kTestInterval) {
      waterEffectTime = now;
      float surface = 0;
      bool inDepth = false;
      isInWater = WaterTest(surface, inDepth) && inDepth;
      if (isInWater) waterHeight = surface;
    }
    if (isInWater != isWaterEffectActive) {
      SetEffectActive(ring, isInWater);
      isWaterEffectActive = isInWater;
    }
    if (isInWater) OnSurface(ring, waterHeight);
    return;
  }
  if (!isWaterEffectActive) return;
  // Standing still, the ring outlives the last test by at most about a second: tested at 20.0 and
  // stopped at 20.4, it goes off at 21.0. isInWater is left alone, so IsRoleInWater keeps its
  // answer.
  if (now >= waterEffectTime + kTestInterval) {
    waterEffectTime = now;
    SetEffectActive(ring, false);
    isWaterEffectActive = false;
  } else {
    OnSurface(ring, waterHeight);
  }
}

void MainPlayerController::CheckDropWaterEffect() {
  GameObject* ring = WaterEffect.get();
  if (!RoleObject || !RoleObject->RoleTab || !ring) return;
  float surface = 0;
  bool inDepth = false;
  bool active = false;
  if (WaterTest(surface, inDepth)) {
    if (inDepth) {
      // The splash alone: whether the player stands in water is the move test's to say.
      waterHeight = surface;
      // Starts the hold time that UpdateWaterEffect checks, so a player who lands and stands still
      // shows the splash for a second.
      waterEffectTime = Now();
      active = true;
    } else {
      isInWater = false;
    }
  }
  if (active == isWaterEffectActive) return;
  SetEffectActive(ring, active);
  isWaterEffectActive = active;
  OnSurface(ring, waterHeight);
}

// --- timed effects ---

void MainPlayerController::PlayEffect(const std::string& path, float fDeleteTime) {
  // The lifetime counts from the request, not the delivery: a 3 second effect asked for at 10 and
  // delivered at 11 ends at 13.
  EffectObject record{0, path, fDeleteTime, Now(), nullptr};
  // A delivery that finds this controller gone hands its instance straight back.
  engine::Ref<MainPlayerController> self(this);
  ControlPorts::Effects().LoadEffect(path, [self, record = std::move(record)](GameObject* instance) {
    MainPlayerController* c = self.get();
    if (c && !c->IsDestroy) c->OnLoadEffect(record, instance);
    else ControlPorts::Effects().DeleteEffect(record.path, instance);
  });
}

void MainPlayerController::OnLoadEffect(EffectObject record, GameObject* instance) {
  if (!instance) {
    // The pool counted the delivery all the same.
    ControlPorts::Effects().DeleteEffect(record.path, nullptr);
    return;
  }
  engine::Transform* t = instance->transform();
  t->SetParent(transform(), false);
  t->set_localPosition(Vector3(0, 0, 0));
  record.mObject = instance;
  effectlist.push_back(std::move(record));
}

void MainPlayerController::UpdateDynamicEffect() {
  const float now = Now();
  // The index advances only past entries that stay, because an erase moves the next entry into the
  // current slot.
  for (std::size_t i = 0; i < effectlist.size();) {
    EffectObject& e = effectlist[i];
    if (!(e.fTime <= now - e.fStart)) {
      ++i;
      continue;
    }
    GameObject* go = e.mObject.get();
    // Detached first, so that the pooled instance does not remain a child of the player and die
    // with it.
    if (go) go->transform()->SetParent(nullptr);
    // The path is moved out before the erase, which invalidates the reference e. An entry whose
    // object has vanished is still given back, with null, to keep the pool's count right.
    const std::string path = std::move(e.path);
    effectlist.erase(effectlist.begin() + static_cast<std::ptrdiff_t>(i));
    ControlPorts::Effects().DeleteEffect(path, go);
  }
}

void MainPlayerController::ReleaseTimedEffects() {
  std::vector<EffectObject> list;
  // Empties the member before the pool is called, so no entry can be given back twice.
  list.swap(effectlist);
  // When the player's object goes as well its children go with it: only the uses are given back.
  const bool objectGoes = gameObject()->destroyMarked();
  IControlEffects& pool = ControlPorts::Effects();
  for (EffectObject& e : list) {
    GameObject* go = objectGoes ? nullptr : e.mObject.get();
    if (go) go->transform()->SetParent(nullptr);
    pool.DeleteEffect(e.path, go);
  }
}

// --- the component's life ---

void MainPlayerController::OnEnable() {
  // The listener exists only once it has been created, so enabling may come before it.
  if (playerAudioListener) playerAudioListener->Enable(true);
}

void MainPlayerController::OnDisable() {
  if (playerAudioListener) playerAudioListener->Enable(false);
}

void MainPlayerController::OnApplicationFocus(bool focus) {
  if (focus) return;
  if (const std::shared_ptr<KeyboardMsg>& keys = KeyboardMsg::Instance()) keys->LostFocus();
}

void MainPlayerController::OnDestroy() {
  // Set before anything is torn down, so that late deliveries to AttachEffect and PlayEffect are
  // turned away.
  IsDestroy = true;
  if (::MainPlayerFindPathController* paths = MainPlayerFindPathController.get())
    engine::Object::DestroyImmediate(paths);
  MainPlayerFindPathController = nullptr;
  for (engine::Ref<GameObject>* effect :
       {&SelectEffect, &LevelUpEffect, &WaterEffect, &HpEffect, &ownSideBattleEffect, &enemySideBattleEffect})
    DestroyNow(*effect);
  ReleaseTimedEffects();
  if (playerAudioListener) playerAudioListener->Release();
  playerAudioListener.reset();
  // A newer controller may already have taken Instance; only the owner clears it.
  if (Instance.get() == this) Instance.reset();
}
