/*
 * Forwards a behaviour's enabled state, coroutines and timed calls to the engine's lifecycle,
 * routines and invokes members, and publishes them by name through reflection. No list of running
 * routines or pending calls is kept here. Instead `this` is passed along as the owner, and the
 * calls that stop or cancel in bulk pass the same pointer.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"
#include "engine/log/Log.h"

namespace engine {

void Behaviour::set_enabled(bool on) {
  // An unchanged value returns early, so the lifecycle hears only of real changes. The flag is
  // stored before the notification, so enabled() already gives the new value while it is handled.
  if (enabled_ == on) return;
  enabled_ = on;
  Engine::Require().lifecycle.BehaviourEnabledChanged(this);
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
  // The null test must come first because the next one dereferences the game object. enabled_ is
  // not consulted, so a disabled behaviour on an active object passes. On refusal the routine is
  // dropped and the caller gets an empty handle.
  if (!gameObject() || !gameObject()->activeInHierarchy() || destroyMarked()) {
    LogError("Coroutine couldn't be started because the the game object '" + name() + "' is inactive!");
    return {};
  }
  return Engine::Require().routines.Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) { Engine::Require().routines.Stop(handle); }

void Behaviour::StopAllCoroutines() { Engine::Require().routines.StopAll(this); }

void Behaviour::Invoke(std::string_view method, float delay) {
  // The last argument is the repeat rate, and 0 asks for a single call. InvokeRepeating refuses
  // 0.00001 and below, so it never passes 0 itself.
  Engine::Require().invokes.Invoke(this, method, delay, 0);
}

void Behaviour::InvokeRepeating(std::string_view method, float delay, float rate) {
  if (rate <= 0.00001f) {
    LogError("InvokeRepeating: the repeat rate must be greater than 0.00001");
    return;
  }
  Engine::Require().invokes.Invoke(this, method, delay, rate);
}

void Behaviour::CancelInvoke() { Engine::Require().invokes.Cancel(this); }

void Behaviour::CancelInvoke(std::string_view method) { Engine::Require().invokes.Cancel(this, method); }

bool Behaviour::IsInvoking(std::string_view method) const {
  return Engine::Require().invokes.IsInvoking(this, method);
}

void ReflectBehaviour() {
  // The CancelInvoke overloads share one name and differ in argument count, 0 or 1. Their lambdas
  // select the C++ overload, since the bare member address would be ambiguous.
  Reflect<Behaviour>()
      .Prop("enabled", &Behaviour::enabled, &Behaviour::set_enabled)
      .Prop("isActiveAndEnabled", &Behaviour::isActiveAndEnabled)
      .Method("Invoke", [](Behaviour& b, std::string_view method, float delay) { b.Invoke(method, delay); })
      .Method("InvokeRepeating", [](Behaviour& b, std::string_view method, float delay, float rate) {
        b.InvokeRepeating(method, delay, rate);
      })
      .Method("CancelInvoke", [](Behaviour& b) { b.CancelInvoke(); })
      .Method("CancelInvoke", [](Behaviour& b, std::string_view method) { b.CancelInvoke(method); })
      .Method("IsInvoking", [](Behaviour& b, std::string_view method) { return b.IsInvoking(method); })
      .Method("StopAllCoroutines", &Behaviour::StopAllCoroutines);
}

}  // namespace engine
