/*
 * Turns JSON nodes into game object trees, and writes such JSON from code. Each node is checked,
 * made, given its components and then its children, depth first, while field values wait in a list
 * of pointers into the caller's JSON. That JSON must therefore stay alive and unchanged until
 * SetFields has run. Call Build for each root, then SetFields, then Activate if roots were built
 * without a parent. LoadTemplate runs the first two steps under an inactive holder.
 */
#include "engine/assets/Template.h"

#include "engine/assets/AssetRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

// A missing key counts as success and leaves `out` alone, so the caller fills in the defaults
// first: without "s" the scale stays 1, 1, 1. Numbers before a bad element are already written, so
// `out` must not be used after false.
bool ReadVec(const Json& node, const char* key, std::size_t n, float* out, std::string& error) {
  auto it = node.find(key);
  if (it == node.end()) return true;
  if (!it->is_array() || it->size() != n) {
    error = std::string("transform '") + key + "' needs " + std::to_string(n) + " numbers";
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (!(*it)[i].is_number()) {
      error = std::string("transform '") + key + "' needs numbers";
      return false;
    }
    out[i] = (*it)[i].get<float>();
  }
  return true;
}

// The type test is passed in as a member function and is strict: "active": 1 fails is_boolean, and
// a key that is present with null fails too. Only a missing key keeps the default in `out`.
template <class T>
bool Optional(const Json& node, const char* key, T& out, bool (Json::*is)() const noexcept, std::string& error) {
  auto it = node.find(key);
  if (it == node.end()) return true;
  if (!((*it).*is)()) {
    error = std::string("'") + key + "' has the wrong type";
    return false;
  }
  out = it->get<T>();
  return true;
}

}  // namespace

TemplateReader::TemplateReader(std::function<Object*(std::string_view)> assets, std::string where)
    : assets_(std::move(assets)), where_(std::move(where)) {}

// BuildNode stores the top object in `made` as soon as it exists, so a failure deep in the
// children still leaves a handle here, and destroying that one object takes the partial tree with
// it.
GameObject* TemplateReader::Build(const Json& node, Transform* parent, std::string& error) {
  GameObject* made = nullptr;
  if (!BuildNode(node, parent, made, error)) {
    if (made) Object::DestroyImmediate(made);
    return nullptr;
  }
  return made;
}

