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
  engine::ServiceSlot<IUiInput> input;
  engine::ServiceSlot<IKeyboardMsg> keyboard;
  engine::ServiceSlot<ISceneBlur> blur;
  engine::ServiceSlot<IUiEffectSetting> setting;
  engine::ServiceSlot<ITweenLite> tween;
  engine::ServiceSlot<ILoadAndPlayEffect> panelEffect;
  engine::ServiceSlot<IMonsterNames> monsterNames;
  engine::ServiceSlot<IDialogWidgets> dialogWidgets;
  engine::ServiceSlot<IRichLabelSupport> richLabels;
  engine::ServiceSlot<IVerticalMessages> verticalMessages;
  engine::ServiceSlot<INewMailMsg> newMail;
  engine::ServiceSlot<ISkillActions> skillActions;
  engine::ServiceSlot<ICutScenes> cutScenes;
  engine::ServiceSlot<IRecommendSetting> recommendSetting;
  engine::ServiceSlot<IBoxStarEffect> boxStarEffect;
  engine::ServiceSlot<IUIEffectBinder> effectBinder;
  engine::ServiceSlot<IPanelWidgets> panelWidgets;
  engine::ServiceSlot<IMaskBlur> maskBlur;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

std::optional<std::string> IMonsterNames::MonsterName(int32_t) {
  throw std::runtime_error("MonsterConfig.Instance does not exist");
}

IUIEffectBinder::Binder* IUIEffectBinder::Find(const engine::GameObject* go) {
  // Binders of destroyed effects go with them.
  std::erase_if(binders_, [](const Binder& b) { return !b.effect.get(); });
  for (Binder& b : binders_)
    if (b.effect.get() == go) return &b;
  return nullptr;
}

bool IUIEffectBinder::Has(const engine::GameObject* go) { return go && Find(go); }

void IUIEffectBinder::Add(engine::GameObject* go) {
  if (go && !Find(go)) binders_.push_back({engine::Ref<engine::GameObject>(go), {}, {}});
}

toolkit::UIWidget* IUIEffectBinder::CurParentWidget(const engine::GameObject* go) {
  Binder* b = go ? Find(go) : nullptr;
  return b ? b->widget.get() : nullptr;
}

std::optional<engine::Vector4> IUIEffectBinder::Clip(const engine::GameObject* go) {
  Binder* b = go ? Find(go) : nullptr;
  if (!b) return std::nullopt;
  return b->clip;
}

void IUIEffectBinder::SetClip(engine::GameObject* go, const engine::Vector4& clip) {
  if (Binder* b = go ? Find(go) : nullptr) b->clip = clip;
}

void IUIEffectBinder::SetParentUIWidget(engine::GameObject* go, toolkit::UIWidget* widget) {
  if (Binder* b = go ? Find(go) : nullptr) b->widget = widget;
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
IVerticalMessages& UiPending::VerticalMessages() { return Pending().verticalMessages.get(); }
INewMailMsg& UiPending::NewMail() { return Pending().newMail.get(); }
ISkillActions& UiPending::SkillActions() { return Pending().skillActions.get(); }
ICutScenes& UiPending::CutScenes() { return Pending().cutScenes.get(); }
IRecommendSetting& UiPending::RecommendSetting() { return Pending().recommendSetting.get(); }
IBoxStarEffect& UiPending::BoxStarEffect() { return Pending().boxStarEffect.get(); }
IUIEffectBinder& UiPending::EffectBinder() { return Pending().effectBinder.get(); }
IPanelWidgets& UiPending::PanelWidgets() { return Pending().panelWidgets.get(); }
IMaskBlur& UiPending::MaskBlur() { return Pending().maskBlur.get(); }

void UiPending::SetInput(IUiInput* s) { Pending().input.set(s); }
void UiPending::SetKeyboard(IKeyboardMsg* s) { Pending().keyboard.set(s); }
void UiPending::SetBlur(ISceneBlur* s) { Pending().blur.set(s); }
void UiPending::SetSetting(IUiEffectSetting* s) { Pending().setting.set(s); }
void UiPending::SetTween(ITweenLite* s) { Pending().tween.set(s); }
void UiPending::SetPanelEffect(ILoadAndPlayEffect* s) { Pending().panelEffect.set(s); }
void UiPending::SetMonsterNames(IMonsterNames* s) { Pending().monsterNames.set(s); }
void UiPending::SetDialogWidgets(IDialogWidgets* s) { Pending().dialogWidgets.set(s); }
void UiPending::SetRichLabels(IRichLabelSupport* s) { Pending().richLabels.set(s); }
void UiPending::SetVerticalMessages(IVerticalMessages* s) { Pending().verticalMessages.set(s); }
void UiPending::SetNewMail(INewMailMsg* s) { Pending().newMail.set(s); }
void UiPending::SetSkillActions(ISkillActions* s) { Pending().skillActions.set(s); }
void UiPending::SetCutScenes(ICutScenes* s) { Pending().cutScenes.set(s); }
void UiPending::SetRecommendSetting(IRecommendSetting* s) { Pending().recommendSetting.set(s); }
void UiPending::SetBoxStarEffect(IBoxStarEffect* s) { Pending().boxStarEffect.set(s); }
void UiPending::SetEffectBinder(IUIEffectBinder* s) { Pending().effectBinder.set(s); }
void UiPending::SetPanelWidgets(IPanelWidgets* s) { Pending().panelWidgets.set(s); }
void UiPending::SetMaskBlur(IMaskBlur* s) { Pending().maskBlur.set(s); }
