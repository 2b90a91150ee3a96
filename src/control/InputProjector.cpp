/*
 * Moves a ground marker under the pointer in the late step of the frame. Start has to run first,
 * because it saves the layer and gathers the transforms that showing and hiding write to.
 * LateUpdate casts a ray from the main camera and moves the marker only when the layer hit and the
 * walk map both allow it.
 */
#include "control/InputProjector.h"

#include <exception>

#include "core/ConstDefine.h"
#include "core/LogManager.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "scene/SceneManager.h"

namespace {

// Goes depth first and includes the root; children attached after Start has gathered the list are
// not switched.
void Collect(engine::Transform& t, std::vector<engine::Ref<engine::Transform>>& out) {
  out.emplace_back(&t);
  for (engine::Transform* child : t.children()) Collect(*child, out);
}

// Whether the walk map lets the player stand at a ground-plane point.
bool CanStandAt(float x, float z) {
  const SceneManager* scene = SceneManager::Instance.get();
  return scene && scene->CanMoveTo(engine::Vector2(x, z));
}

}  // namespace

void InputProjector::SetChildVisable(bool visable) {
  const int layer = visable ? savedMask : 0;
  gameObject()->set_layer(layer);
  for (const auto& t : transArr)
    if (engine::Transform* tr = t.get()) tr->gameObject()->set_layer(layer);
}

void InputProjector::Start() {
  // This is a layer index, read before anything hides the marker; read later it could be 0, and
  // showing would change nothing.
  savedMask = gameObject()->layer();
  transArr.clear();
  Collect(*transform(), transArr);
}

void InputProjector::LateUpdate() {
  // Switching the flag off freezes the marker as it is, shown or hidden.
  if (!followTouch) return;
  try {
    engine::Camera* camera = engine::Camera::main();
    engine::RaycastHit hit;
    bool show = false;
    if (camera) {
      const engine::Ray ray = camera->ScreenPointToRay(engine::Input::mousePosition());
      if (engine::Physics::Raycast(ray, hit, kRayLength, castMask)) {
        const engine::Transform* on = hit.transform();
        const int layer = on ? on->gameObject()->layer() : 0;
        // With the default mask a tree in front of the ground takes the hit, so the marker hides
        // instead of landing behind it.
        show = layer != ConstDefine::Layer::TreeFar && layer != ConstDefine::Layer::TreeNear &&
               CanStandAt(hit.point.x, hit.point.z);
      }
    }
    if (show) transform()->set_position(hit.point);
    SetChildVisable(show);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("InputProjector: ") + e.what());
  }
}

void ReflectInputProjector() {
  using P = InputProjector;
  engine::Reflect<P>().Field("followTouch", &P::followTouch).Field("castMask", &P::castMask, engine::Serialized);
}
