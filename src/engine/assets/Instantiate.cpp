/*
 * Copies objects in one of two ways, chosen by InstantiateObject. Game objects and components go
 * through CloneHierarchy, which builds the copied tree under an inactive root, then copies
 * component state, then restores the root's active flag. HierarchyClone carries the source-to-copy
 * map between those steps, so references inside the tree can be pointed at the copies. Other
 * objects go to a cloner function registered for their class or a base class.
 */
#include "engine/assets/Instantiate.h"

#include <mutex>
#include <unordered_map>

#include "engine/core/VariantArgs.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// Created at first use, so classes can be registered during static initialization whatever the
// file order. Callers hold g_clonerMutex.
std::unordered_map<const ClassInfo*, AssetCloner>& Cloners() {
  static std::unordered_map<const ClassInfo*, AssetCloner> cloners;
  return cloners;
}
std::mutex g_clonerMutex;

class HierarchyClone : public CloneContext {
 public:
  std::unordered_map<const Object*, Object*> map;

  // An object outside the copied tree maps to itself, which keeps assets shared; InstantiateObject
  // also relies on this to tell that a component has no copy.
  Object* Remap(Object* source) override {
    auto it = map.find(source);
    return it == map.end() ? source : it->second;
  }

  Variant RemapValue(const Variant& v) {
    if (const auto* ref = v.As<Ref<Object>>()) {
      Object* o = ref->get();
      return o ? Variant(Remap(o)) : Variant();
    }
    // Arrays are rebuilt element by element, at any depth, so references in them are remapped too.
    if (const auto* arr = v.As<std::shared_ptr<VariantArray>>()) {
      if (!*arr) return v;
      VariantArray out;
      out.reserve((*arr)->size());
      for (const Variant& e : **arr) out.push_back(RemapValue(e));
      return Variant(std::move(out));
    }
    return v;
  }

  void CopySerializedFields(const Component& from, Component& to) override {
    for (const ClassInfo* cls = &from.GetClassInfo(); cls; cls = cls->base()) {
      for (const FieldInfo& f : cls->fields()) {
        if (!(f.flags & Serialized) || (f.flags & Static) || !f.get || !f.set) continue;
        // Caught per field, so one failing accessor costs that field alone and the rest are still
        // copied.
        try {
          VariantResultWriter w;
          f.get(const_cast<void*>(static_cast<const void*>(static_cast<const Object*>(&from))), w);
          if (w.results.empty()) continue;
          Variant value = RemapValue(w.results.front());
          VariantArgReader r(std::span<const Variant>(&value, 1));
          f.set(static_cast<void*>(static_cast<Object*>(&to)), r, 0);
        } catch (const std::exception& e) {
          LogError("Instantiate: field '" + f.name + "' of '" + cls->name() + "': " + e.what());
        }
      }
    }
  }
};

void CopyTransform(const Transform& from, Transform& to) {
  to.set_localPosition(from.localPosition());
  to.set_localRotation(from.localRotation());
  to.set_localScale(from.localScale());
}

