/*
 * Connects the base object to the running engine. New objects go to the engine's store, which
 * gives them their identity, while destruction goes to the lifecycle or, with a delay, to the
 * timed calls. The reflected wrappers take weak references, so an object already destroyed arrives
 * as null and the null checks make the call do nothing.
 */
#include "engine/core/Object.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/RegisterEngineTypes.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"

namespace engine {

namespace detail {
// Null gives slot 0, which the store reserves. An object has slot 0 until it is adopted, so a
// reference made inside its constructor stays null.
RefKey KeyOf(const Object* obj) {
  if (!obj) return {};
  return {obj->slot_, obj->generation_};
}
}  // namespace detail

ClassInfo& Object::StaticClass() {
  static ClassInfo& c = Registry::Get().Declare("Object", nullptr, ClassKind::EngineObject);
  return c;
}

Object::~Object() = default;

void Object::AdoptNew(Object* obj) {
  Engine::Require().store.Adopt(obj);
}

void Object::Destroy(Object* obj, float delay) {
  if (!obj) return;
  Engine& e = Engine::Require();
  if (delay > 0) {
    e.invokes.DestroyLater(obj, delay);
    return;
  }
  e.lifecycle.MarkDestroy(obj);
}

void Object::DestroyImmediate(Object* obj) {
  if (!obj) return;
  Engine::Require().lifecycle.DestroyImmediate(obj);
}

void Object::DontDestroyOnLoad(Object* obj) {
  GameObject* go = dynamic_cast<GameObject*>(obj);
  // A component stands for its game object; an object that is neither leaves go null and is
  // ignored.
  if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
  if (!go) return;
  if (go->transform()->parent()) {
    LogWarning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
    return;
  }
  Engine& e = Engine::Require();
  Scene* keep = e.dontDestroyOnLoadScene();
  if (go->scene() == keep) return;
  go->MoveToScene(keep);
}

void ReflectObject() {
  Reflect<Object>()
      .Prop("name", &Object::name, &Object::set_name)
      .Method("GetInstanceID", &Object::GetInstanceID)
      .Static("Destroy", [](Ref<Object> obj, float delay) { Object::Destroy(obj.get(), delay); }, {Variant(0.0f)})
      .Static("DestroyImmediate", [](Ref<Object> obj) { Object::DestroyImmediate(obj.get()); })
      .Static("DontDestroyOnLoad", [](Ref<Object> obj) { Object::DontDestroyOnLoad(obj.get()); });
}

}  // namespace engine
