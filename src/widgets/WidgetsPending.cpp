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

IPreviewSkills& WidgetsPending::Skills() { return Slots().skills.get(); }
void WidgetsPending::SetSkills(IPreviewSkills* s) { Slots().skills.set(s); }

int IWidgetScreenSetting::MaxHeight() { return engine::Screen::height(); }

IWidgetScreenSetting& WidgetsPending::ScreenSetting() { return Slots().screenSetting.get(); }
void WidgetsPending::SetScreenSetting(IWidgetScreenSetting* s) { Slots().screenSetting.set(s); }
