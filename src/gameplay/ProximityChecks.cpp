/*
 * Holds the components by which objects in the scene report to the scripts. The ring checker
 * compares the main player's position with its own each frame and reports only changes, using
 * inArea as its memory. The gather flag and the gear report when their Click is called, and each
 * passes on the id it was given.
 */
#include "gameplay/ProximityChecks.h"

#include "core/ConstDefine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "gameplay/GameplayModule.h"
#include "gameplay/ScriptCalls.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

namespace {

// Null when the scene manager, the main player or its root transform is absent; callers take each
// of these as "no player".
engine::Transform* MainPlayerRoot() {
  SceneManager* scene = SceneManager::Instance.get();
  RoleObject* main = scene ? scene->MainPlayer.get() : nullptr;
  return main ? main->RootTransform.get() : nullptr;
}

}  // namespace

void RingChecker::Init(float inner, float outer, uint32_t roleUniqueId, int32_t scriptParam) {
  radius1 = inner;
  radius2 = outer;
  userId = roleUniqueId;
  param = scriptParam;
  inArea = false;
}

bool RingChecker::InRingArea() const {
  engine::Transform* player = MainPlayerRoot();
  if (!player) return false;
  const engine::Vector3 p = player->position();
  const engine::Vector3 c = transform()->position();
  const float dx = p.x - c.x, dz = p.z - c.z;
  // Squared distances are compared, which saves the square root. With radii 3 and 5, a player 3
  // away in x and 4 in z gives 25, within 9 to 25, and so is inside.
  const float d2 = dx * dx + dz * dz;
  return d2 >= radius1 * radius1 && d2 <= radius2 * radius2;
}

void RingChecker::Update() {
  // Leaves inArea as it was, so a main player who is absent for a while does not cause a leave
  // report.
  if (!MainPlayerRoot()) return;
  if (InRingArea()) {
    if (inArea) return;
    // Set before the scripts run, so that a script which calls Init again keeps the cleared flag
    // instead of having it overwritten afterwards.
    inArea = true;
    gameplay::CallScripts("RingChecker", "OnPlayerEnterRingChecker", userId, param);
    return;
  }
  // Reached also when the player steps inside the inner radius, which counts as leaving. The flag
  // is cleared before the report for the same reason as on entry.
  const bool wasInside = inArea;
  inArea = false;
  if (wasInside) gameplay::CallScripts("RingChecker", "OnPlayerLeaveRingChecker", userId, param);
}

void GatherFlag::Awake() { gameObject()->set_layer(ConstDefine::Layer::Monster); }

void GatherFlag::Click() { gameplay::CallScripts("GatherFlag", "OnClickGatherFlag", UniqueId); }

void GearObject::Awake() {
  // Monster is one of the layers the gear click ray tests, so an enabled collider here can be hit
  // by it.
  gameObject()->set_layer(ConstDefine::Layer::Monster);
  if (auto* box = GetComponent<engine::BoxCollider>()) box->set_enabled(false);
}

void GearObject::Click() { gameplay::CallScripts("GearObject", "DuplicateData.ClickGear", GearId); }

void ReflectProximityChecks() {
  using engine::Reflect;
  Reflect<RingChecker>()
      .Field("radius1", &RingChecker::radius1)
      .Field("radius2", &RingChecker::radius2)
      .Field("userId", &RingChecker::userId)
      .Field("param", &RingChecker::param)
      .Field("inArea", &RingChecker::inArea)
      .Method("Init", &RingChecker::Init)
      .Method("InRingArea", &RingChecker::InRingArea);
  Reflect<GatherFlag>().Field("UniqueId", &GatherFlag::UniqueId).Method("Click", &GatherFlag::Click);
  Reflect<GearObject>().Field("GearId", &GearObject::GearId).Method("Click", &GearObject::Click);
}
