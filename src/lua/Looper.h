#pragma once

#include <memory>

#include "engine/core/Behaviour.h"
#include "lua/Function.h"

namespace lua {

class State;

// Raises the scripts' per-frame events through the support chunk's dispatchers: UpdateBeat
// (deltaTime, unscaledDeltaTime), LateUpdateBeat and FixedUpdateBeat (fixedDeltaTime).
class Looper : public engine::Behaviour {
  MM_OBJECT(Looper, engine::Behaviour)
 public:
  Looper() = default;
  // Takes the dispatcher handles of the state (after State::Start).
  void SetState(State& state);

  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  template <class... A>
  void Raise(std::shared_ptr<Function>& fn, const A&... args);

  std::shared_ptr<Function> update_, lateUpdate_, fixedUpdate_;
};

}  // namespace lua
