/*
 * Builds game objects and keeps their components, active flags, layer and scene, and also covers
 * searches, messages by method name and the script bindings. The hierarchy lives in the
 * transforms, so walks step from object to transform to child transform and back to its object. A
 * scene lists only root objects, yet each object stores its scene. activeInHierarchy_ is a cached
 * result of the object's own flag and its parent's, so whatever changes either has to call
 * UpdateActiveInHierarchy. Message sending runs arbitrary receivers, so it collects Refs first and
 * looks each one up again before use.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Invoke.h"
#include "engine/core/LayerChanges.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"

namespace engine {

// While this is null, CreatePrimitive returns a named object with just its transform.
void (*GameObject::primitiveBuilder)(GameObject&, PrimitiveType) = nullptr;

// The transform is linked by hand instead of through Attach, so the lifecycle gets no
// ComponentAdded for it, and it is the first entry in components_. The object starts as a root of
// the active scene; without one, scene_ is null and no scene lists it.
GameObject* GameObject::Create(std::string name) {
  Engine& e = Engine::Require();
  GameObject* go = Object::New<GameObject>(std::move(name));
  Transform* t = Object::New<Transform>();
  t->gameObject_ = go;
  go->transform_ = t;
  go->components_.push_back(t);
  go->scene_ = e.activeScene();
  if (go->scene_) go->scene_->AddRoot(go);
  return go;
}

void GameObject::set_layer(int layer) {
  if (layer < 0 || layer > 31) {
    LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]");
    return;
  }
  if (layer == layer_) return;
  layer_ = layer;
  // Reached only by a real change. Without a running engine the layer still changes, but nothing
  // is counted.
  if (Engine* e = Engine::Current()) ++e->services.Get<LayerChanges>().count;
}

void GameObject::SetActive(bool active) {
  // An object marked for destruction can still be switched off, but not on again.
  if (destroyMarked() && active) return;
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy();
}

// Reads only the direct parent's cached flag, which must therefore be up to date. Switching on a
// child of an inactive parent sets activeSelf_, but the result stays false and no callbacks
// follow.
void GameObject::UpdateActiveInHierarchy() {
  const Transform* p = transform_->parent();
  bool should = activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
  if (should == activeInHierarchy_) return;
  // Flip the whole affected subtree first, so callbacks see consistent flags: depth first,
  // parents before their children in child order; a child whose flag stays keeps its subtree.
  std::vector<GameObject*> changed;
  changed.reserve(8);
  // A lambda cannot name itself, so it receives itself as `self` to recurse.
  auto flip = [&changed](auto& self, GameObject* go, bool active) -> void {
    go->activeInHierarchy_ = active;
    changed.push_back(go);
    for (Transform* kid : go->transform_->children()) {
      GameObject* child = kid->gameObject();
      const bool target = child->activeSelf_ && active;
      // A child that is switched off itself is false before and after, and so is all below it, so
      // its subtree can be skipped.
      if (target != child->activeInHierarchy_) self(self, child, target);
    }
  };
  flip(flip, this, should);
  Engine::Require().lifecycle.ActivationChanged(changed, should);
}

// The owner, callback mask and list entry are set before ComponentAdded, so code it runs finds the
// component in place. The mask is used for Behaviours only.
void GameObject::Attach(Component* c, uint32_t callbackMask) {
  c->gameObject_ = this;
  if (auto* b = dynamic_cast<Behaviour*>(c)) b->callbacks_ = callbackMask;
  components_.push_back(c);
  Engine::Require().lifecycle.ComponentAdded(c);
}

// Only removes the list entry: the component is not freed and its gameObject_ still points here.
// The order of the others is kept.
void GameObject::Detach(Component* c) {
  for (auto it = components_.begin(); it != components_.end(); ++it) {
    if (*it == c) {
      components_.erase(it);
      return;
    }
  }
}

Component* GameObject::AddComponent(std::string_view className) {
  const ClassInfo* cls = Registry::Get().Find(className);
  if (!cls) {
    LogError("AddComponent: unknown class '" + std::string(className) + "'");
    return nullptr;
  }
  return AddComponent(*cls);
}

Component* GameObject::AddComponent(const ClassInfo& cls) {
  // An object keeps the one transform made by Create, so asking to add another returns that one.
  if (cls.name() == "Transform") return transform_;
  if (!cls.addComponent) {
    LogError("AddComponent: '" + cls.name() + "' is not a component class that can be added");
    return nullptr;
  }
  return cls.addComponent(*this);
}

// Returns the first match in the order the components were attached. Components marked for
// destruction may still be listed and are passed over.
Component* GameObject::GetComponent(const ClassInfo& cls) const {
  for (Component* c : components_)
    if (!c->destroyMarked() && c->GetClassInfo().IsA(cls)) return c;
  return nullptr;
}

// Goes depth first, an object's own components before its children's. Unless inactive objects are
// included, an inactive one ends the walk of its whole subtree.
void GameObject::CollectInChildren(const ClassInfo* cls, bool includeInactive, std::vector<Component*>& out,
                                   bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (Component* c : components_) {
    if (c->destroyMarked() || !c->GetClassInfo().IsA(*cls)) continue;
    out.push_back(c);
    if (firstOnly) return;
  }
  for (Transform* child : transform_->children()) {
    child->gameObject()->CollectInChildren(cls, includeInactive, out, firstOnly);
    // With firstOnly, anything in `out` counts as a hit, so the caller has to pass an empty
    // vector.
    if (firstOnly && !out.empty()) return;
  }
}

Component* GameObject::GetComponentInChildren(const ClassInfo& cls, bool includeInactive) const {
  std::vector<Component*> out;
  CollectInChildren(&cls, includeInactive, out, true);
  return out.empty() ? nullptr : out.front();
}

namespace {

// Calls `method` on each component of one object; returns whether any component had it.
bool SendTo(GameObject& go, std::string_view method, const Variant& arg) {
  bool received = false;
  // Copy: a receiver may add or remove components.
  std::vector<Ref<Component>> comps(go.components().begin(), go.components().end());
  for (const Ref<Component>& ref : comps) {
    Component* c = ref.get();
    // Null when an earlier receiver destroyed this component.
    if (!c) continue;
    if (InvokeByName(*c, method, arg, /*allowOneArg=*/true)) received = true;
  }
  return received;
}

