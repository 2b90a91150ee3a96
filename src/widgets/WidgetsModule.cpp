#include "widgets/WidgetsModule.h"

#include "core/ConfigTableFactory.h"
#include "core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "ui/UiModule.h"
#include "ui/UiPorts.h"
#include "ui/UiWidgetPorts.h"
#include "widgets/grid/UIBetterGrid.h"
#include "widgets/layout/UITable.h"
#include "widgets/richtext/FontStyleConfig.h"
#include "widgets/richtext/UIExpressionConfig.h"
#include "widgets/toolkit/ToolkitBridge.h"
#include "widgets/tween/AnimatedAlpha.h"
#include "widgets/tween/TriggerTweenAnimation.h"
#include "widgets/tween/TweenDurationChanger.h"
#include "widgets/tween/TweenGroupAlpha.h"
#include "widgets/tween/TweenLite.h"
#include "widgets/tween/TweenSliderChange.h"
#include "widgets/tween/TweenWidgetSize.h"
#include "widgets/tween/UIObjCircle.h"
#include "widgets/tween/UIProgressBarTween.h"

namespace {

// The UI facade's view of the current tables.
class ExpressionPort : public IUIExpressionConfig {
 public:
  std::optional<UIExpressionRow> GetTab(int32_t id) override {
    const UIExpressionConfig* table = UIExpressionConfig::Instance.get();
    const std::shared_ptr<UIExpressionTab> row = table ? table->GetTab(id) : nullptr;
    if (!row) return std::nullopt;
    return UIExpressionRow{row->SpriteName, row->FrameIndex.value_or(std::vector<int32_t>{})};
  }
};

class FontStylePort : public IFontStyles {
 public:
  std::shared_ptr<const LabelStyleRow> GetTab(int32_t id) override {
    const FontStyleConfig* table = FontStyleConfig::Instance.get();
    return table ? table->GetTab(id) : nullptr;
  }
};

// The dialogs' button and content tables.
class DialogWidgetsPort : public IDialogWidgets {
 public:
  void RequestReposition(engine::GameObject* table) override {
    if (UITable* layout = TableOf(table)) layout->set_repositionNow(true);
  }
  void Reposition(engine::GameObject* table) override {
    if (UITable* layout = TableOf(table)) layout->Reposition();
  }

 private:
  static UITable* TableOf(engine::GameObject* go) { return go ? go->GetComponent<UITable>() : nullptr; }
};

// The panels' open slide and the roles' bone-root moves.
class TweenLitePort : public ITweenLite {
 public:
  void MoveTo(engine::GameObject* obj, const engine::Vector3& from, const engine::Vector3& to, float duration,
              float delay, std::function<void()> onEnd, int32_t eType) override {
    TweenLite::MoveTo(obj, from, to, duration, delay, Callback(std::move(onEnd)), eType);
  }
  void BesselMove(engine::GameObject* obj, const std::vector<engine::Vector3>& path, float duration, float delay,
                  std::function<void()> onEnd, int32_t eType) override {
    TweenLite::BesselMove(obj, path, duration, delay, Callback(std::move(onEnd)), eType);
  }
  void Clear(engine::GameObject* obj) override { TweenLite::Clear(obj); }

 private:
  static TweenLite::CallBack Callback(std::function<void()> fn) {
    if (!fn) return nullptr;
    return TweenLite::CallBack(std::move(fn));
  }
};

// The panel components the UI facade starts: the slider runs.
class PanelWidgetsPort : public IPanelWidgets {
 public:
  void AddSliderTween(engine::GameObject* obj, float beginValue, float changeValue, bool addState,
                      float speed) override {
    if (obj) obj->AddComponent<TweenSliderChange>()->SliderTween(beginValue, changeValue, addState, speed);
  }
};

struct WidgetServices {
  FontStylePort fontStyles;
  ExpressionPort expressions;
  DialogWidgetsPort dialogWidgets;
  TweenLitePort tweens;
  PanelWidgetsPort panelWidgets;
};

void RegisterTypes() {
  ReflectUITable();
  ReflectUIBetterGrid();
  ReflectTweenLite();
  ReflectAnimatedAlpha();
  ReflectTriggerTweenAnimation();
  ReflectTweenDurationChanger();
  ReflectTweenGroupAlpha();
  ReflectTweenSliderChange();
  ReflectTweenWidgetSize();
  ReflectUIObjCircle();
  ReflectUIProgressBarTween();
  ConfigTableFactory::SetTable("FontStyleConfig", [] { return NewConfigInstance<FontStyleConfig>(); });
  ConfigTableFactory::SetTextStep("UIExpressionConfig", [](std::string_view text) {
    NewConfigInstance<UIExpressionConfig>()->LoadConfigInit(text);
  });
}

void InstallServices(engine::Engine& engine) {
  WidgetServices& services = engine.services.Get<WidgetServices>();
  UiPorts::SetFontStyles(&services.fontStyles);
  UiPorts::SetExpressions(&services.expressions);
  UiPorts::SetDialogWidgets(&services.dialogWidgets);
  UiPorts::SetTween(&services.tweens);
  UiPorts::SetPanelWidgets(&services.panelWidgets);
  InstallToolkitBridge(engine);
}

}  // namespace

const engine::Module& WidgetsModule() {
  static const engine::Module m{"widgets", {&CoreModule(), &UiModule()}, &RegisterTypes, &InstallServices};
  return m;
}
