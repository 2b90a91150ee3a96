#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/TemplateValues.h"
#include "engine/core/Ref.h"
#include "engine/files/Json.h"

namespace engine {

class Component;
class GameObject;
class Transform;

// Builds objects from template nodes ({"name", "active", "layer", "tag", "transform",
// "components", "children"}) in two passes: Build makes every object and component without
// waking any, SetFields then sets the serialized fields, so references by id and path reach
// objects made later. Roots built without a parent stay inactive until Activate.
class TemplateReader {
 public:
  // `assets` finds {"asset": path} references; `where` names the source in messages.
  TemplateReader(std::function<Object*(std::string_view)> assets, std::string where);

  // Null (with `error`) for a malformed node; what was built of it is destroyed.
  GameObject* Build(const Json& node, Transform* parent, std::string& error);
  void SetFields();
  // Gives each root built without a parent its own active flag, which wakes the active ones.
  void Activate();
  // Several roots (a scene): {"obj"} paths start with a root's name; otherwise they start
  // below the one root ("" is the root itself).
  void set_sceneMode(bool on) { sceneMode_ = on; }

 private:
  struct Pending {
    Ref<Component> component;
    const Json* fields;
  };
  struct Root {
    Ref<GameObject> go;
    bool active;
    bool parented;
  };
  bool BuildNode(const Json& node, Transform* parent, GameObject*& made, std::string& error);
  Object* FindPath(std::string_view path) const;

  std::function<Object*(std::string_view)> assets_;
  std::string where_;
  std::vector<Root> roots_;
  std::vector<Pending> pending_;
  std::unordered_map<int64_t, Ref<Component>> ids_;
  bool sceneMode_ = false;
};

// Loads a template (".prefab"): a game object tree in no loaded scene that never wakes; its
// root sits under a hidden inactive holder. Null with `error` for a malformed template.
GameObject* LoadTemplate(const Json& json, std::function<Object*(std::string_view)> assets, std::string_view name,
                         std::string& error);
GameObject* LoadTemplateText(std::string_view text, std::string_view name = "template");

// Writes template JSON in code, for tests and tools:
//   TemplateBuilder b("Panel"); b.Component("UILabel", 7).Field("text", "hi"); b.Child("Icon");
class TemplateBuilder {
 public:
  explicit TemplateBuilder(std::string name);

  TemplateBuilder& Active(bool active);
  TemplateBuilder& Layer(int layer);
  TemplateBuilder& Tag(std::string tag);
  TemplateBuilder& Position(float x, float y, float z);
  TemplateBuilder& Rotation(float x, float y, float z, float w);
  TemplateBuilder& Euler(float x, float y, float z);
  TemplateBuilder& Scale(float x, float y, float z);
  // Adds a component; following Field calls set its fields.
  TemplateBuilder& Component(std::string type, int id = 0);
  TemplateBuilder& Enabled(bool enabled);
  TemplateBuilder& Field(const std::string& name, Json value);
  // Adds a child node and returns its builder (valid while this builder lives).
  TemplateBuilder& Child(std::string name);

  static Json AssetRef(std::string path) { return Json{{"asset", std::move(path)}}; }
  static Json ComponentRef(int id) { return Json{{"ref", id}}; }
  static Json ObjectRef(std::string path) { return Json{{"obj", std::move(path)}}; }

  Json ToJson() const;
  std::string ToText() const { return ToJson().dump(); }

 private:
  Json node_;
  std::vector<std::unique_ptr<TemplateBuilder>> children_;
};

}  // namespace engine
