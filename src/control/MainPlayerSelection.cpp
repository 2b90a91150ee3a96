// The main player's target: selecting and clearing it with its ring, head name and report, the
// switch button's cycling through nearby targets, the taps on roles and gears, and the two
// battle-flag markers.
#include <cmath>
#include <stdexcept>
#include <string>

#include "control/ClickData.h"
#include "control/ControlPorts.h"
#include "control/MainPlayerController.h"
#include "control/QZUIInput.h"
#include "core/LuaClient.h"
#include "core/ConstDefine.h"
#include "engine/assets/Instantiate.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/text/NumberParse.h"
#include "lua/Function.h"
#include "roles/BaseObject.h"
#include "roles/BaseObjectTab.h"
#include "roles/RoleObject.h"
#include "roles/RolesPorts.h"
#include "scene/SceneManager.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// The ring restarts its look this long after `SetSelectEffectPlay`.
constexpr float kRingLoopDelay = 0.25f;
// A tap casts this far into the scene.
constexpr float kTapRayLength = 1000;
// Switch presses closer together than this step through one list.
constexpr float kCycleWindow = 2;
// Cycling candidates: nearer than kCycleRange, and inside the view cone unless nearer than kCycleNear.
constexpr float kCycleRange = 30;
constexpr float kCycleNear = 5;
// The nearest enemy is looked for within 40 units (squared).
constexpr float kAutoSelectSqr = 1600;

float Now() { return engine::Time::time(); }

// The distance between two points on the ground plane.
float FlatDistance(Vector3 a, Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

Vector3 Flat(Vector3 v) { return Vector3(v.x, 0, v.z); }

::RoleObject* Registered(uint32_t id) {
  // Null for an unknown id or without a scene, which makes Select by id clear the target.
  SceneManager* scene = SceneManager::Instance.get();
  if (!scene) return nullptr;
  const engine::Ref<::RoleObject>* ref = scene->allRole.Find(id);
  return ref ? ref->get() : nullptr;
}

void SetSelectId(uint32_t id) {
  if (SceneManager* scene = SceneManager::Instance.get()) scene->MainPlayerSelectId = id;
}

// A candidate the switch button may still land on.
bool Selectable(const ::RoleObject* role) { return role && role->CanClick && !role->Dead && !role->Disappear; }

}  // namespace

// --- setting and clearing the target ---

void MainPlayerController::Select(uint32_t id, bool manual) { Select(Registered(id), manual); }

// Makes target the selected role, or clears the selection when it is null. Moves the ring, updates
// the scene's id and tells the scripts, but only when the target really changes.
void MainPlayerController::Select(::RoleObject* target, bool manual) {
  // A passenger's vehicle is selected in its place.
  if (target && target->BusRole) Select(target->BusRole.get(), manual);
  // Such a role is refused before anything is touched, so the present target stays.
  if (target && target->CurBusMode == ::RoleObject::BusMode::FlyClientAuto) return;
  IsManualSelect = manual;
  IRoleHeadNames& heads = RolesPorts::HeadNames();
  // The old target's name loses its forced display first; if the same role is selected again, the
  // next block can turn it back on.
  if (::RoleObject* current = SelectTarget.get(); current && current->HeadNameObj)
    heads.ForceSetShowName(*current->HeadNameObj, false);
  GameObject* ring = SelectEffect.get();
  if (target) {
    if (target->HeadNameObj && target->IsShowBusName()) heads.ForceSetShowName(*target->HeadNameObj, true);
    // Selecting the same role again ends here without a second report. The BusRole test keeps a
    // passenger from replacing the vehicle that the inner call has just selected.
    if (target == SelectTarget.get() || target->Disappear || target->AllHideBegin || target->BusRole) return;
    SelectTarget = target;
    // The ring is loaded separately and may not be there yet; the selection goes ahead without it.
    if (ring) {
      engine::Transform* t = ring->transform();
      t->SetParent(target->transform(), false);
      // Puts the ring at the target's own origin, whatever offset it had under the last parent.
      t->set_localPosition(Vector3(0, 0, 0));
      t->set_localRotation(engine::Quaternion::identity());
      const float scale = target->RoleTab ? target->RoleScale() * target->RoleTab->SelectEffectScale : 1.0f;
      t->set_localScale(Vector3(scale, scale, scale));
      // Off and on again restarts its particles.
      ring->SetActive(false);
      ring->SetActive(true);
    }
    // The scene's id is set before the call, so scripts that read it already find the new target.
    SetSelectId(target->UserId);
    if (!SelectTargetFunction) throw std::runtime_error("the scripts define no GameData.SelectTarget");
    SelectTargetFunction->CallR<void>(target->UserId, static_cast<int32_t>(target->GetTabId()));
    return;
  }
  // The ring is detached and hidden even if no target was set, and its timer is stopped.
  if (ring) {
    ring->transform()->SetParent(nullptr);
    ring->SetActive(false);
    SelectTime = kLargest;
  }
  if (!SelectTarget) return;
  SelectTarget = nullptr;
  SetSelectId(0);
  if (!SelectTargetFunction) throw std::runtime_error("the scripts define no GameData.SelectTarget");
  // The scripts are told -1 for no target, while the scene's own id uses 0.
  SelectTargetFunction->CallR<void>(static_cast<int32_t>(-1));
}

