#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

// One use of an effect from the effect pool, asked for once and given back once. The pool counts
// a use when it delivers (an instance, or nothing when the load failed), so the use goes back at
// the give-back when it was delivered, and otherwise by its delivery, which then hides the late
// instance and hands it straight back. Dropping the object gives the use back too.
class PooledEffect {
 public:
  using Arrived = std::function<void(engine::GameObject*)>;

  PooledEffect() = default;
  ~PooledEffect();
  PooledEffect(const PooledEffect&) = delete;
  PooledEffect& operator=(const PooledEffect&) = delete;

  // Asks the pool for an instance of `path`; `arrived` gets it (never null) unless the use was
  // given back first. Once only; without a pool nothing is asked.
  void Load(const std::string& path, Arrived arrived);
  void GiveBack();

  // The delivered instance, while it lives and the use is held.
  engine::GameObject* instance() const;
  bool requested() const { return requested_; }

 private:
  struct State {
    std::string path;
    bool delivered = false;
    bool givenBack = false;
    engine::Ref<engine::GameObject> instance;
  };
  bool requested_ = false;
  std::shared_ptr<State> state_;
};
