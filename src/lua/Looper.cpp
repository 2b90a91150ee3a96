/*
 * Passes the engine's per-frame callbacks on to three Lua dispatcher functions. SetState has to
 * run first, on a started state; before that the handles are empty and the frame methods do
 * nothing. Raise logs a Lua error instead of passing it up, so the next frame calls again, and
 * drops all three handles once the state is gone.
 */
#include "lua/Looper.h"

#include "engine/core/Time.h"
#include "engine/log/Log.h"
#include "lua/State.h"

namespace lua {

void Looper::SetState(State& state) {
  update_ = state.GetFunction("BindingSupport.Update");
  lateUpdate_ = state.GetFunction("BindingSupport.LateUpdate");
  fixedUpdate_ = state.GetFunction("BindingSupport.FixedUpdate");
  // A missing dispatcher is only logged: Raise skips its empty handle while the others go on
  // running.
  if (!update_ || !lateUpdate_ || !fixedUpdate_)
    engine::LogError("Looper: the support chunk's dispatchers are missing (was the state started?)");
}

template <class... A>
void Looper::Raise(std::shared_ptr<Function>& fn, const A&... args) {
  if (!fn) return;
  if (!fn->IsValid()) {
    // The state went away under the looper: stop calling, once reported.
    engine::LogError("Looper: its Lua state has been disposed");
    update_.reset();
    lateUpdate_.reset();
    fixedUpdate_.reset();
    return;
  }
  try {
    fn->CallR<void>(args...);
  } catch (const LuaError& e) {
    engine::LogMessage(engine::LogType::Error, e.what(), e.traceback());
  }
}

void Looper::Update() {
  Raise(update_, engine::Time::deltaTime(), engine::Time::unscaledDeltaTime(), engine::Time::time(),
        engine::Time::unscaledTime(), engine::Time::frameCount(), engine::Time::timeScale(),
        engine::Time::realtimeSinceStartup());
}

void Looper::LateUpdate() { Raise(lateUpdate_); }

void Looper::FixedUpdate() { Raise(fixedUpdate_, engine::Time::fixedDeltaTime()); }

void Looper::OnDestroy() {
  update_.reset();
  lateUpdate_.reset();
  fixedUpdate_.reset();
}

}  // namespace lua