void ReportNoReceiver(std::string_view method) {
  LogError("SendMessage " + std::string(method) + " has no receiver!");
}

}  // namespace

void GameObject::SendMessage(std::string_view method, const Variant& arg, bool requireReceiver) {
  if (!SendTo(*this, method, arg) && requireReceiver) ReportNoReceiver(method);
}

// Collects the whole order before calling anyone, so receivers that move or create objects do not
// change who is visited; those destroyed on the way are skipped.
void GameObject::BroadcastMessage(std::string_view method, const Variant& arg, bool requireReceiver) {
  std::vector<Ref<GameObject>> order;
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    // Inactive descendants drop out with their subtrees, but the object the message was sent to
    // takes part even when inactive.
    if (!go->activeInHierarchy() && go != this) continue;
    order.emplace_back(go);
    const auto& kids = go->transform()->children();
    // Pushed in reverse so that the first child is popped next: children a and b give this, a, a's
    // subtree, then b.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->gameObject());
  }
  // Combined with |=, which does not short-circuit, so SendTo still runs for the objects after the
  // first that received.
  bool any = false;
  for (const auto& ref : order)
    if (GameObject* go = ref.get()) any |= SendTo(*go, method, arg);
  if (!any && requireReceiver) ReportNoReceiver(method);
}

void GameObject::SendMessageUpwards(std::string_view method, const Variant& arg, bool requireReceiver) {
  std::vector<Ref<GameObject>> order;
  // The chain is fixed before the first call, so a receiver that changes parents does not redirect
  // the message. Active flags are not checked here.
  for (Transform* t = transform_; t; t = t->parent()) order.emplace_back(t->gameObject());
  bool any = false;
  for (const auto& ref : order)
    if (GameObject* go = ref.get()) any |= SendTo(*go, method, arg);
  if (!any && requireReceiver) ReportNoReceiver(method);
}

namespace {

// Tests an object before its children, in child order, and skips inactive subtrees.
GameObject* FindByName(GameObject* go, std::string_view name) {
  if (!go->activeInHierarchy()) return nullptr;
  if (go->name() == name) return go;
  for (Transform* child : go->transform()->children())
    if (GameObject* hit = FindByName(child->gameObject(), name)) return hit;
  return nullptr;
}

// Stops at the first non-null result, taking loaded scenes in the engine's order. `fn` must not
// add or remove scenes, because the loop walks the engine's own vector.
template <class Fn>
GameObject* ForEachRoot(Fn&& fn) {
  Engine& e = Engine::Require();
  for (const auto& scene : e.scenes()) {
    if (!scene->isLoaded()) continue;
    for (GameObject* root : scene->GetRootGameObjects())
      if (GameObject* hit = fn(root)) return hit;
  }
  return nullptr;
}

}  // namespace

