/*
 * Turns a drag between two UI objects into a line on the ground from a starting role, and tells
 * the scripts which listed role lies nearest to it. Start fetches the script function; the scripts
 * supply the objects, the starting role and the target list. LateUpdate waits until the drag is
 * long enough, then searches in each frame and reports only when the choice changes, which
 * lastChooseUniqueId remembers.
 */
#include "control/SegChecker.h"

#include <exception>
#include <string>

#include "core/LogManager.h"
#include "core/LuaClient.h"
#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "lua/Function.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"
#include "toolkit/UIEventCamera.h"
#include "toolkit/UIRegistry.h"
#include "ui/UITools.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// The camera through which the UI handled its latest input.
engine::Camera* UiCamera() {
  toolkit::UIRegistry* registry = toolkit::UIRegistry::Find();
  toolkit::UIEventCamera* last = registry ? registry->lastEventCamera.get() : nullptr;
  return last ? last->cachedCamera() : nullptr;
}

Vector2 Pixels(engine::Camera& ui, engine::GameObject& go) {
  // Viewport coordinates run from 0 to 1 across the screen, so 0.5 on a width of 1920 is pixel
  // 960.
  const Vector3 v = ui.WorldToViewportPoint(go.transform()->position());
  return Vector2(v.x * static_cast<float>(engine::Screen::width()), v.y * static_cast<float>(engine::Screen::height()));
}

}  // namespace

void SegChecker::Start() {
  if (LuaClient* host = LuaClient::Instance.get()) ClickRoleFunction = host->GetFunction("OnClickRoleObj");
}

void SegChecker::Report(int32_t tabId, uint32_t userId) {
  // Counted even when there is no script function to call.
  ++Reports;
  if (ClickRoleFunction) ClickRoleFunction->CallR<void>(tabId, userId);
}

void SegChecker::LateUpdate() {
  try {
    engine::GameObject* finger = uiObj.get();
    engine::GameObject* origin = startUiObj.get();
    engine::Camera* ui = UiCamera();
    SceneManager* scene = SceneManager::Instance.get();
    // Without the starting role or any of the others, the frame leaves marker and choice as they
    // are.
    if (!finger || !origin || !ui || !scene || !scene->GetRoleObject(startUniqueId)) return;
    engine::GameObject* marker = startEffect.get();
    if (!canCheck) {
      if (marker) marker->SetActive(false);
      const Vector3 a = UITools::GetScreenPosition(finger->transform()->position());
      const Vector3 b = UITools::GetScreenPosition(origin->transform()->position());
      const float dx = a.x - b.x, dy = a.y - b.y;
      // Squares are compared, so no root is needed: with disLimit 30, an offset of 18 and 24 gives
      // 900 and passes. Checking starts in the next frame, and nothing in this method sets
      // canCheck back.
      if (dx * dx + dy * dy >= disLimit * disLimit) canCheck = true;
      return;
    }
    if (marker && !marker->activeSelf()) marker->SetActive(true);
    const Vector2 drag = Pixels(*ui, *finger) - Pixels(*ui, *origin);
    engine::Camera* view = engine::Camera::main();
    if (!view) return;
    // Dragging up points along the camera's view and dragging right to its right. Height is then
    // removed and the length fixed, so the drag's direction matters but not how far it goes.
    Vector3 dir = view->transform()->forward() * drag.y + view->transform()->right() * drag.x;
    dir.y = 0;
    dir = dir.normalized() * kLineLength;
    // The 0.2 lift affects only where the marker stands, as the search uses x and z alone.
    const Vector3 start = scene->GetRolePos(startUniqueId) + Vector3(0, 0.2f, 0);
    const Vector3 end = start + dir;
    // Without targets the search is skipped and the last choice kept, but the marker still follows
    // the drag.
    if (checkerList && !checkerList->empty()) {
      if (RoleObject* role = scene->GetNearestRoleToSeg(checkerList, Vector2(start.x, start.z), Vector2(end.x, end.z))) {
        // A role that stays nearest is reported once, not in every frame.
        if (role->UserId != 0 && role->UserId != lastChooseUniqueId) {
          lastChooseUniqueId = role->UserId;
          Report(role->GetTabId(), role->UserId);
        }
      } else if (lastChooseUniqueId != 0) {
        // Zero stands for no choice, so losing the role sends a single (0, 0).
        lastChooseUniqueId = 0;
        Report(0, 0);
      }
    }
    // The scripts may have taken the marker away meanwhile.
    if (engine::GameObject* shown = startEffect.get()) {
      shown->transform()->set_position(start);
      // dir was scaled to kLineLength, so it is brought back to unit length here.
      shown->transform()->set_forward(dir.normalized());
    }
  } catch (const std::exception& e) {
    // An error, from the script call for instance, ends only this frame's check.
    LogManager::LogError(std::string("SegChecker: ") + e.what());
  }
}

void ReflectSegChecker() {
  using S = SegChecker;
  constexpr auto RW = engine::LuaRead | engine::LuaWrite;
  engine::Reflect<S>()
      .Method("SetEffect", &S::SetEffect)
      .Method("SetStarterUniqueId", &S::SetStarterUniqueId)
      .Method("SetTargetList",
              [](S& s, const engine::Variant& ids) {
                // Nil from the scripts is passed on as no list at all, which is distinct from an
                // empty one.
                if (ids.IsNil()) s.SetTargetList(std::nullopt);
                else s.SetTargetList(engine::FromVariantArg<std::vector<uint32_t>>(ids));
              })
      .Prop("uiObj", [](S& s) { return s.uiObj.get(); }, [](S& s, engine::GameObject* go) { s.uiObj = go; })
      .Prop("startUiObj", [](S& s) { return s.startUiObj.get(); },
            [](S& s, engine::GameObject* go) { s.startUiObj = go; })
      .Field("disLimit", &S::disLimit, RW)
      .Field("canCheck", &S::canCheck, RW);
}
