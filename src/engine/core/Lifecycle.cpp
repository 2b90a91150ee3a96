/*
 * Runs the callbacks of behaviours from activation to destruction. Activate calls Awake, queues
 * the behaviour for its phases and for Start, then calls OnEnable; RunPendingStarts lets it into
 * the phase calls, and RunPhase merges the queued entries and walks the list. Deactivation only
 * raises a counter, by which the lists learn that they hold stale entries. Since a callback may
 * destroy objects, references are held across calls and checked again afterwards.
 */
#include "engine/core/Lifecycle.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
// Indexed by phase like lists_, so the order must follow the Phase values.
constexpr uint32_t kPhaseBits[Lifecycle::kPhaseCount] = {kFixedUpdate, kUpdate, kLateUpdate, kOnGUI};
constexpr std::size_t kFetchAhead = 6;
// Lower execution order goes first and the instance id breaks ties: (0, 7), (0, 9), (1, 2).
// Without the id, std::sort could leave equal orders in any sequence.
bool EntryLess(int order, int32_t id, int order2, int32_t id2) {
  return order != order2 ? order < order2 : id < id2;
}
}  // namespace

Object* Lifecycle::TraceObject(Behaviour* b) { return b; }

void Lifecycle::ReportException(const char* what) { LogMessage(LogType::Exception, what, ""); }

void Lifecycle::ComponentAdded(Component* c) {
  auto* b = dynamic_cast<Behaviour*>(c);
  // On an inactive object nothing runs yet, not even Awake; ActivationChanged does it later.
  if (!b || !c->gameObject()->activeInHierarchy()) return;
  Activate(b);
}

// All behaviours are collected before the first callback, because callbacks may add or remove
// components while the lists would be walked.
void Lifecycle::ActivationChanged(const std::vector<GameObject*>& changed, bool nowActive) {
  std::vector<Ref<Behaviour>> order;
  order.reserve(2 * changed.size());
  for (GameObject* go : changed)
    for (Component* c : go->components())
      if (auto* b = detail::ComponentAs<Behaviour>(c)) order.emplace_back(b);
  Engine& e = Engine::Require();
  for (const Ref<Behaviour>& ref : order) {
    Behaviour* b = ref.get();
    if (!b) continue;
    if (nowActive) {
      // An earlier callback in this loop may have switched the object off again.
      if (b->gameObject()->activeInHierarchy()) Activate(b);
    } else {
      Deactivate(b);
      // Routines stop when the object goes inactive; BehaviourEnabledChanged does not stop them
      // when only the behaviour is disabled.
      e.routines.StopAll(b);
    }
  }
}

void Lifecycle::BehaviourEnabledChanged(Behaviour* b) {
  if (!b->gameObject()->activeInHierarchy()) return;
  if (b->enabled_) Activate(b);
  else Deactivate(b);
}

void Lifecycle::Activate(Behaviour* b) {
  Ref<Behaviour> ref(b);
  if (!b->awoken_) {
    // Set before the call, so an activation from within Awake does not run it twice. The enabled
    // test comes later, so a disabled behaviour on an active object still gets Awake.
    b->awoken_ = true;
    if (b->callbacks_ & kAwake) Call(b, "Awake", [b] { b->Awake(); });
    if (!ref.get() || b->destroyMarked()) return;
  }
  // Tested after Awake, which may have disabled the behaviour, switched its object off or already
  // activated it.
  if (!b->enabled_ || b->active_ || !b->gameObject()->activeInHierarchy()) return;
  b->active_ = true;
  // Entries of an earlier activation become stale. If one was queued at epoch 3 and the behaviour
  // is disabled and enabled again, it joins at epoch 4 and Merge drops the old entry; without this
  // it would be called twice per phase.
  ++b->epoch_;
  Join(b);
  // One behaviour may be queued more than once before it starts; RunPendingStarts skips the
  // repeats.
  if (!b->started_) pendingStart_.push_back(ref);
  if (b->callbacks_ & kOnEnable) Call(b, "OnEnable", [b] { b->OnEnable(); });
}

void Lifecycle::Deactivate(Behaviour* b) {
  if (!b->active_) return;
  // Cleared before OnDisable, so a nested call returns at once. The entries stay in the lists
  // until the next Merge.
  b->active_ = false;
  ++deactivations_;
  if (b->callbacks_ & kOnDisable) Call(b, "OnDisable", [b] { b->OnDisable(); });
}

void Lifecycle::Join(Behaviour* b) {
  for (int p = 0; p < kPhaseCount; ++p) {
    if (!(b->callbacks_ & kPhaseBits[p])) continue;
    lists_[p].pending.push_back({b->GetClassInfo().executionOrder, b->GetInstanceID(), b->epoch_, Ref<Behaviour>(b)});
  }
}

