#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Behaviour;
class Component;
class GameObject;
class Object;

// The engine's life-cycle rules: Awake and OnEnable on activation, Start before the first
// update, the per-phase callback lists, and destruction at the end of the frame.
class Lifecycle {
 public:
  enum Phase { kFixed = 0, kUpdate, kLate, kGui, kPhaseCount };

  // A component was attached to an object (Awake/OnEnable when the object is active).
  void ComponentAdded(Component* c);
  // The object's activeInHierarchy flag changed for these objects, listed in pre-order.
  void ActivationChanged(const std::vector<GameObject*>& changed, bool nowActive);
  void BehaviourEnabledChanged(Behaviour* b);

  void RunPendingStarts();
  void RunPhase(Phase phase);

  void MarkDestroy(Object* obj);
  void DestroyImmediate(Object* obj);
  // End-of-frame step: destroys everything marked, including what destruction marks.
  void DestroyMarked();
  bool HasMarked() const { return !destroyQueue_.empty(); }

  // Calls `fn` on every active behaviour with the given callback, by (execution order, id).
  void Broadcast(uint32_t callbackBit, const std::function<void(Behaviour&)>& fn);

  // Records every callback the lifecycle makes (name, object), for order tests.
  std::function<void(std::string_view, Object*)> trace;

  // Runs one callback with the engine's error rule: exceptions are reported and the frame goes on.
  template <class F>
  void Call(Behaviour* b, const char* name, F&& fn) {
    if (trace) trace(name, TraceObject(b));
    try {
      fn();
    } catch (const std::exception& e) {
      ReportException(e.what());
    } catch (...) {
      ReportException(name);
    }
  }

 private:
  struct Entry {
    int order;
    int32_t id;
    uint32_t epoch;
    Ref<Behaviour> ref;
  };
  struct CallbackList {
    std::vector<Entry> entries;  // sorted by (order, id)
    // The entries whose behaviours have started, by pointer and entry index: valid while no
    // behaviour has left the lists since the last compaction (destruction always deactivates
    // first) and none has started since.
    struct Started {
      Behaviour* behaviour;
      std::size_t entry;
    };
    std::vector<Started> started;
    uint64_t seenStarts = 0;
    std::vector<Entry> pending;  // joins at the start of the next phase
    uint64_t seenDeactivations = 0;
  };

  static Object* TraceObject(Behaviour* b);
  static void ReportException(const char* what);
  void Activate(Behaviour* b);
  void Deactivate(Behaviour* b);
  void Join(Behaviour* b);
  void Merge(CallbackList& list);
  template <class Callback>
  void RunEntries(const CallbackList& list, const char* name, Callback callback);
  void DestroyGameObject(GameObject* go);
  void DestroyComponent(Component* c);

  CallbackList lists_[kPhaseCount];
  std::vector<Ref<Behaviour>> pendingStart_;
  uint64_t deactivations_ = 0;  // lists compact only after a behaviour left them
  uint64_t starts_ = 0;
  std::vector<Ref<Object>> destroyQueue_;
};

}  // namespace engine
