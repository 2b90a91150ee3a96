/*
 * Connects the widgets to the engine and to the UI facade. Small port classes turn the facade's
 * calls into calls on a game object's components or on the current tables and icon; they hold no
 * state and look their target up on each call. RegisterTypes announces the widget types and two
 * config tables, while InstallServices hands the ports to UiPorts. WidgetsModule bundles both
 * functions with the modules this one builds on.
 */
#include "widgets/WidgetsModule.h"

#include "core/ConfigTableFactory.h"
#include "core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "scene/SceneModule.h"
#include "ui/UiModule.h"
#include "ui/UiPorts.h"
#include "toolkit/UISprite.h"
#include "ui/UiWidgetPorts.h"
#include "engine/skel2d/SkeletonAnimation.h"
#include "scene/SceneModule.h"
#include "widgets/effects/PlayEffect.h"
#include "widgets/effects/RenderQueueSetter.h"
#include "widgets/effects/UIEffectBinder.h"
#include "widgets/effects/UIEffectManager.h"
#include "widgets/effects/renderModel.h"
#include "widgets/preview/NTRoleControl.h"
#include "widgets/small/DirArrow.h"
#include "widgets/small/MoveToDestPrompt.h"
#include "widgets/small/NewMailMsg.h"
#include "widgets/small/ResizeBoxCollider.h"
#include "widgets/small/Tiling.h"
#include "widgets/small/UIAnimation.h"
#include "widgets/small/UIWebView.h"
#include "widgets/small/veldoAnimationControl.h"
#include "widgets/carousel/UICircleGroup.h"
#include "widgets/chart/MeshUI.h"
#include "widgets/grid/UIBetterGrid.h"
#include "widgets/layout/CUIMoveButton.h"
#include "widgets/layout/UIContainerBack.h"
#include "widgets/layout/UITracker.h"
#include "widgets/layout/UITable.h"
#include "widgets/richtext/ChatShowWorldMsg.h"
#include "widgets/richtext/ChatViewAdaptMobileKeyBoard.h"
#include "widgets/richtext/CustomLabel.h"
#include "widgets/minimap/MiniMap.h"
#include "widgets/minimap/TipsIcon.h"
#include "widgets/progress/ResourceProgressSlider.h"
#include "widgets/progress/TexFiller.h"
#include "widgets/progress/TimeSlider.h"
#include "widgets/reels/Slots.h"
#include "widgets/richtext/FontStyleConfig.h"
#include "widgets/richtext/HyperText.h"
#include "widgets/richtext/QZUILable.h"
#include "widgets/richtext/QZUIWidgets.h"
#include "widgets/richtext/RichLabelSupport.h"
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
#include "widgets/tree/UITreeItem.h"

namespace {

// The UI facade's view of the current tables.
class ExpressionPort : public IUIExpressionConfig {
 public:
  // Reads Instance anew on every call, so a table that has been replaced is picked up at once. No
  // table and no such row both give an empty result.
  std::optional<UIExpressionRow> GetTab(int32_t id) override {
    const UIExpressionConfig* table = UIExpressionConfig::Instance.get();
    // The shared pointer keeps the row alive while its fields are copied into the facade's own row
    // type.
    const std::shared_ptr<UIExpressionTab> row = table ? table->GetTab(id) : nullptr;
    if (!row) return std::nullopt;
    // A row without frame indices gives an empty list, so the facade has no missing value to
    // handle.
    return UIExpressionRow{row->SpriteName, row->FrameIndex.value_or(std::vector<int32_t>{})};
  }
};

class FontStylePort : public IFontStyles {
 public:
  // Unlike the expression rows, this one is not copied: the caller shares ownership, so the row
  // outlives a change of table for as long as it is held. Null when there is no table.
  std::shared_ptr<const LabelStyleRow> GetTab(int32_t id) override {
    const FontStyleConfig* table = FontStyleConfig::Instance.get();
    return table ? table->GetTab(id) : nullptr;
  }
};

// The dialogs' button and content tables.
class DialogWidgetsPort : public IDialogWidgets {
 public:
  // Only sets the table's repositionNow flag, whereas Reposition below runs the layout within the
  // call.
  void RequestReposition(engine::GameObject* table) override {
    if (UITable* layout = TableOf(table)) layout->set_repositionNow(true);
  }
  void Reposition(engine::GameObject* table) override {
    if (UITable* layout = TableOf(table)) layout->Reposition();
  }

