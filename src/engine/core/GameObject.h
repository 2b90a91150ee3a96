#pragma once

#include <cassert>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

namespace detail {

// True when T declares its own class record (MM_OBJECT): a component is a T exactly when its
// record is T's or one below it, which is cheaper to walk than dynamic_cast.
template <class T, class U = std::remove_cv_t<T>>
constexpr bool kComponentByRecord = std::is_base_of_v<Component, U> &&
                                    std::is_same_v<decltype(&U::GetClassInfo), const ClassInfo& (U::*)() const>;

// `c` as a T, or null.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (kComponentByRecord<T>) {
    T* t = c->GetClassInfo().IsA(std::remove_cv_t<T>::StaticClass()) ? static_cast<T*>(c) : nullptr;
    // A class whose record names another base than its C++ one would part the two answers.
    assert(t == dynamic_cast<T*>(c));
    return t;
  } else {
    return dynamic_cast<T*>(c);
  }
}

}  // namespace detail

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

class GameObject : public Object {
  MM_OBJECT(GameObject, Object)
 public:
  // Creates an active object with a transform at the root of the active scene.
  static GameObject* Create(std::string name = "New Game Object");

  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  // Moves a root object (and so its subtree) to another scene.
  void MoveToScene(Scene* scene);

  template <class T>
  T* AddComponent();
  // By registered class name; null (with an error) for an unknown or non-component class.
  Component* AddComponent(std::string_view className);
  Component* AddComponent(const ClassInfo& cls);

  template <class T>
  T* GetComponent() const;
  Component* GetComponent(const ClassInfo& cls) const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Self first, then depth-first pre-order in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  Component* GetComponentInChildren(const ClassInfo& cls, bool includeInactive = false) const;
  // Self, then ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  const std::vector<Component*>& components() const { return components_; }

  // Calls the registered method `method` on every component that has one.
  void SendMessage(std::string_view method, const Variant& arg = {}, bool requireReceiver = true);
  void BroadcastMessage(std::string_view method, const Variant& arg = {}, bool requireReceiver = true);
  void SendMessageUpwards(std::string_view method, const Variant& arg = {}, bool requireReceiver = true);

  // Active objects only, roots in scene order; "a/b/c" is a path from a root.
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static GameObject* CreatePrimitive(PrimitiveType type);
  // Registered by the render and physics modules to fill primitives with their components.
  static void (*primitiveBuilder)(GameObject&, PrimitiveType);

  explicit GameObject(std::string name) : Object(std::move(name)) {}

 private:
  friend class Lifecycle;
  friend class Transform;
  friend class Component;
  void Attach(Component* c, uint32_t callbackMask);
  void Detach(Component* c);
  void UpdateActiveInHierarchy();
  void CollectInChildren(const ClassInfo* cls, bool includeInactive, std::vector<Component*>& out,
                         bool firstOnly) const;

  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<Component*> components_;
};

template <class T>
T* GameObject::AddComponent() {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component class");
  if constexpr (std::is_same_v<T, Transform>) {
    return transform_;
  } else {
    T* c = Object::New<T>();
    Attach(c, detail::CallbackMaskOf<T>());
    return c;
  }
}

template <class T>
T* GameObject::GetComponent() const {
  for (Component* c : components_)
    if (auto* t = detail::ComponentAs<T>(c); t && !t->destroyMarked()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (Component* c : components_)
    if (auto* t = detail::ComponentAs<T>(c); t && !t->destroyMarked()) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children())
    if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_->children()) {
    auto sub = child->gameObject()->GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    const GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (T* c = go->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace engine
