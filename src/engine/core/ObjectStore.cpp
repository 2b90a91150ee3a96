/*
 * Hands out table slots to objects and takes them back, preferring the slot freed last over
 * growing the table. The store owns what it adopts and deletes what is left when it dies.
 */
#include "engine/core/ObjectStore.h"

#include "engine/core/Object.h"

namespace engine {

thread_local ObjectStore* ObjectStore::current_ = nullptr;

ObjectStore::ObjectStore() {
  slots_.emplace_back();  // slot 0 is the null reference
}

ObjectStore::~ObjectStore() {
  for (Slot& s : slots_) {
    delete s.obj;
    s.obj = nullptr;
  }
}

void ObjectStore::Adopt(Object* obj) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.obj = obj;
  obj->slot_ = index;
  obj->generation_ = s.generation;
  obj->instanceId_ = nextInstanceId_++;
  ++live_;
}

void ObjectStore::Release(Object* obj) {
  if (!obj || obj->slot_ >= slots_.size()) return;
  Slot& s = slots_[obj->slot_];
  if (s.obj != obj) return;
  // Cleared before the delete, so references read null while the destructor runs. A key (5, 1) no
  // longer matches once slot 5 has generation 2.
  s.obj = nullptr;
  ++s.generation;
  free_.push_back(obj->slot_);
  --live_;
  delete obj;
}

}  // namespace engine