bool TemplateReader::BuildNode(const Json& node, Transform* parent, GameObject*& made, std::string& error) {
  if (!node.is_object()) {
    error = "a node is not an object";
    return false;
  }
  // Only a node without a parent, outside scene mode, starts with an empty name.
  std::string name = parent || sceneMode_ ? "GameObject" : "";
  bool active = true;
  int64_t layer = 0;
  std::string tag = "Untagged";
  if (!Optional(node, "name", name, &Json::is_string, error) || !Optional(node, "active", active, &Json::is_boolean, error) ||
      !Optional(node, "layer", layer, &Json::is_number_integer, error) || !Optional(node, "tag", tag, &Json::is_string, error))
    return false;
  // The layer is read as 64 bits and checked before the cast to int; 4294967296 would otherwise be
  // cut down to layer 0.
  if (layer < 0 || layer > 31) {
    error = "layer " + std::to_string(layer) + " is outside 0..31";
    return false;
  }
  // Together these defaults are the identity transform: no offset, no rotation (w is 1) and unit
  // scale.
  float p[3] = {0, 0, 0}, r[4] = {0, 0, 0, 1}, e[3] = {0, 0, 0}, s[3] = {1, 1, 1};
  bool euler = false;
  if (auto t = node.find("transform"); t != node.end()) {
    if (!t->is_object()) {
      error = "'transform' is not an object";
      return false;
    }
    // "e" wins when both rotations are given, though "r" must still be well formed.
    euler = t->contains("e");
    if (!ReadVec(*t, "p", 3, p, error) || !ReadVec(*t, "r", 4, r, error) || !ReadVec(*t, "e", 3, e, error) ||
        !ReadVec(*t, "s", 3, s, error))
      return false;
  }
  // Checked before the object is created, so a node with these in the wrong shape makes nothing of
  // its own.
  auto comps = node.find("components");
  auto kids = node.find("children");
  if ((comps != node.end() && !comps->is_array()) || (kids != node.end() && !kids->is_array())) {
    error = "'components' and 'children' must be lists";
    return false;
  }

  GameObject* go = GameObject::Create(name);
  // Only the top call arrives with null here; calls for children bring a non-null pointer and
  // leave it alone.
  if (!made) made = go;
  if (parent) {
    // Under an inactive parent nothing wakes while the tree is built.
    go->transform()->SetParent(parent, false);
    go->SetActive(active);
  } else {
    // A root without a parent starts inactive whatever its node says. Its own flag is kept in
    // roots_ for Activate.
    go->SetActive(false);
  }
  // True only for the top node of a Build call, so roots_ gains one entry per tree and none for
  // children.
  if (parent == nullptr || made == go) roots_.push_back({Ref<GameObject>(go), active, parent != nullptr});
  go->set_layer(static_cast<int>(layer));
  go->set_tag(tag);
  Transform* tr = go->transform();
  tr->set_localPosition(Vector3(p[0], p[1], p[2]));
  tr->set_localRotation(euler ? Quaternion::Euler(e[0], e[1], e[2]) : Quaternion(r[0], r[1], r[2], r[3]).normalized());
  tr->set_localScale(Vector3(s[0], s[1], s[2]));

  if (comps != node.end()) {
    for (const Json& c : *comps) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        error = "a component needs a \"type\"";
        return false;
      }
      const std::string& type = c["type"].get_ref<const std::string&>();
      const ClassInfo* cls = Registry::Get().Find(type);
      // An unknown type costs only that component, not the tree. Its id is not recorded, so a
      // "ref" to it fails later for the field that uses it.
      if (!cls || !cls->IsA(Component::StaticClass())) {
        LogError(where_ + ": unknown component type '" + type + "' on '" + name + "', skipped");
        continue;
      }
      // The object already has its Transform, so that entry names the existing one, which lets it
      // carry an id and fields.
      Component* comp = type == "Transform" ? tr : go->AddComponent(*cls);
      if (!comp) continue;  // AddComponent reported it
      if (auto id = c.find("id"); id != c.end()) {
        if (!id->is_number_integer()) {
          error = "a component id must be a whole number";
          return false;
        }
        // emplace does not replace an existing key, which is what keeps the first component under
        // a repeated id.
        if (!ids_.emplace(id->get<int64_t>(), Ref<Component>(comp)).second)
          LogWarning(where_ + ": component id " + id->dump() + " is used twice; the first one counts");
      }
      bool later = false;
      if (auto en = c.find("enabled"); en != c.end() && en->is_boolean()) {
        if (auto* b = dynamic_cast<Behaviour*>(comp)) b->set_enabled(en->get<bool>());
        else later = true;  // renderers and colliders keep it as a field
      }
      if (auto f = c.find("fields"); f != c.end()) {
        if (!f->is_object()) {
          error = "'fields' of '" + type + "' is not an object";
          return false;
        }
        later = true;
      }
      // Keeps the address of the entry inside the caller's JSON, not a copy.
      if (later) pending_.push_back({Ref<Component>(comp), &c});
    }
  }
  if (kids != node.end())
    for (const Json& child : *kids) {
      // A non-null copy goes down, so the child neither replaces the tree's top object nor gets
      // listed as a root.
      GameObject* ignored = made;
      if (!BuildNode(child, tr, ignored, error)) return false;
    }
  return true;
}