// Shows the red or the blue child and stamps the time from which UpdateSelectTarget counts. Either
// child may be absent.
void MainPlayerController::SetSelectEffectPlay(bool enemy) {
  GameObject* ring = SelectEffect.get();
  if (!ring) return;
  if (engine::Transform* red = ring->transform()->Find("red")) red->gameObject()->SetActive(enemy);
  if (engine::Transform* blue = ring->transform()->Find("blue")) blue->gameObject()->SetActive(!enemy);
  SelectTime = Now();
  SelectEnemy = enemy;
}

// kLargest switches the timer off, since no clock value passes it.
void MainPlayerController::SetSelectEffectLoop() { SelectTime = kLargest; }

// Load callback for the ring. A resource that is no GameObject is ignored; otherwise the copy
// starts blue and hidden until Select shows it.
void MainPlayerController::OnLoadSelectEffect(engine::Variant obj, engine::Object* res) {
  (void)obj;
  auto* templ = dynamic_cast<GameObject*>(res);
  if (!templ) return;
  GameObject* ring = engine::Instantiate(templ);
  SelectEffect = ring;
  BaseObject::SetLayer(ring->transform(), ConstDefine::Layer::EffectBlend);
  if (engine::Transform* blue = ring->transform()->Find("blue")) blue->gameObject()->SetActive(true);
  if (engine::Transform* red = ring->transform()->Find("red")) red->gameObject()->SetActive(false);
  ring->SetActive(false);
}

// --- the frame's selection step: the ring's timing and the taps ---

void MainPlayerController::UpdateSelectTarget() {
  const float now = Now();
  // Fires once for each stamp: after one at 10.0 the first frame past 10.25 resets the timer, and
  // later frames fail the test.
  if (SelectEffect && now - kRingLoopDelay > SelectTime) SetSelectEffectLoop();
  const ClickData& rec = *QZUIInput::Instance()->SceneData();
  // A tap counts only if it was released, was not covered, and is still younger than kClickTime.
  if (!rec.IsRaise || rec.IsCovered || !(now < rec.ClickTime + ClickData::kClickTime)) return;
  ClickScene(rec.Position);
}

void MainPlayerController::ClickScene(Vector2 screen) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  const engine::Ray ray = camera->ScreenPointToRay(Vector3(screen.x, screen.y, 0));
  const int mask = ConstDefine::LayerMask::Player | ConstDefine::LayerMask::Monster | ConstDefine::LayerMask::Npc;
  // Hit1 is the same buffer the movement's wall rays use, so its content holds only until the next
  // ray.
  if (engine::Physics::RaycastNonAlloc(ray, Hit1, kTapRayLength, mask) == 0) return;
  engine::Collider* collider = Hit1[0].collider();
  if (!collider) return;
  // The scripts may take the object away while they handle the tap.
  const engine::Ref<GameObject> hit(collider->gameObject());
  // The role component is looked up on the parent of the object that carries the collider.
  if (engine::Transform* parent = hit->transform()->parent()) {
    if (::RoleObject* role = parent->gameObject()->GetComponent<::RoleObject>()) {
      if (!ClickRoleFunction) throw std::runtime_error("the scripts define no OnClickRoleObj");
      ClickRoleFunction->CallR<void>(static_cast<int32_t>(role->GetTabId()), role->UserId);
    }
  }
  if (GameObject* go = hit.get()) ControlPorts::Gears().Click(*go);
}

