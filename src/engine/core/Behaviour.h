/*
 * Defines the base class for components with life-cycle callbacks, and works out at compile time
 * which of them a class overrides. Each callback has an empty virtual method, a CallbackBit and an
 * MM_CB line in CallbackMaskOf, and the three must be kept in step. The run-time state is private,
 * and Lifecycle and GameObject reach it as friends.
 */
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {

class RenderTexture;

// Life-cycle callbacks a behaviour may override; only overridden ones enter the per-phase lists.
enum CallbackBit : uint32_t {
  // Each callback owns one bit, so a set of them fits in a uint32_t: Awake with Update is 1 | 16 =
  // 17.
  kAwake = 1u << 0, kOnEnable = 1u << 1, kStart = 1u << 2, kFixedUpdate = 1u << 3, kUpdate = 1u << 4,
  kLateUpdate = 1u << 5, kOnGUI = 1u << 6, kOnDisable = 1u << 7, kOnDestroy = 1u << 8,
  kOnApplicationPause = 1u << 9, kOnApplicationFocus = 1u << 10, kOnApplicationQuit = 1u << 11,
  kOnPreCull = 1u << 12, kOnPreRender = 1u << 13, kOnPostRender = 1u << 14, kOnRenderImage = 1u << 15,
  kOnDrawGizmos = 1u << 16,
};

class Behaviour : public Component {
  MM_OBJECT(Behaviour, Component)
 public:
  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  // Tells what the lifecycle has reached, not what was asked for. A newly built behaviour has
  // enabled_ true and active_ false, so enabled() and this method disagree until it is activated.
  bool isActiveAndEnabled() const { return active_; }

  // The bodies are empty rather than pure, so a subclass writes only the callbacks it needs.
  // Parameter types matter to CallbackMaskOf as well as to overriding.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationQuit() {}
  virtual void OnPreCull() {}
  virtual void OnPreRender() {}
  virtual void OnPostRender() {}
  virtual void OnRenderImage(RenderTexture*, RenderTexture*) {}
  virtual void OnDrawGizmos() {}

  // Resumable routines; they stop when the object deactivates or the behaviour dies.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  // Calls a registered method without arguments by name, on game time.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;

  uint32_t callbacks() const { return callbacks_; }
  bool started() const { return started_; }

 protected:
  Behaviour() = default;

 private:
  friend class Lifecycle;
  friend class GameObject;
  // A mask of CallbackBit values, where 0 means no callbacks.
  uint32_t callbacks_ = 0;
  uint32_t epoch_ = 0;  // changes on every enable, so stale list entries are skipped
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool active_ = false;  // OnEnable ran and OnDisable has not
};

namespace detail {

template <class T>
constexpr uint32_t CallbackMaskOf() {
  // The other branch is discarded for types not derived from Behaviour, so they compile without
  // having these callbacks and get an empty mask.
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    uint32_t m = 0;
// A pointer to an inherited member names the class that declares it. &T::Update is therefore a
// `void (Behaviour::*)()` until T, or a class between the two, overrides it, and then the type
// differs and the bit is set. A class overriding Start and Update gets 4 | 16 = 20. The override
// must be accessible here and not overloaded, or taking its address fails to compile.
#define MM_CB(fn, bit, ...) \
  if constexpr (!std::is_same_v<decltype(&T::fn), void (Behaviour::*)(__VA_ARGS__)>) m |= bit;
    MM_CB(Awake, kAwake)
    MM_CB(OnEnable, kOnEnable)
    MM_CB(Start, kStart)
    MM_CB(FixedUpdate, kFixedUpdate)
    MM_CB(Update, kUpdate)
    MM_CB(LateUpdate, kLateUpdate)
    MM_CB(OnGUI, kOnGUI)
    MM_CB(OnDisable, kOnDisable)
    MM_CB(OnDestroy, kOnDestroy)
    MM_CB(OnApplicationPause, kOnApplicationPause, bool)
    MM_CB(OnApplicationFocus, kOnApplicationFocus, bool)
    MM_CB(OnApplicationQuit, kOnApplicationQuit)
    MM_CB(OnPreCull, kOnPreCull)
    MM_CB(OnPreRender, kOnPreRender)
    MM_CB(OnPostRender, kOnPostRender)
    MM_CB(OnRenderImage, kOnRenderImage, RenderTexture*, RenderTexture*)
    MM_CB(OnDrawGizmos, kOnDrawGizmos)
#undef MM_CB
    return m;
  }
}
}  // namespace detail

}  // namespace engine
