#include "widgets/WidgetsPending.h"

#include "engine/core/Application.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "roles/RoleObject.h"

namespace {
struct PendingSlots {
  engine::ServiceSlot<IPreviewSkills> skills;
  engine::ServiceSlot<IWidgetScreenSetting> screenSetting;
};
PendingSlots& Slots() { return engine::Services::Current().Get<PendingSlots>(); }
}  // namespace

void IPreviewSkills::PlayAction(RoleObject& role, int32_t action, int32_t time, RoleObject* target,
                                const engine::Vector3& position, int32_t channel, int32_t buffCount, bool isEnemy) {
  played.push_back({engine::Ref<RoleObject>(&role), action, time, engine::Ref<RoleObject>(target), position, channel,
                    buffCount, isEnemy});
}

IPreviewSkills& WidgetsPending::Skills() { return Slots().skills.get(); }
void WidgetsPending::SetSkills(IPreviewSkills* s) { Slots().skills.set(s); }

int IWidgetScreenSetting::MaxHeight() { return engine::Screen::height(); }

IWidgetScreenSetting& WidgetsPending::ScreenSetting() { return Slots().screenSetting.get(); }
void WidgetsPending::SetScreenSetting(IWidgetScreenSetting* s) { Slots().screenSetting.set(s); }