GameObject* CloneHierarchy(GameObject* source, const InstantiateOptions& o, HierarchyClone& ctx) {
  // Made inactive, so nothing wakes before the state is in place.
  GameObject* root = GameObject::Create(source->name() + "(Clone)");
  root->SetActive(false);
  if (o.parent) root->transform()->SetParent(o.parent, false);
  Transform* rt = root->transform();
  const Transform* st = source->transform();
  // The parent is already set, so the world setters act relative to it. For an unrotated, unscaled
  // parent at (10,0,0) and a parentless source at (1,2,3), keeping the world position gives local
  // (-9,2,3); otherwise the copy takes local (1,2,3) and lands at world (11,2,3).
  if (o.usePose) {
    rt->set_position(o.position);
    rt->set_rotation(o.rotation);
    rt->set_localScale(st->localScale());
  } else if (o.parent && !o.worldPositionStays) {
    CopyTransform(*st, *rt);
  } else {
    rt->set_position(st->position());
    rt->set_rotation(st->rotation());
    rt->set_localScale(st->localScale());
  }

  struct Pair {
    const Component* from;
    Ref<Component> to;
  };
  std::vector<Pair> pairs;
  std::vector<std::pair<GameObject*, GameObject*>> stack{{source, root}};
  while (!stack.empty()) {
    auto [src, copy] = stack.back();
    stack.pop_back();
    ctx.map[src] = copy;
    ctx.map[src->transform()] = copy->transform();
    copy->set_tag(src->tag());
    copy->set_layer(src->layer());
    // The root is left out: its pose is set above and its active flag has to wait until the end.
    if (copy != root) {
      copy->SetActive(src->activeSelf());
      CopyTransform(*src->transform(), *copy->transform());
    }
    for (Component* c : src->components()) {
      if (c == src->transform()) continue;
      Component* made = copy->AddComponent(c->GetClassInfo());
      if (!made) continue;  // AddComponent reported it
      ctx.map[c] = made;
      if (auto* b = dynamic_cast<const Behaviour*>(c)) static_cast<Behaviour*>(made)->set_enabled(b->enabled());
      pairs.push_back({c, Ref<Component>(made)});
    }
    const auto& kids = src->transform()->children();
    // Children are made in order; the stack takes them last first.
    std::vector<std::pair<GameObject*, GameObject*>> made;
    for (Transform* child : kids) {
      GameObject* c = GameObject::Create(child->gameObject()->name());
      c->transform()->SetParent(copy->transform(), false);
      made.emplace_back(child->gameObject(), c);
    }
    // For children A, B the stack receives B, then A, so A and its subtree are handled before B.
    for (auto it = made.rbegin(); it != made.rend(); ++it) stack.push_back(*it);
  }
  // Runs once the map is complete, because a component may refer to one created later in the walk.
  for (const Pair& p : pairs) {
    Component* to = p.to.get();
    if (!to) continue;
    try {
      p.from->CloneInto(*to, ctx);
    } catch (const std::exception& e) {
      LogError("Instantiate: copying '" + p.from->GetClassInfo().name() + "' failed: " + e.what());
    }
  }
  root->SetActive(source->activeSelf());
  return root;
}

}  // namespace

void RegisterAssetCloner(const ClassInfo& cls, AssetCloner cloner) {
  std::lock_guard lock(g_clonerMutex);
  Cloners()[&cls] = cloner;
}

Object* InstantiateObject(Object* original, const InstantiateOptions& options) {
  if (!original) {
    LogError("The Object you want to instantiate is null.");
    return nullptr;
  }
  if (auto* go = dynamic_cast<GameObject*>(original)) {
    HierarchyClone ctx;
    return CloneHierarchy(go, options, ctx);
  }
  // The whole object is copied with its children, and the map then finds the matching component.
  // Null when that component could not be added to the copy.
  if (auto* c = dynamic_cast<Component*>(original)) {
    if (!c->gameObject()) return nullptr;
    HierarchyClone ctx;
    CloneHierarchy(c->gameObject(), options, ctx);
    return ctx.Remap(c) == c ? nullptr : ctx.Remap(c);
  }
  AssetCloner cloner = nullptr;
  {
    std::lock_guard lock(g_clonerMutex);
    // Goes from the object's class up through its bases; the nearest registered cloner wins.
    for (const ClassInfo* cls = &original->GetClassInfo(); cls && !cloner; cls = cls->base()) {
      auto it = Cloners().find(cls);
      if (it != Cloners().end()) cloner = it->second;
    }
  }
  if (!cloner) {
    LogError("Instantiate: objects of class '" + original->GetClassInfo().name() + "' cannot be copied");
    return nullptr;
  }
  // Called with the mutex released, so a cloner may instantiate other assets itself.
  Object* copy = cloner(*original);
  if (copy) copy->set_name(original->name() + "(Clone)");
  return copy;
}

}  // namespace engine
