#pragma once

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Component;

// What cloning knows while it copies a hierarchy (filled by Instantiate).
class CloneContext {
 public:
  virtual ~CloneContext() = default;
  // The copy of `source` when it lies in the cloned hierarchy, else `source` itself.
  virtual Object* Remap(Object* source) = 0;
  // Copies the Serialized fields of `from` to `to`, references remapped.
  virtual void CopySerializedFields(const Component& from, Component& to) = 0;
};

// Something attached to a game object. Its name and tag are the object's.
class Component : public Object {
  MM_OBJECT(Component, Object)
 public:
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  const std::string& name() const override;
  void set_name(std::string n) override;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  template <class T>
  T* GetComponent() const;
  void SendMessage(std::string_view method, const Variant& arg = {}, bool requireReceiver = true) const;

  // Copies this component's state into its clone before the clone wakes: by default the
  // Serialized fields; components with run-time state add theirs.
  virtual void CloneInto(Component& copy, CloneContext& ctx) const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
};

}  // namespace engine
