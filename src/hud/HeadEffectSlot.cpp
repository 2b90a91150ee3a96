/*
 * Borrows one pooled effect at a time through an asynchronous load. Request first gives back the
 * old use, then loads with a callback that remembers the current generation; GiveBack raises that
 * generation, so a late arrival sees the mismatch and returns its own instance. An empty path
 * marks an empty slot.
 */
#include "hud/HeadEffectSlot.h"

#include "core/LogManager.h"
#include "engine/core/GameObject.h"
#include "presentation/EffectManager.h"

namespace {

void GiveBackTo(const std::string& path, engine::GameObject* instance) {
  if (EffectManager* pool = EffectManager::Instance.get()) pool->DeleteEffect(path, instance);
}

}  // namespace

void HeadEffectSlot::Request(const std::string& path, Attach attach) {
  GiveBack();
  EffectManager* pool = EffectManager::Instance.get();
  if (!pool) {
    LogManager::LogError("HeadName: no effect pool for " + path);
    return;
  }
  State& s = *state_;
  s.path = path;
  s.loading = true;
  const uint32_t generation = s.generation;
  // The callback holds the state by shared pointer, so it can still compare generations after the
  // slot itself is gone.
  std::shared_ptr<State> state = state_;
  pool->LoadEffect(path, engine::Variant(),
                   AsyncLoadCallBack([state, generation, path, attach = std::move(attach)](engine::Variant,
                                                                                           engine::Object* asset) {
                     auto* fx = dynamic_cast<engine::GameObject*>(asset);
                     // No longer wanted: its use was left open for this arrival to close.
                     if (generation != state->generation) {
                       GiveBackTo(path, fx);
                       return;
                     }
                     state->loading = false;
                     if (!fx || !attach || !attach(*fx)) {
                       // A failed or refused load closes its use here; clearing the path keeps a
                       // later GiveBack from returning it a second time.
                       ++state->generation;
                       state->path.clear();
                       GiveBackTo(path, fx);
                       return;
                     }
                     state->instance = fx;
                   }));
}

void HeadEffectSlot::GiveBack() {
  State& s = *state_;
  if (s.path.empty()) return;
  ++s.generation;
  // A use still loading is given back when its instance comes.
  if (!s.loading) GiveBackTo(s.path, s.instance.get());
  s.loading = false;
  s.instance = nullptr;
  s.path.clear();
}

engine::GameObject* HeadEffectSlot::instance() const { return state_->instance.get(); }
