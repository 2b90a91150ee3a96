#include "widgets/WidgetsPending.h"

#include "engine/core/Application.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

namespace {
struct PendingSlots {
  engine::ServiceSlot<IMainPlayerController> mainPlayerController;
};
PendingSlots& Slots() { return engine::Services::Current().Get<PendingSlots>(); }
}  // namespace

engine::Transform* IMainPlayerController::Transform() {
  SceneManager* scene = SceneManager::Instance.get();
  RoleObject* main = scene ? scene->MainPlayer.get() : nullptr;
  if (!main) return nullptr;
  engine::Transform* root = main->RootTransform.get();
  return root ? root : main->transform();
}

IMainPlayerController& WidgetsPending::MainPlayerController() { return Slots().mainPlayerController.get(); }
void WidgetsPending::SetMainPlayerController(IMainPlayerController* s) { Slots().mainPlayerController.set(s); }