 private:
  // Null for a null object as well as for one without a UITable, which turns both calls above into
  // no-ops.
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
  // An empty function is passed on as a null callback, so TweenLite receives null when there is
  // nothing to run at the end.
  static TweenLite::CallBack Callback(std::function<void()> fn) {
    if (!fn) return nullptr;
    return TweenLite::CallBack(std::move(fn));
  }
};

// The panel components the UI facade drives: the slider runs, the timed effects, the fitted
// colliders and the fitted backgrounds' offset.
class PanelWidgetsPort : public IPanelWidgets {
 public:
  // Only stores the offset on the component; an object without a UIContainerBack is left as it is.
  void SetContainerBackOffset(engine::GameObject* obj, const engine::Vector2& offset) override {
    if (UIContainerBack* back = obj ? obj->GetComponent<UIContainerBack>() : nullptr) back->offset = offset;
  }
  void AddSliderTween(engine::GameObject* obj, float beginValue, float changeValue, bool addState,
                      float speed) override {
    // Adds a new TweenSliderChange on every call and starts it, without looking for one from an
    // earlier run.
    if (obj) obj->AddComponent<TweenSliderChange>()->SliderTween(beginValue, changeValue, addState, speed);
  }
  // The method hides the component class of the same name, hence the leading :: on the type.
  void PlayEffect(engine::GameObject* obj, float timeValue) override {
    if (!obj) return;
    ::PlayEffect* effect = obj->GetComponent<::PlayEffect>();
    // An existing component is used again, so repeated plays do not pile up components on the
    // object.
    if (!effect) effect = obj->AddComponent<::PlayEffect>();
    effect->Play(timeValue);
  }
  void UpdateResizeBoxColliders(engine::GameObject* obj) override {
    if (!obj) return;
    // Reaches colliders on child objects too, so one call on a panel's root refits those below it.
    for (ResizeBoxCollider* fit : obj->GetComponentsInChildren<ResizeBoxCollider>()) fit->UpdateBoxCollider();
  }
};

// The UI facade's effect bindings are the effects' own binders.
class EffectBinderPort : public IUIEffectBinder {
 public:
  bool Has(const engine::GameObject* go) override { return BinderOf(go); }
  void Add(engine::GameObject* go) override {
    // A second call keeps the binder already there, along with its clip and parent widget.
    if (go && !BinderOf(go)) go->AddComponent<UIEffectBinder>();
  }
  // Null can mean either no binder or a binder without a parent widget; Has tells the two apart.
  toolkit::UIWidget* CurParentWidget(const engine::GameObject* go) override {
    UIEffectBinder* b = BinderOf(go);
    return b ? b->CurParentWidget.get() : nullptr;
  }
  // An empty result means there is no binder, which differs from a binder whose clip is all zeros.
  std::optional<engine::Vector4> Clip(const engine::GameObject* go) override {
    UIEffectBinder* b = BinderOf(go);
    if (!b) return std::nullopt;
    return b->Clip;
  }
  // Without a binder the value is dropped, so Add has to come first. The same holds for
  // SetParentUIWidget.
  void SetClip(engine::GameObject* go, const engine::Vector4& clip) override {
    if (UIEffectBinder* b = BinderOf(go)) b->Clip = clip;
  }
  void SetParentUIWidget(engine::GameObject* go, toolkit::UIWidget* widget) override {
    if (UIEffectBinder* b = BinderOf(go)) b->SetParentUIWidget(widget);
  }

 private:
  // The one lookup behind all the methods above; it accepts null, so none of them needs its own
  // check.
  static UIEffectBinder* BinderOf(const engine::GameObject* go) { return go ? go->GetComponent<UIEffectBinder>() : nullptr; }
};

// UITools.isShowNewMailMsg reaches the run's new-mail icon.
class NewMailPort : public INewMailMsg {
 public:
  // Lets a caller find out whether an icon is there, since isShowNewMailMsg ignores the call
  // silently when there is none.
  bool Exists() override { return NewMailMsg::Instance.get() != nullptr; }
  void isShowNewMailMsg(bool isShow) override {
    if (NewMailMsg* icon = NewMailMsg::Instance.get()) icon->isShowNewMailMsg(isShow);
  }
};

// The UI facade's rich-label fills, on the object's RichLabelSupport (added when missing).
class RichLabelsPort : public IRichLabelSupport {
 public:
  void FillMulteLabelText(engine::GameObject& obj, const std::string& text) override {
    Support(obj)->FillMulteLabelText(text);
  }
  void FillEmotionLabelText(engine::GameObject& obj, const std::string& text, toolkit::UISprite* spriteBg,
                            bool rightLabel, bool mainShow) override {
    RichLabelSupport* support = Support(obj);
    // Set before the fill, so the text is laid out with this call's background. It is assigned
    // even when null, so a sprite from an earlier fill does not linger.
    support->spriteBg = spriteBg;
    support->FillEmotionLabelText(text, rightLabel, mainShow);
  }

