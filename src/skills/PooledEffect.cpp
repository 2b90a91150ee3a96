/*
 * Ties one pool request to one give-back, even when the load finishes after the owner is gone.
 * `Load` and its callback share a small state, and whichever of delivery and `GiveBack` comes
 * second returns the use to the pool.
 */
#include "skills/PooledEffect.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "presentation/EffectManager.h"

PooledEffect::~PooledEffect() { GiveBack(); }

void PooledEffect::Load(const std::string& path, Arrived arrived) {
  if (requested_) return;
  // Set before the pool check, so a call without a pool uses up the one request.
  requested_ = true;
  EffectManager* pool = EffectManager::Instance.get();
  if (!pool) return;
  auto state = std::make_shared<State>();
  state->path = path;
  state_ = state;
  pool->LoadEffect(path, engine::Variant(),
                   AsyncLoadCallBack([state, arrived = std::move(arrived)](engine::Variant, engine::Object* asset) {
                     state->delivered = true;
                     auto* go = dynamic_cast<engine::GameObject*>(asset);
                     if (state->givenBack) {
                       if (go) go->SetActive(false);
                       // A failed load is given back too, with a null instance, because its
                       // delivery counted as a use.
                       if (EffectManager* p = EffectManager::Instance.get()) p->DeleteEffect(state->path, go);
                       return;
                     }
                     state->instance = go;
                     if (go && arrived) arrived(go);
                   }));
}

void PooledEffect::GiveBack() {
  if (!state_ || state_->givenBack) return;
  state_->givenBack = true;
  if (!state_->delivered) return;  // its delivery gives it back
  if (EffectManager* pool = EffectManager::Instance.get()) pool->DeleteEffect(state_->path, state_->instance.get());
  state_->instance = nullptr;
}

engine::GameObject* PooledEffect::instance() const {
  return state_ && !state_->givenBack ? state_->instance.get() : nullptr;
}
