#include "ui/UiPending.h"

#include <stdexcept>

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "ui/UIDialogFamily.h"

namespace {

struct Slots {
  engine::ServiceSlot<IUiInput> input;
  engine::ServiceSlot<IKeyboardMsg> keyboard;
  engine::ServiceSlot<ISceneBlur> blur;
  engine::ServiceSlot<IUiEffectSetting> setting;
  engine::ServiceSlot<ITweenLite> tween;
  engine::ServiceSlot<ILoadAndPlayEffect> panelEffect;
  engine::ServiceSlot<IMonsterNames> monsterNames;
  engine::ServiceSlot<IDialogWidgets> dialogWidgets;
  engine::ServiceSlot<IRichLabelSupport> richLabels;
  engine::ServiceSlot<IUIExpressionConfig> expressions;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

std::optional<std::string> IMonsterNames::MonsterName(int32_t) {
  throw std::runtime_error("MonsterConfig.Instance does not exist");
}

void IDialogWidgets::AddUIEffect(engine::GameObject* go, engine::Transform* parent, toolkit::UIWidget* widget) {
  AttachUIEffectUnbound(go, parent, widget);
}

IUiInput& UiPending::Input() { return Pending().input.get(); }
IKeyboardMsg& UiPending::Keyboard() { return Pending().keyboard.get(); }
ISceneBlur& UiPending::Blur() { return Pending().blur.get(); }
IUiEffectSetting& UiPending::Setting() { return Pending().setting.get(); }
ITweenLite& UiPending::Tween() { return Pending().tween.get(); }
ILoadAndPlayEffect& UiPending::PanelEffect() { return Pending().panelEffect.get(); }
IMonsterNames& UiPending::MonsterNames() { return Pending().monsterNames.get(); }
IDialogWidgets& UiPending::DialogWidgets() { return Pending().dialogWidgets.get(); }
IRichLabelSupport& UiPending::RichLabels() { return Pending().richLabels.get(); }
IUIExpressionConfig& UiPending::Expressions() { return Pending().expressions.get(); }

void UiPending::SetInput(IUiInput* s) { Pending().input.set(s); }
void UiPending::SetKeyboard(IKeyboardMsg* s) { Pending().keyboard.set(s); }
void UiPending::SetBlur(ISceneBlur* s) { Pending().blur.set(s); }
void UiPending::SetSetting(IUiEffectSetting* s) { Pending().setting.set(s); }
void UiPending::SetTween(ITweenLite* s) { Pending().tween.set(s); }
void UiPending::SetPanelEffect(ILoadAndPlayEffect* s) { Pending().panelEffect.set(s); }
void UiPending::SetMonsterNames(IMonsterNames* s) { Pending().monsterNames.set(s); }
void UiPending::SetDialogWidgets(IDialogWidgets* s) { Pending().dialogWidgets.set(s); }
void UiPending::SetRichLabels(IRichLabelSupport* s) { Pending().richLabels.set(s); }
void UiPending::SetExpressions(IUIExpressionConfig* s) { Pending().expressions.set(s); }