// A plain name is searched at every depth, while a slash ties the search to roots: "/A" matches
// only a root, and "A/B/C" looks for a root A and then for B/C from its transform.
GameObject* GameObject::Find(std::string_view nameOrPath) {
  std::string_view path = nameOrPath;
  bool fromRoot = !path.empty() && path.front() == '/';
  if (fromRoot) path.remove_prefix(1);
  std::size_t slash = path.find('/');
  if (slash == std::string_view::npos && !fromRoot) {
    return ForEachRoot([&](GameObject* root) { return FindByName(root, path); });
  }
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  return ForEachRoot([&](GameObject* root) -> GameObject* {
    if (!root->activeInHierarchy() || root->name() != first) return nullptr;
    // Empty for "/A" and also for "A/"; both mean the root itself.
    if (rest.empty()) return root;
    Transform* t = root->transform()->Find(rest);
    // Null makes ForEachRoot try the next root, so of two roots named A, one without the path does
    // not hide the other.
    return t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
  });
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  // A std::function, so that the walk can call itself by name.
  std::function<GameObject*(GameObject*)> walk = [&](GameObject* go) -> GameObject* {
    if (!go->activeInHierarchy()) return nullptr;
    if (go->tag() == tag) return go;
    for (Transform* child : go->transform()->children())
      if (GameObject* hit = walk(child->gameObject())) return hit;
    return nullptr;
  };
  return ForEachRoot(walk);
}

GameObject* GameObject::CreatePrimitive(PrimitiveType type) {
  // Indexed by the enumerator's value, so the order has to follow PrimitiveType, and a new
  // primitive needs a name here.
  static const char* const kNames[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
  GameObject* go = Create(kNames[static_cast<int>(type)]);
  if (primitiveBuilder) primitiveBuilder(*go, type);
  return go;
}

// Only a root can move; a child is left where it is. A null scene takes the object out of its
// scene's list without adding it to another.
void GameObject::MoveToScene(Scene* scene) {
  if (transform_->parent() || scene == scene_) return;
  if (scene_) scene_->RemoveRoot(this);
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    // Descendants are not in the root list but store the scene too, so each is updated.
    go->scene_ = scene;
    for (Transform* child : go->transform_->children()) stack.push_back(child->gameObject());
  }
  if (scene) scene->AddRoot(this);
}

namespace {

std::vector<Component*> ComponentsOf(const GameObject& g, const ClassInfo* cls, bool inChildren, bool includeInactive) {
  std::vector<Component*> out;
  if (!cls) return out;
  if (!inChildren) {
    for (Component* c : g.components())
      if (!c->destroyMarked() && c->GetClassInfo().IsA(*cls)) out.push_back(c);
    return out;
  }
  // The class is known only at run time, so this gathers every Component and filters afterwards.
  for (Component* c : g.GetComponentsInChildren<Component>(includeInactive))
    if (c->GetClassInfo().IsA(*cls)) out.push_back(c);
  return out;
}

}  // namespace

// The active flags and the transform are bound without a setter; scripts change the active state
// through SetActive, which keeps the subtree's flags in step.
void ReflectGameObject() {
  Reflect<GameObject>()
      .Static("New", [](std::string name) { return GameObject::Create(std::move(name)); }, {Variant("New Game Object")})
      .Static("Find", [](std::string_view path) { return GameObject::Find(path); })
      .Static("FindWithTag", [](std::string_view tag) { return GameObject::FindWithTag(tag); })
      .Prop("tag", &GameObject::tag, &GameObject::set_tag)
      .Prop("layer", &GameObject::layer, &GameObject::set_layer)
      .Prop("activeSelf", &GameObject::activeSelf)
      .Prop("activeInHierarchy", &GameObject::activeInHierarchy)
      .Prop("transform", &GameObject::transform)
      .Method("SetActive", &GameObject::SetActive)
      .Method("CompareTag", &GameObject::CompareTag)
      .Method("AddComponent", [](GameObject& g, const ClassInfo* cls) -> Component* {
        // A null class is an error here, while the lookups below answer it with null or an empty
        // list.
        if (!cls) throw ReflectError("AddComponent needs a class");
        return g.AddComponent(*cls);
      })
      .Method("GetComponent", [](GameObject& g, const ClassInfo* cls) -> Component* {
        return cls ? g.GetComponent(*cls) : nullptr;
      })
      .Method("GetComponents", [](GameObject& g, const ClassInfo* cls) { return ComponentsOf(g, cls, false, false); })
      .Method("GetComponentInChildren", [](GameObject& g, const ClassInfo* cls, bool includeInactive) -> Component* {
        return cls ? g.GetComponentInChildren(*cls, includeInactive) : nullptr;
      }, {Variant(false)})
      .Method("GetComponentsInChildren", [](GameObject& g, const ClassInfo* cls, bool includeInactive) {
        return ComponentsOf(g, cls, true, includeInactive);
      }, {Variant(false)})
      .Method("SendMessage", [](GameObject& g, std::string_view method, Variant arg, bool requireReceiver) {
        g.SendMessage(method, arg, requireReceiver);
      }, {Variant(), Variant(true)})
      .Method("BroadcastMessage", [](GameObject& g, std::string_view method, Variant arg, bool requireReceiver) {
        g.BroadcastMessage(method, arg, requireReceiver);
      }, {Variant(), Variant(true)});
}

}  // namespace engine
