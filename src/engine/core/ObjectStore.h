#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Object;

// Owns every engine object in a slot. A slot's generation changes when its object dies, so
// (slot, generation) pairs held elsewhere read as null afterwards.
class ObjectStore {
 public:
  ObjectStore();
  ~ObjectStore();
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  // Takes ownership; assigns the slot and a fresh instance id.
  void Adopt(Object* obj);
  // Deletes the object and frees its slot.
  void Release(Object* obj);

  Object* Get(uint32_t slot, uint32_t generation) const {
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    return s.generation == generation ? s.obj : nullptr;
  }

  std::size_t LiveCount() const { return live_; }
  template <class Fn>
  void ForEach(Fn&& fn) const {
    for (const Slot& s : slots_)
      if (s.obj) fn(s.obj);
  }

  // The store of the engine running on this thread (null on other threads).
  static ObjectStore* Current() { return current_; }
  static void SetCurrent(ObjectStore* s) { current_ = s; }

 private:
  struct Slot {
    Object* obj = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  std::size_t live_ = 0;
  int32_t nextInstanceId_ = 1;
  static thread_local ObjectStore* current_;
};

}  // namespace engine
