#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/files/Json.h"

namespace engine {

// Base of data assets (".asset"): an object of a registered class whose serialized fields come
// from the file; OnEnable runs once they are set.
class ScriptableObject : public Object {
  MM_OBJECT(ScriptableObject, Object)
 public:
  ScriptableObject() = default;
  virtual void OnEnable() {}
};

// Makes data-asset classes known by name. The factory makes a new, empty instance.
using DataAssetFactory = Object* (*)();
void RegisterDataAssetClass(const ClassInfo& cls, DataAssetFactory make);
template <class T>
void RegisterDataAssetClass() {
  RegisterDataAssetClass(T::StaticClass(), [] () -> Object* { return Object::New<T>(); });
}
DataAssetFactory FindDataAssetClass(std::string_view name);

// A scene file (".scene") as stored: {"name", "roots": [template nodes], "render": {...}}.
class SceneAsset : public Object {
  MM_OBJECT(SceneAsset, Object)
 public:
  SceneAsset() = default;
  explicit SceneAsset(Json data) : data_(std::move(data)) {}
  const Json& data() const { return data_; }

 private:
  Json data_;
};

}  // namespace engine
