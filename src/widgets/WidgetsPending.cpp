#include "widgets/WidgetsPending.h"

#include "engine/core/Application.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "roles/RoleObject.h"
#include "scene/SceneManager.h"

namespace {
struct PendingSlots {
  engine::ServiceSlot<IPreviewSkills> skills;
  engine::ServiceSlot<IWidgetScreenSetting> screenSetting;
  engine::ServiceSlot<IMainPlayerController> mainPlayerController;
};
PendingSlots& Slots() { return engine::Services::Current().Get<PendingSlots>(); }
}  // namespace

void IPreviewSkills::PlayAction(RoleObject& role, int32_t action, int32_t time, RoleObject* target,
                                const engine::Vector3& position, int32_t channel, int32_t buffCount, bool isEnemy) {
  played.push_back({engine::Ref<RoleObject>(&role), action, time, engine::Ref<RoleObject>(target), position, channel,
                    buffCount, isEnemy});
}

engine::Transform* IMainPlayerController::Transform() {
  SceneManager* scene = SceneManager::Instance.get();
  RoleObject* main = scene ? scene->MainPlayer.get() : nullptr;
  if (!main) return nullptr;
  engine::Transform* root = main->RootTransform.get();
  return root ? root : main->transform();
}

IPreviewSkills& WidgetsPending::Skills() { return Slots().skills.get(); }
void WidgetsPending::SetSkills(IPreviewSkills* s) { Slots().skills.set(s); }

int IWidgetScreenSetting::MaxHeight() { return engine::Screen::height(); }

IWidgetScreenSetting& WidgetsPending::ScreenSetting() { return Slots().screenSetting.get(); }
void WidgetsPending::SetScreenSetting(IWidgetScreenSetting* s) { Slots().screenSetting.set(s); }
IMainPlayerController& WidgetsPending::MainPlayerController() { return Slots().mainPlayerController.get(); }
void WidgetsPending::SetMainPlayerController(IMainPlayerController* s) { Slots().mainPlayerController.set(s); }