 private:
  // Looks before adding, so repeated fills of one object work on the same RichLabelSupport.
  static RichLabelSupport* Support(engine::GameObject& obj) {
    RichLabelSupport* support = obj.GetComponent<RichLabelSupport>();
    return support ? support : obj.AddComponent<RichLabelSupport>();
  }
};

// Holds one of each port. It lives in the engine's services, and UiPorts is given plain pointers
// into it, so it must stay there while the ports are in use.
struct WidgetServices {
  FontStylePort fontStyles;
  ExpressionPort expressions;
  DialogWidgetsPort dialogWidgets;
  TweenLitePort tweens;
  PanelWidgetsPort panelWidgets;
  EffectBinderPort effectBinder;
  NewMailPort newMail;
  RichLabelsPort richLabels;
};

// Only announces types and table loaders. The two lambdas at the end are stored here and create
// their config instance when they are run, not now.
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
  ReflectUIEffectBinder();
  ReflectRenderQueueSetter();
  ReflectPlayEffect();
  ReflectrenderModel();
  ReflectUIEffectManager();
  ReflectNTRoleControl();
  ReflectUIAnimation();
  ReflectMoveToDestPrompt();
  ReflectNewMailMsg();
  ReflectTiling();
  ReflectResizeBoxCollider();
  ReflectDirArrow();
  ReflectveldoAnimationControl();
  ReflectUIWebView();
  ReflectRichLabelSupport();
  ReflectQZUIWidgets();
  ReflectQZUILable();
  ReflectHyperText();
  ReflectCustomLabel();
  ReflectChatShowWorldMsg();
  ReflectChatViewAdaptMobileKeyBoard();
  ReflectUICircleGroup();
  ReflectUITreeItem();
  ReflectCUIMoveButton();
  ReflectUITracker();
  ReflectUIContainerBack();
  ReflectTipsIcon();
  ReflectMiniMap();
  ReflectResourceProgressSlider();
  ReflectTexFiller();
  ReflectTimeSlider();
  ReflectMeshUI();
  ReflectSlots();
  // This table is registered as a factory: the lambda returns the new instance to the caller.
  ConfigTableFactory::SetTable("FontStyleConfig", [] { return NewConfigInstance<FontStyleConfig>(); });
  // This one is registered as a text step: the lambda receives the text, makes a new instance and
  // has it load the text itself.
  ConfigTableFactory::SetTextStep("UIExpressionConfig", [](std::string_view text) {
    NewConfigInstance<UIExpressionConfig>()->LoadConfigInit(text);
  });
}

// Takes the ports from the engine passed in and sets one UiPorts entry for each member of
// WidgetServices. A port added to the struct needs its own setter call here, or the facade will
// not reach it.
void InstallServices(engine::Engine& engine) {
  WidgetServices& services = engine.services.Get<WidgetServices>();
  UiPorts::SetFontStyles(&services.fontStyles);
  UiPorts::SetExpressions(&services.expressions);
  UiPorts::SetDialogWidgets(&services.dialogWidgets);
  UiPorts::SetTween(&services.tweens);
  UiPorts::SetPanelWidgets(&services.panelWidgets);
  UiPorts::SetEffectBinder(&services.effectBinder);
  UiPorts::SetNewMail(&services.newMail);
  UiPorts::SetRichLabels(&services.richLabels);
  InstallToolkitBridge(engine);
}

}  // namespace

const engine::Module& WidgetsModule() {
  // A local static is built on the first call and then shared by all callers. The other modules'
  // functions are called at that moment, which avoids relying on the order in which globals of
  // different source files are set up.
  static const engine::Module m{"widgets", {&CoreModule(), &UiModule(), &SceneModule(), &engine::Skel2dModule()}, &RegisterTypes, &InstallServices};
  return m;
}