// Brings a list up to date before its phase: drops stale entries, adds the pending ones in order,
// and rebuilds the started list. When neither counter has moved and nothing is pending, it costs a
// few comparisons.
void Lifecycle::Merge(CallbackList& list) {
  auto stale = [](const Entry& e) {
    Behaviour* b = e.ref.get();
    return !b || b->epoch_ != e.epoch || !b->active_;
  };
  bool changed = false;
  if (list.seenDeactivations != deactivations_) {
    list.entries.erase(std::remove_if(list.entries.begin(), list.entries.end(), stale), list.entries.end());
    list.seenDeactivations = deactivations_;
    changed = true;
  }
  if (!list.pending.empty()) {
    // A behaviour may have been disabled again before its entry was ever merged.
    for (Entry& e : list.pending)
      if (!stale(e)) list.entries.push_back(e);
    list.pending.clear();
    std::sort(list.entries.begin(), list.entries.end(),
              [](const Entry& a, const Entry& b) { return EntryLess(a.order, a.id, b.order, b.id); });
    changed = true;
  }
  // A Start alone changes no entry but does change which ones belong in the started list.
  if (!changed && list.seenStarts == starts_) return;
  list.seenStarts = starts_;
  list.started.clear();
  for (std::size_t i = 0; i < list.entries.size(); ++i)
    if (Behaviour* b = list.entries[i].ref.get(); b->started_) list.started.push_back({b, i});
}

void Lifecycle::RunPendingStarts() {
  if (pendingStart_.empty()) return;
  std::vector<Ref<Behaviour>> batch;
  // Behaviours queued by a Start callback land in the emptied queue and wait for the next call.
  batch.swap(pendingStart_);
  for (const Ref<Behaviour>& ref : batch) {
    Behaviour* b = ref.get();
    if (!b || b->started_) continue;
    if (!b->active_) {
      pendingStart_.push_back(ref);  // starts when it is enabled again
      continue;
    }
    b->started_ = true;
    // Tells each phase list to rebuild its started list at its next Merge.
    ++starts_;
    if (b->callbacks_ & kStart) Call(b, "Start", [b] { b->Start(); });
  }
}

template <class Callback>
void Lifecycle::RunEntries(const CallbackList& list, const char* name, Callback callback) {
  // New entries go to `pending`, so `entries` is stable while it is walked. After Merge every
  // entry is live, active and of its current epoch, and `started` lists those that have
  // started; while no behaviour is deactivated (which destruction does first) that stays so,
  // and the started ones are called as listed. Starts happen between phases only.
  const uint64_t deactivations = deactivations_;
  std::size_t i = 0;
  const std::size_t count = list.started.size();
  for (; i < count && deactivations_ == deactivations; ++i) {
    Behaviour* b = list.started[i].behaviour;
    // Long lists outgrow the caches: the behaviour a few calls ahead is fetched meanwhile.
    if (i + kFetchAhead < count) __builtin_prefetch(list.started[i + kFetchAhead].behaviour);
    Call(b, name, [b, &callback] { callback(*b); });
  }
  // If the started entries are 0, 2 and 5 and the second call deactivates something, i is 2 and
  // the walk resumes at entry 3, so nothing is called twice.
  if (deactivations_ == deactivations) return;
  // The rest, checked one by one, from the entry after the last one called.
  for (std::size_t e = i ? list.started[i - 1].entry + 1 : 0; e < list.entries.size(); ++e) {
    const Entry& entry = list.entries[e];
    Behaviour* b = entry.ref.get();
    if (!b || b->epoch_ != entry.epoch || !b->active_ || !b->started_) continue;
    Call(b, name, [b, &callback] { callback(*b); });
  }
}

void Lifecycle::RunPhase(Phase phase) {
  CallbackList& list = lists_[phase];
  Merge(list);
  switch (phase) {
    case kFixed: return RunEntries(list, "FixedUpdate", [](Behaviour& b) { b.FixedUpdate(); });
    case kUpdate: return RunEntries(list, "Update", [](Behaviour& b) { b.Update(); });
    case kLate: return RunEntries(list, "LateUpdate", [](Behaviour& b) { b.LateUpdate(); });
    case kGui: return RunEntries(list, "OnGUI", [](Behaviour& b) { b.OnGUI(); });
    default: return;
  }
}

void Lifecycle::Broadcast(uint32_t callbackBit, const std::function<void(Behaviour&)>& fn) {
  // Plain pointers are enough while the store is walked, as no callback runs then; they become
  // references before the first one does.
  std::vector<Behaviour*> targets;
  Engine::Require().store.ForEach([&](Object* o) {
    auto* b = dynamic_cast<Behaviour*>(o);
    if (b && b->active_ && (b->callbacks_ & callbackBit)) targets.push_back(b);
  });
  std::sort(targets.begin(), targets.end(), [](const Behaviour* a, const Behaviour* b) {
    return EntryLess(a->GetClassInfo().executionOrder, a->GetInstanceID(), b->GetClassInfo().executionOrder,
                     b->GetInstanceID());
  });
  std::vector<Ref<Behaviour>> refs(targets.begin(), targets.end());
  for (const Ref<Behaviour>& ref : refs)
    if (Behaviour* b = ref.get()) Call(b, "Broadcast", [&] { fn(*b); });
}

