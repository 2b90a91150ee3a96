/*
 * Two per-frame checkers compare the main player's ground distance to another role with set limits
 * and switch effects to match. One picks the nearest other player anew on each update; the other
 * follows the one target it was given and also reports to Lua. Init has to supply effects and
 * limits before an update has anything to work on. Limits are compared as squares, which spares a
 * square root. Effects and roles sit behind references that can turn null, so they are checked at
 * each use.
 */
#include "skills/SkillDistanceCheckers.h"

#include <exception>
#include <string>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

namespace {

constexpr float kLargestFloat = 3.4028235e38f;

// Null while there is no scene, no main player or no root transform, so callers test it before
// measuring.
engine::Transform* MainPlayerRoot() {
  SceneManager* scene = SceneManager::Instance.get();
  RoleObject* main = scene ? scene->MainPlayer.get() : nullptr;
  return main ? main->RootTransform.get() : nullptr;
}

void Show(const engine::Ref<engine::GameObject>& effect, bool on) {
  if (engine::GameObject* go = effect.get()) go->SetActive(on);
}

void Face(const engine::Ref<engine::GameObject>& effect, engine::Vector3 direction) {
  if (engine::GameObject* go = effect.get()) go->transform()->set_forward(direction);
}

// Dropping the height makes a target 3 ahead and 4 above count as 3 away, not 5.
engine::Vector3 GroundOffset(engine::Vector3 from, engine::Vector3 to) {
  engine::Vector3 d = to - from;
  d.y = 0;
  return d;
}

// A script's exception is logged and ends here, so it cannot cut the checker's update short. The
// caller has already set its flag, so a failed report is not retried on the next frame.
void Report(const char* function, int32_t buffId) {
  LuaClient* lua = LuaClient::Instance.get();
  if (!lua) return;
  try {
    lua->CallFunction(function, buffId);
  } catch (const std::exception& e) {
    LogManager::LogError(std::string("LineBuffChecker: Lua ") + function + " failed: " + e.what());
  }
}

}  // namespace

void SkillDisChecker::Init(engine::GameObject* safe, engine::GameObject* danger, int32_t rotType, float distance) {
  safeEffect = safe;
  dangerEffect = danger;
  rotTargetType = rotType;
  distanceDanger = distance;
  set_enabled(true);
}

RoleObject* SkillDisChecker::GetNearestTarget() const {
  SceneManager* scene = SceneManager::Instance.get();
  engine::Transform* root = MainPlayerRoot();
  if (!scene || !root) return nullptr;
  const engine::Vector3 from = root->position();
  RoleObject* nearest = nullptr;
  float best = kLargestFloat;
  for (const auto& [userId, ref] : scene->allPlayers) {
    // The main player would otherwise win the search at distance 0.
    if (userId == scene->MainPlayerUserId) continue;
    RoleObject* player = ref.get();
    if (!player) continue;
    const float d2 = (player->transform()->position() - from).sqrMagnitude();
    if (d2 < best) {
      best = d2;
      nearest = player;
    }
  }
  return nearest;
}

void SkillDisChecker::Update() {
  if (!safeEffect.get() || !dangerEffect.get()) return;
  engine::Transform* root = MainPlayerRoot();
  RoleObject* nearest = GetNearestTarget();
  // Having nobody to measure against counts as safe, and the effects keep their last facing.
  if (!root || !nearest) {
    Show(safeEffect, true);
    Show(dangerEffect, false);
    return;
  }
  // The target was ranked by 3D distance, but the limit applies on the ground: with
  // `distanceDanger` 3, a chosen player 3 away and 4 above gives 9 <= 9, which is danger.
  const engine::Vector3 d = GroundOffset(root->position(), nearest->transform()->position());
  const bool danger = d.sqrMagnitude() <= distanceDanger * distanceDanger;
  Show(safeEffect, !danger);
  Show(dangerEffect, danger);
  if (rotTargetType == 1 || rotTargetType == 2) {
    const engine::Vector3 facing = rotTargetType == 2 ? d * -1.0f : d;
    Face(safeEffect, facing);
    Face(dangerEffect, facing);
  }
}

void SkillDisChecker::OnDestroy() {
  for (const engine::Ref<engine::GameObject>* effect : {&safeEffect, &dangerEffect})
    if (engine::GameObject* go = effect->get()) go->transform()->SetParent(nullptr);
}

void LineBuffChecker::Init(RoleObject* target, engine::GameObject* safe, engine::GameObject* danger, int32_t buff,
                           float dis1, float dis2) {
  set_enabled(true);
  safeEffect = safe;
  dangerEffect = danger;
  distance1 = dis1;
  distance2 = dis2;
  targetRole = target;
  buffId = buff;
}

void LineBuffChecker::Update() {
  RoleObject* target = targetRole.get();
  if (!target) {
    Show(safeEffect, false);
    Show(dangerEffect, false);
    return;
  }
  engine::Transform* root = MainPlayerRoot();
  if (!root) return;
  const engine::Vector3 d = GroundOffset(root->position(), target->transform()->position());
  const float d2 = d.sqrMagnitude();
  // With limits 2 and 8, a ground distance of 1 enters here, 9 enters the next branch, and 2 to 8
  // inclusive is the band. The facing is renewed on every frame, ahead of the flag test, while the
  // switch and the report wait for a new excursion.
  if (d2 < distance1 * distance1) {
    Face(dangerEffect, d * -1.0f);
    if (tooNear) return;
    tooNear = true;
    Show(safeEffect, false);
    Show(dangerEffect, true);
    Report("LineBuffTooNear", buffId);
    return;
  }
  if (d2 > distance2 * distance2) {
    Face(dangerEffect, d);
    // Each side has its own flag, so a jump straight from too near to too far, with no frame
    // inside the band, still reports the far side.
    if (tooFar) return;
    tooFar = true;
    Show(safeEffect, false);
    Show(dangerEffect, true);
    Report("LineBuffTooFar", buffId);
    return;
  }
  tooNear = false;
  tooFar = false;
  Show(safeEffect, false);
  Show(dangerEffect, false);
}

// The registered names are string literals, so renaming a member in C++ does not rename it for
// users of the reflection.
void ReflectSkillDistanceCheckers() {
  using engine::Reflect;
  Reflect<SkillDisChecker>()
      .Field("safeEffect", &SkillDisChecker::safeEffect)
      .Field("dangerEffect", &SkillDisChecker::dangerEffect)
      .Field("rotTargetType", &SkillDisChecker::rotTargetType)
      .Field("distanceDanger", &SkillDisChecker::distanceDanger)
      .Method("Init", &SkillDisChecker::Init)
      .Method("GetNearestTarget", &SkillDisChecker::GetNearestTarget);
  Reflect<LineBuffChecker>()
      .Field("targetRole", &LineBuffChecker::targetRole)
      .Field("safeEffect", &LineBuffChecker::safeEffect)
      .Field("dangerEffect", &LineBuffChecker::dangerEffect)
      .Field("buffId", &LineBuffChecker::buffId)
      .Field("distance1", &LineBuffChecker::distance1)
      .Field("distance2", &LineBuffChecker::distance2)
      .Field("tooFar", &LineBuffChecker::tooFar)
      .Field("tooNear", &LineBuffChecker::tooNear)
      .Method("Init", &LineBuffChecker::Init);
}