// --- the switch button ---

void MainPlayerController::ChangeSelect() {
  if (!RoleObject || RoleObject->Dead) return;
  const float now = Now();
  // The window runs from the last press, not the first: presses at 0, 1.5 and 3 seconds all step
  // through one list.
  if (now > lastChangeSelectTime + kCycleWindow) ChangeSelectListBegin();
  else ChangeSelectListNext();
  lastChangeSelectTime = now;
}

// Builds the candidate list from the ids the scripts return, sorts it by distance and selects from
// its front. A missing function, table or camera throws, with the old list already emptied.
void MainPlayerController::ChangeSelectListBegin() {
  selectIndex = 0;
  // The two lists run in parallel: one index means one role and its distance, so they must be
  // filled and swapped together.
  selectList.clear();
  selectLengthList.clear();
  LuaClient* host = LuaClient::Instance.get();
  const std::shared_ptr<lua::Function> find = host ? host->GetFunction("GameData.FindAllTarget") : nullptr;
  if (!find) throw std::runtime_error("the scripts define no GameData.FindAllTarget");
  const lua::Results results = find->Call();
  const std::shared_ptr<engine::IScriptTable>* table =
      results.empty() ? nullptr : results[0].As<std::shared_ptr<engine::IScriptTable>>();
  if (!table || !*table) throw std::runtime_error("GameData.FindAllTarget returned no table");

  engine::Camera* camera = engine::Camera::main();
  if (!camera) throw std::runtime_error("ChangeSelect: there is no main camera");
  // The cosine of about half the horizontal view angle.
  const float cone = std::cos(camera->fieldOfView() * 0.5f * camera->aspect() * engine::Mathf::Deg2Rad);
  const Vector3 cameraAt = camera->transform()->position();
  const Vector3 cameraForward = Flat(camera->transform()->forward()).normalized();
  const Vector3 me = myTransform->position();
  SceneManager* scene = SceneManager::Instance.get();
  const int n = (*table)->Length();
  // Script tables count from 1.
  for (int i = 1; i <= n; ++i) {
    const engine::Variant element = (*table)->Get(i);
    const std::string* text = element.As<std::string>();
    // A malformed element is an error and throws, while a well-formed id with no registered role
    // is merely skipped below.
    if (!text) throw std::runtime_error("GameData.FindAllTarget: element " + std::to_string(i) + " is no string");
    uint32_t id = 0;
    if (!engine::TryParseUInt32(*text, id))
      throw std::runtime_error("GameData.FindAllTarget: element " + std::to_string(i) + " \"" + *text +
                               "\" is no unsigned decimal id");
    const engine::Ref<::RoleObject>* ref = scene ? scene->allRole.Find(id) : nullptr;
    if (!ref) continue;
    ::RoleObject* role = ref->get();
    if (!Selectable(role)) continue;
    const Vector3 at = role->transform()->position();
    const float dist = FlatDistance(me, at);
    if (!(dist < kCycleRange)) continue;
    // Direction is judged from the camera, distance from the player. A role 4 units away counts
    // even behind the camera; one at 20 must lie inside the cone.
    if (!(dist < kCycleNear) && !(Vector3::Dot(Flat(at - cameraAt).normalized(), cameraForward) > cone)) continue;
    selectList.emplace_back(role);
    selectLengthList.push_back(dist);
  }
  // A bubble sort that swaps only strictly greater distances keeps the script's order of equals.
  const std::size_t count = selectList.size();
  // Written as i + 1 < count because count is unsigned, and count - 1 would wrap around for an
  // empty list.
  for (std::size_t i = 0; i + 1 < count; ++i)
    for (std::size_t j = 0; j + 1 < count - i; ++j)
      if (selectLengthList[j] > selectLengthList[j + 1]) {
        std::swap(selectLengthList[j], selectLengthList[j + 1]);
        std::swap(selectList[j], selectList[j + 1]);
      }
  // With no candidate the current target is kept.
  if (selectList.empty()) return;
  // If the nearest role is already selected, the press goes to the second, so that it has a
  // visible effect. selectIndex follows, and the next press carries on from there.
  if (selectList[0] == SelectTarget && selectList.size() >= 2) {
    selectIndex = 1;
    Select(selectList[1].get(), true);
  } else {
    Select(selectList[0].get(), true);
  }
}

