#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Ref.h"

namespace engine {

// Base of everything the engine owns: game objects, components and assets.
class Object {
 public:
  static ClassInfo& StaticClass();
  virtual const ClassInfo& GetClassInfo() const { return StaticClass(); }

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  int32_t GetInstanceID() const { return instanceId_; }
  virtual const std::string& name() const { return name_; }
  virtual void set_name(std::string n) { name_ = std::move(n); }

  // Marks for destruction at the end of the frame, or after `delay` seconds of game time.
  static void Destroy(Object* obj, float delay = 0);
  static void DestroyImmediate(Object* obj);
  // Keeps a root object across scene loads; on a child it warns and does nothing.
  static void DontDestroyOnLoad(Object* obj);

  bool destroyMarked() const { return destroyMarked_; }

  template <class T>
  bool Is() const { return dynamic_cast<const T*>(this) != nullptr; }
  template <class T>
  T* As() { return dynamic_cast<T*>(this); }

  // Registers a new object with the running engine; every engine object is made through this.
  template <class T, class... Args>
  static T* New(Args&&... args) {
    T* obj = new T(std::forward<Args>(args)...);
    AdoptNew(obj);
    return obj;
  }

 protected:
  Object() = default;
  explicit Object(std::string n) : name_(std::move(n)) {}

 private:
  friend class ObjectStore;
  friend class Lifecycle;
  friend detail::RefKey detail::KeyOf(const Object*);
  static void AdoptNew(Object* obj);

  uint32_t slot_ = 0, generation_ = 0;
  int32_t instanceId_ = 0;
  bool destroyMarked_ = false;
  std::string name_;
};

}  // namespace engine
