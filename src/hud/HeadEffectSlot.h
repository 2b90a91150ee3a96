#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}  // namespace engine

// One effect instance that a head display borrows from the effect pool (its title effect, its
// gather flag): at most one at a time, given back when the display asks for another or goes. A
// request still in flight when it stops being wanted gives its instance back itself on arrival,
// so a late instance is never attached and every use is counted off the pool exactly once.
class HeadEffectSlot {
 public:
  // Puts an arrived instance in place; false refuses it (what it needs is gone), and the
  // instance goes back at once.
  using Attach = std::function<bool(engine::GameObject&)>;

  HeadEffectSlot() : state_(std::make_shared<State>()) {}

  // Gives back what the slot holds or awaits, then asks the pool for an instance of `path`.
  void Request(const std::string& path, Attach attach);
  // Gives back the instance held (or the use still loading); the slot is empty afterwards.
  void GiveBack();

  engine::GameObject* instance() const;
  bool loading() const { return state_->loading; }

 private:
  struct State {
    std::string path;
    engine::Ref<engine::GameObject> instance;
    bool loading = false;
    // Moves on with every request and give-back; an arrival of an older one is stale.
    uint32_t generation = 0;
  };
  std::shared_ptr<State> state_;
};