// Steps to the next entry that can still be selected, since roles may have died or vanished after
// the list was built. Past the end it builds a new list, so three entries starting at index 0 give
// 1, then 2, then a rebuild.
void MainPlayerController::ChangeSelectListNext() {
  for (;;) {
    ++selectIndex;
    if (selectIndex >= static_cast<int32_t>(selectList.size())) {
      ChangeSelectListBegin();
      return;
    }
    ::RoleObject* role = selectList[static_cast<std::size_t>(selectIndex)].get();
    if (!Selectable(role) || role == SelectTarget.get()) continue;
    Select(role, true);
    return;
  }
}

// Selects the nearest enemy as a non-manual choice; if there is none in range, the current target
// stays.
void MainPlayerController::AutoSelect() {
  SceneManager* scene = SceneManager::Instance.get();
  if (!scene || !RoleObject) return;
  const Vector3 me = myTransform->position();
  ::RoleObject* best = nullptr;
  // The limit doubles as the running best. The comparison is strict, so a role at exactly 40 units
  // is left out and the first of two equally near ones wins.
  float bestSqr = kAutoSelectSqr;
  for (const auto& [id, ref] : scene->allRole) {
    (void)id;
    ::RoleObject* role = ref.get();
    // Select would refuse hidden roles and pass from a passenger to its vehicle, so neither may
    // take the place of a nearer valid choice.
    if (!role || !role->EnemyCamp() || !Selectable(role) || role->AllHideBegin || role->BusRole) continue;
    const Vector3 at = role->transform()->position();
    const float dx = at.x - me.x, dz = at.z - me.z;
    const float sqr = dx * dx + dz * dz;
    if (sqr < bestSqr) {
      bestSqr = sqr;
      best = role;
    }
  }
  if (best) Select(best, false);
}

// --- the battle flags ---

void MainPlayerController::LoadBattleFlag(engine::Ref<GameObject>& flag, engine::Object* res) {
  auto* templ = dynamic_cast<GameObject*>(res);
  // The load can finish after the controller has been destroyed; then no flag is created.
  if (!templ || IsDestroy) return;
  GameObject* made = engine::Instantiate(templ);
  flag = made;
  BaseObject::SetLayer(made->transform(), ConstDefine::Layer::EffectBlend);
  made->SetActive(false);
}

void MainPlayerController::OnLoadOwnBattleEffect(engine::Variant obj, engine::Object* res) {
  (void)obj;
  LoadBattleFlag(ownSideBattleEffect, res);
}

void MainPlayerController::OnLoadEnemyBattleEffect(engine::Variant obj, engine::Object* res) {
  (void)obj;
  LoadBattleFlag(enemySideBattleEffect, res);
}

// Each side has one flag object, so showing it on another role moves it there. Hiding also needs a
// target that is not null, though only the flag changes.
void MainPlayerController::FlagChange(GameObject* flag, ::RoleObject* target, bool state) {
  if (!target || !flag) return;
  engine::Transform* t = flag->transform();
  if (state) {
    t->SetParent(target->transform(), false);
    // Places the flag at the top of the body, in the target's local space.
    t->set_localPosition(Vector3(0, target->BodyHeight(), 0));
    t->set_localRotation(engine::Quaternion::identity());
    flag->SetActive(true);
  } else {
    t->SetParent(nullptr);
    flag->SetActive(false);
  }
}

void MainPlayerController::ownSideFlagChange(::RoleObject* target, bool state) {
  FlagChange(ownSideBattleEffect.get(), target, state);
}

void MainPlayerController::enemySideFlagChange(::RoleObject* target, bool state) {
  FlagChange(enemySideBattleEffect.get(), target, state);
}
