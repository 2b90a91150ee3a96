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
  engine::ServiceSlot<IUIExpressionConfig> expressions;
  engine::ServiceSlot<IVerticalMessages> verticalMessages;
  engine::ServiceSlot<INewMailMsg> newMail;
  engine::ServiceSlot<ISkillActions> skillActions;
  engine::ServiceSlot<ICutScenes> cutScenes;
  engine::ServiceSlot<IRecommendSetting> recommendSetting;
  engine::ServiceSlot<IBoxStarEffect> boxStarEffect;
  engine::ServiceSlot<IFontStyles> fontStyles;
  engine::ServiceSlot<IUIEffectBinder> effectBinder;
  engine::ServiceSlot<IPanelWidgets> panelWidgets;
  engine::ServiceSlot<IMaskBlur> maskBlur;
};

Slots& Pending() { return engine::Services::Current().Get<Slots>(); }

// A number list of a style cell, cut at '|' and ';' with empty pieces skipped; a cell with a
// piece that is no number gives an empty list.
template <class T>
std::vector<T> StyleList(const GenericTab& tab, std::string_view title) {
  std::vector<T> out;
  for (const std::string& piece : engine::SplitAny(tab.Cell(title), "|;", false)) {
    T v{};
    bool read = false;
    if constexpr (std::is_same_v<T, float>)
      read = engine::TryParseFloat(piece, v);
    else
      read = engine::TryParseInt32(piece, v);
    if (!read) return {};
    out.push_back(v);
  }
  return out;
}

int32_t StyleInt(const GenericTab& tab, std::string_view title) {
  int32_t v = 0;
  return engine::TryParseInt32(tab.Cell(title), v) ? v : 0;
}

// An outline or shadow cell of five numbers: red, green, blue (0 to 255) and the offset.
void ReadEffect(const GenericTab& tab, std::string_view title, LabelStyleRow::FontEffect effect, LabelStyleRow& row) {
  const std::vector<float> v = StyleList<float>(tab, title);
  if (v.size() != 5) return;
  row.effectType = effect;
  row.fontEffectInfo.color = engine::Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, 1);
  row.fontEffectInfo.offset = engine::Vector2(v[3], v[4]);
}

// A gradient cell of three integers 0 to 255; sets whether the style has a gradient.
void ReadGradient(const GenericTab& tab, std::string_view title, engine::Color& colour, bool& gradient) {
  const std::vector<int32_t> v = StyleList<int32_t>(tab, title);
  gradient = v.size() == 3;
  if (gradient)
    colour = engine::Color(static_cast<float>(v[0]) / 255.0f, static_cast<float>(v[1]) / 255.0f,
                           static_cast<float>(v[2]) / 255.0f, 1);
}

LabelStyleRow ReadStyleRow(const GenericTab& tab) {
  LabelStyleRow row;
  row.Id = tab.Id;
  row.FontPath = tab.Cell("fontpath");
  ReadEffect(tab, "OutlineInfo", LabelStyleRow::FontEffect::Outline, row);
  ReadEffect(tab, "ShadowInfo", LabelStyleRow::FontEffect::Shadow, row);
  row.FontSize = StyleInt(tab, "FontSize");
  row.FontSpacing = StyleList<float>(tab, "FontSpacing");
  row.bFontSpace = !row.FontSpacing.empty();
  // The bottom colour's cell decides whether the style has a gradient.
  ReadGradient(tab, "gradientTop", row.gradientTop, row.bGradient);
  ReadGradient(tab, "gradientBottom", row.gradientBottom, row.bGradient);
  row.u3dStyle = StyleInt(tab, "style");
  return row;
}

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

std::shared_ptr<const LabelStyleRow> IFontStyles::GetTab(int32_t id) {
  const std::shared_ptr<GenericConfig> table = GenericConfig::Find("FontStyleConfig");
  if (!table) return nullptr;
  if (source_.lock() != table) {
    rows_.clear();
    source_ = table;
  }
  if (auto it = rows_.find(id); it != rows_.end()) return it->second;
  const std::shared_ptr<GenericTab> tab = table->GetTab(id);
  if (!tab) return nullptr;
  auto row = std::make_shared<const LabelStyleRow>(ReadStyleRow(*tab));
  rows_.emplace(id, row);
  return row;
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
IVerticalMessages& UiPending::VerticalMessages() { return Pending().verticalMessages.get(); }
INewMailMsg& UiPending::NewMail() { return Pending().newMail.get(); }
ISkillActions& UiPending::SkillActions() { return Pending().skillActions.get(); }
ICutScenes& UiPending::CutScenes() { return Pending().cutScenes.get(); }
IRecommendSetting& UiPending::RecommendSetting() { return Pending().recommendSetting.get(); }
IBoxStarEffect& UiPending::BoxStarEffect() { return Pending().boxStarEffect.get(); }
IFontStyles& UiPending::FontStyles() { return Pending().fontStyles.get(); }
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
void UiPending::SetExpressions(IUIExpressionConfig* s) { Pending().expressions.set(s); }
void UiPending::SetVerticalMessages(IVerticalMessages* s) { Pending().verticalMessages.set(s); }
void UiPending::SetNewMail(INewMailMsg* s) { Pending().newMail.set(s); }
void UiPending::SetSkillActions(ISkillActions* s) { Pending().skillActions.set(s); }
void UiPending::SetCutScenes(ICutScenes* s) { Pending().cutScenes.set(s); }
void UiPending::SetRecommendSetting(IRecommendSetting* s) { Pending().recommendSetting.set(s); }
void UiPending::SetBoxStarEffect(IBoxStarEffect* s) { Pending().boxStarEffect.set(s); }
void UiPending::SetFontStyles(IFontStyles* s) { Pending().fontStyles.set(s); }
void UiPending::SetEffectBinder(IUIEffectBinder* s) { Pending().effectBinder.set(s); }
void UiPending::SetPanelWidgets(IPanelWidgets* s) { Pending().panelWidgets.set(s); }
void UiPending::SetMaskBlur(IMaskBlur* s) { Pending().maskBlur.set(s); }
