#include "ui/UiPending.h"

#include <stdexcept>

#include "engine/core/ServiceSlot.h"
#include "engine/core/Services.h"
#include "engine/render/Texture.h"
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
  engine::ServiceSlot<IPlayerHeadPicture> headPicture;
  engine::ServiceSlot<IFullScreenTouch> fullScreenTouch;
  engine::ServiceSlot<IVerticalMessages> verticalMessages;
  engine::ServiceSlot<INewMailMsg> newMail;
  engine::ServiceSlot<ISkillActions> skillActions;
  engine::ServiceSlot<ICutScenes> cutScenes;
  engine::ServiceSlot<IRecommendSetting> recommendSetting;
  engine::ServiceSlot<IBoxStarEffect> boxStarEffect;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

}  // namespace

std::optional<std::string> IMonsterNames::MonsterName(int32_t) {
  throw std::runtime_error("MonsterConfig.Instance does not exist");
}

void IDialogWidgets::AddUIEffect(engine::GameObject* go, engine::Transform* parent, toolkit::UIWidget* widget) {
  AttachUIEffectUnbound(go, parent, widget);
}

engine::Texture2D* IPlayerHeadPicture::Texture2d() { return texture_.get(); }
void IPlayerHeadPicture::set_Texture2d(engine::Texture2D* texture) { texture_ = texture; }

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
IPlayerHeadPicture& UiPending::HeadPicture() { return Pending().headPicture.get(); }
IFullScreenTouch& UiPending::FullScreenTouch() { return Pending().fullScreenTouch.get(); }
IVerticalMessages& UiPending::VerticalMessages() { return Pending().verticalMessages.get(); }
INewMailMsg& UiPending::NewMail() { return Pending().newMail.get(); }
ISkillActions& UiPending::SkillActions() { return Pending().skillActions.get(); }
ICutScenes& UiPending::CutScenes() { return Pending().cutScenes.get(); }
IRecommendSetting& UiPending::RecommendSetting() { return Pending().recommendSetting.get(); }
IBoxStarEffect& UiPending::BoxStarEffect() { return Pending().boxStarEffect.get(); }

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
void UiPending::SetHeadPicture(IPlayerHeadPicture* s) { Pending().headPicture.set(s); }
void UiPending::SetFullScreenTouch(IFullScreenTouch* s) { Pending().fullScreenTouch.set(s); }
void UiPending::SetVerticalMessages(IVerticalMessages* s) { Pending().verticalMessages.set(s); }
void UiPending::SetNewMail(INewMailMsg* s) { Pending().newMail.set(s); }
void UiPending::SetSkillActions(ISkillActions* s) { Pending().skillActions.set(s); }
void UiPending::SetCutScenes(ICutScenes* s) { Pending().cutScenes.set(s); }
void UiPending::SetRecommendSetting(IRecommendSetting* s) { Pending().recommendSetting.set(s); }
void UiPending::SetBoxStarEffect(IBoxStarEffect* s) { Pending().boxStarEffect.set(s); }
