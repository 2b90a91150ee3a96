#include "ui/UiPending.h"

#include <stdexcept>
#include <type_traits>

#include "core/GenericConfig.h"
#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/render/Texture.h"
#include "engine/text/NumberParse.h"
#include "engine/text/StringUtil.h"
#include "ui/UIDialogFamily.h"
#include "engine/core/GameObject.h"
#include "toolkit/UIWidget.h"

namespace {

struct Slots {
  engine::ServiceSlot<IUiEffectSetting> setting;
  engine::ServiceSlot<ICutScenes> cutScenes;
  engine::ServiceSlot<IRecommendSetting> recommendSetting;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

IUiEffectSetting& UiPending::Setting() { return Pending().setting.get(); }
ICutScenes& UiPending::CutScenes() { return Pending().cutScenes.get(); }
IRecommendSetting& UiPending::RecommendSetting() { return Pending().recommendSetting.get(); }

void UiPending::SetSetting(IUiEffectSetting* s) { Pending().setting.set(s); }
void UiPending::SetCutScenes(ICutScenes* s) { Pending().cutScenes.set(s); }
void UiPending::SetRecommendSetting(IRecommendSetting* s) { Pending().recommendSetting.set(s); }
