#pragma once

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;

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

 protected:
  Component() = default;

 private:
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
};

}  // namespace engine