// Outside scene mode the search starts below the first root. In scene mode "Canvas/Panel/Icon"
// splits into the root name "Canvas" and the rest "Panel/Icon".
Object* TemplateReader::FindPath(std::string_view path) const {
  if (roots_.empty()) return nullptr;
  if (!sceneMode_) {
    GameObject* root = roots_.front().go.get();
    if (!root) return nullptr;
    if (path.empty() || path == ".") return root;
    Transform* t = root->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
  }
  std::size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (const Root& r : roots_) {
    GameObject* go = r.go.get();
    if (!go || go->name() != first) continue;
    if (slash == std::string_view::npos) return go;
    // When the rest is not found, the loop goes on, as several roots may share a name.
    if (Transform* t = go->transform()->Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

// Needs all Build calls done, since ids and paths may point to objects of any root. Components
// destroyed in the meantime read null and are passed over.
void TemplateReader::SetFields() {
  TemplateRefs refs;
  refs.asset = assets_;
  refs.ref = [this](int64_t id) -> Object* {
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : it->second.get();
  };
  refs.obj = [this](std::string_view path) { return FindPath(path); };
  for (const Pending& p : pending_) {
    Component* c = p.component.get();
    if (!c) continue;
    const Json& entry = *p.fields;
    // Behaviours got their flag in BuildNode; other components get it here as a field, before
    // "fields", so an "enabled" given there has the last word.
    if (auto en = entry.find("enabled"); en != entry.end() && en->is_boolean() && !dynamic_cast<Behaviour*>(c))
      SetTemplateField(*c, "enabled", *en, refs, where_);
    if (auto f = entry.find("fields"); f != entry.end())
      for (const auto& [key, value] : f->items()) SetTemplateField(*c, key, value, refs, where_);
  }
}

// Parented roots are left out because they got their own flag while being built.
void TemplateReader::Activate() {
  for (const Root& r : roots_)
    if (GameObject* go = r.go.get(); go && !r.parented) go->SetActive(r.active);
}

// The holder is made inactive before anything is built under it, which is what keeps the
// components asleep. On failure Build has already destroyed its tree, so only the holder is left
// to remove.
GameObject* LoadTemplate(const Json& json, std::function<Object*(std::string_view)> assets, std::string_view name,
                         std::string& error) {
  GameObject* holder = GameObject::Create("Template holder");
  holder->SetActive(false);
  holder->MoveToScene(AssetRuntime::Current().TemplateScene());
  TemplateReader reader(std::move(assets), "Template '" + std::string(name) + "'");
  GameObject* root = reader.Build(json, holder->transform(), error);
  if (!root) {
    Object::DestroyImmediate(holder);
    return nullptr;
  }
  if (root->name().empty()) root->set_name(std::string(name));
  reader.SetFields();
  return root;
}

// No asset finder is passed, so an {"asset"} value is refused: that field is logged and skipped,
// while the template still loads.
GameObject* LoadTemplateText(std::string_view text, std::string_view name) {
  JsonParse parsed = ParseJson(text);
  std::string error = parsed.error;
  GameObject* go = parsed.ok() ? LoadTemplate(parsed.value, nullptr, name, error) : nullptr;
  if (!go) LogError("Template '" + std::string(name) + "': " + error);
  return go;
}

TemplateBuilder::TemplateBuilder(std::string name) { node_["name"] = std::move(name); }

TemplateBuilder& TemplateBuilder::Active(bool active) {
  node_["active"] = active;
  return *this;
}
TemplateBuilder& TemplateBuilder::Layer(int layer) {
  node_["layer"] = layer;
  return *this;
}
TemplateBuilder& TemplateBuilder::Tag(std::string tag) {
  node_["tag"] = std::move(tag);
  return *this;
}
TemplateBuilder& TemplateBuilder::Position(float x, float y, float z) {
  node_["transform"]["p"] = {x, y, z};
  return *this;
}
TemplateBuilder& TemplateBuilder::Rotation(float x, float y, float z, float w) {
  node_["transform"]["r"] = {x, y, z, w};
  return *this;
}
TemplateBuilder& TemplateBuilder::Euler(float x, float y, float z) {
  node_["transform"]["e"] = {x, y, z};
  return *this;
}
TemplateBuilder& TemplateBuilder::Scale(float x, float y, float z) {
  node_["transform"]["s"] = {x, y, z};
  return *this;
}
// An id of 0 means none and is not written.
TemplateBuilder& TemplateBuilder::Component(std::string type, int id) {
  Json c;
  c["type"] = std::move(type);
  if (id) c["id"] = id;
  node_["components"].push_back(std::move(c));
  return *this;
}
// Applies to the component added last, and does nothing before the first Component call.
TemplateBuilder& TemplateBuilder::Enabled(bool enabled) {
  if (node_.contains("components") && !node_["components"].empty()) node_["components"].back()["enabled"] = enabled;
  return *this;
}
TemplateBuilder& TemplateBuilder::Field(const std::string& name, Json value) {
  if (node_.contains("components") && !node_["components"].empty())
    node_["components"].back()["fields"][name] = std::move(value);
  return *this;
}
// Each child is allocated on its own, so the returned reference stays good when children_ grows.
TemplateBuilder& TemplateBuilder::Child(std::string name) {
  children_.push_back(std::make_unique<TemplateBuilder>(std::move(name)));
  return *children_.back();
}

// Children join only in the copy, so node_ is unchanged and repeated calls give the same result.
Json TemplateBuilder::ToJson() const {
  Json out = node_;
  if (!children_.empty()) {
    Json& kids = out["children"];
    for (const auto& c : children_) kids.push_back(c->ToJson());
  }
  return out;
}

}  // namespace engine
