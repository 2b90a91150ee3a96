#include "widgets/WidgetsPorts.h"

#include "engine/core/Application.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "roles/RoleObject.h"

void IPreviewSkills::PlayAction(RoleObject& role, int32_t action, int32_t time, RoleObject* target,
                                const engine::Vector3& position, int32_t channel, int32_t buffCount, bool isEnemy) {
  played.push_back({engine::Ref<RoleObject>(&role), action, time, engine::Ref<RoleObject>(target), position, channel,
                    buffCount, isEnemy});
}

IPreviewSkills& WidgetsPorts::Skills() { return engine::Services::Current().Get<engine::ServiceSlot<IPreviewSkills>>().get(); }
void WidgetsPorts::SetSkills(IPreviewSkills* s) {
  engine::Services::Current().Get<engine::ServiceSlot<IPreviewSkills>>().set(s);
}

int IWidgetScreenSetting::MaxHeight() { return engine::Screen::height(); }

IWidgetScreenSetting& WidgetsPorts::ScreenSetting() { return engine::Services::Current().Get<engine::ServiceSlot<IWidgetScreenSetting>>().get(); }
void WidgetsPorts::SetScreenSetting(IWidgetScreenSetting* s) { engine::Services::Current().Get<engine::ServiceSlot<IWidgetScreenSetting>>().set(s); }