// Only marks and queues; DestroyMarked does the work. From here on GetComponent passes over the
// object, and marking it again has no effect.
void Lifecycle::MarkDestroy(Object* obj) {
  if (!obj || obj->destroyMarked_) return;
  if (dynamic_cast<Transform*>(obj)) {
    LogError("Destroying the transform component is not permitted. Destroy the game object instead.");
    return;
  }
  obj->destroyMarked_ = true;
  destroyQueue_.emplace_back(obj);
}

void Lifecycle::DestroyMarked() {
  // Destruction callbacks may mark more objects; those go in the same step.
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> batch;
    batch.swap(destroyQueue_);
    // An object may already be gone, such as a marked child whose marked parent came earlier in
    // the batch.
    for (const Ref<Object>& ref : batch)
      if (Object* obj = ref.get()) DestroyImmediate(obj);
  }
}

void Lifecycle::DestroyImmediate(Object* obj) {
  if (!obj) return;
  if (dynamic_cast<Transform*>(obj)) {
    LogError("Destroying the transform component is not permitted. Destroy the game object instead.");
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(obj)) return DestroyGameObject(go);
  if (auto* c = dynamic_cast<Component*>(obj)) return DestroyComponent(c);
  obj->destroyMarked_ = true;
  Engine::Require().store.Release(obj);
}

// OnDisable and OnDestroy run while the component is still attached, so they can reach its game
// object. OnDestroy is called only if Awake was.
void Lifecycle::DestroyComponent(Component* c) {
  Engine& e = Engine::Require();
  Ref<Component> ref(c);
  c->destroyMarked_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    Deactivate(b);
    e.routines.StopAll(b);
    e.invokes.Cancel(b);
    if (ref.get() && b->awoken_ && (b->callbacks_ & kOnDestroy)) Call(b, "OnDestroy", [b] { b->OnDestroy(); });
  }
  // A callback may have destroyed the component itself, and then it must not be detached or
  // released twice.
  if (!ref.get()) return;
  if (GameObject* go = c->gameObject()) go->Detach(c);
  e.store.Release(c);
}

void Lifecycle::DestroyGameObject(GameObject* root) {
  Engine& e = Engine::Require();
  Ref<GameObject> rootRef(root);
  // Pre-order list of the subtree, as references: callbacks may destroy parts of it.
  std::vector<Ref<GameObject>> subtree;
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    go->destroyMarked_ = true;
    subtree.emplace_back(go);
    const auto& kids = go->transform()->children();
    // Pushed in reverse so that the first child is popped first: children A and B give root, A,
    // everything under A, then B.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->gameObject());
  }
  std::vector<Ref<Behaviour>> behaviours;
  for (const auto& ref : subtree)
    if (GameObject* go = ref.get())
      for (Component* c : go->components()) {
        c->destroyMarked_ = true;
        if (auto* b = dynamic_cast<Behaviour*>(c)) behaviours.emplace_back(b);
      }
  // Two passes, so every OnDisable in the subtree comes before the first OnDestroy.
  for (const auto& ref : behaviours)
    if (Behaviour* b = ref.get()) {
      Deactivate(b);
      e.routines.StopAll(b);
      e.invokes.Cancel(b);
    }
  for (const auto& ref : behaviours)
    if (Behaviour* b = ref.get())
      if (b->awoken_ && (b->callbacks_ & kOnDestroy)) Call(b, "OnDestroy", [b] { b->OnDestroy(); });

  // A callback may have destroyed the root already.
  if (!rootRef.get()) return;
  // Unlink from the parent or the scene, then free bottom-up.
  Transform* t = root->transform();
  if (Transform* p = t->parent()) p->RemoveChild(t);
  else if (Scene* s = root->scene()) s->RemoveRoot(root);
  t->parent_ = nullptr;
  // The tree is walked again because callbacks may have added or removed objects since the first
  // list was made.
  std::vector<GameObject*> order;
  stack.assign(1, root);
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    order.push_back(go);
    for (Transform* child : go->transform()->children()) stack.push_back(child->gameObject());
  }
  // Parents precede their children in order, so going backwards frees each child before its
  // parent.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* go = *it;
    std::vector<Component*> comps;
    // Emptied first, so the object holds no pointers to components being released.
    comps.swap(go->components_);
    for (auto c = comps.rbegin(); c != comps.rend(); ++c) e.store.Release(*c);
    e.store.Release(go);
  }
}

}  // namespace engine
